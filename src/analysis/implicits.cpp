/// @file implicits.cpp
/// @brief The implicit operations of types: the builder and the set of each kind of type.
#include "analysis/implicits.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "analysis/standard.h"
#include "data/internal_error.h"
#include "named_entity/design.h"

namespace zevrik {

namespace {

// Creates the subprograms that a type declaration brings along without writing them: operators,
// MINIMUM, TO_STRING, file operations and the like. Each set function fills a Builder for its type
// and takes the finished list, so the order of the calls on the builder is the order of the
// result. Every entry is made by implicit_subprogram, which allocates the subprogram and its
// formals in the arena of the context. The language standard held by the root's symbol table
// decides which entries exist. The ids in StandardTypes supply operand and result types such as
// BOOLEAN and INTEGER, so those types must be known before a set that uses them is built.
TypeEnt standard_type(const AnalyzeContext& ctx, EntityId StandardTypes::*field) {
  return ctx.arena.get_type(standard_types_of(ctx).*field);
}

// MINIMUM, MAXIMUM, TO_STRING, the matching operators, the reduction and mixed array-scalar
// forms of the logical operators and FLUSH came with VHDL-2008: a 1993 design may declare
// its own of each name.
bool has_2008_implicits(const AnalyzeContext& ctx) { return ctx.root.symbols()->standard() >= VhdlStandard::VHDL2008; }

Designator identifier(const AnalyzeContext& ctx, std::string_view name) {
  return Designator(ctx.root.symbols()->insert_utf8(name));
}

// Operator formals have no names; the counter tells the two operands apart.
ImplicitFormal operand(std::uint64_t position, TypeEnt type) {
  return ImplicitFormal{Designator::anonymous(position), in_parameter(type)};
}

ImplicitFormal named(const AnalyzeContext& ctx, std::string_view name, AnyEntKind kind) {
  return ImplicitFormal{identifier(ctx, name), std::move(kind)};
}

// Collects the implicit subprograms of one type, `of`, in the order they are added. It holds
// pointers to arena entities and owns none of them. It also keeps a reference to the context, so
// it must not outlive the call it is made in.
class Builder {
 public:
  Builder(AnalyzeContext& ctx, TypeEnt of) : ctx_(ctx), of_(of) {}

  void unary(Operator op, TypeEnt operand_type, TypeEnt result) {
    // The parameter is called operand_type because a parameter named `operand` would hide the
    // helper function called here.
    add(implicit_subprogram(ctx_, of_, Designator(op), formals({operand(0, operand_type)}), result));
  }
  void binary(Operator op, TypeEnt left, TypeEnt right, TypeEnt result) {
    // The left operand gets position 0 and the right one position 1. Swapping them would change
    // the meaning of mixed forms such as array and element.
    add(implicit_subprogram(ctx_, of_, Designator(op), formals({operand(0, left), operand(1, right)}), result));
  }
  // `ent` is only a local handle; the pointer kept is that of the entity it refers to, which lives
  // in the arena and so stays valid after this call.
  void add(OverloadedEnt ent) { out_.push_back(&ent.ent()); }
  void append(const std::vector<const AnyEnt*>& ents) { out_.insert(out_.end(), ents.begin(), ents.end()); }

  // Moves the list out, so a builder is finished once this has been called.
  std::vector<const AnyEnt*> take() { return std::move(out_); }

  static std::vector<ImplicitFormal> formals(std::initializer_list<ImplicitFormal> list) {
    std::vector<ImplicitFormal> out;
    out.reserve(list.size());
    // The elements of an initializer_list are const and can only be copied. The copy into a vector
    // is what lets implicit_subprogram move designators and kinds out of the formals later.
    for (const ImplicitFormal& f : list) out.push_back(f);
    return out;
  }

 private:
  AnalyzeContext& ctx_;
  TypeEnt of_;
  std::vector<const AnyEnt*> out_;
};

// The arithmetic and TO_STRING shared by integer, real and universal types: rows one to ten.
void scalar_arithmetic(AnalyzeContext& ctx, Builder& b, TypeEnt t) {
  if (has_2008_implicits(ctx)) {
    b.add(binary_function(ctx, "MINIMUM", t));
    b.add(binary_function(ctx, "MAXIMUM", t));
    b.add(to_string_function(ctx, "TO_STRING", t));
  }
  // Minus and Plus are each declared twice under one designator. The unary and the binary form
  // differ only in the number of formals, which is enough for overload resolution.
  b.unary(Operator::Minus, t, t);
  b.unary(Operator::Plus, t, t);
  b.binary(Operator::Plus, t, t, t);
  b.binary(Operator::Minus, t, t, t);
  b.binary(Operator::Times, t, t, t);
  b.binary(Operator::Div, t, t, t);
  b.unary(Operator::Abs, t, t);
}

// sll, srl, sla, sra, rol, ror: the array shifted by an INTEGER count.
void append_shift_operators(AnalyzeContext& ctx, Builder& b, TypeEnt array) {
  const TypeEnt integer = standard_type(ctx, &StandardTypes::integer);
  for (Operator op : kShiftOperators) b.binary(op, array, integer, array);
}

// A type of the standard package beyond the thirteen, by its name; none when the package
// declares no such type (that of an earlier edition) or there is no standard package.
std::optional<TypeEnt> standard_package_type(const AnalyzeContext& ctx, std::string_view name) {
  if (!ctx.root.standard_pkg_id) return std::nullopt;
  // Each step down to the package region may fail and then gives none: the entity may be no
  // design, or the design no package.
  const auto* design = ctx.arena.get(*ctx.root.standard_pkg_id).kind.as<Design>();
  const auto* package = design != nullptr ? design->as<Design::Package>() : nullptr;
  if (package == nullptr) return std::nullopt;
  const NamedEntities* found = package->region.lookup_immediate(identifier(ctx, name));
  const AnyEnt* single = found != nullptr ? found->as_single() : nullptr;
  // A name that is found but denotes something other than a type also ends as none, since from_any
  // returns an optional.
  return single != nullptr ? TypeEnt::from_any(*single) : std::nullopt;
}

// This order, with greater before less, differs from that of comparison_operators. It shows in the
// returned lists, so the two sequences are not interchangeable.
constexpr std::array kMatchingOperators = {Operator::QueEQ, Operator::QueNE,  Operator::QueGT,
                                           Operator::QueGTE, Operator::QueLT, Operator::QueLTE};

}  // namespace

AnyEntKind in_parameter(TypeEnt type, bool has_default) {
  // The object class is constant, so this serves value parameters only. Formals that a call writes
  // to, such as LENGTH of READ, go through parameter() with the class variable.
  return Object{ObjectInterface::parameter(Mode::In), type, has_default, ObjectClass::Constant};
}

AnyEntKind parameter(TypeEnt type, ObjectClass object_class, Mode mode) {
  return Object{ObjectInterface::parameter(mode), type, false, object_class};
}

// Works in two steps around one entity id: an allocation with an empty signature, then an update
// that fills it. Between them the formals are created with the new subprogram as their parent.
// Positions and source span are those of the type, since the source text has no declaration of its
// own to point at.
OverloadedEnt implicit_subprogram(AnalyzeContext& ctx, const TypeEnt& implicit_of, Designator designator,
                                  std::vector<ImplicitFormal> formals, std::optional<TypeEnt> result) {
  const AnyEnt& type = implicit_of.ent();
  // The formals need their subprogram as parent, so it exists first with an empty signature.
  const AnyEnt& subprogram =
      ctx.arena.alloc(designator, type.parent, Relation::implicit_of(type),
                      Overloaded{Overloaded::SubprogramDecl{Signature{FormalRegion(InterfaceListKind::Parameter), {}}}},
                      type.decl_pos, type.src_span, type.source());
  FormalRegion region(InterfaceListKind::Parameter);
  for (ImplicitFormal& formal : formals) {
    const AnyEnt& ent = ctx.arena.alloc(std::move(formal.designator), &subprogram, Relation::none(),
                                        std::move(formal.kind), type.decl_pos, type.src_span, ctx.source);
    // The order of the region is the order of the formals passed in, and that is what positional
    // association in a call goes by.
    region.add(ent);
  }
  // The update must repeat parent, relation and positions along with the new signature, as it
  // takes the full description of the entity. Only here does `result` enter; until then the
  // subprogram has neither formals nor a result type.
  const AnyEnt& done = ctx.arena.update(
      subprogram.id, std::move(designator), type.parent, Relation::implicit_of(type),
      Overloaded{Overloaded::SubprogramDecl{Signature{std::move(region), result}}}, type.decl_pos, type.src_span,
      type.source());
  return OverloadedEnt::create(done);
}

OverloadedEnt binary_function(AnalyzeContext& ctx, std::string_view name, TypeEnt type) {
  // The formals are called L and R, so a call may also use named association, as in MINIMUM(L =>
  // a, R => b).
  return implicit_subprogram(ctx, type, identifier(ctx, name),
                             Builder::formals({named(ctx, "L", in_parameter(type)), named(ctx, "R", in_parameter(type))}),
                             type);
}

OverloadedEnt to_string_function(AnalyzeContext& ctx, std::string_view name, TypeEnt type) {
  return implicit_subprogram(ctx, type, identifier(ctx, name), Builder::formals({named(ctx, "VALUE", in_parameter(type))}),
                             standard_type(ctx, &StandardTypes::string));
}

// Shared by the integer, real, universal, enumeration and physical sets. Array types add their
// operators themselves, because they have equality for any element type but ordering only for
// some.
std::vector<const AnyEnt*> comparison_operators(AnalyzeContext& ctx, TypeEnt type) {
  const TypeEnt boolean = standard_type(ctx, &StandardTypes::boolean);
  Builder b(ctx, type);
  for (Operator op : {Operator::EQ, Operator::NE, Operator::LT, Operator::LTE, Operator::GT, Operator::GTE}) {
    b.binary(op, type, type, boolean);
  }
  return b.take();
}

// With VHDL-2008 an integer type gets 19 entries: ten from scalar_arithmetic, one power, "mod" and
// "rem", and six comparisons. A real type gets 17. Under an earlier standard the first part
// shrinks to seven, which leaves 16 and 14.
std::vector<const AnyEnt*> scalar_type_implicits(AnalyzeContext& ctx, bool integer, TypeEnt type) {
  Builder b(ctx, type);
  scalar_arithmetic(ctx, b, type);
  // The exponent is INTEGER whatever the type is, so a user-defined integer type is not raised to
  // a power of its own type.
  b.binary(Operator::Pow, type, standard_type(ctx, &StandardTypes::integer), type);
  if (integer) {
    b.binary(Operator::Mod, type, type, type);
    b.binary(Operator::Rem, type, type, type);
  }
  b.append(comparison_operators(ctx, type));
  return b.take();
}

std::vector<const AnyEnt*> universal_type_implicits(AnalyzeContext& ctx, bool integer, const AnyEnt& universal) {
  const TypeEnt t = TypeEnt::create(universal);
  // For universal_integer `t` and `u` are the same type; for universal_real they differ. The
  // branches below rely on this.
  const TypeEnt u = universal_integer_type(ctx);
  Builder b(ctx, t);
  scalar_arithmetic(ctx, b, t);
  b.binary(Operator::Pow, t, u, t);
  if (integer) {
    b.binary(Operator::Mod, t, t, t);
    b.binary(Operator::Rem, t, t, t);
  } else {
    // The mixed forms belong to universal_real alone. For universal_integer, where `t` equals `u`,
    // they would repeat the (t, t) forms already made by scalar_arithmetic and make every such
    // call ambiguous. Division is mixed in one direction only: real by integer.
    b.binary(Operator::Times, t, u, t);
    b.binary(Operator::Times, u, t, t);
    b.binary(Operator::Div, t, u, t);
  }
  b.append(comparison_operators(ctx, t));
  return b.take();
}

bool is_bit_or_std_ulogic(const AnalyzeContext& ctx, TypeEnt type) {
  // BIT is compared by id, so another type that happens to be named BIT does not match.
  if (type.id() == standard_types_of(ctx).bit) return true;
  if (ctx.is_std_logic_1164) {
    const Symbol* name = type.designator().as_identifier();
    // Within the package the name alone decides and the recorded id is not consulted. A type
    // designated by something other than an identifier gives false.
    return name != nullptr && *name == ctx.root.symbols()->insert("std_ulogic");
  }
  // While no std_ulogic has been recorded the optional is empty, and only BIT counts.
  return ctx.root.std_ulogic && type.id() == *ctx.root.std_ulogic;
}

// BIT under VHDL-2008 gets 15 entries: three functions, six comparisons and six matching
// operators. An enumeration that is not bit-like gets nine, and under an earlier standard just the
// six comparisons.
std::vector<const AnyEnt*> enum_type_implicits(AnalyzeContext& ctx, TypeEnt type) {
  Builder b(ctx, type);
  const bool vhdl2008 = has_2008_implicits(ctx);
  if (vhdl2008) {
    b.add(to_string_function(ctx, "TO_STRING", type));
    b.add(binary_function(ctx, "MINIMUM", type));
    b.add(binary_function(ctx, "MAXIMUM", type));
  }
  b.append(comparison_operators(ctx, type));
  if (vhdl2008 && is_bit_or_std_ulogic(ctx, type)) {
    // The result is the operand type, not BOOLEAN: "?=" on two BIT values yields a BIT.
    for (Operator op : kMatchingOperators) b.binary(op, type, type, type);
  }
  return b.take();
}

std::vector<const AnyEnt*> integer_type_implicits(AnalyzeContext& ctx, TypeEnt type) {
  return scalar_type_implicits(ctx, true, type);
}

std::vector<const AnyEnt*> real_type_implicits(AnalyzeContext& ctx, TypeEnt type) {
  return scalar_type_implicits(ctx, false, type);
}

std::vector<const AnyEnt*> physical_type_implicits(AnalyzeContext& ctx, TypeEnt type) {
  const TypeEnt t = type;
  const TypeEnt integer = standard_type(ctx, &StandardTypes::integer);
  const TypeEnt real = standard_type(ctx, &StandardTypes::real);
  Builder b(ctx, t);
  if (has_2008_implicits(ctx)) {
    b.add(binary_function(ctx, "MINIMUM", t));
    b.add(binary_function(ctx, "MAXIMUM", t));
  }
  b.unary(Operator::Minus, t, t);
  b.unary(Operator::Plus, t, t);
  b.unary(Operator::Abs, t, t);
  b.binary(Operator::Plus, t, t, t);
  b.binary(Operator::Minus, t, t, t);
  // Scaling works with the number on either side, so each numeric type needs two entries: 2 * t
  // and t * 2 have different operand types. Division below takes the number on the right only.
  b.binary(Operator::Times, t, integer, t);
  b.binary(Operator::Times, t, real, t);
  b.binary(Operator::Times, integer, t, t);
  b.binary(Operator::Times, real, t, t);
  b.binary(Operator::Div, t, integer, t);
  b.binary(Operator::Div, t, real, t);
  // Dividing two values of the type cancels the unit, so the quotient is a plain number: 10 ns / 2
  // ns is 5.
  b.binary(Operator::Div, t, t, universal_integer_type(ctx));
  b.binary(Operator::Mod, t, t, t);
  b.binary(Operator::Rem, t, t, t);
  b.append(comparison_operators(ctx, t));
  return b.take();
}

std::vector<const AnyEnt*> array_type_implicits(AnalyzeContext& ctx, TypeEnt type, TypeEnt elem_type,
                                                std::size_t index_count) {
  const TypeEnt a = type;
  const TypeEnt e = elem_type;
  const TypeEnt boolean = standard_type(ctx, &StandardTypes::boolean);
  // The kind is read from the base type, so an element mark that names a subtype, such as NATURAL,
  // is classified like its type, here as an integer.
  const Type& elem_base = e.base_type().kind();
  const bool one_dimensional = index_count == 1;
  const bool vhdl2008 = has_2008_implicits(ctx);
  Builder b(ctx, a);

  b.binary(Operator::EQ, a, a, boolean);
  b.binary(Operator::NE, a, a, boolean);

  // Character literals only: BIT_VECTOR and std_ulogic_vector get TO_STRING, STRING does not
  // (CHARACTER has identifier literals, NUL ... DEL), so TO_STRING of a call overloaded on
  // STRING and INTEGER results is no ambiguity.
  if (const auto* literals = elem_base.as<Type::Enum>(); vhdl2008 && one_dimensional && literals != nullptr) {
    if (std::all_of(literals->literals.begin(), literals->literals.end(),
                    [](const Designator& d) { return d.as_character() != nullptr; })) {
      b.add(to_string_function(ctx, "TO_STRING", a));
    }
  }

  if (one_dimensional) {
    // The four forms cover appending an element, prepending one, joining two arrays and making an
    // array of two elements. A type with two or more dimensions gets none of them.
    b.binary(Operator::Concat, a, e, a);
    b.binary(Operator::Concat, e, a, a);
    b.binary(Operator::Concat, a, a, a);
    b.binary(Operator::Concat, e, e, a);
  }

  if (elem_base.is<Type::Enum>() || elem_base.is<Type::Integer>() || elem_base.is<Type::Real>() ||
      elem_base.is<Type::Physical>()) {
    for (Operator op : {Operator::GT, Operator::GTE, Operator::LT, Operator::LTE}) b.binary(op, a, a, boolean);
    // The array forms reduce the one array operand to its smallest or largest element.
    if (vhdl2008) {
      for (std::string_view name : {"MINIMUM", "MAXIMUM"}) {
        // Built directly, because binary_function would declare two formals and return the array
        // type. This form takes the array as its one formal L and returns an element.
        b.add(implicit_subprogram(ctx, a, identifier(ctx, name),
                                  Builder::formals({named(ctx, "L", in_parameter(a))}), e));
      }
    }
  }

  if (vhdl2008 && one_dimensional && is_bit_or_std_ulogic(ctx, e)) {
    // Two whole arrays are matched to a single element: for BIT_VECTOR, "10" ?= "10" yields '1',
    // not a vector.
    for (Operator op : kMatchingOperators) b.binary(op, a, a, e);
  }

  // Every one-dimensional array of BIT or BOOLEAN has the logical and shift operators; the
  // standard package gives BIT_VECTOR and BOOLEAN_VECTOR theirs itself.
  const StandardTypes& ids = standard_types_of(ctx);
  const EntityId elem_id = e.base_type().id();
  // Without the two exclusions BIT_VECTOR and BOOLEAN_VECTOR would hold each of these operators
  // twice, and calls to them would be ambiguous. For other such arrays the block adds 31 entries
  // under VHDL-2008: four forms of six operators, "not" and six shifts. Before that it adds 13.
  if (one_dimensional && (elem_id == ids.bit || elem_id == ids.boolean) && a.id() != ids.bit_vector &&
      a.id() != ids.boolean_vector) {
    // The scalar operand and the reduction result use the base type, also when the element mark is
    // a subtype of BIT or BOOLEAN.
    const TypeEnt element = e.base_type();
    for (Operator op : kLogicalOperators) {
      b.binary(op, a, a, a);
      if (vhdl2008) {
        b.unary(op, a, element);  // the reduction
        b.binary(op, a, element, a);
        b.binary(op, element, a, a);
      }
    }
    b.unary(Operator::Not, a, a);
    append_shift_operators(ctx, b, a);
  }
  return b.take();
}

std::vector<const AnyEnt*> record_type_implicits(AnalyzeContext& ctx, TypeEnt type) {
  const TypeEnt boolean = standard_type(ctx, &StandardTypes::boolean);
  Builder b(ctx, type);
  b.binary(Operator::EQ, type, type, boolean);
  b.binary(Operator::NE, type, type, boolean);
  return b.take();
}

std::vector<const AnyEnt*> access_type_implicits(AnalyzeContext& ctx, TypeEnt type) {
  const TypeEnt boolean = standard_type(ctx, &StandardTypes::boolean);
  Builder b(ctx, type);
  b.add(implicit_subprogram(ctx, type, identifier(ctx, "DEALLOCATE"),
                            Builder::formals({named(ctx, "P", parameter(type, ObjectClass::Variable, Mode::InOut))}),
                            std::nullopt));
  b.binary(Operator::EQ, type, type, boolean);
  b.binary(Operator::NE, type, type, boolean);
  return b.take();
}

// A file of INTEGER gets six entries under VHDL-1993, seven from VHDL-2008 on with FLUSH, and 16
// under VHDL-2019, where nine more come in ahead of FILE_CLOSE.
std::vector<const AnyEnt*> file_type_implicits(AnalyzeContext& ctx, TypeEnt type, TypeEnt elem_type) {
  const TypeEnt string = standard_type(ctx, &StandardTypes::string);
  const TypeEnt open_kind = standard_type(ctx, &StandardTypes::file_open_kind);
  const TypeEnt open_status = standard_type(ctx, &StandardTypes::file_open_status);
  const TypeEnt boolean = standard_type(ctx, &StandardTypes::boolean);
  // A lambda, not one shared value, since every subprogram needs formals of its own:
  // implicit_subprogram moves the contents out of those it receives.
  const auto file = [&] { return named(ctx, "F", AnyEntKind::InterfaceFile{type}); };
  // Only the default's existence is recorded: calls may leave Open_Kind out.
  const auto name_and_kind = [&](std::vector<ImplicitFormal> formals) {
    formals.push_back(named(ctx, "External_Name", in_parameter(string)));
    formals.push_back(named(ctx, "Open_Kind", in_parameter(open_kind, true)));
    return formals;
  };
  const auto procedure = [&](std::string_view name, std::vector<ImplicitFormal> formals) {
    return implicit_subprogram(ctx, type, identifier(ctx, name), std::move(formals), std::nullopt);
  };

  const auto function = [&](std::string_view name, std::vector<ImplicitFormal> formals, TypeEnt result) {
    return implicit_subprogram(ctx, type, identifier(ctx, name), std::move(formals), result);
  };

  Builder b(ctx, type);
  b.add(procedure("FILE_OPEN", name_and_kind(Builder::formals({file()}))));
  b.add(procedure("FILE_OPEN", name_and_kind(Builder::formals(
                                   {named(ctx, "Status", parameter(open_status, ObjectClass::Variable, Mode::Out)),
                                    file()}))));
  // VHDL-2019's positioning and state of a file; its standard package declares the two types.
  const std::optional<TypeEnt> open_state = standard_package_type(ctx, "FILE_OPEN_STATE");
  const std::optional<TypeEnt> origin_kind = standard_package_type(ctx, "FILE_ORIGIN_KIND");
  // Both types must have been found, or the whole group is left out. This test is also what makes
  // dereferencing open_state and origin_kind valid inside the block.
  if (ctx.root.symbols()->standard() >= VhdlStandard::VHDL2019 && open_state && origin_kind) {
    const TypeEnt integer = standard_type(ctx, &StandardTypes::integer);
    const auto origin = [&] { return named(ctx, "Origin", in_parameter(*origin_kind, true)); };
    // Has the same formals as the first FILE_OPEN procedure. The result type sets them apart: a
    // call in an expression means the function, a call statement the procedure.
    b.add(function("FILE_OPEN", name_and_kind(Builder::formals({file()})), open_status));
    b.add(procedure("FILE_REWIND", Builder::formals({file()})));
    b.add(procedure("FILE_SEEK", Builder::formals({file(), named(ctx, "Offset", in_parameter(integer)), origin()})));
    b.add(procedure("FILE_TRUNCATE", Builder::formals({file(), named(ctx, "Size", in_parameter(integer)), origin()})));
    b.add(function("FILE_STATE", Builder::formals({file()}), *open_state));
    b.add(function("FILE_MODE", Builder::formals({file()}), open_kind));
    b.add(function("FILE_POSITION", Builder::formals({file(), origin()}), integer));
    b.add(function("FILE_SIZE", Builder::formals({file()}), integer));
    b.add(function("FILE_CANSEEK", Builder::formals({file()}), boolean));
  }
  b.add(procedure("FILE_CLOSE", Builder::formals({file()})));
  // An array without bounds is read with its length; through a subtype the bounds are not
  // known here, so both forms are declared.
  const auto* array = elem_type.base_type().kind().as<Type::Array>();
  const bool unbounded = array != nullptr && array->unbounded;
  const bool direct = elem_type.kind().is<Type::Array>();
  const auto value = [&] { return named(ctx, "VALUE", parameter(elem_type, ObjectClass::Variable, Mode::Out)); };
  if (!unbounded || !direct) b.add(procedure("READ", Builder::formals({file(), value()})));
  if (unbounded) {
    const TypeEnt natural = standard_type(ctx, &StandardTypes::natural);
    const auto length = [&] { return named(ctx, "LENGTH", parameter(natural, ObjectClass::Variable, Mode::Out)); };
    b.add(procedure("READ", Builder::formals({file(), value(), length()})));
  }
  // One form of WRITE is enough for all element types, because the value passed carries its own
  // bounds.
  b.add(procedure("WRITE", Builder::formals({file(), named(ctx, "VALUE", in_parameter(elem_type))})));
  if (has_2008_implicits(ctx)) b.add(procedure("FLUSH", Builder::formals({file()})));
  b.add(function("ENDFILE", Builder::formals({file()}), boolean));
  return b.take();
}

}  // namespace zevrik

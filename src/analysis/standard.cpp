/// @file standard.cpp
/// @brief The standard types of the design root, and the implicit declarations that only the
/// standard package gets.
#include "analysis/standard.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "data/internal_error.h"

namespace zevrik {

// Gives access to the standard and universal types kept in the design root, and declares the
// operators and functions that the standard package gets beyond its written text. The accessors
// stop with an internal error while the ids are unset, so the root must be filled before they are
// called. The standard_package_implicits function fetches the types once and sends its
// declarations through a Declarer, which files each under its type and in the region. The VHDL
// standard in use decides how much is declared.
const StandardTypes& standard_types_of(const AnalyzeContext& ctx) {
  if (!ctx.root.standard_types) internal_error("The standard types are used before the standard package is set up");
  return *ctx.root.standard_types;
}

TypeEnt standard_type_boolean(const AnalyzeContext& ctx) { return ctx.arena.get_type(standard_types_of(ctx).boolean); }
TypeEnt standard_type_bit(const AnalyzeContext& ctx) { return ctx.arena.get_type(standard_types_of(ctx).bit); }
TypeEnt standard_type_string(const AnalyzeContext& ctx) { return ctx.arena.get_type(standard_types_of(ctx).string); }
TypeEnt standard_type_time(const AnalyzeContext& ctx) { return ctx.arena.get_type(standard_types_of(ctx).time); }

namespace {

const std::pair<EntityId, EntityId>& universal_types_of(const AnalyzeContext& ctx) {
  if (!ctx.root.universal_types) {
    internal_error("The universal types are used before the standard package is set up");
  }
  return *ctx.root.universal_types;
}

// Records each entity as an implicit of its type, then declares it.
class Declarer {
 public:
  Declarer(AnalyzeContext& ctx, Region& region, DiagnosticHandler& diagnostics)
      : ctx_(ctx), region_(region), diagnostics_(diagnostics) {}

  void declare(TypeEnt of, const AnyEnt& ent) {
    // The record under the type is made whatever the region then says, so an implicit that
    // collides with a homograph is still found through its type.
    ctx_.arena.add_implicit(of.id(), ent);
    region_.add(ent, diagnostics_);
  }
  void declare(TypeEnt of, OverloadedEnt ent) { declare(of, ent.ent()); }
  void declare(TypeEnt of, Operator op, std::vector<TypeEnt> operands, TypeEnt result) {
    std::vector<ImplicitFormal> formals;
    for (std::size_t n = 0; n < operands.size(); ++n) {
      // Operator formals have no written names, so each takes its position as designator: operands
      // {a, e} become anonymous(0) of type a and anonymous(1) of type e.
      formals.push_back(ImplicitFormal{Designator::anonymous(n), in_parameter(operands[n])});
    }
    declare(of, implicit_subprogram(ctx_, of, Designator(op), std::move(formals), result));
  }
  void declare_function(TypeEnt of, std::string_view name, std::vector<std::pair<std::string_view, TypeEnt>> params,
                        TypeEnt result) {
    std::vector<ImplicitFormal> formals;
    for (const auto& [param, type] : params) formals.push_back(ImplicitFormal{identifier(param), in_parameter(type)});
    declare(of, implicit_subprogram(ctx_, of, identifier(name), std::move(formals), result));
  }
  // An alias has no text of its own, so it stands where the subprogram it names stands.
  void declare_alias(TypeEnt of, std::string_view name, OverloadedEnt aliased) {
    // The relation ties the alias to the type `of`, not to the aliased subprogram; the link to the
    // subprogram lies in the Alias kind alone.
    const AnyEnt& target = aliased.ent();
    declare(of, ctx_.arena.alloc(identifier(name), nullptr, Relation::implicit_of(of.ent()),
                                 Overloaded{Overloaded::Alias{aliased}}, target.decl_pos, target.src_span,
                                 target.source()));
  }

  Designator identifier(std::string_view name) const { return Designator(ctx_.root.symbols()->insert_utf8(name)); }

 private:
  AnalyzeContext& ctx_;
  Region& region_;
  DiagnosticHandler& diagnostics_;
};

// The TO_STRING that the array's own implicits hold, when the array is analysed as one that
// gets it: a standard type still waiting for its declaration's analysis has none, and what
// needs it is left out rather than reported.
std::optional<OverloadedEnt> array_to_string(const AnalyzeContext& ctx, TypeEnt array) {
  const Designator to_string(ctx.root.symbols()->insert_utf8("TO_STRING"));
  for (const AnyEnt* implicit : array->implicits) {
    if (implicit->designator == to_string) return OverloadedEnt::create(*implicit);
  }
  const auto* kind = array.kind().as<Type::Array>();
  const auto* literals = kind != nullptr ? kind->elem_type.base_type().kind().as<Type::Enum>() : nullptr;
  // A TO_STRING is expected only of a one-dimensional array whose elements are of an enumeration
  // type with at least one character literal. BIT qualifies through '0' and '1'; a kind that is
  // not yet an array makes this false, and the result is then empty.
  const bool should_have_one =
      kind != nullptr && kind->indexes.size() == 1 && literals != nullptr &&
      std::any_of(literals->literals.begin(), literals->literals.end(),
                  [](const Designator& d) { return d.as_character() != nullptr; });
  check(!should_have_one, "BIT_VECTOR has no implicit TO_STRING");
  return std::nullopt;
}

}  // namespace

TypeEnt universal_integer_type(const AnalyzeContext& ctx) {
  // The first id of the pair is universal_integer and the second universal_real; whoever fills the
  // pair must keep that order.
  return ctx.arena.get_type(universal_types_of(ctx).first).base_type();
}

TypeEnt universal_real_type(const AnalyzeContext& ctx) {
  return ctx.arena.get_type(universal_types_of(ctx).second).base_type();
}

void standard_package_implicits(AnalyzeContext& ctx, Region& region, DiagnosticHandler& diagnostics) {
  const StandardTypes& ids = standard_types_of(ctx);
  const TypeEnt boolean = ctx.arena.get_type(ids.boolean);
  const TypeEnt bit = ctx.arena.get_type(ids.bit);
  const TypeEnt bit_vector = ctx.arena.get_type(ids.bit_vector);
  const TypeEnt string = ctx.arena.get_type(ids.string);
  const TypeEnt natural = ctx.arena.get_type(ids.natural);
  const TypeEnt integer = ctx.arena.get_type(ids.integer);
  const TypeEnt real = ctx.arena.get_type(ids.real);
  const TypeEnt time = ctx.arena.get_type(ids.time);
  Declarer d(ctx, region, diagnostics);
  // VHDL-1993 has none of TO_STRING and its kin, the reduction and mixed array-scalar forms
  // of the logical operators, "??" and the edge functions.
  const bool vhdl2008 = ctx.root.symbols()->standard() >= VhdlStandard::VHDL2008;

  if (vhdl2008) d.declare_function(time, "TO_STRING", {{"VALUE", time}}, string);

  // Scalar operators stay within their type: for BIT each binary one takes (BIT, BIT) and returns
  // BIT, and "not" takes one BIT.
  for (TypeEnt e : {bit, boolean}) {
    for (Operator op : kLogicalOperators) d.declare(e, op, {e, e}, e);
    d.declare(e, Operator::Not, {e}, e);
  }

  std::vector<std::pair<TypeEnt, TypeEnt>> vectors;
  // BOOLEAN_VECTOR is taken only where the edition has it, so under VHDL-1993 the loop below runs
  // for BIT_VECTOR alone.
  if (ids.boolean_vector) vectors.emplace_back(boolean, ctx.arena.get_type(*ids.boolean_vector));
  vectors.emplace_back(bit, bit_vector);
  for (auto [e, a] : vectors) {
    for (Operator op : kLogicalOperators) {
      // Under VHDL-2008 a single operator such as "and" gets four overloads for BIT_VECTOR: two
      // vectors, one vector giving a BIT, vector with BIT, and BIT with vector. Their profiles
      // differ, so they can share the designator. All are filed under the vector type, even those
      // that start with the scalar.
      d.declare(a, op, {a, a}, a);
      if (vhdl2008) {
        d.declare(a, op, {a}, e);  // the reduction
        d.declare(a, op, {a, e}, a);
        d.declare(a, op, {e, a}, a);
      }
    }
    d.declare(a, Operator::Not, {a}, a);
    // The shift count is the right operand and is an INTEGER, so it may be negative; the result
    // keeps the vector's type.
    for (Operator op : kShiftOperators) d.declare(a, op, {a, integer}, a);
  }
  // Everything below belongs to VHDL-2008 and later, so a new declaration for older editions has
  // to go above this return.
  if (!vhdl2008) return;

  // The two REAL forms share name and first parameter; the second, NATURAL or STRING, keeps their
  // signatures apart.
  d.declare_function(real, "TO_STRING", {{"VALUE", real}, {"DIGITS", natural}}, string);
  d.declare_function(real, "TO_STRING", {{"VALUE", real}, {"FORMAT", string}}, string);
  d.declare_function(time, "TO_STRING", {{"VALUE", time}, {"UNIT", time}}, string);

  if (std::optional<OverloadedEnt> to_string = array_to_string(ctx, bit_vector)) {
    d.declare_alias(bit_vector, "TO_BSTRING", *to_string);
    d.declare_alias(bit_vector, "TO_BINARY_STRING", *to_string);
  }
  // The function is held in a variable because it is needed twice: it is declared under its own
  // name, then given to the alias, which takes its position and source from it.
  const OverloadedEnt to_ostring = to_string_function(ctx, "TO_OSTRING", bit_vector);
  d.declare(bit_vector, to_ostring);
  d.declare_alias(bit_vector, "TO_OCTAL_STRING", to_ostring);
  const OverloadedEnt to_hstring = to_string_function(ctx, "TO_HSTRING", bit_vector);
  d.declare(bit_vector, to_hstring);
  d.declare_alias(bit_vector, "TO_HEX_STRING", to_hstring);

  d.declare(bit, Operator::QueQue, {bit}, boolean);

  // The edge functions of BIT and BOOLEAN are the standard's own; numeric_bit aliases them.
  for (TypeEnt e : {bit, boolean}) {
    for (std::string_view name : {"RISING_EDGE", "FALLING_EDGE"}) {
      std::vector<ImplicitFormal> formals;
      // The parameter is of class signal, unlike the operands made with in_parameter, because an
      // edge is an event on a signal and a plain value carries none.
      formals.push_back(ImplicitFormal{d.identifier("S"), parameter(e, ObjectClass::Signal, Mode::In)});
      d.declare(e, implicit_subprogram(ctx, e, d.identifier(name), std::move(formals), boolean));
    }
  }
}

}  // namespace zevrik

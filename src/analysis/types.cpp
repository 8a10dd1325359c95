/// @file types.cpp
/// @brief The analysis of type and subtype declarations.
#include "analysis/types.h"

#include <limits>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "analysis/declarative.h"
#include "analysis/expression.h"
#include "analysis/implicits.h"
#include "analysis/literals.h"
#include "analysis/range.h"
#include "analysis/standard.h"
#include "analysis/subprogram.h"
#include "analysis/subtype_indication.h"
#include "analysis/type_marks.h"

namespace zevrik {

// Turns one type declaration into an entity in the arena, a name in the scope and the literals,
// units and operations that come with it. A TypeAnalysis object serves a single declaration:
// analyze() visits the definition and picks the overload for its kind. The usual path resolves the
// types it depends on, calls define, adds the entity to the scope and then declares the implicit
// operations. existing_ ties the steps together, since define fills it and a later define
// overwrites that same entity. Problems in the source are pushed and end in step_ok(); fatal
// errors go back to the caller.
Diagnostic duplicate_declaration(const Symbol& name, SrcPos pos, std::optional<SrcPos> previous) {
  return Diagnostic(std::move(pos), fmt::format("Duplicate declaration of '{}'", name), ErrorCode::Duplicate)
      .opt_related(std::move(previous), "Previously defined here");
}

namespace {

// The range's tokens; `whole` when the tree holds no bounds.
TokenSpan span_of(const RangeExpression& range, TokenSpan whole) {
  if (const auto* constraint = std::get_if<RangeConstraint>(&range.value)) {
    if (!constraint->left_expr || !constraint->right_expr) return whole;
    return constraint->left_expr->span.to(constraint->right_expr->span);
  }
  const auto& attribute = std::get<std::unique_ptr<AttributeName>>(range.value);
  if (!attribute) return whole;
  return attribute->name.span.to(TokenSpan::single(attribute->attr.token));
}

// Looks through signs and parentheses: "-(1.5)" is peeled as unary, parenthesized, then literal,
// and gives true. Binary expressions are not opened, so "1.0 * 2.0" gives false.
bool is_real_literal(const Expression& expression) {
  if (const auto* literal = std::get_if<Literal>(&expression.value)) {
    const auto* number = std::get_if<AbstractLiteral>(&literal->value);
    return number != nullptr && number->is_real();
  }
  if (const auto* unary = std::get_if<UnaryExpression>(&expression.value)) return is_real_literal(unary->operand->item);
  if (const auto* paren = std::get_if<ParenthesizedExpression>(&expression.value)) {
    return is_real_literal(paren->expr->item);
  }
  return false;
}

// The guess for a range whose type could not be found without a reported problem: real when
// a bound is written as a real literal.
bool looks_real(const RangeExpression& range) {
  const auto* constraint = std::get_if<RangeConstraint>(&range.value);
  return constraint != nullptr && constraint->left_expr && constraint->right_expr &&
         (is_real_literal(constraint->left_expr->item) || is_real_literal(constraint->right_expr->item));
}

// Whether `type` is `target` or holds it as an array element or record element, at any depth:
// a type that contains itself has no values and sends every walk over its elements round.
bool contains(TypeEnt type, EntityId target, std::unordered_set<EntityId, FnvHash>& seen) {
  const TypeEnt base = type.base_type();
  if (base.id() == target) return true;
  // A type seen before is either still being walked further up or was already searched without a
  // match, so false is right in both cases and the recursion ends.
  if (!seen.insert(base.id()).second) return false;
  // Only array and record elements are followed. An access type falls through to false, which is
  // what lets a record hold an access to itself, as a linked list does.
  if (const auto* array = base.kind().as<Type::Array>()) return contains(array->elem_type, target, seen);
  if (const auto* record = base.kind().as<Type::Record>()) {
    for (const AnyEnt* element : record->elements) {
      if (const auto* decl = element->kind.as<AnyEntKind::ElementDeclaration>();
          decl != nullptr && contains(decl->subtype, target, seen)) {
        return true;
      }
    }
  }
  return false;
}

// Without a target the declaration takes over no earlier entity, so no type can refer to it yet
// and the answer is false.
bool contains(TypeEnt type, std::optional<EntityId> target) {
  if (!target) return false;
  std::unordered_set<EntityId, FnvHash> seen;
  return contains(type, *target, seen);
}

// Whether following access types from `designated` comes back to `target`.
bool designates(TypeEnt designated, EntityId target) {
  std::unordered_set<EntityId, FnvHash> seen;
  for (TypeEnt t = designated.base_type();;) {
    if (t.id() == target) return true;
    // The chain can loop among other access types without ever meeting the target; the set ends
    // the walk then.
    if (!seen.insert(t.id()).second) return false;
    const auto* access = t.kind().as<Type::Access>();
    // The chain ends at the first type that is not an access type, so an access to a record that
    // holds the same access type is not counted as designating itself.
    if (access == nullptr) return false;
    t = access->designated.base_type();
  }
}

// One type declaration's analysis.
class TypeAnalysis {
 public:
  TypeAnalysis(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TypeDeclaration& decl,
               std::optional<EntityId> existing, DiagnosticHandler& diagnostics)
      : ctx_(ctx), scope_(scope), parent_(parent), decl_(decl), existing_(existing), diagnostics_(diagnostics) {
    // A second full declaration after one incomplete declaration is a homograph of the first,
    // not its completion again.
    if (existing_) {
      // Anything but a type that is still incomplete is dropped, so define allocates a new entity
      // and leaves the old one as it was. The test runs once, here, and so does not get in the way
      // of later define calls that overwrite a type this analysis has already filled in.
      const auto* type = ctx_.arena.get(*existing_).kind.as<Type>();
      if (type == nullptr || !type->is<Type::Incomplete>()) existing_.reset();
    }
  }

  StepResult analyze() {
    // The definition is passed by non-const reference because the overloads write entity ids and
    // resolved names back into the tree.
    return std::visit([this](auto& definition) { return analyze(definition); }, decl_.def.value);
  }

 private:
  StepResult analyze(TypeDefinition::Enumeration& enumeration) {
    Type::Enum kind;
    // The designators are collected before define, which takes the kind by move, while the literal
    // entities have to wait until after it, as each needs the type's entity as its parent and
    // return type.
    for (const auto& literal : enumeration.literals) kind.literals.insert(literal.tree.item.to_designator());
    const AnyEnt& ent = define(Type{std::move(kind)});
    const TypeEnt type = TypeEnt::create(ent);
    for (auto& literal : enumeration.literals) {
      // A literal is entered as an overloaded name with an empty parameter list that returns the
      // type, so equal literals of two enumeration types, such as '0', can be told apart by type.
      const AnyEnt& literal_ent = ctx_.arena.alloc(
          literal.tree.item.to_designator(), &ent, Relation::none(),
          Overloaded{Overloaded::EnumLiteral{Signature{FormalRegion(InterfaceListKind::Parameter), type}}},
          ctx_.pos(literal.tree.token), decl_.span, ctx_.source);
      literal.decl.set(literal_ent.id);
      ctx_.arena.add_implicit(ent.id, literal_ent);
      scope_.add(literal_ent, diagnostics_);
    }
    // After the literals, so a literal named like the type is the one declared.
    scope_.add(ent, diagnostics_);
    declare_implicits(type, [&] { return enum_type_implicits(ctx_, type); });
    return step_ok();
  }

  StepResult analyze(TypeDefinition::Numeric& numeric) {
    // The count separates a failure that pushed a diagnostic from a silent one; the two are
    // handled differently below.
    CountingDiagnostics counting(diagnostics_);
    ExprResult<TypeEnt> range = numeric_definition_range_type(ctx_, scope_, numeric.range, counting);
    if (is_fatal(range)) return make_err(range.error().circular());
    bool integer = false;
    if (range.ok()) {
      // The base type decides the kind: "0 to 7" has an integer base and "0.0 to 1.0" a real one,
      // whereas a range over an enumeration type is refused.
      const TypeEnt base = range.value().base_type();
      if (base.is_universal_or_integer()) {
        integer = true;
      } else if (!base.is_universal_or_real()) {
        diagnostics_.push(
            Diagnostic(ctx_.pos(span_of(numeric.range, decl_.span)), "Expected real or integer range", ErrorCode::TypeMismatch));
        return step_ok();
      }
    } else if (counting.count() > 0) {
      // The cause is already reported and the kind is unknown, so no entity is made for the name.
      return step_ok();
    } else {
      // A silent failure still declares the type. "lo to 1.5" becomes real, while "lo to hi" and a
      // range given by an attribute become integer, since looks_real finds no real literal in
      // them.
      integer = !looks_real(numeric.range);
    }
    const AnyEnt& ent = define(integer ? Type{Type::Integer{}} : Type{Type::Real{}});
    scope_.add(ent, diagnostics_);
    const TypeEnt type = TypeEnt::create(ent);
    declare_implicits(type, [&] {
      return integer ? integer_type_implicits(ctx_, type) : real_type_implicits(ctx_, type);
    });
    return step_ok();
  }

  StepResult analyze(PhysicalTypeDeclaration& physical) {
    // The check needs the universal integer type. Until the standard and universal types exist it
    // is skipped, and the physical type is declared all the same.
    if (standard_is_set_up()) {
      ZEVRIK_TRY_STEP(
          analyze_range_with_target(ctx_, scope_, universal_integer_type(ctx_), physical.range, diagnostics_));
    }
    const AnyEnt& ent = define(Type{Type::Physical{}});
    scope_.add(ent, diagnostics_);
    const TypeEnt type = TypeEnt::create(ent);
    // Declared before the loop, so that the first secondary unit can be written in terms of it.
    declare_unit(type, physical.primary_unit);
    for (SecondaryUnitDeclaration& secondary : physical.secondary_units) {
      WithRef<Ident>& unit = secondary.value.item.unit;
      Result<TypeEnt, Diagnostic> unit_type = physical_unit_type(ctx_, scope_, unit);
      if (!unit_type.ok()) {
        diagnostics_.push(std::move(unit_type).error());
      } else if (unit_type.value().base_type().id() != type.id()) {
        diagnostics_.push(Diagnostic(ctx_.pos(unit.item.token),
                                     fmt::format("Physical unit of type '{}' does not match {}",
                                                 unit_type.value().designator().to_string(), type.describe()),
                                     ErrorCode::TypeMismatch));
      }
      // Each unit enters the scope only after its own value was looked up, so it can build on
      // earlier units but not on itself: with "ps = 1000 fs; ns = 1000 ps", ps is there when ns is
      // reached. A unit with a bad value is reported and still declared.
      declare_unit(type, secondary.ident);
    }
    declare_implicits(type, [&] { return physical_type_implicits(ctx_, type); });
    return step_ok();
  }

  StepResult analyze(TypeDefinition::Array& array) {
    std::vector<std::optional<TypeEnt>> indexes;
    bool unbounded = false;
    for (ArrayIndex& index : array.indexes) {
      // One index written as an index subtype is enough to make the whole array unbounded.
      unbounded = unbounded || index.as_index_subtype() != nullptr;
      ExprResult<TypeEnt> index_type = reported();
      if (auto* mark = std::get_if<WithTokenSpan<Name>>(&index.value)) {
        index_type = resolve_type_mark(ctx_, scope_, mark->span, mark->item, diagnostics_);
      } else {
        index_type = discrete_range_type(ctx_, scope_, std::get<WithTokenSpan<DiscreteRange>>(index.value).item,
                                         diagnostics_);
      }
      if (is_fatal(index_type)) return make_err(index_type.error().circular());
      // An index whose type is not known keeps its place as an empty entry. Dropping it would turn
      // a two-dimensional array into a one-dimensional one and upset later dimension checks.
      indexes.push_back(index_type.ok() ? std::optional(index_type.value().base_type()) : std::nullopt);
    }
    std::optional<TypeEnt> elem;
    ZEVRIK_TRY_STEP(subtype_or_stand_in(array.elem_indication, elem));
    if (!elem) return step_ok();
    // Taken before the vector is moved into the type, after which its size can no longer be relied
    // on.
    const std::size_t dimensions = indexes.size();
    const AnyEnt& ent = define(Type{Type::Array{std::move(indexes), *elem, unbounded}});
    scope_.add(ent, diagnostics_);
    const TypeEnt type = TypeEnt::create(ent);
    declare_implicits(type, [&] { return array_type_implicits(ctx_, type, *elem, dimensions); });
    return step_ok();
  }

  StepResult analyze(TypeDefinition::Record& record) {
    // The record is first created without elements, because each element needs it as a parent and
    // the containment test below needs its id.
    const AnyEnt& ent = define(Type{Type::Record{}});
    Region region;
    std::vector<const AnyEnt*> elements;
    for (WithTokenSpan<ElementDeclaration>& element : record.elements) {
      ExprResult<TypeEnt> subtype = analyze_subtype_indication(ctx_, scope_, element.item.subtype, diagnostics_);
      if (is_fatal(subtype)) return make_err(subtype.error().circular());
      if (!subtype.ok()) continue;
      // The record can be reached from its own elements when it completes an incomplete type. Such
      // an element is reported and left out, and the remaining ones are kept.
      if (contains(subtype.value(), ent.id)) {
        push_contains_itself(element.item.subtype.type_mark.span);
        continue;
      }
      // The indication is analysed once for the whole element declaration: "a, b : bit" makes two
      // entities that share one subtype.
      for (WithDecl<Ident>& ident : element.item.idents) {
        const AnyEnt& element_ent = ctx_.arena.alloc(
            Designator(ident.tree.item), &ent, Relation::none(), AnyEntKind::ElementDeclaration{subtype.value()},
            ctx_.pos(ident.tree.token), element.span, ctx_.source);
        ident.decl.set(element_ent.id);
        region.add(element_ent, diagnostics_);
        elements.push_back(&element_ent);
      }
    }
    // The region serves only to find clashes between element names. The record itself keeps the
    // vector, in source order.
    region.close(diagnostics_);
    // Overwrites the entity made above, now with its elements. It has to come before the implicit
    // operations, which are attached to the finished type.
    define(Type{Type::Record{std::move(elements)}});
    scope_.add(ent, diagnostics_);
    const TypeEnt type = TypeEnt::create(ent);
    declare_implicits(type, [&] { return record_type_implicits(ctx_, type); });
    return step_ok();
  }

  StepResult analyze(TypeDefinition::Access& access) {
    std::optional<TypeEnt> designated;
    // The containment test is switched off here, as an access type may designate a record that
    // holds it. The narrower test below follows access types only: for "type A; type A is access
    // A;" it finds A at its first step.
    ZEVRIK_TRY_STEP(subtype_or_stand_in(access.subtype_indication, designated, /*may_be_incomplete=*/true));
    if (!designated) return step_ok();
    if (existing_ && designates(*designated, *existing_)) {
      diagnostics_.push(Diagnostic(ctx_.pos(access.subtype_indication.type_mark.span),
                                   fmt::format("Access type '{}' cannot designate itself", name()),
                                   ErrorCode::TypeMismatch));
      return step_ok();
    }
    const AnyEnt& ent = define(Type{Type::Access{*designated}});
    scope_.add(ent, diagnostics_);
    const TypeEnt type = TypeEnt::create(ent);
    declare_implicits(type, [&] { return access_type_implicits(ctx_, type); });
    return step_ok();
  }

  // Declarative parts handle incomplete declarations themselves; only the standard package's
  // set-up, which applies no declarative-part rules, passes one here.
  StepResult analyze(TypeDefinition::Incomplete& /*incomplete*/) {
    scope_.add(define(Type{Type::Incomplete{}}), diagnostics_);
    return step_ok();
  }

  StepResult analyze(TypeDefinition::File& file) {
    const AnyEnt& ent = define(Type{Type::File{}});
    // The file type is not in the scope yet, so its own name here does not find the entity just
    // made. If the mark fails without a fatal error, the type is still declared, only without its
    // file operations.
    ExprResult<TypeEnt> element =
        resolve_type_mark(ctx_, scope_, file.type_mark.span, file.type_mark.item, diagnostics_);
    if (is_fatal(element)) return make_err(element.error().circular());
    if (element.ok()) {
      const TypeEnt type = TypeEnt::create(ent);
      declare_implicits(type, [&] { return file_type_implicits(ctx_, type, element.value()); });
    }
    // After its operations, as the file type's own implicit declarations come first.
    scope_.add(ent, diagnostics_);
    return step_ok();
  }

  StepResult analyze(ProtectedTypeDeclaration& protected_type) {
    // Defined with an empty region and added at once, so that the methods have a parent and their
    // specifications can name the type.
    const AnyEnt& ent = define(Type{Type::Protected{Region(), false}});
    scope_.add(ent, diagnostics_);
    // Methods and other declarations gather in a nested scope, which keeps them out of the
    // surrounding one while its names stay visible to them.
    Scope methods = scope_.nested();
    if (protected_type.header) {
      // Generics of the type are seen by its methods and its body.
      ZEVRIK_TRY_STEP(analyze_interface_list(ctx_, methods, ent, protected_type.header->generic_clause, diagnostics_));
    }
    // Attribute specifications, instances and private variables, before the method that
    // follows them, as the source has them.
    std::size_t next = 0;
    // Both lists are in source order and next is kept between calls, so each call resumes where
    // the last one stopped. With declarations at tokens 10 and 40 and a method at token 20, the
    // call before the method takes the first and the final call takes the second.
    auto declarations_before = [&](TokenId limit) -> StepResult {
      for (; next < protected_type.declarations.size() && protected_type.declarations[next].span.start_token < limit;
           ++next) {
        ZEVRIK_TRY_STEP(analyze_declaration(ctx_, methods, ent, protected_type.declarations[next], diagnostics_));
      }
      return step_ok();
    };
    for (WithTokenSpan<SubprogramDeclaration>& method : protected_type.items) {
      ZEVRIK_TRY_STEP(declarations_before(method.span.start_token));
      ExprResult<AnalyzedSpecification> specified = analyze_subprogram_specification(
          ctx_, methods, ent, method.item.specification, method.span, diagnostics_);
      if (!specified.ok()) {
        if (specified.error().is_fatal()) return make_err(specified.error().circular());
        // The type keeps an empty region: its methods are not known.
        return step_ok();
      }
      methods.add(*specified.value().ent, diagnostics_);
    }
    // The largest token id as the limit takes in whatever follows the last method, or everything
    // when there are no methods.
    ZEVRIK_TRY_STEP(declarations_before(std::numeric_limits<TokenId>::max()));
    // Replaces the empty region with the gathered one. The scope is moved from, so nothing may be
    // added to it afterwards.
    define(Type{Type::Protected{Scope::into_region(std::move(methods)), false}});
    return step_ok();
  }

  StepResult analyze(ProtectedTypeBody& body) {
    // The body is an entity of its own, never the completion of an incomplete type.
    existing_.reset();
    const SrcPos pos = ctx_.pos(decl_.ident.tree.token);
    const std::optional<NamedEntities> found = scope_.lookup_immediate(Designator(name()));
    if (!found) {
      diagnostics_.push(Diagnostic(pos, fmt::format("No declaration of protected type '{}'", name()),
                                   ErrorCode::Unresolved));
      return step_ok();
    }
    const AnyEnt* declaration = found->as_single();
    // A null is passed along each step, so a name without a single entity, a name that is not a
    // type and a type of another kind all end in the same message.
    const auto* type = declaration ? declaration->kind.as<Type>() : nullptr;
    const auto* protected_type = type ? type->as<Type::Protected>() : nullptr;
    if (protected_type == nullptr) {
      diagnostics_.push(Diagnostic(pos, fmt::format("'{}' is not a protected type", name()), ErrorCode::TypeMismatch));
      return step_ok();
    }
    // A finished body adds itself to this scope, so the lookup can find an earlier body instead of
    // the declaration; a second body is then a duplicate.
    if (protected_type->is_body) {
      diagnostics_.push(duplicate_declaration(name(), pos, declaration->decl_pos));
      return step_ok();
    }
    const Relation completes = Relation::declared_by(*declaration);
    const AnyEnt& ent = define(Type{Type::Protected{Region(), true}}, completes);
    // The body starts from the declaration's region, so its declarations see the methods and
    // generics declared there.
    Scope body_scope = Scope::extend(protected_type->region, scope_);
    ZEVRIK_TRY_STEP(analyze_declarative_part(ctx_, body_scope, ent, body.declarations, diagnostics_));
    // The relation is given again because define overwrites the whole entity, and the default
    // argument would cut the link to the declaration.
    define(Type{Type::Protected{Scope::into_region(std::move(body_scope)), true}}, completes);
    scope_.add(ent, diagnostics_);
    return step_ok();
  }

  StepResult analyze(TypeDefinition::Subtype& subtype) {
    std::optional<TypeEnt> type_mark;
    ZEVRIK_TRY_STEP(subtype_or_stand_in(subtype.subtype_indication, type_mark));
    if (!type_mark) return step_ok();
    // Keeps the type as it was written, not its base type. No implicit operations are declared, as
    // a subtype shares those of its base type.
    const AnyEnt& ent = define(Type{Type::Subtype{*type_mark}});
    scope_.add(ent, diagnostics_);
    return step_ok();
  }

  // The subtype indication's type in `out`. A reported problem leaves `out` empty: nothing is
  // declared. A failure that reported nothing declares the name as an incomplete type, the
  // kind that claims nothing about its values. A type that would contain itself is reported.
  StepResult subtype_or_stand_in(SubtypeIndication& indication, std::optional<TypeEnt>& out,
                                 bool may_be_incomplete = false) {
    // A failure that pushed nothing met a name that a nested package may declare: it proves
    // nothing about the source, so the declaration still declares its name.
    CountingDiagnostics counting(diagnostics_);
    ExprResult<TypeEnt> type = analyze_subtype_indication(ctx_, scope_, indication, counting);
    if (is_fatal(type)) return make_err(type.error().circular());
    if (type.ok()) {
      // No define has run yet, so existing_ is set only when an incomplete type is being
      // completed. For "type t; type t is array (0 to 1) of t;" the element is t itself, and the
      // test reports it.
      if (!may_be_incomplete && contains(type.value(), existing_)) {
        push_contains_itself(indication.type_mark.span);
        return step_ok();
      }
      out = type.value();
    } else if (counting.count() == 0) {
      // The name is declared here while out stays empty, which makes the callers return without
      // defining it a second time.
      scope_.add(define(Type{Type::Incomplete{}}), diagnostics_);
    }
    return step_ok();
  }

  void push_contains_itself(TokenSpan span) {
    diagnostics_.push(Diagnostic(ctx_.pos(span), fmt::format("Type '{}' cannot contain itself", name()),
                                 ErrorCode::TypeMismatch));
  }

  const Symbol& name() const { return decl_.ident.tree.item; }
  bool standard_is_set_up() const { return ctx_.root.standard_types && ctx_.root.universal_types; }

  // Creates the type's entity, or overwrites the entity it takes over (and, on a second call,
  // the one the first call made), and writes its id into the declaration.
  const AnyEnt& define(Type kind, Relation related = Relation::none()) {
    const SrcPos pos = ctx_.pos(decl_.ident.tree.token);
    const AnyEnt& ent =
        existing_ ? ctx_.arena.update(*existing_, Designator(name()), &parent_, related, AnyEntKind(std::move(kind)),
                                      pos, decl_.span, ctx_.source)
                  : ctx_.arena.alloc(Designator(name()), &parent_, related, AnyEntKind(std::move(kind)), pos,
                                     decl_.span, ctx_.source);
    // From here on a further call updates this entity instead of allocating another, which the
    // record and protected types need for their two-step definition.
    existing_ = ent.id;
    decl_.ident.decl.set(ent.id);
    return ent;
  }

  // The unit's parent is the one the type has, not the type, unlike an enumeration literal. It is
  // still recorded among the type's implicit declarations.
  void declare_unit(TypeEnt type, WithDecl<Ident>& unit) {
    const AnyEnt& ent = ctx_.arena.alloc(Designator(unit.tree.item), &parent_, Relation::none(),
                                         AnyEntKind::PhysicalLiteral{type}, ctx_.pos(unit.tree.token), decl_.span,
                                         ctx_.source);
    unit.decl.set(ent.id);
    ctx_.arena.add_implicit(type.id(), ent);
    scope_.add(ent, diagnostics_);
  }

  // Called after the type's last redefinition, which would drop them. Without a standard
  // package (the run goes on when it cannot be set up) there are none.
  template <typename Build>
  void declare_implicits(TypeEnt type, Build build) {
    if (!standard_is_set_up()) return;
    // The operations are built only once the check above has passed, which is why callers hand
    // over a function and not a finished list.
    for (const AnyEnt* implicit : build()) {
      ctx_.arena.add_implicit(type.id(), *implicit);
      scope_.add(*implicit, diagnostics_);
    }
  }

  AnalyzeContext& ctx_;
  Scope& scope_;
  const AnyEnt& parent_;
  TypeDeclaration& decl_;
  // The entity that define overwrites: at first the incomplete type being completed, if there is
  // one, and after the first define the entity of this declaration.
  std::optional<EntityId> existing_;
  DiagnosticHandler& diagnostics_;
};

}  // namespace

StepResult analyze_type_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TypeDeclaration& type,
                                    std::optional<EntityId> existing, DiagnosticHandler& diagnostics) {
  // A fresh object for each declaration, so existing_ cannot carry over from one type to the next.
  return TypeAnalysis(ctx, scope, parent, type, existing, diagnostics).analyze();
}

}  // namespace zevrik

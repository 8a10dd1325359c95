/// @file subtype_indication.cpp
/// @brief Subtype indications: the type mark with its resolution and constraint.
#include "analysis/subtype_indication.h"

#include <fmt/format.h>

#include "analysis/expression.h"
#include "analysis/names.h"
#include "analysis/range.h"
#include "analysis/type_marks.h"
#include "data/internal_error.h"
#include "named_entity/entity_diagnostics.h"

namespace zevrik {

namespace {

// The type must already be of array kind, since the cast is dereferenced unchecked;
// analyze_constraint tests this before calling.
StepResult analyze_array_constraint(AnalyzeContext& ctx, Scope& scope, const SrcPos& pos, TypeEnt type,
                                    SubtypeConstraint::Array& constraint, DiagnosticHandler& diagnostics) {
  const auto& array = *type.kind().as<Type::Array>();
  const std::size_t n = array.indexes.size();
  for (std::size_t i = 0; i < constraint.ranges.size(); ++i) {
    WithTokenSpan<DiscreteRange>& range = constraint.ranges[i];
    // Surplus ranges are reported one by one and not analysed. With two indexes and three ranges,
    // the first two are checked and the third gets the message.
    if (i >= n) {
      diagnostics.push(Diagnostic(ctx.pos(range.span), fmt::format("Got extra index constraint for {}", type.describe()),
                                  ErrorCode::TooManyConstraints));
    } else if (const std::optional<TypeEnt>& index = array.indexes[i]) {
      ZEVRIK_TRY_STEP(analyze_discrete_range_with_target(ctx, scope, *index, range.item, diagnostics));
    } else {
      // The array records no type for this index, so there is no target to check against. The
      // range is still analysed on its own, and the type found is dropped.
      ZEVRIK_TRY_FATAL(discrete_range_type(ctx, scope, range.item, diagnostics));
    }
  }
  const std::size_t k = constraint.ranges.size();
  // No ranges at all is accepted, which leaves the indexes unconstrained while an element
  // constraint may still follow. For two indexes, one range gives "Got 1 but expected 2" and zero
  // ranges give nothing.
  if (k > 0 && k < n) {
    diagnostics.push(Diagnostic(pos,
                                fmt::format("Too few index constraints for {}. Got {} but expected {}",
                                            type.describe(), k, n),
                                ErrorCode::TooFewConstraints));
  }
  if (constraint.element_constraint) {
    WithTokenSpan<SubtypeConstraint>& element = *constraint.element_constraint;
    // Runs even after an index count error. The element type is unwrapped first because
    // analyze_constraint looks at the kind directly and would reject a subtype of an array.
    ZEVRIK_TRY_STEP(analyze_constraint(ctx, scope, ctx.pos(element.span), constrained_type(array.elem_type), element,
                                       diagnostics));
  }
  return step_ok();
}

StepResult analyze_record_constraint(AnalyzeContext& ctx, Scope& scope, TypeEnt type,
                                     SubtypeConstraint::Record& constraint, DiagnosticHandler& diagnostics) {
  const auto& record = *type.kind().as<Type::Record>();
  for (ElementConstraint& element_constraint : constraint.elements) {
    const Symbol& name = element_constraint.ident.item;
    const AnyEnt* element = nullptr;
    for (const AnyEnt* candidate : record.elements) {
      const Symbol* candidate_name = candidate->designator.as_identifier();
      if (candidate_name != nullptr && *candidate_name == name) {
        element = candidate;
        break;
      }
    }
    // An unknown element is reported and skipped, so the remaining element constraints are still
    // analysed.
    if (element == nullptr) {
      diagnostics.push(no_declaration_within(type.ent(), ctx.pos(element_constraint.ident.token), Designator(name)));
      continue;
    }
    const auto* declaration = element->kind.as<AnyEntKind::ElementDeclaration>();
    // A record's element list is expected to hold element declarations only, so any other kind is
    // an internal error, not a mistake in the user's source.
    if (declaration == nullptr) internal_error("internal error: entered unreachable code");
    WithTokenSpan<SubtypeConstraint>& constraint_of_element = *element_constraint.constraint;
    ZEVRIK_TRY_STEP(analyze_constraint(ctx, scope, ctx.pos(constraint_of_element.span),
                                       constrained_type(declaration->subtype), constraint_of_element, diagnostics));
  }
  return step_ok();
}

// Whether `candidate` can resolve values of `resolved`: a function of one parameter, an
// array of `resolved`, that returns `resolved`.
bool resolves(const OverloadedEnt& candidate, TypeEnt resolved) {
  // Base types are compared on both sides, so a function declared with a subtype of the resolved
  // type still qualifies. Procedures have no return type and drop out here. The test for exactly
  // one formal also guarantees that position 0 exists below.
  const std::optional<TypeEnt> returned = candidate.return_type();
  if (!returned || returned->base_type() != resolved.base_type() || candidate.signature().formals.size() != 1) {
    return false;
  }
  const std::optional<TypeEnt> formal = candidate.formal_type_at(0);
  if (!formal) return false;
  const auto* array = formal->base_type().kind().as<Type::Array>();
  return array != nullptr && array->elem_type.base_type() == resolved.base_type();
}

// The resolution function a name denotes, written into its reference slot. Resolution takes
// no part in the checks: a name that denotes no such function is left alone, without a
// message.
StepResult resolve_function_name(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Name>& name, TypeEnt resolved) {
  // Swallows whatever name resolution reports, which keeps this lookup silent; a circular
  // dependency is still returned through the result.
  NullDiagnostics ignored;
  ExprResult<ResolvedName> found = resolve_name(ctx, scope, name.span, name.item, std::nullopt, false, ignored);
  if (!found.ok()) {
    if (found.error().is_fatal()) return make_err(found.error().circular());
    return step_ok();
  }
  const auto* set = found.value().as<ResolvedName::Overloaded>();
  Reference* slot = designator_slot(name.item);
  if (set == nullptr || slot == nullptr) return step_ok();
  std::optional<OverloadedEnt> chosen;
  for (const OverloadedEnt& candidate : collect_overload_candidates(set->names)) {
    if (!resolves(candidate, resolved)) continue;
    // A second match makes the name ambiguous, so the function returns with the slot untouched.
    // That is why the slot is written only after the whole loop.
    if (chosen) return step_ok();
    chosen = candidate;
  }
  if (chosen) slot->set(chosen->id());
  return step_ok();
}

// The functions a resolution indication names, each for the type it resolves: the type
// itself, an array's elements, or a record's elements.
StepResult analyze_resolution(AnalyzeContext& ctx, Scope& scope, ResolutionIndication& resolution, TypeEnt type) {
  if (auto* function = std::get_if<std::unique_ptr<ResolutionIndication::FunctionName>>(&resolution.value)) {
    return resolve_function_name(ctx, scope, (*function)->name, type);
  }
  if (auto* element = std::get_if<std::unique_ptr<ResolutionIndication::ArrayElement>>(&resolution.value)) {
    const auto* array = type.base_type().kind().as<Type::Array>();
    if (array == nullptr) return step_ok();
    // Each nested indication goes down one array level. For an array of arrays of T with two
    // levels of indication, the outer call passes on the inner array type, and the inner call
    // looks for a function that resolves T.
    if ((*element)->nested) return analyze_resolution(ctx, scope, *(*element)->nested, array->elem_type);
    return resolve_function_name(ctx, scope, (*element)->name, array->elem_type);
  }
  if (auto* record = std::get_if<std::unique_ptr<ResolutionIndication::Record>>(&resolution.value)) {
    const auto* record_type = constrained_type(type).kind().as<Type::Record>();
    if (record_type == nullptr) return step_ok();
    // Elements are matched by name and the indication is applied to the element's own subtype. A
    // name the record does not have is passed over silently, unlike in a record constraint.
    for (RecordElementResolution& element_resolution : (*record)->elements) {
      if (!element_resolution.resolution) continue;
      for (const AnyEnt* candidate : record_type->elements) {
        const Symbol* candidate_name = candidate->designator.as_identifier();
        const auto* declaration = candidate->kind.as<AnyEntKind::ElementDeclaration>();
        if (candidate_name == nullptr || declaration == nullptr || *candidate_name != element_resolution.ident.item) {
          continue;
        }
        ZEVRIK_TRY_STEP(analyze_resolution(ctx, scope, *element_resolution.resolution, declaration->subtype));
        break;
      }
    }
  }
  return step_ok();
}

}  // namespace

TypeEnt constrained_type(TypeEnt type) {
  // Subtypes and aliases can be stacked in any order, so both are peeled until neither applies: a
  // subtype of an alias of an array type ends at the array type. Callers need this because
  // constraints are checked against the kind of the result.
  while (true) {
    if (const auto* subtype = type.kind().as<Type::Subtype>()) {
      type = subtype->type_mark;
    } else if (const auto* alias = type.kind().as<Type::Alias>()) {
      type = alias->aliased;
    } else {
      break;
    }
  }
  const auto* protected_type = type.kind().as<Type::Protected>();
  // A protected type body is replaced by the entity it is linked to as its declaration, so both
  // lead to the same type.
  if (protected_type != nullptr && protected_type->is_body && type->related().kind == Relation::Kind::DeclaredBy) {
    return TypeEnt::create(*type->related().entity);
  }
  return type;
}

ExprResult<TypeEnt> analyze_subtype_indication(AnalyzeContext& ctx, Scope& scope, SubtypeIndication& subtype,
                                               DiagnosticHandler& diagnostics) {
  ExprResult<TypeEnt> type =
      resolve_type_mark(ctx, scope, subtype.type_mark.span, subtype.type_mark.item, diagnostics);
  // Without a type there is nothing to check against, so the constraint and the resolution are
  // left unanalysed.
  if (!type.ok()) return type;
  if (subtype.constraint) {
    // Kind and count errors are placed at the type mark, not at the constraint. The constraint is
    // only checked: the type returned is that of the mark, with no trace of the constraint in it.
    StepResult constrained = analyze_constraint(ctx, scope, ctx.pos(subtype.type_mark.span),
                                                constrained_type(type.value()), *subtype.constraint, diagnostics);
    // A step can fail only with a circular dependency, so its error is always wrapped as fatal.
    if (!constrained.ok()) return make_err(AnalysisError::fatal(std::move(constrained).error()));
  }
  if (!subtype.resolution.is_unresolved()) {
    StepResult resolved = analyze_resolution(ctx, scope, subtype.resolution, type.value());
    if (!resolved.ok()) return make_err(AnalysisError::fatal(std::move(resolved).error()));
  }
  return type;
}

StepResult analyze_constraint(AnalyzeContext& ctx, Scope& scope, const SrcPos& pos, TypeEnt type,
                              WithTokenSpan<SubtypeConstraint>& constraint, DiagnosticHandler& diagnostics) {
  // A type still waiting for its declaration's analysis may take any constraint.
  if (type.kind().is<Type::Incomplete>()) return step_ok();
  // An index or element constraint on an access type constrains the type it designates.
  if (const auto* access = type.kind().as<Type::Access>();
      access != nullptr && !std::holds_alternative<RangeExpression>(constraint.item.value)) {
    // For an access to an array type, an index constraint is checked against that array. Only one
    // level is followed: if the designated type is itself an access type, control falls through
    // and the message names the outer type. A range constraint never gets here and is rejected
    // below as a scalar constraint.
    const TypeEnt designated = constrained_type(access->designated);
    if (!designated.kind().is<Type::Access>()) {
      return analyze_constraint(ctx, scope, pos, designated, constraint, diagnostics);
    }
  }
  if (auto* range = std::get_if<RangeExpression>(&constraint.item.value)) {
    if (type.kind().is_scalar_kind()) {
      ZEVRIK_TRY_STEP(analyze_range_with_target(ctx, scope, type, *range, diagnostics));
    } else {
      diagnostics.push(Diagnostic(pos, fmt::format("Scalar constraint cannot be used for {}", type.describe()),
                                  ErrorCode::IllegalConstraint));
    }
    // A constraint of the wrong kind still counts as a completed step, here and in the branches
    // below, so the caller keeps the type and carries on.
    return step_ok();
  }
  if (auto* array = std::get_if<SubtypeConstraint::Array>(&constraint.item.value)) {
    if (!type.kind().is<Type::Array>()) {
      diagnostics.push(Diagnostic(pos, fmt::format("Array constraint cannot be used for {}", type.describe()),
                                  ErrorCode::IllegalConstraint));
      return step_ok();
    }
    return analyze_array_constraint(ctx, scope, pos, type, *array, diagnostics);
  }
  // The only alternative left after the range and array cases. std::get throws if the variant
  // holds anything else, so a new kind of constraint needs its own branch above.
  auto& record = std::get<SubtypeConstraint::Record>(constraint.item.value);
  if (!type.kind().is<Type::Record>()) {
    diagnostics.push(Diagnostic(pos, fmt::format("Record constraint cannot be used for {}", type.describe()),
                                ErrorCode::IllegalConstraint));
    return step_ok();
  }
  return analyze_record_constraint(ctx, scope, type, record, diagnostics);
}

}  // namespace zevrik

/// @file indexed.cpp
/// @brief Suffixes applied to types: selections, .all, slices, indexes, and type conversions.
#include "analysis/indexed.h"

#include <fmt/format.h>

#include "analysis/expression.h"
#include "analysis/names.h"
#include "analysis/range.h"
#include "data/latin_1.h"
#include "named_entity/any_ent.h"

namespace zevrik {

namespace {

// Determines what a suffix on a prefix of known type leads to, and checks the operands of type
// conversions. resolve_suffix_on_type chooses a helper by the form of the suffix; the outcome is a
// type, a set of methods, or the statement that the suffix does not fit. A single argument in
// parentheses may be an index or a range written as a name, so index_type asks
// actual_as_discrete_range before it treats the argument as an expression. Messages go to the
// diagnostics handler, and types recovered after an error let analysis go on.
SuffixOutcome outcome(TypeEnt type) { return SuffixOutcome{type}; }
// Carries no message of its own, in contrast to reported(), which is returned here after a
// diagnostic has been pushed.
SuffixOutcome not_applicable() { return SuffixOutcome{SuffixOutcome::NotApplicable{}}; }

ExprResult<SuffixOutcome> select_on_type(AnalyzeContext& ctx, TokenSpan prefix_span, TypeEnt type,
                                         SelectedName& selected, DiagnosticHandler& diagnostics) {
  WithToken<WithRef<Designator>>& suffix = selected.suffix;
  auto found = type.selected(ctx.token_access, prefix_span, WithToken<Designator>{suffix.item.item, suffix.token});
  if (!found.ok()) {
    diagnostics.push(std::move(found).error());
    return reported();
  }
  // The lookup has two kinds of result: one record element, whose subtype becomes the outcome, or
  // an overloaded name, which is handed on as methods for the caller to resolve.
  if (const AnyEnt* const* element = std::get_if<const AnyEnt*>(&found.value())) {
    // Records the element in the syntax tree, so that the suffix refers to its declaration from
    // here on.
    suffix.item.reference.set((*element)->id);
    const auto* object = (*element)->kind.as<AnyEntKind::ElementDeclaration>();
    if (object == nullptr) internal_error("A record element that is no element declaration");
    return outcome(object->subtype);
  }
  return SuffixOutcome{SuffixOutcome::Methods{suffix.item.item, ctx.pos(suffix.token),
                                              std::get<OverloadedName>(std::move(found).value())}};
}

ExprResult<SuffixOutcome> slice_of_type(AnalyzeContext& ctx, Scope& scope, TokenSpan span, TypeEnt type,
                                        DiscreteRange& range, DiagnosticHandler& diagnostics) {
  const std::optional<TypeEnt> array = type.array_of();
  if (!array) return not_applicable();
  const auto* indexes = array->array_type()->first;
  if (indexes->size() == 1) {
    // An index type can be absent. The range is then analysed without a target, so mistakes inside
    // it still come to light.
    if (const std::optional<TypeEnt>& index = indexes->front()) {
      ZEVRIK_TRY_STEP(analyze_discrete_range_with_target(ctx, scope, *index, range, diagnostics));
    } else {
      ZEVRIK_TRY_FATAL(discrete_range_type(ctx, scope, range, diagnostics));
    }
    return outcome(*array);
  }
  // Only one-dimensional arrays can be sliced. The outcome is nevertheless the array type, so that
  // later suffixes are still analysed.
  diagnostics.push(Diagnostic(ctx.pos(span),
                              fmt::format("Cannot slice {}-dimensional {}", indexes->size(), array->describe()),
                              ErrorCode::MismatchedKinds));
  return outcome(*array);
}

ExprResult<SuffixOutcome> index_type(AnalyzeContext& ctx, Scope& scope, TokenSpan span, TypeEnt type,
                                     CallOrIndexed& call, DiagnosticHandler& diagnostics) {
  std::vector<AssociationElement>& elements = call.parameters.items;
  const std::optional<TypeEnt> array = type.array_of();
  // The parser cannot tell v(index_t) from v(i). One positional argument is therefore first tried
  // as a range; if it is one, this is a slice and keeps the array type instead of yielding the
  // element type.
  if (array && elements.size() == 1 && !elements.front().formal && !elements.front().actual.item.is_open()) {
    WithTokenSpan<ActualPart>& actual = elements.front().actual;
    ExprResult<DiscreteRangeTest> test =
        actual_as_discrete_range(ctx, scope, actual.span, *actual.item.as_expression(), diagnostics);
    if (!test.ok()) return make_err(std::move(test).error());
    if (test.value().is_range) return outcome(*array);
  }
  // Named and open associations belong to calls, not to indexing. Ruling them out here also
  // guarantees that as_expression below has an expression to return.
  for (const AssociationElement& element : elements) {
    if (element.formal || element.actual.item.is_open()) return not_applicable();
  }
  const auto array_type = type.array_type();
  if (!array_type) return not_applicable();
  const auto& [indexes, element_type] = *array_type;
  // Stops at the shorter of the two lists, and the count is compared only afterwards. With three
  // indexes on a two-dimensional array the first two are still checked against their index types
  // before the mismatch is reported.
  for (std::size_t i = 0; i < elements.size() && i < indexes->size(); ++i) {
    WithTokenSpan<ActualPart>& actual = elements[i].actual;
    Expression& index = *actual.item.as_expression();
    if (const std::optional<TypeEnt>& index_type = (*indexes)[i]) {
      ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, *index_type, actual.span, index, diagnostics));
    } else {
      ZEVRIK_TRY_FATAL(expression_type(ctx, scope, actual.span, index, diagnostics));
    }
  }
  if (elements.size() != indexes->size()) {
    const TypeEnt shown = array ? *array : type;
    diagnostics.push(dimension_mismatch(ctx.pos(span), shown.base_type(), elements.size(), indexes->size()));
    return reported();
  }
  return outcome(element_type);
}

}  // namespace

ExprResult<DiscreteRangeTest> actual_as_discrete_range(AnalyzeContext& ctx, Scope& scope, TokenSpan span,
                                                       Expression& actual, DiagnosticHandler& diagnostics) {
  Name* name = actual.as_name();
  if (name == nullptr) return DiscreteRangeTest{};
  if (auto* attribute = std::get_if<std::unique_ptr<AttributeName>>(&name->value)) {
    // Other attributes, such as 'length, give a value and are left to be analysed as an index.
    if ((*attribute)->attr.item.as_range() == nullptr) return DiscreteRangeTest{};
    // A range attribute is a range even when its prefix cannot say of what type.
    ExprResult<TypeEnt> type = range_attribute_prefix(ctx, scope, **attribute, diagnostics);
    if (!type.ok()) {
      if (type.error().is_fatal()) return make_err(std::move(type).error());
      return DiscreteRangeTest{true, std::nullopt};
    }
    return DiscreteRangeTest{true, type.value()};
  }
  // Follows the selections inward to the first part of the name: for work.pkg.index_t that is
  // work. If a call or slice turns up there, as in f(1).x, the name cannot denote a type and is
  // not resolved here.
  const Name* innermost = name;
  while (const SelectedName* selected = innermost->as_selected()) innermost = &selected->prefix.item;
  if (innermost->as_designator() == nullptr) return DiscreteRangeTest{};
  ExprResult<ResolvedName> resolved = resolve_name(ctx, scope, span, *name, std::nullopt, false, diagnostics);
  if (!resolved.ok()) {
    if (resolved.error().is_fatal()) return make_err(std::move(resolved).error());
    return DiscreteRangeTest{};
  }
  const auto* type = resolved.value().as<ResolvedName::Type>();
  if (type == nullptr) return DiscreteRangeTest{};
  const TypeEnt base = type->type.base_type();
  // A type that is not analysed yet is accepted as a range, since nothing can be said against it.
  // The result keeps the type mark as written, not its base.
  if (base.kind().is<Type::Enum>() || base.kind().is<Type::Integer>() || is_unanalysed_type(base)) {
    return DiscreteRangeTest{true, type->type};
  }
  // Reached when the name is a type but not a discrete one, as in v(REAL). It cannot be an index
  // value either, so this is an error and not merely "no range".
  diagnostics.push(Diagnostic(ctx.pos(span),
                              capitalize(fmt::format("{} cannot be used as a discrete range", type->type.describe())),
                              ErrorCode::MismatchedKinds));
  return reported();
}

ExprResult<SuffixOutcome> resolve_suffix_on_type(AnalyzeContext& ctx, Scope& scope, TokenSpan prefix_span,
                                                 TokenSpan span, TypeEnt type, Name& name,
                                                 DiagnosticHandler& diagnostics) {
  if (auto* selected = name.as_selected()) {
    return select_on_type(ctx, prefix_span, type, *selected, diagnostics);
  }
  if (std::holds_alternative<SelectedAllName>(name.value)) {
    if (std::optional<TypeEnt> designated = type.accessed_type()) return outcome(*designated);
    return not_applicable();
  }
  if (auto* slice = std::get_if<SliceName>(&name.value)) {
    return slice_of_type(ctx, scope, span, type, *slice->range, diagnostics);
  }
  if (CallOrIndexed* call = name.as_call()) return index_type(ctx, scope, span, type, *call, diagnostics);
  return not_applicable();
}

StepResult check_type_conversion(AnalyzeContext& ctx, Scope& scope, TypeEnt target, TokenSpan span, Expression& operand,
                                 DiagnosticHandler& diagnostics) {
  // A conversion tells its operand nothing about the expected type, so the operand must have a
  // type without help from the context.
  ExprResult<ExpressionType> type = expression_type(ctx, scope, span, operand, diagnostics);
  if (!type.ok()) {
    if (type.error().is_fatal()) return make_err(type.error().circular());
    // Only a fatal error stops the caller. After any other, the check ends quietly, as there is no
    // operand type to compare.
    return step_ok();
  }
  const TypeEnt* found = type.value().as_unambiguous();
  if (found == nullptr) {
    diagnostics.push(Diagnostic(
        ctx.pos(span), capitalize(fmt::format("{} cannot be the argument of type conversion", type.value().describe())),
        ErrorCode::MismatchedKinds));
    return step_ok();
  }
  // Base types are compared, so constraints of subtypes play no part here; the message below still
  // names both types as written.
  const TypeEnt from = found->base_type();
  const TypeEnt to = target.base_type();
  if (is_unanalysed_type(from) || is_unanalysed_type(to) || from.is_closely_related(to)) return step_ok();
  diagnostics.push(Diagnostic(
      ctx.pos(span), capitalize(fmt::format("{} cannot be converted to {}", found->describe(), target.describe())),
      ErrorCode::TypeMismatch));
  return step_ok();
}

Diagnostic dimension_mismatch(const SrcPos& pos, TypeEnt array, std::size_t indexes, std::size_t dimensions) {
  Diagnostic diagnostic(pos, "Number of indexes does not match array dimension", ErrorCode::DimensionMismatch);
  // The related note needs a place to point to and is left out for a type without a declaration
  // position. For one index on a two-dimensional array it ends in "has 2 dimensions, got 1 index".
  if (const std::optional<SrcPos>& decl = array->decl_pos) {
    diagnostic.add_related(*decl, capitalize(fmt::format("{} has {} {}, got {} {}", array.describe(), dimensions,
                                                         dimensions == 1 ? "dimension" : "dimensions", indexes,
                                                         indexes == 1 ? "index" : "indexes")));
  }
  return diagnostic;
}

}  // namespace zevrik

/// @file range.cpp
/// @brief Ranges and discrete ranges: their types, and their check against a target type.
#include "analysis/range.h"

#include <fmt/format.h>

#include "analysis/attribute_name.h"
#include "analysis/expression.h"
#include "analysis/names.h"
#include "analysis/overload.h"
#include "analysis/type_marks.h"
#include "ast/display.h"
#include "data/latin_1.h"

namespace zevrik {

namespace {

// Finds the type a range runs over, or checks a range against a type that is already known.
// Without a target, range_type takes either two bounds, typed one by one and then reconciled in
// constraint_type, or a range attribute, whose type is the first index of its array prefix;
// discrete_range_type adds the demand for a discrete type. With a target,
// analyze_range_with_target analyses both bounds against it or matches the array's index with it.
// Types still waiting for their analysis end a check without a message.
bool is_discrete(TypeEnt base) {
  // Looks at the kind directly and does not follow subtypes or aliases, so callers have to pass a
  // base type.
  const Type& kind = base.kind();
  // A range between two integer literals can have the universal integer type, which is discrete;
  // the other universal types are not.
  if (const auto* universal = kind.as<Type::Universal>()) return universal->type == UniversalType::Integer;
  return kind.is<Type::Enum>() || kind.is<Type::Integer>();
}

// Only builds the diagnostic; the callers push it. Both the untargeted and the targeted check of a
// range attribute use it, so they word the refusal alike.
Diagnostic not_a_range_prefix(AnalyzeContext& ctx, TokenSpan prefix_span, const ResolvedName& prefix) {
  return Diagnostic(ctx.pos(prefix_span),
                    fmt::format("{} cannot be prefix of range attribute, array type or object is required",
                                capitalize(prefix.describe())),
                    ErrorCode::MismatchedKinds);
}

Diagnostic range_mismatch(const SrcPos& pos, std::string_view message) {
  return Diagnostic(pos, std::string(message), ErrorCode::TypeMismatch);
}

// `numeric_definition`: the range of an integer or floating type definition, whose bounds
// may be of two integer (floating) types.
ExprResult<TypeEnt> constraint_type(AnalyzeContext& ctx, Scope& scope, RangeConstraint& range,
                                    DiagnosticHandler& diagnostics, bool numeric_definition = false) {
  // A failing left bound ends the check before the right one is looked at.
  ExprResult<RangeSideType> left = check_scalar_in_range(ctx, scope, *range.left_expr, diagnostics);
  if (!left.ok()) return make_err(std::move(left).error());
  ExprResult<RangeSideType> right = check_scalar_in_range(ctx, scope, *range.right_expr, diagnostics);
  if (!right.ok()) return make_err(std::move(right).error());
  const SrcPos pos = ctx.pos(range_span(range));

  // Null here means that the bound has a set of possible types, which leaves three cases: both
  // known, neither known, or one known.
  const TypeEnt* left_type = left.value().as_unambiguous();
  const TypeEnt* right_type = right.value().as_unambiguous();
  if (left_type != nullptr && right_type != nullptr) {
    const TypeEnt l = left_type->base_type();
    const TypeEnt r = right_type->base_type();
    if (std::optional<TypeEnt> common = common_type(l, r)) return *common;
    // Reached only when there is no common type. In a numeric definition, bounds of the integer
    // types I1 and I2 give I1, and a universal left bound with I2 on the right gives I2. An
    // integer bound with a real one is still a mismatch.
    if (numeric_definition && ((l.is_universal_or_integer() && r.is_universal_or_integer()) ||
                               (l.is_universal_or_real() && r.is_universal_or_real()))) {
      return l.kind().is<Type::Universal>() ? r : l;
    }
    diagnostics.push(
        range_mismatch(pos, fmt::format("Range type mismatch, left is {}, right is {}", l->describe(), r->describe())));
    return reported();
  }
  // With no known side to choose by, the two sets are not compared and the range counts as
  // ambiguous.
  if (left_type == nullptr && right_type == nullptr) {
    diagnostics.push(range_mismatch(pos, "Range is ambiguous"));
    return reported();
  }
  // The known side decides: the other side's candidates are narrowed to those that go with its
  // base type.
  const TypeEnt known = (left_type != nullptr ? *left_type : *right_type).base_type();
  const TypeSet& candidates = *(left_type != nullptr ? right.value() : left.value()).as_ambiguous();
  const TypeSet common = common_types_with(candidates, known);
  if (common.size() == 1) {
    const TypeEnt chosen = *common.begin();
    WithTokenSpan<Expression>& ambiguous = left_type != nullptr ? *range.right_expr : *range.left_expr;
    // The bound was typed without a target and still has several readings. Analysing it again with
    // the chosen type settles which one is meant.
    ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, chosen, ambiguous.span, ambiguous.item, diagnostics));
    return chosen;
  }
  // The size is 0 or at least 2 here: none left means the sides do not match, several mean the
  // known side did not decide.
  diagnostics.push(range_mismatch(
      pos, common.size() > 1 ? "Range is ambiguous" : "Range type of left and right side does not match"));
  return reported();
}

}  // namespace

// Both bounds must be present. The span runs from the start of the left one to the end of the
// right one, including what stands between them.
TokenSpan range_span(const RangeConstraint& range) { return range.left_expr->span.to(range.right_expr->span); }

ExprResult<RangeSideType> check_scalar_in_range(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Expression>& bound,
                                                DiagnosticHandler& diagnostics) {
  ExprResult<ExpressionType> type = expression_type(ctx, scope, bound.span, bound.item, diagnostics);
  if (!type.ok()) return make_err(std::move(type).error());
  if (const TypeEnt* unambiguous = type.value().as_unambiguous()) {
    // A type still waiting for its declaration's analysis may be scalar: nothing is said.
    if (is_unanalysed_type(*unambiguous)) return reported();
    if (unambiguous->is_scalar()) return RangeSideType{*unambiguous};
    diagnostics.push(Diagnostic(ctx.pos(bound.span),
                                fmt::format("Non-scalar {} cannot be used in a range", unambiguous->describe()),
                                ErrorCode::NonScalarInRange));
    return reported();
  }
  // Candidates that are not scalar are dropped without a message. The result stays a set even with
  // one type left, so constraint_type still analyses the bound against its choice; an empty set
  // ends there as a mismatch.
  if (const TypeSet* ambiguous = type.value().as_ambiguous()) return RangeSideType{scalar_types(*ambiguous)};
  diagnostics.push(
      Diagnostic(ctx.pos(bound.span), "Non-scalar expression cannot be used in a range", ErrorCode::NonScalarInRange));
  return reported();
}

ExprResult<TypeEnt> range_attribute_prefix(AnalyzeContext& ctx, Scope& scope, AttributeName& attribute,
                                           DiagnosticHandler& diagnostics) {
  WithTokenSpan<Name>& prefix = attribute.name;
  ExprResult<ResolvedName> resolved =
      resolve_name(ctx, scope, prefix.span, prefix.item, std::nullopt, false, diagnostics);
  if (!resolved.ok()) return make_err(std::move(resolved).error());
  const ResolvedName& denoted = resolved.value();
  const auto refuse = [&]() -> ExprResult<TypeEnt> {
    diagnostics.push(not_a_range_prefix(ctx, prefix.span, denoted));
    return reported();
  };
  // Stays empty when the prefix denotes neither a type, an object nor a value of one known type,
  // and is then refused below.
  std::optional<TypeEnt> type;
  if (const auto* named_type = denoted.as<ResolvedName::Type>()) {
    type = named_type->type;
  } else if (const auto* overloaded = denoted.as<ResolvedName::Overloaded>()) {
    // A function name before the attribute is a call without actuals, and its result is the
    // prefix. When no candidate can be called so, the returned diagnostic says why and is pushed
    // here.
    std::variant<OverloadResolution, Diagnostic> value =
        overloaded_name_value(overloaded->designator, overloaded->pos, std::nullopt, overloaded->names);
    if (auto* diagnostic = std::get_if<Diagnostic>(&value)) {
      diagnostics.push(std::move(*diagnostic));
      return reported();
    }
    const OverloadedEnt* unique = std::get<OverloadResolution>(value).as_unique();
    if (unique == nullptr) return refuse();
    // The overload is settled only now, so the reference of a simple name is set here; other forms
    // of prefix are left as they are.
    if (WithRef<Designator>* simple = prefix.item.as_designator()) simple->reference.set(unique->id());
    type = unique->return_type();
  } else if (const ObjectName* object = denoted.as<ObjectName>()) {
    type = object->type_mark();
  } else if (const auto* value = denoted.as<ResolvedName::Expression>()) {
    if (const TypeEnt* unambiguous = value->types.as_unambiguous()) type = *unambiguous;
  }
  if (!type) return refuse();
  if (is_unanalysed_type(*type)) return reported();
  const auto array = type->array_type();
  if (!array) return refuse();
  // The first index stands for every dimension when no target tells which one is meant; an
  // array without indexes (a failed declaration) has nothing to give.
  if (array->first->empty() || !array->first->front()) return reported();
  return *array->first->front();
}

ExprResult<TypeEnt> range_type(AnalyzeContext& ctx, Scope& scope, RangeExpression& range,
                               DiagnosticHandler& diagnostics) {
  if (auto* constraint = std::get_if<RangeConstraint>(&range.value)) {
    return constraint_type(ctx, scope, *constraint, diagnostics);
  }
  // The variant has only these two forms; a third would make `std::get` throw.
  return range_attribute_prefix(ctx, scope, *std::get<std::unique_ptr<AttributeName>>(range.value), diagnostics);
}

ExprResult<TypeEnt> numeric_definition_range_type(AnalyzeContext& ctx, Scope& scope, RangeExpression& range,
                                                  DiagnosticHandler& diagnostics) {
  if (auto* constraint = std::get_if<RangeConstraint>(&range.value)) {
    // The flag lets the bounds be of two different integer or two different floating types, which
    // range_type refuses. A range attribute has no pair of bounds to reconcile and goes the common
    // way.
    return constraint_type(ctx, scope, *constraint, diagnostics, true);
  }
  return range_type(ctx, scope, range, diagnostics);
}

ExprResult<TypeEnt> discrete_range_type(AnalyzeContext& ctx, Scope& scope, DiscreteRange& range,
                                        DiagnosticHandler& diagnostics) {
  const auto non_discrete = [&](TokenSpan span, TypeEnt type) -> ExprResult<TypeEnt> {
    diagnostics.push(Diagnostic(ctx.pos(span),
                                fmt::format("Non-discrete {} cannot be used in discrete range", type->describe()),
                                ErrorCode::MismatchedKinds));
    return reported();
  };
  if (auto* subtype = std::get_if<DiscreteSubtype>(&range.value)) {
    ExprResult<TypeEnt> mark =
        resolve_type_mark(ctx, scope, subtype->type_mark.span, subtype->type_mark.item, diagnostics);
    if (!mark.ok()) return mark;
    const TypeEnt base = mark.value().base_type();
    // Done before the test for a discrete type, so mistakes in the bounds are reported even when
    // the type mark is refused afterwards.
    if (subtype->range) ZEVRIK_TRY_STEP(analyze_range_with_target(ctx, scope, base, *subtype->range, diagnostics));
    // A type not yet analysed may still prove discrete, so it is let through and its base
    // returned.
    if (!is_unanalysed_type(base) && !is_discrete(base)) return non_discrete(subtype->type_mark.span, base);
    return base;
  }
  auto& expression = std::get<RangeExpression>(range.value);
  ExprResult<TypeEnt> type = range_type(ctx, scope, expression, diagnostics);
  if (!type.ok()) return type;
  // The base is tested, but the type is returned as range_type gave it.
  if (!is_discrete(type.value().base_type())) {
    const RangeConstraint* constraint = expression.as_range();
    const AttributeName* attribute = expression.as_attribute();
    // One of the two pointers is set. The message covers both bounds, or the prefix up to the
    // attribute's own token.
    return non_discrete(
        constraint ? range_span(*constraint) : attribute->name.span.to(TokenSpan::single(attribute->attr.token)),
        type.value());
  }
  return type;
}

StepResult analyze_range_with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target, RangeExpression& range,
                                     DiagnosticHandler& diagnostics) {
  if (auto* constraint = std::get_if<RangeConstraint>(&range.value)) {
    ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, target, constraint->left_expr->span,
                                                   constraint->left_expr->item, diagnostics));
    return analyze_expression_with_target(ctx, scope, target, constraint->right_expr->span,
                                          constraint->right_expr->item, diagnostics);
  }
  AttributeName& attribute = *std::get<std::unique_ptr<AttributeName>>(range.value);
  WithTokenSpan<Name>& prefix = attribute.name;
  ExprResult<ResolvedName> resolved =
      resolve_name(ctx, scope, prefix.span, prefix.item, std::nullopt, false, diagnostics);
  // Only a fatal error leaves here. After any other failure the prefix type stays empty, and a
  // misplaced signature is still reported.
  if (!resolved.ok() && resolved.error().is_fatal()) return make_err(resolved.error().circular());
  std::optional<TypeEnt> prefix_type;
  if (resolved.ok()) {
    ExprResult<TypeEnt> type =
        attribute_prefix_type(ctx, prefix.span, resolved.value(), attribute.attr.item, diagnostics);
    if (type.ok()) prefix_type = type.value();
  }
  if (attribute.signature) {
    diagnostics.push(Diagnostic(ctx.pos(attribute.signature->span),
                                fmt::format("Did not expect signature for '{} attribute", to_vhdl(attribute.attr.item)),
                                ErrorCode::UnexpectedSignature));
  }
  // A missing type comes from a failure met above, so nothing more is said.
  if (!prefix_type || is_unanalysed_type(*prefix_type)) return step_ok();
  const auto array = prefix_type->array_type();
  if (!array) {
    // `resolved` holds a value here, since `prefix_type` is set only after the name was resolved.
    diagnostics.push(not_a_range_prefix(ctx, prefix.span, resolved.value()));
    return step_ok();
  }
  // The optional expression after the attribute selects the dimension, so unlike
  // range_attribute_prefix this is not tied to the first index.
  ExprResult<TypeEnt> index = attribute_dimension(ctx, *array->first, attribute.expr.get(), diagnostics);
  if (!index.ok()) {
    if (index.error().is_fatal()) return make_err(index.error().circular());
    return step_ok();
  }
  if (is_unanalysed_type(index.value()) || is_unanalysed_type(target)) return step_ok();
  // The index type is matched with the target's base, so a constrained target accepts what its
  // base accepts; the message still names the target itself.
  if (!TypeMatcher{}.type_can_be_target(index.value(), target.base_type())) {
    const TokenSpan span =
        prefix.span.to(attribute.expr ? attribute.expr->span : TokenSpan::single(attribute.attr.token));
    diagnostics.push(type_mismatch(ctx.pos(span), capitalize(index.value().describe()), target));
  }
  return step_ok();
}

StepResult analyze_discrete_range_with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target, DiscreteRange& range,
                                              DiagnosticHandler& diagnostics) {
  if (auto* subtype = std::get_if<DiscreteSubtype>(&range.value)) {
    ExprResult<ResolvedName> resolved =
        resolve_name(ctx, scope, subtype->type_mark.span, subtype->type_mark.item, std::nullopt, false, diagnostics);
    // The type mark is resolved for its own sake: the result is not compared with the target. A
    // failure that is not fatal does not stop the range behind it from being checked.
    ZEVRIK_TRY_FATAL(std::move(resolved));
    if (!subtype->range) return step_ok();
    return analyze_range_with_target(ctx, scope, target, *subtype->range, diagnostics);
  }
  return analyze_range_with_target(ctx, scope, target, std::get<RangeExpression>(range.value), diagnostics);
}

}  // namespace zevrik

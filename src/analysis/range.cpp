/// @file range.cpp
/// @brief Ranges and discrete ranges. Range attributes are not analysed yet: they are
/// accepted without a word, so a valid design gets no false error from them.
#include "analysis/range.h"

#include <fmt/format.h>

#include "analysis/expression.h"
#include "analysis/names.h"
#include "analysis/type_marks.h"

namespace zevrik {

namespace {

bool is_discrete(TypeEnt base) {
  const Type& kind = base.kind();
  if (const auto* universal = kind.as<Type::Universal>()) return universal->type == UniversalType::Integer;
  return kind.is<Type::Enum>() || kind.is<Type::Integer>();
}

Diagnostic range_mismatch(const SrcPos& pos, std::string_view message) {
  return Diagnostic(pos, std::string(message), ErrorCode::TypeMismatch);
}

ExprResult<TypeEnt> constraint_type(AnalyzeContext& ctx, Scope& scope, RangeConstraint& range,
                                    DiagnosticHandler& diagnostics) {
  ExprResult<RangeSideType> left = check_scalar_in_range(ctx, scope, *range.left_expr, diagnostics);
  if (!left.ok()) return make_err(std::move(left).error());
  ExprResult<RangeSideType> right = check_scalar_in_range(ctx, scope, *range.right_expr, diagnostics);
  if (!right.ok()) return make_err(std::move(right).error());
  const SrcPos pos = ctx.pos(range_span(range));

  const TypeEnt* left_type = left.value().as_unambiguous();
  const TypeEnt* right_type = right.value().as_unambiguous();
  if (left_type != nullptr && right_type != nullptr) {
    const TypeEnt l = left_type->base_type();
    const TypeEnt r = right_type->base_type();
    if (std::optional<TypeEnt> common = common_type(l, r)) return *common;
    diagnostics.push(range_mismatch(
        pos, fmt::format("Range type mismatch, left is {}, right is {}", l->describe(), r->describe())));
    return reported();
  }
  if (left_type == nullptr && right_type == nullptr) {
    diagnostics.push(range_mismatch(pos, "Range is ambiguous"));
    return reported();
  }
  const TypeEnt known = (left_type != nullptr ? *left_type : *right_type).base_type();
  const TypeSet& candidates = *(left_type != nullptr ? right.value() : left.value()).as_ambiguous();
  const TypeSet common = common_types_with(candidates, known);
  if (common.size() == 1) {
    const TypeEnt chosen = *common.begin();
    WithTokenSpan<Expression>& ambiguous = left_type != nullptr ? *range.right_expr : *range.left_expr;
    ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, chosen, ambiguous.span, ambiguous.item, diagnostics));
    return chosen;
  }
  diagnostics.push(range_mismatch(pos, common.size() > 1 ? "Range is ambiguous"
                                                         : "Range type of left and right side does not match"));
  return reported();
}

}  // namespace

TokenSpan range_span(const RangeConstraint& range) { return range.left_expr->span.to(range.right_expr->span); }

ExprResult<RangeSideType> check_scalar_in_range(AnalyzeContext& ctx, Scope& scope,
                                                WithTokenSpan<Expression>& bound, DiagnosticHandler& diagnostics) {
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
  if (const TypeSet* ambiguous = type.value().as_ambiguous()) return RangeSideType{scalar_types(*ambiguous)};
  diagnostics.push(
      Diagnostic(ctx.pos(bound.span), "Non-scalar expression cannot be used in a range", ErrorCode::NonScalarInRange));
  return reported();
}

ExprResult<TypeEnt> range_type(AnalyzeContext& ctx, Scope& scope, RangeExpression& range,
                               DiagnosticHandler& diagnostics) {
  if (auto* constraint = std::get_if<RangeConstraint>(&range.value)) {
    return constraint_type(ctx, scope, *constraint, diagnostics);
  }
  // Range attributes come with the analysis of attribute names.
  return reported();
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
    if (subtype->range) ZEVRIK_TRY_STEP(analyze_range_with_target(ctx, scope, base, *subtype->range, diagnostics));
    if (!is_unanalysed_type(base) && !is_discrete(base)) return non_discrete(subtype->type_mark.span, base);
    return base;
  }
  auto& expression = std::get<RangeExpression>(range.value);
  ExprResult<TypeEnt> type = range_type(ctx, scope, expression, diagnostics);
  if (!type.ok()) return type;
  // Only a range of two bounds has a type today.
  if (const RangeConstraint* constraint = expression.as_range(); constraint != nullptr &&
                                                                  !is_discrete(type.value().base_type())) {
    return non_discrete(range_span(*constraint), type.value());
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
  // Range attributes come with the analysis of attribute names.
  return step_ok();
}

StepResult analyze_discrete_range_with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target,
                                              DiscreteRange& range, DiagnosticHandler& diagnostics) {
  if (auto* subtype = std::get_if<DiscreteSubtype>(&range.value)) {
    ExprResult<ResolvedName> resolved =
        resolve_name(ctx, scope, subtype->type_mark.span, subtype->type_mark.item, std::nullopt, false, diagnostics);
    ZEVRIK_TRY_FATAL(std::move(resolved));
    if (!subtype->range) return step_ok();
    return analyze_range_with_target(ctx, scope, target, *subtype->range, diagnostics);
  }
  return analyze_range_with_target(ctx, scope, target, std::get<RangeExpression>(range.value), diagnostics);
}

}  // namespace zevrik

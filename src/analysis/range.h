/// @file range.h
/// @brief Ranges and discrete ranges: their types, and their check against a target type.
#pragma once

#include <variant>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "named_entity/types.h"
#include "named_entity/views.h"

namespace zevrik {

/// The type of one bound of a range: one type, or the scalar types it may have.
struct RangeSideType {
  std::variant<TypeEnt, TypeSet> value;

  const TypeEnt* as_unambiguous() const { return std::get_if<TypeEnt>(&value); }
  const TypeSet* as_ambiguous() const { return std::get_if<TypeSet>(&value); }
};

/// The type of a range bound, which must be scalar.
ExprResult<RangeSideType> check_scalar_in_range(AnalyzeContext& ctx, Scope& scope,
                                                WithTokenSpan<Expression>& bound, DiagnosticHandler& diagnostics);

/// The type of a range (of its bounds, or of the prefix of a range attribute).
ExprResult<TypeEnt> range_type(AnalyzeContext& ctx, Scope& scope, RangeExpression& range,
                               DiagnosticHandler& diagnostics);
/// The same for the range of an integer or floating type definition, whose bounds may be of
/// two integer (two floating) types: the type of one of them.
ExprResult<TypeEnt> numeric_definition_range_type(AnalyzeContext& ctx, Scope& scope, RangeExpression& range,
                                                  DiagnosticHandler& diagnostics);
/// The type of an index of the array that the prefix of a range attribute denotes.
ExprResult<TypeEnt> range_attribute_prefix(AnalyzeContext& ctx, Scope& scope, AttributeName& attribute,
                                           DiagnosticHandler& diagnostics);
/// The discrete type of a discrete range.
ExprResult<TypeEnt> discrete_range_type(AnalyzeContext& ctx, Scope& scope, DiscreteRange& range,
                                        DiagnosticHandler& diagnostics);
/// Checks a range against the type it must have.
StepResult analyze_range_with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target, RangeExpression& range,
                                     DiagnosticHandler& diagnostics);
/// Checks a discrete range against the type it must have.
StepResult analyze_discrete_range_with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target,
                                              DiscreteRange& range, DiagnosticHandler& diagnostics);

/// The tokens of a range: from its left bound to its right bound.
TokenSpan range_span(const RangeConstraint& range);

}  // namespace zevrik

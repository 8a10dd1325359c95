/// @file range.h
/// @brief Ranges and discrete ranges: their types, and their check against a target type.
#pragma once

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "named_entity/views.h"

namespace zevrik {

/// The type of a range (of its bounds, or of the prefix of a range attribute).
ExprResult<TypeEnt> range_type(AnalyzeContext& ctx, Scope& scope, RangeExpression& range,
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

}  // namespace zevrik

/// @file condition.h
/// @brief Conditions: BOOLEAN, or a type that a visible "??" converts to BOOLEAN.
#pragma once

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "named_entity/types.h"

namespace zevrik {

/// The base types a visible "??" converts (the types of their first formals).
TypeSet implicit_conversion_types(Scope& scope);

/// Analyses a condition against BOOLEAN or the type a "??" converts; reports one that is of
/// neither or whose type stays ambiguous.
StepResult analyze_condition(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Expression>& condition,
                             DiagnosticHandler& diagnostics);

}  // namespace zevrik

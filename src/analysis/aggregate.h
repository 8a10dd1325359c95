/// @file aggregate.h
/// @brief Aggregates against their target: records element by element, arrays association
/// by association and dimension by dimension, and aggregates where no composite fits.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "named_entity/views.h"

namespace zevrik {

/// A record aggregate: each element associated once, positionally or by its name.
StepResult analyze_record_aggregate(AnalyzeContext& ctx, Scope& scope, TypeEnt record,
                                    const std::vector<const AnyEnt*>& elements, TokenSpan span, Aggregate& associations,
                                    DiagnosticHandler& diagnostics);

/// One association of an array aggregate; `indexes` are the index types of the dimensions
/// that remain, the first being this association's.
ExprResult<std::monostate> analyze_array_aggregate(AnalyzeContext& ctx, Scope& scope, TypeEnt array,
                                                   std::span<const std::optional<TypeEnt>> indexes, TypeEnt element,
                                                   WithTokenSpan<ElementAssociation>& association,
                                                   DiagnosticHandler& diagnostics);

/// The names of an aggregate that has no composite target are still resolved.
StepResult analyze_aggregate_without_target(AnalyzeContext& ctx, Scope& scope, Aggregate& associations,
                                            DiagnosticHandler& diagnostics);

}  // namespace zevrik

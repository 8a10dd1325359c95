/// @file concurrent.h
/// @brief The analysis of concurrent statements: labels, blocks, processes, instances,
/// generates and concurrent assignments.
#pragma once

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/statements.h"
#include "named_entity/any_ent.h"

namespace zevrik {

/// Declares the labels of a statement part before its declarations are analysed.
void define_concurrent_labels(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                              ConcurrentStatements& statements, DiagnosticHandler& diagnostics);

/// Analyses each statement of a statement part in order.
StepResult analyze_concurrent_part(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                                   ConcurrentStatements& statements, DiagnosticHandler& diagnostics);

}  // namespace zevrik

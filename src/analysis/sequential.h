/// @file sequential.h
/// @brief Sequential statements: their labels, loops with next, exit and return, waits,
/// asserts, procedure calls, cases and their choices, and the assignments they hold.
#pragma once

#include <optional>
#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/statements.h"
#include "named_entity/any_ent.h"

namespace zevrik {

/// Declares the labels of the statements, at any depth, in `scope`; an unlabelled if, case
/// or loop gets an anonymous entity.
void define_sequential_labels(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, SequentialStatements& statements,
                              DiagnosticHandler& diagnostics);

/// Analyses the statements in order; `parent` is the process or subprogram they belong to.
StepResult analyze_sequential_part(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                                   SequentialStatements& statements, DiagnosticHandler& diagnostics);

/// A procedure call statement, sequential or concurrent.
StepResult analyze_procedure_call(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<CallOrIndexed>& call,
                                  DiagnosticHandler& diagnostics);

/// The choices of one alternative against the type of the case expression or selector.
StepResult analyze_choices(AnalyzeContext& ctx, Scope& scope, const std::optional<TypeEnt>& type,
                           std::vector<WithTokenSpan<Choice>>& choices, DiagnosticHandler& diagnostics);

/// The names of a sensitivity list must denote signals that may be read.
StepResult analyze_sensitivity_list(AnalyzeContext& ctx, Scope& scope, std::vector<WithTokenSpan<Name>>& names,
                                    DiagnosticHandler& diagnostics);

}  // namespace zevrik

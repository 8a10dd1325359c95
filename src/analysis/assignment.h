/// @file assignment.h
/// @brief Assignments: the target must be an object that may be written by that kind of
/// assignment, and its type is the expected type of every assigned value.
#pragma once

#include <optional>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/statements.h"
#include "named_entity/views.h"

namespace zevrik {

/// The type of a target that may be assigned by an assignment of `object_class` (variable
/// or signal); none for an aggregate target.
ExprResult<std::optional<TypeEnt>> check_assignment_target(AnalyzeContext& ctx, Scope& scope,
                                                           WithTokenSpan<Target>& target, ObjectClass object_class,
                                                           DiagnosticHandler& diagnostics);

/// A variable assignment (class variable) or a signal force assignment (class signal).
StepResult analyze_variable_assignment(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Target>& target,
                                       ObjectClass object_class,
                                       AssignmentForm<WithTokenSpan<Expression>>& right_hand_side,
                                       DiagnosticHandler& diagnostics);

/// A signal assignment, sequential or concurrent.
StepResult analyze_signal_assignment(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Target>& target,
                                     AssignmentForm<Waveform>& right_hand_side, DiagnosticHandler& diagnostics);

}  // namespace zevrik

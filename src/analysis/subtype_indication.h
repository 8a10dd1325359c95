/// @file subtype_indication.h
/// @brief Subtype indications: the type mark with its resolution and constraint.
#pragma once

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "named_entity/views.h"

namespace zevrik {

/// The type of the subtype indication's type mark, its constraint checked against it.
ExprResult<TypeEnt> analyze_subtype_indication(AnalyzeContext& ctx, Scope& scope, SubtypeIndication& subtype,
                                               DiagnosticHandler& diagnostics);

/// Checks a constraint against the type it constrains (`pos`: the type mark's position).
StepResult analyze_constraint(AnalyzeContext& ctx, Scope& scope, const SrcPos& pos, TypeEnt type,
                              WithTokenSpan<SubtypeConstraint>& constraint, DiagnosticHandler& diagnostics);

/// The type a constraint constrains: through subtypes and type aliases, and from a
/// protected type body to its declaration.
TypeEnt constrained_type(TypeEnt type);

}  // namespace zevrik

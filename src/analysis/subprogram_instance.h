/// @file subprogram_instance.h
/// @brief Subprogram instantiations: function f2 is new f [signature] generic map (...).
#pragma once

#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/declarations.h"
#include "named_entity/any_ent.h"

namespace zevrik {

/// The generic subprograms of a set (declarations and bodies), in the set's order.
std::vector<OverloadedEnt> collect_uninstantiated_candidates(const OverloadedName& names);

/// Chooses the generic subprogram, maps its generics and declares the instance in `scope`
/// with the generics of its signature replaced by the actuals.
StepResult analyze_subprogram_instantiation(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                                            SubprogramInstantiation& instantiation, DiagnosticHandler& diagnostics);

}  // namespace zevrik

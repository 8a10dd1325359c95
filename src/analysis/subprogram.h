/// @file subprogram.h
/// @brief Interface lists, subprogram specifications, declarations and bodies.
#pragma once

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/declarations.h"
#include "named_entity/any_ent.h"
#include "named_entity/formal_region.h"

namespace zevrik {

/// Declares every element of a generic clause, port clause or parameter list in `scope`
/// and returns them as a formal region.
Result<FormalRegion, CircularDependencyError> analyze_interface_list(AnalyzeContext& ctx, Scope& scope,
                                                                     const AnyEnt& parent, InterfaceList& list,
                                                                     DiagnosticHandler& diagnostics);

}  // namespace zevrik

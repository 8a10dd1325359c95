/// @file subprogram.h
/// @brief Interface lists, subprogram specifications, declarations and bodies.
#pragma once

#include <utility>
#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/declarations.h"
#include "named_entity/any_ent.h"
#include "named_entity/formal_region.h"

namespace zevrik {

/// Declares every element of a generic clause, port clause or parameter list in `scope`
/// and returns them as a formal region. An element that fails is left out of both.
Result<FormalRegion, CircularDependencyError> analyze_interface_list(AnalyzeContext& ctx, Scope& scope,
                                                                     const AnyEnt& parent, InterfaceList& list,
                                                                     DiagnosticHandler& diagnostics);

/// The entities one interface element declares, not yet added to any scope.
ExprResult<std::vector<const AnyEnt*>> analyze_interface_declaration(AnalyzeContext& ctx, Scope& scope,
                                                                     const AnyEnt& parent,
                                                                     InterfaceDeclaration& declaration,
                                                                     InterfaceListKind list_kind,
                                                                     DiagnosticHandler& diagnostics);

/// A subprogram's own scope (its generics and parameters) and its entity, declared from its
/// specification but not yet added to `scope`.
struct AnalyzedSpecification {
  Scope scope;
  const AnyEnt* ent;
};

/// Declares the subprogram of a specification with `parent` as its parent.
ExprResult<AnalyzedSpecification> analyze_subprogram_specification(AnalyzeContext& ctx, Scope& scope,
                                                                   const AnyEnt& parent,
                                                                   SubprogramSpecification& specification,
                                                                   TokenSpan span, DiagnosticHandler& diagnostics);

/// "Invalid formal" at each element that may not stand in a parameter list.
void report_invalid_formals(const std::vector<InterfaceEnt>& invalid, DiagnosticHandler& diagnostics);

/// A subprogram declaration of a declarative part: declared in `scope` unless it failed.
StepResult analyze_subprogram_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                                          SubprogramDeclaration& declaration, DiagnosticHandler& diagnostics);

/// A subprogram body: declared (completing a matching declaration of the same region), then
/// its declarations analysed in its own scope.
StepResult analyze_subprogram_body(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, SubprogramBody& body,
                                   DiagnosticHandler& diagnostics);

}  // namespace zevrik

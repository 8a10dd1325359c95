/// @file group.h
/// @brief Group template and group declarations: named sets of entities that carry
/// attributes together.
#pragma once

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/declarations.h"
#include "data/diagnostic.h"
#include "named_entity/any_ent.h"

namespace zevrik {

/// Declares the template in `scope` with the classes of its entries.
StepResult analyze_group_template_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                                              TokenSpan span, GroupTemplateDeclaration& group_template,
                                              DiagnosticHandler& diagnostics);

/// Resolves the template and the constituents, reports a constituent whose class is surely
/// not the one its template entry asks for, and declares the group in `scope`, also when
/// its template is missing, so that its attribute specifications still find it.
StepResult analyze_group_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                                     GroupDeclaration& group, DiagnosticHandler& diagnostics);

}  // namespace zevrik

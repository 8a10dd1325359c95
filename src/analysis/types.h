/// @file types.h
/// @brief The analysis of type and subtype declarations.
#pragma once

#include <optional>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/declarations.h"
#include "named_entity/any_ent.h"

namespace zevrik {

/// "Duplicate declaration of '{name}'" at `pos`, with "Previously defined here" at `previous`.
Diagnostic duplicate_declaration(const Symbol& name, SrcPos pos, std::optional<SrcPos> previous);

/// Analyses a type or subtype declaration and declares the type with its implicit
/// operations in `scope`; with `existing`, the type takes over that entity of the arena
/// (an incomplete type, a standard type created beforehand) instead of a new one. Enumeration
/// literals, physical units and implicit operations are declared in `scope` too, record
/// elements in the record, a protected body's declarations in the body.
StepResult analyze_type_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TypeDeclaration& type,
                                    std::optional<EntityId> existing, DiagnosticHandler& diagnostics);

}  // namespace zevrik

/// @file view.h
/// @brief Mode view declarations (VHDL-2019): a mode for each element of a record type.
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/declarations.h"
#include "named_entity/any_ent.h"

namespace zevrik {

/// Declares the view in `scope`: its type must be a record type, whose elements it names
/// each once. Elements that are not the record's, and elements left out, are reported and
/// the view is still declared.
StepResult analyze_mode_view_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                                         ModeViewDeclaration& view, DiagnosticHandler& diagnostics);

/// "Missing association of element 'a'", "... of elements 'a' and 'b'", "... of elements
/// 'a', 'b', 'c' and 2 more": the elements by declaration position. Must not be empty.
std::string missing_associations_message(std::vector<const AnyEnt*> elements);

}  // namespace zevrik

/// @file alias.h
/// @brief Alias declarations: second names for objects, types, mode views, and one
/// subprogram or enumeration literal chosen by its signature, with the implicit aliases of
/// what a type alias brings along.
#pragma once

#include <string_view>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/declarations.h"
#include "data/diagnostic.h"
#include "named_entity/any_ent.h"

namespace zevrik {

/// Declares the alias in `scope`; a name that cannot be aliased is reported and declares nothing.
StepResult analyze_alias_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                                     AliasDeclaration& alias, DiagnosticHandler& diagnostics);

/// "Could not find declaration of {designator} with given signature" (NoOverloadedWithSignature),
/// with a "Found ..." note per candidate of `names` that has a position.
Diagnostic no_declaration_with_signature(const SrcPos& pos, const Designator& designator, const OverloadedName& names);

/// "{what} should only have a signature for subprograms and enum literals" (IllegalSignature).
Diagnostic illegal_signature(std::string_view what, const SrcPos& pos);

/// "Signature required for alias of subprogram and enum literals" (SignatureRequired).
Diagnostic signature_required(const SrcPos& pos);

}  // namespace zevrik

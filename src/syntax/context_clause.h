/// @file context_clause.h
/// @brief Context items: use clauses (shared with declarative parts and configurations),
/// library clauses, context references and context declarations.
#pragma once

#include <variant>

#include "ast/any_design_unit.h"
#include "ast/context_clause.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// use name {, name} ; with the span from "use" to the ";" (to the last token consumed
/// when the ";" is missing, which is reported). Doubled commas are reported and skipped.
ParseResult<WithTokenSpan<UseClause>> parse_use_clause(ParsingContext& ctx);

/// library name {, name} ; with the span from "library" to the ";" (a missing ";" is
/// reported, not failed).
ParseResult<WithTokenSpan<LibraryClause>> parse_library_clause(ParsingContext& ctx);

/// What "context name" turns out to be: a declaration (followed by "is") or a reference.
using ContextDeclarationOrReference = std::variant<ContextDeclaration, WithTokenSpan<ContextReference>>;

/// context name is items end [context] [name] ; or context name {, name} ; with the cursor
/// on "context". A declaration's name must be a simple name, which is checked only after
/// its end; its end identifier is checked as well. The names of a reference at file level
/// are read without recovery from doubled or missing commas.
ParseResult<ContextDeclarationOrReference> parse_context_declaration_or_reference(ParsingContext& ctx);

}  // namespace zevrik

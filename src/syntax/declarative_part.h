/// @file declarative_part.h
/// @brief Declarative parts: the dispatch on each declaration's first token, the recovery
/// after broken declarations, and file declarations.
#pragma once

#include <optional>

#include "ast/declarations.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// Declarations up to "begin", "end" or the end of the tokens, which stays current.
/// Errors in file, object, attribute, use, alias and view declarations and tokens that start
/// no declaration are pushed and parsing resumes at the next declaration keyword; an error in
/// any other declaration fails the whole part (the declarations read are dropped).
ParseResult<DeclarativePart> parse_declarative_part(ParsingContext& ctx);

/// Advances to the next token that starts a declaration (or is "begin" or "end") without
/// consuming it; "Unexpected EOF" when the tokens run out first, none otherwise.
std::optional<Diagnostic> skip_to_declaration_start(TokenStream& stream);

/// file a, b : subtype [open kind] [is logical_name] ; with the cursor on "file". An open
/// clause without a file name fails after the ";", at the first identifier.
ParseResult<WithTokenSpan<FileDeclaration>> parse_file_declaration(ParsingContext& ctx);

}  // namespace zevrik

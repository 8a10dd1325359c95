/// @file sequential_statement.h
/// @brief Lists of labelled sequential statements, the dispatch on a statement's first token,
/// and the simple statements (wait, report, next, exit, return, null).
#pragma once

#include <optional>

#include "ast/statements.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// Labelled statements up to "end", "else", "elsif" or "when", which stays current. A
/// failing statement is pushed and the tokens up to the next of those words are skipped;
/// only the end of the tokens fails the list ("Unexpected EOF").
ParseResult<SequentialStatements> parse_sequential_statements(ParsingContext& ctx);

/// One statement after its label (already consumed with its ":"), chosen by its first
/// token; else the sixteen-kind "Expected" error at that token, nothing consumed.
ParseResult<SequentialStatement> parse_sequential_statement(ParsingContext& ctx, const std::optional<Ident>& label);

}  // namespace zevrik

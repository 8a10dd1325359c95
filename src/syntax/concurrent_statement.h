/// @file concurrent_statement.h
/// @brief Concurrent statement lists with their recovery, and the dispatch of one
/// concurrent statement by its first token.
#pragma once

#include <optional>

#include "ast/statements.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// Labelled concurrent statements up to "end", "else", "elsif" or "when", which stays
/// current. A failing statement is pushed and skipped up to "block", "process", "assert",
/// "end" or past the next ";"; only the end of the tokens fails the list ("Unexpected EOF").
ParseResult<ConcurrentStatements> parse_concurrent_statements(ParsingContext& ctx);

/// One statement after its label (already consumed with its ":"), chosen by its first
/// token; else the fourteen-kind "Expected" error at that token, nothing consumed. An
/// unlabelled statement that starts with an identifier is read by the list itself.
ParseResult<ConcurrentStatement> parse_concurrent_statement(ParsingContext& ctx, const std::optional<Ident>& label);

}  // namespace zevrik

/// @file assertion.h
/// @brief Assertion statements and the optional "keyword expression" clauses of statements.
#pragma once

#include <optional>

#include "ast/statements.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// assert condition [report expression] [severity expression] ; (the cursor on assert).
/// A missing ";" is reported, not failed.
ParseResult<AssertStatement> parse_assert_statement(ParsingContext& ctx);

/// `keyword` expression when the current token is `keyword`; none, with nothing consumed,
/// otherwise (also at the end of the tokens).
ParseResult<std::optional<WithTokenSpan<Expression>>> parse_optional_clause(ParsingContext& ctx, Kind keyword);

}  // namespace zevrik

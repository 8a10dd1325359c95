/// @file control_statement.h
/// @brief The compound sequential statements: if, case and loop, with their nested
/// statement lists and end-label checks.
#pragma once

#include <optional>

#include "ast/statements.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// if c then ... {elsif c then ...} [else ...] end if [label] ; (cursor on "if").
ParseResult<SequentialStatement> parse_if_statement(ParsingContext& ctx, const std::optional<Ident>& label);

/// case [?] selector is when choices => ... {when ...} end case [?] [label] ;
ParseResult<SequentialStatement> parse_case_statement(ParsingContext& ctx, const std::optional<Ident>& label);

/// [while c | for p in range] loop ... end loop [label] ; (cursor on loop, while or for).
ParseResult<SequentialStatement> parse_loop_statement(ParsingContext& ctx, const std::optional<Ident>& label);

}  // namespace zevrik

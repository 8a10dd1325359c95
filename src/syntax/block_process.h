/// @file block_process.h
/// @brief Block statements with their guard and header, and process statements with their
/// sensitivity lists.
#pragma once

#include <optional>

#include "ast/statements.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// block [(guard)] [is] header declarations begin statements end block [label] ; with the
/// cursor on "block". `label` is compared with the end label.
ParseResult<BlockStatement> parse_block_statement(ParsingContext& ctx, const std::optional<Ident>& label);

/// The generic clause, generic map, port clause and port map of a block in any order;
/// misplaced and repeated parts are reported (the first of each kind is kept) and parsing
/// goes on. Consumes nothing when neither "generic" nor "port" follows.
ParseResult<BlockHeader> parse_block_header(ParsingContext& ctx);

/// block [is] declarations begin statements end [block] [label] ; among sequential
/// statements (VHDL-2019), with the cursor on "block".
ParseResult<SequentialStatement> parse_sequential_block_statement(ParsingContext& ctx,
                                                                  const std::optional<Ident>& label);

/// [postponed] process [(sensitivity)] [is] declarations begin statements end [postponed]
/// process [label] ; with the cursor on "process"; `start` is the token of "postponed"
/// when `postponed`, where the span then begins.
ParseResult<ProcessStatement> parse_process_statement(ParsingContext& ctx, const std::optional<Ident>& label,
                                                      bool postponed, TokenId start);

}  // namespace zevrik

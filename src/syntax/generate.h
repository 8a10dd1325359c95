/// @file generate.h
/// @brief For, if and case generate statements and the generate bodies of their
/// alternatives.
#pragma once

#include <optional>

#include "ast/statements.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// for index in range generate body end generate [label] ; (cursor on "for").
ParseResult<ForGenerateStatement> parse_for_generate_statement(ParsingContext& ctx, const std::optional<Ident>& label);

/// if [alt :] condition generate body {elsif ...} [else [alt :] generate body] end generate
/// [label] ; (cursor on "if").
ParseResult<IfGenerateStatement> parse_if_generate_statement(ParsingContext& ctx, const std::optional<Ident>& label);

/// case expression generate when [alt :] choices => body {when ...} end generate [label] ;
/// (cursor on "case").
ParseResult<CaseGenerateStatement> parse_case_generate_statement(ParsingContext& ctx,
                                                                 const std::optional<Ident>& label);

/// [declarations begin] statements [end [alt] ;] of one alternative; an "end generate" is
/// left for the statement.
ParseResult<GenerateBody> parse_generate_body(ParsingContext& ctx, std::optional<WithDecl<Ident>> alternative_label);

/// Whether the current token starts the declarative part of a generate body ("begin"
/// included); "Unexpected EOF" at the end of the tokens. Consumes nothing.
ParseResult<bool> check_declarative_part_start(const ParsingContext& ctx);

}  // namespace zevrik

/// @file expression.h
/// @brief Expressions: precedence climbing over binary operators, primaries, prefix
/// operators, qualified expressions and allocators.
#pragma once

#include <optional>

#include "ast/expression.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// One whole expression. On failure the cursor goes back to where the expression began; on
/// success it stands on the first token after it.
ParseResult<WithTokenSpan<Expression>> parse_expression(ParsingContext& ctx);

/// An expression whose binary operators all bind tighter than `min_precedence` (0: any).
/// Never moves the cursor back: on failure it stays where the failing part left it.
ParseResult<WithTokenSpan<Expression>> parse_expression_with_precedence(ParsingContext& ctx,
                                                                        unsigned min_precedence);

/// One primary, prefix operators with their operands included.
ParseResult<WithTokenSpan<Expression>> parse_primary(ParsingContext& ctx);

// The same three, read into the slots of the node that keeps the expression, so that it is
// not moved up through results: the error when one fails (the slots then hold an unfinished
// tree, to be dropped).
std::optional<Diagnostic> parse_expression_into(ParsingContext& ctx, Expression& item, TokenSpan& span);
std::optional<Diagnostic> parse_expression_with_precedence_into(ParsingContext& ctx, unsigned min_precedence,
                                                                Expression& item, TokenSpan& span);
std::optional<Diagnostic> parse_primary_into(ParsingContext& ctx, Expression& item, TokenSpan& span);

/// The name as a type mark (simple or selected name, or any attribute name), keeping its
/// span; else "Expected type mark" over the whole name.
ParseResult<WithTokenSpan<Name>> name_to_type_mark(ParsingContext& ctx, WithTokenSpan<Name> name);

}  // namespace zevrik

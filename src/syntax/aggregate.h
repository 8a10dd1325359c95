/// @file aggregate.h
/// @brief Parenthesised expressions, aggregates, element associations and choices.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ast/expression.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// The element associations of an aggregate, spanning "(" to ")".
using AggregateElements = WithTokenSpan<std::vector<WithTokenSpan<ElementAssociation>>>;

/// What follows a "(" already consumed (its token is `left_par`) in an expression: a
/// `Parenthesized` expression or an `Aggregate`, up to and including the ")".
ParseResult<WithTokenSpan<Expression>> parse_parenthesized(ParsingContext& ctx, TokenId left_par);

/// `parse_parenthesized` read into the slots of the node that keeps the expression; the
/// error when it fails.
std::optional<Diagnostic> read_parenthesized(ParsingContext& ctx, TokenId left_par, Expression& item, TokenSpan& span);

/// An aggregate from its "(" (consumed here); "( )" is the empty aggregate and "(a)" one
/// positional element. For aggregate targets of assignments.
ParseResult<AggregateElements> parse_aggregate(ParsingContext& ctx);

/// The rest of an aggregate after the choices of its first element, through the ")".
ParseResult<AggregateElements> parse_aggregate_rest(ParsingContext& ctx, TokenId left_par,
                                                    std::vector<WithTokenSpan<Choice>> first_choices);

/// A non-empty list of choices separated by "|" (the caller expects the "=>" after it).
/// On a failing choice expression the cursor goes back to the start of that choice.
ParseResult<std::vector<WithTokenSpan<Choice>>> parse_choices(ParsingContext& ctx);

/// The range "left to/downto right" after the direction word has been consumed; the left
/// bound comes in the box the range keeps it in. On failure the cursor goes back to just
/// after the direction word.
ParseResult<WithTokenSpan<DiscreteRange>> parse_discrete_range_from(ParsingContext& ctx,
                                                                    std::unique_ptr<WithTokenSpan<Expression>> left,
                                                                    Direction direction);

}  // namespace zevrik

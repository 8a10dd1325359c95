/// @file association.h
/// @brief Association elements and parenthesised association lists with error recovery.
#pragma once

#include <optional>

#include "ast/expression.h"
#include "ast/separated_list.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// A parsed association list and the token of its closing ")".
struct AssociationList {
  SeparatedList<AssociationElement> list;
  TokenId right_par = 0;
};

/// The elements after a "(" the caller consumed (its token is `left_par`), through the ")".
/// Bad elements, doubled and missing commas are pushed and parsing goes on; "()" pushes
/// "Association list cannot be empty" and gives an empty list.
ParseResult<AssociationList> parse_association_list(ParsingContext& ctx, TokenId left_par);

/// One "[formal =>] actual" element; the actual is an expression or `open`.
ParseResult<AssociationElement> parse_association_element(ParsingContext& ctx);

/// `parse_association_element` read into the element that keeps it (a fresh one); the error
/// when it fails.
std::optional<Diagnostic> read_association_element(ParsingContext& ctx, AssociationElement& element);

/// The name written as a formal: a name, an operator symbol string or a character literal;
/// else "Expected name" (or "Invalid operator symbol") over the expression.
ParseResult<WithTokenSpan<Name>> expression_to_name(ParsingContext& ctx, WithTokenSpan<Expression> expr);

}  // namespace zevrik

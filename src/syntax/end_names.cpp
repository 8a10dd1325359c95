/// @file end_names.cpp
/// @brief Checks of the name repeated after "end".
#include "syntax/end_names.h"

#include <string>

namespace zevrik {

namespace {

// Compares the name after "end" with the name that opened the construct and returns its token only
// on a match. A missing name and a wrong one both give none, so callers can tell them apart only
// by the diagnostic, which is pushed at the closing name through one shared helper.
void push_at(ParsingContext& ctx, TokenId token, std::string message) {
  ctx.diagnostics.push(Diagnostic(ctx.get_pos(token), std::move(message), ErrorCode::SyntaxError));
}

}  // namespace

std::optional<TokenId> check_end_identifier(ParsingContext& ctx, const Ident& ident,
                                            const std::optional<Ident>& end_ident) {
  // Leaving the name out is allowed, so this returns without a diagnostic.
  if (!end_ident) return std::nullopt;
  if (end_ident->item == ident.item) return end_ident->token;
  push_at(ctx, end_ident->token, "End identifier mismatch, expected " + ident.item.to_string());
  return std::nullopt;
}

std::optional<TokenId> check_end_designator(ParsingContext& ctx, const WithToken<SubprogramDesignator>& designator,
                                            const std::optional<WithToken<SubprogramDesignator>>& end_designator) {
  if (!end_designator) return std::nullopt;
  // The variants' equality already keeps an identifier apart from an operator symbol.
  if (end_designator->item == designator.item) return end_designator->token;
  push_at(ctx, end_designator->token, "End identifier mismatch, expected " + designator.item.to_string());
  return std::nullopt;
}

std::optional<TokenId> check_end_label(ParsingContext& ctx, const std::optional<Ident>& label,
                                       const std::optional<Ident>& end_label) {
  if (!end_label) return std::nullopt;
  // Tested after the missing end label, so an unlabeled statement closed without a label passes
  // silently. It also guards the reads of label below, which need a value.
  if (!label) {
    push_at(ctx, end_label->token, "End label '" + end_label->item.to_string() + "' found for unlabeled statement");
    return std::nullopt;
  }
  if (end_label->item == label->item) return end_label->token;
  push_at(ctx, end_label->token, "End label mismatch, expected " + label->item.to_string());
  return std::nullopt;
}

}  // namespace zevrik

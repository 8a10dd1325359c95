/// @file signature.cpp
/// @brief Signatures written as type marks between brackets.
#include "syntax/signature.h"

#include <utility>
#include <vector>

#include "syntax/names.h"

namespace zevrik {

namespace {

/// A type mark of a signature: a selected name with an optional type attribute.
ParseResult<WithTokenSpan<Name>> parse_signature_type_mark(ParsingContext& ctx) {
  auto name = parse_selected_name(ctx);
  if (!name) return name;
  // The selected name comes first and is then moved into the second step, which reads on from the
  // token after it. Parameter marks and the return mark both come through here, so the two
  // positions accept the same forms.
  return parse_type_mark_starting_with_name(ctx, std::move(name).value());
}

/// "return type_mark ]" after the "return" has been consumed.
ParseResult<WithTokenSpan<TypeMarkSignature>> parse_return_rest(ParsingContext& ctx, TokenId left_square,
                                                                std::vector<WithTokenSpan<Name>> type_marks) {
  // Exactly one type mark may follow "return", so "[return a, b]" stops at the comma, where "]" is
  // expected.
  auto return_mark = parse_signature_type_mark(ctx);
  if (!return_mark) return make_err(std::move(return_mark).error());
  auto right_square = ctx.stream.expect_kind(Kind::RightSquare);
  if (!right_square) return make_err(std::move(right_square).error());
  // The "[" was consumed by the caller, so its id is passed in to let the span cover both
  // brackets.
  return with_span(TypeMarkSignature(TypeMarkSignature::Function{std::move(type_marks), std::move(return_mark).value()}),
                   TokenSpan(left_square, *right_square));
}

}  // namespace

// The token after "[" picks the form, and in a list the token after each mark does. "[return r]"
// is a function without parameters, "[]" a procedure without any, "[a, b]" a procedure with two
// marks and "[a, b return r]" a function with the same two.
ParseResult<WithTokenSpan<TypeMarkSignature>> parse_signature(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto left_square = stream.expect_kind(Kind::LeftSquare);
  if (!left_square) return make_err(std::move(left_square).error());

  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  switch (token->kind) {
    case Kind::Return:
      stream.skip();
      return parse_return_rest(ctx, *left_square, {});
    case Kind::RightSquare: {
      // The id is taken before the skip, because afterwards the current token is the one behind
      // "]".
      const TokenId right_square = stream.get_current_token_id();
      stream.skip();
      return with_span(TypeMarkSignature(TypeMarkSignature::Procedure{}), TokenSpan(*left_square, right_square));
    }
    // The identifier stays unread, since the loop below reads it as the start of the first type
    // mark.
    case Kind::Identifier:
      break;
    default:
      return make_err(
          kinds_error(stream.pos_after_previous(*token), {Kind::Return, Kind::RightSquare, Kind::Identifier}));
  }

  std::vector<WithTokenSpan<Name>> type_marks;
  while (true) {
    auto type_mark = parse_signature_type_mark(ctx);
    if (!type_mark) return make_err(std::move(type_mark).error());
    type_marks.push_back(std::move(type_mark).value());

    const Token* next = stream.peek();
    if (next == nullptr) return make_err(stream.eof_error());
    switch (next->kind) {
      case Kind::Comma: {
        stream.skip();
        const Token* after = stream.peek();
        if (after == nullptr) return make_err(stream.eof_error());
        // A comma must lead to another type mark: "[a, ]" and "[a, return r]" are both rejected
        // here, although "]" and "return" are accepted right after a mark.
        if (after->kind != Kind::Identifier) {
          // The offending token is consumed along with the error.
          Diagnostic error = kinds_error(stream.pos_after_previous(*after), {Kind::Identifier});
          stream.skip();
          return make_err(std::move(error));
        }
        // This leaves only the switch, so the loop goes round and reads the mark that starts at
        // the identifier.
        break;
      }
      case Kind::Return:
        stream.skip();
        return parse_return_rest(ctx, *left_square, std::move(type_marks));
      case Kind::RightSquare: {
        const TokenId right_square = stream.get_current_token_id();
        stream.skip();
        return with_span(TypeMarkSignature(TypeMarkSignature::Procedure{std::move(type_marks)}),
                         TokenSpan(*left_square, right_square));
      }
      default:
        return make_err(
            kinds_error(stream.pos_after_previous(*next), {Kind::Comma, Kind::RightSquare, Kind::Return}));
    }
  }
}

}  // namespace zevrik

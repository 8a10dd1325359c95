/// @file expression.cpp
/// @brief Precedence climbing over binary operators and the dispatch on a primary's first token.
#include "syntax/expression.h"

#include <memory>
#include <optional>
#include <utility>

#include "syntax/aggregate.h"
#include "syntax/names.h"
#include "syntax/nesting.h"
#include "syntax/subtype_indication.h"

namespace zevrik {

namespace {

using ExprResult = ParseResult<WithTokenSpan<Expression>>;

WithTokenSpan<Expression> literal_at(Literal literal, TokenId token) {
  return WithTokenSpan<Expression>{Expression(std::move(literal)), TokenSpan::single(token)};
}

/// A name already read, followed by a tick and "(": the type mark of a qualified expression.
ExprResult parse_qualified_rest(ParsingContext& ctx, WithTokenSpan<Name> name) {
  TokenStream& stream = ctx.stream;
  stream.skip();  // the tick
  auto left_par = stream.expect_kind(Kind::LeftPar);
  if (!left_par) return make_err(std::move(left_par).error());
  auto operand = parse_parenthesized(ctx, *left_par);
  if (!operand) return operand;
  // The operand is consumed before the prefix is checked, so a bad prefix is reported
  // with the cursor after the ")".
  auto type_mark = name_to_type_mark(ctx, std::move(name));
  if (!type_mark) return make_err(std::move(type_mark).error());
  const TokenSpan span = type_mark->span.to(operand->span);
  return with_span(Expression::qualified(QualifiedExpression{std::move(type_mark).value(), std::move(operand).value()}),
                   span);
}

ExprResult parse_allocator(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto new_token = stream.expect_kind(Kind::New);
  if (!new_token) return make_err(std::move(new_token).error());
  auto type_mark = parse_type_mark(ctx);
  if (!type_mark) return make_err(std::move(type_mark).error());

  std::optional<WithTokenSpan<Allocator>> allocator;
  if (stream.skip_if_kind(Kind::Tick)) {
    auto operand = parse_expression(ctx);
    if (!operand) return operand;
    const TokenSpan span = type_mark->span.to(operand->span);
    allocator.emplace(WithTokenSpan<Allocator>{
        Allocator(QualifiedExpression{std::move(type_mark).value(), std::move(operand).value()}), span});
  } else {
    auto constraint = parse_optional_constraint(ctx);
    if (!constraint) return make_err(std::move(constraint).error());
    TokenSpan span = type_mark->span;
    if (constraint->has_value()) span = span.to((*constraint)->span);
    allocator.emplace(
        WithTokenSpan<Allocator>{Allocator(SubtypeIndication{ResolutionIndication(), std::move(type_mark).value(),
                                                             box_optional(std::move(constraint).value())}),
                                 span});
  }
  const TokenSpan span(*new_token, allocator->span.end_token);
  return with_span(Expression::allocator(std::move(*allocator)), span);
}

}  // namespace

ExprResult parse_expression(ParsingContext& ctx) {
  const std::size_t start = ctx.stream.get_current_index();
  auto result = parse_expression_with_precedence(ctx, 0);
  if (!result) ctx.stream.set_current_index(start);
  return result;
}

namespace {

/// The binary operator at the cursor with its precedence, when it binds tighter than
/// `min_precedence`; none when the expression ends here.
std::optional<std::pair<Operator, std::uint8_t>> next_binary_operator(const TokenStream& stream,
                                                                      unsigned min_precedence) {
  const std::optional<Kind> kind = stream.peek_kind();
  if (!kind || *kind == Kind::RightPar) return std::nullopt;
  const std::optional<Operator> op = kind_to_operator(*kind);
  if (!op) return std::nullopt;
  const std::optional<std::uint8_t> precedence = binary_precedence(*op);
  if (!precedence || *precedence <= min_precedence) return std::nullopt;
  return std::make_pair(*op, *precedence);
}

}  // namespace

ExprResult parse_expression_with_precedence(ParsingContext& ctx, unsigned min_precedence) {
  TokenStream& stream = ctx.stream;
  // Every path returns this one result, so the tree is built in place and never moved out:
  // most operands stand alone and pass through unchanged.
  ExprResult result = parse_primary(ctx);
  if (!result) return result;

  // Iterative on purpose: a chain of equal operators grows the tree to the left without
  // nesting this loop, so generated code with very long chains needs no stack per term.
  while (const auto next = next_binary_operator(stream, min_precedence)) {
    const auto [op, precedence] = *next;
    const TokenId op_token = stream.get_current_token_id();
    stream.skip();
    auto right = parse_expression_with_precedence(ctx, precedence);
    if (!right) {
      result = std::move(right);
      return result;
    }
    const TokenSpan span = result->span.to(right->span);
    *result = WithTokenSpan<Expression>{
        Expression::binary(WithToken<Operator>{op, op_token}, std::move(*result), std::move(right).value()), span};
  }
  return result;
}

ExprResult parse_primary(ParsingContext& ctx) {
  NestingGuard guard(ctx);
  if (guard.exceeded()) return make_err(guard.error());

  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  const TokenId t = stream.get_current_token_id();

  switch (token->kind) {
    case Kind::Null:
      stream.skip();
      return literal_at(Literal::null(), t);

    case Kind::Identifier:
    case Kind::LtLt: {
      auto name = parse_name(ctx);
      if (!name) return make_err(std::move(name).error());
      if (stream.next_kind_is(Kind::Tick)) return parse_qualified_rest(ctx, std::move(name).value());
      return WithTokenSpan<Expression>{Expression(std::move(name->item)), name->span};
    }

    case Kind::AbstractLiteral: {
      const auto* value = token->get_if<AbstractLiteralValue>();
      if (value == nullptr) return make_err(token->kinds_error(ctx.stream.source(), {token->kind}));
      stream.skip();
      if (const Token* unit = stream.peek(); unit != nullptr && unit->kind == Kind::Identifier) {
        const TokenId unit_token = stream.get_current_token_id();
        auto ident = unit->to_identifier_value(ctx.stream.source(), unit_token);
        if (!ident) return make_err(std::move(ident).error());
        stream.skip();
        PhysicalLiteral physical{value->literal, with_ref(std::move(ident).value())};
        return with_span(Expression(Literal(std::move(physical))), TokenSpan(t, unit_token));
      }
      return literal_at(Literal(value->literal), t);
    }

    case Kind::StringLiteral: {
      if (stream.nth_kind_is(1, Kind::LeftPar) || stream.nth_kind_is(1, Kind::Dot)) {
        // An operator symbol called or indexed, "+"(a, b), or the prefix of an expanded name, "+".a.
        auto name = parse_name(ctx);
        if (!name) return make_err(std::move(name).error());
        const TokenSpan span = name->span;
        return with_span(Expression(std::move(name->item)), span);
      }
      const auto* value = token->get_if<StringValue>();
      if (value == nullptr) return make_err(token->kinds_error(ctx.stream.source(), {token->kind}));
      stream.skip();
      return literal_at(Literal::string(value->text), t);
    }

    case Kind::BitString: {
      const auto* value = token->get_if<BitStringValue>();
      if (value == nullptr) return make_err(token->kinds_error(ctx.stream.source(), {token->kind}));
      stream.skip();
      return literal_at(Literal(value->bit_string), t);
    }

    case Kind::Character: {
      if (stream.nth_kind_is(1, Kind::Tick) && !stream.nth_kind_is(2, Kind::LeftPar)) {
        // An attribute of an enumeration literal: '1''a.
        auto name = parse_name(ctx);
        if (!name) return make_err(std::move(name).error());
        const TokenSpan span = name->span;
        return with_span(Expression(std::move(name->item)), span);
      }
      const auto* value = token->get_if<CharacterValue>();
      if (value == nullptr) return make_err(token->kinds_error(ctx.stream.source(), {token->kind}));
      stream.skip();
      return literal_at(Literal::character(value->byte), t);
    }

    case Kind::LeftPar:
      stream.skip();
      return parse_parenthesized(ctx, t);

    case Kind::New:
      return parse_allocator(ctx);

    default:
      break;
  }

  const std::optional<Operator> op = kind_to_operator(token->kind);
  const std::optional<std::uint8_t> precedence = op ? unary_precedence(*op) : std::nullopt;
  if (!precedence) {
    return make_err(Diagnostic(stream.pos_after_previous(*token), "Expected {expression}", ErrorCode::SyntaxError));
  }
  stream.skip();
  auto operand = parse_expression_with_precedence(ctx, *precedence);
  if (!operand) return operand;
  const TokenSpan span(t, operand->span.end_token);
  return with_span(Expression::unary(WithToken<Operator>{*op, t}, std::move(operand).value()), span);
}

ParseResult<WithTokenSpan<Name>> name_to_type_mark(ParsingContext& ctx, WithTokenSpan<Name> name) {
  if (name.item.as_attribute() != nullptr) return name;
  // A type mark is a simple name under any number of selections; the nodes stay as they
  // are, so only the shape is checked (iteratively: prefixes can be long).
  const Name* part = &name.item;
  while (true) {
    if (part->as_designator() != nullptr) return name;
    const SelectedName* selected = part->as_selected();
    if (selected == nullptr) break;
    part = &selected->prefix.item;
  }
  return make_err(Diagnostic(ctx.get_span(name.span), "Expected type mark", ErrorCode::SyntaxError));
}

}  // namespace zevrik

/// @file expression.cpp
/// @brief Precedence climbing over binary operators and the dispatch on a primary's first token.
#include "syntax/expression.h"

#include <array>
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

std::optional<Diagnostic> parse_expression_into(ParsingContext& ctx, Expression& item, TokenSpan& span) {
  const std::size_t start = ctx.stream.get_current_index();
  auto error = parse_expression_with_precedence_into(ctx, 0, item, span);
  if (error) ctx.stream.set_current_index(start);
  return error;
}

ExprResult parse_expression(ParsingContext& ctx) {
  ExprResult result(std::in_place);
  if (auto error = parse_expression_into(ctx, result->item, result->span)) result = make_err(std::move(*error));
  return result;
}

namespace {

/// The operator a token kind spells with its binary and unary precedence (0: not binary,
/// not unary, or no operator at all).
struct OperatorOfKind {
  Operator op = Operator::And;
  std::uint8_t binary = 0;
  std::uint8_t unary = 0;
};

// Every expression ends by asking the kind of the token after it: one look into a table
// filled once from the operator rows, instead of two calls.
const std::array<OperatorOfKind, kKindCount> kOperatorOfKind = [] {
  std::array<OperatorOfKind, kKindCount> table{};
  for (std::size_t i = 0; i < kKindCount; ++i) {
    const std::optional<Operator> op = kind_to_operator(static_cast<Kind>(i));
    if (!op) continue;
    table[i] = OperatorOfKind{*op, binary_precedence(*op).value_or(0), unary_precedence(*op).value_or(0)};
  }
  return table;
}();

const OperatorOfKind& operator_of_kind(Kind kind) { return kOperatorOfKind[static_cast<std::size_t>(kind)]; }

/// The binary operator at the cursor with its precedence, when it binds tighter than
/// `min_precedence`; none when the expression ends here.
std::optional<std::pair<Operator, std::uint8_t>> next_binary_operator(const TokenStream& stream,
                                                                      unsigned min_precedence) {
  const std::optional<Kind> kind = stream.peek_kind();
  if (!kind) return std::nullopt;
  const OperatorOfKind& found = operator_of_kind(*kind);
  if (found.binary <= min_precedence) return std::nullopt;
  return std::make_pair(found.op, found.binary);
}

/// A node read by one of the result-returning parsers, moved into the slots.
std::optional<Diagnostic> take_into(ExprResult read, Expression& item, TokenSpan& span) {
  if (!read) return std::move(read).error();
  item = std::move(read->item);
  span = read->span;
  return std::nullopt;
}

/// A literal of one token into the slots, built there from its value.
template <typename Value>
std::optional<Diagnostic> literal_into(Value&& value, TokenId token, Expression& item, TokenSpan& span) {
  item.emplace<Literal>(std::forward<Value>(value));
  span = TokenSpan::single(token);
  return std::nullopt;
}

}  // namespace

std::optional<Diagnostic> parse_expression_with_precedence_into(ParsingContext& ctx, unsigned min_precedence,
                                                                Expression& item, TokenSpan& span) {
  TokenStream& stream = ctx.stream;
  // The tree is built in the caller's slots: most operands stand alone and stay where they
  // were read.
  if (auto error = parse_primary_into(ctx, item, span)) return error;

  // Iterative on purpose: a chain of equal operators grows the tree to the left without
  // nesting this loop, so generated code with very long chains needs no stack per term.
  while (const auto next = next_binary_operator(stream, min_precedence)) {
    const auto [op, precedence] = *next;
    const TokenId op_token = stream.get_current_token_id();
    stream.skip();
    auto right = std::make_unique<WithTokenSpan<Expression>>();
    if (auto error = parse_expression_with_precedence_into(ctx, precedence, right->item, right->span)) return error;
    const TokenSpan whole = span.to(right->span);
    auto left = std::make_unique<WithTokenSpan<Expression>>(WithTokenSpan<Expression>{std::move(item), span});
    item.value.emplace<BinaryExpression>(
        BinaryExpression{OperatorRef{{op, Reference()}, op_token}, std::move(left), std::move(right)});
    span = whole;
  }
  return std::nullopt;
}

ExprResult parse_expression_with_precedence(ParsingContext& ctx, unsigned min_precedence) {
  ExprResult result(std::in_place);
  if (auto error = parse_expression_with_precedence_into(ctx, min_precedence, result->item, result->span)) {
    result = make_err(std::move(*error));
  }
  return result;
}

std::optional<Diagnostic> parse_primary_into(ParsingContext& ctx, Expression& item, TokenSpan& span) {
  NestingGuard guard(ctx);
  if (guard.exceeded()) return guard.error();

  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return stream.eof_error();
  const TokenId t = stream.get_current_token_id();

  switch (token->kind) {
    case Kind::Null:
      stream.skip();
      return literal_into(Literal::Null{}, t, item, span);

    case Kind::Identifier:
    case Kind::LtLt: {
      // The name is read straight into the expression that keeps it.
      Name& name = item.emplace<Name>();
      if (auto error = parse_name_into(ctx, name, span)) return error;
      if (stream.next_kind_is(Kind::Tick)) {
        return take_into(parse_qualified_rest(ctx, WithTokenSpan<Name>{std::move(name), span}), item, span);
      }
      return std::nullopt;
    }

    case Kind::AbstractLiteral: {
      const auto* value = token->get_if<AbstractLiteralValue>();
      if (value == nullptr) return token->kinds_error(ctx.stream.source(), {token->kind});
      stream.skip();
      if (const Token* unit = stream.peek(); unit != nullptr && unit->kind == Kind::Identifier) {
        const TokenId unit_token = stream.get_current_token_id();
        auto ident = unit->to_identifier_value(ctx.stream.source(), unit_token);
        if (!ident) return std::move(ident).error();
        stream.skip();
        item.emplace<Literal>(PhysicalLiteral{value->literal, with_ref(std::move(ident).value())});
        span = TokenSpan(t, unit_token);
        return std::nullopt;
      }
      return literal_into(value->literal, t, item, span);
    }

    case Kind::StringLiteral: {
      if (stream.nth_kind_is(1, Kind::LeftPar) || stream.nth_kind_is(1, Kind::Dot)) {
        // An operator symbol called or indexed, "+"(a, b), or the prefix of an expanded name, "+".a.
        return parse_name_into(ctx, item.emplace<Name>(), span);
      }
      const auto* value = token->get_if<StringValue>();
      if (value == nullptr) return token->kinds_error(ctx.stream.source(), {token->kind});
      stream.skip();
      return literal_into(value->text, t, item, span);
    }

    case Kind::BitString: {
      const auto* value = token->get_if<BitStringValue>();
      if (value == nullptr) return token->kinds_error(ctx.stream.source(), {token->kind});
      stream.skip();
      return literal_into(value->bit_string, t, item, span);
    }

    case Kind::Character: {
      if (stream.nth_kind_is(1, Kind::Tick) && !stream.nth_kind_is(2, Kind::LeftPar)) {
        // An attribute of an enumeration literal: '1''a.
        return parse_name_into(ctx, item.emplace<Name>(), span);
      }
      const auto* value = token->get_if<CharacterValue>();
      if (value == nullptr) return token->kinds_error(ctx.stream.source(), {token->kind});
      stream.skip();
      return literal_into(Literal::Character{value->byte}, t, item, span);
    }

    case Kind::LeftPar:
      stream.skip();
      return read_parenthesized(ctx, t, item, span);

    case Kind::New:
      return take_into(parse_allocator(ctx), item, span);

    default:
      break;
  }

  const OperatorOfKind& unary = operator_of_kind(token->kind);
  if (unary.unary == 0) {
    return Diagnostic(stream.pos_after_previous(*token), "Expected {expression}", ErrorCode::SyntaxError);
  }
  stream.skip();
  auto operand = std::make_unique<WithTokenSpan<Expression>>();
  if (auto error = parse_expression_with_precedence_into(ctx, unary.unary, operand->item, operand->span)) return error;
  span = TokenSpan(t, operand->span.end_token);
  item.emplace<UnaryExpression>(UnaryExpression{OperatorRef{{unary.op, Reference()}, t}, std::move(operand)});
  return std::nullopt;
}

ExprResult parse_primary(ParsingContext& ctx) {
  ExprResult result(std::in_place);
  if (auto error = parse_primary_into(ctx, result->item, result->span)) result = make_err(std::move(*error));
  return result;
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

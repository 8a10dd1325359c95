/// @file aggregate.cpp
/// @brief Parenthesised expressions and aggregates, told apart by what follows the first
/// element's choices, without backtracking.
#include "syntax/aggregate.h"

#include <memory>
#include <utility>

#include "syntax/expression.h"
#include "syntax/separated_list.h"

namespace zevrik {

namespace {

/// Whether the choices can stand as a positional element or a parenthesised expression.
bool is_single_expression(const std::vector<WithTokenSpan<Choice>>& choices) {
  return choices.size() == 1 && std::holds_alternative<Expression>(choices.front().item.value);
}

/// What may follow a choice's expression, read in place: "to" or "downto" makes the choice a
/// range.
std::optional<Diagnostic> finish_choice(ParsingContext& ctx, WithTokenSpan<Choice>& choice) {
  TokenStream& stream = ctx.stream;
  std::optional<Direction> direction;
  if (stream.skip_if_kind(Kind::To)) direction = Direction::Ascending;
  else if (stream.skip_if_kind(Kind::Downto)) direction = Direction::Descending;
  if (!direction) return std::nullopt;
  auto left = std::make_unique<WithTokenSpan<Expression>>();
  left->item = std::get<Expression>(std::move(choice.item.value));
  left->span = choice.span;
  auto range = parse_discrete_range_from(ctx, std::move(left), *direction);
  if (!range) return std::move(range).error();
  choice.item.value.emplace<DiscreteRange>(std::move(range->item));
  choice.span = range->span;
  return std::nullopt;
}

/// Choices separated by "|", appended to `choices`.
std::optional<Diagnostic> read_choices_into(ParsingContext& ctx, std::vector<WithTokenSpan<Choice>>& choices) {
  TokenStream& stream = ctx.stream;
  do {
    if (auto others = stream.pop_if_kind(Kind::Others)) {
      choices.push_back(with_span(Choice::others(), TokenSpan::single(*others)));
      continue;
    }
    const std::size_t start = stream.get_current_index();
    // Read in place: a choice is most often one expression, and each move walks it whole.
    WithTokenSpan<Choice>& choice = choices.emplace_back();
    Expression& expr = std::get<Expression>(choice.item.value);
    if (auto error = parse_expression_with_precedence_into(ctx, 0, expr, choice.span)) {
      stream.set_current_index(start);
      return error;
    }
    if (auto error = finish_choice(ctx, choice)) return error;
  } while (stream.skip_if_kind(Kind::Bar));
  return std::nullopt;
}

}  // namespace

ParseResult<std::vector<WithTokenSpan<Choice>>> parse_choices(ParsingContext& ctx) {
  ParseResult<std::vector<WithTokenSpan<Choice>>> result(std::in_place);
  if (auto error = read_choices_into(ctx, *result)) result = make_err(std::move(*error));
  return result;
}

ParseResult<WithTokenSpan<DiscreteRange>> parse_discrete_range_from(ParsingContext& ctx,
                                                                    std::unique_ptr<WithTokenSpan<Expression>> left,
                                                                    Direction direction) {
  TokenStream& stream = ctx.stream;
  const std::size_t start = stream.get_current_index();
  // Read into the box the range keeps it in.
  auto right = std::make_unique<WithTokenSpan<Expression>>();
  if (auto error = parse_expression_with_precedence_into(ctx, 0, right->item, right->span)) {
    stream.set_current_index(start);
    return make_err(std::move(*error));
  }
  const TokenSpan span = left->span.to(right->span);
  return with_span(DiscreteRange(RangeConstraint{direction, std::move(left), std::move(right)}), span);
}

std::optional<Diagnostic> read_parenthesized(ParsingContext& ctx, TokenId left_par, Expression& item, TokenSpan& span) {
  TokenStream& stream = ctx.stream;
  std::vector<WithTokenSpan<Choice>> choices;
  if (stream.next_kind_is(Kind::Others)) {
    if (auto error = read_choices_into(ctx, choices)) return error;
  } else {
    // Most parentheses hold one expression: it is read straight into the box of the
    // parentheses, and a list of choices is made only when more than ")" follows.
    const std::size_t start = stream.get_current_index();
    auto inner = std::make_unique<WithTokenSpan<Expression>>();
    if (auto error = parse_expression_with_precedence_into(ctx, 0, inner->item, inner->span)) {
      stream.set_current_index(start);
      return error;
    }
    if (stream.next_kind_is(Kind::RightPar)) {
      const TokenId right_par = stream.get_current_token_id();
      stream.skip();
      item.emplace<ParenthesizedExpression>(ParenthesizedExpression{std::move(inner)});
      span = TokenSpan(left_par, right_par);
      return std::nullopt;
    }
    WithTokenSpan<Choice>& choice = choices.emplace_back();
    std::get<Expression>(choice.item.value) = std::move(inner->item);
    choice.span = inner->span;
    if (auto error = finish_choice(ctx, choice)) return error;
    if (stream.skip_if_kind(Kind::Bar)) {
      if (auto error = read_choices_into(ctx, choices)) return error;
    }
  }

  // A single expression not followed by ")" is an aggregate's first positional element.
  if (is_single_expression(choices)) {
    const Token* token = stream.peek();
    if (token == nullptr) return stream.eof_error();
    if (token->kind != Kind::Comma && token->kind != Kind::RightArrow) {
      return kinds_error(stream.pos_after_previous(*token), {Kind::Comma, Kind::RightArrow, Kind::RightPar});
    }
  }

  auto aggregate = parse_aggregate_rest(ctx, left_par, std::move(choices));
  if (!aggregate) return std::move(aggregate).error();
  item.emplace<Aggregate>(std::move(aggregate->item));
  span = aggregate->span;
  return std::nullopt;
}

ParseResult<WithTokenSpan<Expression>> parse_parenthesized(ParsingContext& ctx, TokenId left_par) {
  // Every path returns this one result.
  ParseResult<WithTokenSpan<Expression>> result(std::in_place);
  if (auto error = read_parenthesized(ctx, left_par, result->item, result->span)) result = make_err(std::move(*error));
  return result;
}

ParseResult<AggregateElements> parse_aggregate(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto left_par = stream.expect_kind(Kind::LeftPar);
  if (!left_par) return make_err(std::move(left_par).error());
  if (auto right_par = stream.pop_if_kind(Kind::RightPar)) {
    return AggregateElements{{}, TokenSpan(*left_par, *right_par)};
  }
  auto choices = parse_choices(ctx);
  if (!choices) return make_err(std::move(choices).error());
  return parse_aggregate_rest(ctx, *left_par, std::move(choices).value());
}

ParseResult<AggregateElements> parse_aggregate_rest(ParsingContext& ctx, TokenId left_par,
                                                    std::vector<WithTokenSpan<Choice>> first_choices) {
  TokenStream& stream = ctx.stream;
  std::vector<WithTokenSpan<ElementAssociation>> elements;
  // From the first element's end: its "," or "=>" onwards.
  elements.reserve(expected_list_length(stream, Kind::Comma));
  std::vector<WithTokenSpan<Choice>> pending = std::move(first_choices);
  // Whether the element read last is positional and already in `elements`, not in `pending`.
  bool positional_read = false;

  // Reads the element after a ",". Most are positional: the expression is read straight into
  // a new element, and becomes a choice only when "=>", "|" or a range follows.
  auto next_element = [&]() -> std::optional<Diagnostic> {
    pending.clear();
    if (stream.next_kind_is(Kind::Others)) return read_choices_into(ctx, pending);
    const std::size_t start = stream.get_current_index();
    WithTokenSpan<ElementAssociation>& element = elements.emplace_back();
    auto& positional = std::get<WithTokenSpan<Expression>>(element.item.value);
    if (auto error = parse_expression_with_precedence_into(ctx, 0, positional.item, positional.span)) {
      stream.set_current_index(start);
      return error;
    }
    const std::optional<Kind> next = stream.peek_kind();
    if (next != Kind::RightArrow && next != Kind::Bar && next != Kind::To && next != Kind::Downto) {
      element.span = positional.span;
      positional_read = true;
      return std::nullopt;
    }
    WithTokenSpan<Choice>& choice = pending.emplace_back();
    std::get<Expression>(choice.item.value) = std::move(positional.item);
    choice.span = positional.span;
    elements.pop_back();
    if (auto error = finish_choice(ctx, choice)) return error;
    if (stream.skip_if_kind(Kind::Bar)) return read_choices_into(ctx, pending);
    return std::nullopt;
  };

  while (true) {
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    const TokenId t = stream.get_current_token_id();

    switch (token->kind) {
      case Kind::Comma:
      case Kind::RightPar: {
        stream.skip();
        if (!positional_read) {
          // Several choices, a range or others need "=>"; the error sits on the "," or ")".
          if (!is_single_expression(pending)) {
            return make_err(token->kinds_error(ctx.stream.source(), {Kind::RightArrow}));
          }
          // A new element holds a positional expression: the choice's is moved straight in.
          WithTokenSpan<ElementAssociation>& element = elements.emplace_back();
          WithTokenSpan<Choice>& choice = pending.front();
          auto& positional = std::get<WithTokenSpan<Expression>>(element.item.value);
          positional.item = std::get<Expression>(std::move(choice.item.value));
          positional.span = choice.span;
          element.span = choice.span;
        }
        positional_read = false;
        if (token->kind == Kind::RightPar) return AggregateElements{std::move(elements), TokenSpan(left_par, t)};
        if (auto error = next_element()) return make_err(std::move(*error));
        break;
      }

      case Kind::RightArrow: {
        stream.skip();
        const std::size_t start = stream.get_current_index();
        WithTokenSpan<ElementAssociation>& element = elements.emplace_back();
        auto& named = element.item.value.emplace<ElementAssociation::Named>();
        named.choices = std::move(pending);
        if (auto error = parse_expression_with_precedence_into(ctx, 0, named.expr.item, named.expr.span)) {
          stream.set_current_index(start);
          return make_err(std::move(*error));
        }
        element.span = named.choices.front().span.to(named.expr.span);

        const Token* after = stream.peek();
        if (after == nullptr) return make_err(stream.eof_error());
        if (after->kind == Kind::RightPar) {
          const TokenId right_par = stream.get_current_token_id();
          stream.skip();
          return AggregateElements{std::move(elements), TokenSpan(left_par, right_par)};
        }
        if (after->kind != Kind::Comma) {
          return make_err(kinds_error(stream.pos_after_previous(*after), {Kind::RightPar, Kind::Comma}));
        }
        stream.skip();
        if (auto error = next_element()) return make_err(std::move(*error));
        break;
      }

      default:
        return make_err(
            kinds_error(stream.pos_after_previous(*token), {Kind::RightPar, Kind::Comma, Kind::RightArrow}));
    }
  }
}

}  // namespace zevrik

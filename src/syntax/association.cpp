/// @file association.cpp
/// @brief Association elements (formal parts read as expressions first) and association
/// lists with recovery through the separated-list parser.
#include "syntax/association.h"

#include <optional>
#include <utility>

#include "syntax/expression.h"
#include "syntax/separated_list.h"

namespace zevrik {

namespace {

/// `open`, `inertial` and an expression, or an expression read like `parse_expression` (the
/// cursor goes back on failure), written into `actual`: an association is built in the one
/// result that returns it, so its actual is moved once rather than through every level.
std::optional<Diagnostic> read_actual_part(ParsingContext& ctx, WithTokenSpan<ActualPart>& actual) {
  TokenStream& stream = ctx.stream;
  if (auto open = stream.pop_if_kind(Kind::Open)) {
    actual = WithTokenSpan<ActualPart>{ActualPart::open(), TokenSpan::single(*open)};
    return std::nullopt;
  }
  if (stream.next_kind_is(Kind::Inertial)) {
    const std::size_t start = stream.get_current_index();
    stream.skip();
    auto expr = parse_expression(ctx);
    if (!expr) {
      stream.set_current_index(start);
      return std::move(expr).error();
    }
    actual = WithTokenSpan<ActualPart>{ActualPart::inertial(std::move(expr->item)), expr->span};
    return std::nullopt;
  }
  // A fresh actual holds an expression already (after "=>", the one moved to the formal):
  // it is read into that slot.
  Expression* slot = std::get_if<Expression>(&actual.item.value);
  return parse_expression_into(ctx, slot != nullptr ? *slot : actual.item.value.emplace<Expression>(), actual.span);
}

}  // namespace

std::optional<Diagnostic> read_association_element(ParsingContext& ctx, AssociationElement& element) {
  TokenStream& stream = ctx.stream;
  if (auto error = read_actual_part(ctx, element.actual)) return error;
  if (!stream.skip_if_kind(Kind::RightArrow)) return std::nullopt;

  Expression* formal_expr = element.actual.item.is_inertial() ? nullptr : element.actual.item.as_expression();
  if (formal_expr == nullptr) {
    return Diagnostic(ctx.get_pos(element.actual.span.start_token), "Expected name", ErrorCode::SyntaxError);
  }
  auto formal = expression_to_name(ctx, WithTokenSpan<Expression>{std::move(*formal_expr), element.actual.span});
  if (!formal) return std::move(formal).error();
  element.formal = std::make_unique<WithTokenSpan<Name>>(std::move(formal).value());
  return read_actual_part(ctx, element.actual);
}

ParseResult<AssociationElement> parse_association_element(ParsingContext& ctx) {
  // Every path returns this one result.
  ParseResult<AssociationElement> result(std::in_place);
  if (auto error = read_association_element(ctx, result.value())) result = make_err(std::move(*error));
  return result;
}

ParseResult<WithTokenSpan<Name>> expression_to_name(ParsingContext& ctx, WithTokenSpan<Expression> expr) {
  if (Name* name = expr.item.as_name()) return WithTokenSpan<Name>{std::move(*name), expr.span};
  if (const Literal* literal = expr.item.as_literal()) {
    if (const Latin1String* text = literal->as_string()) {
      if (std::optional<Operator> op = operator_from_latin1(*text)) {
        return with_span(Name(Designator::operator_symbol(*op)), expr.span);
      }
      return make_err(Diagnostic(ctx.get_span(expr.span), "Invalid operator symbol", ErrorCode::SyntaxError));
    }
    if (const auto* character = std::get_if<Literal::Character>(&literal->value)) {
      return with_span(Name(Designator::character(character->byte)), expr.span);
    }
  }
  return make_err(Diagnostic(ctx.get_span(expr.span), "Expected name", ErrorCode::SyntaxError));
}

ParseResult<AssociationList> parse_association_list(ParsingContext& ctx, TokenId left_par) {
  TokenStream& stream = ctx.stream;
  if (auto right_par = stream.pop_if_kind(Kind::RightPar)) {
    ctx.diagnostics.push(
        Diagnostic(ctx.get_span(left_par, *right_par), "Association list cannot be empty", ErrorCode::SyntaxError));
    return AssociationList{{}, *right_par};
  }
  auto list = parse_separated_list<AssociationElement>(ctx, Kind::Comma, Kind::RightPar, Kind::Identifier,
                                                       read_association_element);
  if (!list) return make_err(std::move(list).error());
  auto right_par = stream.expect_kind(Kind::RightPar);
  if (!right_par) return make_err(std::move(right_par).error());
  return AssociationList{std::move(list).value(), *right_par};
}

}  // namespace zevrik

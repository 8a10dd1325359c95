/// @file association.cpp
/// @brief Association elements (formal parts read as expressions first) and association
/// lists with recovery through the separated-list parser.
#include "syntax/association.h"

#include <utility>

#include "syntax/expression.h"
#include "syntax/separated_list.h"

namespace zevrik {

namespace {

/// `open`, `inertial` and an expression, or an expression read like `parse_expression` (the
/// cursor goes back on failure).
ParseResult<WithTokenSpan<ActualPart>> parse_actual_part(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  if (auto open = stream.pop_if_kind(Kind::Open)) return with_span(ActualPart::open(), TokenSpan::single(*open));
  if (stream.next_kind_is(Kind::Inertial)) {
    const std::size_t start = stream.get_current_index();
    stream.skip();
    auto expr = parse_expression(ctx);
    if (!expr) {
      stream.set_current_index(start);
      return make_err(std::move(expr).error());
    }
    const TokenSpan span = expr->span;
    return with_span(ActualPart::inertial(std::move(expr->item)), span);
  }
  auto expr = parse_expression(ctx);
  if (!expr) return make_err(std::move(expr).error());
  // Built in place: most actuals are plain expressions, and each move walks the whole node.
  return WithTokenSpan<ActualPart>{ActualPart(std::move(expr->item)), expr->span};
}

}  // namespace

ParseResult<AssociationElement> parse_association_element(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto first = parse_actual_part(ctx);
  if (!first) return make_err(std::move(first).error());
  if (!stream.skip_if_kind(Kind::RightArrow)) return AssociationElement{nullptr, std::move(first).value()};

  Expression* formal_expr = first->item.is_inertial() ? nullptr : first->item.as_expression();
  if (formal_expr == nullptr) {
    return make_err(Diagnostic(ctx.get_pos(first->span.start_token), "Expected name", ErrorCode::SyntaxError));
  }
  auto formal = expression_to_name(ctx, WithTokenSpan<Expression>{std::move(*formal_expr), first->span});
  if (!formal) return make_err(std::move(formal).error());
  auto actual = parse_actual_part(ctx);
  if (!actual) return make_err(std::move(actual).error());
  return AssociationElement{std::make_unique<WithTokenSpan<Name>>(std::move(formal).value()),
                            std::move(actual).value()};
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
                                                       parse_association_element);
  if (!list) return make_err(std::move(list).error());
  auto right_par = stream.expect_kind(Kind::RightPar);
  if (!right_par) return make_err(std::move(right_par).error());
  return AssociationList{std::move(list).value(), *right_par};
}

}  // namespace zevrik

/// @file builders.h
/// @brief Test helpers that build small syntax trees by hand, with every span at token 0.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <deque>

#include "ast/expression.h"

namespace zevrik::ast_builders {

/// Interns test names: equal texts (ignoring ASCII case) share an id.
inline Symbol sym(const std::string& text) {
  static std::map<std::string, std::size_t> ids;
  std::string key;
  for (char c : text) key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  const auto [it, inserted] = ids.emplace(key, ids.size() + 1000);
  static std::deque<Latin1String> texts;  // a symbol points at its text, which must stay put
  return Symbol{it->second, &texts.emplace_back(text)};
}

inline constexpr TokenSpan kSpan{0, 0};

using E = WithTokenSpan<Expression>;
using N = WithTokenSpan<Name>;

/// A simple name.
inline N name(const std::string& text) { return with_span(Name(sym(text)), kSpan); }
/// A simple name used as an expression.
inline E id(const std::string& text) { return with_span(Expression(Name(sym(text))), kSpan); }
/// A name used as an expression.
inline E expr(N n) { return with_span(Expression(std::move(n.item)), kSpan); }
inline E integer(std::uint64_t v) { return with_span(Expression(Literal::integer(v)), kSpan); }
inline E real(double v) { return with_span(Expression(Literal::real(v)), kSpan); }

inline E bin(Operator op, E left, E right) {
  return with_span(Expression::binary(with_token(op, 0), std::move(left), std::move(right)), kSpan);
}
inline E un(Operator op, E operand) { return with_span(Expression::unary(with_token(op, 0), std::move(operand)), kSpan); }
inline E paren(E inner) { return with_span(Expression::parenthesized(std::move(inner)), kSpan); }

inline N selected(N prefix, const std::string& suffix) {
  return with_span(Name::selected(std::move(prefix), with_token(Designator(sym(suffix)), 0)), kSpan);
}

/// A positional association element.
inline AssociationElement actual(E value) {
  return AssociationElement{nullptr, with_span(ActualPart(std::move(value.item)), kSpan)};
}
/// formal => value
inline AssociationElement named(const std::string& formal, E value) {
  return AssociationElement{std::make_unique<N>(name(formal)), with_span(ActualPart(std::move(value.item)), kSpan)};
}
/// formal => open
inline AssociationElement open_actual(const std::string& formal) {
  return AssociationElement{std::make_unique<N>(name(formal)), with_span(ActualPart::open(), kSpan)};
}

inline CallOrIndexed call_of(N prefix, std::vector<AssociationElement> elements) {
  CallOrIndexed call{std::move(prefix), {}};
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) call.parameters.tokens.push_back(0);
    call.parameters.items.push_back(std::move(elements[i]));
  }
  return call;
}
inline N call(N prefix, std::vector<AssociationElement> elements) {
  return with_span(Name::call(call_of(std::move(prefix), std::move(elements))), kSpan);
}

/// Builds a vector of move-only values, which an initializer list cannot hold.
template <typename T, typename... Args>
std::vector<T> list(Args&&... args) {
  std::vector<T> out;
  (out.push_back(std::forward<Args>(args)), ...);
  return out;
}

inline RangeConstraint range(E left, Direction direction, E right) {
  return RangeConstraint::create(direction, std::move(left), std::move(right));
}

inline N attribute(N prefix, AttributeDesignator designator, std::unique_ptr<E> arg = nullptr) {
  return with_span(Name::attribute(AttributeName{std::move(prefix), nullptr, with_token(std::move(designator), 0),
                                                 std::move(arg)}),
                   kSpan);
}

}  // namespace zevrik::ast_builders

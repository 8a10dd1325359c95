/// @file assertion.cpp
/// @brief Assertion statements and optional clauses.
#include "syntax/assertion.h"

#include <utility>

#include "syntax/expression.h"

namespace zevrik {

// Reads an assert statement by taking its condition and then offering the report and severity
// keywords, in that order, to one shared clause reader. An absent keyword yields an empty
// optional, while an expression that fails after its keyword fails the whole statement.
ParseResult<std::optional<WithTokenSpan<Expression>>> parse_optional_clause(ParsingContext& ctx, Kind keyword) {
  using Clause = std::optional<WithTokenSpan<Expression>>;
  if (!ctx.stream.skip_if_kind(keyword)) return Clause();
  auto expr = parse_expression(ctx);
  if (!expr) return make_err(std::move(expr).error());
  return Clause(std::move(expr).value());
}

ParseResult<AssertStatement> parse_assert_statement(ParsingContext& ctx) {
  if (auto assert_token = ctx.stream.expect_kind(Kind::Assert); !assert_token) {
    return make_err(std::move(assert_token).error());
  }
  auto condition = parse_expression(ctx);
  if (!condition) return make_err(std::move(condition).error());
  auto report = parse_optional_clause(ctx, Kind::Report);
  if (!report) return make_err(std::move(report).error());
  // Tried after report, so a report clause written behind severity is not read here and meets the
  // semicolon check instead.
  auto severity = parse_optional_clause(ctx, Kind::Severity);
  if (!severity) return make_err(std::move(severity).error());
  ctx.expect_semicolon();
  return AssertStatement{std::move(condition).value(), std::move(report).value(), std::move(severity).value()};
}

}  // namespace zevrik

/// @file aggregate_test.cpp
/// @brief Parenthesised expressions, aggregates and choices, with the two differently
/// ordered three-kind messages and "Expected '=>'" at the token itself.
#include "syntax/aggregate.h"

#include <string>

#include <gtest/gtest.h>

#include "syntax/expression.h"
#include "syntax/parse_helpers.h"

namespace zevrik {
namespace {

using test_helpers::after;
using test_helpers::parse_with;
using test_helpers::range_of;

/// Element kinds of an aggregate, "P" positional and "N<k>" named with k choices whose
/// variants are E (expression), R (discrete range) and O (others).
std::string elements(const Aggregate& aggregate) {
  std::string out;
  for (const auto& element : aggregate) {
    if (!out.empty()) out += ' ';
    if (element.item.as_positional() != nullptr) {
      out += 'P';
      continue;
    }
    out += 'N';
    for (const auto& choice : element.item.as_named()->choices) out += "ERO"[choice.item.value.index()];
  }
  return out;
}

struct AggregateCase {
  std::string_view code;
  std::string_view elements;  // empty: a parenthesised expression
  std::string_view printed;
};

TEST(AggregateParse, ParenthesisedExpressionsAndAggregates) {
  const AggregateCase cases[] = {
      {"(a)", "", "(a)"},
      {"((a))", "", "((a))"},
      {"(a, b)", "P P", "(a, b)"},
      {"(a => 1)", "NE", "(a => 1)"},
      {"(others => '0')", "NO", "(others => '0')"},
      {"(a | b => 1)", "NEE", "(a | b => 1)"},
      {"(0 to 3 => x)", "NR", "(0 to 3 => x)"},
      {"(7 downto 4 | 0 => x, others => y)", "NRE NO", "(7 downto 4 | 0 => x, others => y)"},
      {"(a => 1, b)", "NE P", "(a => 1, b)"},
      {"(others | a => 1)", "NOE", "(others | a => 1)"},
      {"((a, b), (c => d))", "P P", "((a, b), (c => d))"},
      {"(x'range => 0)", "NE", "(x'range => 0)"},
      // A later element read as positional turns into choices when "|", a range or "=>" follows.
      {"(a, b | c => 1)", "P NEE", "(a, b | c => 1)"},
      {"(a, 1 to 3 => x, y)", "P NR P", "(a, 1 to 3 => x, y)"},
      {"(x, 2 downto 0 | 5 => y)", "P NRE", "(x, 2 downto 0 | 5 => y)"},
      {"(a => 1, b => 2)", "NE NE", "(a => 1, b => 2)"},
  };
  for (const AggregateCase& c : cases) {
    auto p = parse_with(c.code, parse_expression);
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(p.vhdl(), c.printed) << c.code;
    EXPECT_TRUE(p.at_end()) << c.code;
    const Aggregate* aggregate = p.value().item.as_aggregate();
    if (c.elements.empty()) {
      EXPECT_EQ(p.value().item.value.index(), 7u) << c.code << " is not Parenthesized";
    } else {
      ASSERT_NE(aggregate, nullptr) << c.code;
      EXPECT_EQ(elements(*aggregate), c.elements) << c.code;
    }
    EXPECT_EQ(p.value().span, TokenSpan(0, p.tokens.size() - 1)) << c.code;
  }
}

TEST(AggregateParse, ElementSpans) {
  // Tokens: ( a | b => 1 , 2 )  =  0 1 2 3 4 5 6 7 8
  auto p = parse_with("(a | b => 1, 2)", parse_expression);
  ASSERT_TRUE(p.ok());
  const Aggregate& aggregate = *p.value().item.as_aggregate();
  ASSERT_EQ(aggregate.size(), 2u);
  EXPECT_EQ(aggregate[0].span, TokenSpan(1, 5));
  EXPECT_EQ(aggregate[0].item.as_named()->choices[1].span, TokenSpan(3, 3));
  EXPECT_EQ(aggregate[1].span, TokenSpan(7, 7));

  auto range = parse_with("(1 to 3 => x)", parse_expression);
  const auto& choice = range.value().item.as_aggregate()->front().item.as_named()->choices.front();
  EXPECT_EQ(choice.span, TokenSpan(1, 3));

  auto inner = parse_with("(a + b)", parse_expression);
  EXPECT_EQ(std::get<ParenthesizedExpression>(inner.value().item.value).expr->span, TokenSpan(1, 3));
}

TEST(AggregateParse, AggregateTargets) {
  auto empty = parse_with("( ) <=", parse_aggregate);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value().item.empty());
  EXPECT_EQ(empty.value().span, TokenSpan(0, 1));
  EXPECT_EQ(empty.cursor_text(), "<=");

  // Through parse_aggregate one element is an aggregate, never a parenthesised expression.
  auto one = parse_with("(a)", parse_aggregate);
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(elements(one.value().item), "P");

  auto named = parse_with("(a, b => c)", parse_aggregate);
  ASSERT_TRUE(named.ok());
  EXPECT_EQ(elements(named.value().item), "P NE");

  auto no_par = parse_with("a", parse_aggregate);
  ASSERT_FALSE(no_par.ok());
  EXPECT_EQ(no_par.error().message, "Expected '('");

  // In an expression "( )" is no aggregate.
  auto expr = parse_with("( )", parse_expression);
  ASSERT_FALSE(expr.ok());
  EXPECT_EQ(expr.error().message, "Expected {expression}");
}

struct AggregateErrorCase {
  std::string_view code;
  std::string_view message;
  std::string_view at;        // the text covered
  std::size_t at_nth;         // which occurrence of `at`
  std::string_view cursor;    // where parse_expression_with_precedence left the cursor
};

TEST(AggregateErrors, MessagesPositionsAndCursors) {
  const AggregateErrorCase cases[] = {
      // After the first element of a parenthesis.
      {"(a b)", "Expected ',', '=>' or ')'", "b", 0, "b"},
      // In the aggregate loop: the same situation, the kinds in another order.
      {"(a, b c)", "Expected ')', ',' or '=>'", "c", 0, "c"},
      {"(a => x b)", "Expected ')' or ','", "b", 0, "b"},
      // "=>" missing after choices that cannot stand alone: at the token itself, consumed.
      {"(others)", "Expected '=>'", ")", 0, ""},
      {"(a | b, c)", "Expected '=>'", ",", 0, "c"},
      {"(1 to 3, c)", "Expected '=>'", ",", 0, "c"},
      {"(a, others)", "Expected '=>'", ")", 0, ""},
      {"(a, b | c, d)", "Expected '=>'", ",", 1, "d"},
      {"(a, 1 to 3)", "Expected '=>'", ")", 0, ""},
      // Failing sub-expressions.
      {"(a => ;)", "Expected {expression}", ";", 0, ";"},
      {"(1 to ;)", "Expected {expression}", ";", 0, ";"},
      {"(a, ;)", "Expected {expression}", ";", 0, ";"},
      {"(a | ;)", "Expected {expression}", ";", 0, ";"},
      {"(a, b | ;)", "Expected {expression}", ";", 0, ";"},
      {"(a, 1 to ;)", "Expected {expression}", ";", 0, ";"},
      {"(a, b => ;)", "Expected {expression}", ";", 0, ";"},
      {"(a", "Unexpected EOF", "", 0, ""},
      {"(a =>", "Unexpected EOF", "", 0, ""},
      {"(a => 1", "Unexpected EOF", "", 0, ""},
      {"(a, b", "Unexpected EOF", "", 0, ""},
  };
  for (const AggregateErrorCase& c : cases) {
    auto p = parse_with(c.code, [](ParsingContext& ctx) { return parse_expression_with_precedence(ctx, 0); });
    ASSERT_FALSE(p.ok()) << c.code;
    EXPECT_EQ(p.error().message, c.message) << c.code;
    EXPECT_EQ(p.error().code, ErrorCode::SyntaxError);
    if (!c.at.empty()) {
      EXPECT_EQ(p.error().pos.range, range_of(c.code, c.at, c.at_nth)) << c.code;
    }
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
    EXPECT_TRUE(p.diagnostics.empty());
  }
}

TEST(AggregateErrors, TokenOnALaterLineIsReportedAfterThePreviousOne) {
  const std::string_view code = "(a\n   b)";
  auto p = parse_with(code, parse_expression);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().message, "Expected ',', '=>' or ')'");
  EXPECT_EQ(p.error().pos.range, after(code, "a"));
  EXPECT_EQ(p.cursor, 0u);  // parse_expression puts it back
}

TEST(Choices, ListsAndTheirCursors) {
  auto list = parse_with("others | a | 1 to 2 =>", parse_choices);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list.value().size(), 3u);
  EXPECT_TRUE(list.value()[0].item.is_others());
  EXPECT_EQ(list.value()[2].item.value.index(), 1u);
  EXPECT_EQ(list.cursor_text(), "=>");

  // A failing choice expression goes back to the start of that choice.
  auto bad = parse_with("a | + ;", parse_choices);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "Expected {expression}");
  EXPECT_EQ(bad.cursor_text(), "+");

  // A failing right bound goes back to just after "to".
  auto range = parse_with("1 to ;", parse_choices);
  ASSERT_FALSE(range.ok());
  EXPECT_EQ(range.error().message, "Expected {expression}");
  EXPECT_EQ(range.error().pos.range, range_of(range.code, ";"));
  EXPECT_EQ(range.cursor_text(), ";");

  auto eof = parse_with("", parse_choices);
  ASSERT_FALSE(eof.ok());
  EXPECT_EQ(eof.error().message, "Unexpected EOF");
}

}  // namespace
}  // namespace zevrik

/// @file assertion_test.cpp
/// @brief Assertions with their report and severity clauses, and optional clauses.
#include "syntax/assertion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/outline.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::parse_with;
using test_helpers::StatementOutliner;

// One input for parse_assert_statement with the state expected afterwards; a row whose outline is
// filled may still list diagnostics, because a missing ';' is reported without losing the
// statement.
struct AssertCase {
  std::string_view code;
  std::string_view outline;  // "" when the assertion fails
  // Text at the cursor after parsing, "" at the end of input: "assert a:" ends there, past the
  // ':', while a stray "report" stays unread.
  std::string_view cursor;
  std::vector<ExpectedDiagnostic> diagnostics = {};
};

TEST(AssertStatement, ClausesAndTheirOrder) {
  const AssertCase cases[] = {
      {"assert a;", "assert a", ""},
      {"assert a = b report \"m\";", "assert a = b report \"m\"", ""},
      {"assert a severity failure;", "assert a severity failure", ""},
      {"assert a report \"m\" & x severity warning;", "assert a report \"m\" & x severity warning", ""},
      // severity before report: the assertion ends and "report" is left.
      {"assert a severity error report \"m\";", "assert a severity error", "report", {{"Expected ';'", "report"}}},
      {"assert a severity error\nreport \"m\";",
       "assert a severity error",
       "report",
       {{"Expected ';'", "error", 0, true}}},
      {"assert a:", "assert a", "", {{"Expected ';'", ":"}}},
      {"assert a", "assert a", "", {{"Unexpected EOF, when expecting ';'", ""}}},
      {"assert ;", "", ";", {{"Expected {expression}", ";"}}},
      {"assert a report ;", "", ";", {{"Expected {expression}", ";"}}},
      {"assert a severity", "", "", {{"Unexpected EOF", ""}}},
  };
  for (const AssertCase& c : cases) {
    auto p = parse_with(c.code, parse_assert_statement);
    // Diagnostics and cursor are compared before the outcome is known, so rows that fail to parse
    // are checked for them too.
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
    if (c.outline.empty()) {
      EXPECT_FALSE(p.ok()) << c.code;
      continue;
    }
    // A failure here leaves the whole test, so the rows after it do not run.
    ASSERT_TRUE(p.ok()) << c.code;
    EXPECT_EQ(StatementOutliner{}(p.value()), c.outline) << c.code;
  }
}

TEST(OptionalClause, PresentAbsentAndBroken) {
  // Binds the keyword, giving parse_with a callable that takes only the context.
  auto until = [](ParsingContext& ctx) { return parse_optional_clause(ctx, Kind::Until); };
  auto present = parse_with("until a and b;", until);
  ASSERT_TRUE(present.ok());
  // Two layers: ok() says nothing went wrong, has_value() says the clause was there.
  ASSERT_TRUE(present.value().has_value());
  EXPECT_EQ(to_vhdl(*present.value()), "a and b");
  EXPECT_EQ(present.cursor_text(), ";");

  // Another keyword and empty input both count as absence, a success that consumes nothing.
  for (std::string_view code : {"for 1 ns;", ""}) {
    auto absent = parse_with(code, until);
    ASSERT_TRUE(absent.ok());
    EXPECT_FALSE(absent.value().has_value());
    EXPECT_EQ(absent.cursor, 0u);
  }

  // Once the keyword has been read the expression is mandatory, so this is an error and not an
  // absent clause.
  auto broken = parse_with("until ;", until);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().message, "Expected {expression}");
}

}  // namespace
}  // namespace zevrik

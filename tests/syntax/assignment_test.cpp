/// @file assignment_test.cpp
/// @brief Statements that start with a target: procedure calls, variable, signal, force and
/// release assignments in their simple, conditional and selected forms.
#include "syntax/assignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/outline.h"
#include "syntax/sequential_statement.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::outline;
using test_helpers::parse_with;
using test_helpers::span_text;

// Feeds short VHDL snippets through parse_sequential_statement and compares the resulting tree,
// the reported problems and the place where the parser stops. The first table holds statements
// that must yield a tree, some of them with a reported problem, and the second holds statements
// that must fail. Both tables go through this one helper, so success and failure rows see the same
// entry point. The last test opens the tree itself to check token spans, which the outline text
// does not show.
auto statement(std::string_view code) {
  return parse_with(code, [](ParsingContext& ctx) { return parse_sequential_statement(ctx, std::nullopt); });
}

// One table row. Rows are brace-initialised in member order, so a row that stops early expects no
// diagnostics and an empty cursor. The error table checks neither the outline nor the cursor, only
// the failure and its diagnostics.
struct AssignmentCase {
  std::string_view code;
  std::string_view outline;  // "" when the statement fails
  std::vector<ExpectedDiagnostic> diagnostics = {};
  // Text of the next unread token. The empty default expects the whole snippet to be consumed,
  // including its closing ";".
  std::string_view cursor = "";
};

// The outline is rebuilt from the tree, so a part that the parser drops or puts in the wrong form
// shows up as a text difference.
TEST(Assignment, SimpleConditionalAndSelectedForms) {
  // The last three rows show the two kinds of recovery. In "v := 1:" the stray ":" stands where
  // ";" belongs and is consumed, so the cursor is empty; its index is 1 because the ":" inside
  // ":=" is occurrence 0. In "v := a\nw := 2;" the next token is on another line, so the message
  // points just after "a" and "w" stays unread for the next statement.
  const AssignmentCase cases[] = {
      // Procedure calls.
      {"p;", "call p"},
      {"work.pkg.p;", "call work.pkg.p"},
      {"p(1, a => 2);", "call p(1, a => 2)"},
      // Variable assignments.
      {"v := 1;", "v := 1"},
      {"v(3 downto 0) := x\"a\";", "v(3 downto 0) := x\"a\""},
      {"(a, b) := t;", "(a, b) := t"},
      {"v := a when c else b;", "v := a when c else b"},
      {"v := a when c else b when d else e;", "v := a when c else b when d else e"},
      {"v := a when c;", "v := a when c"},
      {"with s select v := a when 1, b when others;", "with s select v := a when 1, b when others"},
      {"with s select (a, b) := t when others;", "with s select (a, b) := t when others"},
      // Signal assignments with waveforms and delay mechanisms.
      {"s <= '1';", "s <= '1'"},
      {"s <= a after 1 ns, b after 2 ns;", "s <= a after 1 ns, b after 2 ns"},
      {"s <= transport a after 1 ns;", "s <= transport a after 1 ns"},
      {"s <= reject 1 ns inertial a;", "s <= reject 1 ns inertial a"},
      {"s <= inertial a when c else unaffected;", "s <= inertial a when c else unaffected"},
      {"s <= a when c else b when d;", "s <= a when c else b when d"},
      {"with sel select s <= transport a when \"00\" | \"01\", b when others;",
       "with sel select s <= transport a when \"00\" | \"01\", b when others"},
      {"<< signal .top.s : bit >> <= '1';", "<< signal .top.s : bit >> <= '1'"},
      // Force and release.
      {"s <= force '1';", "s <= force '1'"},
      {"s <= force in a;", "s <= force in a"},
      {"s <= force out a when c else b;", "s <= force out a when c else b"},
      {"s <= release;", "s <= release"},
      {"s <= release out;", "s <= release out"},
      {"with sel select s <= force in a when '0', b when others;",
       "with sel select s <= force in a when '0', b when others"},
      // A simple right-hand side survives a missing ";".
      {"v := 1:", "v := 1", {{"Expected ';' or 'when'", ":", 1}}},
      {"v := a\nw := 2;", "v := a", {{"Expected ';' or 'when'", "a", 0, true}}, "w"},
      {"s <= release\nnull;", "s <= release", {{"Expected ';'", "release", 0, true}}, "null"},
  };
  for (const AssignmentCase& c : cases) {
    auto p = statement(c.code);
    // Compared before the success check, so when a row fails to parse, its unexpected error is
    // reported too. The error of a failed parse is part of this list, as the error table relies
    // on.
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    // Reading value() needs a successful parse, so a failing row ends the whole test here and
    // later rows do not run.
    ASSERT_TRUE(p.ok()) << c.code;
    EXPECT_EQ(outline(p.value()), c.outline) << c.code;
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
  }
}

// A missing ";" is tolerated only after a simple right-hand side: "s <= a when c else b" followed
// by a new line fails, while the table above keeps "v := a". The end of input is not tolerated
// even there, so "s <= release" alone fails. A selected assignment accepts force but not release,
// which is then read as the start of an expression.
TEST(Assignment, Errors) {
  const AssignmentCase cases[] = {
      {"(a, b);", "", {{"Expected procedure call, got aggregate", "(a, b)"}}},
      {"a b;", "", {{"Expected ':=', '<=' or ';'", "b"}}},
      {"s <= ;", "", {{"Expected {expression}", ";"}}},
      {"s <= a when c\nnull;", "", {{"Expected ';' or 'else'", "c", 0, true}}},
      {"s <= a when c else b\nnull;", "", {{"Expected ';' or 'when'", "b", 0, true}}},
      {"s <= a when c else;", "", {{"Expected {expression}", ";"}}},
      {"s <= a when ;", "", {{"Expected {expression}", ";"}}},
      {"with s select x <= a when '0' b when '1';", "", {{"Expected ',' or ';'", "b"}}},
      {"with s select x <= a 1;", "", {{"Expected 'when'", "1"}}},
      {"with s x <= a when others;", "", {{"Expected 'select'", "x"}}},
      {"with s select x a;", "", {{"Expected ':=' or '<='", "a"}}},
      {"with s select x <= release;", "", {{"Expected {expression}", "release"}}},
      {"with s select ?? x <= a when others;",
       "",
       {{"Expected '{identifier}', '{character}', '{string}' or 'all'", "??"}}},
      {"with s select x <= a when others", "", {{"Unexpected EOF", ""}}},
      {"s <= release", "", {{"Unexpected EOF", ""}}},
      {"s <= force", "", {{"Unexpected EOF", ""}}},
      {"s <=", "", {{"Unexpected EOF", ""}}},
      {"s", "", {{"Unexpected EOF", ""}}},
  };
  for (const AssignmentCase& c : cases) {
    auto p = statement(c.code);
    // A non-fatal check, since the diagnostics below can be compared whether or not the parse
    // failed.
    EXPECT_FALSE(p.ok()) << c.code;
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
  }
}

TEST(Assignment, TokensAndSpansOfTheParts) {
  auto cond = statement("s <= a when c else b;");
  ASSERT_TRUE(cond.ok());
  const auto& assignment = get_node<SignalAssignment>(cond.value().value);
  const auto* values = assignment.right_hand_side.as_conditional();
  // as_conditional() gives a null pointer for the other right-hand side forms, so this must stop
  // the test before the pointer is used.
  ASSERT_NE(values, nullptr);
  ASSERT_TRUE(values->else_value.has_value());
  // The tree stores only the index of the "else" token; a one-token span turns it back into source
  // text.
  EXPECT_EQ(span_text(cond, TokenSpan::single(values->else_value->else_token)), "else");
  EXPECT_EQ(span_text(cond, assignment.target.span), "s");

  auto sel = statement("with s select x <= a when 1 | 2, b when others;");
  ASSERT_TRUE(sel.ok());
  const auto* selected = get_node<SignalAssignment>(sel.value().value).right_hand_side.as_selected();
  ASSERT_NE(selected, nullptr);
  ASSERT_EQ(selected->alternatives.size(), 2u);
  // A span runs from the value to the last choice. The "," between alternatives belongs to neither
  // of them.
  EXPECT_EQ(span_text(sel, selected->alternatives[0].span), "a when 1 | 2");
  EXPECT_EQ(span_text(sel, selected->alternatives[1].span), "b when others");

  auto release = statement("s(0) <= release in;");
  ASSERT_TRUE(release.ok());
  // A release keeps the span of the whole statement, from the target to the ";" inclusive.
  EXPECT_EQ(span_text(release, std::get<SignalReleaseAssignment>(release.value().value).span), "s(0) <= release in;");

  auto call = statement("p(1);");
  ASSERT_TRUE(call.ok());
  const auto& procedure = std::get<WithTokenSpan<CallOrIndexed>>(call.value().value);
  // The span of a call covers the call alone and stops before the ";", unlike the release above.
  EXPECT_EQ(span_text(call, procedure.span), "p(1)");
  EXPECT_EQ(procedure.item.parameters.size(), 1u);
  auto bare = statement("p;");
  ASSERT_TRUE(bare.ok());
  // A bare name becomes a call with an empty parameter list, so code that reads calls needs no
  // separate case for it.
  EXPECT_TRUE(std::get<WithTokenSpan<CallOrIndexed>>(bare.value().value).item.parameters.empty());
}

}  // namespace
}  // namespace zevrik

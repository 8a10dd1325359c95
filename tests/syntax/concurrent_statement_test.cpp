/// @file concurrent_statement_test.cpp
/// @brief Concurrent statement lists and their dispatch: labels, every statement kind, the
/// fourteen-kind message, recovery after a broken statement and hostile nesting.
#include "syntax/concurrent_statement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/large_stack.h"
#include "syntax/concurrent_outline.h"
#include "syntax/nesting.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::outline;
using test_helpers::parse_with;
using test_helpers::span_text;

// Feeds token lists to parse_concurrent_statements and compares a rendered outline and the
// reported diagnostics with expected text. Table rows run through check_list, which reads an empty
// outline as "the list must fail". The later tests look at the tree itself for labels, spans,
// parameter lists and the nesting limit. The message below is shared by the rows in which a token
// starts no statement, so a change to the accepted starting words is made here once.
constexpr const char* kExpected14 =
    "Expected 'block', 'process', 'component', 'configuration', 'entity', 'for', 'if', 'case', 'assert', "
    "'postponed', 'with', '{identifier}', '<<' or '('";

// A list that parses but holds no statements is written "[]", which keeps it apart from the empty
// outline of a failed list. Diagnostics default to none, so a row without them also demands that
// nothing is reported.
struct ListCase {
  std::string_view code;
  std::string_view outline;  // "" when the list fails
  std::vector<ExpectedDiagnostic> diagnostics = {};
};

// Diagnostics are compared before the outcome because a failing list can carry earlier errors too:
// "lbl : 42" expects the complaint about 42 and then the end-of-input error.
void check_list(const ListCase& c) {
  auto p = parse_with(c.code, parse_concurrent_statements);
  expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
  if (c.outline.empty()) {
    EXPECT_FALSE(p.ok()) << c.code;
    return;
  }
  // The assertion leaves this helper before value() is read from a failed parse. It returns from
  // check_list alone, so the calling loop still goes on to the next row.
  ASSERT_TRUE(p.ok()) << c.code;
  EXPECT_EQ(outline(p.value()), c.outline) << c.code;
}

// The expected text is normalised rather than copied. A bare call gains the word "call", "u4 :
// counter" gains "component", and the second "postponed" before the closing "process" disappears.
TEST(ConcurrentStatements, EveryKindThroughTheDispatch) {
  const ListCase cases[] = {
      {"end", "[]"},
      {"foo; foo(1) <= x; end", "[call foo; foo(1) <= x]"},
      {"p: process begin end process p; b: block begin end block; end",
       "[p: process [] begin [] end process; b: block [] begin [] end block]"},
      {"assert a report \"m\"; l: assert b severity note; end", "[assert a report \"m\"; l: assert b severity note]"},
      {"postponed foo; postponed foo(1, 2); postponed assert c; end",
       "[postponed call foo; postponed call foo(1, 2); postponed assert c]"},
      {"postponed process begin end postponed process; end", "[postponed process [] begin [] end process]"},
      {"with sel select s <= a when '0', b when others; postponed with s select t <= x when others; end",
       "[with sel select s <= a when '0', b when others; postponed with s select t <= x when others]"},
      {"u1 : component counter port map (clk => clk, q => open); end",
       "[u1: component counter port map (clk => clk, q => open)]"},
      {"u2 : entity work.counter(rtl) generic map (width => 8) port map (clk, q); u3 : entity work.counter; end",
       "[u2: entity work.counter(rtl) generic map (width => 8) port map (clk, q); u3: entity work.counter]"},
      {"u3 : configuration work.cfg; end", "[u3: configuration work.cfg]"},
      {"u4 : counter port map (clk); u5 : lib.pkg.counter generic map (8); end",
       "[u4: component counter port map (clk); u5: component lib.pkg.counter generic map (8)]"},
      {"g: for i in 0 to 3 generate end generate; h: if c generate end generate; k: case x generate when others => "
       "end generate; end",
       "[g: for i in 0 to 3 generate [] end generate; h: if c generate [] end generate; k: case x generate when "
       "others => [] end generate]"},
      {"(a, b) <= c; l: (a, b) <= c; end", "[(a, b) <= c; l: (a, b) <= c]"},
      {"<<signal .tb.dut.s : bit>> <= '1'; end", "[<< signal .tb.dut.s : bit >> <= '1']"},
      // Every closing word ends a list and stays.
      {"foo; else", "[call foo]"},
      {"foo; elsif", "[call foo]"},
      {"foo; when", "[call foo]"},
  };
  for (const ListCase& c : cases) check_list(c);
}

TEST(ConcurrentStatements, ErrorsAndRecovery) {
  // A diagnostic names its message, the source text it points at, which occurrence of that text
  // counting from zero, and whether it sits at the end of that text. "s = a" is reported on "=",
  // but with a line break before "=" the report moves to the end of "s". Recovery can yield two
  // reports for one token: in "x <= 1 2 block" the assignment is kept, 2 is reported as a missing
  // ";", and then again as a token that starts no statement.
  const ListCase cases[] = {
      {"lbl : 42; foo; end", "[call foo]", {{kExpected14, "42"}}},
      {"; foo; end", "[call foo]", {{kExpected14, ";"}}},
      // The label is dropped; the process after the broken name is parsed unlabelled.
      {"a.b : process begin end process; end", "[process [] begin [] end process]",
       {{"Expected simple name", "a.b"}}},
      {"x <= ; y <= a; end", "[y <= a]", {{"Expected {expression}", ";"}}},
      // After postponed a name followed by neither "<=" nor ";" is read as a call up to the
      // token that starts nothing.
      {"postponed s := a; foo; end", "[postponed call s; call foo]",
       {{"Expected ';'", ":="}, {kExpected14, ":="}}},
      {"postponed (a, b); end", "[]", {{"Expected '<='", ";"}}},
      {"u1 : work.counter(rtl) port map (x); end", "[]", {{"Expected selected name", "work.counter(rtl)"}}},
      {"u4 : counter(1) port map (clk); end", "[]", {{"Expected selected name", "counter(1)"}}},
      {"(a, b); end", "[]", {{"Expected procedure call, got aggregate", "(a, b)"}}},
      {"<<signal .tb.dut.s : bit>>; end", "[]", {{"Expected '<='", ";"}}},
      {"s = a; end", "[]", {{"Expected '<=' or ';'", "="}}},
      {"s\n= a; end", "[]", {{"Expected '<=' or ';'", "s", 0, true}}},
      {"s <= transport guarded a; end", "[]", {{"Expected {expression}", "guarded"}}},
      {"with sel select ?? s <= a when others; end", "[]",
       {{"Expected '{identifier}', '{character}', '{string}' or 'all'", "??"}}},
      // Only the port map is read; the generic map after it starts nothing.
      {"u5 : entity work.e port map (a) generic map (b); end", "[u5: entity work.e port map (a)]",
       {{"Expected ';'", "generic"}, {kExpected14, "generic"}}},
      {"u : entity work.e generic (x); end", "[]", {{"Expected 'map'", "("}}},
      {"u : entity work.e generic map (); end", "[u: entity work.e generic map ()]",
       {{"Association list cannot be empty", "()"}}},
      {"u6 : entity work.e (rtl generic map (x => 1); end", "[]", {{"Expected ')'", "generic"}}},
      // Recovery stops in front of block, process and assert without consuming them.
      {"lbl : 42 process begin end process; end", "[process [] begin [] end process]", {{kExpected14, "42"}}},
      {"x <= 1 2 block begin end block; end", "[x <= 1; block [] begin [] end block]",
       {{"Expected ';' or 'when'", "2"}, {kExpected14, "2"}}},
      {"lbl : 42 assert c; end", "[assert c]", {{kExpected14, "42"}}},
      // The end of the tokens fails the list, also while skipping; pushed errors stay.
      {"foo;", "", {{"Unexpected EOF", ""}}},
      {"lbl :", "", {{"Unexpected EOF", ""}, {"Unexpected EOF", ""}}},
      {"lbl : 42", "", {{kExpected14, "42"}, {"Unexpected EOF", ""}}},
  };
  for (const ListCase& c : cases) check_list(c);
}

// The label is stored beside the statement and not inside its span: the first span starts at
// "process", yet it includes the repeated closing "lbl" and the semicolon.
TEST(ConcurrentStatements, LabelsAndSpans) {
  const std::string_view code = "lbl : process begin end process lbl; foo(1); end";
  auto p = parse_with(code, parse_concurrent_statements);
  ASSERT_TRUE(p.ok()) << test_helpers::describe(p.diagnostics);
  ASSERT_EQ(p.value().size(), 2u);
  const LabeledConcurrentStatement& first = p.value()[0];
  // The label is optional, so its presence is asserted before it is dereferenced on the next line.
  ASSERT_TRUE(first.label);
  EXPECT_EQ(first.label->item.to_string(), "lbl");
  // Parsing leaves the declaration link of a labelled statement unset.
  EXPECT_FALSE(first.decl.is_set());
  EXPECT_EQ(span_text(p, first.statement.span), "process begin end process lbl;");
  EXPECT_FALSE(p.value()[1].label);
  EXPECT_EQ(span_text(p, p.value()[1].statement.span), "foo(1);");
  // The closing word is left unread, so the cursor still stands on "end" for whoever parses the
  // enclosing construct.
  EXPECT_EQ(p.cursor_text(), "end");
}

TEST(ConcurrentStatements, CallsKeepOrBuildTheirParameterList) {
  auto p = parse_with("foo; pkg.foo(x => 1, 2); end", parse_concurrent_statements);
  ASSERT_TRUE(p.ok());
  // A name without parentheses parses as a call as well; its parameter list exists but is empty.
  const auto& bare = get_node<ConcurrentProcedureCall>(p.value()[0].statement.item.value);
  EXPECT_EQ(to_vhdl(bare.call.item.name), "foo");
  EXPECT_TRUE(bare.call.item.parameters.empty());
  const auto& with_args = get_node<ConcurrentProcedureCall>(p.value()[1].statement.item.value);
  EXPECT_EQ(to_vhdl(with_args.call.item.name), "pkg.foo");
  // Named and positional associations count alike: "x => 1" and "2" make two parameters.
  EXPECT_EQ(with_args.call.item.parameters.size(), 2u);
  // The call span stops at the closing parenthesis, whereas the statement span in the previous
  // test runs on through the semicolon.
  EXPECT_EQ(span_text(p, with_args.call.span), "pkg.foo(x => 1, 2)");
}

TEST(ConcurrentStatements, DeepNestingIsBoundedByTheGuard) {
  // Blocks in blocks far beyond any real design: one error, no stack overflow.
  std::string code;
  // Ten levels above the limit cross it whatever value the constant has, so the test need not
  // change when the limit does.
  const std::size_t depth = kMaxNestingDepth + 10;
  for (std::size_t i = 0; i < depth; ++i) code += "b: block begin ";
  // Each opened block gets its own "end block;", so the text is balanced and its depth is what
  // sets it apart from an ordinary list.
  for (std::size_t i = 0; i < depth; ++i) code += "end block; ";
  code += "end";
  // The parse result is created and destroyed inside the callback, so both the recursive descent
  // and the release of the tree happen within run_with_large_stack.
  run_with_large_stack([&] {
    auto p = parse_with(code, parse_concurrent_statements);
    bool found = false;
    // One nesting error anywhere among the diagnostics is enough; others may stand before or after
    // it.
    for (const Diagnostic& d : all_diagnostics(p)) found = found || is_nesting_error(d);
    EXPECT_TRUE(found);
  });
}

}  // namespace
}  // namespace zevrik

/// @file sequential_statement_test.cpp
/// @brief Sequential statement lists: labels, every statement form through the dispatch,
/// the sixteen-kind message, recovery to the next closing word, and hostile nesting.
#include "syntax/sequential_statement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/large_stack.h"
#include "syntax/nesting.h"
#include "syntax/outline.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::outline;
using test_helpers::parse_with;
using test_helpers::span_text;

constexpr const char* kExpected16 =
    "Expected 'wait', 'assert', 'report', 'if', 'case', 'for', 'loop', 'while', 'next', 'exit', 'return', 'null', "
    "'with', '{identifier}', '(' or '<<'";

auto statements(std::string_view code, VhdlStandard standard = VhdlStandard::VHDL2008) {
  return parse_with(code, parse_sequential_statements, standard);
}

struct ListCase {
  std::string_view code;
  std::string_view outline;
  std::vector<ExpectedDiagnostic> diagnostics = {};
};

TEST(SequentialStatements, EveryFormWithItsLabel) {
  const ListCase cases[] = {
      {"end", "[]"},
      {"wait; end", "[wait]"},
      {"wait on a, b until c = '1' for 10 ns; end", "[wait on a, b until c = '1' for 10 ns]"},
      {"wait until rising_edge(clk); wait for 1 ns; end", "[wait until rising_edge(clk); wait for 1 ns]"},
      {"assert a report \"m\" severity error; end", "[assert a report \"m\" severity error]"},
      {"report \"m\"; report \"n\" severity note; end", "[report \"m\"; report \"n\" severity note]"},
      {"v := 1; s <= '1'; p(1, 2); q; end", "[v := 1; s <= '1'; call p(1, 2); call q]"},
      {"(a, b) := t; << signal .top.s : bit >> <= '1'; end", "[(a, b) := t; << signal .top.s : bit >> <= '1']"},
      {"with sel select s <= a when '0', b when others; end", "[with sel select s <= a when '0', b when others]"},
      {"if c then null; end if; end", "[if c then [null] end if]"},
      {"case x is when others => null; end case; end", "[case x is when others => [null] end case]"},
      {"loop exit; end loop; while c loop next; end loop; for i in 0 to 3 loop end loop; end",
       "[loop [exit] end loop; while c loop [next] end loop; for i in 0 to 3 loop [] end loop]"},
      {"next l when c; exit l; exit when c; return; return x + 1; null; end",
       "[next l when c; exit l; exit when c; return; return x + 1; null]"},
      // Labels, also on statements that start with "(", "<<" or an identifier.
      {"l1: wait; l2: v := 1; l3: (a, b) := t; l4: << signal .s : bit >> <= '0'; l5: p; end",
       "[l1: wait; l2: v := 1; l3: (a, b) := t; l4: << signal .s : bit >> <= '0'; l5: call p]"},
      // The list stops at every closing word and leaves it.
      {"null; else", "[null]"},
      {"null; elsif", "[null]"},
      {"null; when", "[null]"},
      // Missing semicolons are reported and the statement stays.
      {"null\nwait; end", "[null; wait]", {{"Expected ';'", "null", 0, true}}},
      {"exit 1; end", "[exit]", {{"Expected ';'", "1"}, {kExpected16, "1"}}},
  };
  for (const ListCase& c : cases) {
    auto p = statements(c.code);
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(outline(p.value()), c.outline) << c.code;
    expect_diagnostics(c.code, p.diagnostics, c.diagnostics);
  }
}

TEST(SequentialStatements, RecoveryReportsOnceAndSkipsToTheNextClosingWord) {
  const ListCase cases[] = {
      // The sixteen-kind message sits at the offending token itself, also on a later line.
      {"null;\n; wait; end", "[null]", {{kExpected16, ";", 1}}},
      {"block; end", "[]", {{kExpected16, "block"}}},
      {"process begin end process; end", "[]", {{kExpected16, "process"}}},
      {"1 := 2; end", "[]", {{kExpected16, "1"}}},
      {"+ a; end", "[]", {{kExpected16, "+"}}},
      // A failing statement loses everything up to the next end, else, elsif or when.
      {"null; x y; null; wait; end", "[null]", {{"Expected ':=', '<=' or ';'", "y"}}},
      {"a.b: null; end", "[]", {{"Expected simple name", "a.b"}}},
      // The skip does not count nesting: an inner if's end closes this list.
      {"x y; if c then null; end if; end", "[]", {{"Expected ':=', '<=' or ';'", "y"}}},
      // Clauses in the wrong order: the wait ends early and the rest fails.
      {"wait for 1 ns until c; end", "[wait for 1 ns]", {{"Expected ';'", "until"}, {kExpected16, "until"}}},
  };
  for (const ListCase& c : cases) {
    auto p = statements(c.code);
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(outline(p.value()), c.outline) << c.code;
    expect_diagnostics(c.code, p.diagnostics, c.diagnostics);
    EXPECT_FALSE(p.at_end()) << c.code;
  }
}

TEST(SequentialStatements, TheEndOfTheTokensFailsTheList) {
  const ListCase cases[] = {
      {"null;", "", {{"Unexpected EOF", ""}}},
      {"", "", {{"Unexpected EOF", ""}}},
      // After a recovery skip that runs off the end, the statement's error comes first.
      {"x y", "", {{"Expected ':=', '<=' or ';'", "y"}, {"Unexpected EOF", ""}}},
      {"wait", "", {{"Unexpected EOF, when expecting ';'", ""}, {"Unexpected EOF", ""}}},
  };
  for (const ListCase& c : cases) {
    auto p = statements(c.code);
    EXPECT_FALSE(p.ok()) << c.code;
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
  }
}

TEST(SequentialStatements, LabelsAndSpans) {
  auto p = statements("lbl : v := 1; s <= a after 1 ns\nend");
  ASSERT_TRUE(p.ok());
  const SequentialStatements& list = p.value();
  ASSERT_EQ(list.size(), 2u);
  ASSERT_TRUE(list[0].label.has_value());
  EXPECT_EQ(list[0].label->item.to_string(), "lbl");
  EXPECT_EQ(span_text(p, TokenSpan::single(list[0].label->token)), "lbl");
  EXPECT_FALSE(list[0].decl.is_set());
  // The span starts after the label's colon and ends at the semicolon, or the last token.
  EXPECT_EQ(span_text(p, list[0].statement.span), "v := 1;");
  EXPECT_EQ(span_text(p, list[1].statement.span), "s <= a after 1 ns");
  EXPECT_FALSE(list[1].label.has_value());
}

TEST(SequentialStatements, ForceAndReleaseNeedTheirReservedWords) {
  const std::string_view code = "s <= force x; s <= release; end";
  auto p2008 = statements(code, VhdlStandard::VHDL2008);
  ASSERT_TRUE(p2008.ok());
  EXPECT_EQ(outline(p2008.value()), "[s <= force x; s <= release]");
  EXPECT_TRUE(p2008.diagnostics.empty());

  // In 1993 the words are identifiers: "force" is the waveform and "x" a procedure call.
  auto p1993 = statements(code, VhdlStandard::VHDL1993);
  ASSERT_TRUE(p1993.ok());
  EXPECT_EQ(outline(p1993.value()), "[s <= force; call x; s <= release]");
  expect_diagnostics(code, p1993.diagnostics, {{"Expected ';' or 'when'", "x"}});
}

std::string nested_ifs(std::size_t depth) {
  std::string code;
  for (std::size_t i = 0; i < depth; ++i) code += "if c then ";
  code += "null;";
  for (std::size_t i = 0; i < depth; ++i) code += " end if;";
  return code + " end";
}

TEST(SequentialStatements, HostileNestingIsASyntaxErrorNotACrash) {
  const std::string inputs[] = {
      nested_ifs(10'000),
      [] {
        std::string code;
        for (int i = 0; i < 10'000; ++i) code += "loop case x is when 1 => ";
        return code;
      }(),
  };
  for (const std::string& code : inputs) {
    run_with_large_stack([&] {
      auto p = statements(code);
      bool reported = !p.ok() && p.error().message == "Maximum nesting depth exceeded";
      for (const Diagnostic& d : p.diagnostics) reported = reported || d.message == "Maximum nesting depth exceeded";
      EXPECT_TRUE(reported) << code.substr(0, 40);
    });
    EXPECT_EQ(NestingGuard::depth(), 0u);
  }
}

TEST(SequentialStatements, DeepButAllowedNestingParses) {
  const std::string code = nested_ifs(200);
  run_with_large_stack([&] {
    auto p = statements(code);
    ASSERT_TRUE(p.ok()) << p.error().message;
    EXPECT_TRUE(p.diagnostics.empty());
    EXPECT_EQ(p.cursor_text(), "end");
  });
}

}  // namespace
}  // namespace zevrik

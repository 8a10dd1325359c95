/// @file sequential_test.cpp
/// @brief Formatting of sequential statements: the statement list with labels and blank lines,
/// every statement kind and the nesting of if, case and loop bodies.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "formatting/formatter.h"
#include "syntax/parser.h"
#include "syntax/parse_helpers.h"
#include "format_helpers.h"
#include "syntax/sequential_statement.h"

namespace zevrik {
namespace {

using test_helpers::expect_golden_file;

/// Formats the sequential statements of a snippet; the list is closed by an `end` the snippet
/// does not show.
std::string format_statements(std::string_view code) {
  // The newline before the closing `end` keeps that word off the snippet's last line, so a snippet
  // ending in a line comment could not swallow it. The 2008 standard is needed because the tests
  // use `case?`, `force` and `release`, and conditional and selected variable assignments.
  return test_helpers::format_snippet(
      code, parse_sequential_statements,
      [](const Formatter& f, const auto& list, OutputBuffer& buffer) { f.format_sequential_statements(list, buffer); },
      "\nend", VhdlStandard::VHDL2008);
}

using test_helpers::describe;
using test_helpers::parse_with;

// One row of a table test. `expected` is compared as a whole, so it carries the four-space
// indentation of the statement list and no final newline.
struct Case {
  std::string_view code;
  std::string_view expected;
};

TEST(FormatSequential, OneLineStatements) {
  // Rows whose two strings differ only by the indentation check that well-spaced code is left as
  // it is. The others check normalisation: `v:=a+b*c;` gains spaces around its operators, `null ;`
  // loses the one before the semicolon, and `lbl : null;` keeps just the space after the colon.
  const Case cases[] = {
      {"wait;", "    wait;"},
      {"wait on a , b until c = '1' for 10 ns;", "    wait on a, b until c = '1' for 10 ns;"},
      {"wait for 5 ns;", "    wait for 5 ns;"},
      {"assert x report \"bad\" severity failure;", "    assert x report \"bad\" severity failure;"},
      {"report \"hi\";", "    report \"hi\";"},
      {"report \"hi\" severity note;", "    report \"hi\" severity note;"},
      {"v:=a+b*c;", "    v := a + b * c;"},
      {"v := a when c else b;", "    v := a when c else b;"},
      {"with s select v := a when '0', b when others;", "    with s select v := a when '0', b when others;"},
      {"s <= transport a after 1 ns;", "    s <= transport a after 1 ns;"},
      {"s <= a when c else unaffected;", "    s <= a when c else unaffected;"},
      {"with s select t <= a when '0' | '1', b when others;", "    with s select t <= a when '0' | '1', b when others;"},
      {"s <= force in a;", "    s <= force in a;"},
      {"s <= force a when c else b;", "    s <= force a when c else b;"},
      {"s <= release out;", "    s <= release out;"},
      {"s <= release;", "    s <= release;"},
      {"p(a, b => c);", "    p(a, b => c);"},
      {"p;", "    p;"},
      // A call of a whole name keeps the name's own parentheses and adds none.
      {"lbl : v(1 downto 0);", "    lbl: v(1 downto 0);"},
      {"x'image(v);", "    x'image(v);"},
      {"next;", "    next;"},
      {"next outer when i = 3;", "    next outer when i = 3;"},
      {"exit when done;", "    exit when done;"},
      {"return;", "    return;"},
      {"return a and b;", "    return a and b;"},
      {"null ;", "    null;"},
      {"lbl : null;", "    lbl: null;"},
  };
  // The streamed code names the failing row, and a failed expectation does not stop the loop, so
  // the later rows still run.
  for (const Case& c : cases) EXPECT_EQ(format_statements(c.code), c.expected) << c.code;
}

TEST(FormatSequential, BlankLinesBetweenStatementsAreKept) {
  // Two statements on one line are split, with no blank line put between them. The three newlines
  // after `b := 2;` make two blank lines, and both survive.
  EXPECT_EQ(format_statements("a := 1; b := 2;\n\n\nc := 3;"), "    a := 1;\n    b := 2;\n\n\n    c := 3;");
}

TEST(FormatSequential, IfStatements) {
  // Keywords come out in lower case. The `elsif` branch has no statements, so `else` follows it on
  // the next line with no blank line between.
  EXPECT_EQ(format_statements("IF a THEN x := 1; ELSIF b THEN ELSE x := 2; y := 3; END IF;"),
            "    if a then\n"
            "        x := 1;\n"
            "    elsif b then\n"
            "    else\n"
            "        x := 2;\n"
            "        y := 3;\n"
            "    end if;");
  // The label is kept at both ends; its colon moves up to the name.
  EXPECT_EQ(format_statements("chk : if a then end if chk;"), "    chk: if a then\n    end if chk;");
}

TEST(FormatSequential, CaseStatements) {
  // Alternatives stand one level inside the `case` and their statements one level further: columns
  // of 4, 8 and 12 spaces.
  EXPECT_EQ(format_statements("case s is when \"00\" | \"11\" => x := 1; when others => null; end case;"),
            "    case s is\n"
            "        when \"00\" | \"11\" =>\n"
            "            x := 1;\n"
            "        when others =>\n"
            "            null;\n"
            "    end case;");
  // The matching form joins `case ?` into `case?` at the opening and at the closing, where the
  // label still follows it. Empty alternatives leave just their `when` lines.
  EXPECT_EQ(format_statements("sel : case ? s is when \"1-\" => when others => end case ? sel;"),
            "    sel: case? s is\n"
            "        when \"1-\" =>\n"
            "        when others =>\n"
            "    end case? sel;");
}

TEST(FormatSequential, Loops) {
  // Indentation adds up through nested loops. The inner loop has no label, so its `end loop` gets
  // none, while the outer one keeps `outer`.
  EXPECT_EQ(format_statements("outer : for i in 0 to 7 loop while j < i loop j := j + 1; end loop; "
                              "end loop outer;"),
            "    outer: for i in 0 to 7 loop\n"
            "        while j < i loop\n"
            "            j := j + 1;\n"
            "        end loop;\n"
            "    end loop outer;");
  EXPECT_EQ(format_statements("for i in v'range loop end loop;"), "    for i in v'range loop\n    end loop;");
  EXPECT_EQ(format_statements("loop wait; end loop;"), "    loop\n        wait;\n    end loop;");
}

TEST(FormatSequential, GoldenFile) { expect_golden_file("sequential"); }

}  // namespace
}  // namespace zevrik

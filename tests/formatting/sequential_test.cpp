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
#include "syntax/sequential_statement.h"

namespace zevrik {
namespace {

using test_helpers::describe;
using test_helpers::parse_with;

/// The tokens of two parses are the same: kinds, identifiers by their text (each parse has its
/// own symbol table), other values as the round trip compares them.
void expect_same_tokens(const std::vector<Token>& before, const std::vector<Token>& after) {
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    const Token& a = before[i];
    const Token& b = after[i];
    const bool same = a.kind == b.kind && (a.symbol() != nullptr && b.symbol() != nullptr
                                               ? a.symbol()->to_string() == b.symbol()->to_string()
                                               : value_eq(a.value, b.value));
    EXPECT_TRUE(same) << "token " << i << ": " << a.debug() << " / " << b.debug();
  }
}

/// Formats the sequential statements of a snippet as a list opened at level 0 writes them (so
/// every line is indented once; the list's opening line break is left out) and checks that the
/// text parses to the same tokens. The list is closed by an `end` the snippet does not show.
std::string format_statements(std::string_view code) {
  const std::string closed = std::string(code) + "\nend";
  auto parsed = parse_with(closed, parse_sequential_statements);
  EXPECT_TRUE(parsed.diagnostics.empty()) << describe(parsed.diagnostics);
  if (!parsed.ok()) return "<parse error>";
  OutputBuffer buffer;
  Formatter(parsed.tokens).format_sequential_statements(parsed.value(), buffer);
  EXPECT_EQ(buffer.indentation_level(), 0u);
  std::string text = buffer.take_text();
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  auto again = parse_with(text + "\nend", parse_sequential_statements);
  EXPECT_TRUE(again.ok() && again.diagnostics.empty()) << text << "\n" << describe(again.diagnostics);
  expect_same_tokens(parsed.tokens, again.tokens);
  return text;
}

/// Formats a golden input file and compares the text, as the format mode prints it (with its
/// final newline), byte for byte with the expected file beside it.
void expect_golden_file(const std::string& family) {
  const std::string folder = std::string(ZEVRIK_TEST_DATA) + "/formatting/" + family;
  const VhdlParser parser(VhdlStandard::VHDL2008);
  DiagnosticList diagnostics;
  auto parsed = parser.parse_design_file(folder + "/input.vhd", diagnostics);
  ASSERT_TRUE(parsed.ok()) << folder;
  EXPECT_TRUE(diagnostics.empty());
  std::ifstream in(folder + "/expected.vhd", std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(expected.empty()) << folder;
  EXPECT_EQ(format_design_file(parsed.value().second) + "\n", expected);
}

struct Case {
  std::string_view code;
  std::string_view expected;
};

TEST(FormatSequential, OneLineStatements) {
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
      {"next;", "    next;"},
      {"next outer when i = 3;", "    next outer when i = 3;"},
      {"exit when done;", "    exit when done;"},
      {"return;", "    return;"},
      {"return a and b;", "    return a and b;"},
      {"null ;", "    null;"},
      {"lbl : null;", "    lbl: null;"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_statements(c.code), c.expected) << c.code;
}

TEST(FormatSequential, BlankLinesBetweenStatementsAreKept) {
  EXPECT_EQ(format_statements("a := 1; b := 2;\n\n\nc := 3;"), "    a := 1;\n    b := 2;\n\n\n    c := 3;");
}

TEST(FormatSequential, IfStatements) {
  EXPECT_EQ(format_statements("IF a THEN x := 1; ELSIF b THEN ELSE x := 2; y := 3; END IF;"),
            "    if a then\n"
            "        x := 1;\n"
            "    elsif b then\n"
            "    else\n"
            "        x := 2;\n"
            "        y := 3;\n"
            "    end if;");
  EXPECT_EQ(format_statements("chk : if a then end if chk;"), "    chk: if a then\n    end if chk;");
}

TEST(FormatSequential, CaseStatements) {
  EXPECT_EQ(format_statements("case s is when \"00\" | \"11\" => x := 1; when others => null; end case;"),
            "    case s is\n"
            "        when \"00\" | \"11\" =>\n"
            "            x := 1;\n"
            "        when others =>\n"
            "            null;\n"
            "    end case;");
  EXPECT_EQ(format_statements("sel : case ? s is when \"1-\" => when others => end case ? sel;"),
            "    sel: case? s is\n"
            "        when \"1-\" =>\n"
            "        when others =>\n"
            "    end case? sel;");
}

TEST(FormatSequential, Loops) {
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

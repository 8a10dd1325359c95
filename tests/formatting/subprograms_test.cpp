/// @file subprograms_test.cpp
/// @brief Formatting of subprogram specifications, bodies and instantiations.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "formatting/formatter.h"
#include "syntax/parser.h"
#include "syntax/declarative_part.h"
#include "syntax/parse_helpers.h"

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

/// Formats the declarations of a snippet as a declarative part at level 0 writes them (without
/// the line break that opens the part) and checks that the text parses to the same tokens.
std::string format_declarations(std::string_view code, VhdlStandard standard = VhdlStandard::VHDL2019) {
  auto parsed = parse_with(code, parse_declarative_part, standard);
  EXPECT_TRUE(parsed.diagnostics.empty()) << describe(parsed.diagnostics);
  if (!parsed.ok()) return "<parse error>";
  OutputBuffer buffer;
  Formatter(parsed.tokens).format_declarations(parsed.value(), buffer);
  std::string text = buffer.take_text();
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  auto again = parse_with(text, parse_declarative_part, standard);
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

TEST(FormatSubprograms, Specifications) {
  const Case cases[] = {
      {"procedure p;", "procedure p;"},
      {"pure function f return boolean;", "pure function f return boolean;"},
      {"function f (a : integer; b : bit) return boolean;",
       "function f(\n    a: integer;\n    b: bit\n) return boolean;"},
      {"function \"+\" (l, r : t) return t;", "function \"+\"(\n    l , r: t\n) return t;"},
      // The word parameter must not run into the name.
      {"procedure q parameter (x : in bit);", "procedure q parameter (\n    x: in bit\n);"},
      {"procedure g generic (type t) parameter (x : t);",
       "procedure g\n    generic (\n        type t\n    )\n    parameter (\n        x: t\n    );"},
      {"function h generic (n : natural) (x : bit) return bit;",
       "function h\n    generic (\n        n: natural\n    )\n    (\n        x: bit\n    ) return bit;"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_declarations(c.code), c.expected) << c.code;
}

TEST(FormatSubprograms, Bodies) {
  EXPECT_EQ(format_declarations("function f(x : bit) return bit is variable v : bit; constant c : bit := '1'; "
                                "begin v := x; return v; end function f;"),
            "function f(\n"
            "    x: bit\n"
            ") return bit is\n"
            "    variable v: bit;\n"
            "    constant c: bit := '1';\n"
            "begin\n"
            "    v := x;\n"
            "    return v;\n"
            "end function f;");
  EXPECT_EQ(format_declarations("procedure p is begin null; end;"), "procedure p is\nbegin\n    null;\nend;");
  EXPECT_EQ(format_declarations("procedure p is begin end procedure;"), "procedure p is\nbegin\nend procedure;");
}

TEST(FormatSubprograms, Instantiations) {
  EXPECT_EQ(format_declarations("function inc is new work.gen_inc [integer return integer] generic map (n => 1);"),
            "function inc is new work.gen_inc[integer return integer] generic map (\n"
            "    n => 1\n"
            ");");
  EXPECT_EQ(format_declarations("procedure sw is new swap;"), "procedure sw is new swap;");
}

TEST(FormatSubprograms, GoldenFile) { expect_golden_file("subprograms"); }

}  // namespace
}  // namespace zevrik

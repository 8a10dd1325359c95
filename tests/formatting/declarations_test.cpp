/// @file declarations_test.cpp
/// @brief Formatting of declarative parts: one declaration per line with the source's blank lines,
/// the layout of each declaration kind, and that no token is lost or repeated.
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

TEST(FormatDeclarations, EachKindOnOneLine) {
  const Case cases[] = {
      {"signal a,b:std_logic:='0';", "signal a, b: std_logic := '0';"},
      {"CONSTANT c : Integer := 3 ;", "constant c: Integer := 3;"},
      {"variable v : bit_vector ( 7 downto 0 );", "variable v: bit_vector(7 downto 0);"},
      {"shared   variable sv : natural;", "shared variable sv: natural;"},
      {"file f : text open read_mode is \"in.txt\";", "file f: text open read_mode is \"in.txt\";"},
      {"file g : text;", "file g: text;"},
      {"attribute keep : boolean;", "attribute keep: boolean;"},
      {"attribute keep of s : signal is true;", "attribute keep of s: signal is true;"},
      {"attribute keep of others : signal is true;", "attribute keep of others: signal is true;"},
      {"attribute keep of all : signal is true;", "attribute keep of all: signal is true;"},
      {"attribute a of f [integer return bit] : function is 1;", "attribute a of f[integer return bit]: function is 1;"},
      {"alias lsb : bit is v(0);", "alias lsb: bit is v(0);"},
      {"alias f is g [integer];", "alias f is g[integer];"},
      {"use work.pkg.all;", "use work.pkg.all;"},
      {"procedure p;", "procedure p;"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_declarations(c.code), c.expected) << c.code;
}

TEST(FormatDeclarations, AttributeSpecificationOfSeveralNamesStaysOneStatement) {
  // The parser makes one item per name; each name must be written once, in one statement.
  EXPECT_EQ(format_declarations("attribute keep of a , b,c : signal is true;"),
            "attribute keep of a, b, c: signal is true;");
  EXPECT_EQ(format_declarations("attribute keep of a, b : signal is true;\nsignal s : bit;"),
            "attribute keep of a, b: signal is true;\nsignal s: bit;");
}

TEST(FormatDeclarations, BlankLinesBetweenDeclarationsAreKept) {
  EXPECT_EQ(format_declarations("signal a : bit; signal b : bit;\n\n\n\nsignal c : bit;"),
            "signal a: bit;\nsignal b: bit;\n\n\n\nsignal c: bit;");
  // A comment line keeps the blank lines above it; those below it go.
  EXPECT_EQ(format_declarations("signal a : bit;\n\n-- about b\n\nsignal b : bit;"),
            "signal a: bit;\n\n-- about b\nsignal b: bit;");
}

TEST(FormatDeclarations, ComponentDeclaration) {
  EXPECT_EQ(format_declarations("component c end component;"), "component c\nend component;");
  EXPECT_EQ(format_declarations("component c is generic (n : integer := 8); port (a : in bit; b : out bit); "
                                "end component c;"),
            "component c is\n"
            "    generic (\n"
            "        n: integer := 8\n"
            "    );\n"
            "    port (\n"
            "        a: in bit;\n"
            "        b: out bit\n"
            "    );\n"
            "end component c;");
}

TEST(FormatDeclarations, ModeViewDeclaration) {
  EXPECT_EQ(format_declarations("view v of rec is a, b : in; c : view w; d : view (w); end view v;"),
            "view v of rec is\n"
            "    a, b: in;\n"
            "    c: view w;\n"
            "    d: view (w);\n"
            "end view v;");
}

TEST(FormatDeclarations, GoldenFile) { expect_golden_file("declarations"); }

}  // namespace
}  // namespace zevrik

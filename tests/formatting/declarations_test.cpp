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
#include "format_helpers.h"

namespace zevrik {
namespace {

using test_helpers::expect_golden_file;
using test_helpers::format_declarations;

using test_helpers::describe;
using test_helpers::parse_with;

// Checks the layout of VHDL declarations by formatting short snippets and comparing the result
// with the exact text wanted. Each snippet goes through format_declarations, which parses it as a
// declarative part (VHDL-2019 unless told otherwise), formats it at level 0 and parses the output
// again to compare tokens, so a row fails on a lost token as well as on wrong spacing.
// Declarations that fit on one line sit in tables of cases, and those that spread over lines or
// depend on their neighbours have tests of their own. The last test compares a whole file byte for
// byte.
struct Case {
  std::string_view code;
  // Has no line break at the end, and none at the start either, because format_snippet removes the
  // one that opens a list.
  std::string_view expected;
};

// Keywords are lowered but identifiers keep their case: `CONSTANT c : Integer := 3 ;` gives
// `constant c: Integer := 3;`. The colon joins the name before it.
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
  // EXPECT_EQ lets the remaining rows run after a failure, and the streamed source tells which row
  // it was.
  for (const Case& c : cases) EXPECT_EQ(format_declarations(c.code), c.expected) << c.code;
}

TEST(FormatDeclarations, GuardedSignalsDisconnectionsAndGroups) {
  // A group template keeps a space before its parenthesis (`pair is (signal, signal)`), while a
  // group built from it has none (`pair(a, b)`). Character literals can be named like any other
  // item, so `'1'` must pass through unchanged.
  const Case cases[] = {
      {"signal s : resolved_t bit BUS;", "signal s: resolved_t bit bus;"},
      {"signal r , q : t register := x;", "signal r, q: t register := x;"},
      {"disconnect s : t after 5 ns;", "disconnect s: t after 5 ns;"},
      {"disconnect a,b : t after 5 ns;", "disconnect a, b: t after 5 ns;"},
      {"DISCONNECT all : t after 1 ns;", "disconnect all: t after 1 ns;"},
      {"disconnect others : t after 1 ns;", "disconnect others: t after 1 ns;"},
      {"group pair is ( signal , signal ) ;", "group pair is (signal, signal);"},
      {"group path is (label, label <>);", "group path is (label, label <>);"},
      {"group g : pair ( a , b ) ;", "group g: pair(a, b);"},
      {"group lits : work.t ('0','1');", "group lits: work.t('0', '1');"},
      {"attribute at of g : group is 1;", "attribute at of g: group is 1;"},
      {"attribute a of '1' : literal is 6;", "attribute a of '1': literal is 6;"},
      {"attribute a of 'a' , b : literal is 6;", "attribute a of 'a', b: literal is 6;"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_declarations(c.code), c.expected) << c.code;
}

TEST(FormatDeclarations, PackagesInsideADeclarativePart) {
  // All three packages come from one source line, so every line break here is the formatter's. A
  // generic map is opened over several lines even for a single association.
  EXPECT_EQ(format_declarations("package pkg1 is constant k : integer := 1; end package; package body pkg1 is "
                                "end package body; package pi is new work.gen generic map (n => 1);"),
            "package pkg1 is\n"
            "    constant k: integer := 1;\n"
            "end package;\n"
            "package body pkg1 is\n"
            "end package body;\n"
            "package pi is new work.gen generic map (\n"
            "    n => 1\n"
            ");");
}

TEST(FormatDeclarations, AttributeSpecificationOfSeveralNamesStaysOneStatement) {
  // The parser makes one item per name; each name must be written once, in one statement.
  EXPECT_EQ(format_declarations("attribute keep of a , b,c : signal is true;"),
            "attribute keep of a, b, c: signal is true;");
  // The signal that follows shows that joining the names stops at the end of the specification and
  // does not swallow the next declaration.
  EXPECT_EQ(format_declarations("attribute keep of a, b : signal is true;\nsignal s : bit;"),
            "attribute keep of a, b: signal is true;\nsignal s: bit;");
}

TEST(FormatDeclarations, BlankLinesBetweenDeclarationsAreKept) {
  // Four line breaks in a row are three blank lines, and all three stay. Declarations sharing a
  // source line are split with no blank line between them.
  EXPECT_EQ(format_declarations("signal a : bit; signal b : bit;\n\n\n\nsignal c : bit;"),
            "signal a: bit;\nsignal b: bit;\n\n\n\nsignal c: bit;");
  // A comment line keeps the blank lines above it; those below it go.
  EXPECT_EQ(format_declarations("signal a : bit;\n\n-- about b\n\nsignal b : bit;"),
            "signal a: bit;\n\n-- about b\nsignal b: bit;");
}

TEST(FormatDeclarations, ComponentDeclaration) {
  // The optional `is` is absent here and must stay absent, since adding it would change the
  // tokens; the next case has it and keeps it.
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
  // Both `view w` and `view (w)` are legal and mean different things, so the parentheses have to
  // survive.
  EXPECT_EQ(format_declarations("view v of rec is a, b : in; c : view w; d : view (w); end view v;"),
            "view v of rec is\n"
            "    a, b: in;\n"
            "    c: view w;\n"
            "    d: view (w);\n"
            "end view v;");
}

// The golden input is parsed as VHDL-2008, unlike the snippets above, so 2019 syntax such as mode
// views needs its own test here.
TEST(FormatDeclarations, GoldenFile) { expect_golden_file("declarations"); }

}  // namespace
}  // namespace zevrik

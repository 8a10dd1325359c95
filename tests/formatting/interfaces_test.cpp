/// @file interfaces_test.cpp
/// @brief Formatting of generic clauses, port clauses, parameter lists and map aspects:
/// one element per line, every kind of interface element, and the bus keyword kept.
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "driver/format_mode.h"
#include "format_helpers.h"
#include "formatting/formatter.h"
#include "syntax/parse_helpers.h"

namespace zevrik {
namespace {

using test_helpers::expect_golden_file;
using test_helpers::format_text;

// Checks the layout of generic, port and parameter lists and of map aspects, always inside a
// complete design unit. format_text parses the unit (as VHDL-2008 unless told otherwise), formats
// it and checks that the result parses to the same tokens; the tests then compare the exact text.
// The expected strings therefore also fix how deep a list stands within its unit.
struct Case {
  std::string_view code;
  std::string_view expected;
};

TEST(FormatInterfaces, EveryElementOnItsOwnLineWithTheClosingParenthesisBack) {
  // The closing parenthesis returns to the level of the line that opened the list, and whatever
  // follows it, such as `return boolean`, stays on that line. Comments stay above their element,
  // but the blank line between the two ports goes, unlike between declarations.
  const Case cases[] = {
      {"entity e is generic(N:integer:=8); end;",
       "entity e is\n    generic (\n        N: integer := 8\n    );\nend;"},
      {"entity e is port(clk,rst:in std_logic;q:out std_logic_vector(7 downto 0)); end;",
       "entity e is\n    port (\n        clk , rst: in std_logic;\n        q: out std_logic_vector(7 downto 0)\n"
       "    );\nend;"},
      {"entity e is port(\n-- the clock\nclk : in bit;\n\n-- reset\nrst : in bit); end;",
       "entity e is\n    port (\n        -- the clock\n        clk: in bit;\n        -- reset\n        rst: in bit\n"
       "    );\nend;"},
      {"package p is function f(a:integer;b:bit) return boolean; end;",
       "package p is\n    function f(\n        a: integer;\n        b: bit\n    ) return boolean;\nend;"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_text(c.code), c.expected) << c.code;
}

TEST(FormatInterfaces, EachKindOfElement) {
  // `<>` and `default` keep a generic map on one line; a list of associations opens it.
  const Case cases[] = {
      {"constant w : natural", "constant w: natural"},
      {"file f , g : text", "file f, g: text"},
      {"type t", "type t"},
      {"function f return integer is <>", "function f return integer is <>"},
      {"procedure p is work.q", "procedure p is work.q"},
      {"package q is new work.g generic map ( <> )", "package q is new work.g generic map (<>)"},
      {"package q is new work.g generic map(default)", "package q is new work.g generic map (default)"},
      {"package q is new work.g generic map(n=>4, m => open)",
       "package q is new work.g generic map (\n            n => 4,\n            m => open\n        )"},
  };
  for (const Case& c : cases) {
    const std::string code = "entity e is generic(" + std::string(c.code) + "); end;";
    // Only the first line of a row gets its indentation here. A row that spans lines must carry
    // its own: its associations stand at 12 spaces, one level below the element's 8.
    const std::string expected = "entity e is\n    generic (\n        " + std::string(c.expected) + "\n    );\nend;";
    EXPECT_EQ(format_text(code), expected) << c.code;
  }
}

// Dropping bus would turn a bus port into an ordinary one.
TEST(FormatInterfaces, PortsKeepTheirModeBusAndDefault) {
  // The third port has no mode and must not be given one, just as `signal` stays only where it was
  // written.
  EXPECT_EQ(format_text("entity e is port(signal s : inout std_logic; t : in std_logic bus := '0'; u : std_logic bus);"
                        " end;"),
            "entity e is\n    port (\n        signal s: inout std_logic;\n        t: in std_logic bus := '0';\n"
            "        u: std_logic bus\n    );\nend;");
}

TEST(FormatInterfaces, ModeViews) {
  // Mode views exist only from VHDL-2019 on, hence the explicit standard in place of the 2008
  // default.
  EXPECT_EQ(format_text("entity e is port(p : view master_view of bus_t; q:view(slave_view)of bus_array_t;"
                        " r : view v); end;",
                        VhdlStandard::VHDL2019),
            "entity e is\n    port (\n        p: view master_view of bus_t;\n"
            "        q: view (slave_view) of bus_array_t;\n        r: view v\n    );\nend;");
}

TEST(FormatInterfaces, MapAspectsOneAssociationPerLine) {
  EXPECT_EQ(format_text("package p is new work.g generic map(n=>4,w=>8);"),
            "package p is new work.g generic map (\n    n => 4,\n    w => 8\n);");
  // In an instantiation the map stands one level below the label, so its associations are at 12
  // spaces. Positional and named associations, and `open`, each take a line.
  EXPECT_EQ(format_text("architecture a of e is begin u: entity work.c port map(x, y => open, z => f(1)); end;"),
            "architecture a of e is\nbegin\n    u: entity work.c\n        port map (\n            x,\n"
            "            y => open,\n            z => f(1)\n        );\nend;");
}

// The data folder is called `entities`, not after this test suite.
TEST(FormatInterfaces, GoldenFile) { expect_golden_file("entities"); }

}  // namespace
}  // namespace zevrik

/// @file design_units_test.cpp
/// @brief Formatting of context clauses and design units: the unit frames, the levels of
/// their parts, and the blank lines kept between context items.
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

struct Case {
  std::string_view code;
  std::string_view expected;
};

TEST(FormatDesignUnits, ContextClausesKeepTheirBlankLinesBeforeTheUnit) {
  EXPECT_EQ(format_text("LIBRARY ieee , work ;  use ieee.std_logic_1164.all, ieee . numeric_std . all;\n\n"
                        "context lib.ctx;\n\n\nentity e is end;  architecture a of e is begin end;"),
            "library ieee, work;\nuse ieee.std_logic_1164.all, ieee.numeric_std.all;\n\ncontext lib.ctx;\n\n\n"
            "entity e is\nend;\n\narchitecture a of e is\nbegin\nend;");
  // The blank lines before the unit are counted up to the comments in front of it.
  EXPECT_EQ(format_text("library ieee;\n\n-- the entity\nentity e is end;"),
            "library ieee;\n\n-- the entity\nentity e is\nend;");
}

TEST(FormatDesignUnits, TextTheToolPassesOverIsWrittenBackAsItStands) {
  // Regions switched off by pragmas and tool directives hold code the parser never sees;
  // formatting must not delete it.
  EXPECT_EQ(format_text("`protect begin\nentity e is end;\n-- morvane off\narchitecture   a of e is begin end;\n"
                        "-- morvane on\narchitecture b of e is begin end;"),
            "`protect begin\nentity e is\nend;\n\n-- morvane off\narchitecture   a of e is begin end;\n"
            "-- morvane on\narchitecture b of e is\nbegin\nend;");
  EXPECT_EQ(format_text("entity e is end;\n-- morvane off\narchitecture a of e is begin end;\n"),
            "entity e is\nend;\n-- morvane off\narchitecture a of e is begin end;");
}

TEST(FormatDesignUnits, EachUnitFrame) {
  const Case cases[] = {
      // An architecture without declarations or statements: header, begin, end.
      {"architecture rtl of e is begin end architecture rtl;",
       "architecture rtl of e is\nbegin\nend architecture rtl;"},
      {"architecture rtl of e is signal s : bit; begin s <= '1'; end;",
       "architecture rtl of e is\n    signal s: bit;\nbegin\n    s <= '1';\nend;"},
      // An entity's statements stand at the level of its begin and end lines.
      {"entity e is generic (n : natural); port (x : in bit); constant c : bit := '0'; begin assert x = c; end entity;",
       "entity e is\n    generic (\n        n: natural\n    );\n    port (\n        x: in bit\n    );\n"
       "    constant c: bit := '0';\nbegin\nassert x = c;\nend entity;"},
      {"package p is generic (n : natural); constant c : natural := n; end package p;",
       "package p is\n    generic (\n        n: natural\n    );\n    constant c: natural := n;\nend package p;"},
      {"package body p is constant c : natural := 1; end package body p;",
       "package body p is\n    constant c: natural := 1;\nend package body p;"},
      {"package body p is end;", "package body p is\nend;"},
      {"package i is new work.g;", "package i is new work.g;"},
      {"library ieee; package i is new work.g generic map (n => 1);",
       "library ieee;\npackage i is new work.g generic map (\n    n => 1\n);"},
      {"context c is library ieee; use ieee.std_logic_1164.all; end context c;",
       "context c is\n    library ieee;\n    use ieee.std_logic_1164.all;\nend context c;"},
      {"context c is end;", "context c is\nend;"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_text(c.code), c.expected) << c.code;
}

TEST(FormatDesignUnits, GoldenFile) { expect_golden_file("design_units"); }

// Guarded signals, their disconnections and guarded assignments, groups, based reals and
// packages nested in every kind of declarative part, in one file.
TEST(FormatDesignUnits, GuardedSignalsGroupsAndNestedPackagesGoldenFile) {
  expect_golden_file("guarded_groups_nested");
}

}  // namespace
}  // namespace zevrik

/// @file types_test.cpp
/// @brief Formatting of type and subtype declarations: the one-line definitions and the block
/// layouts of physical, record and protected types.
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

// One row of a table test: the declaration as written and the exact text wanted for it, without
// indentation or a final newline.
struct Case {
  std::string_view code;
  std::string_view expected;
};

TEST(FormatTypes, OneLineDefinitions) {
  // Spacing depends on what a parenthesis belongs to. The index list of an array definition has a
  // space before it, so `array(natural range<>)` becomes `array (natural range <>)`, but a
  // constraint is drawn up to its type name, as in `bit_vector(7 downto 0)`. Enumeration literals
  // are parted by a comma and one space, whatever the source had.
  const Case cases[] = {
      {"type t;", "type t;"},
      {"type state is (idle,busy ,  done);", "type state is (idle, busy, done);"},
      {"type one is ( x );", "type one is (x);"},
      {"type ch is ('0', '1');", "type ch is ('0', '1');"},
      {"type i is range 0 to 7;", "type i is range 0 to 7;"},
      {"type r is range -1.0 to 1.0;", "type r is range -1.0 to 1.0;"},
      {"type d is range x'range;", "type d is range x'range;"},
      {"type a is array(natural range<>) of bit;", "type a is array (natural range <>) of bit;"},
      {"type m is array ( 0 to 3 , idx ) of bit_vector(7 downto 0);",
       "type m is array (0 to 3, idx) of bit_vector(7 downto 0);"},
      {"type p is access integer;", "type p is access integer;"},
      {"type f is file of string;", "type f is file of string;"},
      {"subtype s is integer range 0 to 3;", "subtype s is integer range 0 to 3;"},
      {"subtype r is resolved std_ulogic;", "subtype r is resolved std_ulogic;"},
      {"subtype v is std_logic_vector (7 downto 0);", "subtype v is std_logic_vector(7 downto 0);"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_declarations(c.code), c.expected) << c.code;
}

TEST(FormatTypes, RecordTakesALinePerElement) {
  // Names declared together stay together: `a, b : bit` is one element and takes one line, not
  // two.
  EXPECT_EQ(format_declarations("type rec is record a, b : bit; c : integer; end record rec;"),
            "type rec is record\n"
            "    a, b: bit;\n"
            "    c: integer;\n"
            "end record rec;");
  // The name after `end record` is optional in the language, and it is not added when the source
  // leaves it out.
  EXPECT_EQ(format_declarations("type rec is record a : bit; end record;"),
            "type rec is record\n    a: bit;\nend record;");
  // An empty element list leaves no blank line between the opening and the closing.
  EXPECT_EQ(format_declarations("type rec is record end record;"), "type rec is record\nend record;");
}

TEST(FormatTypes, PhysicalTypeNestsItsUnits) {
  // `units` stands one level inside the type and the unit declarations two levels. The primary
  // unit `fs` has no value, `ps` has a number with a unit, and `ns = ps` has a unit without a
  // number; no factor of 1 is put in.
  EXPECT_EQ(format_declarations("type time_t is range 0 to 1000 units fs; ps = 1000 fs; ns = ps; end units time_t;"),
            "type time_t is range 0 to 1000\n"
            "    units\n"
            "        fs;\n"
            "        ps = 1000 fs;\n"
            "        ns = ps;\n"
            "    end units time_t;");
  // A type with its primary unit alone keeps the same block layout, and `end units` gets no name.
  EXPECT_EQ(format_declarations("type u is range 0 to 9 units x; end units;"),
            "type u is range 0 to 9\n    units\n        x;\n    end units;");
}

TEST(FormatTypes, ProtectedTypes) {
  // The broken parameter list is laid out relative to the function, not to the margin: the
  // parameter is at eight spaces and the closing parenthesis at four, under `impure`.
  EXPECT_EQ(format_declarations("type pt is protected procedure p; impure function f(x : integer) return bit; "
                                "end protected pt;"),
            "type pt is protected\n"
            "    procedure p;\n"
            "    impure function f(\n"
            "        x: integer\n"
            "    ) return bit;\n"
            "end protected pt;");
  // Use clauses keep their places among the subprogram declarations.
  EXPECT_EQ(format_declarations("type pt is protected use work.p.all; procedure p; use work.q.x; end protected;"),
            "type pt is protected\n"
            "    use work.p.all;\n"
            "    procedure p;\n"
            "    use work.q.x;\n"
            "end protected;");
  // The word `body` is kept at both ends, and an empty body takes two lines.
  EXPECT_EQ(format_declarations("type pt is protected body end protected body;"),
            "type pt is protected body\nend protected body;");
  // A protected body may hold variables, which are indented like the subprogram declarations of a
  // protected type.
  EXPECT_EQ(format_declarations("type pt is protected body variable n : natural; end protected body pt;"),
            "type pt is protected body\n"
            "    variable n: natural;\n"
            "end protected body pt;");
}

TEST(FormatTypes, GoldenFile) { expect_golden_file("types"); }

}  // namespace
}  // namespace zevrik

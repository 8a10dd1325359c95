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
#include "format_helpers.h"

namespace zevrik {
namespace {

using test_helpers::expect_golden_file;
using test_helpers::format_declarations;

using test_helpers::describe;
using test_helpers::parse_with;

// One row of a table test. Declarations are formatted at the outermost level, so unlike statement
// snippets the expected text starts without indentation.
struct Case {
  std::string_view code;
  std::string_view expected;
};

TEST(FormatSubprograms, Specifications) {
  // A parameter list is broken over lines even when it has a single element, and the return type
  // follows the closing parenthesis. Once there is a generic clause, the name stands alone on its
  // line and both clauses move one level in, which puts their elements at eight spaces; that holds
  // with or without the word `parameter`.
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
  // `begin` and `end` return to the column of `function`, while declarations and statements both
  // stand one level in. No blank line is added between the two parts.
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
  // The closing words are kept as written: a bare `end;` is not completed with the keyword or the
  // name.
  EXPECT_EQ(format_declarations("procedure p is begin null; end;"), "procedure p is\nbegin\n    null;\nend;");
  // With no statements, `begin` and `end procedure;` are on neighbouring lines, and the missing
  // name is not filled in.
  EXPECT_EQ(format_declarations("procedure p is begin end procedure;"), "procedure p is\nbegin\nend procedure;");
}

TEST(FormatSubprograms, Instantiations) {
  // The signature is drawn up to the subprogram name without a space, and the generic map is
  // broken over lines even for its one association.
  EXPECT_EQ(format_declarations("function inc is new work.gen_inc [integer return integer] generic map (n => 1);"),
            "function inc is new work.gen_inc[integer return integer] generic map (\n"
            "    n => 1\n"
            ");");
  // Without a signature or a generic map the instantiation stays on one line, with no empty
  // parentheses added.
  EXPECT_EQ(format_declarations("procedure sw is new swap;"), "procedure sw is new swap;");
}

TEST(FormatSubprograms, GoldenFile) { expect_golden_file("subprograms"); }

}  // namespace
}  // namespace zevrik

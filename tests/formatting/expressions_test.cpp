/// @file expressions_test.cpp
/// @brief Formatting of expressions, names, ranges, constraints and subtype indications: the
/// spacing of every construct, and operator chains far deeper than any stack.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "data/large_stack.h"
#include "driver/format_mode.h"
#include "formatting/formatter.h"
#include "syntax/expression.h"
#include "syntax/parse_helpers.h"
#include "syntax/subtype_indication.h"

namespace zevrik {
namespace {

using test_helpers::describe;
using test_helpers::parse_with;

// Checks the spacing of expressions and subtype indications by parsing a bare snippet, formatting
// its tree into an OutputBuffer and comparing the text. The two helper functions demand a parse
// without diagnostics that uses up the whole snippet, and the tables of cases run through them.
// They do not parse their output again; only the last test does, on a complete design file with a
// very long operator chain.
std::string format_expression_text(std::string_view code) {
  auto parsed = parse_with(code, parse_expression);
  // at_end() catches a snippet of which only the beginning is an expression. This is EXPECT and
  // not ASSERT because the fatal form can't be used in a function that returns a value.
  EXPECT_TRUE(parsed.ok() && parsed.diagnostics.empty() && parsed.at_end()) << code << describe(parsed.diagnostics);
  // There is no tree to format after a failed parse; the marker equals no expected text, so the
  // caller's comparison fails too.
  if (!parsed.ok()) return "<parse error>";
  OutputBuffer buffer;
  Formatter(parsed.tokens).format_expression(parsed.value(), buffer);
  return buffer.take_text();
}

// Takes the same steps with the subtype parser, because text such as `integer range 0 to 7` or
// `(resolved) std_ulogic_vector` is not an expression.
std::string format_subtype_text(std::string_view code) {
  auto parsed = parse_with(code, parse_subtype_indication);
  EXPECT_TRUE(parsed.ok() && parsed.diagnostics.empty() && parsed.at_end()) << code << describe(parsed.diagnostics);
  if (!parsed.ok()) return "<parse error>";
  OutputBuffer buffer;
  Formatter(parsed.tokens).format_subtype_indication(parsed.value(), buffer);
  return buffer.take_text();
}

struct Case {
  std::string_view code;
  std::string_view expected;
};

TEST(FormatExpressions, OperatorsAggregatesAndLiterals) {
  const Case cases[] = {
      {"a+b*c", "a + b * c"},
      {"(a+b)*c", "(a + b) * c"},
      {"( a )", "(a)"},
      {"- x", "-x"},
      {"+  x", "+x"},
      {"?? x", "??x"},
      {"NOT x", "not x"},
      {"abs(x)", "abs (x)"},
      {"and v", "and v"},
      {"a AND b OR c", "a and b or c"},
      {"a**2 mod 3", "a ** 2 mod 3"},
      {"t'( others=>'0' )", "t'(others => '0')"},
      {"t'(a)", "t'(a)"},
      {"(a=>1,b|c=>2,others=>'0')", "(a => 1, b | c => 2, others => '0')"},
      {"(1 to 3 => x, 4 => y)", "(1 to 3 => x, 4 => y)"},
      {"(x, y)", "(x, y)"},
      {"10   ns", "10 ns"},
      {"16#FF#", "16#FF#"},
      {"X\"0f\"", "X\"0f\""},
      {"1.5E3", "1.5E3"},
      {"\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
      {"'a'", "'a'"},
      {"NULL", "null"},
      {"new integer", "new integer"},
      {"new t'(1, 2)", "new t'(1, 2)"},
      {"new bit_vector ( 0 to 3 )", "new bit_vector(0 to 3)"},
      {"a ?= b", "a ?= b"},
      // The replacement characters stand as written.
      {"(a=>1,b!c=>2)", "(a => 1, b ! c => 2)"},
      {"16:FF:", "16:FF:"},
      {"X%0f%", "X%0f%"},
      {"%say 100%% sure%", "%say 100%% sure%"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_expression_text(c.code), c.expected) << c.code;
}

// Selections, attributes, calls and signatures join their prefix without a space. External names
// differ from declarations in having a space before the colon: `<< signal dut.s : bit >>`.
TEST(FormatExpressions, NamesCallsAndAttributes) {
  const Case cases[] = {
      {"work . pkg . all", "work.pkg.all"},
      {"a . b . c", "a.b.c"},
      {"v ( 7 downto 0 )", "v(7 downto 0)"},
      {"v(i+1 to  j)", "v(i + 1 to j)"},
      {"f(a,b=>c)", "f(a, b => c)"},
      {"f ( a , b )", "f(a, b)"},
      {"f(x => open)", "f(x => open)"},
      {"m(1)(2)", "m(1)(2)"},
      {"s ' event", "s'event"},
      {"a'length(1)", "a'length(1)"},
      {"f[integer, bit return boolean]'path_name", "f[integer, bit return boolean]'path_name"},
      {"p[integer,bit]'path_name", "p[integer, bit]'path_name"},
      {"f[return boolean]'path_name", "f[return boolean]'path_name"},
      {"\"+\"(a, b)", "\"+\"(a, b)"},
      {"<<signal .tb.dut.s:std_logic>>", "<< signal .tb.dut.s : std_logic >>"},
      {"<<constant @lib.pkg.c : integer>>", "<< constant @lib.pkg.c : integer >>"},
      {"<<variable ^.^.u.v : bit_vector(0 to 1)>>", "<< variable ^.^.u.v : bit_vector(0 to 1) >>"},
      {"<<signal dut.s : bit>>", "<< signal dut.s : bit >>"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_expression_text(c.code), c.expected) << c.code;
}

// Each pair of parentheses in a resolution indication steps down one level of elements, so
// `((resolved)) vec_arr` must keep both pairs.
TEST(FormatExpressions, SubtypeIndicationsAndConstraints) {
  const Case cases[] = {
      {"integer range 0 to 7", "integer range 0 to 7"},
      {"integer range x'range", "integer range x'range"},
      {"bit_vector ( 7 downto 0 )", "bit_vector(7 downto 0)"},
      {"mem_t(0 to 3)(7 downto 0)", "mem_t(0 to 3)(7 downto 0)"},
      {"mem_t(open)(7 downto 0)", "mem_t(open)(7 downto 0)"},
      {"matrix(0 to 1, 0 to 2)", "matrix(0 to 1, 0 to 2)"},
      {"rec_t(a(0 to 3), b(1 to 2))", "rec_t(a(0 to 3), b(1 to 2))"},
      {"resolved std_ulogic", "resolved std_ulogic"},
      {"(resolved) std_ulogic_vector", "(resolved) std_ulogic_vector"},
      {"(a resolve_a, b (resolve_b)) rec_t", "(a resolve_a, b (resolve_b)) rec_t"},
      {"ieee.std_logic_1164.std_logic", "ieee.std_logic_1164.std_logic"},
      {"( ( resolved ) ) vec_arr", "((resolved)) vec_arr"},
      {"( ( a f , b ( ( g ) ) ) ) rec_arr", "((a f, b ((g)))) rec_arr"},
      {"t ' base ' element", "t'base'element"},
      {"s'subtype range 0 to 1", "s'subtype range 0 to 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_subtype_text(c.code), c.expected) << c.code;
}

TEST(FormatExpressions, TrailingCommentInsideAnExpressionBreaksTheLine) {
  // A comment runs to the end of its line, so `b` has to start a new one or it would become part
  // of the comment.
  EXPECT_EQ(format_expression_text("a + -- first\n b"), "a + -- first\nb");
}

// Since `+` binds tighter than `and`, the 100,000 steps give 50,000 sums `y + y` followed by a
// lone `y`, joined by 50,000 `and` operators that group from the left.
TEST(FormatExpressions, HundredThousandTermChainFormatsAndRoundTrips) {
  std::string code = "architecture a of e is begin x <= y";
  std::string expected_rhs = "y";
  for (int i = 0; i < 100000; ++i) {
    // The sum is added without spaces, so the formatter has to supply them; expected_rhs grows in
    // step with the spaced form.
    code += i % 2 == 0 ? "+y" : " and y";
    expected_rhs += i % 2 == 0 ? " + y" : " and y";
  }
  code += "; end;";
  // Parsing, formatting, comparing and destroying the tree all happen inside the lambda, so any of
  // them that recurses along the chain has the large stack.
  run_with_large_stack([&] {
    const VhdlParser parser(VhdlStandard::VHDL2008);
    DiagnosticList diagnostics;
    const DesignFile file = parser.parse_design_source(Source::inline_source("deep.vhd", code), diagnostics);
    ASSERT_TRUE(diagnostics.empty()) << describe(diagnostics.diagnostics());
    const std::string text = format_design_file(file);
    // The searched text includes the indentation and the line end, which proves the chain stays on
    // one line. Comparing positions keeps the huge text out of a failure message.
    EXPECT_NE(text.find("    x <= " + expected_rhs + ";\n"), std::string::npos);
    // failed() covers both a text that no longer parses and one whose tokens differ.
    EXPECT_FALSE(compare_format_round_trip("deep.vhd", parser, file, text).failed());
  });
}

}  // namespace
}  // namespace zevrik

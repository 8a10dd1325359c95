/// @file concurrent_test.cpp
/// @brief Formatting of concurrent statements: labels, processes, blocks, assignments with their
/// waveforms, instantiations and the three generates.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "formatting/formatter.h"
#include "syntax/parser.h"
#include "syntax/concurrent_statement.h"
#include "syntax/parse_helpers.h"
#include "format_helpers.h"

namespace zevrik {
namespace {

using test_helpers::expect_golden_file;

/// Formats the concurrent statements of a snippet; the list is closed by an `end` the snippet
/// does not show.
std::string format_statements(std::string_view code) {
  // The helper gets the parser for the list and a lambda that writes the parsed list into the
  // buffer. The closing "\nend" starts on a new line so that a line comment at the end of a
  // snippet cannot swallow it.
  return test_helpers::format_snippet(
      code, parse_concurrent_statements,
      [](const Formatter& f, const auto& list, OutputBuffer& buffer) { f.format_concurrent_statements(list, buffer); },
      "\nend", VhdlStandard::VHDL2008);
}

using test_helpers::describe;
using test_helpers::parse_with;

// An input with its expected text. Both are views, so they must refer to string literals or other
// text that outlives the case; a temporary std::string would leave them dangling.
struct Case {
  std::string_view code;
  std::string_view expected;
};

TEST(FormatConcurrent, OneLineStatements) {
  // Spacing is normalised whatever the source has: a<=b gains spaces around the arrow, a label
  // loses the one before its colon, and ( a , b ) closes up to (a, b). Waveforms, conditions and
  // selected alternatives all stay on the statement's line.
  const Case cases[] = {
      {"a<=b;", "a <= b;"},
      {"lbl : a <= b after 1 ns, c after 2 ns;", "lbl: a <= b after 1 ns, c after 2 ns;"},
      {"a <= transport b;", "a <= transport b;"},
      {"a <= inertial b;", "a <= inertial b;"},
      {"a <= reject 2 ns inertial b;", "a <= reject 2 ns inertial b;"},
      {"a <= unaffected;", "a <= unaffected;"},
      {"a <= b when c = '1' else d when e else f;", "a <= b when c = '1' else d when e else f;"},
      {"with s select a <= b when \"00\", c when \"01\" | \"10\", d when others;",
       "with s select a <= b when \"00\", c when \"01\" | \"10\", d when others;"},
      {"( a , b ) <= v;", "(a, b) <= v;"},
      {"assert x report \"bad\" severity error;", "assert x report \"bad\" severity error;"},
      {"proc(a, b);", "proc(a, b);"},
      {"proc;", "proc;"},
      // postponed changes when a statement runs, so it is kept wherever the source has it.
      {"postponed assert x;", "postponed assert x;"},
      {"postponed proc(a);", "postponed proc(a);"},
      {"postponed with s select a <= b when others;", "postponed with s select a <= b when others;"},
      // guarded makes the drivers follow the block's guard, so it is kept too.
      {"DQa <= GUARDED TERNARY(a, b);", "DQa <= guarded TERNARY(a, b);"},
      {"a<=guarded transport b after 1 ns when c else d;", "a <= guarded transport b after 1 ns when c else d;"},
      {"with s select a <= guarded b when '0', c when others;",
       "with s select a <= guarded b when '0', c when others;"},
      {"postponed a <= b;", "postponed a <= b;"},
      {"lbl : postponed a <= guarded b when c else d;", "lbl: postponed a <= guarded b when c else d;"},
      {"postponed ( a , b ) <= v;", "postponed (a, b) <= v;"},
  };
  // The source text is added to a failure because it alone tells which row went wrong.
  for (const Case& c : cases) EXPECT_EQ(format_statements(c.code), c.expected) << c.code;
}

TEST(FormatConcurrent, BlankLinesBetweenStatementsAreKept) {
  // Statements that share a source line are split, but no empty line is put between them; only the
  // one before e was in the source.
  EXPECT_EQ(format_statements("a <= b; c <= d;\n\ne <= f;"), "a <= b;\nc <= d;\n\ne <= f;");
}

TEST(FormatConcurrent, Processes) {
  // The sensitivity list closes up to the keyword. Declarations and statements stand one level in,
  // with begin and end back at the level of the label.
  EXPECT_EQ(format_statements("p1 : PROCESS (clk , rst) is variable v : bit; begin v := clk; end process p1;"),
            "p1: process(clk, rst) is\n"
            "    variable v: bit;\n"
            "begin\n"
            "    v := clk;\n"
            "end process p1;");
  // The source has no "is" here, and none is added. An empty body leaves begin and end on
  // consecutive lines.
  EXPECT_EQ(format_statements("process ( all ) begin end process;"), "process(all)\nbegin\nend process;");
  // The word postponed is kept at both ends, as the source has it in both places.
  EXPECT_EQ(format_statements("postponed process begin wait; end postponed process;"),
            "postponed process\nbegin\n    wait;\nend postponed process;");
  // A missing comma between two names is accepted; the names must not run together.
  EXPECT_EQ(format_statements("process (a b) begin end process;"), "process(a b)\nbegin\nend process;");
}

TEST(FormatConcurrent, Blocks) {
  // Each header clause puts its elements on lines of their own, two levels in, and ends with its
  // own semicolon. The block's declarations follow at one level, and begin returns to the level of
  // the label.
  EXPECT_EQ(format_statements("b : block (en = '1') is generic (n : integer); generic map (n => 2); "
                              "port (x : in bit); port map (x => y); signal s : bit; "
                              "begin s <= x; end block b;"),
            "b: block(en = '1') is\n"
            "    generic (\n"
            "        n: integer\n"
            "    );\n"
            "    generic map (\n"
            "        n => 2\n"
            "    );\n"
            "    port (\n"
            "        x: in bit\n"
            "    );\n"
            "    port map (\n"
            "        x => y\n"
            "    );\n"
            "    signal s: bit;\n"
            "begin\n"
            "    s <= x;\n"
            "end block b;");
  // Without guard, header or declarations nothing comes between the opening line and begin.
  EXPECT_EQ(format_statements("blk : block begin end block;"), "blk: block\nbegin\nend block;");
}

TEST(FormatConcurrent, Instantiations) {
  // The maps stand one level in from the label. Only the last one is followed by a semicolon,
  // since both belong to a single statement, unlike the maps in a block header.
  EXPECT_EQ(format_statements("u1 : entity work.e(rtl) generic map (n => 8) port map (a => s);"),
            "u1: entity work.e(rtl)\n"
            "    generic map (\n"
            "        n => 8\n"
            "    )\n"
            "    port map (\n"
            "        a => s\n"
            "    );");
  // Positional actuals get a line each like named ones, and open is treated as any other actual.
  EXPECT_EQ(format_statements("u2 : comp port map (a, open);"), "u2: comp\n    port map (\n        a,\n        open\n    );");
  // Without a map the statement stays on one line. The word component is kept where the source has
  // it and is not added to u2 above.
  EXPECT_EQ(format_statements("u3 : component comp;"), "u3: component comp;");
  EXPECT_EQ(format_statements("u4 : configuration work.cfg;"), "u4: configuration work.cfg;");
}

// A label and a name alone are a procedure call; a name with a map is an instantiation. Each
// shape of name must come back once, with its own parentheses and no others.
TEST(FormatConcurrent, LabelledNamesOfEveryShape) {
  // The name may end in a slice, an attribute, a second pair of parentheses or a selected part,
  // and each must survive. The arguments of a call stay on its line, as in c4, while a map opens a
  // list with one element per line, as in i1. In i3 the parentheses hold an architecture, so
  // entity work.e(rtl) remains an instantiation even without a map.
  const Case cases[] = {
      {"var1 : std_logic(1 downto 0);", "var1: std_logic(1 downto 0);"},
      {"s1 : f(a)(1 to 2);", "s1: f(a)(1 to 2);"},
      {"a1 : x'image(v);", "a1: x'image(v);"},
      {"a2 : x'length;", "a2: x'length;"},
      {"c1 : f(a)(b);", "c1: f(a)(b);"},
      {"c2 : x.y(1).z;", "c2: x.y(1).z;"},
      {"c3 : work.pkg.proc;", "c3: work.pkg.proc;"},
      {"c4 : proc(a => 1);", "c4: proc(a => 1);"},
      {"p1 : postponed s(3 downto 0);", "p1: postponed s(3 downto 0);"},
      {"i1 : work.pkg.comp port map (a);", "i1: work.pkg.comp\n    port map (\n        a\n    );"},
      {"i2 : entity work.e port map (a);", "i2: entity work.e\n    port map (\n        a\n    );"},
      {"i3 : entity work.e(rtl);", "i3: entity work.e(rtl);"},
      {"i4 : component work.c generic map (1);", "i4: component work.c\n    generic map (\n        1\n    );"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_statements(c.code), c.expected) << c.code;
}

TEST(FormatConcurrent, Generates) {
  // The body has a declaration, so begin separates it from the statements and stands level with
  // the label.
  EXPECT_EQ(format_statements("g : for i in 0 to 3 generate signal t : bit; begin t <= x(i); end generate g;"),
            "g: for i in 0 to 3 generate\n"
            "    signal t: bit;\n"
            "begin\n"
            "    t <= x(i);\n"
            "end generate g;");
  // An alternative may have its own end, with or without a label. Those are written as "end a1;"
  // and "end;" at the outer level, apart from the "end generate g;" that closes the whole
  // statement. The else branch has no end of its own, and none is made up for it.
  EXPECT_EQ(format_statements("g : if a1 : c = 1 generate x <= a; end a1; elsif c = 2 generate x <= b; end; "
                              "else a3 : generate x <= c; end generate g;"),
            "g: if a1: c = 1 generate\n"
            "    x <= a;\n"
            "end a1;\n"
            "elsif c = 2 generate\n"
            "    x <= b;\n"
            "end;\n"
            "else a3: generate\n"
            "    x <= c;\n"
            "end generate g;");
  // Empty branches add no lines, and the label g is not repeated at the end because the source
  // leaves it out there.
  EXPECT_EQ(format_statements("g : if c generate else generate end generate;"),
            "g: if c generate\nelse generate\nend generate;");
  // Alternatives stand one level in and their statements two. The alternative label a0 stays in
  // front of the choices, and the empty others branch is followed directly by the end.
  EXPECT_EQ(format_statements("g : case sel generate when a0 : 0 | 1 => x <= a; when others => end generate g;"),
            "g: case sel generate\n"
            "    when a0: 0 | 1 =>\n"
            "        x <= a;\n"
            "    when others =>\n"
            "end generate g;");
}

// Runs the shared golden-file check on the data named "concurrent", in addition to the short
// snippets above.
TEST(FormatConcurrent, GoldenFile) { expect_golden_file("concurrent"); }

}  // namespace
}  // namespace zevrik

/// @file psl_test.cpp
/// @brief PSL in VHDL-2008 sources: declarations, directives and verification units are read
/// past without a diagnostic, kept in the tree, written back unchanged, and a body missing its
/// end costs one diagnostic and never the rest of the file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "concurrent_outline.h"
#include "formatting/formatter.h"
#include "outline.h"
#include "parse_helpers.h"
#include "syntax/parser.h"

namespace zevrik {
namespace {

using test_helpers::outline;

struct Parsed {
  // The tree's names live in the parser's symbol table: it is kept as long as the tree.
  std::shared_ptr<SymbolTable> symbols;
  DesignFile file;
  std::vector<Diagnostic> diagnostics;
};

Parsed parse(std::string_view text, VhdlStandard standard = VhdlStandard::VHDL2008) {
  const VhdlParser parser(standard);
  DiagnosticList diagnostics;
  DesignFile file = parser.parse_design_source(Source::inline_source("/test/psl.vhd", text), diagnostics);
  return Parsed{parser.symbols, std::move(file), diagnostics.take()};
}

const ArchitectureBody* architecture(const DesignFile& file) {
  for (const auto& [tokens, unit] : file.design_units) {
    if (const AnySecondaryUnit* secondary = unit.as_secondary()) {
      if (const auto* body = std::get_if<ArchitectureBody>(&secondary->value)) return body;
    }
  }
  return nullptr;
}

std::string tokens_of(const DesignFile& file) {
  std::string out;
  for (const auto& [tokens, unit] : file.design_units) {
    for (const Token& token : tokens) out += std::string(kind_name(token.kind)) + " ";
    out += "| ";
  }
  return out;
}

std::string arch(std::string_view declarations, std::string_view statements) {
  return "entity e is end entity;\narchitecture a of e is\n  signal clk, x, y : bit;\n" + std::string(declarations) +
         "begin\n" + std::string(statements) + "end architecture;\n";
}

// Each form parses clean, lands in the tree as a PSL node with its names, is written back as
// it stands and parses again to the same tokens.
TEST(Psl, FormsAreReadKeptAndWrittenBack) {
  struct Row {
    std::string declarations;
    std::string statements;
    std::string outline;  // declarations, then statements
    std::string kept;     // a piece of text the formatter must write back unchanged
  };
  const std::vector<Row> rows = {
      {"  default clock is rising_edge(clk);\n", "", "psl default clock rising_edge clk | []",
       "default clock is rising_edge(clk);"},
      {"  sequence s is {x;   y[*2]};\n", "", "psl sequence s x y | []", "sequence s is {x;   y[*2]};"},
      {"  property p(boolean b) is always (b -> next x);\n", "", "psl property p boolean b always b x | []",
       "property p(boolean b) is always (b -> next x);"},
      {"", "  assert always x -> eventually y;\n", " | [psl assert always x eventually y]",
       "assert always x -> eventually y;"},
      {"", "  l : assert always {x} |=> {y} report \"r\";\n", " | [l: psl assert always x y]",
       "assert always {x} |=> {y} report \"r\";"},
      {"", "  assert x until y;\n", " | [psl assert x y]", "assert x until y;"},
      {"", "  cover {x;y};\n  assume never (x and y);\n  restrict {x[*]};\n",
       " | [psl cover x y; psl assume never x y; psl restrict x]", "cover {x;y};"},
      // An assertion of a declared property or sequence is PSL; one of a signal is VHDL.
      {"  property p is always x;\n", "  assert p;\n  assert x;\n  g : for i in 0 to 1 generate\n    assert p;\n  end generate;\n",
       "psl property p always x | [psl assert p; assert x; g: for i in 0 to 1 generate [psl assert p] end generate]",
       "assert p;"},
      // A VHDL assertion stays one.
      {"", "  assert x = '1' report \"always\";\n", " | [assert x = '1' report \"always\"]", "assert x = '1'"},
      // The strong operators end in "!", which is no end of the text.
      {"  property q is always (x -> eventually! y);\n",
       "  assert always (x -> next! y) @(rising_edge(clk));\n  assert eventually! y;\n  assert x until! y;\n"
       "  assert x before! y;\n  assert always (x -> next_a![1 to 2] (y));\n  assert always x -> next_e![1 to 2] (y);\n"
       "  assert always x -> next_event!(y)(x);\n  cover {x; y}!;\n",
       "psl property q always x eventually y | [psl assert always x y rising_edge clk; psl assert eventually y; "
       "psl assert x y; psl assert x before y; psl assert always x next_a y; psl assert always x next_e y; "
       "psl assert always x next_event y x; psl cover x y]",
       "assert always x -> next_event!(y)(x);"},
  };
  for (const Row& row : rows) {
    const std::string text = arch(row.declarations, row.statements);
    const Parsed parsed = parse(text);
    EXPECT_TRUE(parsed.diagnostics.empty()) << text << test_helpers::describe(parsed.diagnostics);
    const ArchitectureBody* body = architecture(parsed.file);
    ASSERT_NE(body, nullptr) << text;
    std::string decls;
    for (std::size_t i = 1; i < body->declarations.size(); ++i) decls += outline(body->declarations[i].item);
    EXPECT_EQ(decls + " | " + outline(body->statements), row.outline) << text;

    const std::string formatted = format_design_file(parsed.file);
    EXPECT_NE(formatted.find(row.kept), std::string::npos) << formatted;
    const Parsed again = parse(formatted);
    EXPECT_TRUE(again.diagnostics.empty()) << formatted;
    EXPECT_EQ(tokens_of(again.file), tokens_of(parsed.file)) << formatted;
    EXPECT_EQ(format_design_file(again.file), formatted);
  }
}

// PSL words are reserved only in 2008 and later: in 1993 "property" names an identifier and
// an assertion of a signal called "always" is VHDL.
TEST(Psl, OnlyFrom2008) {
  const Parsed parsed = parse(arch("  signal property : bit;\n", "  assert property = '1';\n"), VhdlStandard::VHDL1993);
  EXPECT_TRUE(parsed.diagnostics.empty()) << test_helpers::describe(parsed.diagnostics);
}

// A missing semicolon: one diagnostic, and the statements and the unit after it are read.
TEST(Psl, UnendedTextStopsBeforeTheNextPart) {
  const Parsed declaration = parse(arch("  property p is always x\n", "  y <= x;\n") + "entity f is end entity;\n");
  ASSERT_EQ(declaration.diagnostics.size(), 1u) << test_helpers::describe(declaration.diagnostics);
  EXPECT_EQ(declaration.diagnostics[0].message, "Expected ';'");
  EXPECT_EQ(declaration.file.design_units.size(), 3u);
  ASSERT_NE(architecture(declaration.file), nullptr);
  EXPECT_EQ(outline(architecture(declaration.file)->statements), "[y <= x]");

  const Parsed directive = parse(arch("", "  assert always {x; y\n  process begin wait; end process;\n"));
  ASSERT_EQ(directive.diagnostics.size(), 1u) << test_helpers::describe(directive.diagnostics);
  EXPECT_EQ(outline(architecture(directive.file)->statements), "[psl assert always x y; process [] begin [wait] end process]");
}

// Verification units at file level are passed over as text that is written back; one whose
// body never closes ends before the next design unit with one diagnostic.
TEST(Psl, VerificationUnits) {
  const std::string text =
      "-- c\nvunit v (e(a)) {\n  default clock is rising_edge(clk);\n  assert always x;\n}\n\n"
      "vmode m { assume always x; }\nentity e is end entity;\n";
  const Parsed parsed = parse(text);
  EXPECT_TRUE(parsed.diagnostics.empty()) << test_helpers::describe(parsed.diagnostics);
  ASSERT_EQ(parsed.file.design_units.size(), 1u);
  const std::string formatted = format_design_file(parsed.file);
  EXPECT_NE(formatted.find("vunit v (e(a)) {\n  default clock is rising_edge(clk);\n  assert always x;\n}"),
            std::string::npos)
      << formatted;
  EXPECT_NE(formatted.find("vmode m { assume always x; }"), std::string::npos) << formatted;
  EXPECT_EQ(format_design_file(parse(formatted).file), formatted);

  // "use vunit" in a configuration is VHDL.
  const Parsed binding = parse("configuration c of e is use vunit v; for a end for; end configuration;\n");
  EXPECT_TRUE(binding.diagnostics.empty()) << test_helpers::describe(binding.diagnostics);
  EXPECT_EQ(binding.file.design_units.size(), 1u);

  const Parsed unclosed = parse("vprop p {\n  assert always x;\n\nentity e is end entity;\n");
  ASSERT_EQ(unclosed.diagnostics.size(), 1u) << test_helpers::describe(unclosed.diagnostics);
  EXPECT_EQ(unclosed.diagnostics[0].message, "Expected '}'");
  EXPECT_EQ(unclosed.file.design_units.size(), 1u);
}

}  // namespace
}  // namespace zevrik

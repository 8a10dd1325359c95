/// @file configurations_test.cpp
/// @brief Formatting of configurations: block and component configurations one level per
/// nesting, binding indications and configuration specifications.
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

// Checks the layout of configurations as whole strings, so the indentation of every nested line is
// part of the result. Sources are written on one line and passed to format_text, which leaves all
// line breaks in the result to the formatter. The rows of the binding test hold only the binding
// itself, and the test wraps them in a fixed configuration. The death test alters a parsed tree by
// hand before it calls format_design_file.
struct Case {
  std::string_view code;
  std::string_view expected;
};

TEST(FormatConfigurations, NestedItemsOneLevelDeeperEach) {
  // The levels are 4 spaces for rtl, 8 for u1 and 12 for its binding, and each "end for" returns
  // to the level of the "for" it closes.
  EXPECT_EQ(format_text("configuration cfg of top is for rtl for u1 : comp use entity work.e; end for; end for; end;"),
            "configuration cfg of top is\n    for rtl\n        for u1: comp\n            use entity work.e;\n"
            "        end for;\n    end for;\nend;");
  // A component configuration may be empty, as for all, or hold both a binding and a nested block,
  // as for u2 and u3. The index in gen(1) stays with the name.
  EXPECT_EQ(format_text("configuration cfg of top is use work.all; for rtl for gen(1) for all : comp end for; end for;"
                        " for u2, u3 : comp use configuration work.c2; for arch end for; end for; end for;"
                        " end configuration cfg;"),
            "configuration cfg of top is\n    use work.all;\n    for rtl\n        for gen(1)\n"
            "            for all: comp\n            end for;\n        end for;\n        for u2, u3: comp\n"
            "            use configuration work.c2;\n            for arch\n            end for;\n        end for;\n"
            "    end for;\nend configuration cfg;");
}

// Written as one token, a selected entity name would lose its prefix and dot.
TEST(FormatConfigurations, SelectedEntityNameIsWrittenWhole) {
  EXPECT_EQ(format_text("configuration c of work . top is for a end for; end;"),
            "configuration c of work.top is\n    for a\n    end for;\nend;");
}

TEST(FormatConfigurations, BindingIndications) {
  // The binding starts at 12 spaces, so the continuation lines in the last row carry their full
  // indentation: 16 for the maps and 20 for their elements.
  const Case cases[] = {
      {"use entity work.e(rtl);", "use entity work.e(rtl);"},
      {"use entity work.e ( rtl ) ;", "use entity work.e(rtl);"},
      {"use open;", "use open;"},
      {"use entity work.e generic map (n => 2) port map (a => b);",
       "use entity work.e\n                generic map (\n                    n => 2\n                )\n"
       "                port map (\n                    a => b\n                );"},
  };
  for (const Case& c : cases) {
    // The view is turned into a std::string first because + does not join a string with a
    // string_view.
    const std::string code = "configuration cfg of top is for rtl for u : comp " + std::string(c.code) +
                             " end for; end for; end;";
    const std::string expected = "configuration cfg of top is\n    for rtl\n        for u: comp\n            " +
                                 std::string(c.expected) + "\n        end for;\n    end for;\nend;";
    EXPECT_EQ(format_text(code), expected) << c.code;
  }
}

TEST(FormatConfigurations, ConfigurationSpecifications) {
  // The source closes this specification with the binding's semicolon, so no "end for" is added;
  // the next one has it and keeps it.
  EXPECT_EQ(format_text("architecture a of e is for u1 , u2 : comp use entity work.x(y); begin end;"),
            "architecture a of e is\n    for u1, u2: comp\n        use entity work.x(y);\nbegin\nend;");
  EXPECT_EQ(format_text("architecture a of e is for others : comp use open; end for; begin end;"),
            "architecture a of e is\n    for others: comp\n        use open;\n    end for;\nbegin\nend;");
}

// The parser never fills a block configuration's use clauses; a tree that has them stops the
// formatter rather than losing them.
TEST(FormatConfigurationsDeathTest, UseClauseInABlockConfigurationIsAnInternalError) {
  const VhdlParser parser(VhdlStandard::VHDL2008);
  DiagnosticList diagnostics;
  DesignFile file = parser.parse_design_source(
      Source::inline_source("test.vhd", "configuration c of e is for a end for; end;"), diagnostics);
  // A clean parse shows that the exit below is due to the clause added by hand.
  ASSERT_TRUE(diagnostics.empty());
  // The reference matters: a copy would take the new clause and leave the tree in file unchanged.
  auto& unit = std::get<ConfigurationDeclaration>(file.design_units.at(0).second.as_primary()->value);
  // An empty clause is enough, since its presence in the list is what must stop the formatter.
  unit.block_config.use_clauses.push_back(WithTokenSpan<UseClause>{UseClause{}, TokenSpan(0, 0)});
  EXPECT_EXIT(format_design_file(file), ::testing::ExitedWithCode(101),
              "internal error: entered unreachable code: Not implemented on AST side");
}

TEST(FormatConfigurations, GoldenFile) { expect_golden_file("configurations"); }

}  // namespace
}  // namespace zevrik

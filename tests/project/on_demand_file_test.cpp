/// @file on_demand_file_test.cpp
/// @brief A file filed from its scan: the headers carry what its parse gives, each unit gets
/// its tree on first use, and a parse that gives other units than were filed is noticed.
#include "project/on_demand_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zevrik {
namespace {

struct Filed {
  std::shared_ptr<OnDemandFile> file;
  std::vector<UnitHeader> headers;
};

Filed file_from_scan(const VhdlParser& parser, const std::string& text) {
  const Source source = Source::inline_source("/lib/f.vhd", text);
  std::string_view bytes = text;
  std::optional<std::vector<ScannedUnit>> units = scan_design_units(bytes, parser.standard);
  EXPECT_TRUE(units.has_value());
  Filed filed;
  if (!units) return filed;
  filed.file = std::make_shared<OnDemandFile>(parser, source, parser.symbols->insert("lib"), *units);
  filed.headers = filed.file->headers(filed.file);
  return filed;
}

TEST(OnDemandFile, FilesEachUnitAsItsParseGivesItAndHandsOutEachTreeOnce) {
  const VhdlParser parser(VhdlStandard::VHDL2008);
  const std::string text =
      "library ieee;\n"
      "entity Counter is end entity;\n"
      "architecture RTL of counter is\n"
      "begin\n"
      "end architecture;\n"
      "  package p is end package p;\n";
  Filed filed = file_from_scan(parser, text);
  ASSERT_EQ(filed.headers.size(), 3u);
  for (std::size_t k = 0; k < filed.headers.size(); ++k) {
    SCOPED_TRACE(k);
    const UnitHeader& header = filed.headers[k];
    std::optional<ParsedUnit> parsed = filed.file->take_unit(header.index);
    ASSERT_TRUE(parsed.has_value());
    const auto [key, kind] = unit_key_of(parsed->tree);
    EXPECT_EQ(header.unit_id.key, key);
    EXPECT_EQ(header.unit_id.kind, kind);
    EXPECT_EQ(header.ident_pos.range, parsed->tokens.range(parsed->ident.token));
    // Messages name a unit by its key, as written in the unit.
    EXPECT_EQ(header.unit_id.key.primary_name().to_string(), k == 0 ? "Counter" : k == 1 ? "counter" : "p");
  }
  EXPECT_TRUE(filed.file->agrees());
  EXPECT_FALSE(filed.file->take_unit(0).has_value());
  EXPECT_TRUE(filed.file->finish().empty());
}

TEST(OnDemandFile, AParseThatGivesOtherUnitsDisagreesAndKeepsItsDiagnostics) {
  const VhdlParser parser(VhdlStandard::VHDL2008);
  // A word at file level that starts no unit: the parse keeps none of the units.
  Filed filed = file_from_scan(parser, "package p is end package p;\nbegin\nentity e is end;\n");
  ASSERT_EQ(filed.headers.size(), 2u);
  EXPECT_FALSE(filed.file->take_unit(1).has_value());
  EXPECT_FALSE(filed.file->agrees());
  EXPECT_EQ(filed.file->finish().size(), 1u);
}

}  // namespace
}  // namespace zevrik

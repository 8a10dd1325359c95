/// @file on_demand_file_test.cpp
/// @brief A file filed from its scan: the headers carry what its parse gives, each unit gets
/// its tree on first use, and a parse that gives other units than were filed is noticed.
#include "project/on_demand_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zevrik {
namespace {

struct Filed {
  std::shared_ptr<OnDemandFile> file;
  std::vector<UnitHeader> headers;
};

Filed file_from_scan(const VhdlParser& parser, const std::string& text, std::shared_ptr<ParseAhead> ahead = nullptr,
                     const Source* given = nullptr) {
  const Source source = given != nullptr ? *given : Source::inline_source("/lib/f.vhd", text);
  std::string_view bytes = text;
  std::optional<std::vector<ScannedUnit>> units = scan_design_units(bytes, parser.standard);
  EXPECT_TRUE(units.has_value());
  Filed filed;
  if (!units) return filed;
  filed.file = std::make_shared<OnDemandFile>(parser, source, parser.symbols->insert("lib"), *units, std::move(ahead));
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

// What a file's units and diagnostics are, as the analysis would take them.
std::vector<std::string> taken(Filed& filed) {
  std::vector<std::string> out;
  for (const UnitHeader& header : filed.headers) {
    std::optional<ParsedUnit> parsed = filed.file->take_unit(header.index);
    if (!parsed) {
      out.push_back("none");
      continue;
    }
    const auto [key, kind] = unit_key_of(parsed->tree);
    out.push_back(key.primary_name().to_string() + " " + std::to_string(parsed->tokens.size()) + " " +
                  parsed->tokens.range(parsed->ident.token).debug());
  }
  for (const Diagnostic& diagnostic : filed.file->finish()) out.push_back(diagnostic.show(SeverityMap()).value_or(""));
  out.push_back(filed.file->agrees() ? "agrees" : "disagrees");
  return out;
}

// A parse begun ahead gives the units the file's own parse gives, whether it ran before the
// first unit was asked for, runs while they are asked for, or never got to run.
TEST(ParseAhead, GivesWhatTheFileItselfWouldParseWhenItRanFirstMeanwhileOrNever) {
  const VhdlParser parser(VhdlStandard::VHDL2008);
  struct Case {
    const char* name;
    std::string text;
  };
  std::string long_package = "package big is\n";
  for (int k = 0; k < 2000; ++k) long_package += "  constant c" + std::to_string(k) + " : integer := " + std::to_string(k) + ";\n";
  long_package += "end package;\nentity e is end;\narchitecture a of e is begin end;\n";
  const std::vector<Case> cases = {
      {"units and a parse error", "entity e is end entity;\narchitecture a of e is\nbegin\nend architecture;\npackage p is\n  constant c : integer := 1 +;\nend package p;\n"},
      {"a long file", long_package},
      {"a parse that disagrees", "package p is end package p;\nbegin\nentity e is end;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Source source = Source::inline_source("/lib/f.vhd", c.text);
    Filed plain = file_from_scan(parser, c.text, nullptr, &source);
    const std::vector<std::string> expected = taken(plain);

    auto ran_first = std::make_shared<ParseAhead>(parser, source);
    ran_first->run();
    Filed first = file_from_scan(parser, c.text, ran_first, &source);
    EXPECT_EQ(taken(first), expected);
    ran_first->run();  // taken already: nothing left to do

    auto never = std::make_shared<ParseAhead>(parser, source);
    Filed not_run = file_from_scan(parser, c.text, never, &source);
    EXPECT_EQ(taken(not_run), expected);

    for (int round = 0; round < 20; ++round) {
      auto racing = std::make_shared<ParseAhead>(parser, source);
      Filed meanwhile = file_from_scan(parser, c.text, racing, &source);
      std::thread ahead([&] { racing->run(); });
      const std::vector<std::string> got = taken(meanwhile);
      ahead.join();
      ASSERT_EQ(got, expected) << "round " << round;
    }
  }
}

// A queue that goes while parses wait in it waits for them (they read the parser) and loses none.
TEST(ParsesAhead, GoingWhileParsesWaitWaitsForThemAndLosesNone) {
  const VhdlParser parser(VhdlStandard::VHDL2008);
  std::vector<std::shared_ptr<ParseAhead>> parses;
  {
    ParsesAhead queue(4);
    for (int k = 0; k < 40; ++k) {
      const std::string text = "entity e" + std::to_string(k) + " is end;\n";
      parses.push_back(std::make_shared<ParseAhead>(parser, Source::inline_source("/lib/f" + std::to_string(k), text)));
      queue.add(parses.back(), static_cast<std::size_t>(k % 7));
    }
  }
  for (const std::shared_ptr<ParseAhead>& parse : parses) {
    EXPECT_FALSE(parse->under_way());
    EXPECT_EQ(parse->take().file.design_units.size(), 1u);
  }
}

}  // namespace
}  // namespace zevrik

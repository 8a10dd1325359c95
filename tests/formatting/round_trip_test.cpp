/// @file round_trip_test.cpp
/// @brief The format round trip: formatted text parses back to the same units and tokens and
/// formats to itself again, over the IEEE sources, every VHDL file shipped with the project and
/// the test fixtures; and the check's own reports of differences.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "data/large_stack.h"
#include "data/source.h"
#include "driver/format_mode.h"
#include "formatting/formatter.h"
#include "syntax/parser.h"

namespace zevrik {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> vhdl_files_under(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code error;
  if (!fs::is_directory(root, error)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".vhd" || extension == ".vhdl")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

DesignFile parse_text(const VhdlParser& parser, std::string_view text) {
  DiagnosticList diagnostics;
  DesignFile file = parser.parse_design_source(Source::inline_source("test.vhd", text), diagnostics);
  EXPECT_TRUE(diagnostics.empty()) << text;
  return file;
}

// The IEEE sources, every VHDL file shipped with the project and the test fixtures.
std::vector<fs::path> corpus_files() {
  std::vector<fs::path> files = vhdl_files_under("/usr/lib/ghdl/src");
  for (const char* folder : {"vhdl_libraries", "examples", "tests/data"}) {
    auto more = vhdl_files_under(fs::path(ZEVRIK_SOURCE_DIR) / folder);
    files.insert(files.end(), more.begin(), more.end());
  }
  return files;
}

// The first line at which two texts differ, with both versions, for a short failure message.
std::string first_difference(std::string_view a, std::string_view b) {
  std::size_t line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()) && a[i] == b[i]; ++i) {
    if (a[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  auto line_at = [start](std::string_view text) { return text.substr(start, text.find('\n', start) - start); };
  return "line " + std::to_string(line) + ":\n  " + std::string(line_at(a)) + "\n  " + std::string(line_at(b));
}

TEST(FormatRoundTrip, EveryShippedAndIeeeFileFormatsToTheSameTokens) {
  const std::vector<fs::path> files = corpus_files();
  ASSERT_FALSE(files.empty());
  run_with_large_stack([&] {
    for (const fs::path& path : files) {
      const VhdlParser parser(VhdlStandard::VHDL2008);
      DiagnosticList diagnostics;
      auto parsed = parser.parse_design_file(path.string(), diagnostics);
      ASSERT_TRUE(parsed.ok()) << path;
      // Files the parser rejects (other editions' sources) are not the formatter's business.
      if (!diagnostics.empty()) continue;
      const DesignFile& file = parsed.value().second;
      const std::string text = format_design_file(file);
      const RoundTripOutcome outcome = compare_format_round_trip(path.string(), parser, file, text);
      EXPECT_TRUE(outcome.diagnostics.empty()) << path << ": formatted text does not parse";
      EXPECT_EQ(outcome.report, "") << path;
    }
  });
}

// A formatted file, formatted again as it would be read back from disk, stays byte for byte
// the same: "is it formatted?" checks must settle after one run.
TEST(FormatRoundTrip, EveryShippedAndIeeeFileFormatsTheSameTwice) {
  const std::vector<fs::path> files = corpus_files();
  ASSERT_FALSE(files.empty());
  run_with_large_stack([&] {
    for (const fs::path& path : files) {
      const VhdlParser parser(VhdlStandard::VHDL2008);
      DiagnosticList diagnostics;
      auto parsed = parser.parse_design_file(path.string(), diagnostics);
      ASSERT_TRUE(parsed.ok()) << path;
      if (!diagnostics.empty()) continue;
      const std::string once = format_design_file(parsed.value().second);
      const DesignFile reread = parser.parse_design_source(Source::from_latin1_bytes(path.string(), once), diagnostics);
      ASSERT_TRUE(diagnostics.empty()) << path << ": formatted text does not parse";
      const std::string twice = format_design_file(reread);
      EXPECT_TRUE(once == twice) << path << " changes again at " << first_difference(once, twice);
    }
  });
}

// The check itself: built from hand-made "formatted" texts so each kind of difference shows.
struct RoundTripCase {
  const char* name;
  const char* original;
  const char* formatted;
  bool parses;
  std::vector<std::string> report_starts;
};

class FormatRoundTripCheck : public ::testing::TestWithParam<RoundTripCase> {};

// The heading line of every report, in order.
std::vector<std::string> report_headings(const std::string& report) {
  static const std::vector<std::string> kHeadings = {"Token mismatch", "Token missing", "Token added",
                                                     "Design unit missing", "Design unit added"};
  std::vector<std::string> headings;
  std::size_t at = 0;
  while (at < report.size()) {
    const std::size_t end = report.find('\n', at);
    const std::string line = report.substr(at, end - at);
    if (std::find(kHeadings.begin(), kHeadings.end(), line) != kHeadings.end()) headings.push_back(line);
    at = end == std::string::npos ? report.size() : end + 1;
  }
  return headings;
}

TEST_P(FormatRoundTripCheck, ReportsEachDifferenceOnce) {
  const RoundTripCase& c = GetParam();
  const VhdlParser parser(VhdlStandard::VHDL2008);
  const DesignFile original = parse_text(parser, c.original);
  const RoundTripOutcome outcome = compare_format_round_trip("test.vhd", parser, original, c.formatted);
  EXPECT_EQ(outcome.diagnostics.empty(), c.parses);
  EXPECT_EQ(report_headings(outcome.report), c.report_starts) << outcome.report;
  EXPECT_EQ(outcome.failed(), !c.parses || !c.report_starts.empty());
}

const char* const kTwoUnits = "entity a is end;\nentity b is end;\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatRoundTripCheck,
    ::testing::Values(
        RoundTripCase{"same_tokens_other_layout", kTwoUnits, "entity a is\nend;\n\n-- c\nentity   b is end;", true, {}},
        RoundTripCase{"changed_token_each_unit", "entity a is end a;\nentity b is end b;\n",
                      "entity x is end x;\nentity z is end z;\n", true, {"Token mismatch", "Token mismatch"}},
        RoundTripCase{"lost_unit", kTwoUnits, "entity a is end;\n", true, {"Design unit missing"}},
        RoundTripCase{"added_unit", "entity a is end;\n", kTwoUnits, true, {"Design unit added"}},
        RoundTripCase{"dropped_end_word", "entity a is end entity;\n", "entity a is end;\n", true, {"Token mismatch"}},
        RoundTripCase{"does_not_parse", kTwoUnits, "entity a is end;\nentity is end;\n", false, {}},
        // The formatted text is read back as the file would be: as Latin-1 bytes. UTF-8 for
        // the one character of the literal reads as two.
        RoundTripCase{"text_in_another_encoding", "package p is constant s : string := \"\xC3\xA9\"; end;",
                      "package p is constant s : string := \"\xC3\xA9\"; end;", true, {"Token mismatch"}},
        RoundTripCase{"text_in_the_files_encoding", "package p is constant s : string := \"\xC3\xA9\"; end;",
                      "package p is constant s : string := \"\xE9\"; end;", true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A unit whose tokens are a prefix of the other side's: only one side has the rest. The
// parser always ends a unit with its semicolon, so the first parse is edited by hand.
TEST(FormatRoundTripCheck, ReportsATokenOnlyOneSideHas) {
  const VhdlParser parser(VhdlStandard::VHDL2008);
  const char* const text = "entity a is end;\n";
  DesignFile longer = parse_text(parser, text);
  {
    UnitTokens& unit = longer.design_units[0].first;
    auto buffer = std::make_shared<TokenBuffer>(*unit.buffer());
    buffer->tokens.insert(buffer->tokens.begin() + static_cast<std::ptrdiff_t>(unit.offset() + unit.size()), unit.back());
    unit = UnitTokens(buffer, unit.offset(), unit.size() + 1);
  }
  EXPECT_EQ(report_headings(compare_format_round_trip("test.vhd", parser, longer, text).report),
            std::vector<std::string>{"Token missing"});
  DesignFile shorter = parse_text(parser, text);
  {
    UnitTokens& unit = shorter.design_units[0].first;
    unit = UnitTokens(unit.buffer(), unit.offset(), unit.size() - 1);
  }
  EXPECT_EQ(report_headings(compare_format_round_trip("test.vhd", parser, shorter, text).report),
            std::vector<std::string>{"Token added"});
}

TEST(FormatRoundTripCheck, MismatchReportShowsBothTokensWithTheirLines) {
  const VhdlParser parser(VhdlStandard::VHDL2008);
  const DesignFile original = parse_text(parser, "entity a is\nend a;\n");
  const RoundTripOutcome outcome = compare_format_round_trip("test.vhd", parser, original, "entity b is end b;");
  const UnitTokens& old_tokens = original.design_units[0].first;
  const Token& old_token = old_tokens[1];
  const std::string& report = outcome.report;
  ASSERT_EQ(report.rfind("Token mismatch\nNew Token=", 0), 0u) << report;
  EXPECT_NE(report.find("\n    entity b is end b;\nOld Token=" + old_token.debug_pretty(old_tokens.source(), old_tokens.comments(old_token)) + "\n    entity a is\n\n"),
            std::string::npos)
      << report;
}

TEST(FormatRoundTripCheck, PrintsWhatItFoundAndFailsOnAnyDifference) {
  const VhdlParser parser(VhdlStandard::VHDL2008);
  struct Run {
    const char* formatted;
    int status;
  };
  const Run runs[] = {{"entity a is\nend;", 0}, {"entity b is end;", 1}, {"entity a is\nend", 1}};
  std::vector<std::string> outputs;
  for (const Run& run : runs) {
    ::testing::internal::CaptureStdout();
    const int status = check_format_round_trip("test.vhd", parser, parse_text(parser, "entity a is end;"), run.formatted);
    std::fflush(stdout);
    outputs.push_back(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(status, run.status) << run.formatted;
  }
  EXPECT_EQ(outputs[0], "");
  EXPECT_EQ(outputs[1].rfind("Token mismatch\n", 0), 0u) << outputs[1];
  // The diagnostics show the formatted text, then the count line.
  EXPECT_EQ(outputs[2].rfind("Formatting failed as it resulted in a syntactically incorrect file.\nerror: ", 0), 0u)
      << outputs[2];
  EXPECT_NE(outputs[2].find("2 --> end\n"), std::string::npos) << outputs[2];
  EXPECT_NE(outputs[2].find("\nFound 1 diagnostics\n"), std::string::npos) << outputs[2];
}

}  // namespace
}  // namespace zevrik

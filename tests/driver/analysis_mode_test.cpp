/// @file analysis_mode_test.cpp
/// @brief The exit status of the analysis mode, taken from the severities of the diagnostics.
#include "driver/analysis_mode.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zevrik {
namespace {

// Checks that the exit status follows the severity the given SeverityMap assigns to each
// diagnostic's code, so one list can yield 1 or 0.
TEST(AnalysisExitStatus, FollowsTheSeverityOfEveryDiagnosticsCode) {
  const SrcPos pos(Source::inline_source("a.vhd", "x"), Range{});
  // The unused entry comes first, so a status of 1 requires looking past it to the syntax error.
  const std::vector<Diagnostic> syntax_and_unused = {Diagnostic(pos, "unused", ErrorCode::Unused),
                                                     Diagnostic(pos, "syntax", ErrorCode::SyntaxError)};
  struct Case {
    const char* name;
    std::optional<Severity> syntax_error;
    int status;
  };
  for (const Case& c : {Case{"default error", Severity::Error, 1}, Case{"lowered to warning", Severity::Warning, 0},
                        Case{"switched off", std::nullopt, 0}}) {
    // A fresh map for each case keeps one override from reaching the next.
    SeverityMap severities;
    severities.set(ErrorCode::SyntaxError, c.syntax_error);
    EXPECT_EQ(analysis_exit_status(syntax_and_unused, severities), c.status) << c.name;
  }

  SeverityMap raised;
  raised.set(ErrorCode::Unused, Severity::Error);
  // The same single diagnostic gives 1 when raised to an error and 0 under the default map.
  EXPECT_EQ(analysis_exit_status({syntax_and_unused[0]}, raised), 1);
  EXPECT_EQ(analysis_exit_status({syntax_and_unused[0]}, SeverityMap()), 0);
  EXPECT_EQ(analysis_exit_status({}, SeverityMap()), 0);
}

}  // namespace
}  // namespace zevrik

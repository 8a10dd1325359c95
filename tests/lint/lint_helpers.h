/// @file lint_helpers.h
/// @brief Test helpers: a small design analysed as a whole, then run through one lint with
/// the libraries it is told are configured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis_helpers.h"
#include "lint/lint_support.h"

namespace zevrik::lint_test {

using analysis_test::AnalysisFixture;
using analysis_test::diag;
using analysis_test::show;
using analysis_test::with_note;

/// Library `work` configured as the user's own.
inline LibraryConfigs work_library(bool third_party = false) {
  LibraryConfigs libraries;
  LibraryConfig& work = libraries["work"];
  work.name = "work";
  work.is_third_party = third_party;
  return libraries;
}

/// Analyses the fixture's root (which must give no diagnostic) and runs `lint` over the
/// units it analysed; the lint's diagnostics as `show` prints them.
template <typename Lint>
std::vector<std::string> run_lint(AnalysisFixture& fixture, Lint& lint, const LibraryConfigs& libraries) {
  DiagnosticList analysis;
  const std::vector<UnitId> analyzed = fixture.root().analyze(analysis);
  for (const Diagnostic& d : analysis) ADD_FAILURE() << "analysis: " << show(d);
  DiagnosticList found;
  lint.lint(fixture.root(), libraries, analyzed, found);
  std::vector<std::string> shown;
  for (const Diagnostic& d : found) shown.push_back(show(d));
  return shown;
}

}  // namespace zevrik::lint_test

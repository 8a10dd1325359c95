/// @file lint_bench.cpp
/// @brief Both lints over one process of n listed signals that reads n other signals: every
/// lookup is a hash lookup, so the time per signal should be the same at 1,000 and at 10,000
/// and 100,000. The design is parsed and analysed once per size; only the lints are timed.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../tests/analysis/fixture_standard.h"
#include "analysis/design_root.h"
#include "data/large_stack.h"
#include "lint/sensitivity_list.h"
#include "lint/unused_declarations.h"
#include "syntax/parser.h"

namespace {

using namespace zevrik;

std::string big_process(std::int64_t signals) {
  std::string declarations;
  std::string list;
  std::string reads;
  for (std::int64_t k = 0; k < signals; ++k) {
    declarations += fmt::format("  signal s{0}, t{0} : bit;\n", k);
    list += fmt::format("{}s{}", k == 0 ? "" : ", ", k);
    reads += fmt::format("    y <= t{};\n", k);
  }
  return fmt::format(
      "entity big is\nend entity;\narchitecture a of big is\n{}  signal y : bit;\nbegin\n  process ({})\n  "
      "begin\n{}  end process;\nend architecture;\n",
      declarations, list, reads);
}

template <typename Lint>
void run_lint_bench(benchmark::State& state) {
  const std::int64_t signals = state.range(0);
  const tbb::global_control stack(tbb::global_control::thread_stack_size, kLargeStackBytes);
  VhdlParser parser(VhdlStandard::VHDL2008);
  DesignRoot root(parser.symbols);
  DiagnosticList ignored;
  root.add_design_file(parser.symbols->insert("std"),
                       parser.parse_design_source(Source::inline_source("standard.vhd", kFixtureStandard), ignored));
  root.add_design_file(parser.symbols->insert("work"),
                       parser.parse_design_source(Source::inline_source("big.vhd", big_process(signals)), ignored));
  std::vector<UnitId> analyzed;
  run_with_large_stack([&] { analyzed = root.analyze(ignored); });
  LibraryConfigs libraries;
  libraries["work"].name = "work";
  std::size_t found = 0;
  for (auto _ : state) {
    Lint lint;
    DiagnosticList diagnostics;
    lint.lint(root, libraries, analyzed, diagnostics);
    found = diagnostics.size();
  }
  state.SetItemsProcessed(state.iterations() * signals);
  state.counters["diagnostics"] = static_cast<double>(found);
}

void BM_SensitivityList(benchmark::State& state) { run_lint_bench<SensitivityListLint>(state); }
void BM_UnusedDeclarations(benchmark::State& state) { run_lint_bench<UnusedDeclarationsLint>(state); }

BENCHMARK(BM_SensitivityList)->ArgName("signals")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnusedDeclarations)->ArgName("signals")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

/// @file analysis_bench.cpp
/// @brief The root analysis of a chain of packages, each using the next: every analysis nests
/// into the next, records one use with its cycle check and links the next unit's arenas. At
/// 200 and at 2,000 packages the cost per unit should be the same. Reports the time per unit
/// (items per second), the arenas linked over all units and the peak memory.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "analysis/design_root.h"
#include "data/large_stack.h"
#include "syntax/parser.h"

#include "../tests/analysis/fixture_standard.h"
#include "peak_rss.h"

namespace {

using namespace zevrik;


// With `reversed`, the last package of the chain is filed, and so analysed, first: no unit
// then nests, and the root gathers the units' arenas from the smallest map up.
std::string chain_text(std::int64_t length, bool reversed) {
  std::string text;
  for (std::int64_t k = 0; k < length; ++k) {
    const std::int64_t n = reversed ? length - 1 - k : k;
    if (n + 1 < length) text += "use work.p" + std::to_string(n + 1) + ".all;\n";
    text += "package p" + std::to_string(n) + " is\nend package;\n";
  }
  return text;
}

using zevrik::bench::peak_rss_mib;
using zevrik::bench::reset_peak_rss;

void BM_PackageChain(benchmark::State& state) {
  const std::int64_t length = state.range(0);
  const std::string text = chain_text(length, state.range(1) != 0);
  const tbb::global_control stack(tbb::global_control::thread_stack_size, kLargeStackBytes);
  const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 1);
  VhdlParser parser(VhdlStandard::VHDL2008);
  std::size_t linked = 0;
  reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    auto root = std::make_unique<DesignRoot>(parser.symbols);
    DiagnosticList ignored;
    root->add_design_file(parser.symbols->insert("std"),
                          parser.parse_design_source(Source::inline_source("standard.vhd", kFixtureStandard), ignored));
    root->add_design_file(parser.symbols->insert("lib"),
                          parser.parse_design_source(Source::inline_source("chain.vhd", text), ignored));
    state.ResumeTiming();

    DiagnosticList diagnostics;
    // As in the program: the analysis nests one level per package, on a large stack.
    run_with_large_stack([&] { root->analyze(diagnostics); });
    if (!diagnostics.empty()) state.SkipWithError(diagnostics[0].message.c_str());

    state.PauseTiming();
    linked = 0;
    for (const auto& [key, unit] : root->get_library(parser.symbols->insert("lib"))->units()) {
      linked += unit->lock().read().result()->arena.size();
    }
    root.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * length);
  state.counters["linked_arenas"] = static_cast<double>(linked);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_PackageChain)
    ->ArgNames({"packages", "last_first"})
    ->ArgsProduct({{200, 2000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

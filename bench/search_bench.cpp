/// @file search_bench.cpp
/// @brief References per second of the search walk over the IEEE 2008 library units: with a
/// searcher that ignores positions, with one that asks for every position, and clearing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ast/clear_references.h"
#include "ast/search_walker.h"
#include "data/diagnostic.h"
#include "data/source.h"
#include "syntax/design_unit.h"
#include "syntax/parser.h"

namespace {

using namespace zevrik;

/// Every design unit of the installed IEEE 2008 sources, parsed once.
std::vector<DesignUnitWithTokens>& units() {
  // The lambda runs on the first call only, and later calls return the same vector. Each benchmark
  // calls this before its timed loop, so parsing stays out of the measured time.
  static std::vector<DesignUnitWithTokens> parsed = [] {
    std::vector<DesignUnitWithTokens> all;
    const std::filesystem::path root = "/usr/lib/ghdl/src/ieee2008";
    // An empty result is how callers learn that the sources are not installed; they then skip the
    // benchmark.
    if (!std::filesystem::exists(root)) return all;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
      if (entry.is_regular_file() && entry.path().extension() == ".vhdl") paths.push_back(entry.path());
    }
    // Directory iteration has no specified order, so sorting keeps the order of the units the same
    // from run to run.
    std::sort(paths.begin(), paths.end());
    static const VhdlParser parser(VhdlStandard::VHDL2008);  // the trees point at its names
    for (const auto& path : paths) {
      auto source = Source::from_latin1_file(path.string());
      if (!source) continue;
      DiagnosticList diagnostics;
      auto file = parser.with_parsing_context(source.value(), diagnostics, parse_design_file_units);
      // A file that cannot be read or parsed is left out along with its diagnostics, so the
      // workload is only what parsed.
      if (!file) continue;
      for (auto& unit : file.value()) all.push_back(std::move(unit));
    }
    return all;
  }();
  return parsed;
}

/// Counts references; never looks at a position.
struct CountReferences : SearcherBase {
  std::size_t references = 0;
  SearchState visit_reference(const TokenAccess&, SearchPos, const Reference&) {
    ++references;
    return SearchState::NotFinished;
  }
};

/// Turns every position it is offered into a `SrcPos`.
struct TakePositions : SearcherBase {
  std::size_t lines = 0;
  SearchState visit_reference(const TokenAccess& ctx, SearchPos pos, const Reference&) {
    // Adding the line to a sum gives each computed position a use, and the sum lives in the
    // searcher that walk_all passes to DoNotOptimize.
    lines += pos.get(ctx).range.start.line;
    return SearchState::NotFinished;
  }
  SearchState visit_position(const TokenAccess& ctx, SearchPos pos) {
    lines += pos.get(ctx).range.start.line;
    return SearchState::NotFinished;
  }
};

template <typename S>
void walk_all(benchmark::State& state) {
  auto& all = units();
  if (all.empty()) {
    state.SkipWithError("no VHDL sources under /usr/lib/ghdl/src/ieee2008");
    return;
  }
  // This untimed pass counts the references whatever S is, so both walks report the same unit of
  // work: 1000 references over 3 iterations make 3000 items.
  CountReferences counter;
  for (const auto& [tokens, unit] : all) search_walker(unit, TokenListAccess(tokens), counter);
  for (auto _ : state) {
    // A new searcher for each iteration starts its total from zero.
    S searcher;
    for (const auto& [tokens, unit] : all) search_walker(unit, TokenListAccess(tokens), searcher);
    benchmark::DoNotOptimize(searcher);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * counter.references));
}

void BM_WalkIgnoringPositions(benchmark::State& state) { walk_all<CountReferences>(state); }
BENCHMARK(BM_WalkIgnoringPositions);

void BM_WalkTakingPositions(benchmark::State& state) { walk_all<TakePositions>(state); }
BENCHMARK(BM_WalkTakingPositions);

void BM_ClearReferences(benchmark::State& state) {
  auto& all = units();
  if (all.empty()) {
    state.SkipWithError("no VHDL sources under /usr/lib/ghdl/src/ieee2008");
    return;
  }
  for (auto _ : state) {
    // This changes the shared trees in place, so from the second iteration on it clears trees that
    // are already cleared.
    for (auto& [tokens, unit] : all) clear_references(unit, TokenListAccess(tokens));
  }
  // Items here are design units, not references, so this rate does not compare with those of the
  // walks.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * all.size()));
}
BENCHMARK(BM_ClearReferences);

}  // namespace

/// @file parse_bench.cpp
/// @brief Whole-file parse speed (tokens and syntax trees) over the IEEE VHDL sources on one
/// thread, in MB/s of source text, with the memory the parsed design files keep and the
/// peak a parse needs, each per byte of source.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "data/diagnostic.h"
#include "data/source.h"
#include "syntax/parser.h"

// While `g_tracking` is set, every allocation and release of the process is counted, so the
// memory figures show what parsing holds; the timed runs go untracked.
namespace {
std::atomic<bool> g_tracking{false};
std::atomic<std::int64_t> g_live_bytes{0};
std::atomic<std::int64_t> g_peak_bytes{0};

void note_allocation(void* p) {
  if (!g_tracking.load(std::memory_order_relaxed)) return;
  const auto size = static_cast<std::int64_t>(malloc_usable_size(p));
  const std::int64_t live = g_live_bytes.fetch_add(size, std::memory_order_relaxed) + size;
  std::int64_t peak = g_peak_bytes.load(std::memory_order_relaxed);
  while (live > peak && !g_peak_bytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}
}  // namespace

// Out of line, so the compiler does not pair the inlined malloc with a sized delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    note_allocation(p);
    return p;
  }
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  if (g_tracking.load(std::memory_order_relaxed)) g_live_bytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace zevrik {
namespace {

/// One IEEE source, read once, with the edition it is written for.
struct Input {
  Source source;
  VhdlStandard standard;
  std::size_t bytes;
};

/// Every source under the IEEE library folder except the 1987 ones, under the edition of
/// its folder (2008 outside the edition folders).
std::vector<Input> load_inputs() {
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/lib/ghdl/src", error)) {
    const std::string p = entry.path().generic_string();
    if (entry.is_regular_file() && p.find("/v87/") == std::string::npos &&
        (entry.path().extension() == ".vhdl" || entry.path().extension() == ".vhd")) {
      paths.push_back(entry.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  std::vector<Input> inputs;
  for (const auto& path : paths) {
    auto source = Source::from_latin1_file(path.string());
    if (!source) continue;
    const std::string p = path.generic_string();
    const VhdlStandard standard =
        p.find("/v93/") != std::string::npos ? VhdlStandard::VHDL1993 : VhdlStandard::VHDL2008;
    inputs.push_back(Input{std::move(source).value(), standard, std::filesystem::file_size(path)});
  }
  return inputs;
}

void BM_ParseIeeeSources(benchmark::State& state) {
  const std::vector<Input> inputs = load_inputs();
  if (inputs.empty()) {
    state.SkipWithError("no IEEE sources under /usr/lib/ghdl/src");
    return;
  }
  std::size_t total_bytes = 0;
  for (const Input& input : inputs) total_bytes += input.bytes;
  // One parser per edition for the whole run, as a project has: the symbol tables stay warm.
  const VhdlParser parser93(VhdlStandard::VHDL1993);
  const VhdlParser parser08(VhdlStandard::VHDL2008);

  auto parse_all = [&](std::vector<DesignFile>& files) {
    std::size_t diagnostics = 0;
    for (const Input& input : inputs) {
      DiagnosticList list;
      const VhdlParser& parser = input.standard == VhdlStandard::VHDL1993 ? parser93 : parser08;
      files.push_back(parser.parse_design_source(input.source, list));
      diagnostics += list.take().size();
    }
    return diagnostics;
  };

  // One tracked parse of every file for the memory figures. Releases during the window are
  // of blocks allocated in it, so the live count stays exact.
  std::vector<DesignFile> files;
  files.reserve(inputs.size());
  g_live_bytes.store(0);
  g_peak_bytes.store(0);
  g_tracking.store(true);
  std::size_t diagnostics_seen = parse_all(files);
  const std::int64_t kept = g_live_bytes.load();
  const std::int64_t peak = g_peak_bytes.load();
  std::size_t units = 0;
  for (const DesignFile& file : files) units += file.design_units.size();
  files.clear();
  g_tracking.store(false);

  for (auto _ : state) {
    diagnostics_seen += parse_all(files);
    state.PauseTiming();
    files.clear();
    state.ResumeTiming();
  }
  if (diagnostics_seen != 0) state.SkipWithError("the IEEE sources gave diagnostics");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes));
  state.counters["source_bytes"] = static_cast<double>(total_bytes);
  state.counters["units"] = static_cast<double>(units);
  // What the design files (per-unit tokens and trees) hold once the parse is over.
  state.counters["kept_per_byte"] = static_cast<double>(kept) / static_cast<double>(total_bytes);
  // The most held at once during a parse of all files, the token stream of the file in hand
  // included.
  state.counters["peak_per_byte"] = static_cast<double>(peak) / static_cast<double>(total_bytes);
}
BENCHMARK(BM_ParseIeeeSources)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace zevrik

/// @file format_bench.cpp
/// @brief Formatting speed over the IEEE sources, in MB/s of source text: the formatter
/// alone on parsed files, and the whole format mode's work (parse, format, parse again,
/// compare).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/diagnostic.h"
#include "data/source.h"
#include "driver/format_mode.h"
#include "formatting/formatter.h"
#include "syntax/parser.h"

namespace zevrik {
namespace {

/// One IEEE source that parses as 2008 without diagnostics, with its size on disk.
struct Input {
  // Names the file when the round trip is compared.
  std::string path;
  Source source;
  // Size of the Latin-1 file, one byte per character; the throughput figures are based on it.
  std::size_t bytes;
};

// Parses each candidate once and keeps only those without diagnostics, so the benchmarks can parse
// the inputs again with the same edition without checking for errors. A folder that cannot be
// opened sets the error code and leaves the list empty, which the callers report.
std::vector<Input> load_inputs(const VhdlParser& parser) {
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/lib/ghdl/src", error)) {
    const auto extension = entry.path().extension();
    if (entry.is_regular_file() && (extension == ".vhdl" || extension == ".vhd")) paths.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting gives each run the same sequence of files.
  std::sort(paths.begin(), paths.end());
  std::vector<Input> inputs;
  for (const auto& path : paths) {
    auto source = Source::from_latin1_file(path.string());
    // A file that cannot be read is left out and does not stop the run.
    if (!source) continue;
    DiagnosticList diagnostics;
    // The design file is dropped at once: only the diagnostics decide whether the source is kept.
    parser.parse_design_source(*source, diagnostics);
    if (!diagnostics.empty()) continue;
    inputs.push_back(Input{path.string(), std::move(source).value(), std::filesystem::file_size(path)});
  }
  return inputs;
}

// Parses all inputs before the loop and holds the trees, so only formatting, with the building and
// release of its text, is timed.
void BM_FormatIeeeSources(benchmark::State& state) {
  const VhdlParser parser(VhdlStandard::VHDL2008);
  const std::vector<Input> inputs = load_inputs(parser);
  // Returning here also keeps the ratio at the end from dividing by a total of zero bytes.
  if (inputs.empty()) {
    state.SkipWithError("no IEEE sources under /usr/lib/ghdl/src");
    return;
  }
  std::vector<DesignFile> files;
  std::size_t total_bytes = 0;
  for (const Input& input : inputs) {
    DiagnosticList diagnostics;
    files.push_back(parser.parse_design_source(input.source, diagnostics));
    total_bytes += input.bytes;
  }
  // Adds up over all iterations, so the ratio below divides by the iterations as well: 2
  // iterations that each turn 100 bytes into 110 give 220 / 200 = 1.1.
  std::size_t output_bytes = 0;
  for (auto _ : state) {
    for (const DesignFile& file : files) {
      std::string text = format_design_file(file);
      output_bytes += text.size();
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes));
  state.counters["files"] = static_cast<double>(inputs.size());
  state.counters["output_per_input"] =
      static_cast<double>(output_bytes) / static_cast<double>(state.iterations() * total_bytes);
}
BENCHMARK(BM_FormatIeeeSources)->Unit(benchmark::kMillisecond);

// Keeps no trees between iterations: each file is parsed, formatted and compared inside the timed
// loop, one after the other.
void BM_FormatAndCheckIeeeSources(benchmark::State& state) {
  const VhdlParser parser(VhdlStandard::VHDL2008);
  const std::vector<Input> inputs = load_inputs(parser);
  if (inputs.empty()) {
    state.SkipWithError("no IEEE sources under /usr/lib/ghdl/src");
    return;
  }
  std::size_t total_bytes = 0;
  for (const Input& input : inputs) total_bytes += input.bytes;
  std::size_t failures = 0;
  for (auto _ : state) {
    for (const Input& input : inputs) {
      DiagnosticList diagnostics;
      const DesignFile file = parser.parse_design_source(input.source, diagnostics);
      const std::string text = format_design_file(file);
      // Counts a differing file again in each iteration, so the total only tells zero from
      // non-zero.
      failures += compare_format_round_trip(input.path, parser, file, text).failed() ? 1 : 0;
    }
  }
  // Tested after the loop, so a difference in one file does not cut the run short but still marks
  // its result as an error.
  if (failures != 0) state.SkipWithError("the round trip found differences");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes));
}
BENCHMARK(BM_FormatAndCheckIeeeSources)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zevrik

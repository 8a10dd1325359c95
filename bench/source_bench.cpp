/// @file source_bench.cpp
/// @brief Throughput of reading Latin-1 sources into lines, of walking them with the reader, and
/// of the scan for unit headers that every run makes of the installed libraries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/contents.h"
#include "data/source.h"
#include "project/unit_scan.h"

namespace {

constexpr const char* kIeeeFolder = "/usr/lib/ghdl/src/ieee2008";

std::vector<std::string> ieee_files() {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(kIeeeFolder, ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ieee_texts() {
  std::vector<std::string> texts;
  for (const std::string& file : ieee_files()) {
    std::ifstream in(file, std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return texts;
}

std::size_t total_size(const std::vector<std::string>& texts) {
  std::size_t n = 0;
  for (const auto& t : texts) n += t.size();
  return n;
}

// Whole path of the project's parse: open, read, widen to UTF-8, split, build the Source.
void BM_ReadIeeeSources(benchmark::State& state) {
  const std::vector<std::string> files = ieee_files();
  if (files.empty()) {
    state.SkipWithError("IEEE sources are not installed");
    return;
  }
  const std::size_t bytes = total_size(ieee_texts());
  for (auto _ : state) {
    for (const std::string& file : files) {
      auto source = zevrik::Source::from_latin1_file(file);
      benchmark::DoNotOptimize(source);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadIeeeSources);

// The in-memory part alone: Latin-1 to UTF-8 and line splitting.
void BM_SplitLatin1(benchmark::State& state) {
  const std::vector<std::string> texts = ieee_texts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      zevrik::Contents contents = zevrik::Contents::from_latin1(text);
      benchmark::DoNotOptimize(contents);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_size(texts)));
}
BENCHMARK(BM_SplitLatin1);

// The tokenizer's inner loop: every character popped once through the reader.
void BM_ReaderPopAll(benchmark::State& state) {
  std::vector<zevrik::Contents> all;
  for (const std::string& text : ieee_texts()) all.push_back(zevrik::Contents::from_latin1(text));
  std::size_t bytes = 0;
  for (const auto& c : all) {
    for (std::string_view line : c.lines()) bytes += line.size();
  }
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (const zevrik::Contents& contents : all) {
      zevrik::ContentReader reader(contents);
      for (;;) {
        auto c = reader.pop();
        if (!c.ok()) continue;
        if (!c.value()) break;
        sum += *c.value();
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReaderPopAll);

// The scan of a file's bytes for its unit headers, made of every installed file on every run
// before anything is parsed.
void BM_ScanUnitHeaders(benchmark::State& state) {
  const std::vector<std::string> texts = ieee_texts();
  if (texts.empty()) {
    state.SkipWithError("IEEE sources are not installed");
    return;
  }
  for (auto _ : state) {
    for (const std::string& text : texts) {
      auto scan = zevrik::scan_unit_headers(text, zevrik::VhdlStandard::VHDL2008);
      benchmark::DoNotOptimize(scan);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_size(texts)));
}
BENCHMARK(BM_ScanUnitHeaders);

}  // namespace

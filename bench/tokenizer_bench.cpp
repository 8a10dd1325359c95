/// @file tokenizer_bench.cpp
/// @brief Tokens per second and bytes per second of the tokenizer over the VHDL library
/// sources, on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/source.h"
#include "syntax/parser.h"
#include "syntax/tokens/ignored_regions.h"
#include "syntax/tokens/symbol_table.h"
#include "syntax/tokens/tokenizer.h"

namespace {

using namespace zevrik;

struct Corpus {
  std::vector<Source> sources;
  std::size_t bytes = 0;
};

// Every VHDL file of the installed library sources, read once.
const Corpus& corpus() {
  static const Corpus loaded = [] {
    Corpus c;
    const std::filesystem::path root = "/usr/lib/ghdl/src";
    if (!std::filesystem::exists(root)) return c;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".vhd" || ext == ".vhdl")) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
      auto source = Source::from_latin1_file(path.string());
      if (!source) continue;
      c.bytes += std::filesystem::file_size(path);
      c.sources.push_back(std::move(source).value());
    }
    return c;
  }();
  return loaded;
}

// The corpus, or null with the benchmark marked skipped when the sources are not installed.
const Corpus* corpus_or_skip(benchmark::State& state) {
  const Corpus& c = corpus();
  if (c.sources.empty()) {
    state.SkipWithError("no VHDL sources under /usr/lib/ghdl/src");
    return nullptr;
  }
  return &c;
}

// Raw tokenizer calls, a fresh symbol table per iteration (so every run interns anew).
void BM_Tokenize(benchmark::State& state) {
  const Corpus* found = corpus_or_skip(state);
  if (found == nullptr) return;
  const Corpus& c = *found;
  std::size_t tokens = 0;
  for (auto _ : state) {
    auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
    for (const Source& source : c.sources) {
      const auto contents = source.contents();
      Tokenizer tokenizer(symbols, source, *contents);
      for (;;) {
        auto r = tokenizer.pop();
        if (r.ok() && !r.value()) break;
        ++tokens;
        benchmark::DoNotOptimize(r);
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Tokenize)->Unit(benchmark::kMillisecond);

// The full token loop of a parse: ignored regions, tool directives, the token list.
void BM_ReadDesignSourceTokens(benchmark::State& state) {
  const Corpus* found = corpus_or_skip(state);
  if (found == nullptr) return;
  const Corpus& c = *found;
  VhdlParser parser(VhdlStandard::VHDL2008);
  std::size_t tokens = 0;
  for (auto _ : state) {
    for (const Source& source : c.sources) {
      NullDiagnostics diagnostics;
      tokens += parser.with_parsing_context(source, diagnostics, [](ParsingContext& ctx) {
        return ctx.stream.tokens().size();
      });
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadDesignSourceTokens)->Unit(benchmark::kMillisecond);

// The same loop as a checking run makes it: comments are read for their pragmas only.
void BM_ReadDesignSourceTokensForCheck(benchmark::State& state) {
  const Corpus* found = corpus_or_skip(state);
  if (found == nullptr) return;
  const Corpus& c = *found;
  std::size_t tokens = 0;
  for (auto _ : state) {
    auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
    for (const Source& source : c.sources) {
      const auto contents = source.contents();
      Tokenizer tokenizer(symbols, source, *contents);
      NullDiagnostics diagnostics;
      tokens += read_token_buffer(tokenizer, diagnostics, KeepComments::No)->tokens.size();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadDesignSourceTokensForCheck)->Unit(benchmark::kMillisecond);

}  // namespace

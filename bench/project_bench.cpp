/// @file project_bench.cpp
/// @brief A whole-project run (pattern expansion, parallel read and parse, filing, root
/// analysis) over a large project: the shipped std and the IEEE sources copied into 50
/// libraries (the first named ieee, which every copy uses), with 1 and with 8 threads, and
/// generated projects of many small files and of one file of many units. Reports wall time,
/// the CPU time of the whole process, its peak memory and that peak per byte of source; the
/// read and parse alone are measured the same way, so the analysis's share shows. As in the
/// program, which leaves its project to the process's exit, tearing the project down is not
/// part of the time.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "data/large_stack.h"
#include "driver/analysis_mode.h"
#include "project/config.h"
#include "project/project.h"

#include "peak_rss.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kIeeeFolder = "/usr/lib/ghdl/src/ieee2008";
constexpr int kLibraries = 50;

class DiscardMessages final : public zevrik::MessageHandler {
 public:
  void push(zevrik::Message) override {}
};

// A temporary folder, removed with everything in it when it goes.
struct ScopedFolder {
  explicit ScopedFolder(fs::path where) : path(std::move(where)) {}
  ScopedFolder(const ScopedFolder&) = delete;
  ~ScopedFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

// The project folder, made once per process and removed at its end.
class LargeProject {
 public:
  static const LargeProject& get() {
    static const LargeProject project;
    return project;
  }
  ScopedFolder scoped;
  const fs::path& folder = scoped.path;
  zevrik::Config config;
  std::size_t files = 0;
  std::uintmax_t bytes = 0;

 private:
  LargeProject() : scoped(fs::temp_directory_path() / ("zevrik-project-bench-" + std::to_string(getpid()))) {
    std::error_code error;
    const fs::path std_folder = fs::path(ZEVRIK_SOURCE_DIR) / "vhdl_libraries" / "std";
    for (const auto& entry : fs::directory_iterator(std_folder, error)) {
      if (entry.is_regular_file() && entry.path().extension() == ".vhd") bytes += entry.file_size();
    }
    zevrik::LibraryConfig standard;
    standard.name = "std";
    standard.patterns.push_back((std_folder / "*.vhd").string());
    config.libraries.emplace("std", std::move(standard));
    for (int n = 0; n < kLibraries; ++n) {
      const std::string name = n == 0 ? "ieee" : "lib" + std::to_string(n);
      fs::create_directories(folder / name);
      for (const auto& entry : fs::directory_iterator(kIeeeFolder, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".vhdl") continue;
        fs::copy_file(entry.path(), folder / name / entry.path().filename(), fs::copy_options::overwrite_existing);
        ++files;
        bytes += entry.file_size();
      }
      zevrik::LibraryConfig library;
      library.name = name;
      library.patterns.push_back((folder / name / "*.vhdl").string());
      config.libraries.emplace(name, std::move(library));
    }
  }
};

using zevrik::bench::peak_rss_mib;
using zevrik::bench::reset_peak_rss;

// Runs `run` once per iteration on the large project with the benchmark's number of threads,
// and reports it. `run` returns the number of diagnostics and the project: the program leaves
// its project to the process's exit, so its teardown is not timed.
template <typename Run>
void run_large_project(benchmark::State& state, Run run) {
  const LargeProject& project = LargeProject::get();
  if (project.files == 0) {
    state.SkipWithError("IEEE sources are not installed");
    return;
  }
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                              static_cast<std::size_t>(state.range(0)));
  reset_peak_rss();
  std::size_t diagnostics = 0;
  for (auto _ : state) {
    DiscardMessages messages;
    auto [count, ran] = run(project.config, messages);
    diagnostics = count;
    state.PauseTiming();
    zevrik::run_with_large_stack([&ran = ran] { ran.reset(); });
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(project.files);
  state.counters["diagnostics"] = static_cast<double>(diagnostics);
  const double peak = peak_rss_mib();
  state.counters["peak_rss_MiB"] = peak;
  state.counters["peak_bytes_per_source_byte"] = peak * 1024.0 * 1024.0 / static_cast<double>(project.bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * project.bytes));
}

// Read, parse, analyse and collect every diagnostic, as the program does.
void BM_WholeProject(benchmark::State& state) {
  run_large_project(state, [](const zevrik::Config& config, DiscardMessages& messages) {
    std::unique_ptr<zevrik::Project> project;
    std::size_t count = 0;
    zevrik::run_with_large_stack([&] {
      project = zevrik::Project::boxed_from_config(config, messages);
      project->enable_lints();
      count = project->analyze().size();
    });
    return std::pair{count, std::move(project)};
  });
}
BENCHMARK(BM_WholeProject)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

// The same project read and parsed only: the whole run's time less this is the analysis's.
void BM_ParseProject(benchmark::State& state) {
  run_large_project(state, [](const zevrik::Config& config, DiscardMessages& messages) {
    std::unique_ptr<zevrik::Project> parsed;
    zevrik::run_with_large_stack([&] { parsed = zevrik::Project::boxed_from_config(config, messages); });
    return std::pair{std::size_t{0}, std::move(parsed)};
  });
}
BENCHMARK(BM_ParseProject)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

}  // namespace

namespace {

// A generated project: `files` files, each holding `units_per_file` small entities with an
// architecture, made once per shape and removed at the end of the process.
class GeneratedProject {
 public:
  static const GeneratedProject& get(std::size_t files, std::size_t units_per_file) {
    static std::map<std::pair<std::size_t, std::size_t>, std::unique_ptr<GeneratedProject>> made;
    auto& slot = made[{files, units_per_file}];
    if (!slot) slot = std::make_unique<GeneratedProject>(files, units_per_file);
    return *slot;
  }
  ScopedFolder scoped;
  const fs::path& folder = scoped.path;
  zevrik::Config config;
  std::uintmax_t bytes = 0;
  std::size_t units = 0;

  GeneratedProject(std::size_t files, std::size_t units_per_file)
      : scoped(fs::temp_directory_path() /
               ("zevrik-generated-bench-" + std::to_string(getpid()) + "-" + std::to_string(files) + "x" +
                std::to_string(units_per_file))) {
    fs::create_directories(folder);
    for (std::size_t f = 0; f < files; ++f) {
      std::ofstream out(folder / ("f" + std::to_string(f) + ".vhd"), std::ios::binary);
      for (std::size_t u = 0; u < units_per_file; ++u) {
        const std::string name = "e" + std::to_string(f) + "_" + std::to_string(u);
        const std::string text = "library ieee;\nuse ieee.std_logic_1164.all;\n\nentity " + name +
                                 " is\n  port (clk : in std_logic; d : in std_logic; q : out std_logic);\nend entity " +
                                 name + ";\n\narchitecture rtl of " + name +
                                 " is\nbegin\n  q <= d when rising_edge(clk);\nend architecture rtl;\n\n";
        out << text;
        bytes += text.size();
        units += 2;
      }
    }
    zevrik::LibraryConfig library;
    library.name = "gen";
    library.patterns.push_back((folder / "*.vhd").string());
    config.libraries.emplace("gen", std::move(library));
  }
};

// args: threads, files, units per file.
void BM_GeneratedProject(benchmark::State& state) {
  const auto threads = static_cast<std::size_t>(state.range(0));
  const auto& project =
      GeneratedProject::get(static_cast<std::size_t>(state.range(1)), static_cast<std::size_t>(state.range(2)));
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
  reset_peak_rss();
  for (auto _ : state) {
    DiscardMessages messages;
    benchmark::DoNotOptimize(zevrik::analyze_configured_project(project.config, messages).size());
  }
  state.counters["units"] = static_cast<double>(project.units);
  state.counters["us_per_unit"] = benchmark::Counter(static_cast<double>(project.units) * 1e-6,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * project.bytes));
}
// Many small files (2,000 and 20,000 of one unit pair each) and one file of many units
// (4,000 and 40,000 pairs): the cost per file and per unit must not grow with their number.
BENCHMARK(BM_GeneratedProject)
    ->ArgNames({"threads", "files", "units_per_file"})
    ->Args({1, 2000, 1})
    ->Args({8, 2000, 1})
    ->Args({1, 20000, 1})
    ->Args({8, 20000, 1})
    ->Args({1, 1, 4000})
    ->Args({1, 1, 40000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

}  // namespace

/// @file project_bench.cpp
/// @brief A whole-project run (pattern expansion, parallel read and parse, filing, root
/// analysis) over a large project: the shipped std and the IEEE sources copied into 50
/// libraries (the first named ieee, which every copy uses), with 1 and with 8 threads, and
/// generated projects of many small files and of one file of many units, and one shaped like
/// real code (large packages of overloads, many entities using them) timed phase by phase. Reports wall time,
/// the CPU time of the whole process, its peak memory and that peak per byte of source; the
/// read and parse alone are measured the same way, so the analysis's share shows. As in the
/// program, which leaves its project to the process's exit, tearing the project down is not
/// part of the time. The start-up of a run shows in a project of one empty entity read
/// against the shipped installed libraries.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <chrono>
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
#include "lint/sensitivity_list.h"
#include "lint/unused_declarations.h"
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

namespace {

// A generated project shaped like real code: a few large packages, each with many overloads
// of a handful of names, and many entities that use every package and call the overloads from
// clocked and combinational processes. Read against the installed std and IEEE packages, as
// a user's run is. Made once per process and removed at its end.
class ShapedProject {
 public:
  static const ShapedProject& get() {
    static const ShapedProject project;
    return project;
  }
  ScopedFolder scoped;
  const fs::path& folder = scoped.path;
  zevrik::Config config;
  std::uintmax_t bytes = 0;

  static constexpr int kPackages = 4;
  static constexpr int kOverloadsPerType = 40;
  static constexpr int kEntities = 400;

 private:
  ShapedProject() : scoped(fs::temp_directory_path() / ("zevrik-shaped-bench-" + std::to_string(getpid()))) {
    fs::create_directories(folder);
    static constexpr const char* kTypes[] = {"integer", "real", "boolean", "std_logic", "std_logic_vector",
                                             "unsigned", "signed"};
    for (int p = 0; p < kPackages; ++p) {
      std::string decls;
      std::string bodies;
      for (int n = 0; n < kOverloadsPerType; ++n) {
        for (const char* type : kTypes) {
          const std::string t = type;
          const std::string head = "  function f" + std::to_string(p) + "_" + std::to_string(n) + " (a : " + t +
                                   "; b : " + t +
                                   "; sel : boolean := false) return " + t;
          decls += head + ";\n";
          bodies += head + " is\n  begin\n    if sel then\n      return a;\n    end if;\n    return b;\n  end function;\n";
        }
      }
      write("pkg" + std::to_string(p) + ".vhd",
            "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n\npackage pkg" +
                std::to_string(p) + " is\n" + decls + "end package;\n\npackage body pkg" + std::to_string(p) +
                " is\n" + bodies + "end package body;\n");
    }
    std::string uses;
    for (int p = 0; p < kPackages; ++p) uses += "use work.pkg" + std::to_string(p) + ".all;\n";
    for (int e = 0; e < kEntities; ++e) {
      const std::string name = "unit" + std::to_string(e);
      // Each entity calls the overloads of one package; the names differ from package to
      // package, as homographs made visible by two use clauses would hide each other.
      const std::string n = std::to_string(e % kPackages) + "_" + std::to_string(e % kOverloadsPerType);
      write(name + ".vhd",
            "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n" + uses + "\nentity " + name +
                " is\n  port (\n    clk : in std_logic;\n    a, b : in std_logic_vector(7 downto 0);\n"
                "    i : in integer;\n    q : out std_logic_vector(7 downto 0);\n    r : out integer\n  );\n"
                "end entity;\n\narchitecture rtl of " + name + " is\n  signal s : unsigned(7 downto 0);\n"
                "  signal unused_" + n + " : std_logic;\nbegin\n  clocked : process (clk) is\n  begin\n"
                "    if rising_edge(clk) then\n      s <= f" + n + "(unsigned(a), unsigned(b), true) + 1;\n"
                "      r <= f" + n + "(i, 3);\n    end if;\n  end process;\n\n  comb : process (a) is\n  begin\n"
                "    q <= f" + n + "(a, b) xor std_logic_vector(s);\n  end process;\nend architecture;\n");
    }
    zevrik::LibraryConfig library;
    library.name = "gen";
    library.patterns.push_back((folder / "*.vhd").string());
    config.libraries.emplace("gen", std::move(library));
    installed(config, "std", fs::path(ZEVRIK_SOURCE_DIR) / "vhdl_libraries" / "std" / "*.vhd");
    installed(config, "ieee", fs::path(kIeeeFolder) / "*.vhdl");
  }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    bytes += text.size();
  }

  static void installed(zevrik::Config& config, const std::string& name, const fs::path& pattern) {
    zevrik::LibraryConfig library;
    library.name = name;
    library.patterns.push_back(pattern.string());
    library.is_third_party = true;
    library.is_installed = true;
    config.libraries.emplace(name, std::move(library));
  }
};

// The whole run of the shaped project, with the time of each phase as its own counter:
// reading and parsing, the analysis, and the two lints.
void BM_ShapedProject(benchmark::State& state) {
  const ShapedProject& project = ShapedProject::get();
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                              static_cast<std::size_t>(state.range(0)));
  reset_peak_rss();
  using Clock = std::chrono::steady_clock;
  double parse = 0;
  double analysis = 0;
  double lints = 0;
  std::size_t diagnostics = 0;
  for (auto _ : state) {
    DiscardMessages messages;
    std::unique_ptr<zevrik::Project> ran;
    zevrik::run_with_large_stack([&] {
      const auto start = Clock::now();
      ran = zevrik::Project::boxed_from_config(project.config, messages);
      const auto parsed = Clock::now();
      diagnostics = ran->analyze().size();
      const auto analysed = Clock::now();
      // The lints over every analysed unit, as the run's own lints see them.
      std::vector<zevrik::UnitId> units;
      for (const auto& library : ran->root().libraries()) {
        for (const auto& [key, unit] : library->units()) {
          if (unit->lock().read().result()) units.push_back(unit->unit_id());
        }
      }
      zevrik::DiagnosticList found;
      zevrik::UnusedDeclarationsLint().lint(ran->root(), ran->config().libraries, units, found);
      zevrik::SensitivityListLint().lint(ran->root(), ran->config().libraries, units, found);
      diagnostics += found.size();
      const auto linted = Clock::now();
      parse += std::chrono::duration<double, std::milli>(parsed - start).count();
      analysis += std::chrono::duration<double, std::milli>(analysed - parsed).count();
      lints += std::chrono::duration<double, std::milli>(linted - analysed).count();
    });
    state.PauseTiming();
    zevrik::run_with_large_stack([&] { ran.reset(); });
    state.ResumeTiming();
  }
  const auto per_iteration = [&](double total) {
    return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
  };
  state.counters["parse_ms"] = per_iteration(parse);
  state.counters["analysis_ms"] = per_iteration(analysis);
  state.counters["lints_ms"] = per_iteration(lints);
  state.counters["diagnostics"] = static_cast<double>(diagnostics);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * project.bytes));
}
BENCHMARK(BM_ShapedProject)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

// One empty entity against the shipped installed libraries, as `zevrik -c` reads them: what
// every run pays before its own files, on one thread and on eight.
void BM_EmptyProject(benchmark::State& state) {
  static const ScopedFolder folder(fs::temp_directory_path() / ("zevrik-empty-bench-" + std::to_string(getpid())));
  static const zevrik::Config config = [] {
    fs::create_directories(folder.path);
    std::ofstream(folder.path / "e.vhd", std::ios::binary) << "entity e is end;\n";
    auto installed = zevrik::read_config_file(fs::path(ZEVRIK_SOURCE_DIR) / "vhdl_libraries" / "morvane.toml");
    zevrik::Config merged = installed.ok() ? *installed : zevrik::Config();
    for (auto& [name, library] : merged.libraries) library.is_installed = true;
    zevrik::LibraryConfig library;
    library.name = "lib";
    library.patterns.push_back((folder.path / "e.vhd").string());
    merged.libraries.emplace("lib", std::move(library));
    return merged;
  }();
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                              static_cast<std::size_t>(state.range(0)));
  reset_peak_rss();
  for (auto _ : state) {
    DiscardMessages messages;
    std::unique_ptr<zevrik::Project> ran;
    zevrik::run_with_large_stack([&] {
      ran = zevrik::Project::boxed_from_config(config, messages);
      ran->enable_lints();
      benchmark::DoNotOptimize(ran->analyze());
    });
    state.PauseTiming();
    zevrik::run_with_large_stack([&] { ran.reset(); });
    state.ResumeTiming();
  }
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_EmptyProject)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

/// @file dependency_chain_test.cpp
/// @brief Long chains of packages that each use the next: each analysis nests into the next
/// on one thread, so the depth must not exhaust a stack, whatever the order the units are
/// filed and picked in, and a chain closed into a ring reports its cycle at every use.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/design_root.h"
#include "data/large_stack.h"
#include "syntax/parser.h"
#include "analysis/fixture_standard.h"

namespace zevrik {
namespace {


struct ChainCase {
  const char* name;
  int length;
  bool reversed;  // the last package of the chain filed first
  bool ring;      // the last package uses the first
  int threads;
};

std::string chain_text(const ChainCase& c) {
  std::vector<std::string> units;
  for (int n = 0; n < c.length; ++n) {
    const int next = n + 1 < c.length ? n + 1 : (c.ring ? 0 : -1);
    std::string unit = next >= 0 ? "use work.p" + std::to_string(next) + ".all;\n" : "";
    unit += "package p" + std::to_string(n) + " is\n  constant c : integer := " + std::to_string(n) +
            ";\nend package;\n";
    units.push_back(std::move(unit));
  }
  std::string text;
  for (int n = 0; n < c.length; ++n) text += units[c.reversed ? c.length - 1 - n : n];
  return text;
}

class DependencyChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(DependencyChainTest, AnalysesEveryUnitOnce) {
  const ChainCase& c = GetParam();
  VhdlParser parser(VhdlStandard::VHDL2008);
  DesignRoot root(parser.symbols);
  DiagnosticList parse_diagnostics;
  root.add_design_file(parser.symbols->insert("std"),
                       parser.parse_design_source(Source::inline_source("standard.vhd", kFixtureStandard),
                                                  parse_diagnostics));
  root.add_design_file(parser.symbols->insert("lib"), parser.parse_design_source(
                                                          Source::inline_source("chain.vhd", chain_text(c)),
                                                          parse_diagnostics));
  ASSERT_TRUE(parse_diagnostics.empty()) << parse_diagnostics[0].message;

  // As in the program: the analysing thread and the workers have large stacks.
  const tbb::global_control stack(tbb::global_control::thread_stack_size, kLargeStackBytes);
  const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, c.threads);
  DiagnosticList diagnostics;
  std::vector<UnitId> analysed;
  run_with_large_stack([&] { analysed = root.analyze(diagnostics); });

  EXPECT_EQ(analysed.size(), static_cast<std::size_t>(c.length) + 1);
  std::size_t circular = 0;
  for (const auto& [key, unit] : root.get_library(parser.symbols->insert("lib"))->units()) {
    UnitReadGuard guard = unit->lock().read();
    ASSERT_TRUE(guard.result().has_value());
    circular += guard.result()->has_circular_dependency ? 1 : 0;
  }
  if (!c.ring) {
    EXPECT_EQ(circular, 0U);
    EXPECT_TRUE(diagnostics.empty()) << diagnostics[0].message;
    return;
  }
  // Every unit of the ring stops, each with the diagnostic at its own use.
  EXPECT_EQ(circular, static_cast<std::size_t>(c.length));
  ASSERT_EQ(diagnostics.size(), static_cast<std::size_t>(c.length));
  for (const Diagnostic& d : diagnostics) {
    EXPECT_EQ(d.message, "Found circular dependency");
    EXPECT_EQ(d.code, ErrorCode::CircularDependency);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chains, DependencyChainTest,
    ::testing::Values(ChainCase{"FirstFiledFirst", 2000, false, false, 1},
                      ChainCase{"LastFiledFirst", 2000, true, false, 1},
                      ChainCase{"EightThreads", 2000, false, false, 8},
                      ChainCase{"Ring", 2000, false, true, 1},
                      ChainCase{"RingOnEightThreads", 500, true, true, 8}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// A unit that names an installed package after a use that closes a cycle stops before it
// uses it: the package may be analysed ahead all the same, and still ends without a result,
// on one thread as on eight.
TEST(InstalledUnitsOnUse, APackageNamedAfterAUseThatClosesACycleKeepsNoResult) {
  for (const int threads : {1, 8}) {
    VhdlParser parser(VhdlStandard::VHDL2008);
    DesignRoot root(parser.symbols);
    DiagnosticList parse_diagnostics;
    const auto add = [&](std::string_view library, std::string_view path, std::string_view text) {
      root.add_design_file(parser.symbols->insert(library),
                           parser.parse_design_source(Source::inline_source(path, text), parse_diagnostics));
    };
    add("std", "standard.vhd", kFixtureStandard);
    add("inst", "x.vhd", "package x is end package;");
    add("lib", "ab.vhd",
        "use work.b.all;\nlibrary inst;\nuse inst.x.all;\npackage a is end package;\n"
        "use work.a.all;\npackage b is end package;");
    ASSERT_TRUE(parse_diagnostics.empty()) << parse_diagnostics[0].message;
    root.set_libraries_analysed_on_use({parser.symbols->insert("std"), parser.symbols->insert("inst")});

    const tbb::global_control stack(tbb::global_control::thread_stack_size, kLargeStackBytes);
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    DiagnosticList diagnostics;
    std::vector<UnitId> analysed;
    run_with_large_stack([&] { analysed = root.analyze(diagnostics); });

    std::vector<std::string> names;
    for (const UnitId& id : analysed) names.push_back(describe_design_unit(id));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"package 'STANDARD'", "package 'a'", "package 'b'"})) << threads;
    const Symbol x = parser.symbols->insert("x");
    EXPECT_FALSE(root.get_library(parser.symbols->insert("inst"))->get_primary_unit(x)->lock().read().result())
        << threads << " threads";
  }
}

}  // namespace
}  // namespace zevrik

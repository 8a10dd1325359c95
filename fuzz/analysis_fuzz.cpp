/// @file analysis_fuzz.cpp
/// @brief Parses arbitrary bytes as one design file, files it in a design root beside a small
/// library std, and analyses the root: nothing may crash or loop, and every unit must end with
/// a result.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <tbb/global_control.h>

#include "analysis/design_root.h"
#include "data/diagnostic.h"
#include "data/internal_error.h"
#include "data/large_stack.h"
#include "data/source.h"
#include "syntax/parser.h"

#include "fuzz_parsers.h"
#include "../tests/analysis/fixture_standard.h"

namespace zevrik {
namespace {


void analyse(const VhdlParser& parser, const Source& source, bool as_std) {
  DiagnosticList ignored;
  DesignRoot root(parser.symbols);
  const Symbol std_sym = parser.symbols->insert("std");
  // Filed in library std, the input stands in for the standard package itself.
  if (as_std) {
    root.add_design_file(std_sym, parser.parse_design_source(source, ignored));
  } else {
    root.add_design_file(std_sym,
                        parser.parse_design_source(Source::inline_source("standard.vhd", kFixtureStandard), ignored));
    root.add_design_file(parser.symbols->insert("lib"), parser.parse_design_source(source, ignored));
  }
  DiagnosticList diagnostics;
  root.analyze(diagnostics);
  for (const std::unique_ptr<Library>& library : root.libraries()) {
    for (const auto& [key, unit] : library->units()) {
      check(unit->lock().read().result().has_value(), "a unit without a result after the analysis");
    }
  }
}

}  // namespace
}  // namespace zevrik

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zevrik;
  if (size == 0) return 0;
  // One thread: a failing input then fails the same way each time it runs.
  static const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
  const VhdlParser& parser = fuzz_parser(data[0]);
  const bool as_std = (data[0] / 3) % 2 == 1;

  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const Source source = Source::inline_source("fuzz.vhd", text);
  // Analysis nests into each used unit's analysis; production runs it on big stacks too.
  run_with_large_stack([&] { analyse(parser, source, as_std); });
  return 0;
}

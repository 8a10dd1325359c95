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

namespace zevrik {
namespace {

// The thirteen types the analysis looks for, and little else.
constexpr std::string_view kStandard = R"(
package STANDARD is
  type BOOLEAN is (FALSE, TRUE);
  type BIT is ('0', '1');
  type CHARACTER is (NUL, ' ', 'a');
  type SEVERITY_LEVEL is (NOTE, WARNING, ERROR, FAILURE);
  type INTEGER is range -2147483648 to 2147483647;
  type REAL is range -1.0E308 to 1.0E308;
  type TIME is range -9223372036854775807 to 9223372036854775807
    units
      fs;
    end units;
  subtype NATURAL is INTEGER range 0 to INTEGER'HIGH;
  type STRING is array (NATURAL range <>) of CHARACTER;
  type BOOLEAN_VECTOR is array (NATURAL range <>) of BOOLEAN;
  type BIT_VECTOR is array (NATURAL range <>) of BIT;
  type FILE_OPEN_KIND is (READ_MODE, WRITE_MODE, APPEND_MODE);
  type FILE_OPEN_STATUS is (OPEN_OK, STATUS_ERROR, NAME_ERROR, MODE_ERROR);
end package;
)";

void analyse(const VhdlParser& parser, const Source& source, bool as_std) {
  DiagnosticList ignored;
  DesignRoot root(parser.symbols);
  const Symbol std_sym = parser.symbols->insert("std");
  // Filed in library std, the input stands in for the standard package itself.
  if (as_std) {
    root.add_design_file(std_sym, parser.parse_design_source(source, ignored));
  } else {
    root.add_design_file(std_sym, parser.parse_design_source(Source::inline_source("standard.vhd", kStandard), ignored));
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

/// @file format_fuzz.cpp
/// @brief Formats whatever the parser makes of arbitrary bytes, read as format mode reads a
/// file: nothing may crash, and a file that parses clean must come back from formatting with
/// the same units and tokens, and formatting that text again must change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "data/diagnostic.h"
#include "data/internal_error.h"
#include "data/large_stack.h"
#include "data/source.h"
#include "driver/format_mode.h"
#include "formatting/formatter.h"
#include "syntax/parser.h"

#include "fuzz_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zevrik;
  if (size == 0) return 0;
  const VhdlParser& parser = fuzz_parser(data[0]);

  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const Source source = Source::from_latin1_bytes("fuzz.vhd", text);
  // Parsing and formatting recurse per nesting level; production runs them on big stacks too.
  run_with_large_stack([&] {
    DiagnosticList diagnostics;
    const DesignFile file = parser.parse_design_source(source, diagnostics);
    const std::string formatted = format_design_file(file);
    if (!diagnostics.empty()) return;
    const RoundTripOutcome outcome = compare_format_round_trip("fuzz.vhd", parser, file, formatted);
    if (outcome.failed()) {
      std::fprintf(stderr, "formatted text:\n%s\nreport:\n%s\n", formatted.c_str(), outcome.report.c_str());
      for (const Diagnostic& d : outcome.diagnostics) std::fprintf(stderr, "%s\n", d.message.c_str());
      internal_error("the formatted text differs from the file");
    }
    const DesignFile again = parser.parse_design_source(Source::from_latin1_bytes("fuzz.vhd", formatted), diagnostics);
    if (format_design_file(again) != formatted) {
      std::fprintf(stderr, "formatted text:\n%s\nformatted again:\n%s\n", formatted.c_str(),
                   format_design_file(again).c_str());
      internal_error("formatting the formatted text changed it");
    }
  });
  return 0;
}

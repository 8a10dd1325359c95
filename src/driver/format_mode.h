/// @file format_mode.h
/// @brief The format mode: one VHDL file printed formatted and checked by parsing it again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/diagnostic.h"
#include "syntax/design_unit.h"
#include "syntax/parser.h"

namespace zevrik {

/// Formats the file at `path` to standard output and checks the result; returns the exit
/// status: 1 when the file cannot be read or does not parse, when the formatted text does
/// not parse, or when its tokens differ from the file's.
int run_format(const std::string& path);

/// What comparing the formatted text with the first parse found.
struct RoundTripOutcome {
  /// The diagnostics of parsing the formatted text; any means it no longer parses.
  std::vector<Diagnostic> diagnostics;
  /// The reports of units and tokens that differ, in unit order (empty when all match).
  std::string report;

  /// True when the formatted text does not parse or differs from the file.
  bool failed() const { return !diagnostics.empty() || !report.empty(); }
};

/// Parses `formatted` (Latin-1 bytes, read as a file at `path` holding them would be) with
/// `parser` and compares its units and tokens with `original`: at most one report per unit,
/// for the first token that differs or that only one side has; a unit only one side has is
/// reported too.
RoundTripOutcome compare_format_round_trip(std::string_view path, const VhdlParser& parser,
                                           const DesignFile& original, std::string_view formatted);

/// The check after the formatted text has been printed: prints what
/// `compare_format_round_trip` found and returns the exit status (0 when all matched).
int check_format_round_trip(std::string_view path, const VhdlParser& parser, DesignFile original,
                            std::string_view formatted);

}  // namespace zevrik

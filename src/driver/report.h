/// @file report.h
/// @brief What both modes and the command line share: the exit statuses and the printing of
/// diagnostics to standard output.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "data/diagnostic.h"

namespace zevrik {

/// Exit status of a run without errors (also help and version output).
inline constexpr int kExitSuccess = 0;
/// Exit status of a run that found errors, or of a format run that failed.
inline constexpr int kExitFailure = 1;
/// Exit status of a command-line usage error.
inline constexpr int kExitUsage = 2;

/// Writes the whole text to the stream and flushes it.
void write_all(std::FILE* stream, const std::string& text);

/// Prints each diagnostic that `severities` does not switch off, with its excerpts, then
/// "Found {n} diagnostics" when any was printed. Everything is rendered before printing.
void print_diagnostics(const std::vector<Diagnostic>& diagnostics, const SeverityMap& severities);

}  // namespace zevrik

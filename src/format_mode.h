/// @file format_mode.h
/// @brief The format mode: one VHDL file printed formatted and checked by parsing it again.
#pragma once

#include <string>

namespace zevrik {

/// Formats the file at `path` to standard output; returns the exit status (1 when the file
/// cannot be read or does not parse).
int run_format(const std::string& path);

}  // namespace zevrik

/// @file peak_rss.h
/// @brief The benchmarks' reading of peak resident memory.
#pragma once

#include <fstream>
#include <string>

namespace zevrik::bench {

/// Peak resident memory since the last reset (VmHWM), in MiB; -1 when unknown.
inline double peak_rss_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

/// Lets VmHWM start again from the current resident size, so each run reports its own peak.
inline void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace zevrik::bench

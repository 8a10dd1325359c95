/// @file analysis_mode.h
/// @brief The analysis of a configured project: from the merged configuration to the printed
/// diagnostics and the exit status.
#pragma once

#include <cstdint>
#include <vector>

#include "project/config.h"
#include "data/diagnostic.h"
#include "data/message.h"

namespace zevrik {

struct Args;

/// 1 when the code of any diagnostic has severity error under `severities`, else 0; a code
/// switched off never counts.
int analysis_exit_status(const std::vector<Diagnostic>& diagnostics, const SeverityMap& severities);

/// Builds the project of the merged configuration (reading and parsing every file), enables
/// the lints and analyses it; returns every diagnostic in report order. Messages go to
/// `messages` as they arise. Runs on a large stack of its own; defined with the project.
/// With `Teardown::AtExit` the project is not destroyed: the program is about to end, and
/// the process's exit gives its memory back at once instead of node by node.
/// A library std without a usable package standard is an error message.
enum class Teardown : std::uint8_t { Free, AtExit };
std::vector<Diagnostic> analyze_configured_project(Config config, MessageHandler& messages,
                                                   Teardown teardown = Teardown::Free);

/// Builds the project of the merged configuration, analyses it, prints the diagnostics and
/// returns the exit status (1 when any has severity error). The worker pool is already sized.
int run_analysis(const Args& args, Config config, MessageHandler& messages);

}  // namespace zevrik

/// @file analysis_mode.h
/// @brief The analysis of a configured project: from the merged configuration to the printed
/// diagnostics and the exit status.
#pragma once

#include <functional>
#include <vector>

#include "data/diagnostic.h"
#include "data/message.h"
#include "project/config.h"

namespace zevrik {

struct Args;

/// 1 when the code of any diagnostic has severity error under `severities`, else 0; a code
/// switched off never counts.
int analysis_exit_status(const std::vector<Diagnostic>& diagnostics, const SeverityMap& severities);

/// Builds the project of the merged configuration, analyses it, prints the diagnostics and
/// returns the exit status (1 when any has severity error). The worker pool is already sized,
/// or is ready once `pool_ready` (when given) returns, which the project calls before its first
/// parallel step.
int run_analysis(const Args& args, Config config, MessageHandler& messages,
                 const std::function<void()>& pool_ready = {});

}  // namespace zevrik

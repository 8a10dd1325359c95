/// @file analysis_mode.h
/// @brief The analysis of a configured project: from the merged configuration to the printed
/// diagnostics and the exit status.
#pragma once

#include "command_line.h"
#include "config.h"
#include "data/message.h"

namespace zevrik {

/// Builds the project of the merged configuration, analyses it, prints the diagnostics and
/// returns the exit status (1 when any has severity error). The worker pool is already sized.
int run_analysis(const Args& args, Config config, MessageHandler& messages);

}  // namespace zevrik

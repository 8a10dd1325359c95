/// @file analysis_mode.cpp
/// @brief The analysis mode: the diagnostics of the configured project, printed, and the exit
/// status they give.
#include "driver/analysis_mode.h"

#include <tbb/global_control.h>

#include "data/large_stack.h"
#include "driver/report.h"
#include "project/project.h"

namespace zevrik {

namespace {

// Parsing recurses once per nesting level, on the worker threads too. Workers take their
// stack size when the pool is first built, which happens before this mode runs, so the size
// is in force from the program's start.
const tbb::global_control worker_stack_size(tbb::global_control::thread_stack_size, kLargeStackBytes);

}  // namespace

int analysis_exit_status(const std::vector<Diagnostic>& diagnostics, const SeverityMap& severities) {
  for (const Diagnostic& diagnostic : diagnostics) {
    if (severities.get(diagnostic.code) == Severity::Error) return kExitFailure;
  }
  return kExitSuccess;
}

int run_analysis(const Args& /*args*/, Config config, MessageHandler& messages) {
  // The project moves the configuration in; the report needs its severities afterwards.
  const SeverityMap severities = config.severities;
#ifdef ZEVRIK_FREE_AT_EXIT
  constexpr Teardown kTeardown = Teardown::Free;  // sanitizer builds: every leak stays visible
#else
  constexpr Teardown kTeardown = Teardown::AtExit;
#endif
  const std::vector<Diagnostic> diagnostics = analyze_configured_project(std::move(config), messages, kTeardown);
  print_diagnostics(diagnostics, severities);
  return analysis_exit_status(diagnostics, severities);
}

}  // namespace zevrik

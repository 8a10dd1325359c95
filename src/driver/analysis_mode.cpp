/// @file analysis_mode.cpp
/// @brief The analysis mode: the diagnostics of the configured project, printed, and the exit
/// status they give.
#include "driver/analysis_mode.h"

#include "driver/report.h"
#include "project/project.h"

namespace zevrik {

int analysis_exit_status(const std::vector<Diagnostic>& diagnostics, const SeverityMap& severities) {
  for (const Diagnostic& diagnostic : diagnostics) {
    if (severities.get(diagnostic.code) == Severity::Error) return kExitFailure;
  }
  return kExitSuccess;
}

int run_analysis(const Args& /*args*/, Config config, MessageHandler& messages,
                 const std::function<void()>& pool_ready) {
  // The project moves the configuration in; the report needs its severities afterwards.
  const SeverityMap severities = config.severities;
#ifdef ZEVRIK_FREE_AT_EXIT
  constexpr Teardown kTeardown = Teardown::Free;  // sanitizer builds: every leak stays visible
#else
  constexpr Teardown kTeardown = Teardown::AtExit;
#endif
  const std::vector<Diagnostic> diagnostics = analyze_configured_project(std::move(config), messages, kTeardown, pool_ready);
  print_diagnostics(diagnostics, severities);
  return analysis_exit_status(diagnostics, severities);
}

}  // namespace zevrik

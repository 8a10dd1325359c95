/// @file concurrent.cpp
/// @brief The analysis of concurrent statements.
#include "analysis/concurrent.h"

namespace zevrik {

// Statements are not analysed yet: they declare nothing and report nothing.
void define_concurrent_labels(AnalyzeContext& /*ctx*/, Scope& /*scope*/, const AnyEnt& /*parent*/,
                              ConcurrentStatements& /*statements*/, DiagnosticHandler& /*diagnostics*/) {}

StepResult analyze_concurrent_part(AnalyzeContext& /*ctx*/, Scope& /*scope*/, const AnyEnt& /*parent*/,
                                   ConcurrentStatements& /*statements*/, DiagnosticHandler& /*diagnostics*/) {
  return step_ok();
}

}  // namespace zevrik

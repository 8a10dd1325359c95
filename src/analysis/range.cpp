/// @file range.cpp
/// @brief Ranges and discrete ranges.
#include "analysis/range.h"

namespace zevrik {

// Ranges are not analysed yet: they have no type that could be reported against, and every
// check accepts them silently.
ExprResult<TypeEnt> range_type(AnalyzeContext& /*ctx*/, Scope& /*scope*/, RangeExpression& /*range*/,
                               DiagnosticHandler& /*diagnostics*/) {
  return reported();
}

ExprResult<TypeEnt> discrete_range_type(AnalyzeContext& /*ctx*/, Scope& /*scope*/, DiscreteRange& /*range*/,
                                        DiagnosticHandler& /*diagnostics*/) {
  return reported();
}

StepResult analyze_range_with_target(AnalyzeContext& /*ctx*/, Scope& /*scope*/, TypeEnt /*target*/,
                                     RangeExpression& /*range*/, DiagnosticHandler& /*diagnostics*/) {
  return step_ok();
}

StepResult analyze_discrete_range_with_target(AnalyzeContext& /*ctx*/, Scope& /*scope*/, TypeEnt /*target*/,
                                              DiscreteRange& /*range*/, DiagnosticHandler& /*diagnostics*/) {
  return step_ok();
}

}  // namespace zevrik

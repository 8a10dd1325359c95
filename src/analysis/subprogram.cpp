/// @file subprogram.cpp
/// @brief Interface lists, subprogram specifications, declarations and bodies.
#include "analysis/subprogram.h"

namespace zevrik {

// Interface elements are not analysed yet: lists declare nothing and report nothing.
Result<FormalRegion, CircularDependencyError> analyze_interface_list(AnalyzeContext& /*ctx*/, Scope& /*scope*/,
                                                                     const AnyEnt& /*parent*/, InterfaceList& list,
                                                                     DiagnosticHandler& /*diagnostics*/) {
  return FormalRegion(list.interface_type);
}

}  // namespace zevrik

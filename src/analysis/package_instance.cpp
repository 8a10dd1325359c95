/// @file package_instance.cpp
/// @brief Instances of generic packages and subprograms.
#include "analysis/package_instance.h"

namespace zevrik {

// Instances are not analysed yet: an instance keeps an empty region and nothing is reported.
ExprResult<Region> analyze_package_instance(AnalyzeContext& /*ctx*/, Scope& /*scope*/, const AnyEnt& /*instance*/,
                                            PackageInstantiation& /*instantiation*/,
                                            DiagnosticHandler& /*diagnostics*/) {
  return reported();
}

}  // namespace zevrik

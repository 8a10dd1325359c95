/// @file standard.cpp
/// @brief The implicit declarations that only the standard package gets.
#include "analysis/standard.h"

namespace zevrik {

// The predefined operations come with the analysis of types; until then the universal
// types and the standard types have none.
std::vector<const AnyEnt*> universal_type_implicits(AnalyzeContext& /*ctx*/, bool /*integer*/,
                                                    const AnyEnt& /*universal*/) {
  return {};
}

void standard_package_implicits(AnalyzeContext& /*ctx*/, Region& /*region*/, DiagnosticHandler& /*diagnostics*/) {}

}  // namespace zevrik

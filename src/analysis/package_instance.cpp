/// @file package_instance.cpp
/// @brief Instances of generic packages and subprograms.
#include "analysis/package_instance.h"

#include "analysis/analyze.h"

namespace zevrik {

ExprResult<Region> analyze_package_instance(AnalyzeContext& ctx, Scope& scope, const AnyEnt& /*instance*/,
                                            PackageInstantiation& instantiation, DiagnosticHandler& diagnostics) {
  ExprResult<Region> region = resolve_uninstantiated_package(ctx, scope, instantiation.package_name, diagnostics);
  if (!region.ok()) return region;
  // Generic maps are not analysed yet: the instance offers the generic package's own
  // declarations, its generics not replaced by the actuals, so names used through the
  // instance are found and nothing false is reported about them.
  return region;
}

}  // namespace zevrik

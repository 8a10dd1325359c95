/// @file standard.h
/// @brief What only the standard package has: the implicit operations of the universal types
/// and the extra implicit declarations of the standard types.
#pragma once

#include <vector>

#include "analysis/analyze_context.h"
#include "named_entity/any_ent.h"
#include "named_entity/region.h"

namespace zevrik {

/// Creates the implicit operations of universal_integer (`integer` true) or universal_real
/// in the context's arena, in creation order; the caller attaches and declares them.
std::vector<const AnyEnt*> universal_type_implicits(AnalyzeContext& ctx, bool integer, const AnyEnt& universal);

/// Adds to the standard package's finished region the implicit declarations only it gets.
void standard_package_implicits(AnalyzeContext& ctx, Region& region, DiagnosticHandler& diagnostics);

}  // namespace zevrik

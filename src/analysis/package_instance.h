/// @file package_instance.h
/// @brief Instances of generic packages and subprograms.
#pragma once

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/declarations.h"
#include "named_entity/any_ent.h"
#include "named_entity/region.h"

namespace zevrik {

/// The region of a package instance: the uninstantiated package's declarations with its
/// generics mapped to the actuals.
ExprResult<Region> analyze_package_instance(AnalyzeContext& ctx, Scope& scope, const AnyEnt& instance,
                                            PackageInstantiation& instantiation, DiagnosticHandler& diagnostics);

}  // namespace zevrik

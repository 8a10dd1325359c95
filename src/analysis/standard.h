/// @file standard.h
/// @brief The standard types and universal types recorded in the design root, and the
/// implicit declarations that only the standard package gets.
#pragma once

#include "analysis/analyze_context.h"
#include "analysis/implicits.h"  // universal_type_implicits, called with the standard package's set-up
#include "analysis/standard_types.h"
#include "named_entity/any_ent.h"
#include "named_entity/region.h"

namespace zevrik {

/// The ids of the thirteen standard types; an internal error before the standard package is set up.
const StandardTypes& standard_types_of(const AnalyzeContext& ctx);

/// BOOLEAN of the standard package.
TypeEnt standard_type_boolean(const AnalyzeContext& ctx);
/// BIT of the standard package.
TypeEnt standard_type_bit(const AnalyzeContext& ctx);
/// STRING of the standard package.
TypeEnt standard_type_string(const AnalyzeContext& ctx);
/// TIME of the standard package.
TypeEnt standard_type_time(const AnalyzeContext& ctx);
/// The base type of the recorded universal_integer; an internal error before it is set up.
TypeEnt universal_integer_type(const AnalyzeContext& ctx);
/// The base type of the recorded universal_real; an internal error before it is set up.
TypeEnt universal_real_type(const AnalyzeContext& ctx);

/// Adds to the standard package's finished region, each recorded as an implicit of its type
/// first, the declarations that only the standard package gets: TIME's and REAL's further
/// TO_STRINGs, the logical operators of BIT and BOOLEAN and of their vectors, BIT_VECTOR's
/// string conversions with their aliases, and "??" of BIT. Homographs go to `diagnostics`.
void standard_package_implicits(AnalyzeContext& ctx, Region& region, DiagnosticHandler& diagnostics);

}  // namespace zevrik

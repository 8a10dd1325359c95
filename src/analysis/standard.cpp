/// @file standard.cpp
/// @brief The standard types of the design root, and the implicit declarations that only the
/// standard package gets.
#include "analysis/standard.h"

#include "data/internal_error.h"

namespace zevrik {

const StandardTypes& standard_types_of(const AnalyzeContext& ctx) {
  if (!ctx.root.standard_types) internal_error("The standard types are used before the standard package is set up");
  return *ctx.root.standard_types;
}

TypeEnt standard_type_boolean(const AnalyzeContext& ctx) { return ctx.arena.get_type(standard_types_of(ctx).boolean); }
TypeEnt standard_type_bit(const AnalyzeContext& ctx) { return ctx.arena.get_type(standard_types_of(ctx).bit); }
TypeEnt standard_type_string(const AnalyzeContext& ctx) { return ctx.arena.get_type(standard_types_of(ctx).string); }
TypeEnt standard_type_time(const AnalyzeContext& ctx) { return ctx.arena.get_type(standard_types_of(ctx).time); }

namespace {

const std::pair<EntityId, EntityId>& universal_types_of(const AnalyzeContext& ctx) {
  if (!ctx.root.universal_types) {
    internal_error("The universal types are used before the standard package is set up");
  }
  return *ctx.root.universal_types;
}

}  // namespace

TypeEnt universal_integer_type(const AnalyzeContext& ctx) {
  return ctx.arena.get_type(universal_types_of(ctx).first).base_type();
}

TypeEnt universal_real_type(const AnalyzeContext& ctx) {
  return ctx.arena.get_type(universal_types_of(ctx).second).base_type();
}

// The standard types' own implicits come with the analysis of their declarations, and
// these extra declarations build on them.
void standard_package_implicits(AnalyzeContext& /*ctx*/, Region& /*region*/, DiagnosticHandler& /*diagnostics*/) {}

}  // namespace zevrik

/// @file package_instance.h
/// @brief Instances of generic packages and subprograms: the uninstantiated declarations
/// copied with their generics replaced by the actuals of the generic map.
#pragma once

#include <optional>
#include <string>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/association.h"
#include "analysis/scope.h"
#include "ast/declarations.h"
#include "data/result.h"
#include "named_entity/any_ent.h"
#include "named_entity/region.h"

namespace zevrik {

/// A broken invariant of the entity model met while copying; always code Internal.
struct InstantiationError {
  std::string message;
  ErrorCode code = ErrorCode::Internal;
};

template <typename T>
using InstantiationResult = Result<T, InstantiationError>;

/// The region of a package instance: the uninstantiated package's declarations with its
/// generics mapped to the actuals.
ExprResult<Region> analyze_package_instance(AnalyzeContext& ctx, Scope& scope, const AnyEnt& instance,
                                            PackageInstantiation& instantiation, DiagnosticHandler& diagnostics);

/// An instance's region with the mapping of its type generics to their actuals.
struct InstanceRegion {
  Region region;
  InstanceMapping mapping;
};

/// Associates the generic map with the generics of `uninstantiated` and copies its other
/// declarations, in declaration order, into a new region whose entities have `instance` as
/// parent. A declaration that cannot be copied is reported at `pos` and left out.
ExprResult<InstanceRegion> analyze_instance_generic_map(AnalyzeContext& ctx, const AnyEnt& instance, Scope& scope,
                                                        const SrcPos& pos, const Region& uninstantiated,
                                                        std::optional<MapAspect>& generic_map,
                                                        DiagnosticHandler& diagnostics);

/// A copy of `ent` with its implicit declarations, related InstanceOf it. Its parent is
/// `parent`, or the parent of `ent` when none is given. A copied type is entered into the
/// mapping, so later copies refer to the copy.
InstantiationResult<const AnyEnt*> instantiate_entity_with_implicits(AnalyzeContext& ctx, const AnyEnt* parent,
                                                                     InstanceMapping& mapping, const AnyEnt& ent,
                                                                     const Scope& scope);

/// The kind of a copy of an entity of kind `kind`; `ent` is the new entity, parent of
/// the copies nested in it.
InstantiationResult<AnyEntKind> instantiate_entity(AnalyzeContext& ctx, const AnyEnt& ent, InstanceMapping& mapping,
                                                   const AnyEntKind& kind, const Scope& scope);

/// A copy of a signature: its formals copied with `parent` as parent, its types mapped.
InstantiationResult<Signature> instantiate_signature(AnalyzeContext& ctx, const AnyEnt& parent,
                                                     InstanceMapping& mapping, const Signature& signature,
                                                     const Scope& scope);

/// A copy of every entity of a region (its use clauses are not carried over).
InstantiationResult<Region> instantiate_nested_region(AnalyzeContext& ctx, const AnyEnt& parent,
                                                      InstanceMapping& mapping, const Region& region,
                                                      const Scope& scope);

/// The type to use in the instance for `type`: its actual or copy from the mapping, else the
/// copy already made of it in the instance's scope, else itself.
TypeEnt map_instantiated_entity(const InstanceMapping& mapping, TypeEnt type, const Scope& scope);

}  // namespace zevrik

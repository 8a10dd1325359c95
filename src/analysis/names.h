/// @file names.h
/// @brief Name resolution: what a parsed name denotes in a scope, with the entity ids it
/// settles on written into the name's reference slots.
#pragma once

#include <optional>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/overload.h"
#include "analysis/resolved_name.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "named_entity/views.h"

namespace zevrik {

/// Resolves `name` (spanning `span`) in `scope`. `target` is the type the context expects
/// (it only helps to choose among overloaded functions); `is_prefix` tells that the name is
/// the prefix of a larger name.
ExprResult<ResolvedName> resolve_name(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Name& name,
                                      std::optional<TypeEnt> target, bool is_prefix, DiagnosticHandler& diagnostics);

/// Tests a resolved name used as a value against the type its context expects: an
/// overloaded name chooses by the target, objects and values must fit it, and what has no
/// value cannot be used.
void resolve_name_with_target(AnalyzeContext& ctx, TokenSpan span, const ResolvedName& resolved, TypeEnt target,
                              Name& name, DiagnosticHandler& diagnostics);

/// The value type of an entity that a name reaches as an "other entity" (through aliases):
/// files, file parameters and physical units have one, a loop parameter has one unless its
/// range failed (an empty inner value); none for entities without a value.
std::optional<std::optional<TypeEnt>> other_entity_value(const AnyEnt& ent);

/// "{name} cannot be used in an expression" (MismatchedKinds).
Diagnostic cannot_be_used_in_expression(const SrcPos& pos, const ResolvedName& name);

/// The reference slot of a simple name, or of the suffix of a selected name; null for other
/// names.
Reference* designator_slot(Name& name);

/// An overloaded name used as a value without actuals (`overloaded_name_value`): its failure
/// is pushed unless a nested package may add overloads; a unique choice is written into the
/// reference slot of `name`. None when it failed.
std::optional<OverloadResolution> overloaded_value_or_report(AnalyzeContext& ctx,
                                                             const ResolvedName::Overloaded& overloaded,
                                                             std::optional<TypeEnt> expected, Name& name,
                                                             DiagnosticHandler& diagnostics);

/// "{description} cannot be {suffix words}" for a suffix that the prefix does not take.
Diagnostic cannot_be(const SrcPos& pos, const ResolvedName& prefix, const Name& suffix);

}  // namespace zevrik

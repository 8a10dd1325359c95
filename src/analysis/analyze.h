/// @file analyze.h
/// @brief The analysis of design units and of context clauses: library clauses, use clauses
/// and context references, with the restricted names they allow.
#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/resolved_name.h"
#include "analysis/scope.h"
#include "ast/any_design_unit.h"
#include "ast/context_clause.h"
#include "named_entity/any_ent.h"
#include "named_entity/named_entities.h"
#include "named_entity/region.h"

namespace zevrik {

/// Analyses an entity, configuration, package, package instance or context declaration.
StepResult analyze_primary_unit(AnalyzeContext& ctx, AnyPrimaryUnit& unit, DiagnosticHandler& diagnostics);
/// Analyses an architecture or a package body.
StepResult analyze_secondary_unit(AnalyzeContext& ctx, AnySecondaryUnit& unit, DiagnosticHandler& diagnostics);

/// The items of a context clause, in source order, into `scope`.
StepResult analyze_context_clause(AnalyzeContext& ctx, Scope& scope, ContextClause& items,
                                  DiagnosticHandler& diagnostics);
/// The names of one use clause, of a context clause or of a declarative part.
StepResult analyze_use_clause(AnalyzeContext& ctx, Scope& scope, UseClause& use, DiagnosticHandler& diagnostics);

/// What a context-item name denotes: entities, or the prefix of a `.all` name.
struct ContextItemTarget {
  struct AllOf {
    const AnyEnt* entity;
    SrcPos prefix_pos;
  };
  std::variant<NamedEntities, AllOf> value;

  const NamedEntities* as_entities() const { return std::get_if<NamedEntities>(&value); }
  const AllOf* as_all_of() const { return std::get_if<AllOf>(&value); }
};

/// Resolves a simple, selected or `.all` name of a context item.
ExprResult<ContextItemTarget> resolve_context_item_name(AnalyzeContext& ctx, DiagnosticHandler& diagnostics,
                                                        Scope& scope, WithTokenSpan<Name>& name);
/// Resolves the prefix of a selected context-item name to one entity.
ExprResult<const AnyEnt*> resolve_context_item_prefix(AnalyzeContext& ctx, DiagnosticHandler& diagnostics,
                                                      Scope& scope, WithTokenSpan<Name>& name);

/// Reports a secondary unit (or configuration) that stands in the same file before the
/// primary unit it refers to.
void check_declared_before(AnalyzeContext& ctx, const AnyEnt& referenced, const SrcPos& pos,
                           DiagnosticHandler& diagnostics);

/// A copy of the region of the uninstantiated package the name denotes.
ExprResult<Region> resolve_uninstantiated_package(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Name>& name,
                                                  DiagnosticHandler& diagnostics);

/// "Expected {expected}, got {description}", with "Defined here" at what the name denotes
/// when that is one declared entity.
Diagnostic mismatched_kinds(const ResolvedName& name, const SrcPos& pos, std::string_view expected);

}  // namespace zevrik

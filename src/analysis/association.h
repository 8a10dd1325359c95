/// @file association.h
/// @brief Association of actuals with formals: each element mapped to a formal by position
/// or by name (with parts of formals and conversions), every formal that needs an actual
/// given one, and each actual checked against its formal.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "named_entity/formal_region.h"
#include "named_entity/views.h"

namespace zevrik {

/// The actual types of the type generics associated so far, by the generic's id.
using InstanceMapping = std::unordered_map<EntityId, TypeEnt, FnvHash>;

/// `type` with a type generic of the mapping replaced by its actual.
TypeEnt map_instantiated_type(const InstanceMapping& mapping, TypeEnt type);

/// The span that stands for a name in positions: a selected name's suffix token, the prefix
/// of a .all, slice or attribute name, the called name of a call, else the name itself.
TokenSpan name_position(const WithTokenSpan<Name>& name);

/// Whether a formal is an interface object with a default value: it needs no actual.
bool is_defaulted_object(const InterfaceEnt& formal);

/// The formal that one association element denotes.
struct ResolvedFormal {
  InterfaceEnt iface;
  std::size_t index = 0;
  /// The subtype of an object formal or the type of a file formal, narrowed by the formal
  /// part; none for type, subprogram and package generics.
  std::optional<TypeEnt> type;
  /// The formal part names a part of the formal (an element, an index, a slice).
  bool is_partial = false;
  /// The formal part converts the formal (a type conversion or a conversion function).
  bool is_converted = false;
  /// The formal's own type, before the formal part converts it.
  std::optional<TypeEnt> converted_from;
};

/// One element of an association list with the formal it was given, if any.
struct MappingEntry {
  TokenSpan pos;
  std::optional<ResolvedFormal> formal;
};

/// Maps every element to a formal, by position or by name.
ExprResult<std::vector<MappingEntry>> map_actuals_to_formals(AnalyzeContext& ctx, const FormalRegion& formals,
                                                             Scope& scope, std::vector<AssociationElement>& elements,
                                                             DiagnosticHandler& diagnostics);

/// Checks that no formal is associated twice as a whole and that every formal that needs an
/// actual has one; missing ones are reported at `pos`. `instantiation`, the scope of a generic
/// map, is where a formal subprogram with the default `is <>` finds its subprogram.
ExprResult<std::vector<ResolvedFormal>> check_association_completeness(AnalyzeContext& ctx, const SrcPos& pos,
                                                                       std::vector<MappingEntry> entries,
                                                                       const FormalRegion& formals,
                                                                       DiagnosticHandler& diagnostics,
                                                                       Scope* instantiation = nullptr);

/// The whole association: mapping, each actual against its formal, completeness. Problems
/// of single actuals are reported and leave the result ok; a failed mapping or completeness
/// check is `reported()`. `settled`, when given, holds for each element the type that an
/// analysis of its actual without target found while reporting nothing, having recorded in
/// the tree every choice it made: such an actual is not analysed again against a formal its
/// type fits, as that analysis would choose and report nothing new.
ExprResult<std::monostate> analyze_association_list(AnalyzeContext& ctx, const SrcPos& pos, const FormalRegion& formals,
                                                    InstanceMapping& mapping, Scope& scope,
                                                    std::vector<AssociationElement>& elements,
                                                    DiagnosticHandler& diagnostics,
                                                    std::span<const std::optional<TypeEnt>> settled = {});

}  // namespace zevrik

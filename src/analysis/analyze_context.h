/// @file analyze_context.h
/// @brief What one unit's analysis carries: the unit, the design root, its arena, source and
/// tokens, and the uses of other units it has recorded; the ways to reach other units.
#pragma once

#include <bitset>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/design_root.h"
#include "analysis/scope.h"
#include "ast/designator.h"
#include "data/diagnostic.h"
#include "data/source.h"
#include "data/symbol.h"
#include "data/unit_id.h"
#include "named_entity/arena.h"
#include "named_entity/views.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

struct OperatorCandidateCache;
struct CallCandidateCache;

/// The context of one unit's analysis; used by the one thread that analyses the unit.
class AnalyzeContext {
 public:
  AnalyzeContext(DesignRoot& root, UnitId current_unit, Source source, Arena& arena, const TokenAccess& tokens);
  ~AnalyzeContext();
  AnalyzeContext(const AnalyzeContext&) = delete;
  AnalyzeContext& operator=(const AnalyzeContext&) = delete;

  Symbol work_sym;
  Symbol std_sym;
  Symbol standard_sym;
  DesignRoot& root;
  const UnitId current_unit;
  const Source source;
  Arena& arena;
  const TokenAccess& token_access;
  /// The unit under analysis is package std_logic_1164 of library ieee.
  const bool is_std_logic_1164;

  /// Records the use of `used` once per analysis; the circular dependency when it closes a cycle.
  Result<std::monostate, CircularDependencyError> make_use_of(const std::optional<SrcPos>& pos, const UnitId& used);
  /// Records a lookup of a unit that is not there, once per analysis.
  void make_use_of_missing_unit(const Symbol& library, const Symbol& primary, const std::optional<Symbol>& secondary);
  /// Records that the unit made a whole library visible, once per analysis and library.
  void make_use_of_library(const Symbol& library);

  /// The implicit "library work, std; use std.standard.all;" of every unit but a context
  /// declaration (which does not see work).
  void add_implicit_context_clause(Scope& scope);

  /// The used unit's analysis, done on this thread first when needed (or waited for); its
  /// arena is linked. Fatal when the use closes a cycle or the unit stopped on one.
  Result<UnitReadGuard, CircularDependencyError> get_analysis(const std::optional<SrcPos>& pos,
                                                             const LibraryUnit& unit);
  /// The entity of the primary unit of that name in that library, analysed first.
  ExprResult<const AnyEnt*> get_primary_unit(const SrcPos& pos, const Symbol& library, const Designator& designator,
                                            DiagnosticHandler& diagnostics);
  /// The entity of architecture `architecture` of entity `entity` in that library.
  ExprResult<const AnyEnt*> get_architecture(const SrcPos& pos, const Symbol& library, const Symbol& entity,
                                            const Symbol& architecture, DiagnosticHandler& diagnostics);

  /// The entity of this unit's own library (its arena linked first).
  const AnyEnt& work_library_entity();
  /// The library's entity with its arena linked, or none when there is no such library.
  const AnyEnt* library_entity(const Symbol& name);

  /// Records a value of `attribute` for an entity of another unit (a port of the entity,
  /// specified in its architecture); it holds for this unit's analysis only.
  void add_foreign_attribute(EntityId target, AttributeEnt attribute);
  /// The attribute of that name recorded for an entity of another unit by this unit.
  std::optional<AttributeEnt> foreign_attribute(EntityId target, const Symbol& name) const;

  /// The operator functions this analysis has taken from the shared answers.
  OperatorCandidateCache& operator_candidates();
  /// The call candidates of the overload sets this analysis has called.
  CallCandidateCache& call_candidate_cache();
  /// The bytes of the character literals of base type `base` (none unless an enumeration),
  /// read once per analysis: every string literal checks its characters against them.
  std::bitset<256> enum_characters(TypeEnt base);

  /// The position of one token of the unit.
  SrcPos pos(TokenId token) const { return token_access.get_pos(token); }
  /// The position of a span of the unit's tokens.
  SrcPos pos(TokenSpan span) const { return token_access.get_span(span); }

 private:
  std::unordered_set<UnitId, FnvHash> used_units_;
  std::unordered_set<MissingUnitKey, FnvHash> used_missing_units_;
  std::unordered_set<Symbol, FnvHash> used_libraries_;
  // Few, and only in architectures that specify their entity's ports: a list serves.
  std::vector<std::pair<EntityId, AttributeEnt>> foreign_attributes_;
  std::unique_ptr<OperatorCandidateCache> operator_candidates_;
  std::unique_ptr<CallCandidateCache> call_candidates_;
  // A unit's strings are of a few character types: a list serves.
  std::vector<std::pair<const AnyEnt*, std::bitset<256>>> enum_characters_;
};

}  // namespace zevrik

/// @file analyze_context.cpp
/// @brief The analysis context: recorded uses, the implicit context clause and the lookup of
/// used units by name.
#include "analysis/analyze_context.h"

#include <fmt/format.h>

#include "analysis/operators.h"
#include "analysis/overload.h"
#include "data/internal_error.h"
#include "named_entity/any_ent.h"
#include "named_entity/types.h"

namespace zevrik {

namespace {

// Gives one unit's analysis its access to the rest of the design. The lookups by name find a
// library unit and pass it to get_analysis, which records the dependency, obtains the unit's
// analysis from the root and links its arena; only then is the stored entity id turned into an
// entity. Uses are kept in sets, so the root hears of each one once per context, and a unit
// missing from a library that exists is recorded too. The implicit context clause records and
// links the standard package in the same order. Caches and character sets are built on first
// demand.
bool is_std_logic_1164_unit(SymbolTable& symbols, const UnitId& id) {
  const Symbol ieee = symbols.insert("ieee");
  const Symbol std_logic_1164 = symbols.insert("std_logic_1164");
  return id.library_name == ieee && id.kind == AnyKind(PrimaryKind::Package) && id.key.is_primary() &&
         id.key.primary_name() == std_logic_1164;
}

// A unit found by name whose analysis declared something other than a design unit.
ExprResult<const AnyEnt*> design_entity_or_report(const AnyEnt& entity, const SrcPos& pos, const Symbol& library,
                                                  DiagnosticHandler& diagnostics) {
  // The name was found and its unit analysed, so a wrong kind of entity is reported as Internal
  // and not as Unresolved.
  if (entity.kind.is<Design>()) return &entity;
  diagnostics.push(Diagnostic(pos, fmt::format("Found non-design {} unit within library {}", entity.describe(), library),
                              ErrorCode::Internal));
  return reported();
}

}  // namespace

// The unit id is moved into its member, so the last initializer reads this->current_unit; the bare
// name would be the moved-from parameter. This relies on current_unit being declared before
// is_std_logic_1164 in the class, since members are initialised in declaration order.
AnalyzeContext::AnalyzeContext(DesignRoot& root, UnitId current_unit, Source source, Arena& arena,
                               const TokenAccess& tokens)
    : work_sym(root.symbols()->insert("work")),
      std_sym(root.symbols()->insert("std")),
      standard_sym(root.symbols()->insert("standard")),
      root(root),
      current_unit(std::move(current_unit)),
      source(std::move(source)),
      arena(arena),
      token_access(tokens),
      is_std_logic_1164(is_std_logic_1164_unit(*root.symbols(), this->current_unit)) {}

// Defined here because the header only declares the two cache types, and the unique_ptr members
// need them complete in order to delete them.
AnalyzeContext::~AnalyzeContext() = default;

// Created by the first call; later calls return the same object, so the reference holds for the
// life of the context.
OperatorCandidateCache& AnalyzeContext::operator_candidates() {
  if (!operator_candidates_) operator_candidates_ = std::make_unique<OperatorCandidateCache>();
  return *operator_candidates_;
}

// The set is indexed by byte value: an enumeration with the literals '0', '1' and idle sets bits
// 48 and 49, and idle adds nothing. The entity's address is the key, so the caller has to pass the
// base type. A type that is no enumeration gives an empty set, which is remembered as well.
std::bitset<256> AnalyzeContext::enum_characters(TypeEnt base) {
  for (const auto& [type, characters] : enum_characters_) {
    if (type == &base.ent()) return characters;
  }
  std::bitset<256> characters;
  if (const auto* literals = base.kind().as<Type::Enum>()) {
    for (const Designator& literal : literals->literals) {
      if (const Designator::Character* character = literal.as_character()) characters.set(character->byte);
    }
  }
  enum_characters_.emplace_back(&base.ent(), characters);
  return characters;
}

CallCandidateCache& AnalyzeContext::call_candidate_cache() {
  if (!call_candidates_) call_candidates_ = std::make_unique<CallCandidateCache>();
  return *call_candidates_;
}

// A repeated use returns success without asking the root again, so a cycle is returned only by the
// call that first records the unit.
Result<std::monostate, CircularDependencyError> AnalyzeContext::make_use_of(const std::optional<SrcPos>& pos,
                                                                            const UnitId& used) {
  if (!used_units_.insert(used).second) return std::monostate{};
  return root.record_dependency(pos, current_unit, used);
}

// The key is the whole triple, so a missing primary unit and a missing architecture of the same
// primary name are recorded separately.
void AnalyzeContext::make_use_of_missing_unit(const Symbol& library, const Symbol& primary,
                                              const std::optional<Symbol>& secondary) {
  MissingUnitKey key{library, primary, secondary};
  if (used_missing_units_.insert(key).second) root.record_missing_unit_use(current_unit, key);
}

void AnalyzeContext::make_use_of_library(const Symbol& library) {
  if (used_libraries_.insert(library).second) root.record_library_use(current_unit, library);
}

const AnyEnt* AnalyzeContext::library_entity(const Symbol& name) {
  const auto library = root.get_library_entity(name);
  if (!library) return nullptr;
  // The entity id belongs to the library's arena, which has to be linked before get can follow it.
  arena.link(*library->first);
  return &arena.get(library->second);
}

// The unit under analysis belongs to this library, so its absence is an internal error and not a
// diagnostic for the user.
const AnyEnt& AnalyzeContext::work_library_entity() {
  const AnyEnt* library = library_entity(current_unit.library_name);
  if (library == nullptr) internal_error(fmt::format("Library {} of the unit under analysis is missing",
                                                     current_unit.library_name));
  return *library;
}

void AnalyzeContext::add_implicit_context_clause(Scope& scope) {
  scope.share_answers(root.shared_answers());
  if (current_unit.kind != AnyKind(PrimaryKind::Context)) {
    // The library becomes visible under the name work, whatever its own name is. The position is
    // empty because no source text stands behind the implicit clause.
    scope.make_potentially_visible_with_name(std::nullopt, Designator(work_sym), work_library_entity());
  }
  const AnyEnt* std_library = library_entity(std_sym);
  if (std_library == nullptr) return;
  scope.make_potentially_visible(std::nullopt, *std_library);

  // A library std without a usable package standard has been reported by the root analysis;
  // the unit then sees std alone, and names of the standard package are simply not found.
  if (!root.standard_pkg_id || !root.standard_arena) return;
  arena.link(*root.standard_arena);
  const UnitId standard{std_sym, PrimaryKind::Package, UnitKey::primary(standard_sym)};
  // Recorded like a written use, so the root also knows the dependency on the standard package.
  auto used = make_use_of(std::nullopt, standard);
  if (!used.ok()) internal_error("Use of the standard package refused: " + used.error().debug());
  const AnyEnt& package = arena.get(*root.standard_pkg_id);
  const auto* design = package.kind.as<Design>();
  if (design == nullptr || !design->is<Design::Package>()) internal_error("Standard package is not a package");
  scope.make_all_potentially_visible(std::nullopt, design->as<Design::Package>()->region);
}

// Recording comes before the analysis: a use that closes a cycle returns here, before the root is
// asked for a unit that in turn needs this one. The caller reads the result through the returned
// guard.
Result<UnitReadGuard, CircularDependencyError> AnalyzeContext::get_analysis(const std::optional<SrcPos>& pos,
                                                                           const LibraryUnit& unit) {
  auto used = make_use_of(pos, unit.unit_id());
  if (!used.ok()) return make_err(std::move(used).error());
  UnitReadGuard guard = root.analyze_locked_unit(unit);
  check(guard.result().has_value(), "Expected analysis to have already been done");
  arena.link(guard.result()->arena);
  // The used unit itself stopped on a cycle. The new error carries the position of this use, so
  // the failure passes on to the unit that depends on it.
  if (guard.result()->has_circular_dependency) return make_err(CircularDependencyError{pos});
  return guard;
}

ExprResult<const AnyEnt*> AnalyzeContext::get_primary_unit(const SrcPos& pos, const Symbol& library,
                                                           const Designator& designator,
                                                           DiagnosticHandler& diagnostics) {
  const auto missing = [&]() -> ExprResult<const AnyEnt*> {
    diagnostics.push(Diagnostic(pos, fmt::format("No primary unit '{}' within library '{}'", designator, library),
                                ErrorCode::Unresolved));
    return reported();
  };
  const Symbol* name = designator.as_identifier();
  // A designator that is no identifier, such as an operator symbol, cannot name a library unit and
  // is answered as missing without a lookup.
  if (name == nullptr) return missing();
  const Library* found_library = root.get_library(library);
  if (found_library == nullptr) return missing();
  const LibraryUnit* unit = found_library->get_primary_unit(*name);
  if (unit == nullptr) {
    make_use_of_missing_unit(library, *name, std::nullopt);
    return missing();
  }
  auto analysis = get_analysis(pos, *unit);
  if (!analysis.ok()) return make_err(AnalysisError::fatal(std::move(analysis).error()));
  UnitReadGuard guard = std::move(analysis).value();
  // Read while the guard is held. A unit with a secondary key, or one whose analysis left no
  // entity, is answered as missing.
  const std::optional<EntityId> id = unit->unit_id().key.is_primary() ? guard.result()->unit_entity : std::nullopt;
  if (!id) return missing();
  return design_entity_or_report(arena.get(*id), pos, library, diagnostics);
}

ExprResult<const AnyEnt*> AnalyzeContext::get_architecture(const SrcPos& pos, const Symbol& library,
                                                           const Symbol& entity_name, const Symbol& architecture,
                                                           DiagnosticHandler& diagnostics) {
  const auto missing = [&]() -> ExprResult<const AnyEnt*> {
    diagnostics.push(Diagnostic(
        pos, fmt::format("No architecture '{}' for entity '{}.{}'", architecture, library, entity_name),
        ErrorCode::Unresolved));
    return reported();
  };
  const Library* found_library = root.get_library(library);
  if (found_library == nullptr) return missing();
  const LibraryUnit* unit = found_library->get_unit(UnitKey::secondary(entity_name, architecture));
  if (unit == nullptr) {
    make_use_of_missing_unit(library, entity_name, architecture);
    return missing();
  }
  auto analysis = get_analysis(pos, *unit);
  if (!analysis.ok()) return make_err(AnalysisError::fatal(std::move(analysis).error()));
  UnitReadGuard guard = std::move(analysis).value();
  const auto* kind = std::get_if<SecondaryKind>(&unit->unit_id().kind);
  // The lookup went by key alone, so the kind is checked here: a secondary unit that is no
  // architecture is answered as missing.
  const bool is_architecture = kind != nullptr && *kind == SecondaryKind::Architecture;
  const std::optional<EntityId> id = is_architecture ? guard.result()->unit_entity : std::nullopt;
  if (!id) return missing();
  return design_entity_or_report(arena.get(*id), pos, library, diagnostics);
}

void AnalyzeContext::add_foreign_attribute(EntityId target, AttributeEnt attribute) {
  foreign_attributes_.emplace_back(target, attribute);
}

// Searches in the order of recording, so when a name was recorded twice for one target the first
// record wins.
std::optional<AttributeEnt> AnalyzeContext::foreign_attribute(EntityId target, const Symbol& name) const {
  for (const auto& [id, attribute] : foreign_attributes_) {
    const Symbol* designator = attribute.ent().designator.as_identifier();
    if (id == target && designator != nullptr && *designator == name) return attribute;
  }
  return std::nullopt;
}

}  // namespace zevrik

/// @file unused_declarations.cpp
/// @brief Walking the units of a group for declarations and references, the rules of what may
/// be reported, and the cache of results per group.
#include "lint/unused_declarations.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "ast/search_walker.h"
#include "data/internal_error.h"
#include "named_entity/design.h"
#include "named_entity/overloaded.h"
#include "named_entity/types.h"

namespace zevrik {

UnusedDeclarationsVisitor::UnusedDeclarationsVisitor(const LinkedArenas& arenas, std::span<const ArenaId> home)
    : entities_(arenas) {
  check(home.size() <= kMaxHome, "a unit has its own and its primary unit's arena only");
  std::copy(home.begin(), home.end(), home_.begin());
  home_count_ = home.size();
  hold_home_words();
}

void UnusedDeclarationsVisitor::hold_home_words() {
  // Every home arena enters the set before any words are held: a later entry could move them.
  for (std::size_t n = 0; n < home_count_; ++n) used_.arena_words(home_[n]);
  for (std::size_t n = 0; n < home_count_; ++n) home_used_[n] = &used_.arena_words(home_[n]);
}

void UnusedDeclarationsVisitor::record_declaration_reference(const ConstSearchNode& node) {
  const std::optional<EntityId> id = node.decl.get();
  if (!id) return;
  const AnyEnt* ent = entities_.find(*id);
  if (ent == nullptr || !declared_ids_.insert(ent->id)) return;
  declared_.push_back(ent);
}

UnusedDeclarationsVisitor::UnitFindings UnusedDeclarationsVisitor::take_findings() {
  UnitFindings found;
  found.used = used_.to_compact();
  declared_.shrink_to_fit();
  found.declared = std::exchange(declared_, {});
  declared_ids_ = EntityIdBits();
  used_ = EntityIdBits();
  hold_home_words();
  return found;
}

bool UnusedDeclarationsVisitor::declares_away_from_home() const {
  return std::any_of(declared_.begin(), declared_.end(), [&](const AnyEnt* ent) {
    return !at_home(ent->id) ||
           (ent->related().kind == Relation::Kind::DeclaredBy && !at_home(ent->related().entity->id));
  });
}

std::vector<const AnyEnt*> unused_in_group(std::span<const UnusedDeclarationsVisitor::UnitFindings* const> units) {
  // Each unit's list holds an entity once; one that an earlier unit declared is kept there.
  std::vector<const AnyEnt*> declared;
  EntityIdBits declared_ids;
  for (const auto* unit : units) {
    for (const AnyEnt* ent : unit->declared) {
      if (declared_ids.insert(ent->id)) declared.push_back(ent);
    }
  }
  // The group's references in one set, so each declaration asks once rather than once a unit.
  EntityIdBits used;
  for (const auto* unit : units) unit->used.for_each([&](EntityId id) { used.insert(id); });
  const auto completed_entity = [](const AnyEnt& ent) -> const AnyEnt* {
    return ent.related().kind == Relation::Kind::DeclaredBy ? ent.related().entity : nullptr;
  };
  // A used completion (a body, a full constant) uses what it completes, and a used declaration
  // its completions: only these few ids are gathered. Whether a declaration may be reported
  // at all is asked last, of the few left: it reads the entity and its parents.
  EntityIdSet completed_used;
  for (const AnyEnt* ent : declared) {
    const AnyEnt* completed = completed_entity(*ent);
    if (completed != nullptr && (used.contains(ent->id) || used.contains(completed->id)) &&
        can_be_unused(*completed)) {
      completed_used.insert(completed->id);
    }
  }
  std::vector<const AnyEnt*> unused;
  for (const AnyEnt* ent : declared) {
    if (used.contains(ent->id) || completed_used.contains(ent->id)) continue;
    const AnyEnt* completed = completed_entity(*ent);
    if (completed != nullptr && completed_used.contains(completed->id)) continue;
    if (!can_be_unused(*ent)) continue;
    unused.push_back(ent);
  }
  return unused;
}

namespace {

bool is_package_declaration(const AnyEnt& ent) {
  const auto* design = ent.kind.as<Design>();
  return design != nullptr && (design->is<Design::Package>() || design->is<Design::UninstPackage>());
}

}  // namespace

bool can_be_unused(const AnyEnt& ent) {
  if (ent.related().kind == Relation::Kind::DeclaredBy && !can_be_unused(*ent.related().entity)) return false;

  switch (ent.kind.variant()) {
    case AnyEntKind::Variant::Concurrent:
    case AnyEntKind::Variant::Sequential:
    case AnyEntKind::Variant::Design:
    case AnyEntKind::Variant::ElementDeclaration:
    case AnyEntKind::Variant::LoopParameter:
    // A group, like a label, is there for the tools that read its attributes.
    case AnyEntKind::Variant::Group:
      return false;
    default:
      break;
  }
  if (const auto* overloaded = ent.kind.as<Overloaded>(); overloaded && overloaded->is<Overloaded::EnumLiteral>()) {
    return false;
  }
  if (ent.parent == nullptr) return true;
  const AnyEnt& parent = *ent.parent;

  if (is_package_declaration(parent)) {
    // Only the package's own generics can go unused: everything else is offered to users.
    const auto* object = ent.kind.as<Object>();
    const auto* overloaded = ent.kind.as<Overloaded>();
    const bool generic = (object != nullptr && object->is_interface()) ||
                         (overloaded != nullptr && overloaded->is<Overloaded::InterfaceSubprogram>());
    if (!generic) return false;
  }
  if (parent.kind.is<AnyEntKind::Component>()) return false;
  if (const auto* subprogram = parent.kind.as<Overloaded>()) {
    // A declaration's parameters name the formals only; its body has its own. A generic
    // subprogram's declaration and a formal subprogram have no body to read them either.
    return subprogram->is<Overloaded::Subprogram>() || subprogram->is<Overloaded::UninstSubprogram>();
  }
  if (const auto* type = parent.kind.as<Type>()) {
    if (type->is<Type::Protected>()) return parent.parent == nullptr || !is_package_declaration(*parent.parent);
    return true;
  }
  return true;
}

std::optional<Diagnostic> unused_declaration_diagnostic(const AnyEnt& ent) {
  if (!ent.decl_pos) return std::nullopt;
  return Diagnostic(*ent.decl_pos, "Unused declaration of " + ent.describe(), ErrorCode::Unused);
}

std::vector<Diagnostic> collect_unused_declarations(std::span<const AnyEnt* const> unused) {
  std::vector<Diagnostic> diagnostics;
  for (const AnyEnt* ent : unused) {
    if (std::optional<Diagnostic> diagnostic = unused_declaration_diagnostic(*ent)) {
      diagnostics.push_back(std::move(*diagnostic));
    }
  }
  return diagnostics;
}

namespace {

UnusedDeclarationsVisitor::UnitFindings findings_of(const AnyDesignUnit& tree, const TokenAccess& tokens,
                                                    const LinkedArenas& arenas, std::span<const ArenaId> home = {}) {
  UnusedDeclarationsVisitor visitor(arenas, home);
  search_unit_references(tree, tokens, visitor);
  if (!visitor.declares_away_from_home()) return visitor.take_findings();
  // The references left out may use what it declares there: all of them are kept.
  UnusedDeclarationsVisitor everything(arenas);
  search_unit_references(tree, tokens, everything);
  return everything.take_findings();
}

UnusedDeclarationsVisitor::UnitFindings walk_unit(const LibraryUnit& unit, const LinkedArenas& arenas) {
  UnitWriteGuard guard = unit.lock().write();
  return findings_of(std::as_const(guard.unit()), unit.token_access(), arenas);
}

using RecordedFindings = std::unordered_map<LibraryUnitKey, UnusedDeclarationsVisitor::UnitFindings, FnvHash>;

// A unit recorded right after its analysis is not walked again: its tree may be gone.
std::vector<Diagnostic> find_group_unused(const DesignRoot& root, const LibraryUnit* primary,
                                          std::span<const LibraryUnit* const> secondaries,
                                          const RecordedFindings& recorded = {}) {
  std::vector<const LibraryUnit*> members;
  if (primary != nullptr) members.push_back(primary);
  members.insert(members.end(), secondaries.begin(), secondaries.end());
  std::vector<UnusedDeclarationsVisitor::UnitFindings> walked;
  walked.reserve(members.size());
  std::vector<const UnusedDeclarationsVisitor::UnitFindings*> units;
  for (const LibraryUnit* unit : members) {
    const UnitId& id = unit->unit_id();
    if (auto found = recorded.find(LibraryUnitKey{id.library_name, id.key}); found != recorded.end()) {
      units.push_back(&found->second);
    } else {
      units.push_back(&walked.emplace_back(walk_unit(*unit, root.arenas)));
    }
  }
  return collect_unused_declarations(unused_in_group(units));
}

/// The secondary units of every primary name of a library, in the order of its unit map:
/// built once per library and run, so a library of many groups is not scanned once per group.
using SecondaryIndex = std::unordered_map<Symbol, std::vector<const LibraryUnit*>, FnvHash>;

SecondaryIndex index_secondaries(const Library& library) {
  SecondaryIndex index;
  for (const auto& [key, unit] : library.units()) {
    if (!key.is_primary()) index[key.primary_name()].push_back(unit.get());
  }
  return index;
}

}  // namespace

std::vector<Diagnostic> find_unused_declarations(const DesignRoot& root, const Library& library, const UnitId& unit) {
  const Symbol& primary_name = unit.key.primary_name();
  std::vector<const LibraryUnit*> secondaries;
  for (const auto& [key, secondary] : library.units()) {
    if (!key.is_primary() && key.primary_name() == primary_name) secondaries.push_back(secondary.get());
  }
  return find_group_unused(root, library.get_primary_unit(primary_name), secondaries);
}

void UnusedDeclarationsLint::record_analysed_unit(const DesignRoot& root, const LibraryConfigs& libraries,
                                                  const LibraryUnit& unit, const AnyDesignUnit& tree,
                                                  const TokenAccess& tokens, const LinkedArenas& arenas) {
  const UnitId& id = unit.unit_id();
  if (!reports_library(libraries, id.library_name)) return;
  // The findings wait for the lint's end: only the references that can use a declaration of
  // the unit's group are kept, those into its own arena and its primary unit's.
  std::array<ArenaId, 2> home = {unit.arena_id()};
  std::size_t homes = 1;
  if (!id.key.is_primary()) {
    const Library* library = root.get_library(id.library_name);
    const LibraryUnit* primary = library == nullptr ? nullptr : library->get_primary_unit(id.key.primary_name());
    if (primary != nullptr) home[homes++] = primary->arena_id();
  }
  UnusedDeclarationsVisitor::UnitFindings findings =
      findings_of(tree, tokens, arenas, std::span<const ArenaId>(home.data(), homes));
  const std::lock_guard hold(recorded_lock_);
  recorded_.insert_or_assign(LibraryUnitKey{id.library_name, id.key}, std::move(findings));
}

void UnusedDeclarationsLint::lint(const DesignRoot& root, const LibraryConfigs& libraries,
                                  std::span<const UnitId> analyzed, DiagnosticHandler& diagnostics) {
  for (const UnitId& id : analyzed) cache_.erase(UnusedGroupKey{id.library_name, id.key.primary_name()});
  std::erase_if(cache_, [&](const auto& entry) {
    const Library* library = root.get_library(entry.first.library_name);
    return library == nullptr || library->get_primary_unit(entry.first.primary_name) == nullptr;
  });

  // The groups to compute, gathered first, then searched in parallel: each search only reads
  // the analysed units. Libraries whose findings are never reported are not searched.
  struct Group {
    UnusedGroupKey key;
    const LibraryUnit* primary;
    const std::vector<const LibraryUnit*>* secondaries;
  };
  std::unordered_map<Symbol, SecondaryIndex, FnvHash> indexes;
  std::unordered_set<UnusedGroupKey, FnvHash> queued;
  std::vector<Group> groups;
  static const std::vector<const LibraryUnit*> kNone;
  for (const UnitId& id : analyzed) {
    const Library* library = root.get_library(id.library_name);
    if (library == nullptr || !reports_library(libraries, id.library_name)) continue;
    UnusedGroupKey key{id.library_name, id.key.primary_name()};
    if (cache_.contains(key) || !queued.insert(key).second) continue;
    auto [index, fresh] = indexes.try_emplace(id.library_name);
    if (fresh) index->second = index_secondaries(*library);
    auto found = index->second.find(key.primary_name);
    groups.push_back(Group{key, library->get_primary_unit(key.primary_name),
                           found == index->second.end() ? &kNone : &found->second});
  }
  std::vector<std::vector<Diagnostic>> results(groups.size());
  tbb::parallel_for(std::size_t{0}, groups.size(), [&](std::size_t n) {
    results[n] = find_group_unused(root, groups[n].primary, *groups[n].secondaries, recorded_);
  });
  recorded_.clear();
  for (std::size_t n = 0; n < groups.size(); ++n) cache_.emplace(std::move(groups[n].key), std::move(results[n]));

  // The cache is a hash map: the report goes library by library in the root's order, each
  // library's findings by position, so it is the same on every run.
  for (const std::unique_ptr<Library>& library : root.libraries()) {
    if (!reports_library(libraries, library->name())) continue;
    std::vector<const Diagnostic*> found;
    for (const auto& [key, group] : cache_) {
      if (key.library_name != library->name()) continue;
      for (const Diagnostic& diagnostic : group) found.push_back(&diagnostic);
    }
    std::stable_sort(found.begin(), found.end(), [](const Diagnostic* a, const Diagnostic* b) {
      const auto order = a->pos <=> b->pos;
      return order != 0 ? std::is_lt(order) : a->message < b->message;
    });
    for (const Diagnostic* diagnostic : found) diagnostics.push(*diagnostic);
  }
}

}  // namespace zevrik

/// @file visibility.cpp
/// @brief Potential visibility, candidate collection and conflict notes.
#include "named_entity/visibility.h"

#include <algorithm>

#include "named_entity/any_ent.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

namespace {

/// Offers a candidate. Each entity counts once (keyed by the end of its alias chain) and
/// the first chain found stays, except that a type alias is preferred over the type it names.
void offer(VisibilityCandidates& candidates, const AnyEnt& ent, const VisiblePos& chain,
           const SignatureKey* key = nullptr) {
  // The map key is the id at the end of the alias chain, so an alias and the entity it names
  // compete for one slot. The reference bound here lets a later, preferred candidate overwrite
  // that slot in place, without changing its position in the offer order.
  auto [recorded, inserted] = candidates.try_emplace(ent.unaliased().id, VisibleCandidate{&chain, &ent, key});
  if (inserted) return;
  const AnyEnt* step = &ent;
  // Walks from the offered entity down its type aliases, looking for the recorded one. With type T
  // recorded and its alias A offered, the first step reaches T and A takes over. Offered the other
  // way round, T is no alias, the walk ends at once and A stays. The step is taken before the
  // comparison, so offering the same entity twice keeps the first chain.
  for (;;) {
    const auto* type = step->kind.as<Type>();
    const auto* alias = type ? type->as<Type::Alias>() : nullptr;
    if (!alias) return;
    step = &alias->aliased.ent();
    if (step->id == recorded->entity->id) {
      *recorded = VisibleCandidate{&chain, &ent, key};
      return;
    }
  }
}

/// Whether a set of candidates files `ent` under the key its region filed it under: its own
/// key, unless the region files a generic subprogram's body under the key of the declaration
/// it completes, which differs.
bool region_key_is_own(const VisibleCandidate& candidate, OverloadedEnt ent) {
  // Candidates that did not come out of a region's overloaded set carry no key, so theirs has to
  // be computed.
  if (candidate.key == nullptr) return false;
  const auto* own = ent->kind.as<Overloaded>();
  return own == nullptr || !own->is_uninstantiated() || ent->related().kind != Relation::Kind::DeclaredBy;
}

/// The line of the outermost (last present) position of a chain, 0 without any.
std::uint32_t conflict_sort_key(const VisiblePos& chain) {
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (*it) return (*it)->start().line;
  }
  return 0;
}

}  // namespace

const Visibility::Data& Visibility::data() const {
  // One shared empty instance answers reads of an object that holds nothing. Reading therefore
  // never creates the contents, and empty() stays true.
  static const Data empty;
  const Data* own = data_.get();
  return own ? *own : empty;
}

void Visibility::make_all_potentially_visible(std::optional<SrcPos> visible_pos, const Region& region) {
  data_.ensure().all_in_regions.push_back(VisibleRegion{VisiblePos{std::move(visible_pos)}, &region});
}

void Visibility::make_potentially_visible(std::optional<SrcPos> visible_pos, const Designator& designator,
                                          const AnyEnt& ent) {
  // The position is copied for each implicit declaration and moved only into the final insert. The
  // recursion also reaches the implicits of implicits, so those links must not form a cycle.
  for (const AnyEnt* implicit : ent.unaliased().implicits) {
    make_potentially_visible(visible_pos, implicit->designator, *implicit);
  }
  insert(designator, VisibleDeclaration{VisiblePos{std::move(visible_pos)}, &ent});
}

void Visibility::insert(const Designator& designator, VisibleDeclaration declaration) {
  OrderedMap<Designator, DeclarationMap, DesignatorHash>& visible = data_.ensure().visible;
  DeclarationMap* inner = visible.find(designator);
  if (!inner) inner = &visible.insert_or_assign(designator, DeclarationMap());
  // The inner key is the entity's own id, not the end of its alias chain: an alias and its target
  // are both stored here and only merged by offer() during a lookup. Inserting the same entity
  // again replaces its chain.
  inner->insert_or_assign(declaration.entity->id, std::move(declaration));
}

void Visibility::use_library_whole(const Symbol& library) {
  if (!uses_library_whole(library)) data_.ensure().whole_libraries.push_back(library);
}

bool Visibility::uses_library_whole(const Symbol& library) const {
  const std::vector<Symbol>& libraries = data().whole_libraries;
  return std::find(libraries.begin(), libraries.end(), library) != libraries.end();
}

void Visibility::add_context_visibility(std::optional<SrcPos> visible_pos, const Visibility& other) {
  // The loops below append to the containers they would be reading, which could invalidate their
  // iterators. Working from a copy avoids this, and the nested call sees two distinct objects, so
  // it goes no deeper.
  if (&other == this) {
    Visibility copy = other;
    add_context_visibility(std::move(visible_pos), copy);
    return;
  }
  for (const Symbol& library : other.data().whole_libraries) use_library_whole(library);
  for (const VisibleRegion& region : other.all_in_regions()) {
    VisibleRegion carried = region;
    // The new position goes to the end, which is what makes the last element the outermost one. An
    // absent position is appended too.
    carried.visible_pos.push_back(visible_pos);
    data_.ensure().all_in_regions.push_back(std::move(carried));
  }
  for (const auto& [designator, declarations] : other.visible()) {
    for (const auto& [id, declaration] : declarations) {
      VisibleDeclaration carried = declaration;
      carried.visible_pos.push_back(visible_pos);
      insert(designator, std::move(carried));
    }
  }
}

// The order of the two parts matters, because offer() keeps the first chain it sees for an entity.
void Visibility::lookup_into(const HashedDesignator& designator, VisibilityCandidates& candidates) const {
  for (const VisibleRegion& visible : all_in_regions()) {
    const NamedEntities* named = visible.region->lookup_immediate(designator);
    if (!named) continue;
    if (const AnyEnt* single = named->as_single()) {
      offer(candidates, *single, visible.visible_pos);
    } else {
      for (const auto& [key, member] : *named->as_overloaded()) {
        // The key is passed by address into the region's own set, so that set must not change
        // until resolve() is done.
        offer(candidates, member.ent(), visible.visible_pos, &key);
      }
    }
  }
  if (const DeclarationMap* declarations = visible().find_hashed(designator.designator, designator.hash)) {
    for (const auto& [id, declaration] : *declarations) {
      offer(candidates, *declaration.entity, declaration.visible_pos);
    }
  }
}

Result<std::optional<NamedEntities>, VisibilityConflict> Visibility::resolve(VisibilityCandidates candidates,
                                                                             const Designator& designator) {
  // Finding nothing is a success with an empty optional, which callers can tell apart from a
  // conflict.
  if (candidates.empty()) return std::optional<NamedEntities>();

  bool all_overloaded = true;
  for (const auto& [id, candidate] : candidates) {
    if (!candidate.entity->is_overloaded()) {
      all_overloaded = false;
      break;
    }
  }
  if (all_overloaded) {
    // Filed one by one in offer order, the later of two equal keys staying in the earlier's
    // place; the keys the regions filed the members under are not worked out again.
    std::optional<OverloadedName> set;
    for (const auto& [id, candidate] : candidates) {
      const OverloadedEnt member = OverloadedEnt::create(*candidate.entity);
      if (!set) {
        set = OverloadedName::single(member);
      } else {
        // The region's key is filed as it is, not copied first.
        if (region_key_is_own(candidate, member)) {
          set->insert(*candidate.key, member);
        } else {
          set->insert(member.signature_key(), member);
        }
      }
    }
    return std::optional<NamedEntities>(NamedEntities(std::move(*set)));
  }
  if (candidates.size() == 1)
    return std::optional<NamedEntities>(NamedEntities::create(*candidates.at_index(0).second.entity));

  std::vector<const VisibleCandidate*> ordered;
  ordered.reserve(candidates.size());
  for (const auto& [id, candidate] : candidates) ordered.push_back(&candidate);
  // The sort is stable and compares lines only, so candidates with equal lines stay in offer order
  // and the notes come out the same on each run.
  std::stable_sort(ordered.begin(), ordered.end(), [](const VisibleCandidate* a, const VisibleCandidate* b) {
    return conflict_sort_key(*a->visible_pos) < conflict_sort_key(*b->visible_pos);
  });

  VisibilityConflict conflict{designator, {}};
  for (const VisibleCandidate* candidate : ordered) {
    for (auto it = candidate->visible_pos->rbegin(); it != candidate->visible_pos->rend(); ++it) {
      if (*it) conflict.notes.push_back(ConflictNote{**it, false});
    }
    if (candidate->entity->decl_pos) conflict.notes.push_back(ConflictNote{*candidate->entity->decl_pos, true});
  }
  return make_err(std::move(conflict));
}

Diagnostic Visibility::conflict_error(const VisibilityConflict& conflict, const TokenAccess& tokens, TokenSpan span) {
  const std::string name = conflict.designator.to_string();
  Diagnostic diagnostic(tokens.get_span(span), "Name '" + name + "' is hidden by conflicting use clause",
                        ErrorCode::ConflictingUseClause);
  for (const ConflictNote& note : conflict.notes) {
    diagnostic.add_related(note.pos, note.is_declaration ? "Conflicting name '" + name + "' declared here"
                                                         : "Conflicting name '" + name + "' made visible here");
  }
  return diagnostic;
}

}  // namespace zevrik

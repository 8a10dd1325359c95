/// @file named_entities.cpp
/// @brief Overloaded sets: filing by signature key, order and merging.
#include "named_entity/named_entities.h"

#include <algorithm>
#include <atomic>

#include "data/internal_error.h"
#include "named_entity/any_ent.h"

namespace zevrik {

// Builds, orders and merges sets of overloaded entities keyed by signature, and wraps them or a
// lone entity as NamedEntities. Copies of a set share one counted map, so a change has to go
// through own_map(), which detaches the set first; reads use map() directly.
OverloadedName OverloadedName::create(const std::vector<OverloadedEnt>& entities) {
  if (entities.empty()) internal_error("Overloaded name must not be empty");
  OverloadedName set;
  for (OverloadedEnt ent : entities) set.insert(ent);
  return set;
}

OverloadedName OverloadedName::single(OverloadedEnt entity) {
  OverloadedName set;
  set.insert(entity);
  return set;
}

void OverloadedName::destroy(Shared* shared) noexcept { std::unique_ptr<Shared>(shared).reset(); }

OverloadedName::Map& OverloadedName::own_map() {
  // Acquire: the last other holder may have let go on another thread; see its reads finished.
  if (shared_->holders.load(std::memory_order_acquire) != 1) {
    // The copy is complete before the old hold is dropped, so a failed allocation leaves this set
    // unchanged. release() also nulls shared_, hence the assignment after it.
    auto copy = std::make_unique<Shared>();
    copy->map = shared_->map;
    release();
    shared_ = copy.release();
  }
  return shared_->map;
}

void OverloadedName::insert(OverloadedEnt entity) { own_map().insert_or_assign(entity.signature_key(), entity); }

OverloadedEnt OverloadedName::first() const {
  if (map().empty()) internal_error("Overloaded name must not be empty");
  return map().at_index(0).second;
}

bool declared_before(const std::optional<SrcPos>& a, const std::optional<SrcPos>& b) {
  // A missing position sorts before a present one: none against some gives true, while none
  // against none gives false, as the strict ordering of stable_sort requires.
  if (!a || !b) return !a && b;
  return std::is_lt(*a <=> *b);
}

std::vector<OverloadedEnt> sorted_by_declaration(std::vector<OverloadedEnt> members) {
  std::stable_sort(members.begin(), members.end(),
                   [](OverloadedEnt a, OverloadedEnt b) { return declared_before(a->decl_pos, b->decl_pos); });
  return members;
}

std::vector<OverloadedEnt> OverloadedName::sorted() const { return sorted_by_declaration(entities()); }

std::optional<OverloadedEnt> OverloadedName::get(const SignatureKey& key) const {
  const OverloadedEnt* found = map().find(key);
  if (!found) return std::nullopt;
  return *found;
}

std::optional<OverloadedEnt> OverloadedName::as_unique() const {
  if (map().size() != 1) return std::nullopt;
  return map().at_index(0).second;
}

std::vector<OverloadedEnt> OverloadedName::entities() const {
  std::vector<OverloadedEnt> members;
  members.reserve(map().size());
  for (const auto& [key, ent] : map()) members.push_back(ent);
  return members;
}

OverloadedName OverloadedName::merge(OverloadedName inner, OverloadedName outer) {
  // Only inner is detached, so other sets sharing its map see no change. outer keeps its own hold,
  // so its map stays alive even if both began with the same one. On equal keys the member of inner
  // stays.
  inner.own_map().insert_absent(outer.map());
  return inner;
}

NamedEntities NamedEntities::create(const AnyEnt& ent) {
  // An overloadable entity becomes a set even when alone, so later homographs can be filed beside
  // it.
  if (std::optional<OverloadedEnt> ov = OverloadedEnt::from_any(ent)) return NamedEntities(OverloadedName::single(*ov));
  return NamedEntities(&ent);
}

const AnyEnt& NamedEntities::first() const {
  if (const AnyEnt* single = as_single()) return *single;
  return as_overloaded()->first().ent();
}

const AnyEnt* NamedEntities::as_unique() const {
  if (const AnyEnt* single = as_single()) return single;
  if (std::optional<OverloadedEnt> unique = as_overloaded()->as_unique()) return &unique->ent();
  return nullptr;
}

}  // namespace zevrik

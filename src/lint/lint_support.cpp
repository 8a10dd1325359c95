/// @file lint_support.cpp
/// @brief Entity lookup through the root's arenas and the library filter of the lints.
#include "lint/lint_support.h"

#include <algorithm>
#include <bit>

#include "named_entity/arena.h"

namespace zevrik {

// Stores entity ids compactly and resolves them to entities. A walk collects ids in
// `EntityIdBits`, as bits per arena or hashed when the local id is too large, and `to_compact`
// turns them into a `CompactIdSet`. Filling that set relies on ascending, unique ids: the vector
// constructor establishes this itself, while `from_sorted` leaves it to the caller. The lookups
// give null for an arena that is not linked or a local id past its end.
CompactIdSet::CompactIdSet(std::vector<std::uint64_t> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  fill(ids);
}

CompactIdSet CompactIdSet::from_sorted(std::span<const std::uint64_t> ids) {
  CompactIdSet set;
  set.fill(ids);
  return set;
}

void CompactIdSet::fill(std::span<const std::uint64_t> ids) {
  locals_.reserve(ids.size());
  for (const std::uint64_t value : ids) {
    const EntityId id{value};
    const std::uint32_t arena = id.arena().value;
    // Sorted input keeps an arena's ids together, so each arena gets one run. Arena and local
    // pairs (1,4), (1,9), (3,2) give runs starting at 0 and 2 over the locals 4, 9, 2.
    if (runs_.empty() || runs_.back().arena != arena) {
      runs_.push_back(Run{arena, static_cast<std::uint32_t>(locals_.size())});
    }
    locals_.push_back(static_cast<std::uint32_t>(id.local().value));
  }
  runs_.shrink_to_fit();
}

bool CompactIdSet::contains(EntityId id) const {
  const std::uint32_t arena = id.arena().value;
  // A unit's references that are kept lie in one to three arenas: a scan beats a search.
  auto run = runs_.begin();
  while (run != runs_.end() && run->arena < arena) ++run;
  if (run == runs_.end() || run->arena != arena) return false;
  const auto first = locals_.begin() + run->begin;
  const auto last = run + 1 == runs_.end() ? locals_.end() : locals_.begin() + (run + 1)->begin;
  return std::binary_search(first, last, static_cast<std::uint32_t>(id.local().value));
}

std::vector<std::uint64_t>& EntityIdBits::find_arena(std::uint32_t arena) {
  auto found = std::lower_bound(arenas_.begin(), arenas_.end(), arena,
                                [](const Arena& a, std::uint32_t value) { return a.arena < value; });
  if (found == arenas_.end() || found->arena != arena) found = arenas_.insert(found, Arena{arena, {}});
  // Kept as an index, not a pointer, since an insertion can move the arenas.
  last_ = static_cast<std::size_t>(found - arenas_.begin());
  return found->words;
}

const std::vector<std::uint64_t>* EntityIdBits::find_other_words(std::uint32_t arena) {
  auto found = std::lower_bound(arenas_.begin(), arenas_.end(), arena,
                                [](const Arena& a, std::uint32_t value) { return a.arena < value; });
  if (found == arenas_.end() || found->arena != arena) return nullptr;
  last_ = static_cast<std::size_t>(found - arenas_.begin());
  return &found->words;
}

bool EntityIdBits::insert_far(EntityId id) {
  // The hash set filters repeats, so the list beside it holds each id once.
  if (!far_.insert(id)) return false;
  far_ids_.push_back(id.value);
  return true;
}

CompactIdSet EntityIdBits::to_compact() const {
  std::vector<std::uint64_t> ids = far_ids_;
  for (const Arena& arena : arenas_) {
    for (std::size_t word = 0; word < arena.words.size(); ++word) {
      // Each step clears the lowest set bit. Word 2 with bits 0 and 3 set gives the locals 128 and
      // 131.
      for (std::uint64_t bits = arena.words[word]; bits != 0; bits &= bits - 1) {
        const auto local = static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        ids.push_back(EntityId::create(ArenaId{arena.arena}, LocalId{local}).value);
      }
    }
  }
  // In order already unless an id lay too far out for the bits.
  if (far_ids_.empty()) return CompactIdSet::from_sorted(ids);
  return CompactIdSet(std::move(ids));
}

const AnyEnt* find_entity(const DesignRoot& root, EntityId id) { return find_entity(root.arenas, id); }

const AnyEnt* find_entity(const LinkedArenas& arenas, EntityId id) {
  const ArenaStorage* storage = arenas.find(id.arena());
  if (storage == nullptr || id.local().value >= storage->count()) return nullptr;
  return &storage->get(id.local());
}

const AnyEnt* EntityFinder::find(EntityId id) {
  // A failed arena lookup is remembered too, so repeated ids of an absent arena cost one search.
  // The flag is needed because the initial `last_id_` could equal a real arena's id.
  if (!has_last_ || id.arena() != last_id_) {
    last_ = arenas_.find(id.arena());
    last_id_ = id.arena();
    has_last_ = true;
  }
  if (last_ == nullptr || id.local().value >= last_->count()) return nullptr;
  return &last_->get(id.local());
}

bool reports_library(const LibraryConfigs& libraries, const Symbol& library_name) {
  auto found = libraries.find(library_name.to_string());
  return found != libraries.end() && !found->second.is_third_party;
}

}  // namespace zevrik

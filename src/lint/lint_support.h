/// @file lint_support.h
/// @brief What both lints share: fetching an entity that a reference slot names, and the
/// choice of the libraries whose findings are shown.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "analysis/design_root.h"
#include "data/entity_id.h"
#include "data/library_config.h"
#include "data/symbol.h"
#include "named_entity/any_ent.h"
#include "named_entity/arena.h"
#include "named_entity/entity_id_set.h"

namespace zevrik {

/// The configured libraries by name, as the configuration holds them.
using LibraryConfigs = std::map<std::string, LibraryConfig>;

/// The entity with that id among the root's finished arenas, or null when its arena is not
/// there (a unit whose analysis stopped early): a lint must not end the run over a slot it
/// cannot follow.
const AnyEnt* find_entity(const DesignRoot& root, EntityId id);
/// The same among the given arenas: a unit's own result links every arena its analysis read.
const AnyEnt* find_entity(const LinkedArenas& arenas, EntityId id);

/// `find_entity` with the last arena it found remembered: the entities a walk of one unit
/// looks up are nearly all in one arena, and finding an arena among the linked ones is the
/// lookup's main cost.
class EntityFinder {
 public:
  explicit EntityFinder(const LinkedArenas& arenas) : arenas_(arenas) {}
  const AnyEnt* find(EntityId id);

 private:
  const LinkedArenas& arenas_;
  bool has_last_ = false;
  ArenaId last_id_{};
  const ArenaStorage* last_ = nullptr;
};

/// A set of entity ids that waits for a later lookup, in four bytes an id: the local ids,
/// sorted, in runs of one arena each. A hash set of the same ids takes four to eight times
/// the room, and the lint keeps the references of every unit until its end.
class CompactIdSet {
 public:
  CompactIdSet() = default;
  /// The set of the given ids, which may repeat and come in any order.
  explicit CompactIdSet(std::vector<std::uint64_t> ids);
  /// The set of ids given sorted and each once.
  static CompactIdSet from_sorted(std::span<const std::uint64_t> ids);

  bool contains(EntityId id) const;
  std::size_t size() const { return locals_.size(); }
  /// Calls `f` with each id, in id order.
  template <typename F>
  void for_each(F&& f) const {
    for (std::size_t run = 0; run < runs_.size(); ++run) {
      const std::size_t end = run + 1 == runs_.size() ? locals_.size() : runs_[run + 1].begin;
      for (std::size_t i = runs_[run].begin; i < end; ++i) {
        f(EntityId::create(ArenaId{runs_[run].arena}, LocalId{locals_[i]}));
      }
    }
  }
  bool empty() const { return locals_.empty(); }

 private:
  struct Run {
    std::uint32_t arena;
    // The run's locals are locals_[begin, next run's begin).
    std::uint32_t begin;
  };
  void fill(std::span<const std::uint64_t> ids);

  std::vector<Run> runs_;
  std::vector<std::uint32_t> locals_;
};

/// The set of entity ids one walk meets, a bit per local id in each arena met: a walk meets
/// tens of thousands of references, mostly repeats into one or two arenas, and setting a bit
/// costs a fraction of hashing the id. The bits come out sorted, so the set they make needs
/// no sort either.
class EntityIdBits {
 public:
  /// Adds the id; false when it was present.
  bool insert(EntityId id) {
    const std::uint32_t local = id.local().value;
    if (local >= kMaxLocal) return insert_far(id);
    std::vector<std::uint64_t>& words = words_of(id.arena().value);
    const std::size_t word = local / 64;
    if (word >= words.size()) words.resize(std::max(word + 1, 2 * words.size()), 0);
    const std::uint64_t bit = std::uint64_t{1} << (local % 64);
    if ((words[word] & bit) != 0) return false;
    words[word] |= bit;
    return true;
  }

  /// Whether the id was added. Not const: like `insert`, it remembers the arena it looked in.
  bool contains(EntityId id) {
    const std::uint32_t local = id.local().value;
    if (local >= kMaxLocal) return far_.contains(id);
    const std::vector<std::uint64_t>* words = find_words(id.arena().value);
    const std::size_t word = local / 64;
    return words != nullptr && word < words->size() && ((*words)[word] >> (local % 64) & 1) != 0;
  }

  /// The ids added, in a set of their own.
  CompactIdSet to_compact() const;

  /// The bits of the arena's local ids below `kMaxLocal`, made empty if the arena was not met,
  /// for a caller that sets them itself: one that marks nearly all its ids in one or two known
  /// arenas skips the search for the arena at every id. Only a later call for another arena
  /// moves the words.
  std::vector<std::uint64_t>& arena_words(ArenaId arena) { return words_of(arena.value); }
  /// Local ids from this one on are not kept in the words: one this far out (more entities
  /// than any arena holds) would want a bitmap of megabytes, and is hashed instead.
  static constexpr std::uint32_t kMaxLocal = std::uint32_t{1} << 24;

 private:
  struct Arena {
    std::uint32_t arena;
    std::vector<std::uint64_t> words;
  };

  std::vector<std::uint64_t>& words_of(std::uint32_t arena) {
    if (last_ < arenas_.size() && arenas_[last_].arena == arena) return arenas_[last_].words;
    return find_arena(arena);
  }
  std::vector<std::uint64_t>& find_arena(std::uint32_t arena);
  // The words of an arena met, or null.
  const std::vector<std::uint64_t>* find_words(std::uint32_t arena) {
    if (last_ < arenas_.size() && arenas_[last_].arena == arena) return &arenas_[last_].words;
    return find_other_words(arena);
  }
  const std::vector<std::uint64_t>* find_other_words(std::uint32_t arena);
  bool insert_far(EntityId id);

  // By arena id, so the bits come out in id order.
  std::vector<Arena> arenas_;
  std::size_t last_ = 0;
  EntityIdSet far_;
  std::vector<std::uint64_t> far_ids_;
};

/// Whether findings in the library are shown: it is configured under that exact name and not
/// marked `is_third_party`.
bool reports_library(const LibraryConfigs& libraries, const Symbol& library_name);

}  // namespace zevrik

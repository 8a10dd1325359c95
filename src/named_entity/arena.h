/// @file arena.h
/// @brief The entity arena: entities in chunks that never move, 64-bit ids, and the linking
/// of the finished arenas of other units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ast/designator.h"
#include "data/diagnostic.h"
#include "data/entity_id.h"
#include "data/source.h"
#include "named_entity/any_ent.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

class TokenAccess;

/// The entities of one arena. The first chunks double in size (chunk k holds 2^k entities,
/// so local id i lives in chunk floor(log2(i + 1)) at offset i + 1 - 2^k) up to
/// `kChunkEntities`, and every later chunk holds that many. A chunk is created with its full
/// capacity, so an entity never moves once allocated.
class ArenaStorage {
 public:
  explicit ArenaStorage(ArenaId id) : id_(id) {}
  ArenaStorage(ArenaStorage&&) noexcept = default;
  ArenaStorage& operator=(ArenaStorage&&) noexcept = default;

  ArenaId id() const { return id_; }
  /// The number of entities allocated so far (the next local id).
  std::uint64_t count() const { return count_; }

  /// The entity with that local id. An id beyond the count lists every entity on standard
  /// error and ends the process ("Panic on missing id in arena").
  const AnyEnt& get(LocalId local) const;
  AnyEnt& get_mut(LocalId local);
  /// Makes the next entity in its place from the arguments of its constructor (its id must
  /// be the next one) and returns it.
  template <typename... Args>
  AnyEnt& emplace(EntityId id, Args&&... args) {
    std::vector<AnyEnt>& slots = next_slot(id);
    // Never beyond the reserved capacity, so the vector never reallocates.
    slots.emplace_back(id, std::forward<Args>(args)...);
    ++count_;
    return slots.back();
  }

  /// The chunk and offset of a local id.
  static std::pair<std::size_t, std::size_t> slot_of(std::uint64_t local);

  /// The size of every chunk after the doubling ones. Doubling to the end would leave the
  /// last chunk of a large arena up to half empty, a third of all entity storage; and as a
  /// run holds hundreds of arenas, the room their last chunks leave counts too (with 64 it
  /// was a tenth of all entity storage).
  static constexpr std::size_t kChunkEntities = 16;

 private:
  void check_present(LocalId local) const;
  /// The chunk that the entity `id`, the next one, goes into.
  std::vector<AnyEnt>& next_slot(EntityId id);

  ArenaId id_;
  std::uint64_t count_ = 0;
  // Growing this list moves the chunk handles only, never the entities they hold.
  std::vector<std::vector<AnyEnt>> chunks_;
};

/// The local id of the n-th allocation; beyond 2^32 - 1 the internal error "Entity index overflow".
LocalId checked_local_id(std::uint64_t n);

/// One entry of a `LinkedArenas` map; its nodes are shared and never change.
struct LinkedArenaNode;

/// The finished arenas a unit can reach, by arena id. Finished storage is shared, read-only
/// and reference-counted, so any number of threads may read it at once. The map itself is
/// persistent: a unit reaches every arena its used units reach, and copying those into each
/// user would make a chain of n units cost n * n entries, so maps share what they have in
/// common instead.
class LinkedArenas {
 public:
  /// Adds every arena of `other` whose id is not yet present; present entries stay.
  void link(const LinkedArenas& other);
  /// Enters a finished arena under its own id, replacing an entry with that id.
  void insert(std::shared_ptr<const ArenaStorage> storage);
  /// `insert` of the arena whose analysis these links served, made by that arena's finish.
  void insert_finished(std::shared_ptr<const ArenaStorage> storage);

  /// The entity; an arena that is not linked is the internal error "no entry found for key".
  const AnyEnt& get(EntityId id) const;
  /// The finished arena of that id, or null.
  const ArenaStorage* find(ArenaId id) const;
  std::size_t size() const;

 private:
  std::shared_ptr<const LinkedArenaNode> root_;
  // The arena finished last into this map, while the map has not changed since. Its storage
  // is made by that finish and reaches other maps only through unions with this one, so a
  // map that holds it holds every arena this one held then: linking this one again (each
  // use of a unit links the unit's arenas) changes nothing.
  const ArenaStorage* finished_ = nullptr;
  // Guards against a nested mutation on one thread; not a lock.
  bool in_use_ = false;
};

/// The arena of one unit's analysis (or of one library). Used by one thread only.
class Arena {
 public:
  explicit Arena(ArenaId id) : storage_(id) {}
  Arena(Arena&&) noexcept = default;

  ArenaId id() const { return storage_.id(); }
  /// The number of entities allocated so far.
  std::uint64_t count() const { return storage_.count(); }

  /// A new entity with the next local id; no implicit declarations, no attributes.
  const AnyEnt& alloc(Designator designator, const AnyEnt* parent, Relation related, AnyEntKind kind,
                      std::optional<SrcPos> decl_pos, TokenSpan src_span, std::optional<Source> source);

  /// The entity of a declaration of the syntax tree: named by the declared identifier (or
  /// designator), placed at its token, related to nothing; its id is written into the
  /// declaration's reference slot.
  template <typename T>
  const AnyEnt& alloc_with(const TokenAccess& tokens, WithDecl<WithToken<T>>& name, const AnyEnt* parent,
                           AnyEntKind kind, TokenSpan src_span, Source source) {
    const AnyEnt& ent = alloc(declared_designator(name.tree.item), parent, Relation::none(), std::move(kind),
                              position_of(tokens, name.tree.token), src_span, std::move(source));
    name.decl.set(ent.id);
    return ent;
  }

  /// Redefines an entity of this arena in place: the id stays, every other field is
  /// replaced, implicit declarations and attributes are dropped. References into the old
  /// kind's payload (a region made visible by a use clause) do not survive it.
  const AnyEnt& update(EntityId id, Designator designator, const AnyEnt* parent, Relation related, AnyEntKind kind,
                       std::optional<SrcPos> decl_pos, TokenSpan src_span, std::optional<Source> source);
  /// Appends `implicit` to the implicit declarations of the entity `id` of this arena.
  void add_implicit(EntityId id, const AnyEnt& implicit);
  /// Records an attribute specification on the entity `id` of this arena; a second
  /// specification of the same attribute gives its diagnostic and leaves the first.
  std::optional<Diagnostic> add_attr(EntityId id, AttributeEnt attribute, SrcPos value_pos);

  /// An entity of this arena or of a linked one.
  const AnyEnt& get(EntityId id) const;
  /// A type entity of this arena or of a linked one; other kinds are internal errors.
  TypeEnt get_type(EntityId id) const;

  /// Links the finished arenas of another unit.
  void link(const LinkedArenas& other) { links_.link(other); }
  const LinkedArenas& links() const { return links_; }

  /// Finishes the arena: its entities become one shared read-only block, entered into its
  /// own links under its own id (replacing an entry of that id); the links are returned.
  LinkedArenas finish() &&;

 private:
  static SrcPos position_of(const TokenAccess& tokens, TokenId token);
  static Designator declared_designator(const Symbol& symbol) { return Designator(symbol); }
  static Designator declared_designator(const Designator& designator) { return designator; }
  static Designator declared_designator(const SubprogramDesignator& designator) { return designator.to_designator(); }
  /// Sets the storage in-use flag for one mutation; a nested mutation is an internal error.
  class MutationGuard;
  AnyEnt& own_entity(EntityId id);

  ArenaStorage storage_;
  LinkedArenas links_;
  bool storage_in_use_ = false;
};

}  // namespace zevrik

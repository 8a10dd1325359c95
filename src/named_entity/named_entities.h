/// @file named_entities.h
/// @brief What a designator denotes: one entity, or a set of overloaded homographs by signature.
#pragma once

#include <cstddef>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "named_entity/ordered_map.h"
#include "named_entity/signature_key.h"
#include "named_entity/views.h"

namespace zevrik {

/// The overloaded entities of one designator, each filed under its signature key. Never
/// empty. Iteration follows insertion order; a replaced member keeps its place.
class OverloadedName {
 public:
  using Map = OrderedMap<SignatureKey, OverloadedEnt>;

  /// Files each entity under its key; of two with equal keys the later one stays. The list
  /// must not be empty.
  static OverloadedName create(const std::vector<OverloadedEnt>& entities);
  /// A set of one.
  static OverloadedName single(OverloadedEnt entity);

  OverloadedName(const OverloadedName& other) noexcept : shared_(other.shared_) {
    shared_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  OverloadedName(OverloadedName&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
  OverloadedName& operator=(const OverloadedName& other) noexcept {
    OverloadedName copy(other);
    std::swap(shared_, copy.shared_);
    return *this;
  }
  OverloadedName& operator=(OverloadedName&& other) noexcept {
    std::swap(shared_, other.shared_);
    return *this;
  }
  ~OverloadedName() { release(); }

  /// The first member in iteration order.
  OverloadedEnt first() const;
  /// All members by declaration position: those without one first, then by file and start.
  std::vector<OverloadedEnt> sorted() const;
  /// The member filed under an equal key.
  std::optional<OverloadedEnt> get(const SignatureKey& key) const;
  /// The member when the set holds exactly one.
  std::optional<OverloadedEnt> as_unique() const;
  /// The members in iteration order.
  std::vector<OverloadedEnt> entities() const;
  std::size_t size() const { return shared_->map.size(); }
  /// The same for two sets that share one map. A map never changes while two sets share it
  /// (a change copies it first), so a holder of a copy may key what it derives by this.
  const void* identity() const { return shared_; }

  /// Files `entity` under `key`, replacing a member with an equal key in its place.
  void insert(const SignatureKey& key, OverloadedEnt entity) { own_map().insert_or_assign(key, entity); }
  /// Files `entity` under its own key.
  void insert(OverloadedEnt entity);

  /// `inner` plus every member of `outer` whose key `inner` does not hold.
  static OverloadedName merge(OverloadedName inner, OverloadedName outer);

  /// (key, entity) pairs in iteration order.
  Map::const_iterator begin() const { return shared_->map.begin(); }
  Map::const_iterator end() const { return shared_->map.end(); }

 private:
  // Every lookup hands out the sets it finds by value, and the large ones (the operators of
  // a package of many types) would be copied each time: copies share one map until one of
  // them changes it. The count of holders sits with the map, so a set is one pointer and
  // what a designator denotes two words; regions and visibilities hold many.
  struct Shared {
    std::atomic<std::size_t> holders{1};
    Map map;
  };

  OverloadedName() : shared_(std::make_unique<Shared>().release()) {}
  // Inline: most sets let go of are moved-from husks or copies with other holders left.
  void release() noexcept {
    if (shared_ == nullptr) return;
    // The last holder frees the map; acquire-release orders every holder's reads before it.
    if (shared_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(shared_);
    shared_ = nullptr;
  }
  static void destroy(Shared* shared) noexcept;
  // The map, copied first when another set shares it.
  Map& own_map();
  const Map& map() const { return shared_->map; }

  // Null only in a set that was moved from.
  Shared* shared_;
};

/// The order of declaration positions: none first, then by file and start.
bool declared_before(const std::optional<SrcPos>& a, const std::optional<SrcPos>& b);

/// The candidates by declaration position (stable): those without one first, then by file
/// and start.
std::vector<OverloadedEnt> sorted_by_declaration(std::vector<OverloadedEnt> members);

/// What a designator denotes in a region or a lookup: a single entity or an overloaded set.
class NamedEntities {
 public:
  /// An overloaded set of the one entity when it is overloaded, else the single entity.
  static NamedEntities create(const AnyEnt& ent);
  /// A single entity, whatever it is.
  static NamedEntities single(const AnyEnt& ent) { return NamedEntities(&ent); }
  explicit NamedEntities(OverloadedName set) : value_(std::move(set)) {}

  bool is_single() const { return value_.index() == 0; }
  /// The single entity, or null for a set.
  const AnyEnt* as_single() const {
    const AnyEnt* const* e = std::get_if<const AnyEnt*>(&value_);
    return e ? *e : nullptr;
  }
  /// The overloaded set, or null for a single entity.
  const OverloadedName* as_overloaded() const { return std::get_if<OverloadedName>(&value_); }
  OverloadedName* as_overloaded() { return std::get_if<OverloadedName>(&value_); }
  /// The single entity, or the first member of the set.
  const AnyEnt& first() const;
  /// The one entity this denotes: the single entity or the member of a set of one.
  const AnyEnt* as_unique() const;

 private:
  explicit NamedEntities(const AnyEnt* ent) : value_(ent) {}
  std::variant<const AnyEnt*, OverloadedName> value_;
};

}  // namespace zevrik

/// @file entity_id_set.h
/// @brief A set of entity ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "data/entity_id.h"

namespace zevrik {

/// A set of entity ids in one open-addressed table. The lints fill one with every reference
/// of a group of units; a node-based set would allocate for each of them.
class EntityIdSet {
 public:
  EntityIdSet() = default;
  EntityIdSet(std::initializer_list<EntityId> ids) {
    for (EntityId id : ids) insert(id);
  }

  /// Adds the id; false when it was present.
  bool insert(EntityId id) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    std::uint64_t& slot = find_slot(id.value);
    if (slot == id.value) return false;
    slot = id.value;
    ++size_;
    return true;
  }
  bool contains(EntityId id) const {
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = spread(id.value) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == id.value) return true;
      if (slots_[i] == kEmpty) return false;
    }
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  // No entity has this id: local ids stop below 2^32 - 1.
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

  // Multiplicative hashing: ids of one arena differ in their low bits only.
  static std::size_t spread(std::uint64_t value) {
    return static_cast<std::size_t>((value * 0x9E3779B97F4A7C15ull) >> 20);
  }

  std::uint64_t& find_slot(std::uint64_t value) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = spread(value) & mask;
    while (slots_[i] != kEmpty && slots_[i] != value) i = (i + 1) & mask;
    return slots_[i];
  }

  void grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, kEmpty);
    for (std::uint64_t value : old) {
      if (value != kEmpty) find_slot(value) = value;
    }
  }

  std::vector<std::uint64_t> slots_;
  std::size_t size_ = 0;
};

}  // namespace zevrik

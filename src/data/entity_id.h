/// @file entity_id.h
/// @brief Ids of arenas and of the named entities they own.
#pragma once

#include <compare>
#include <cstdint>

#include "data/hash.h"

namespace zevrik {

/// The id of an entity arena; one per library and per filed unit, 0 for the standard package.
struct ArenaId {
  std::uint32_t value = 0;

  friend constexpr auto operator<=>(const ArenaId&, const ArenaId&) = default;
};

/// The index of an entity within its arena.
struct LocalId {
  std::uint32_t value = 0;

  friend constexpr auto operator<=>(const LocalId&, const LocalId&) = default;
};

/// The 64-bit id of a named entity: its arena's id above its local id.
struct EntityId {
  std::uint64_t value = 0;

  static constexpr EntityId create(ArenaId arena, LocalId local) {
    return EntityId{(static_cast<std::uint64_t>(arena.value) << 32) | local.value};
  }
  constexpr ArenaId arena() const { return ArenaId{static_cast<std::uint32_t>(value >> 32)}; }
  constexpr LocalId local() const { return LocalId{static_cast<std::uint32_t>(value)}; }

  friend constexpr auto operator<=>(const EntityId&, const EntityId&) = default;
};

/// Entity ids hash as their 8 bytes.
inline void hash_append(FnvHasher& hasher, EntityId id) { hasher.write_u64(id.value); }
/// Arena ids hash as their 4 bytes.
inline void hash_append(FnvHasher& hasher, ArenaId id) { hasher.write_u32(id.value); }
/// Local ids hash as their 4 bytes.
inline void hash_append(FnvHasher& hasher, LocalId id) { hasher.write_u32(id.value); }

}  // namespace zevrik

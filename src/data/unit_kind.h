/// @file unit_kind.h
/// @brief The kind of a design unit, without its contents.
#pragma once

#include <cstdint>
#include <variant>

#include "data/hash.h"

namespace zevrik {

/// Kinds of primary units, in the order of their variants.
enum class PrimaryKind : std::uint8_t { Entity, Configuration, Package, PackageInstance, Context };

/// Kinds of secondary units.
enum class SecondaryKind : std::uint8_t { Architecture, PackageBody };

/// A primary or a secondary kind; the variant index is the secondary flag.
using AnyKind = std::variant<PrimaryKind, SecondaryKind>;

inline bool is_primary(const AnyKind& kind) { return kind.index() == 0; }

/// Two variant numbers of 8 bytes each: 0 primary or 1 secondary, then the kind's number.
inline void hash_append(FnvHasher& hasher, const AnyKind& kind) {
  hasher.write_variant(kind.index());
  std::visit([&](auto k) { hasher.write_variant(static_cast<std::uint64_t>(k)); }, kind);
}

}  // namespace zevrik

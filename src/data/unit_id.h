/// @file unit_id.h
/// @brief Keys of design units: within a library, across the design root, and of missing units.
#pragma once

#include <optional>
#include <variant>

#include "data/hash.h"
#include "data/symbol.h"
#include "data/unit_kind.h"

namespace zevrik {

/// The key of a unit within its library: a primary unit's name, or a secondary unit's
/// primary name and own name (a package body repeats the package name).
class UnitKey {
 public:
  static UnitKey primary(Symbol name) { return UnitKey(Primary{std::move(name)}); }
  static UnitKey secondary(Symbol primary_name, Symbol name) {
    return UnitKey(Secondary{std::move(primary_name), std::move(name)});
  }

  bool is_primary() const { return value_.index() == 0; }
  /// The primary unit's name (the unit's own name for a primary key).
  const Symbol& primary_name() const {
    return is_primary() ? std::get<Primary>(value_).name : std::get<Secondary>(value_).primary_name;
  }
  /// The secondary unit's own name; none for a primary key.
  const Symbol* secondary_name() const {
    return is_primary() ? nullptr : &std::get<Secondary>(value_).name;
  }

  friend bool operator==(const UnitKey& a, const UnitKey& b) {
    if (a.is_primary() != b.is_primary()) return false;
    if (a.primary_name() != b.primary_name()) return false;
    return a.is_primary() || *a.secondary_name() == *b.secondary_name();
  }

 private:
  struct Primary {
    Symbol name;
  };
  struct Secondary {
    Symbol primary_name;
    Symbol name;
  };
  explicit UnitKey(std::variant<Primary, Secondary> value) : value_(std::move(value)) {}

  std::variant<Primary, Secondary> value_;
};

/// The variant number as 8 bytes, then the ids of its one or two names.
inline void hash_append(FnvHasher& hasher, const UnitKey& key) {
  hasher.write_variant(key.is_primary() ? 0 : 1);
  hash_append(hasher, key.primary_name());
  if (const Symbol* name = key.secondary_name()) hash_append(hasher, *name);
}

/// A unit's identity across the design root.
struct UnitId {
  Symbol library_name;
  AnyKind kind;
  UnitKey key;

  friend bool operator==(const UnitId&, const UnitId&) = default;
};

/// The library's id, the kind as two 8-byte variant numbers, then the key.
inline void hash_append(FnvHasher& hasher, const UnitId& id) {
  hash_append(hasher, id.library_name);
  hash_append(hasher, id.kind);
  hash_append(hasher, id.key);
}

/// The name of a looked-up unit that was not found.
struct MissingUnitKey {
  Symbol library_name;
  Symbol primary_name;
  std::optional<Symbol> secondary_name;

  friend bool operator==(const MissingUnitKey&, const MissingUnitKey&) = default;
};

/// The library's id, the primary name's id, then the optional secondary name.
inline void hash_append(FnvHasher& hasher, const MissingUnitKey& key) {
  hash_append(hasher, key.library_name);
  hash_append(hasher, key.primary_name);
  hash_append(hasher, key.secondary_name);
}

/// A library name and a unit key: the key of the sensitivity-list lint's cache.
struct LibraryUnitKey {
  Symbol library_name;
  UnitKey key;

  friend bool operator==(const LibraryUnitKey&, const LibraryUnitKey&) = default;
};

/// The library's id, then the key.
inline void hash_append(FnvHasher& hasher, const LibraryUnitKey& key) {
  hash_append(hasher, key.library_name);
  hash_append(hasher, key.key);
}

}  // namespace zevrik

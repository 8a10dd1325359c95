/// @file signature_key.h
/// @brief The identity of an overloaded entity among its homographs.
#pragma once

#include <optional>
#include <vector>

#include "data/entity_id.h"
#include "data/hash.h"

namespace zevrik {

/// The key of an overloaded entity in an overloaded name's map: whether it is an
/// uninstantiated subprogram, the base types of its formals and of its return type.
struct SignatureKey {
  bool uninstantiated = false;
  std::vector<EntityId> formal_types;
  std::optional<EntityId> return_type;

  friend bool operator==(const SignatureKey&, const SignatureKey&) = default;
};

/// The flag as 8 bytes, the formal types as a list of ids, then the optional return type.
inline void hash_append(FnvHasher& hasher, const SignatureKey& key) {
  hasher.write_u64(key.uninstantiated ? 1 : 0);
  hash_append(hasher, key.formal_types);
  hash_append(hasher, key.return_type);
}

}  // namespace zevrik

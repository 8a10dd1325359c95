/// @file signature_key.h
/// @brief The identity of an overloaded entity among its homographs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "data/entity_id.h"
#include "data/hash.h"

namespace zevrik {

/// The key of an overloaded entity in an overloaded name's map: whether it is an
/// uninstantiated subprogram, the base types of its formals and of its return type.
///
/// Every subprogram and every implicit operation of a type is filed under one in each map
/// that holds it, so the key is kept in two words: the ids in one block of their exact size
/// (the formals, then the return type), their count and the two flags beside it.
class SignatureKey {
 public:
  SignatureKey() = default;
  SignatureKey(bool uninstantiated, std::span<const EntityId> formal_types, std::optional<EntityId> return_type)
      : SignatureKey(formal_types.size(), return_type.has_value()) {
    uninstantiated_ = uninstantiated;
    std::copy(formal_types.begin(), formal_types.end(), ids_.get());
    if (return_type) ids_[formals_] = *return_type;
  }
  SignatureKey(bool uninstantiated, const std::vector<EntityId>& formal_types, std::optional<EntityId> return_type)
      : SignatureKey(uninstantiated, std::span<const EntityId>(formal_types), return_type) {}
  SignatureKey(bool uninstantiated, std::initializer_list<EntityId> formal_types, std::optional<EntityId> return_type)
      : SignatureKey(uninstantiated, std::span<const EntityId>(formal_types.begin(), formal_types.size()),
                     return_type) {}
  /// A key of `formal_count` formals (all id 0) and, when `has_return`, a return type (id 0),
  /// to be filled in through `formal_types_mut` and `set_return_type`.
  static SignatureKey with_room(std::size_t formal_count, bool has_return) {
    return SignatureKey(formal_count, has_return);
  }

  SignatureKey(const SignatureKey& other) : SignatureKey(other.formals_, other.has_return_) {
    uninstantiated_ = other.uninstantiated_;
    std::copy(other.ids_.get(), other.ids_.get() + other.id_count(), ids_.get());
  }
  SignatureKey& operator=(const SignatureKey& other) {
    if (this != &other) *this = SignatureKey(other);
    return *this;
  }
  SignatureKey(SignatureKey&&) noexcept = default;
  SignatureKey& operator=(SignatureKey&&) noexcept = default;

  bool uninstantiated() const { return uninstantiated_; }
  void set_uninstantiated(bool uninstantiated) { uninstantiated_ = uninstantiated; }
  std::span<const EntityId> formal_types() const { return {ids_.get(), formals_}; }
  std::span<EntityId> formal_types_mut() { return {ids_.get(), formals_}; }
  std::optional<EntityId> return_type() const {
    if (!has_return_) return std::nullopt;
    return ids_[formals_];
  }
  /// Sets the return type of a key made with room for one.
  void set_return_type(EntityId id) { ids_[formals_] = id; }

  friend bool operator==(const SignatureKey& a, const SignatureKey& b) {
    return a.formals_ == b.formals_ && a.uninstantiated_ == b.uninstantiated_ && a.has_return_ == b.has_return_ &&
           std::equal(a.ids_.get(), a.ids_.get() + a.id_count(), b.ids_.get());
  }

 private:
  SignatureKey(std::size_t formal_count, bool has_return)
      : formals_(static_cast<std::uint32_t>(formal_count)), has_return_(has_return) {
    if (id_count() > 0) ids_ = std::make_unique<EntityId[]>(id_count());
  }
  std::size_t id_count() const { return formals_ + (has_return_ ? 1 : 0); }

  std::unique_ptr<EntityId[]> ids_;
  std::uint32_t formals_ = 0;
  bool uninstantiated_ = false;
  bool has_return_ = false;
};

/// The flag as 8 bytes, the formal types as a list of ids, then the optional return type.
inline void hash_append(FnvHasher& hasher, const SignatureKey& key) {
  hasher.write_u64(key.uninstantiated() ? 1 : 0);
  hash_append(hasher, key.formal_types());
  hash_append(hasher, key.return_type());
}

}  // namespace zevrik

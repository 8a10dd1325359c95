/// @file hash.h
/// @brief 64-bit FNV-1a hashing of the system's own keys, with one feeding rule per value shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zevrik {

/// The FNV-1a hasher. Keys feed their bytes through the write_* rules below so that
/// equal keys always give equal hashes; there is no finishing step.
class FnvHasher {
 public:
  static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
  static constexpr std::uint64_t kPrime = 0x100000001b3ULL;

  /// One byte.
  constexpr void write_byte(std::uint8_t byte) { state_ = (state_ ^ byte) * kPrime; }

  /// Raw bytes, in order, with no length in front.
  constexpr void write_bytes(std::string_view bytes) {
    for (char c : bytes) write_byte(static_cast<std::uint8_t>(c));
  }

  /// An unsigned 64-bit or pointer-sized value: 8 bytes, least significant first.
  constexpr void write_u64(std::uint64_t value) { write_low_first(value, 8); }

  /// A 32-bit value: 4 bytes, least significant first (arena ids).
  constexpr void write_u32(std::uint32_t value) { write_low_first(value, 4); }

  /// The variant number of a value that is one of several variants, as 8 bytes.
  constexpr void write_variant(std::uint64_t number) { write_u64(number); }

  /// A text: its length in bytes as 8 bytes, then its bytes.
  constexpr void write_text(std::string_view bytes) {
    write_u64(bytes.size());
    write_bytes(bytes);
  }

  /// The hash so far.
  constexpr std::uint64_t finish() const { return state_; }

 private:
  // Feeding a zero byte only multiplies by the prime, so the high zero bytes of the small
  // numbers that dominate (ids, variant numbers, lengths) are fed in one multiplication.
  static constexpr std::uint64_t kPrimePowers[9] = {1,
                                                    kPrime,
                                                    kPrime * kPrime,
                                                    kPrime * kPrime * kPrime,
                                                    kPrime * kPrime * kPrime * kPrime,
                                                    kPrime * kPrime * kPrime * kPrime * kPrime,
                                                    kPrime * kPrime * kPrime * kPrime * kPrime * kPrime,
                                                    kPrime * kPrime * kPrime * kPrime * kPrime * kPrime * kPrime,
                                                    kPrime * kPrime * kPrime * kPrime * kPrime * kPrime * kPrime * kPrime};

  constexpr void write_low_first(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      if (value == 0) {
        state_ *= kPrimePowers[bytes - i];
        return;
      }
      write_byte(static_cast<std::uint8_t>(value));
      value >>= 8;
    }
  }

  std::uint64_t state_ = kOffsetBasis;
};

/// An optional value: presence as a variant number (0 absent, 1 present), then the value.
template <typename T>
void hash_append(FnvHasher& hasher, const std::optional<T>& value) {
  hasher.write_variant(value.has_value() ? 1 : 0);
  if (value) hash_append(hasher, *value);
}

/// A list: its length as 8 bytes, then each element in order.
template <typename T>
void hash_append(FnvHasher& hasher, std::span<const T> values) {
  hasher.write_u64(values.size());
  for (const T& v : values) hash_append(hasher, v);
}

template <typename T>
void hash_append(FnvHasher& hasher, const std::vector<T>& values) {
  hash_append(hasher, std::span<const T>(values));
}

/// The FNV-1a hash of one key. Every key type provides `hash_append(FnvHasher&, const T&)`
/// next to its own declaration (found by argument-dependent lookup).
template <typename T>
std::uint64_t fnv_hash(const T& key) {
  FnvHasher hasher;
  hash_append(hasher, key);
  return hasher.finish();
}

/// The `Hash` parameter for standard unordered containers keyed by the system's own keys.
struct FnvHash {
  template <typename T>
  std::size_t operator()(const T& key) const {
    return static_cast<std::size_t>(fnv_hash(key));
  }
};

}  // namespace zevrik

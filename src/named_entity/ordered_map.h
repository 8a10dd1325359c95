/// @file ordered_map.h
/// @brief A hash map that iterates in insertion order, for maps whose order shows in output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "data/hash.h"

namespace zevrik {

/// A map from K to V that remembers the order in which keys were first inserted.
///
/// Regions, overloaded sets and visibilities are iterated when diagnostics, notes or
/// candidates are produced; a plain hash map would make that order depend on symbol ids,
/// which depend on which file a parallel parse reached first. Replacing the value of a key
/// keeps the key's place. Most of these maps hold a handful of entries, so small maps are
/// searched linearly and a hash index is built only once a map grows past a few entries.
template <typename K, typename V, typename Hash = FnvHash>
class OrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(const OrderedMap& other)
      : entries_(other.entries_), index_(other.index_ ? std::make_unique<Index>(*other.index_) : nullptr) {}
  OrderedMap& operator=(const OrderedMap& other) {
    if (this != &other) {
      entries_ = other.entries_;
      index_ = other.index_ ? std::make_unique<Index>(*other.index_) : nullptr;
    }
    return *this;
  }
  OrderedMap(OrderedMap&&) noexcept = default;
  OrderedMap& operator=(OrderedMap&&) noexcept = default;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  /// The entry inserted n-th (0 is the first).
  const value_type& at_index(std::size_t n) const { return entries_[n]; }
  value_type& at_index(std::size_t n) { return entries_[n]; }

  /// The value stored under `key`, or null.
  V* find(const K& key) {
    std::size_t n = position(key, hash_if_indexed(key));
    return n == kNone ? nullptr : &entries_[n].second;
  }
  const V* find(const K& key) const {
    std::size_t n = position(key, hash_if_indexed(key));
    return n == kNone ? nullptr : &entries_[n].second;
  }
  bool contains(const K& key) const { return position(key, hash_if_indexed(key)) != kNone; }
  /// `find` with the key's hash (`Hash{}(key)`) made by the caller, who asks several maps.
  const V* find_hashed(const K& key, std::size_t hash) const {
    std::size_t n = position(key, indexed() ? hash : 0);
    return n == kNone ? nullptr : &entries_[n].second;
  }

  V* find_hashed(const K& key, std::size_t hash) {
    std::size_t n = position(key, indexed() ? hash : 0);
    return n == kNone ? nullptr : &entries_[n].second;
  }
  /// Appends `value` under `key`, which `find_hashed` with the same `hash` just missed.
  V& append_absent(const K& key, V value, std::size_t hash) {
    append(key, std::move(value), hash);
    return entries_.back().second;
  }

  /// Inserts `value` under `key` when the key is absent. Returns the stored value and
  /// whether it was inserted; a present value stays unchanged.
  std::pair<V*, bool> try_emplace(const K& key, V value) {
    const std::size_t hash = hash_if_indexed(key);
    std::size_t n = position(key, hash);
    if (n != kNone) return {&entries_[n].second, false};
    append(key, std::move(value), hash);
    return {&entries_.back().second, true};
  }

  /// Stores `value` under `key`, replacing a present value in its place.
  V& insert_or_assign(const K& key, V value) {
    const std::size_t hash = hash_if_indexed(key);
    std::size_t n = position(key, hash);
    if (n != kNone) {
      entries_[n].second = std::move(value);
      return entries_[n].second;
    }
    append(key, std::move(value), hash);
    return entries_.back().second;
  }

  /// Appends every entry of `other` whose key is absent here, in the order of `other`.
  void insert_absent(const OrderedMap& other) {
    for (std::size_t n = 0; n < other.entries_.size(); ++n) {
      const value_type& entry = other.entries_[n];
      // The other map's index already holds the key's hash.
      const std::size_t hash = !indexed() ? 0 : other.indexed() ? other.index_->hashes[n] : Hash{}(entry.first);
      if (position(entry.first, hash) == kNone) append(entry.first, entry.second, hash);
    }
  }

  void clear() {
    entries_.clear();
    index_.reset();
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Below this size a linear scan beats hashing the key.
  static constexpr std::size_t kLinearLimit = 8;

  // Once a map is indexed: the hash of each entry, and an open-addressed table of entry
  // numbers plus one (zero marks a free slot). The keys themselves are stored once, in
  // `entries_`; the index sits behind one pointer, as most maps never need it and every
  // entity holds a map.
  struct Index {
    std::vector<std::size_t> hashes;
    std::vector<std::uint32_t> slots;
  };

  bool indexed() const { return index_ != nullptr; }
  std::size_t hash_if_indexed(const K& key) const { return indexed() ? Hash{}(key) : 0; }

  std::size_t position(const K& key, std::size_t hash) const {
    if (indexed()) {
      const std::vector<std::uint32_t>& slots = index_->slots;
      const std::size_t mask = slots.size() - 1;
      for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots[i];
        if (slot == 0) return kNone;
        if (index_->hashes[slot - 1] == hash && entries_[slot - 1].first == key) return slot - 1;
      }
    }
    for (std::size_t n = 0; n < entries_.size(); ++n) {
      if (entries_[n].first == key) return n;
    }
    return kNone;
  }

  void place(std::size_t n) {
    std::vector<std::uint32_t>& slots = index_->slots;
    const std::size_t mask = slots.size() - 1;
    std::size_t i = index_->hashes[n] & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = static_cast<std::uint32_t>(n + 1);
  }

  // Slots for at least twice the entries, so probes stay short.
  void rehash() {
    std::size_t size = 16;
    while (size < entries_.size() * 2) size *= 2;
    index_->slots.assign(size, 0);
    for (std::size_t n = 0; n < entries_.size(); ++n) place(n);
  }

  void append(const K& key, V value, std::size_t hash) {
    entries_.emplace_back(key, std::move(value));
    if (indexed()) {
      index_->hashes.push_back(hash);
      if (entries_.size() * 2 > index_->slots.size()) {
        rehash();
      } else {
        place(entries_.size() - 1);
      }
    } else if (entries_.size() > kLinearLimit) {
      index_ = std::make_unique<Index>();
      index_->hashes.reserve(entries_.size() * 2);
      for (const value_type& entry : entries_) index_->hashes.push_back(Hash{}(entry.first));
      rehash();
    }
  }

  std::vector<value_type> entries_;
  std::unique_ptr<Index> index_;
};

}  // namespace zevrik

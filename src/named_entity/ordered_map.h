/// @file ordered_map.h
/// @brief A hash map that iterates in insertion order, for maps whose order shows in output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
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
    std::size_t n = position(key);
    return n == kNone ? nullptr : &entries_[n].second;
  }
  const V* find(const K& key) const {
    std::size_t n = position(key);
    return n == kNone ? nullptr : &entries_[n].second;
  }
  bool contains(const K& key) const { return position(key) != kNone; }

  /// Inserts `value` under `key` when the key is absent. Returns the stored value and
  /// whether it was inserted; a present value stays unchanged.
  std::pair<V*, bool> try_emplace(const K& key, V value) {
    std::size_t n = position(key);
    if (n != kNone) return {&entries_[n].second, false};
    append(key, std::move(value));
    return {&entries_.back().second, true};
  }

  /// Stores `value` under `key`, replacing a present value in its place.
  V& insert_or_assign(const K& key, V value) {
    std::size_t n = position(key);
    if (n != kNone) {
      entries_[n].second = std::move(value);
      return entries_[n].second;
    }
    append(key, std::move(value));
    return entries_.back().second;
  }

  void clear() {
    entries_.clear();
    index_.reset();
  }

 private:
  using Index = std::unordered_map<K, std::uint32_t, Hash>;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Below this size a linear scan beats hashing the key.
  static constexpr std::size_t kLinearLimit = 8;

  std::size_t position(const K& key) const {
    if (index_) {
      auto it = index_->find(key);
      return it == index_->end() ? kNone : it->second;
    }
    for (std::size_t n = 0; n < entries_.size(); ++n) {
      if (entries_[n].first == key) return n;
    }
    return kNone;
  }

  void append(const K& key, V value) {
    entries_.emplace_back(key, std::move(value));
    if (index_) {
      index_->emplace(key, static_cast<std::uint32_t>(entries_.size() - 1));
    } else if (entries_.size() > kLinearLimit) {
      index_ = std::make_unique<Index>();
      index_->reserve(entries_.size() * 2);
      for (std::size_t n = 0; n < entries_.size(); ++n) {
        index_->emplace(entries_[n].first, static_cast<std::uint32_t>(n));
      }
    }
  }

  std::vector<value_type> entries_;
  std::unique_ptr<Index> index_;
};

}  // namespace zevrik

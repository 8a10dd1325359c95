/// @file ordered_set.h
/// @brief A hash set that iterates in insertion order.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <variant>

#include "named_entity/ordered_map.h"

namespace zevrik {

/// A set of K that iterates in the order in which members were first inserted, so that
/// sets of types and literals shown in messages come out the same from run to run.
template <typename K, typename Hash = FnvHash>
class OrderedSet {
  using Map = OrderedMap<K, std::monostate, Hash>;

 public:
  /// Iterates the members as `const K&`.
  class const_iterator {
   public:
    using difference_type = std::ptrdiff_t;
    using value_type = K;
    using reference = const K&;
    using pointer = const K*;
    using iterator_category = std::forward_iterator_tag;

    const_iterator() = default;
    explicit const_iterator(typename Map::const_iterator it) : it_(it) {}
    const K& operator*() const { return it_->first; }
    const K* operator->() const { return &it_->first; }
    const_iterator& operator++() {
      ++it_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++it_;
      return old;
    }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

   private:
    typename Map::const_iterator it_;
  };

  OrderedSet() = default;
  OrderedSet(std::initializer_list<K> members) {
    for (const K& m : members) insert(m);
  }

  /// Adds a member; returns false when it was present already.
  bool insert(const K& key) { return map_.try_emplace(key, std::monostate{}).second; }
  bool contains(const K& key) const { return map_.contains(key); }
  std::size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }
  /// The member inserted n-th.
  const K& at_index(std::size_t n) const { return map_.at_index(n).first; }

  const_iterator begin() const { return const_iterator(map_.begin()); }
  const_iterator end() const { return const_iterator(map_.end()); }

  /// Same members, whatever their order.
  friend bool operator==(const OrderedSet& a, const OrderedSet& b) {
    if (a.size() != b.size()) return false;
    for (const K& k : a) {
      if (!b.contains(k)) return false;
    }
    return true;
  }

 private:
  Map map_;
};

}  // namespace zevrik

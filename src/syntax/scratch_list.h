/// @file scratch_list.h
/// @brief A list read by the parser: gathered on a per-thread stack, then moved once into a
/// vector of its exact size.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace zevrik {

/// The elements of one list in the making (statements, declarations, interface elements).
/// A vector grown one element at a time would move its elements at every doubling and once
/// more when its spare room is trimmed; here they sit on a stack shared by the lists of the
/// same type on this thread, and `take` moves each once into a vector that keeps no spare
/// room. Lists nest (a statement holds statement lists): a nested list lives and dies above
/// its parent's elements. So an element must be complete when it is added, and no reference
/// into the list is held while a list of the same type is read.
template <typename T>
class ScratchList {
 public:
  ScratchList() : stack_(thread_stack()), base_(stack_.size()) {}
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;
  /// Drops what was not taken (a list given up on an error).
  ~ScratchList() { stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(base_), stack_.end()); }

  void push_back(T&& element) { stack_.push_back(std::move(element)); }
  template <typename... Args>
  void emplace_back(Args&&... args) {
    // An aggregate is built with braces where the compiler cannot build it from parentheses
    // (clang before 16).
    if constexpr (std::is_constructible_v<T, Args&&...>) {
      stack_.emplace_back(std::forward<Args>(args)...);
    } else {
      stack_.push_back(T{std::forward<Args>(args)...});
    }
  }

  std::size_t size() const { return stack_.size() - base_; }
  bool empty() const { return size() == 0; }

  /// The elements so far, in order, in a vector of their exact size; the list is left empty.
  std::vector<T> take() {
    const auto first = stack_.begin() + static_cast<std::ptrdiff_t>(base_);
    std::vector<T> items(std::make_move_iterator(first), std::make_move_iterator(stack_.end()));
    stack_.erase(first, stack_.end());
    return items;
  }

 private:
  static std::vector<T>& thread_stack() {
    thread_local std::vector<T> stack;
    return stack;
  }

  std::vector<T>& stack_;
  std::size_t base_;
};

}  // namespace zevrik

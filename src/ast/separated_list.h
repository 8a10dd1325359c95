/// @file separated_list.h
/// @brief A list read together with the separator tokens between its elements.
#pragma once

#include <vector>

#include "syntax/tokens/token_span.h"

namespace zevrik {

/// The elements of a list in source order and the token of each separator consumed between
/// two elements. Doubled and missing separators add no entry, so a well-formed list has one
/// separator fewer than items.
template <typename T>
struct SeparatedList {
  std::vector<T> items;
  std::vector<TokenId> tokens;

  bool empty() const { return items.empty(); }
  std::size_t size() const { return items.size(); }

  friend bool operator==(const SeparatedList&, const SeparatedList&) = default;
};

}  // namespace zevrik

/// @file trim_capacity.h
/// @brief Gives a finished vector its exact size when growth left room behind.
#pragma once

#include <vector>

namespace zevrik {

/// Syntax trees live as long as the project: the room that doubling leaves at the end of a
/// list would be kept with them. Copies the elements once when more than an eighth is free.
template <typename T>
void trim_capacity(std::vector<T>& items) {
  if (items.capacity() - items.size() > items.size() / 8) items.shrink_to_fit();
}

}  // namespace zevrik

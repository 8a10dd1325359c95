/// @file largest_first.h
/// @brief Runs a set of independent tasks on the worker pool, the largest first.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace zevrik {

/// The indices 0 .. sizes.size() - 1 ordered by size, largest first; equal sizes keep their
/// index order.
std::vector<std::size_t> largest_first_order(std::span<const std::size_t> sizes);

/// Calls `task(i)` once for every index of `sizes`, on the worker pool, and returns when all
/// are done. The workers take the tasks one by one in `largest_first_order`: a few large
/// files or units take much longer than the rest, and begun last they would run on alone
/// while the other threads idle. The order in which tasks end is not fixed.
void run_largest_first(std::span<const std::size_t> sizes, const std::function<void(std::size_t)>& task);

}  // namespace zevrik

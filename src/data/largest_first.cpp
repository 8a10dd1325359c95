/// @file largest_first.cpp
/// @brief Largest-first scheduling of independent tasks on the worker pool.
#include "data/largest_first.h"

#include "data/critical_path.h"

#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include <algorithm>
#include <atomic>
#include <numeric>

namespace zevrik {

std::vector<std::size_t> largest_first_order(std::span<const std::size_t> sizes) {
  std::vector<std::size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
  return order;
}

void run_largest_first(std::span<const std::size_t> sizes, const std::function<void(std::size_t)>& task) {
  const std::vector<std::size_t> order = largest_first_order(sizes);
  // A parallel loop over the sorted order would split it into halves and hand the first
  // half, the large tasks, to one thread; a shared counter gives every free worker the
  // largest task not yet begun.
  std::atomic<std::size_t> next{0};
  const auto workers = std::min(order.size(), worker_threads());
  tbb::parallel_for(
      std::size_t{0}, workers,
      [&](std::size_t) {
        for (std::size_t k = next.fetch_add(1, std::memory_order_relaxed); k < order.size();
             k = next.fetch_add(1, std::memory_order_relaxed)) {
          task(order[k]);
        }
      },
      tbb::simple_partitioner());
}

}  // namespace zevrik

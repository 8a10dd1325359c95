/// @file largest_first_test.cpp
/// @brief Largest-first scheduling: the order, and every task run once on any pool size.
#include "data/largest_first.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <vector>

namespace zevrik {
namespace {

TEST(LargestFirst, OrdersBySizeDescendingAndKeepsTiesInIndexOrder) {
  const std::vector<std::size_t> sizes{3, 10, 3, 0, 10, 7};
  EXPECT_EQ(largest_first_order(sizes), (std::vector<std::size_t>{1, 4, 5, 0, 2, 3}));
  EXPECT_TRUE(largest_first_order(std::vector<std::size_t>{}).empty());
}

TEST(LargestFirst, RunsEveryTaskExactlyOnceOnOneAndOnEightThreads) {
  for (const int threads : {1, 8}) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
      std::vector<std::size_t> sizes(count);
      for (std::size_t i = 0; i < count; ++i) sizes[i] = (i * 7919) % 101;
      std::vector<std::atomic<int>> runs(count);
      tbb::task_arena(threads).execute([&] { run_largest_first(sizes, [&](std::size_t i) { ++runs[i]; }); });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << threads << " threads, task " << i;
    }
  }
}

// On one thread the tasks run exactly in the largest-first order.
TEST(LargestFirst, OneThreadRunsTheLargestTaskFirst) {
  const std::vector<std::size_t> sizes{1, 5, 2, 5};
  std::vector<std::size_t> seen;
  tbb::task_arena(1).execute([&] { run_largest_first(sizes, [&](std::size_t i) { seen.push_back(i); }); });
  EXPECT_EQ(seen, (std::vector<std::size_t>{1, 3, 2, 0}));
}

}  // namespace
}  // namespace zevrik

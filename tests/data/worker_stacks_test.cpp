/// @file worker_stacks_test.cpp
/// @brief The tests' worker pool has the program's large stacks: deep input parsed or analysed
/// on a worker must not overflow there either.
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <atomic>

#include <gtest/gtest.h>

#include "data/large_stack.h"

namespace zevrik {
namespace {

// The program sets this just before it builds its pool. The tests use the default pool, whose
// workers start at the first parallel step of any test, so it is in force from the start here.
const tbb::global_control worker_stack_size(tbb::global_control::thread_stack_size, kLargeStackBytes);

// Out of line, and its frame is read after the call, so the compiler cannot turn it into a loop.
[[gnu::noinline]] std::size_t recurse(std::size_t depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return 0;
  const std::size_t below = recurse(depth - 1);
  return below + 1 + (frame[0] == static_cast<char>(depth) ? 0 : 1);
}

TEST(WorkerStacks, HoldRecursionBeyondTheDefaultStack) {
  // About 6 MiB of frames on every thread that takes a step: beyond the 4 MiB a worker
  // starts with by default, well within the caller's large stack.
  std::atomic<int> done{0};
  run_with_large_stack([&] {
    tbb::parallel_for(0, 64, [&](int) {
      if (recurse(6'000) == 6'000) done.fetch_add(1, std::memory_order_relaxed);
    });
  });
  EXPECT_EQ(done.load(), 64);
}

}  // namespace
}  // namespace zevrik

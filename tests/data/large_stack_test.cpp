/// @file large_stack_test.cpp
/// @brief Work run on the big-stack thread: it runs once, finishes before the call returns,
/// and may recurse far deeper than the default stack allows.
#include "data/large_stack.h"

#include <pthread.h>
#include <csignal>

#include <gtest/gtest.h>

namespace zevrik {
namespace {

// Kept out of line and with a live frame so the compiler cannot turn it into a loop.
[[gnu::noinline]] std::size_t recurse(std::size_t depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return frame[0];
  return recurse(depth - 1) + 1 + frame[0] * 0;
}

TEST(LargeStack, RunsOnceAndJoinsBeforeReturning) {
  int runs = 0;
  pthread_t caller = pthread_self();
  bool other_thread = false;
  run_with_large_stack([&] {
    ++runs;
    other_thread = !pthread_equal(caller, pthread_self());
  });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(other_thread);
}

TEST(LargeStack, HoldsRecursionBeyondTheDefaultStack) {
  // About 100 MiB of frames: far beyond the usual 8 MiB.
  std::size_t result = 0;
  run_with_large_stack([&] { result = recurse(100'000); });
  EXPECT_EQ(result, 100'000u);
}

// A thread left for the process's exit: its work is done and seen when the call returns, as
// with a joined one, and the thread itself lives on asleep.
TEST(LargeStack, AThreadLeftForExitHasDoneItsWorkWhenTheCallReturnsAndLivesOn) {
  int runs = 0;
  std::size_t result = 0;
  pthread_t worker{};
  run_with_large_stack(
      [&] {
        ++runs;
        result = recurse(100'000);
        worker = pthread_self();
      },
      kLargeStackBytes, ThreadEnd::LeftForExit);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(result, 100'000u);
  EXPECT_FALSE(pthread_equal(worker, pthread_self()));
  EXPECT_EQ(pthread_kill(worker, 0), 0) << "the thread is still there";
}

}  // namespace
}  // namespace zevrik

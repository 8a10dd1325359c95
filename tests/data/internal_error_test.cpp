/*
 * Checks that both fatal paths end the process with status 101 and leave their message on stderr.
 * EXPECT_EXIT runs each statement in a child process, so the test program survives, and treats the
 * expected text as a regular expression.
 */
#include "data/internal_error.h"

#include <gtest/gtest.h>

#include <thread>

namespace zevrik {
namespace {

TEST(InternalErrorDeathTest, ReportsOnStderrWithStatus101) {
  EXPECT_EXIT(internal_error("broken invariant"), testing::ExitedWithCode(101),
              "internal error: broken invariant");
}

TEST(InternalErrorDeathTest, WorksFromAnotherThread) {
  EXPECT_EXIT(
      {
        std::thread t([] { internal_error("from a worker"); });
        t.join();
      },
      testing::ExitedWithCode(101), "from a worker");
}

TEST(InternalErrorDeathTest, FatalExitPrintsOneLine) {
  EXPECT_EXIT(fatal_exit("Failed to read config file"), testing::ExitedWithCode(101),
              "^Failed to read config file\n$");
}

}  // namespace
}  // namespace zevrik

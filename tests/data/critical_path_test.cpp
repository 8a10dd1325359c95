/// @file critical_path_test.cpp
/// @brief Longest-chain-first scheduling: the chain lengths, needs done before their users,
/// cycles, every task run once on any pool size, and the work after a task.
#include "data/critical_path.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zevrik {
namespace {

using Needs = std::vector<std::vector<std::size_t>>;

TEST(CriticalPath, ChainLengthAddsTheLongestChainOfUsers) {
  // 0 <- 1 <- 3 and 0 <- 2: task 0 is needed by 1 and 2, task 1 by 3.
  const std::vector<std::size_t> costs{1, 2, 10, 4};
  const Needs needs{{}, {0}, {0}, {1}};
  EXPECT_EQ(critical_path_lengths(costs, needs), (std::vector<std::size_t>{11, 6, 10, 4}));
  EXPECT_TRUE(critical_path_lengths(std::vector<std::size_t>{}, Needs{}).empty());
}

TEST(CriticalPath, RepeatsSelfNeedsAndStrayIndicesAreIgnored) {
  const std::vector<std::size_t> costs{3, 5};
  const Needs needs{{0, 7}, {0, 0, 1}};
  EXPECT_EQ(critical_path_lengths(costs, needs), (std::vector<std::size_t>{8, 5}));
}

// A cycle has no longest chain; it is cut somewhere, and every length still counts the
// task's own cost and never overflows.
TEST(CriticalPath, ChainsThroughACycleAreCut) {
  const std::vector<std::size_t> costs{1, 2, 4, 8};
  const Needs needs{{2}, {0}, {1}, {2}};  // 0 -> 2 -> 1 -> 0, and 3 needs 2
  const std::vector<std::size_t> lengths = critical_path_lengths(costs, needs);
  for (std::size_t i = 0; i < costs.size(); ++i) {
    EXPECT_GE(lengths[i], costs[i]);
    EXPECT_LE(lengths[i], 15U);
  }
  EXPECT_GE(lengths[2], costs[2] + costs[3]);
}

// On one thread the order is exact: the ready task with the longest chain first, and a task
// only once its needs are done.
TEST(CriticalPath, OneThreadRunsReadyTasksLongestChainFirst) {
  // 4 is large but needed by nobody; 0 is small but 1 and 3 wait for it.
  const std::vector<std::size_t> costs{1, 5, 2, 5, 9};
  const Needs needs{{}, {0}, {}, {1}, {}};
  std::vector<std::size_t> seen;
  tbb::task_arena(1).execute([&] { run_critical_path_first(costs, needs, [&](std::size_t i) { seen.push_back(i); }); });
  EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 4, 3, 2}));
}

// The work after a task does not hold up the tasks waiting for it; on one thread it still
// comes right after its task, before the next one begins.
TEST(CriticalPath, WorkAfterATaskRunsOnceItsWaitingTasksAreHandedOut) {
  const std::vector<std::size_t> costs{5, 1, 1};
  const Needs needs{{}, {0}, {0}};
  std::vector<std::string> seen;
  tbb::task_arena(1).execute([&] {
    run_critical_path_first(
        costs, needs, [&](std::size_t i) { seen.push_back("task " + std::to_string(i)); },
        [&](std::size_t i, bool last) { seen.push_back("after " + std::to_string(i) + (last ? " last" : "")); });
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"task 0", "after 0", "task 1", "after 1", "task 2", "after 2 last"}));

  // On two threads the work after task 0 waits until task 1 has run: it would wait in vain
  // (for the deadline) if task 1 were held up until that work ended.
  std::atomic<bool> user_ran{false};
  std::atomic<bool> seen_in_time{false};
  tbb::task_arena(2).execute([&] {
    run_critical_path_first(
        costs, Needs{{}, {0}, {}}, [&](std::size_t i) { if (i == 1) user_ran = true; },
        [&](std::size_t i, bool) {
          if (i != 0) return;
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (!user_ran && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
          seen_in_time = user_ran.load();
        });
  });
  EXPECT_TRUE(seen_in_time);
}

TEST(CriticalPath, EveryTaskRunsOnceAfterItsNeedsOnOneAndEightThreads) {
  for (const int threads : {1, 8}) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
      std::vector<std::size_t> costs(count);
      Needs needs(count);
      for (std::size_t i = 0; i < count; ++i) {
        costs[i] = (i * 7919) % 101;
        // Each task needs up to two earlier ones: a graph without cycles.
        if (i > 0) needs[i].push_back((i * 31) % i);
        if (i > 1) needs[i].push_back((i * 17) % (i - 1));
      }
      std::vector<std::atomic<int>> runs(count);
      std::atomic<bool> early{false};
      std::atomic<std::size_t> lasts{0};
      std::atomic<bool> last_too_soon{false};
      tbb::task_arena(threads).execute([&] {
        run_critical_path_first(
            costs, needs,
            [&](std::size_t i) {
              for (std::size_t d : needs[i]) {
                if (runs[d].load() == 0) early = true;
              }
              ++runs[i];
            },
            [&](std::size_t, bool last) {
              if (!last) return;
              ++lasts;
              for (std::size_t k = 0; k < count; ++k) {
                if (runs[k].load() == 0) last_too_soon = true;
              }
            });
      });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << threads << " threads, task " << i;
      EXPECT_FALSE(early) << threads << " threads: a task started before one it needs";
      EXPECT_EQ(lasts.load(), count > 0 ? 1u : 0u) << threads << " threads, " << count << " tasks";
      EXPECT_FALSE(last_too_soon) << threads << " threads: a task said last while another had not run";
    }
  }
}

// Tasks whose needs form cycles still all run, once, on one and on eight threads; the
// tasks outside the cycle wait for the cycle as usual.
TEST(CriticalPath, CyclesOfNeedsStillRunEveryTaskOnce) {
  const std::vector<std::size_t> costs{4, 3, 2, 1, 7, 7};
  const Needs cases[] = {
      {{1}, {2}, {0}, {0}, {4}, {}},      // 0 -> 1 -> 2 -> 0; 3 after 0; 4 needs itself
      {{1}, {0}, {3}, {2}, {5}, {4}},     // three cycles of two, nothing ready at first
  };
  for (const int threads : {1, 8}) {
    for (const Needs& needs : cases) {
      std::vector<std::atomic<int>> runs(costs.size());
      tbb::task_arena(threads).execute([&] { run_critical_path_first(costs, needs, [&](std::size_t i) { ++runs[i]; }); });
      for (std::size_t i = 0; i < costs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << threads << " threads, task " << i;
    }
  }
}

// A thread that finds nothing ready prepares a waiting task early: task 1 waits for task 0,
// which does not end before task 1 has been prepared on the other thread.
TEST(CriticalPath, WaitingTasksArePreparedWhileNothingIsReady) {
  std::atomic<bool> prepared_early{false};
  std::vector<int> prepares(2, 0);
  tbb::task_arena(2).execute([&] {
    run_critical_path_first(
        std::vector<std::size_t>{5, 1}, Needs{{}, {0}},
        [&](std::size_t i) {
          if (i != 0) return;
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (prepares[1] == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
          prepared_early = prepares[1] == 1;
        },
        {},
        [&](std::size_t i) {
          ++prepares[i];
          return std::vector<std::size_t>{};
        });
  });
  EXPECT_TRUE(prepared_early);
  EXPECT_EQ(prepares, (std::vector<int>{1, 1}));
}

// A task found to need one under way on another thread is held back until that one ends;
// one found to need only tasks not begun runs at once (it does that work itself), and found
// needs that are done, repeated or out of range change nothing.
TEST(CriticalPath, NeedsFoundByPreparingHoldTheTaskBackOnlyFromWorkUnderWay) {
  std::atomic<bool> first_ended{false};
  std::atomic<bool> user_early{false};
  std::atomic<bool> user_prepared{false};
  tbb::task_arena(2).execute([&] {
    run_critical_path_first(
        std::vector<std::size_t>{9, 1}, Needs(2),
        [&](std::size_t i) {
          if (i == 1) {
            user_early = !first_ended.load();
            return;
          }
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (!user_prepared && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
          first_ended = true;
        },
        {},
        [&](std::size_t i) {
          if (i == 1) user_prepared = true;
          return i == 1 ? std::vector<std::size_t>{0, 0, 7} : std::vector<std::size_t>{};
        });
  });
  EXPECT_TRUE(user_prepared);
  EXPECT_FALSE(user_early) << "a task ran while one it was found to need was under way";

  // On one thread nothing is ever under way elsewhere: the order is that of the chains.
  std::vector<std::size_t> order;
  tbb::task_arena(1).execute([&] {
    run_critical_path_first(
        std::vector<std::size_t>{9, 5, 1, 3}, Needs(4), [&](std::size_t i) { order.push_back(i); }, {},
        [&](std::size_t i) { return i == 0 ? std::vector<std::size_t>{2, 3} : std::vector<std::size_t>{}; });
  });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 3, 2}));
}

// Found needs that close a cycle still let every task run once.
TEST(CriticalPath, CyclesOfFoundNeedsStillRunEveryTaskOnce) {
  const Needs found{{1}, {0}, {}, {}};
  for (const int threads : {1, 8}) {
    std::vector<std::atomic<int>> runs(found.size());
    tbb::task_arena(threads).execute([&] {
      run_critical_path_first(
          std::vector<std::size_t>{9, 5, 1, 3}, Needs(found.size()), [&](std::size_t i) { ++runs[i]; }, {},
          [&](std::size_t i) { return found[i]; });
    });
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << threads << " threads, task " << i;
  }
}

// Tasks that run only when found: never found, they never run; needed by a task that runs,
// or found by preparing a task ahead, they run before it, with what they need.
TEST(CriticalPath, TasksRunOnlyWhenFoundRunBeforeWhatFindsThem) {
  // 3 and 4 run only when found; 4 needs 3.
  const std::vector<std::size_t> costs{9, 2, 3, 4, 5};
  const std::vector<char> found_only{0, 0, 0, 1, 1};
  struct Case {
    const char* name;
    Needs needs;
    Needs found;
    std::vector<int> runs;
    int threads;
  };
  const Case cases[] = {
      {"never found", {{}, {}, {}, {}, {3}}, {{}, {}, {}, {}, {}}, {1, 1, 1, 0, 0}, 1},
      {"never found", {{}, {}, {}, {}, {3}}, {{}, {}, {}, {}, {}}, {1, 1, 1, 0, 0}, 8},
      {"needed by a task that runs", {{3}, {}, {}, {}, {3}}, {{}, {}, {}, {}, {}}, {1, 1, 1, 1, 0}, 1},
      {"needed by a task that runs", {{3}, {}, {}, {}, {3}}, {{}, {}, {}, {}, {}}, {1, 1, 1, 1, 0}, 8},
      // 1 waits for 0, which runs until 1 has been prepared ahead on the other thread.
      {"found by preparing ahead", {{}, {0}, {}, {}, {3}}, {{}, {4}, {}, {}, {}}, {1, 1, 1, 1, 1}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::atomic<int>> runs(costs.size());
    std::atomic<bool> early{false};
    std::atomic<bool> prepared_ahead{false};
    std::atomic<int> lasts{0};
    tbb::task_arena(c.threads).execute([&] {
      run_critical_path_first(
          costs, c.needs,
          [&](std::size_t i) {
            if (i == 0 && c.threads == 2) {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
              while (!prepared_ahead && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            }
            for (const Needs* needs : {&c.needs, &c.found}) {
              for (std::size_t d : (*needs)[i]) {
                if (runs[d].load() == 0) early = true;
              }
            }
            ++runs[i];
          },
          [&](std::size_t, bool last) { lasts += last ? 1 : 0; },
          [&](std::size_t i) {
            if (i == 1) prepared_ahead = true;
            return c.found[i];
          },
          found_only);
    });
    for (std::size_t i = 0; i < costs.size(); ++i) {
      EXPECT_EQ(runs[i].load(), c.runs[i]) << c.name << ", " << c.threads << " threads, task " << i;
    }
    EXPECT_FALSE(early) << c.name << ": a task ran before what it needs";
    EXPECT_EQ(lasts.load(), 1) << c.name << ": the task that ends last is told so once";
  }
}

}  // namespace
}  // namespace zevrik

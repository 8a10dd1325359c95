/// @file critical_path.h
/// @brief Runs tasks that need one another on the worker pool, the longest chain first and
/// each task once the tasks it needs are done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace zevrik {

/// How many threads the worker pool can run tasks on from here.
std::size_t worker_threads();

/// For each task, its cost plus the largest such sum among the tasks that need it: the length
/// of the longest chain of work that cannot begin before the task is done. Edges of a cycle
/// that would close the chain are left out. `needs[i]` lists the tasks `i` needs; indices out
/// of range, repeats and `i` itself are ignored.
std::vector<std::size_t> critical_path_lengths(std::span<const std::size_t> costs,
                                               std::span<const std::vector<std::size_t>> needs);

/// Calls `task(i)` once for every index of `costs`, on the worker pool, and returns when all
/// are done. A free worker takes, among the tasks whose needs are all done, the one with the
/// longest chain (`critical_path_lengths`; ties by index): a task started before what it needs
/// would only wait for it, and a long chain begun late leaves the other threads idle at the
/// end. When no task is ready and none runs (the needs form a cycle), the waiting task with
/// the longest chain starts anyway. The order in which tasks end is not fixed.
/// `after(i, last)`, when given, runs on the thread of `task(i)` once the tasks that were
/// waiting only for `i` have been handed to the pool: work that nothing else needs does not
/// hold them up. `last` is set when `task(i)` ended after every other task: all that is left
/// to do is the `after` work of the tasks that ended last.
/// `prepare(i)`, when given, runs once for every task before `task(i)`: work that needs
/// nothing done first (reading what the task is) and that tells further tasks `i` needs.
/// A thread that finds no task ready prepares the waiting task with the longest chain, so
/// that what can be done early is; a task found to need a task not done waits for it,
/// unless it is about to run and none of what it needs is under way (it then does that work
/// itself, as it would without `prepare`).
/// Found needs that close a cycle are broken like the others.
/// A task marked in `found_only` runs only once the preparation of another finds it needed,
/// as early as its needs allow; one never found is not run. Tasks are prepared ahead by
/// `prepare_rank` (the lowest first; 0 for a task not in it), then by their chains: the
/// preparations that can find the longest chains first.
void run_critical_path_first(std::span<const std::size_t> costs, std::span<const std::vector<std::size_t>> needs,
                             const std::function<void(std::size_t)>& task,
                             const std::function<void(std::size_t, bool last)>& after = {},
                             const std::function<std::vector<std::size_t>(std::size_t)>& prepare = {},
                             std::span<const char> found_only = {}, std::span<const std::uint8_t> prepare_rank = {});

}  // namespace zevrik

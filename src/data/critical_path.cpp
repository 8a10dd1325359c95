/// @file critical_path.cpp
/// @brief Longest-chain-first scheduling of tasks that need one another.
#include "data/critical_path.h"

#include <tbb/task_group.h>

#include <algorithm>
#include <mutex>

namespace zevrik {

namespace {

// The needs without repeats, self-needs or indices out of range, and the reverse edges.
struct TaskGraph {
  std::vector<std::vector<std::size_t>> needs;
  std::vector<std::vector<std::size_t>> needed_by;
};

TaskGraph clean_graph(std::size_t count, std::span<const std::vector<std::size_t>> needs) {
  TaskGraph graph{std::vector<std::vector<std::size_t>>(count), std::vector<std::vector<std::size_t>>(count)};
  for (std::size_t i = 0; i < count && i < needs.size(); ++i) {
    std::vector<std::size_t>& own = graph.needs[i];
    for (std::size_t d : needs[i]) {
      if (d < count && d != i) own.push_back(d);
    }
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    for (std::size_t d : own) graph.needed_by[d].push_back(i);
  }
  return graph;
}

std::vector<std::size_t> chain_lengths(std::span<const std::size_t> costs, const TaskGraph& graph) {
  const std::size_t count = costs.size();
  std::vector<std::size_t> length(count, 0);
  std::vector<char> done(count, 0);
  std::vector<std::size_t> users_left(count);
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < count; ++i) {
    users_left[i] = graph.needed_by[i].size();
    if (users_left[i] == 0) pending.push_back(i);
  }
  const auto finish = [&](std::size_t u) {
    std::size_t longest_user = 0;
    for (std::size_t w : graph.needed_by[u]) {
      if (done[w]) longest_user = std::max(longest_user, length[w]);
    }
    length[u] = costs[u] + longest_user;
    done[u] = 1;
    for (std::size_t d : graph.needs[u]) {
      if (--users_left[d] == 0 && !done[d]) pending.push_back(d);
    }
  };
  std::size_t next_unfinished = 0;
  std::size_t finished = 0;
  while (finished < count) {
    if (pending.empty()) {
      // Every task left is on a cycle or needed by one: break it at the lowest index, whose
      // chain then counts only the users already done.
      while (done[next_unfinished]) ++next_unfinished;
      pending.push_back(next_unfinished);
    }
    const std::size_t u = pending.back();
    pending.pop_back();
    if (done[u]) continue;
    finish(u);
    ++finished;
  }
  return length;
}

}  // namespace

std::vector<std::size_t> critical_path_lengths(std::span<const std::size_t> costs,
                                               std::span<const std::vector<std::size_t>> needs) {
  return chain_lengths(costs, clean_graph(costs.size(), needs));
}

void run_critical_path_first(std::span<const std::size_t> costs, std::span<const std::vector<std::size_t>> needs,
                             const std::function<void(std::size_t)>& task,
                             const std::function<void(std::size_t, bool last)>& after) {
  const std::size_t count = costs.size();
  if (count == 0) return;
  const TaskGraph graph = clean_graph(count, needs);
  const std::vector<std::size_t> length = chain_lengths(costs, graph);
  // Heap order: the longest chain on top, then the lowest index.
  const auto lower = [&](std::size_t a, std::size_t b) { return length[a] < length[b] || (length[a] == length[b] && a > b); };

  std::mutex mutex;
  std::vector<std::size_t> needs_left(count);
  std::vector<char> queued(count, 0);
  std::vector<std::size_t> ready;
  std::size_t never_queued = count;
  // Workers that have been asked for and have not yet finished their task; each takes the
  // best ready task when it starts, so `ready` holds as many tasks as there are workers
  // not yet started.
  std::size_t in_flight = 0;
  const auto enqueue = [&](std::size_t i) {
    queued[i] = 1;
    --never_queued;
    ready.push_back(i);
    std::push_heap(ready.begin(), ready.end(), lower);
  };
  // No task ready and none running, yet some wait: their needs form a cycle, which the tasks
  // themselves resolve once one of them starts.
  const auto release_one_waiting = [&] {
    std::size_t best = count;
    for (std::size_t i = 0; i < count; ++i) {
      if (!queued[i] && (best == count || lower(best, i))) best = i;
    }
    enqueue(best);
  };

  for (std::size_t i = 0; i < count; ++i) {
    needs_left[i] = graph.needs[i].size();
    if (needs_left[i] == 0) enqueue(i);
  }
  if (ready.empty()) release_one_waiting();
  const std::size_t first_workers = ready.size();
  in_flight = first_workers;

  tbb::task_group group;
  std::function<void()> worker;
  worker = [&] {
    std::size_t i = 0;
    {
      std::lock_guard hold(mutex);
      std::pop_heap(ready.begin(), ready.end(), lower);
      i = ready.back();
      ready.pop_back();
    }
    task(i);
    std::size_t more = 0;
    bool last = false;
    {
      std::lock_guard hold(mutex);
      for (std::size_t user : graph.needed_by[i]) {
        if (--needs_left[user] == 0 && !queued[user]) {
          enqueue(user);
          ++more;
        }
      }
      --in_flight;
      if (in_flight == 0 && more == 0 && never_queued > 0) {
        release_one_waiting();
        more = 1;
      }
      in_flight += more;
      last = in_flight == 0 && never_queued == 0;
    }
    for (std::size_t k = 0; k < more; ++k) group.run(worker);
    // The workers just asked for are free for idle threads to take while this one goes on.
    if (after) after(i, last);
  };
  for (std::size_t k = 0; k < first_workers; ++k) group.run(worker);
  group.wait();
}

}  // namespace zevrik

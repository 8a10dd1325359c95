/// @file critical_path.cpp
/// @brief Longest-chain-first scheduling of tasks that need one another.
#include "data/critical_path.h"

#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <cstdint>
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

std::size_t worker_threads() {
  // The caller may run outside the pool's arena (on a thread of its own, for its stack), where
  // the arena's size is the machine's; the limit on parallelism is the pool's size then.
  const auto arena = static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
  const std::size_t limit = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
  return std::max<std::size_t>(1, std::min(arena, limit));
}

std::vector<std::size_t> critical_path_lengths(std::span<const std::size_t> costs,
                                               std::span<const std::vector<std::size_t>> needs) {
  return chain_lengths(costs, clean_graph(costs.size(), needs));
}

void run_critical_path_first(std::span<const std::size_t> costs, std::span<const std::vector<std::size_t>> needs,
                             const std::function<void(std::size_t)>& task,
                             const std::function<void(std::size_t, bool last)>& after,
                             const std::function<std::vector<std::size_t>(std::size_t)>& prepare,
                             std::span<const char> found_only, std::span<const std::uint8_t> prepare_rank) {
  const std::size_t count = costs.size();
  if (count == 0) return;
  TaskGraph graph = clean_graph(count, needs);
  // Not const: a task found needed gets the chain of the task that found it.
  std::vector<std::size_t> length = chain_lengths(costs, graph);
  // Heap order: the longest chain on top, then the lowest index.
  const auto lower = [&](std::size_t a, std::size_t b) { return length[a] < length[b] || (length[a] == length[b] && a > b); };
  // For preparing ahead: the lowest rank first, then as `lower`.
  const auto rank = [&](std::size_t i) { return i < prepare_rank.size() ? prepare_rank[i] : std::uint8_t{0}; };
  const auto prepare_later = [&](std::size_t a, std::size_t b) {
    return rank(a) > rank(b) || (rank(a) == rank(b) && lower(a, b));
  };

  // Preparing: waiting, and being prepared ahead by a thread that found nothing ready.
  // Dormant: runs only once a preparation finds it needed.
  enum class State : std::uint8_t { Dormant, Waiting, Preparing, Ready, Running, Done };
  std::mutex mutex;
  std::vector<State> state(count, State::Waiting);
  std::vector<std::size_t> needs_left(count);
  // Whether the task's own needs are known: set once `prepare` has run (or when there is none).
  std::vector<char> prepared(count, prepare ? 0 : 1);
  // A task let go while its needs are not done, to break a cycle: it runs whatever its needs.
  std::vector<char> forced(count, 0);
  std::vector<std::size_t> ready;
  // Waiting tasks not yet prepared, for threads that find nothing ready; those found needed
  // by a preparation first, as what they need holds up a chain already known.
  std::vector<std::size_t> lookahead;
  std::vector<std::size_t> urgent;
  std::size_t finished = 0;
  // The tasks that are to run: all but the dormant ones.
  std::size_t active = count;
  // Threads inside a task or a preparation: while any is, a waiting task may still be let go.
  std::size_t busy = 0;
  std::size_t loops = 0;
  const std::size_t max_loops = worker_threads();
  const auto make_ready = [&](std::size_t i) {
    state[i] = State::Ready;
    ready.push_back(i);
    std::push_heap(ready.begin(), ready.end(), lower);
  };
  for (std::size_t i = 0; i < count; ++i) {
    needs_left[i] = graph.needs[i].size();
    if (i < found_only.size() && found_only[i]) {
      state[i] = State::Dormant;
      --active;
    } else if (needs_left[i] == 0) {
      make_ready(i);
    } else if (!prepared[i]) {
      lookahead.push_back(i);
    }
  }
  std::make_heap(lookahead.begin(), lookahead.end(), prepare_later);

  // Under the mutex: a dormant task is to run, with every dormant task it needs; its chain
  // is now at least as long as that of the task that needs it.
  const auto activate = [&](std::size_t first, std::size_t user_length) {
    std::vector<std::pair<std::size_t, std::size_t>> pending{{first, user_length}};
    while (!pending.empty()) {
      const auto [d, longest_user] = pending.back();
      pending.pop_back();
      if (state[d] != State::Dormant) continue;
      length[d] = std::max(length[d], costs[d] + longest_user);
      state[d] = State::Waiting;
      ++active;
      if (needs_left[d] == 0) {
        make_ready(d);
      } else if (!prepared[d]) {
        urgent.push_back(d);
      }
      for (std::size_t need : graph.needs[d]) pending.emplace_back(need, length[d]);
    }
  };
  // Under the mutex: files the needs a preparation of `i` found (its own needs, counted
  // already, and needs done are left out); returns how many it must still wait for.
  const auto add_needs = [&](std::size_t i, std::vector<std::size_t>& found) {
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    const std::vector<std::size_t>& own = graph.needs[i];
    std::size_t added = 0;
    for (std::size_t d : found) {
      if (d >= count || d == i || state[d] == State::Done) continue;
      if (state[d] == State::Dormant) {
        activate(d, length[i]);
      } else if (state[d] == State::Waiting && !prepared[d]) {
        urgent.push_back(d);
      }
      if (std::binary_search(own.begin(), own.end(), d)) continue;
      graph.needed_by[d].push_back(i);
      ++added;
    }
    return added;
  };
  // Under the mutex. No task ready, none running and none being prepared, yet some wait:
  // their needs form a cycle, which the tasks themselves resolve once one of them starts.
  const auto release_one_waiting = [&] {
    std::size_t best = count;
    for (std::size_t i = 0; i < count; ++i) {
      if (state[i] == State::Waiting && (best == count || lower(best, i))) best = i;
    }
    if (best == count) return false;
    forced[best] = 1;
    make_ready(best);
    return true;
  };
  // Under the mutex: how many more threads the work now on offer can keep busy.
  const auto loops_wanted = [&] {
    const std::size_t work = ready.size() + urgent.size() + lookahead.size();
    const std::size_t idle = max_loops > loops ? max_loops - loops : 0;
    return std::min(work, idle);
  };

  tbb::task_group group;
  std::function<void()> loop;
  const auto spawn = [&](std::size_t more) {
    for (std::size_t k = 0; k < more; ++k) group.run(loop);
  };
  loop = [&] {
    std::unique_lock hold(mutex);
    while (true) {
      if (ready.empty() && urgent.empty() && lookahead.empty() && busy == 0 && finished < active) {
        release_one_waiting();
      }
      if (!ready.empty()) {
        std::pop_heap(ready.begin(), ready.end(), lower);
        const std::size_t i = ready.back();
        ready.pop_back();
        state[i] = State::Running;
        ++busy;
        if (!prepared[i]) {
          prepared[i] = 1;
          hold.unlock();
          std::vector<std::size_t> found = prepare(i);
          hold.lock();
          // A task found to need one that another thread is working on would wait for it, and
          // is held back again until it is done. One that needs only tasks not begun does them
          // itself, at once: held back, its prepared work would wait in memory meanwhile.
          const bool would_wait = std::any_of(found.begin(), found.end(), [&](std::size_t d) {
            return d < count && d != i && (state[d] == State::Running || state[d] == State::Preparing);
          });
          const std::size_t more_needs = forced[i] || !would_wait ? 0 : add_needs(i, found);
          if (more_needs > 0) {
            needs_left[i] += more_needs;
            state[i] = State::Waiting;
            --busy;
            continue;
          }
        }
        hold.unlock();
        task(i);
        hold.lock();
        state[i] = State::Done;
        ++finished;
        --busy;
        for (std::size_t user : graph.needed_by[i]) {
          if (--needs_left[user] == 0 && state[user] == State::Waiting) make_ready(user);
        }
        const bool last = finished == active;
        const std::size_t more = loops_wanted();
        loops += more;
        hold.unlock();
        // The threads just asked for are free to take the tasks that waited for this one
        // while this thread goes on with the work after it.
        spawn(more);
        if (after) after(i, last);
        hold.lock();
        continue;
      }
      if (!urgent.empty() || !lookahead.empty()) {
        std::size_t i = 0;
        if (!urgent.empty()) {
          i = urgent.back();
          urgent.pop_back();
        } else {
          std::pop_heap(lookahead.begin(), lookahead.end(), prepare_later);
          i = lookahead.back();
          lookahead.pop_back();
        }
        if (prepared[i] || state[i] != State::Waiting) continue;
        prepared[i] = 1;
        state[i] = State::Preparing;
        ++busy;
        hold.unlock();
        std::vector<std::size_t> found = prepare(i);
        hold.lock();
        --busy;
        // Its needs may have been done meanwhile; it waits only for what is still to do.
        needs_left[i] += add_needs(i, found);
        state[i] = State::Waiting;
        if (needs_left[i] == 0) make_ready(i);
        continue;
      }
      --loops;
      return;
    }
  };
  {
    std::lock_guard hold(mutex);
    // What the tasks to run are known to need runs too.
    for (std::size_t i = 0; i < count; ++i) {
      if (state[i] == State::Dormant) continue;
      for (std::size_t d : graph.needs[i]) {
        if (state[d] == State::Dormant) activate(d, length[i]);
      }
    }
    if (ready.empty() && urgent.empty() && lookahead.empty()) release_one_waiting();
    loops = loops_wanted();
  }
  spawn(loops);
  group.wait();
}

}  // namespace zevrik

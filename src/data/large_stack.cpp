/// @file large_stack.cpp
/// @brief A joined pthread with a configurable stack size.
#include "data/large_stack.h"

#include <pthread.h>
#include <unistd.h>

#include <future>
#include <memory>

#include <utility>

namespace zevrik {

namespace {

void* run_thunk(void* arg) {
  (*static_cast<std::function<void()>*>(arg))();
  return nullptr;
}

// The work of a thread left for the process's exit, and how it tells that the work is done.
// The thread owns it and never frees it: the caller may be gone by the time it could.
struct LeftThread {
  std::function<void()>* fn = nullptr;
  std::promise<void> done;
};

void* run_and_sleep_thunk(void* arg) {
  auto* left = static_cast<LeftThread*>(arg);
  (*left->fn)();
  left->done.set_value();
  while (true) ::pause();
}

}  // namespace

void run_with_large_stack(std::function<void()> fn, std::size_t stack_bytes, ThreadEnd end) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    fn();
    return;
  }
  pthread_t thread;
  auto left = end == ThreadEnd::LeftForExit ? std::make_unique<LeftThread>() : nullptr;
  std::future<void> done;
  if (left) {
    left->fn = &fn;
    done = left->done.get_future();
  }
  bool started = pthread_attr_setstacksize(&attr, stack_bytes) == 0 &&
                 (left ? pthread_create(&thread, &attr, &run_and_sleep_thunk, left.get())
                       : pthread_create(&thread, &attr, &run_thunk, &fn)) == 0;
  pthread_attr_destroy(&attr);
  if (!started) {
    // Without the big thread the work still runs; only extreme nesting could then fail.
    fn();
    return;
  }
  if (!left) {
    pthread_join(thread, nullptr);
    return;
  }
  static_cast<void>(left.release());
  done.wait();
  pthread_detach(thread);
}

}  // namespace zevrik

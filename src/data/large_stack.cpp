/// @file large_stack.cpp
/// @brief A joined pthread with a configurable stack size.
#include "data/large_stack.h"

#include <pthread.h>

#include <utility>

namespace zevrik {

namespace {

void* run_thunk(void* arg) {
  (*static_cast<std::function<void()>*>(arg))();
  return nullptr;
}

}  // namespace

void run_with_large_stack(std::function<void()> fn, std::size_t stack_bytes) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    fn();
    return;
  }
  pthread_t thread;
  bool started = pthread_attr_setstacksize(&attr, stack_bytes) == 0 &&
                 pthread_create(&thread, &attr, &run_thunk, &fn) == 0;
  pthread_attr_destroy(&attr);
  if (!started) {
    // Without the big thread the work still runs; only extreme nesting could then fail.
    fn();
    return;
  }
  pthread_join(thread, nullptr);
}

}  // namespace zevrik

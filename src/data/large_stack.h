/// @file large_stack.h
/// @brief Runs a function on a thread with a stack large enough for the deepest syntax tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zevrik {

/// Stack size of `run_with_large_stack`: room for the deepest tree the parser lets through
/// (see `kMaxNestingDepth`), also under the sanitizer build, whose frames are much larger.
inline constexpr std::size_t kLargeStackBytes = std::size_t{512} << 20;

/// Runs `fn` on a new thread with `stack_bytes` of stack and waits for it to finish.
/// Parsing, printing and walking recurse once per nesting level; the main thread and the
/// tests run that work here so deep (hostile or generated) input cannot overflow the stack.
/// Falls back to running `fn` on the calling thread when no such thread can be created.
/// With `ThreadEnd::LeftForExit` the thread is not joined: once `fn` is done it sleeps until the
/// process ends, for a caller about to end it. A thread's end gives its stack back page by
/// page, which on a large stack costs about half a millisecond; the process's exit does it anyway.
enum class ThreadEnd : std::uint8_t { Joined, LeftForExit };
void run_with_large_stack(std::function<void()> fn, std::size_t stack_bytes = kLargeStackBytes,
                          ThreadEnd end = ThreadEnd::Joined);

}  // namespace zevrik

/// @file internal_error.h
/// @brief Broken invariants end the process with a report on standard error and status 101.
#pragma once

#include <string_view>

namespace zevrik {

/// Exit status of an internal error.
inline constexpr int kInternalErrorStatus = 101;

/// Writes "internal error: {message}" (with the place in the code) to standard error and
/// ends the process with status 101. Safe from any thread: the first report wins and
/// other threads reaching it wait until the process is gone.
[[noreturn]] void internal_error(std::string_view message,
                                 const char* file = __builtin_FILE(), int line = __builtin_LINE());

/// Ends the process with a one-line report and status 101, without the place in the code:
/// for fatal conditions the user can cause (an unreadable configuration file).
[[noreturn]] void fatal_exit(std::string_view message);

/// internal_error unless the condition holds.
inline void check(bool condition, std::string_view message,
                  const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (!condition) internal_error(message, file, line);
}

}  // namespace zevrik

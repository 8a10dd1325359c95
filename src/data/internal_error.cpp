#include "data/internal_error.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>

namespace zevrik {
namespace {

std::mutex& report_mutex() {
  static std::mutex m;
  return m;
}

[[noreturn]] void report_and_exit(const std::string& text) {
  // Held until the process is gone, so two threads never interleave reports.
  report_mutex().lock();
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  // _exit: other threads may still hold locks that destructors of statics would need.
  _exit(kInternalErrorStatus);
}

}  // namespace

void internal_error(std::string_view message, const char* file, int line) {
  std::string text = "internal error: ";
  text += message;
  text += " (at ";
  text += file;
  text += ":";
  text += std::to_string(line);
  text += ")\n";
  report_and_exit(text);
}

void fatal_exit(std::string_view message) {
  std::string text(message);
  text += "\n";
  report_and_exit(text);
}

}  // namespace zevrik

/// @file report.cpp
/// @brief The printing of diagnostics to standard output.
#include "driver/report.h"

#include <optional>

#include <fmt/format.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace zevrik {

void write_all(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

void print_diagnostics(const std::vector<Diagnostic>& diagnostics, const SeverityMap& severities) {
  // A report of thousands of diagnostics is rendered on the worker pool, in slices, so that
  // it does not end the run on one thread; a short one (and the format mode's, which has no
  // pool) stays on this thread. The text keeps the list's order either way.
  std::vector<std::optional<std::string>> rendered(diagnostics.size());
  const auto render = [&](const tbb::blocked_range<std::size_t>& range) {
    for (std::size_t i = range.begin(); i != range.end(); ++i) rendered[i] = diagnostics[i].show(severities);
  };
  constexpr std::size_t kSlice = 64;
  const tbb::blocked_range<std::size_t> all(0, diagnostics.size(), kSlice);
  if (diagnostics.size() > 4 * kSlice) {
    tbb::parallel_for(all, render);
  } else {
    render(all);
  }
  std::size_t shown = 0;
  std::size_t length = 0;
  for (const std::optional<std::string>& text : rendered) {
    if (!text) continue;
    ++shown;
    length += text->size() + 1;
  }
  std::string out;
  out.reserve(length + 32);
  for (const std::optional<std::string>& text : rendered) {
    if (!text) continue;
    out += *text;
    out += '\n';
  }
  if (shown > 0) out += fmt::format("Found {} diagnostics\n", shown);
  write_all(stdout, out);
}

}  // namespace zevrik

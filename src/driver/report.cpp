/// @file report.cpp
/// @brief The printing of diagnostics to standard output.
#include "driver/report.h"

#include <optional>

#include <fmt/format.h>

namespace zevrik {

void write_all(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

void print_diagnostics(const std::vector<Diagnostic>& diagnostics, const SeverityMap& severities) {
  std::vector<std::string> shown;
  for (const Diagnostic& diagnostic : diagnostics) {
    if (std::optional<std::string> text = diagnostic.show(severities)) shown.push_back(std::move(*text));
  }
  std::string out;
  for (const std::string& text : shown) {
    out += text;
    out += '\n';
  }
  if (!shown.empty()) out += fmt::format("Found {} diagnostics\n", shown.size());
  write_all(stdout, out);
}

}  // namespace zevrik

/// @file format_mode.cpp
/// @brief The format mode; until the formatter exists it only reads the file.
#include "format_mode.h"

#include <cstdio>

#include "data/source.h"

namespace zevrik {

int run_format(const std::string& path) {
  auto source = Source::from_latin1_file(path);
  if (!source) {
    const std::string text = source.error().message() + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 1;
  }
  return 0;
}

}  // namespace zevrik

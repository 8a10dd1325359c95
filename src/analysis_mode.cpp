/// @file analysis_mode.cpp
/// @brief The analysis mode; until the project exists it lists each library's files, the
/// project's first step, so that pattern problems are reported.
#include "analysis_mode.h"

#include "file_patterns.h"

namespace zevrik {

int run_analysis(const Args& /*args*/, Config config, MessageHandler& messages) {
  for (const auto& [name, library] : config.libraries) library_file_names(library, messages);
  return kExitSuccess;
}

}  // namespace zevrik

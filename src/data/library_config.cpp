/// @file library_config.cpp
/// @brief The file patterns of a library under an edition.
#include "data/library_config.h"

namespace zevrik {

const std::vector<std::string>& LibraryConfig::patterns_for(VhdlStandard standard) const {
  const auto chosen = patterns_by_standard.find(standard);
  return chosen != patterns_by_standard.end() ? chosen->second : patterns;
}

}  // namespace zevrik

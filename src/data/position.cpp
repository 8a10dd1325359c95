/// @file position.cpp
/// @brief Debug forms of positions and ranges.
#include "data/position.h"

namespace zevrik {

std::string Position::debug() const {
  return "Position { line: " + std::to_string(line) + ", character: " + std::to_string(character) + " }";
}

std::string Range::debug() const { return "Range { start: " + start.debug() + ", end: " + end.debug() + " }"; }

}  // namespace zevrik

/// @file position.h
/// @brief Line and character positions within a source, and ranges of them.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace zevrik {

/// A place in a source: zero-based line, and zero-based offset within the line counted in
/// UTF-16 code units. Ordered by line, then character.
struct Position {
  std::uint32_t line = 0;
  std::uint32_t character = 0;

  friend constexpr auto operator<=>(const Position&, const Position&) = default;

  /// Debug form: "Position { line: 1, character: 2 }".
  std::string debug() const;
};

/// The characters from `start` up to, not including, `end`; equal ends make an empty range.
struct Range {
  Position start;
  Position end;

  friend constexpr bool operator==(const Range&, const Range&) = default;

  /// Debug form: "Range { start: Position { .. }, end: Position { .. } }".
  std::string debug() const;
};

}  // namespace zevrik

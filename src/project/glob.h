/// @file glob.h
/// @brief File patterns with `*`, `?`, `**` and character classes, compiled once and expanded
/// over the file system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data/result.h"

namespace zevrik {

/// A folder that an expansion needed to read and could not; the walk goes on without it.
struct GlobError {
  /// The folder that could not be read.
  std::filesystem::path folder;
  /// The whole text for the user: "Could not read folder {folder}: {reason}".
  std::string message;

  friend bool operator==(const GlobError&, const GlobError&) = default;
};

/// One result of an expansion: an existing path that matches, or a folder that could not be read.
using GlobItem = std::variant<std::filesystem::path, GlobError>;

/// A compiled file pattern.
///
/// A pattern is split into path components at the separators. Within a component `*` matches
/// any run of characters and `?` exactly one (both also a leading dot), `[abc]`, `[a-z]` and the
/// negated `[!abc]` / `[^abc]` match one character of (or not of) the class, and every other
/// character matches itself, case-sensitively (characters are UTF-8; a stray byte counts as
/// one). A component that is exactly `**` matches any number of folders, none included, so a
/// pattern ending in `**` yields folders; `**` mixed with other characters is an error. A pattern
/// that ends in a separator matches folders only. Patterns are absolute or relative to the
/// current folder, and the matched paths keep that form.
class GlobPattern {
 public:
  /// Compiles a pattern. A malformed one gives an error text written to follow the pattern
  /// in a message ("has an unclosed '[' in 'a['").
  static Result<GlobPattern, std::string> compile(std::string_view text);

  /// Walks the file system and returns every existing path (file, folder or other entry) that
  /// matches, plus one error for each folder the walk needed and could not read. The fixed
  /// folder the pattern starts from is opened directly (missing: no items; not a folder: an
  /// error); below it only folders that a component with wildcards needs are listed, and
  /// missing or non-folder entries are simply not matched. Under `**` folder links are followed, but a link to a
  /// folder already on the current path is not descended into, so link loops end.
  /// Items are sorted by path (an error by its folder, after a path equal to that folder).
  std::vector<GlobItem> expand() const;

 private:
  // One character class: ranges of code points, inclusive at both ends.
  struct CharClass {
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
  };
  struct AnyChar {};
  struct AnyRun {};
  using NameToken = std::variant<std::string, AnyChar, AnyRun, CharClass>;

  // A component that matches names by its tokens.
  struct NamePattern {
    std::vector<NameToken> tokens;
    bool matches(std::string_view name) const;
  };
  // A component without wildcards: the name itself.
  struct LiteralName {
    std::string name;
  };
  // A `**` component.
  struct AnyFolders {};
  using Segment = std::variant<LiteralName, NamePattern, AnyFolders>;

  // The state of one expansion (defined with it).
  class Walk;

  GlobPattern() = default;

  std::filesystem::path base_;    // fixed start: root and leading literal components
  std::vector<Segment> segments_;  // the components from the first one with wildcards on
  bool folders_only_ = false;      // the pattern ended in a separator
};

}  // namespace zevrik

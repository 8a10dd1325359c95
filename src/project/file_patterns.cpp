/// @file file_patterns.cpp
/// @brief Expansion of file patterns through the file matcher, with their messages.
#include "project/file_patterns.h"

#include <sys/stat.h>

#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "data/source.h"
#include "project/glob.h"

namespace zevrik {
namespace fs = std::filesystem;

namespace {

// The prefix of a Windows verbatim path; its '?' is no wildcard.
constexpr std::string_view kVerbatimPrefix = "\\\\?\\";

// A pattern this rejects is looked up as one literal path, so a lone ']' stays an ordinary
// character.
bool has_wildcard(std::string_view pattern) { return pattern.find_first_of("*?[") != std::string_view::npos; }

void expand_wildcard(const std::string& pattern, std::string_view stripped, PathSet& paths,
                     MessageHandler& messages) {
  auto compiled = GlobPattern::compile(stripped);
  if (!compiled) {
    messages.push(Message::error(fmt::format("Invalid pattern '{}' {}", pattern, compiled.error())));
    return;
  }
  const std::vector<GlobItem> items = compiled->expand();
  for (const GlobItem& item : items) {
    if (const auto* path = std::get_if<fs::path>(&item)) {
      paths.insert(*path);
    } else {
      messages.push(Message::error(std::get<GlobError>(item).message));
    }
  }
  // Errors are items too, so a pattern that met only an unreadable folder gets that error and not
  // this warning as well.
  if (items.empty()) {
    messages.push(Message::warning(fmt::format("Pattern '{}' did not match any file", stripped)));
  }
}

}  // namespace

// PathSet takes two paths as the same when neither sorts before the other, so the spelling
// inserted first stays: after "lib/a.vhd", "lib//a.vhd" adds nothing.
bool PathComponentOrder::operator()(const fs::path& a, const fs::path& b) const {
  return FilePath::from_raw(a.native()) < FilePath::from_raw(b.native());
}

PathSet expand_file_patterns(const std::vector<std::string>& patterns, MessageHandler& messages) {
  PathSet paths;
  for (const std::string& pattern : patterns) {
    std::string_view stripped = pattern;
    // Without this, the '?' at index 2 of the prefix would send every verbatim path to the
    // matcher.
    if (stripped.starts_with(kVerbatimPrefix)) stripped.remove_prefix(kVerbatimPrefix.size());
    if (has_wildcard(stripped)) {
      expand_wildcard(pattern, stripped, paths, messages);
      continue;
    }
    // A plain path is kept as written, prefix and all; folders are accepted like files.
    struct stat info {};
    // stat follows links, so a link whose target is gone is reported as missing too.
    if (::stat(pattern.c_str(), &info) != 0) {
      messages.push(Message::warning(fmt::format("File {} does not exist", pattern)));
    } else {
      paths.insert(fs::path(pattern));
    }
  }
  return paths;
}

std::vector<fs::path> library_file_names(const LibraryConfig& library, VhdlStandard standard,
                                         MessageHandler& messages) {
  PathSet paths = expand_file_patterns(library.patterns_for(standard), messages);
  const PathSet excluded = expand_file_patterns(library.exclude_patterns, messages);
  // Erasing goes by the set's order, not by spelling, so an excluded "lib//a.vhd" removes
  // "lib/a.vhd". An excluded plain folder removes only its own path, not the files below it.
  for (const fs::path& path : excluded) paths.erase(path);
  return {paths.begin(), paths.end()};
}

}  // namespace zevrik

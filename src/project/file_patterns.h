/// @file file_patterns.h
/// @brief Turning a library's file patterns into the existing files they name.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/message.h"
#include "project/config.h"

namespace zevrik {

/// Orders paths component by component, so that doubled separators and "." components do
/// not make two paths different.
struct PathComponentOrder {
  bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const;
};

/// Each path once, in ascending component order.
using PathSet = std::set<std::filesystem::path, PathComponentOrder>;

/// The paths named by the patterns: a pattern with `*`, `?` or `[` is expanded by the file
/// matcher, any other names one path, kept when it exists. Problems (an invalid pattern, an
/// unreadable folder, a pattern without match, a missing file) become messages.
PathSet expand_file_patterns(const std::vector<std::string>& patterns, MessageHandler& messages);

/// The library's files under the edition: those of its patterns for that edition without those
/// of its exclusion patterns, in ascending path order.
std::vector<std::filesystem::path> library_file_names(const LibraryConfig& library, VhdlStandard standard,
                                                      MessageHandler& messages);

}  // namespace zevrik

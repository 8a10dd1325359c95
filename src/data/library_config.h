/// @file library_config.h
/// @brief One configured design library: its file patterns and whether it is third-party.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/vhdl_standard.h"

namespace zevrik {

/// One configured design library.
struct LibraryConfig {
  /// The library name as written in the file.
  std::string name;
  /// File patterns of its sources, variables replaced and joined to the file's folder.
  std::vector<std::string> patterns;
  /// Patterns of files left out, prepared like `patterns`.
  std::vector<std::string> exclude_patterns;
  bool is_third_party = false;
  /// Set for the libraries of the installed-library file (std and the IEEE packages), never
  /// by a configuration's text: these are known clean, so their units are analysed only when
  /// a project unit uses them.
  bool is_installed = false;
  /// Patterns that take the place of `patterns` under one edition (`files_by_standard`),
  /// prepared like them. The edition is known only once every file is merged, so both are kept.
  std::map<VhdlStandard, std::vector<std::string>> patterns_by_standard = {};

  /// The file patterns in force under the edition.
  const std::vector<std::string>& patterns_for(VhdlStandard standard) const;

  friend bool operator==(const LibraryConfig&, const LibraryConfig&) = default;
};

}  // namespace zevrik

/// @file config.h
/// @brief Project configuration: the language edition, the libraries with their file patterns,
/// the severities, and the reading and merging of configuration files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/diagnostic.h"
#include "data/library_config.h"
#include "data/message.h"
#include "data/result.h"
#include "data/vhdl_standard.h"

// The TOML reader's node types, declared here so that the users of the configuration do not
// pay for the reader's header. A change of the reader's major version makes config.cpp fail
// to compile, since the names then become ambiguous.
namespace toml {
inline namespace v3 {
class table;
class array;
}  // namespace v3
}  // namespace toml

namespace zevrik {

/// The edition named by one of "1993", "93", "2008", "08", "2019", "19" (exact), else none.
std::optional<VhdlStandard> parse_standard(std::string_view text);

/// The contents of one configuration file, or of several merged.
struct Config {
  /// Libraries by name. Kept sorted by name, so that everything done library by library
  /// (messages, the project's filing) happens in the same order on every run.
  std::map<std::string, LibraryConfig> libraries;
  SeverityMap severities;
  VhdlStandard standard = VhdlStandard::VHDL2008;

  friend bool operator==(const Config&, const Config&) = default;
};

/// Reads a configuration text. `folder` is the folder of the file it came from (possibly
/// relative or empty); relative file patterns are joined to it. The first problem ends the
/// reading with its error text.
Result<Config, std::string> parse_config(std::string_view text, const std::filesystem::path& folder);

/// The severities of a `lint` table, starting from the defaults.
Result<SeverityMap, std::string> apply_lint_table(const toml::table& lint);

/// The patterns of a `files` or `exclude` array with every `%NAME%` replaced by the value of
/// the environment variable NAME, each joined to `folder`.
Result<std::vector<std::string>, std::string> substitute_pattern_variables(const toml::array& patterns,
                                                                           const std::filesystem::path& folder);

/// Why a configuration file could not be read: an operating-system error, or (with no
/// `os_error`) a text that is not UTF-8 or breaks the configuration rules.
struct ConfigReadError {
  std::error_code os_error;
  /// The text shown in loading messages.
  std::string message;

  static ConfigReadError from_os(std::error_code error);
  static ConfigReadError other(std::string text) { return ConfigReadError{{}, std::move(text)}; }

  /// The message with its kind: " (os error {n})" after an operating-system error.
  std::string describe() const;

  friend bool operator==(const ConfigReadError&, const ConfigReadError&) = default;
};

/// Reads and parses one configuration file; its patterns are joined to the file's folder.
Result<Config, ConfigReadError> read_config_file(const std::filesystem::path& path);

/// Merges a later file into the running configuration: libraries of the later file replace
/// those of the same name whole (with the warning "Re-defined library {name}") or are added;
/// the edition and the severities become the later file's.
void append_config(Config& running, const Config& later, MessageHandler& messages);

/// Reads one of the external files (installed libraries, per-user, MORVANE_CONFIG), reports
/// "Loaded {label} configuration file: {path}" or the loading error, and merges it on success.
void load_external_config(Config& running, const std::filesystem::path& path, std::string_view label,
                          MessageHandler& messages);

/// The folders searched for the installed-library file, in order and as written; relative
/// ones are taken from the folder of the running program.
const std::array<std::string_view, 5>& installed_library_candidates();

/// The installed-library file in the first candidate folder that holds one, relative
/// candidates resolved against `program_folder`.
std::optional<std::filesystem::path> find_installed_library_config(const std::filesystem::path& program_folder);

/// Loads the installed-library file (from `libraries_folder` when given, else from the
/// candidate folders), the per-user file when it exists and the file named by MORVANE_CONFIG
/// when that is set, in this order. Ends the process (status 101) when no candidate folder
/// holds the installed-library file.
void load_external_configs(Config& running, MessageHandler& messages,
                           const std::optional<std::filesystem::path>& libraries_folder);

/// The user's home folder: $HOME when set and not empty, else the password database.
std::optional<std::filesystem::path> home_dir();

}  // namespace zevrik

/// @file config.cpp
/// @brief Reading configuration files into a Config, merging them, and finding the external ones.
#include "project/config.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "data/internal_error.h"
#include "data/latin_1.h"

namespace zevrik {
namespace fs = std::filesystem;

namespace {

// Text that is already valid passes through the lossy conversion unchanged, so a difference means
// that something had to be replaced.
bool is_valid_utf8(std::string_view text) { return utf8_lossy(text) == text; }

// The library name "work" is refused in every mix of cases, as the lower-casing of the whole
// name compares it: the Kelvin sign lower-cases to 'k' as well.
bool lowercases_to_work(std::string_view name) {
  static constexpr std::string_view kWork = "work";
  std::size_t matched = 0;
  // Steps by decoded character rather than by byte, since the Kelvin sign takes three bytes in
  // UTF-8 but has to match a single letter.
  for (std::size_t i = 0; i < name.size();) {
    const Utf8Char ch = decode_utf8(name, i);
    i += ch.length;
    char32_t lower = ch.code_point;
    if (lower >= U'A' && lower <= U'Z') lower += U'a' - U'A';
    if (lower == U'\u212A') lower = U'k';
    // The length test comes first and keeps the index inside kWork. For "works" four letters match
    // and the fifth character is refused here; "wor" leaves the loop with three matches and fails
    // the final test.
    if (matched == kWork.size() || lower != static_cast<char32_t>(kWork[matched])) return false;
    ++matched;
  }
  return matched == kWork.size();
}

// A TOML value written back in TOML syntax, on one line.
std::string toml_text(const toml::node& node) {
  std::ostringstream out;
  node.visit([&](auto&& value) { out << toml::toml_formatter{value, toml::format_flags::none}; });
  return out.str();
}

// The quoted debug form of a path: printable characters as they are, the rest escaped.
std::string path_debug(const std::string& bytes) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Char ch = decode_utf8(bytes, i);
    // A replacement character of length 1 stands for a byte that could not be decoded, because a
    // real U+FFFD occupies three bytes. Such a byte is written in hex, so 0xFF becomes \xFF.
    if (ch.code_point == 0xFFFD && ch.length == 1) {
      out += fmt::format("\\x{:02X}", static_cast<unsigned char>(bytes[i]));
    } else {
      // Each character is quoted on its own to reuse the escaping rules; substr(1) and pop_back()
      // then drop the quotes around it, leaving only the pair this function adds.
      out += debug_quoted(bytes.substr(i, ch.length)).substr(1);
      out.pop_back();
    }
    i += ch.length;
  }
  out += '"';
  return out;
}

// The value of an environment variable, when it is set and its value is text.
std::optional<std::string> environment_text(const std::string& name) {
  // getenv would match "A=B" against a variable "A"; such names, and empty ones, are never set.
  if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos) {
    // A NUL has to be refused here as well, because c_str() would end the name at it and a
    // different, shorter variable would be read.
    return std::nullopt;
  }
  const char* value = std::getenv(name.c_str());
  // A variable set to the empty string is a valid value and differs from an unset one. A value
  // that is not UTF-8 counts as not set.
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

Result<std::string, std::string> substitute_variables(std::string_view pattern) {
  std::string result;
  std::string name;
  bool inside = false;
  // Going byte by byte is enough, because '%' is ASCII and never occurs inside a multi-byte UTF-8
  // character.
  for (const char c : pattern) {
    if (!inside) {
      if (c == '%') {
        inside = true;
        name.clear();
      } else {
        result += c;
      }
    } else if (c != '%') {
      name += c;
    } else {
      std::optional<std::string> value = environment_text(name);
      if (!value) return make_err(fmt::format("Variable '{}' not found", name));
      // The value goes straight to the result and is not scanned again, so a percent sign inside
      // it stays literal.
      result += *value;
      inside = false;
    }
  }
  // An odd number of percent signs ends up here, as in "50%", where everything after the sign was
  // taken for a name.
  if (inside) return make_err(std::string("Unterminated variable"));
  return result;
}

// A library's `files_by_standard` table: edition texts as keys, file patterns as values.
Result<std::map<VhdlStandard, std::vector<std::string>>, std::string> parse_files_by_standard(
    const toml::node& node, const std::string& name, const fs::path& folder) {
  const toml::table* table = node.as_table();
  if (table == nullptr) return make_err(fmt::format("files_by_standard for library {} is not table", name));
  std::map<VhdlStandard, std::vector<std::string>> result;
  for (const auto& [key, value] : *table) {
    const std::optional<VhdlStandard> standard = parse_standard(key.str());
    if (!standard) {
      return make_err(fmt::format("Unsupported standard '{}' in files_by_standard for library {}", key.str(), name));
    }
    // "93" and "1993" are one edition: a second list for it is a mistake, not a merge.
    if (result.contains(*standard)) {
      return make_err(fmt::format("Standard '{}' given twice in files_by_standard for library {}", key.str(), name));
    }
    const toml::array* files = value.as_array();
    if (files == nullptr) {
      return make_err(fmt::format("files_by_standard '{}' for library {} is not array", key.str(), name));
    }
    // These patterns get the same variable substitution and base folder as a library's plain file
    // list.
    auto patterns = substitute_pattern_variables(*files, folder);
    if (!patterns) return make_err(std::move(patterns).error());
    result.emplace(*standard, std::move(patterns).value());
  }
  return result;
}

// Builds the Config from a parsed file and stops at the first problem, so the caller gets either a
// complete Config or one error text. Only "libraries" is required, and it may be an empty table;
// without "standard" or "lint" the values of a fresh Config remain.
Result<Config, std::string> parse_config_table(const toml::table& root, const fs::path& folder) {
  Config config;

  if (const toml::node* standard = root.get("standard")) {
    const auto* text = standard->as_string();
    if (text == nullptr) return make_err(std::string("standard must be a string"));
    const std::optional<VhdlStandard> parsed = parse_standard(text->get());
    if (!parsed) return make_err(fmt::format("Unsupported standard '{}'", text->get()));
    config.standard = *parsed;
  }

  const toml::node* libraries_node = root.get("libraries");
  if (libraries_node == nullptr) return make_err(std::string("missing field libraries"));
  const toml::table* libraries = libraries_node->as_table();
  if (libraries == nullptr) return make_err(std::string("libraries must be a table"));

  // toml::table is ordered by key bytes, which decides the error reported first.
  for (const auto& [key, value] : *libraries) {
    const std::string name(key.str());
    // The name is tested before the entry's contents, so a forbidden name is reported even when
    // the entry is malformed too.
    if (lowercases_to_work(name)) {
      return make_err(fmt::format(
          "The '{}' library is not a valid library.\nHint: To use a library that contains all files, use a "
          "common name for all libraries, i.e., 'defaultlib'",
          name));
    }
    const toml::table* entry = value.as_table();
    // An entry that is not a table is treated like a table without files: "foo = 3" under
    // libraries gives "missing field files for library foo".
    const toml::node* files = entry != nullptr ? entry->get("files") : nullptr;
    if (files == nullptr) return make_err(fmt::format("missing field files for library {}", name));
    const toml::array* file_array = files->as_array();
    if (file_array == nullptr) return make_err(fmt::format("files for library {} is not array", name));

    LibraryConfig library;
    library.name = name;
    auto patterns = substitute_pattern_variables(*file_array, folder);
    if (!patterns) return make_err(std::move(patterns).error());
    library.patterns = std::move(patterns).value();

    // From here on entry cannot be null, since files was found through it. The remaining fields
    // are optional, but one that is present with the wrong type fails the whole file.
    if (const toml::node* exclude = entry->get("exclude")) {
      const toml::array* exclude_array = exclude->as_array();
      if (exclude_array == nullptr) return make_err(fmt::format("excludes for library {} is not array", name));
      auto excluded = substitute_pattern_variables(*exclude_array, folder);
      if (!excluded) return make_err(std::move(excluded).error());
      library.exclude_patterns = std::move(excluded).value();
    }

    if (const toml::node* third_party = entry->get("is_third_party")) {
      const auto* flag = third_party->as_boolean();
      if (flag == nullptr) {
        return make_err(fmt::format("Expected is_third_party to be boolean for library {}", name));
      }
      library.is_third_party = flag->get();
    }

    if (const toml::node* by_standard = entry->get("files_by_standard")) {
      auto patterns = parse_files_by_standard(*by_standard, name, folder);
      if (!patterns) return make_err(std::move(patterns).error());
      library.patterns_by_standard = std::move(patterns).value();
    }

    // The keys of a TOML table are unique, so this insertion cannot meet an earlier library of the
    // same name.
    config.libraries.emplace(name, std::move(library));
  }

  if (const toml::node* lint = root.get("lint")) {
    const toml::table* lint_table = lint->as_table();
    if (lint_table == nullptr) return make_err(std::string("lint must be a table"));
    auto severities = apply_lint_table(*lint_table);
    if (!severities) return make_err(std::move(severities).error());
    config.severities = std::move(severities).value();
  }

  return config;
}

// Reads a whole file; the operating system's error on failure.
Result<std::string, std::error_code> read_whole_file(const fs::path& path) {
  // O_CLOEXEC keeps the descriptor from leaking into programs started while the file is open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return make_err(std::error_code(errno, std::generic_category()));
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    // One read may return less than the buffer holds, so the loop runs until a read returns 0, the
    // end of the file. Opening a directory this way succeeds on Linux, and the failure only shows
    // up here.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal arriving before any data was read is not a failure; the same read is tried again.
      if (errno == EINTR) continue;
      // The error number is saved first, because close() may overwrite errno.
      const int error = errno;
      ::close(fd);
      return make_err(std::error_code(error, std::generic_category()));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// Whether the path's metadata can be read (links followed).
bool path_exists(const fs::path& path) {
  struct stat info {};
  // This is also false for a dangling link, or when a folder on the way may not be searched. A
  // true result does not promise that the file can be opened.
  return ::stat(path.c_str(), &info) == 0;
}

// The running program's folder; its absence is a broken installation, not a user error.
fs::path program_folder() {
  std::error_code ec;
  // On Linux this link names the real executable. When the program is started through a symbolic
  // link, the relative library folders are thus looked up from where the binary lives, not from
  // the link.
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) internal_error("Executable path needed");
  if (!program.has_parent_path()) internal_error("Executable folder must exist");
  return program.parent_path();
}

}  // namespace

// Only these exact spellings are accepted. Both the short and the long form give the same value,
// so code that collects editions must compare the parsed values and not the texts. Callers word
// their own error for an empty result.
std::optional<VhdlStandard> parse_standard(std::string_view text) {
  if (text == "1993" || text == "93") return VhdlStandard::VHDL1993;
  if (text == "2008" || text == "08") return VhdlStandard::VHDL2008;
  if (text == "2019" || text == "19") return VhdlStandard::VHDL2019;
  return std::nullopt;
}

// Works on text alone and reads no file; the folder serves only as the base for relative patterns.
Result<Config, std::string> parse_config(std::string_view text, const fs::path& folder) {
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& error) {
    // The reader reports by exception; it ends here, as an error text like any other.
    return make_err(fmt::format("{} at line {}, column {}", error.description(), error.source().begin.line,
                                error.source().begin.column));
  }
  return parse_config_table(root, folder);
}

Result<SeverityMap, std::string> apply_lint_table(const toml::table& lint) {
  // Starts from the default severities, so codes the table does not mention keep theirs. On an
  // error the partly filled map is dropped.
  SeverityMap severities;
  for (const auto& [key, value] : lint) {
    const std::optional<ErrorCode> code = error_code_from_config_name(key.str());
    if (!code) return make_err(fmt::format("'{}' is not a valid error code", key.str()));
    if (const auto* text = value.as_string()) {
      const std::optional<Severity> severity = severity_from_word(text->get());
      if (!severity) return make_err(fmt::format("'{}' is not a valid severity level", text->get()));
      severities.set(*code, *severity);
    } else if (const auto* flag = value.as_boolean()) {
      // true keeps the default the map already holds.
      if (!flag->get()) severities.set(*code, std::nullopt);
    } else {
      return make_err(std::string("severity must be a string or boolean"));
    }
  }
  return severities;
}

Result<std::vector<std::string>, std::string> substitute_pattern_variables(const toml::array& patterns,
                                                                           const fs::path& folder) {
  std::vector<std::string> result;
  result.reserve(patterns.size());
  for (const toml::node& element : patterns) {
    const auto* text = element.as_string();
    if (text == nullptr) return make_err(fmt::format("not a string {}", toml_text(element)));
    auto substituted = substitute_variables(text->get());
    if (!substituted) return make_err(std::move(substituted).error());
    // An absolute pattern replaces the folder; a relative one goes below it.
    const fs::path joined = folder / fs::path(std::move(substituted).value());
    // Variable values have already been checked as UTF-8, so invalid bytes here would typically
    // come from the folder's own name.
    if (!is_valid_utf8(joined.native())) {
      return make_err(fmt::format("Could not convert {} to string", path_debug(joined.native())));
    }
    // The path is stored as joined: wildcards are not expanded and ".." parts are not resolved at
    // this point.
    result.push_back(joined.native());
  }
  return result;
}

ConfigReadError ConfigReadError::from_os(std::error_code error) { return ConfigReadError{error, error.message()}; }

std::string ConfigReadError::describe() const {
  // An error code of zero tests as false and marks a failure that did not come from the system,
  // such as a parse error. For a missing file on Linux the text reads "No such file or directory
  // (os error 2)".
  if (!os_error) return message;
  return fmt::format("{} (os error {})", message, os_error.value());
}

Result<Config, ConfigReadError> read_config_file(const fs::path& path) {
  auto text = read_whole_file(path);
  if (!text) return make_err(ConfigReadError::from_os(text.error()));
  // Encoding is checked before parsing, so a badly encoded file gets this message and not a TOML
  // syntax error.
  if (!is_valid_utf8(*text)) return make_err(ConfigReadError::other("stream did not contain valid UTF-8"));
  // Relative patterns count from the folder of the configuration file. A bare file name has an
  // empty parent, which leaves them relative to the current directory.
  auto config = parse_config(*text, path.parent_path());
  if (!config) return make_err(ConfigReadError::other(std::move(config).error()));
  return std::move(config).value();
}

// Lays a later configuration over the running one. Libraries are merged by name, while the
// standard and the severities are taken over whole, including the values the later Config holds
// because its file did not mention them.
void append_config(Config& running, const Config& later, MessageHandler& messages) {
  running.standard = later.standard;
  for (const auto& [name, library] : later.libraries) {
    // When the name is already present, try_emplace changes nothing and returns the existing
    // entry. That entry is then replaced completely; the pattern lists of the two definitions are
    // not joined.
    auto [it, added] = running.libraries.try_emplace(name, library);
    if (!added) {
      it->second = library;
      messages.push(Message::warning(fmt::format("Re-defined library {}", name)));
    }
  }
  running.severities = later.severities;
}

// A file that cannot be loaded produces one error message and leaves the running configuration as
// it was, so loading can go on with the next file.
void load_external_config(Config& running, const fs::path& path, std::string_view label, MessageHandler& messages) {
  auto config = read_config_file(path);
  if (!config) {
    // The blank at the end belongs to the message as users have always seen it.
    messages.push(Message::error(
        fmt::format("Error while loading {} configuration file: {} ", label, config.error().message)));
    return;
  }
  // Logged before merging, so that any warning about a re-defined library follows the name of the
  // file that caused it. The path may hold bytes that are not UTF-8, hence the lossy conversion.
  messages.push(Message::log(fmt::format("Loaded {} configuration file: {}", label, utf8_lossy(path.native()))));
  append_config(running, *config, messages);
}

// The order is the search order. The list also supplies the folders named in the message when none
// of them has the file, so both stay in step.
const std::array<std::string_view, 5>& installed_library_candidates() {
  static constexpr std::array<std::string_view, 5> kCandidates = {
      "../vhdl_libraries",
      "../../vhdl_libraries",
      "/usr/lib/brantel/vhdl_libraries",
      "/usr/local/lib/brantel/vhdl_libraries",
      "../share/vhdl_libraries",
  };
  return kCandidates;
}

// Returns the first candidate whose file exists. For a program in /opt/tool/bin the first one
// tried is /opt/tool/bin/../vhdl_libraries/morvane.toml.
std::optional<fs::path> find_installed_library_config(const fs::path& program_folder) {
  for (const std::string_view candidate : installed_library_candidates()) {
    const fs::path folder(candidate);
    const fs::path file = (folder.is_absolute() ? folder : program_folder / folder) / "morvane.toml";
    if (path_exists(file)) return file;
  }
  return std::nullopt;
}

// Loads the installed file, then the one in the home folder, then the one named by MORVANE_CONFIG.
// Since append_config() lets the later file win, this order is also the precedence, with the
// environment variable strongest.
void load_external_configs(Config& running, MessageHandler& messages,
                           const std::optional<fs::path>& libraries_folder) {
  if (libraries_folder) {
    // No existence test: a folder without the file is reported like any unreadable file.
    load_external_config(running, *libraries_folder / "morvane.toml", "Installation", messages);
  } else {
    const std::optional<fs::path> file = find_installed_library_config(program_folder());
    if (!file) {
      std::string folders;
      for (const std::string_view candidate : installed_library_candidates()) {
        if (!folders.empty()) folders += ", ";
        folders += candidate;
      }
      // The dereference of file after this block relies on fatal_exit() not returning.
      fatal_exit(fmt::format("Couldn't find installed libraries at {}.", folders));
    }
    load_external_config(running, *file, "Installation", messages);
  }
  // The installed file comes first, so every library held now is one of its own; a later file
  // that defines one again replaces it whole, mark and all.
  for (auto& [name, library] : running.libraries) library.is_installed = true;

  if (const std::optional<fs::path> home = home_dir()) {
    const fs::path file = *home / ".morvane.toml";
    // The home file is optional, so its absence passes without a message.
    if (path_exists(file)) load_external_config(running, file, "HOME folder", messages);
  }

  // A file named here was asked for explicitly, so there is no existence test and a wrong path is
  // reported as an error. That includes a variable set to the empty string.
  if (const char* extra = std::getenv("MORVANE_CONFIG")) {
    load_external_config(running, fs::path(extra), "MORVANE_CONFIG", messages);
  }
}

// A non-empty HOME takes precedence; otherwise the password database is asked for the current
// user's folder.
std::optional<fs::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return fs::path(home);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf() returns -1 when the system names no limit, so a starting size is chosen here and the
  // loop enlarges it when needed.
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  struct passwd entry {};
  struct passwd* found = nullptr;
  for (;;) {
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the entry did not fit. The buffer doubles until it reaches 1 MiB, six doublings
    // from 16384 bytes; if that is still too small, the error falls through to the test below and
    // no folder is returned.
    if (error == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // getpwuid_r() returns its error directly and not through errno. A return of 0 with found
    // still null means the user has no entry.
    if (error != 0 || found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') return std::nullopt;
    // pw_dir points into the local buffer, so the path has to copy the text before the function
    // returns.
    return fs::path(found->pw_dir);
  }
}

}  // namespace zevrik

/// @file config_test.cpp
/// @brief Configuration texts to values and errors, variables in patterns, reading files,
/// merging, and the search for the external configuration files.
#include "project/config.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "test_support.h"

namespace zevrik {
namespace {

namespace fs = std::filesystem;
using test_support::MessageLog;
using test_support::ScopedEnv;
using test_support::TempFolder;

// Gives the error text, or a marker no real error uses. A text that parses against expectation
// then shows up as a plain string mismatch instead of a call to `error()` on a success.
std::string config_error(std::string_view text, const fs::path& folder = {}) {
  auto config = parse_config(text, folder);
  return config ? std::string("<no error>") : config.error();
}

// For texts expected to parse. It uses EXPECT because ASSERT returns without a value and so works
// only in void functions. After a failure the caller goes on with a default `Config`.
Config config_of(std::string_view text, const fs::path& folder = {}) {
  auto config = parse_config(text, folder);
  EXPECT_TRUE(config.ok()) << (config ? "" : config.error());
  return config ? std::move(config).value() : Config{};
}

// Builds the expected value for comparisons. Edition lists and the installed mark are not among
// its parameters, so it describes a library defined by plain `files` only.
LibraryConfig library(std::string name, std::vector<std::string> patterns,
                      std::vector<std::string> exclude = {}, bool third_party = false) {
  return LibraryConfig{name, std::move(patterns), std::move(exclude), third_party};
}

// The match is on the whole text: blanks are not trimmed, "8" is not read as "08", and a prefix is
// refused. "2002" names a real edition of the language but is not among the accepted ones.
TEST(ParseStandard, AcceptsTheSixFormsExactly) {
  const std::vector<std::pair<std::string, std::optional<VhdlStandard>>> cases = {
      {"1993", VhdlStandard::VHDL1993}, {"93", VhdlStandard::VHDL1993}, {"2008", VhdlStandard::VHDL2008},
      {"08", VhdlStandard::VHDL2008},   {"2019", VhdlStandard::VHDL2019}, {"19", VhdlStandard::VHDL2019},
      {"2008 ", std::nullopt},          {" 93", std::nullopt},          {"8", std::nullopt},
      {"VHDL2008", std::nullopt},       {"", std::nullopt},             {"2002", std::nullopt},
  };
  // The text is quoted in the failure message so that a leading or trailing blank can be seen.
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_standard(text), expected) << "'" << text << "'";
}

TEST(ParseConfig, ErrorTexts) {
  // U+212A is the Kelvin sign, whose lower case is the ordinary letter k, so the refused library
  // name has to be compared with Unicode case rules and not just ASCII ones. Inputs with two
  // faults pin down the order of the checks. Byte order puts "B" before "b", "1993" before "93"
  // and "bogus" before "unused", whatever their order in the text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"standard = 2008\n[libraries]\n", "standard must be a string"},
      {"standard = \"2008 \"\n[libraries]\n", "Unsupported standard '2008 '"},
      {"standard = \"1987\"\n", "Unsupported standard '1987'"},
      {"", "missing field libraries"},
      {"[lint]\nunused = false\n", "missing field libraries"},
      {"libraries = 3\n", "libraries must be a table"},
      {"libraries = [\"a\"]\n", "libraries must be a table"},
      {"[libraries.WoRk]\nfiles = []\n",
       "The 'WoRk' library is not a valid library.\nHint: To use a library that contains all files, use a common "
       "name for all libraries, i.e., 'defaultlib'"},
      {"[libraries.\"wor\u212A\"]\nfiles = []\n",
       "The 'wor\u212A' library is not a valid library.\nHint: To use a library that contains all files, use a "
       "common name for all libraries, i.e., 'defaultlib'"},
      {"[libraries.lib]\n", "missing field files for library lib"},
      {"[libraries]\nlib = 5\n", "missing field files for library lib"},
      {"[libraries.lib]\nfiles = \"a.vhd\"\n", "files for library lib is not array"},
      {"[libraries.lib]\nfiles = [\"a.vhd\", 5]\n", "not a string 5"},
      {"[libraries.lib]\nfiles = [{ a = 1 }]\n", "not a string { a = 1 }"},
      {"[libraries.lib]\nfiles = [[\"x\"]]\n", "not a string [ \"x\" ]"},
      {"[libraries.lib]\nfiles = []\nexclude = \"a\"\n", "excludes for library lib is not array"},
      {"[libraries.lib]\nfiles = []\nexclude = [true]\n", "not a string true"},
      {"[libraries.lib]\nfiles = []\nis_third_party = \"yes\"\n",
       "Expected is_third_party to be boolean for library lib"},
      {"[libraries.lib]\nfiles = []\nfiles_by_standard = [\"a.vhd\"]\n",
       "files_by_standard for library lib is not table"},
      {"[libraries.lib]\nfiles = []\n[libraries.lib.files_by_standard]\n\"2002\" = []\n",
       "Unsupported standard '2002' in files_by_standard for library lib"},
      {"[libraries.lib]\nfiles = []\n[libraries.lib.files_by_standard]\n\"1993\" = \"a.vhd\"\n",
       "files_by_standard '1993' for library lib is not array"},
      {"[libraries.lib]\nfiles = []\n[libraries.lib.files_by_standard]\n\"08\" = [1]\n", "not a string 1"},
      {"[libraries.lib]\nfiles = []\n[libraries.lib.files_by_standard]\n\"08\" = [\"%\"]\n", "Unterminated variable"},
      // Two texts of one edition: the second in byte order is named.
      {"[libraries.lib]\nfiles = []\n[libraries.lib.files_by_standard]\n\"93\" = []\n\"1993\" = []\n",
       "Standard '93' given twice in files_by_standard for library lib"},
      {"lint = 1\n[libraries]\n", "lint must be a table"},
      {"[libraries]\n[lint]\nUnused = false\n", "'Unused' is not a valid error code"},
      {"[libraries]\n[lint]\nunused = \"Warning\"\n", "'Warning' is not a valid severity level"},
      {"[libraries]\n[lint]\nunused = 1\n", "severity must be a string or boolean"},
      {"[libraries]\n[lint]\nunused = [\"error\"]\n", "severity must be a string or boolean"},
      {"[libraries]\n[lint]\nunused = 1979-05-27\n", "severity must be a string or boolean"},
      // The first broken library by byte order of the names is the one reported.
      {"[libraries.b]\nfiles = 1\n[libraries.B]\n", "missing field files for library B"},
      {"[libraries.b]\n[libraries.a]\nfiles = 1\n", "files for library a is not array"},
      // Libraries are checked before the lint table, the standard before both.
      {"[libraries.a]\n[lint]\nbogus = true\n", "missing field files for library a"},
      {"standard = \"x\"\n[libraries.a]\n", "Unsupported standard 'x'"},
      // Lint keys are checked in their byte order too.
      {"[libraries]\n[lint]\nunused = 3\nbogus = true\n", "'bogus' is not a valid error code"},
  };
  // The full text is compared, since these messages reach the user as they are. No folder is
  // passed, so patterns stay unjoined.
  for (const auto& [text, expected] : cases) EXPECT_EQ(config_error(text), expected) << text;
}

TEST(ParseConfig, MalformedTomlGivesTheReadersText) {
  // The wording belongs to the TOML library, so the test asks only that the message names the line
  // and fits on one line itself, without a line break.
  const std::string error = config_error("[libraries\n");
  EXPECT_NE(error, "<no error>");
  EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  // TOML forbids defining a table twice, so a library repeated within one text fails in the
  // reader. Redefinition across files is a different matter and goes through `append_config`.
  EXPECT_NE(config_error("[libraries.a]\nfiles = []\n[libraries.a]\nfiles = []\n"), "<no error>");
}

TEST(ParseConfig, EmptyLibrariesGiveTheDefaults) {
  // The `[libraries]` heading is required but may be empty. The result equals a
  // default-constructed `Config`, which other tests use as the untouched state.
  const Config config = config_of("[libraries]\n");
  EXPECT_TRUE(config.libraries.empty());
  EXPECT_EQ(config.standard, VhdlStandard::VHDL2008);
  EXPECT_EQ(config.severities, SeverityMap::defaults());
  EXPECT_EQ(config, Config{});
}

TEST(ParseConfig, ReadsLibrariesStandardAndLint) {
  // Keys the parser does not know, at top level or inside a library, are skipped without an error.
  // The folder "/project" is put before relative patterns and excludes alike, while "/abs/b.vhd"
  // stays as written.
  const Config config = config_of(R"(
standard = "93"
unknown_top_level = 1
[libraries.lib1]
files = ["a.vhd", "/abs/b.vhd"]
exclude = ["old/*.vhd"]
is_third_party = true
other = "ignored"
[libraries.workshop]
files = []
[lint]
unused = "error"
syntax_error = "hint"
related = false
internal = "info"
duplicate = true
)",
                                  "/project");
  EXPECT_EQ(config.standard, VhdlStandard::VHDL1993);
  ASSERT_EQ(config.libraries.size(), 2u);
  EXPECT_EQ(config.libraries.at("lib1"),
            library("lib1", {"/project/a.vhd", "/abs/b.vhd"}, {"/project/old/*.vhd"}, true));
  // A name that merely begins with the refused word is fine; an empty files array too.
  EXPECT_EQ(config.libraries.at("workshop"), library("workshop", {}));

  // Starts from the defaults and lists only what the lint table changes. `duplicate = true` keeps
  // the default severity, so it has no line here; `false` becomes `nullopt`, meaning the code is
  // switched off.
  SeverityMap expected;
  expected.set(ErrorCode::Unused, Severity::Error);
  expected.set(ErrorCode::SyntaxError, Severity::Hint);
  expected.set(ErrorCode::Related, std::nullopt);
  expected.set(ErrorCode::Internal, Severity::Info);
  EXPECT_EQ(config.severities, expected);
}

TEST(ParseConfig, FilesByStandardReplaceTheFilesUnderTheirEditions) {
  const Config config = config_of(R"(
[libraries.ieee]
files = ["ieee2008/*.vhdl"]
exclude = ["ieee2008/old.vhdl"]
[libraries.ieee.files_by_standard]
"93" = ["v93/*.vhdl", "/abs/math_*.vhdl"]
"2019" = []
[libraries.plain]
files = ["p.vhd"]
)",
                                  "/lib");
  const LibraryConfig& ieee = config.libraries.at("ieee");
  EXPECT_EQ(ieee.patterns_for(VhdlStandard::VHDL1993),
            (std::vector<std::string>{"/lib/v93/*.vhdl", "/abs/math_*.vhdl"}));
  // No list was given for 2008, so the lookup falls back to `files`.
  EXPECT_EQ(ieee.patterns_for(VhdlStandard::VHDL2008), std::vector<std::string>{"/lib/ieee2008/*.vhdl"});
  // An empty list is a list: under 2019 the library has no files.
  EXPECT_EQ(ieee.patterns_for(VhdlStandard::VHDL2019), std::vector<std::string>{});
  // The excludes form a single list for the library; an edition list replaces `files` but leaves
  // them alone.
  EXPECT_EQ(ieee.exclude_patterns, std::vector<std::string>{"/lib/ieee2008/old.vhdl"});
  // Without a `files_by_standard` table, `files` serves each edition.
  for (const VhdlStandard standard : {VhdlStandard::VHDL1993, VhdlStandard::VHDL2008, VhdlStandard::VHDL2019}) {
    EXPECT_EQ(config.libraries.at("plain").patterns_for(standard), std::vector<std::string>{"/lib/p.vhd"});
  }

  // A later definition replaces the library whole: the earlier edition lists do not survive it.
  Config running = config;
  MessageLog log;
  append_config(running, config_of("standard = \"1993\"\n[libraries.ieee]\nfiles = [\"mine.vhd\"]\n"), log);
  EXPECT_EQ(running.libraries.at("ieee").patterns_for(VhdlStandard::VHDL1993), std::vector<std::string>{"mine.vhd"});
}

// Calls the lint step directly on a parsed table. A code the table does not mention, such as
// `related`, also keeps its default.
TEST(ApplyLintTable, TrueKeepsTheDefaultFalseSwitchesOff) {
  const toml::table lint = toml::parse("unused = false\nduplicate = true\nmissing_in_sensitivity_list = true\n");
  auto severities = apply_lint_table(lint);
  ASSERT_TRUE(severities.ok());
  EXPECT_EQ(severities->get(ErrorCode::Unused), std::nullopt);
  EXPECT_EQ(severities->get(ErrorCode::Duplicate), Severity::Error);
  EXPECT_EQ(severities->get(ErrorCode::MissingInSensitivityList), Severity::Warning);
  EXPECT_EQ(severities->get(ErrorCode::Related), Severity::Hint);
}

TEST(ApplyLintTable, EveryCodeNameIsAKey) {
  // Walks the list of codes itself, so a newly added code whose configuration name is not accepted
  // as a key fails here without anyone extending the test.
  for (const ErrorCode code : all_error_codes()) {
    toml::table lint;
    lint.insert(error_code_config_name(code), "info");
    auto severities = apply_lint_table(lint);
    ASSERT_TRUE(severities.ok()) << error_code_config_name(code);
    EXPECT_EQ(severities->get(code), Severity::Info) << error_code_config_name(code);
  }
}

TEST(SubstitutePatternVariables, ReplacesVariablesAndJoinsFolders) {
  const ScopedEnv root("ZEVRIK_TEST_ROOT", "/src");
  // If the inserted value were scanned again, `%y%` in it would be taken for a variable named y.
  const ScopedEnv sub("ZEVRIK_TEST_SUB", "x%y%z");
  const ScopedEnv empty("ZEVRIK_TEST_EMPTY", "");
  const ScopedEnv unset("ZEVRIK_TEST_UNSET", std::nullopt);
  struct Case {
    std::string pattern;
    fs::path folder;
    std::string expected;
  };
  // Substitution comes before the folder is joined. "%ZEVRIK_TEST_ROOT%/a.vhd" first becomes
  // "/src/a.vhd", which is absolute, so "/cfg" is not put in front; joining first would have
  // treated the pattern as relative. An empty folder leaves a relative pattern relative, and a
  // variable set to the empty string is still a found variable.
  const std::vector<Case> cases = {
      {"%ZEVRIK_TEST_ROOT%/a.vhd", "/cfg", "/src/a.vhd"},
      {"pre_%ZEVRIK_TEST_ROOT%_post", "", "pre_/src_post"},
      // A value with percent signs is copied as it is, not scanned again.
      {"%ZEVRIK_TEST_SUB%/b.vhd", "", "x%y%z/b.vhd"},
      {"a%ZEVRIK_TEST_EMPTY%b", "", "ab"},
      {"rel/*.vhd", "/cfg/dir", "/cfg/dir/rel/*.vhd"},
      {"/abs/*.vhd", "/cfg", "/abs/*.vhd"},
      {"rel.vhd", "", "rel.vhd"},
      {"rel.vhd", "up/down", "up/down/rel.vhd"},
  };
  for (const Case& c : cases) {
    // Each pattern goes in alone, so the result must hold exactly one string and a failure points
    // to one case.
    toml::array patterns;
    patterns.push_back(c.pattern);
    auto result = substitute_pattern_variables(patterns, c.folder);
    ASSERT_TRUE(result.ok()) << c.pattern << ": " << result.error();
    EXPECT_EQ(*result, std::vector<std::string>{c.expected}) << c.pattern;
  }
}

TEST(SubstitutePatternVariables, ErrorTexts) {
  const ScopedEnv unset("ZEVRIK_TEST_UNSET", std::nullopt);
  // The single byte E9 is a letter in Latin-1, but in UTF-8 it opens a longer sequence, so at the
  // end of a value it is not valid text.
  const ScopedEnv latin1("ZEVRIK_TEST_LATIN1", "caf\xE9");
  const ScopedEnv with_equals("ZEVRIK_TEST_A", "=b");
  // Doubling the percent sign is not an escape: "a%%b" asks for a variable with an empty name. A
  // lone percent sign is an error wherever it stands, even as the last character.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"%ZEVRIK_TEST_UNSET%/a.vhd", "Variable 'ZEVRIK_TEST_UNSET' not found"},
      {"a%%b", "Variable '' not found"},
      {"a.vhd%", "Unterminated variable"},
      {"%ZEVRIK_TEST_UNSET", "Unterminated variable"},
      // A value that is not text counts as not found.
      {"%ZEVRIK_TEST_LATIN1%", "Variable 'ZEVRIK_TEST_LATIN1' not found"},
      // "ZEVRIK_TEST_A=b" is no variable name, although getenv would find "ZEVRIK_TEST_A".
      {"%ZEVRIK_TEST_A=b%", "Variable 'ZEVRIK_TEST_A=b' not found"},
  };
  for (const auto& [pattern, expected] : cases) {
    toml::array patterns;
    // A good pattern goes first to show that one bad entry fails the whole array and no partial
    // list is returned.
    patterns.push_back("fine.vhd");
    patterns.push_back(pattern);
    auto result = substitute_pattern_variables(patterns, "");
    ASSERT_FALSE(result.ok()) << pattern;
    EXPECT_EQ(result.error(), expected) << pattern;
  }
}

TEST(SubstitutePatternVariables, FolderThatIsNotText) {
  toml::array patterns;
  patterns.push_back("a.vhd");
  // The byte FF never occurs in UTF-8. The pattern itself is fine, so the error can arise only
  // once the folder is joined, and it therefore shows the joined path. The byte is written as an
  // escape, which keeps the message itself valid text.
  auto result = substitute_pattern_variables(patterns, fs::path("/x\xFFy"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Could not convert \"/x\\xFFy/a.vhd\" to string");
}

TEST(ReadConfigFile, JoinsPatternsToTheFilesFolder) {
  const TempFolder temp;
  // The file lies in a subfolder so that its own folder, which the patterns must be joined to,
  // differs from the temporary root and from the working directory.
  const fs::path file = temp.write("sub/project.toml", "[libraries.lib]\nfiles = [\"src/*.vhd\"]\n");
  auto config = read_config_file(file);
  ASSERT_TRUE(config.ok()) << config.error().describe();
  EXPECT_EQ(config->libraries.at("lib").patterns, std::vector<std::string>{(temp.root() / "sub/src/*.vhd").string()});
}

TEST(ReadConfigFile, Errors) {
  // Two kinds of failure are told apart: those from the system set `os_error`, those about the
  // content leave it empty. `describe()` adds the number in parentheses for the first kind, here
  // 2, while `message` stays without it.
  const TempFolder temp;
  auto missing = read_config_file(temp.root() / "missing.toml");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().os_error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(missing.error().message, "No such file or directory");
  EXPECT_EQ(missing.error().describe(), "No such file or directory (os error 2)");

  // On Linux a folder can be opened for reading and fails only at the first read, so an error must
  // be noticed there as well as on opening.
  auto folder = read_config_file(temp.root());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().os_error, std::errc::is_a_directory);

  // The bad byte sits in a TOML comment, yet the file is refused: the whole content has to be
  // valid UTF-8, not only the values.
  auto latin1 = read_config_file(temp.write("latin1.toml", "# caf\xE9\n[libraries]\n"));
  ASSERT_FALSE(latin1.ok());
  EXPECT_FALSE(latin1.error().os_error);
  EXPECT_EQ(latin1.error().message, "stream did not contain valid UTF-8");

  auto invalid = read_config_file(temp.write("invalid.toml", "[libraries.work]\nfiles = []\n"));
  ASSERT_FALSE(invalid.ok());
  EXPECT_FALSE(invalid.error().os_error);
  // The first 35 characters are enough to show that the parser's message comes through from its
  // very start; the long hint after it is checked in the parser's own test.
  EXPECT_EQ(invalid.error().describe().substr(0, 35), "The 'work' library is not a valid l");
}

TEST(AppendConfig, LaterLibrariesReplaceWholeAndSettingsComeFromTheLastFile) {
  // The running configuration differs from the defaults in both standard and severities, so the
  // merge below has something visible to reset.
  Config running;
  running.libraries.emplace("a", library("a", {"a1"}, {"x"}, true));
  running.libraries.emplace("b", library("b", {"b1"}));
  running.standard = VhdlStandard::VHDL1993;
  running.severities.set(ErrorCode::Unused, std::nullopt);

  Config later;
  later.libraries.emplace("c", library("c", {"c1"}));
  // Names neither excludes nor the third-party mark. The comparison further down shows that both
  // are gone from "a" afterwards and were not inherited from the earlier definition.
  later.libraries.emplace("a", library("a", {"a2"}));
  later.libraries.emplace("B", library("B", {"B1"}));

  MessageLog log;
  append_config(running, later, log);
  // One warning, for the one name present on both sides. "B" does not clash with "b", because
  // names are compared by case, so the merged map holds four libraries: a, b, B and c.
  EXPECT_EQ(log.lines, std::vector<std::string>{"warning: Re-defined library a"});
  ASSERT_EQ(running.libraries.size(), 4u);
  EXPECT_EQ(running.libraries.at("a"), library("a", {"a2"}));
  EXPECT_EQ(running.libraries.at("b"), library("b", {"b1"}));
  EXPECT_EQ(running.libraries.at("B"), library("B", {"B1"}));
  // The later file had neither standard nor lint: the defaults come back.
  EXPECT_EQ(running.standard, VhdlStandard::VHDL2008);
  EXPECT_EQ(running.severities, SeverityMap::defaults());
}

TEST(LoadExternalConfig, LoadedMessageThenMerge) {
  const TempFolder temp;
  const fs::path file = temp.write("user.toml", "standard = \"2019\"\n[libraries.a]\nfiles = [\"a.vhd\"]\n");
  Config running;
  running.libraries.emplace("a", library("a", {"old"}));
  MessageLog log;
  load_external_config(running, file, "HOME folder", log);
  // The order of the messages is part of the check: the file is announced as loaded before the
  // merge warns about what it replaces. The third argument of the call appears word for word in
  // the first message.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"log: Loaded HOME folder configuration file: " + file.string(),
                                                 "warning: Re-defined library a"}));
  EXPECT_EQ(running.standard, VhdlStandard::VHDL2019);
  EXPECT_EQ(running.libraries.at("a").patterns, std::vector<std::string>{(temp.root() / "a.vhd").string()});
}

TEST(LoadExternalConfig, ErrorMessageWithTrailingBlankLeavesConfigAlone) {
  const TempFolder temp;
  Config running;
  running.libraries.emplace("a", library("a", {"old"}));
  running.standard = VhdlStandard::VHDL1993;
  // Copy taken before the failing loads; comparing with it afterwards covers the whole
  // configuration and not just selected fields.
  const Config before = running;
  MessageLog log;
  // One load fails in the file system and the next in the content. The second file has a valid
  // `[libraries]` table and breaks only in the lint table, which shows that nothing is merged
  // until the whole file has been accepted.
  load_external_config(running, temp.root() / "missing.toml", "MORVANE_CONFIG", log);
  load_external_config(running, temp.write("bad.toml", "[libraries]\n[lint]\nunused = 2\n"), "Installation", log);
  // The system error appears without "(os error 2)", so the log uses `message` and not
  // `describe()`.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                "error: Error while loading MORVANE_CONFIG configuration file: No such file or directory ",
                "error: Error while loading Installation configuration file: severity must be a string or boolean "}));
  EXPECT_EQ(running, before);
}

TEST(FindInstalledLibraryConfig, FirstCandidateFolderThatHoldsTheFile) {
  const TempFolder temp;
  const fs::path program_folder = temp.root() / "a" / "bin";
  // The folder must really exist: the candidates are reached through ".." from it, and the system
  // resolves ".." only by way of an existing folder.
  fs::create_directories(program_folder);
  EXPECT_EQ(find_installed_library_config(program_folder), std::nullopt);

  // Only the second candidate, two folders up, holds it.
  temp.write("vhdl_libraries/morvane.toml", "[libraries]\n");
  // The path comes back with its ".." parts unresolved. `fs::path` compares element by element and
  // not by the file meant, so the expected value has to be spelled the same way.
  EXPECT_EQ(find_installed_library_config(program_folder),
            program_folder / "../../vhdl_libraries" / "morvane.toml");

  // A folder of that name without the file does not count; the file in the first does.
  fs::create_directories(temp.root() / "a/share/vhdl_libraries");
  // The file two folders up is still there, so this also shows that the nearer candidate wins when
  // both hold one.
  temp.write("a/vhdl_libraries/morvane.toml", "[libraries]\n");
  EXPECT_EQ(find_installed_library_config(program_folder), program_folder / "../vhdl_libraries" / "morvane.toml");
}

TEST(LoadExternalConfigs, InstalledThenHomeThenVariableInOrder) {
  const TempFolder temp;
  // Three libraries for three outcomes: `std` is defined again by the home file, `ieee` by the
  // file in the variable, and `kept` by neither.
  temp.write("lib/morvane.toml",
             "[libraries.std]\nfiles = [\"std.vhd\"]\n[libraries.ieee]\nfiles = []\n[libraries.kept]\nfiles = []\n");
  temp.write("home/.morvane.toml", "standard = \"1993\"\n[libraries.std]\nfiles = []\n");
  const fs::path extra = temp.write("extra.toml", "[libraries.ieee]\nfiles = [\"i.vhd\"]\n[lint]\nunused = false\n");
  // Both variables are set explicitly so that the settings of the account running the test cannot
  // leak into the result.
  const ScopedEnv home("HOME", (temp.root() / "home").string());
  const ScopedEnv variable("MORVANE_CONFIG", extra.string());

  Config running;
  MessageLog log;
  load_external_configs(running, log, temp.root() / "lib");
  const std::string root = temp.root().string();
  // Each file is merged before the next is loaded, so a warning stands directly after the message
  // of the file that caused it.
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "log: Loaded Installation configuration file: " + root + "/lib/morvane.toml",
                           "log: Loaded HOME folder configuration file: " + root + "/home/.morvane.toml",
                           "warning: Re-defined library std",
                           "log: Loaded MORVANE_CONFIG configuration file: " + extra.string(),
                           "warning: Re-defined library ieee",
                       }));
  // The home file gives `std` an empty list, and that empty list wins over the installed
  // "std.vhd": a redefinition is not a merge of patterns.
  EXPECT_EQ(running.libraries.at("std").patterns, std::vector<std::string>{});
  EXPECT_EQ(running.libraries.at("ieee").patterns, std::vector<std::string>{root + "/i.vhd"});
  // Only a library that no later file defined again is still the installed one.
  EXPECT_TRUE(running.libraries.at("kept").is_installed);
  EXPECT_FALSE(running.libraries.at("std").is_installed);
  EXPECT_FALSE(running.libraries.at("ieee").is_installed);
  // The variable's file came last and had no standard: 2008 again.
  EXPECT_EQ(running.standard, VhdlStandard::VHDL2008);
  // Severities come from the last file too, and that one switched `unused` off.
  EXPECT_EQ(running.severities.get(ErrorCode::Unused), std::nullopt);
}

TEST(LoadExternalConfigs, MissingFilesGiveOnlyTheirOwnMessages) {
  const TempFolder temp;
  // This folder is never created, so HOME is set but leads to no file.
  const ScopedEnv home("HOME", (temp.root() / "nohome").string());
  const ScopedEnv variable("MORVANE_CONFIG", std::nullopt);
  Config running;
  MessageLog log;
  // A libraries folder without the file is a loading error, not the end of the run; a home
  // folder without the per-user file and an unset variable say nothing.
  load_external_configs(running, log, temp.root());
  EXPECT_EQ(log.lines, std::vector<std::string>{"error: Error while loading Installation configuration file: No "
                                                "such file or directory "});
  // The failed load left the configuration at its defaults, which also lets the second half reuse
  // `running` without any redefinition warnings.
  EXPECT_EQ(running, Config{});

  // A file named by the variable was asked for, so its absence is reported, unlike that of the
  // per-user file. This object is declared after `variable` and is therefore destroyed before it.
  const ScopedEnv missing("MORVANE_CONFIG", (temp.root() / "none.toml").string());
  // Cleared so that the next comparison sees the messages of the second run alone.
  log.lines.clear();
  temp.write("morvane.toml", "[libraries]\n");
  load_external_configs(running, log, temp.root());
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                "log: Loaded Installation configuration file: " + (temp.root() / "morvane.toml").string(),
                "error: Error while loading MORVANE_CONFIG configuration file: No such file or directory "}));
}

TEST(HomeDir, FromHomeElseFromThePasswordDatabase) {
  {
    // The inner block ends this setting of HOME before the next one begins.
    const ScopedEnv home("HOME", "/some/where");
    EXPECT_EQ(home_dir(), fs::path("/some/where"));
  }
  const ScopedEnv home("HOME", std::nullopt);
  // The expected folder is read from the same database, so the test works under whichever account
  // runs it.
  const passwd* entry = ::getpwuid(::getuid());
  // An account may have no entry, or one with a missing or empty folder, as can happen in
  // containers; then there is no home. The order of the tests matters, since each guards the
  // pointer that the next one follows.
  if (entry == nullptr || entry->pw_dir == nullptr || *entry->pw_dir == '\0') {
    EXPECT_EQ(home_dir(), std::nullopt);
  } else {
    EXPECT_EQ(home_dir(), fs::path(entry->pw_dir));
  }
}

}  // namespace
}  // namespace zevrik

/// @file project_test.cpp
/// @brief The project: pattern expansion into files, one parse per file however many
/// libraries list it, unreadable files, filing with empty libraries, the order of the
/// diagnostics, the standard libraries, the lints, and output that does not depend on the thread count.
#include "project/project.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "analysis/fixture_standard.h"

namespace zevrik {
namespace {

namespace fs = std::filesystem;

class MessageList final : public MessageHandler {
 public:
  void push(Message message) override { messages.push_back(std::move(message)); }
  std::vector<Message> messages;
};

class ProjectTest : public ::testing::Test {
 protected:
  fs::path dir;
  MessageList messages;

  void SetUp() override {
    static std::atomic<int> counter{0};
    dir = fs::temp_directory_path() / ("zevrik-project-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& name, const std::string& text) {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name) << text;
  }

  LibraryConfig library(std::string name, std::vector<std::string> patterns) {
    LibraryConfig config;
    config.name = std::move(name);
    for (const std::string& pattern : patterns) config.patterns.push_back((dir / pattern).string());
    return config;
  }

  Config config_of(std::vector<LibraryConfig> libraries) {
    Config config;
    for (LibraryConfig& l : libraries) config.libraries.emplace(l.name, std::move(l));
    return config;
  }

  Symbol sym(const Project& project, std::string_view name) { return project.parser().symbols->insert(name); }

  // Every library but `lib` installed and third-party, as the installed configuration files them.
  Project with_installed_libraries(std::vector<LibraryConfig> libraries) {
    for (LibraryConfig& installed : libraries) {
      installed.is_installed = installed.name != "lib";
      installed.is_third_party = installed.is_installed;
    }
    return Project::from_config(config_of(std::move(libraries)), messages);
  }

  // The files parsed, relative to the test folder, in the project's order.
  std::vector<std::string> parsed_files(const Project& project) const {
    std::vector<std::string> parsed;
    for (const auto& [path, file] : project.project_files()) {
      parsed.push_back(fs::relative(path.to_string(), dir).string());
    }
    return parsed;
  }

  static std::vector<std::string> messages_of(const std::vector<Diagnostic>& diagnostics) {
    std::vector<std::string> out;
    for (const Diagnostic& d : diagnostics) out.push_back(d.message);
    return out;
  }
};

TEST_F(ProjectTest, AFileListedByTwoLibrariesIsParsedOnceAndFiledInBoth) {
  write("src/shared.vhd", "entity e is\nend entity\nentity e is end entity;\n");
  Project project = Project::from_config(
      config_of({library("one", {"src/*.vhd"}), library("two", {"src/./shared.vhd", "src//shared.vhd"})}), messages);

  ASSERT_EQ(project.project_files().size(), 1u);
  const ProjectFile& file = project.project_files().begin()->second;
  EXPECT_EQ(file.library_names, (std::vector<Symbol>{sym(project, "one"), sym(project, "two")}));
  EXPECT_EQ(file.parse_diagnostics.size(), 1u);

  // The parse error once; then each library's own copy gives its own duplicate.
  EXPECT_EQ(messages_of(project.analyze()),
            (std::vector<std::string>{"Expected ';'",
                                      "A primary unit has already been declared with name 'e' in library 'one'",
                                      "A primary unit has already been declared with name 'e' in library 'two'"}));
  const UnitKey key = UnitKey::primary(sym(project, "e"));
  const LibraryUnit* in_one = project.root().get_library(sym(project, "one"))->get_unit(key);
  const LibraryUnit* in_two = project.root().get_library(sym(project, "two"))->get_unit(key);
  ASSERT_NE(in_one, nullptr);
  ASSERT_NE(in_two, nullptr);
  EXPECT_NE(in_one->arena_id(), in_two->arena_id());
  EXPECT_EQ(in_one->ident_pos(), in_two->ident_pos());
  EXPECT_EQ(in_one->tokens().size(), in_two->tokens().size());
  EXPECT_TRUE(messages.messages.empty());
}

// A checking run keeps only the places of a parsed file's tokens: positions must still be
// right, and the names after `group` and a nested `package` still known.
TEST_F(ProjectTest, ParsedUnitsKeepTheirTokenPlacesOnly) {
  write("src/a.vhd",
        "package p is\n"
        "  package inner is\n"
        "  end package;\n"
        "end package;\n"
        "entity e is\n"
        "end entity;\n"
        "architecture a of e is\n"
        "  signal s : inner;\n"
        "  signal t : nowhere;\n"
        "begin\n"
        "end architecture;\n");
  Project project = Project::from_config(config_of({library("lib", {"src/a.vhd"})}), messages);
  const std::vector<Diagnostic> diagnostics = project.analyze();
  ASSERT_EQ(messages_of(diagnostics), (std::vector<std::string>{"No declaration of 'nowhere'"}));
  EXPECT_EQ(diagnostics[0].pos.range, (Range{{8, 13}, {8, 20}}));
  const LibraryUnit* entity = project.root().get_library(sym(project, "lib"))->get_unit(UnitKey::primary(sym(project, "e")));
  ASSERT_NE(entity, nullptr);
  EXPECT_TRUE(entity->tokens().holds_places_only());
  EXPECT_EQ(entity->ident_pos().range, (Range{{4, 7}, {4, 8}}));
}

// A place holds characters up to 65535: a file with a token beyond that keeps its tokens
// whole, and its positions stay right.
TEST_F(ProjectTest, AFileWithAVeryLongLineKeepsItsTokensAndTheirPositions) {
  const std::string padding(70000, ' ');
  write("src/a.vhd", "entity e is\nend entity;\narchitecture a of e is\n" + padding +
                         "signal t : nowhere;\nbegin\nend architecture;\n");
  Project project = Project::from_config(config_of({library("lib", {"src/a.vhd"})}), messages);
  const std::vector<Diagnostic> diagnostics = project.analyze();
  ASSERT_EQ(messages_of(diagnostics), (std::vector<std::string>{"No declaration of 'nowhere'"}));
  EXPECT_EQ(diagnostics[0].pos.range, (Range{{3, 70011}, {3, 70018}}));
  const LibraryUnit* entity = project.root().get_library(sym(project, "lib"))->get_unit(UnitKey::primary(sym(project, "e")));
  ASSERT_NE(entity, nullptr);
  EXPECT_FALSE(entity->tokens().holds_places_only());
}

TEST_F(ProjectTest, ALibraryWithoutFilesExistsAfterTheAnalysis) {
  write("src/a.vhd", "entity a is end;");
  Project project =
      Project::from_config(config_of({library("full", {"src/a.vhd"}), library("hollow", {"none/*.vhd"})}), messages);
  EXPECT_EQ(project.empty_libraries(), (std::vector<Symbol>{sym(project, "hollow")}));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].message_type, MessageType::Warning);

  EXPECT_EQ(project.root().get_library(sym(project, "hollow")), nullptr);
  EXPECT_TRUE(project.analyze().empty());
  const Library* hollow = project.root().get_library(sym(project, "hollow"));
  ASSERT_NE(hollow, nullptr);
  EXPECT_EQ(hollow->units().size(), 0u);
}

// Every way a file is read (parsed up front, scanned and parsed on use, an installed file's
// header scan) gives the same message for a folder, and for a FIFO without waiting for a writer.
TEST_F(ProjectTest, AFileThatCannotBeReadGivesOneMessageAndTheRunGoesOn) {
  struct Case {
    const char* what;
    bool fifo;
    bool installed;
    FileParse parse;
    const char* error;
  };
  const Case cases[] = {
      {"folder, parsed up front", false, false, FileParse::UpFront, "Is a directory"},
      {"folder, parsed on use", false, false, FileParse::OnDemand, "Is a directory"},
      {"folder, installed", false, true, FileParse::OnDemand, "Is a directory"},
      {"fifo, parsed up front", true, false, FileParse::UpFront, "Invalid argument"},
      {"fifo, parsed on use", true, false, FileParse::OnDemand, "Invalid argument"},
      {"fifo, installed", true, true, FileParse::OnDemand, "Invalid argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "src");
    messages.messages.clear();
    write("src/good.vhd", "entity good is end;");
    const fs::path bad = dir / "src" / "bad.vhd";
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(bad.c_str(), 0600), 0);
    } else {
      fs::create_directories(bad);
    }
    LibraryConfig lib = library("lib", {"src/good.vhd"});
    LibraryConfig other = library("other", {"src/bad.vhd"});
    other.is_installed = c.installed;
    other.is_third_party = c.installed;
    std::unique_ptr<Project> project =
        Project::boxed_from_config(config_of({std::move(lib), std::move(other)}), messages, c.parse);

    const Message expected =
        Message::error(std::string(c.error) + " (In file " + FilePath::create(bad.string()).to_string() + ")");
    EXPECT_EQ(messages.messages, std::vector<Message>{expected});
    EXPECT_EQ(project->project_files().size(), 1u);
    EXPECT_TRUE(project->analyze().empty());
    EXPECT_EQ(project->root().get_library(sym(*project, "lib"))->units().size(), 1u);
  }
}

TEST_F(ProjectTest, ParseDiagnosticsComeFirstAndBrokenFilesStillFileTheirUnits) {
  write("a.vhd", "entity twice is end;\n");
  write("b.vhd", "entity twice is end;\narchitecture rtl of twice is\nbegin\nend architecture\n");
  Project project = Project::from_config(config_of({library("lib", {"*.vhd"})}), messages);

  const std::vector<Diagnostic> diagnostics = project.analyze();
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].code, ErrorCode::SyntaxError);
  EXPECT_EQ(diagnostics[1].code, ErrorCode::Duplicate);
  const Library& library = *project.root().get_library(sym(project, "lib"));
  EXPECT_NE(library.get_unit(UnitKey::secondary(sym(project, "twice"), sym(project, "rtl"))), nullptr);

  // A second analysis files nothing again but reports everything again.
  EXPECT_EQ(messages_of(project.analyze()), messages_of(diagnostics));
  EXPECT_EQ(library.units().size(), 2u);
  EXPECT_EQ(library.duplicates().size(), 1u);
}

// The files of installed libraries are parsed only when the project's files can reach a unit
// of theirs, by name or through `. all`, directly or through another installed file; a
// possible duplicate is parsed in any case, since it is reported whether used or not.
TEST_F(ProjectTest, AnInstalledFileIsParsedOnlyWhenAUnitOfItCanBeNeeded) {
  write("std/standard.vhd", "package standard is end;");
  write("std/unused.vhd", "package unused_std is end;");
  write("vendor/used.vhd", "use work.helper.all;\npackage used_pkg is end;");
  // The body completes the deferred constant: left unparsed, as no unit can depend on it.
  write("vendor/helper.vhd", "package HELPER is type t is (a); constant k : t; end;");
  write("vendor/helper_body.vhd", "package body helper is constant k : t := a; end;");
  write("vendor/unused.vhd", "package unused_pkg is constant c : integer := nowhere; end;");
  write("vendor/broken.vhd", "package broken_pkg is constant c : integer := ; end;");
  write("vendor/twice_a.vhd", "entity twice is end;");
  write("vendor/twice_b.vhd", "entity twice is end;");
  write("whole/a.vhd", "package whole_a is end;");
  write("whole/b.vhd", "package whole_b is end;");
  write("src/top.vhd", "library vendor, whole; use vendor.USED_PKG.all; use whole.all; entity top is end;");
  std::vector<LibraryConfig> libraries = {library("std", {"std/*.vhd"}), library("vendor", {"vendor/*.vhd"}),
                                          library("whole", {"whole/*.vhd"}), library("lib", {"src/*.vhd"})};
  Project project = with_installed_libraries(std::move(libraries));
  EXPECT_TRUE(messages.messages.empty());

  EXPECT_EQ(parsed_files(project),
            (std::vector<std::string>{"src/top.vhd", "std/standard.vhd", "vendor/helper.vhd",
                                              "vendor/twice_a.vhd", "vendor/twice_b.vhd",
                                              "vendor/used.vhd", "whole/a.vhd", "whole/b.vhd"}));
  // Unused installed units report nothing, as when every file was parsed; the duplicate is reported.
  EXPECT_EQ(messages_of(project.analyze()),
            (std::vector<std::string>{"A primary unit has already been declared with name 'twice' in library 'vendor'"}));
  EXPECT_NE(project.root().get_library(sym(project, "vendor")), nullptr);
}

// A file of package bodies only is needed only for a key another file holds too; its words,
// which the scan leaves, then reach further files all the same.
TEST_F(ProjectTest, AFileOfBodiesOnlyNeededForADuplicateReachesWhatItsWordsName) {
  write("std/standard.vhd", "package standard is end;");
  write("vendor/dup_a.vhd", "use work.reached_pkg.all;\npackage body dup is end;");
  write("vendor/dup_b.vhd", "package body dup is end;");
  write("vendor/reached.vhd", "package reached_pkg is end;");
  write("vendor/alone.vhd", "use work.unreached_pkg.all;\npackage body alone is end;");
  write("vendor/unreached.vhd", "package unreached_pkg is end;");
  write("src/top.vhd", "entity top is end;");
  std::vector<LibraryConfig> libraries = {library("std", {"std/*.vhd"}), library("vendor", {"vendor/*.vhd"}),
                                          library("lib", {"src/*.vhd"})};
  Project project = with_installed_libraries(std::move(libraries));
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(parsed_files(project),
            (std::vector<std::string>{"src/top.vhd", "std/standard.vhd", "vendor/dup_a.vhd",
                                              "vendor/dup_b.vhd", "vendor/reached.vhd"}));
}

TEST_F(ProjectTest, EachLibraryTakesTheFilesOfTheEditionInForce) {
  write("v08.vhd", "entity e08 is end;");
  write("v93.vhd", "entity e93 is end;");
  LibraryConfig lib = library("lib", {"v08.vhd"});
  lib.patterns_by_standard[VhdlStandard::VHDL1993] = {(dir / "v93.vhd").string()};
  const std::vector<std::pair<VhdlStandard, std::string>> cases = {
      {VhdlStandard::VHDL1993, "v93.vhd"}, {VhdlStandard::VHDL2008, "v08.vhd"}, {VhdlStandard::VHDL2019, "v08.vhd"}};
  for (const auto& [standard, file] : cases) {
    Config config = config_of({lib});
    config.standard = standard;
    Project project = Project::from_config(std::move(config), messages);
    ASSERT_EQ(project.project_files().size(), 1u) << file;
    EXPECT_EQ(project.project_files().begin()->first, FilePath::create((dir / file).string()));
  }
  EXPECT_TRUE(messages.messages.empty());
}

// No fixture: the dying child must leave no temporary folder behind.
TEST(ProjectLibraryNames, ALibraryNameThatIsNotLatin1EndsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Config config;
  config.libraries.emplace("lib\xe2\x82\xac", LibraryConfig{"lib\xe2\x82\xac", {"*.vhd"}, {}, false});
  MessageList messages;
  EXPECT_EXIT(Project::from_config(config, messages), ::testing::ExitedWithCode(101),
              "Library name not latin-1 encoded: ");
}

TEST(ProjectStandardLibraries, TheInstalledStdAndIeeeSourcesGiveNoDiagnostic) {
  Config config;
  LibraryConfig std_library{"std", {std::string(ZEVRIK_SOURCE_DIR) + "/vhdl_libraries/std/*.vhd"}, {}, true};
  LibraryConfig ieee{"ieee", {"/usr/lib/ghdl/src/ieee2008/*.vhdl"}, {}, true};
  config.libraries.emplace("std", std_library);
  config.libraries.emplace("ieee", ieee);
  MessageList messages;
  Project project = Project::from_config(config, messages);

  EXPECT_TRUE(messages.messages.empty());
  EXPECT_GE(project.project_files().size(), 20u);
  const std::vector<Diagnostic> diagnostics = project.analyze();
  EXPECT_TRUE(diagnostics.empty()) << diagnostics.front().show(SeverityMap()).value_or("");
  const Library& ieee_library = *project.root().get_library(project.parser().symbols->insert("ieee"));
  EXPECT_NE(ieee_library.get_primary_unit(project.parser().symbols->insert("std_logic_1164")), nullptr);
  EXPECT_NE(ieee_library.get_primary_unit(project.parser().symbols->insert("numeric_std")), nullptr);
  EXPECT_NE(project.root().get_unit(UnitId{project.parser().symbols->insert("std"), PrimaryKind::Package,
                                           UnitKey::primary(project.parser().symbols->insert("standard"))}),
            nullptr);
}

// The shipped installed-library file: under each edition its own IEEE sources, none of them
// with a diagnostic (the 2008 context declarations do not parse as 1993).
TEST(ProjectStandardLibraries, TheShippedFileGivesEachEditionItsOwnStdAndIeeeSources) {
  auto shipped = read_config_file(fs::path(ZEVRIK_SOURCE_DIR) / "vhdl_libraries/morvane.toml");
  ASSERT_TRUE(shipped.ok()) << shipped.error().describe();
  struct Case {
    VhdlStandard standard;
    std::vector<std::string> ieee_prefixes;
    std::string std_folder;
  };
  const std::string synopsys = "/usr/lib/ghdl/src/synopsys/";
  const std::vector<Case> cases = {
      {VhdlStandard::VHDL1993, {"/usr/lib/ghdl/src/ieee/v93/", "/usr/lib/ghdl/src/ieee/math_", synopsys}, "std/1993"},
      {VhdlStandard::VHDL2008, {"/usr/lib/ghdl/src/ieee2008/", synopsys}, "std"},
      {VhdlStandard::VHDL2019, {"/usr/lib/ghdl/src/ieee2008/", synopsys}, "std/2019"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.standard));
    Config config = *shipped;
    config.standard = c.standard;
    MessageList messages;
    Project project = Project::from_config(std::move(config), messages);
    EXPECT_TRUE(messages.messages.empty());

    const Symbol ieee = project.parser().symbols->insert("ieee");
    const Symbol std_sym = project.parser().symbols->insert("std");
    std::size_t ieee_files = 0;
    std::size_t std_files = 0;
    for (const auto& [path, file] : project.project_files()) {
      if (file.library_names == std::vector<Symbol>{std_sym}) {
        ++std_files;
        EXPECT_EQ(fs::path(path.to_string()).parent_path().lexically_normal(),
                  (fs::path(ZEVRIK_SOURCE_DIR) / "vhdl_libraries" / c.std_folder).lexically_normal());
      }
      if (file.library_names != std::vector<Symbol>{ieee}) continue;
      ++ieee_files;
      const std::string text = path.to_string();
      EXPECT_TRUE(std::any_of(c.ieee_prefixes.begin(), c.ieee_prefixes.end(),
                              [&](const std::string& prefix) { return text.starts_with(prefix); }))
          << text;
    }
    EXPECT_GE(ieee_files, 10u);
    EXPECT_EQ(std_files, c.standard == VhdlStandard::VHDL1993 ? 2u : 3u);

    const std::vector<Diagnostic> diagnostics = project.analyze();
    EXPECT_TRUE(diagnostics.empty()) << diagnostics.front().show(SeverityMap()).value_or("");
    const Library& ieee_library = *project.root().get_library(ieee);
    for (const char* unit : {"std_logic_1164", "numeric_std", "numeric_bit", "math_real", "math_complex",
                             "std_logic_arith", "std_logic_unsigned", "std_logic_signed", "std_logic_misc",
                             "std_logic_textio"}) {
      EXPECT_NE(ieee_library.get_primary_unit(project.parser().symbols->insert(unit)), nullptr) << unit;
    }
  }
}

// Many files in several libraries, with errors, duplicates across files and a shared file:
// the printed report must not depend on which thread parsed what, nor on whether files were
// parsed up front or filed from their scans (their parses then begun ahead on idle threads),
// nor on which needed installed files the project's files reach.
TEST_F(ProjectTest, TheReportIsTheSameWithAnyThreadCountAndInEveryRun) {
  std::vector<LibraryConfig> libraries;
  for (int l = 0; l < 4; ++l) {
    const std::string name = "lib" + std::to_string(l);
    for (int f = 0; f < 12; ++f) {
      const std::string unit = "u" + std::to_string(f % 7);  // repeated names make duplicates
      write(name + "/f" + std::to_string(f) + ".vhd",
            "library ieee;\nuse ieee.std_logic_1164.all;\nentity " + unit + " is\n  port (a : in std_logic)\n" +
                "end entity;\narchitecture rtl of " + unit + " is\nbegin\n  b <= a\nend architecture;\n" +
                (f % 3 == 0 ? "package Pk" + std::to_string(f) + " is\nend package;\n" : ""));
    }
    libraries.push_back(library(name, {name + "/*.vhd", "shared/*.vhd"}));
  }
  write("shared/common.vhd", "package common is\n  constant c : integer := 1 +;\nend package;\n");
  // No unit for a scan to file: parsed where it is read.
  write("lib0/nothing.vhd", "-- no unit here\n");
  // Long enough for its parse to begin ahead when filed from its scan.
  std::string long_package = "package long_one is\n";
  for (int k = 0; k < 400; ++k) long_package += "  constant c" + std::to_string(k) + " : integer := " + std::to_string(k) + ";\n";
  write("lib1/long.vhd", long_package + "  constant bad : integer := ;\nend package;\n");
  // Installed: a file of two packages, one reached only through another file, and a broken one.
  write("vendor/used.vhd", "package used_pkg is\n  constant k : integer := 2;\nend package;\npackage other_pkg is\nend;\n");
  write("vendor/reached.vhd", "use work.used_pkg.all;\npackage reached_pkg is\n  constant j : integer := k;\nend package;\n");
  write("vendor/broken.vhd", "package broken_pkg is\n  constant b : integer := ;\nend package;\n");
  write("lib2/uses_vendor.vhd", "library vendor;\nuse vendor.reached_pkg.all;\nuse vendor.broken_pkg.all;\n"
                                "entity uses_vendor is\nend entity;\n");
  libraries.push_back(library("vendor", {"vendor/*.vhd"}));
  libraries.back().is_installed = true;
  libraries.back().is_third_party = true;
  libraries.push_back(library("ieee", {}));
  libraries.back().patterns.push_back("/usr/lib/ghdl/src/ieee2008/numeric_std*.vhdl");
  libraries.back().patterns.push_back("/usr/lib/ghdl/src/ieee2008/std_logic_1164*.vhdl");

  auto report = [&](std::size_t threads, FileParse parse = FileParse::UpFront) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    MessageList run_messages;
    std::unique_ptr<Project> project = Project::boxed_from_config(config_of(libraries), run_messages, parse);
    std::string text;
    for (const Diagnostic& d : project->analyze()) text += d.show(SeverityMap()).value_or("") + "\n";
    EXPECT_FALSE(project->filing_disagreed());
    return text;
  };
  const std::string one = report(1);
  EXPECT_NE(one.find("Duplicate architecture 'rtl' of entity 'u0'"), std::string::npos);
  EXPECT_NE(one.find("Expected ';'"), std::string::npos);
  EXPECT_NE(one.find("broken.vhd"), std::string::npos);
  EXPECT_EQ(report(8), one);
  EXPECT_EQ(report(1, FileParse::OnDemand), one);
  for (int run = 0; run < 20; ++run) {
    ASSERT_EQ(report(8), one) << "run " << run;
    ASSERT_EQ(report(8, FileParse::OnDemand), one) << "run " << run;
  }
}

// A file whose parse gives other units than its scan filed voids the run filed from scans; the
// run parsed up front that follows, from the configuration the first project kept, gives the
// report a project parsed up front gives, and the messages of the patterns only once.
TEST_F(ProjectTest, ARunWhoseFilingDisagreesIsRunAgainParsedUpFront) {
  write("lib/a.vhd", "entity a is\nend entity;\narchitecture rtl of a is\nbegin\nend architecture;\n");
  // A word at file level that starts no unit: the parse keeps none of the units the scan saw.
  write("lib/b.vhd", "package p is end package p;\nbegin\nentity e is end;\n");
  const auto config = [&] { return config_of({library("lib", {"lib/*.vhd", "lib/missing.vhd"})}); };
  for (std::size_t threads : {1, 8}) {
    SCOPED_TRACE(threads);
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    MessageList up_front_messages;
    Project up_front = Project::from_config(config(), up_front_messages);
    up_front.enable_lints();
    const std::vector<std::string> expected = messages_of(up_front.analyze());
    ASSERT_FALSE(expected.empty());

    MessageList run_messages;
    const std::vector<std::string> got = messages_of(analyze_configured_project(config(), run_messages));
    EXPECT_EQ(got, expected);
    ASSERT_EQ(run_messages.messages.size(), 1u);
    EXPECT_NE(run_messages.messages[0].message.find("missing.vhd"), std::string::npos);
  }
}

// The same through the program itself, byte for byte on standard output, with `-p`.
TEST_F(ProjectTest, TheProgramPrintsTheSameReportWithAnyThreadCount) {
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "zevrik";
  if (!fs::exists(program)) GTEST_SKIP() << "no zevrik program beside the tests";
  for (int f = 0; f < 30; ++f) {
    write("src/f" + std::to_string(f) + ".vhd",
          "entity e" + std::to_string(f % 9) + " is\n  port (a : in bit)\nend entity;\n");
  }
  write("morvane.toml", "[libraries.ieee]\nfiles = [\"/usr/lib/ghdl/src/ieee2008/numeric_*.vhdl\"]\n");
  write("project.toml", "[libraries.one]\nfiles = [\"src/*.vhd\"]\n[libraries.two]\nfiles = [\"src/f1*.vhd\"]\n");

  auto run = [&](int threads) {
    const std::string command = "cd '" + dir.string() + "' && env -u MORVANE_CONFIG HOME='" + dir.string() + "' '" +
                                program.string() + "' -l . -p " + std::to_string(threads) + " -c project.toml";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 1 << 8) << "exit status 1: the sources hold syntax errors";
    return out;
  };
  const std::string one = run(1);
  EXPECT_NE(one.find("Found "), std::string::npos);
  EXPECT_EQ(run(8), one);
  for (int n = 0; n < 20; ++n) ASSERT_EQ(run(8), one) << "run " << n;
}

TEST_F(ProjectTest, LintFindingsFollowTheAnalysisUnusedFirstAndComeAgainInEveryRun) {
  write("e.vhd", R"(entity e is
end entity;
architecture a of e is
  signal idle, spare, x, y : bit;
begin
  process (x)
  begin
    y <= x and idle;
  end process;
  missing : entity work.nowhere;
end architecture;
)");
  write("std/standard.vhd", std::string(kFixtureStandard));
  Project project =
      Project::from_config(config_of({library("lib", {"e.vhd"}), library("std", {"std/*.vhd"})}), messages);
  project.enable_lints();
  const std::vector<Diagnostic> first = project.analyze();
  std::vector<ErrorCode> codes;
  for (const Diagnostic& d : first) codes.push_back(d.code);
  EXPECT_EQ(codes, (std::vector<ErrorCode>{ErrorCode::Unresolved, ErrorCode::Unused,
                                           ErrorCode::MissingInSensitivityList}));
  EXPECT_EQ(messages_of(project.analyze()), messages_of(first));
}

// A checking run frees each unit's tree once it is analysed and linted: the units that use
// it (a whole library, a package by name, an architecture by name) and the lints must find
// what they find in a project that keeps its trees, with any thread count.
TEST_F(ProjectTest, FreeingTreesOnceLintedChangesNoFinding) {
  write("base.vhd", R"(package pkg is
  constant width : natural := 4;
  function twice(x : natural) return natural;
end package;
package body pkg is
  function twice(x : natural) return natural is
    variable spare : natural;
  begin
    return 2 * x;
  end function;
end package body;
entity leaf is
  port (a, b : in bit; y : out bit);
end entity;
architecture rtl of leaf is
  signal idle : bit;
begin
  process (a)
  begin
    y <= a and b;
  end process;
end architecture;
)");
  write("top.vhd", R"(library base;
use base.all;
use base.pkg.all;
entity top is
end entity;
architecture rtl of top is
  signal a, b, y : bit;
  constant n : natural := twice(pkg.width);
begin
  u : entity base.leaf(rtl) port map (a => a, b => b, y => y);
end architecture;
)");
  write("std/standard.vhd", std::string(kFixtureStandard));
  const auto run = [&](TreeLifetime lifetime, std::size_t threads, bool& tree_freed) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    Project project = Project::from_config(
        config_of({library("base", {"base.vhd"}), library("top", {"top.vhd"}), library("std", {"std/*.vhd"})}),
        messages);
    project.enable_lints();
    project.set_tree_lifetime(lifetime);
    std::string text;
    for (const Diagnostic& d : project.analyze()) text += d.show(SeverityMap()).value_or("") + "\n";
    const Library* base = project.root().get_library(sym(project, "base"));
    const LibraryUnit* leaf = base->get_primary_unit(sym(project, "leaf"));
    tree_freed = !leaf->lock().read().unit().ident().decl.get().has_value();
    return text;
  };
  bool freed = false;
  const std::string kept = run(TreeLifetime::Keep, 1, freed);
  EXPECT_FALSE(freed);
  for (const char* finding :
       {"Unused declaration of variable 'spare'", "Unused declaration of signal 'idle'",
        "The signal 'b' is not read in the sensitivity list", "Unused declaration of constant 'n'"}) {
    EXPECT_NE(kept.find(finding), std::string::npos) << finding;
  }
  EXPECT_EQ(kept.find("No primary unit"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("No architecture"), std::string::npos) << kept;
  for (std::size_t threads : {1, 8}) {
    EXPECT_EQ(run(TreeLifetime::FreeOnceLinted, threads, freed), kept) << threads << " threads";
    EXPECT_TRUE(freed);
  }
}

// The shipped std and the IEEE 2008 sources checked as the user's own: a package declaration
// offers its items to every user, so the unused declarations found all stand in bodies.
TEST(ProjectStandardLibraries, UserIeeeSourcesReportNothingUnusedInPackageDeclarations) {
  Config config;
  config.libraries.emplace(
      "std", LibraryConfig{"std", {std::string(ZEVRIK_SOURCE_DIR) + "/vhdl_libraries/std/*.vhd"}, {}, false});
  config.libraries.emplace("ieee", LibraryConfig{"ieee", {"/usr/lib/ghdl/src/ieee2008/*.vhdl"}, {}, false});
  MessageList messages;
  Project project = Project::from_config(config, messages);
  project.enable_lints();
  const std::vector<Diagnostic> diagnostics = project.analyze();
  for (const Diagnostic& d : diagnostics) {
    ASSERT_EQ(d.code, ErrorCode::Unused) << d.show(SeverityMap()).value_or("");
    EXPECT_TRUE(d.pos.source.file_name().ends_with("-body.vhdl")) << d.show(SeverityMap()).value_or("");
  }
}

}  // namespace
}  // namespace zevrik

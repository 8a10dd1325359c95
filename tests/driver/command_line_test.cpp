/// @file command_line_test.cpp
/// @brief Command lines to arguments or early exits, the mode choice, the printing of
/// diagnostics and the configuration of the analysis mode.
#include "driver/command_line.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace zevrik {
namespace {

namespace fs = std::filesystem;
using test_support::MessageLog;
using test_support::ScopedEnv;
using test_support::TempFolder;

// Follows a command line from its words to its effect. parse_command_line yields either Args or an
// early exit that carries a status and the text for each output stream; choose_mode then picks a
// mode from the Args, and run_mode carries it out. The tests build filled Args through args_of,
// whose arguments are in the order threads, libraries, config, format, with an empty optional for
// an option not given. Printed text is captured from standard output, while configuration messages
// are collected in a MessageLog and compared as a whole list.
Args args_of(std::optional<std::size_t> threads, std::optional<std::string> libraries,
             std::optional<std::string> config, std::optional<std::string> format) {
  return Args{threads, std::move(libraries), std::move(config), std::move(format)};
}

TEST(ParseCommandLine, Options) {
  // The thread count may be any 64-bit unsigned value: 0 is passed on as given, and
  // 18446744073709551615 is 2^64 - 1, the largest that fits. The last row has the values attached
  // to short options, so -cfoo.toml gives foo.toml and -p3 gives 3.
  const std::vector<std::pair<std::vector<std::string>, Args>> cases = {
      {{}, Args{}},
      {{"-p", "4"}, args_of(4, {}, {}, {})},
      {{"--num-threads=0"}, args_of(0, {}, {}, {})},
      {{"--num-threads", "18446744073709551615"}, args_of(18446744073709551615ull, {}, {}, {})},
      {{"-l", "lib", "-c", "p.toml", "-f", "x.vhd"}, args_of({}, "lib", "p.toml", "x.vhd")},
      {{"--libraries", "lib", "--config=p.toml", "--format", "x.vhd"}, args_of({}, "lib", "p.toml", "x.vhd")},
      {{"-cfoo.toml", "-p3"}, args_of(3, {}, "foo.toml", {})},
  };
  for (const auto& [arguments, expected] : cases) {
    auto args = parse_command_line(arguments);
    // A failed parse has no Args to read, so the test must stop here before *args.
    ASSERT_TRUE(args.ok()) << testing::PrintToString(arguments) << ": " << args.error().err;
    EXPECT_EQ(*args, expected) << testing::PrintToString(arguments);
  }
}

TEST(ParseCommandLine, UsageErrorsGoToStandardErrorWithStatus2) {
  // The rows cover unknown options, a positional argument, missing values, malformed counts and a
  // repeated option. 99999999999999999999 has only digits but exceeds 2^64 - 1, so it must be
  // refused rather than wrapped to a smaller count.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},    {"-x"},         {"positional"}, {"-p"},          {"-c"},
      {"--format"},   {"-p", "abc"},  {"-p", "-1"},   {"-p", "1.5"},   {"-p", "0x10"},
      {"-p", "+4"},   {"-p", ""},     {"-p", "99999999999999999999"},  {"-c", "a", "-c", "b"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    auto args = parse_command_line(arguments);
    ASSERT_FALSE(args.ok()) << testing::PrintToString(arguments);
    EXPECT_EQ(args.error().status, kExitUsage) << testing::PrintToString(arguments);
    // The message belongs on standard error alone, so a caller that pipes standard output gets no
    // usage text in its data.
    EXPECT_EQ(args.error().out, "") << testing::PrintToString(arguments);
    EXPECT_NE(args.error().err, "") << testing::PrintToString(arguments);
  }
}

TEST(ParseCommandLine, HelpShowsEveryOptionWithItsValueName) {
  for (const std::string flag : {"-h", "--help"}) {
    auto args = parse_command_line({flag});
    ASSERT_FALSE(args.ok());
    const CommandLineExit& exit = args.error();
    EXPECT_EQ(exit.status, kExitSuccess);
    EXPECT_EQ(exit.err, "");
    // Each option is searched for as one string, so its short form, long form and value name must
    // appear together with exactly this punctuation.
    for (const std::string text :
         {"VHDL Language Frontend", "zevrik", "-p,--num-threads NUM_THREADS", "-l,--libraries LIBRARIES",
          "-c,--config CONFIG", "-f,--format FORMAT", "-V,--version",
          "The number of threads to use. By default, the maximum is selected based on process cores",
          "Path to the config file for the VHDL standard libraries (i.e., IEEE std_logic_1164). If omitted, will "
          "search for these libraries in a set of standard paths",
          "Config file in TOML format containing libraries and settings",
          "Format the passed file and write the contents to stdout"}) {
      EXPECT_NE(exit.out.find(text), std::string::npos) << flag << " lacks " << text << "\n" << exit.out;
    }
  }
  // Only --help gives the long text of --format.
  const std::string long_text = "This is experimental and the formatting behavior will change in the future.";
  EXPECT_EQ(parse_command_line({"-h"}).error().out.find(long_text), std::string::npos);
  EXPECT_NE(parse_command_line({"--help"}).error().out.find(long_text), std::string::npos);
}

TEST(ParseCommandLine, Version) {
  for (const std::string flag : {"-V", "--version"}) {
    // The flag follows a complete -c option, which shows that asking for the version ends the
    // parse even after other options were accepted.
    auto args = parse_command_line({"-c", "x.toml", flag});
    ASSERT_FALSE(args.ok());
    EXPECT_EQ(args.error().status, kExitSuccess);
    // The macro is joined to its neighbours as adjacent string literals, so it must expand to a
    // string literal.
    EXPECT_EQ(args.error().out, "zevrik " ZEVRIK_VERSION "\n");
    EXPECT_EQ(args.error().err, "");
  }
}

TEST(ChooseMode, ConfigWinsOverFormat) {
  EXPECT_EQ(choose_mode(Args{}), RunMode::Nothing);
  // Threads and libraries only adjust a run; without a config or a file to format they select no
  // mode.
  EXPECT_EQ(choose_mode(args_of(4, "lib", {}, {})), RunMode::Nothing);
  EXPECT_EQ(choose_mode(args_of({}, {}, {}, "x.vhd")), RunMode::Format);
  EXPECT_EQ(choose_mode(args_of({}, {}, "p.toml", {})), RunMode::Analysis);
  EXPECT_EQ(choose_mode(args_of({}, {}, "p.toml", "x.vhd")), RunMode::Analysis);
}

Diagnostic diagnostic_at(const Source& source, std::uint32_t line, std::string message, ErrorCode code) {
  // Lines count from 0, so callers pass 0 to 2 for their three-line source, and columns 0 to 3
  // span a whole three-letter line.
  return Diagnostic(SrcPos(source, Range{Position{line, 0}, Position{line, 3}}), std::move(message), code);
}

TEST(PrintDiagnostics, ShownDiagnosticsThenTheirCount) {
  const Source source = Source::inline_source("/w/a.vhd", "abc\ndef\nghi\n");
  SeverityMap severities;
  // An empty severity switches the code off, so its diagnostics are neither printed nor counted.
  severities.set(ErrorCode::Unused, std::nullopt);
  const std::vector<Diagnostic> diagnostics = {
      diagnostic_at(source, 0, "switched off", ErrorCode::Unused),
      diagnostic_at(source, 1, "shown", ErrorCode::SyntaxError),
  };
  testing::internal::CaptureStdout();
  print_diagnostics(diagnostics, severities);
  // One shown diagnostic: the count line keeps its plural.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), *diagnostics[1].show(severities) + "\nFound 1 diagnostics\n");

  testing::internal::CaptureStdout();
  // When nothing is shown the count line is left out too, both for a list of hidden diagnostics
  // and for an empty list.
  print_diagnostics({diagnostics[0]}, severities);
  print_diagnostics({}, severities);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A report long enough to be rendered on the pool comes out in list order all the same.
TEST(PrintDiagnostics, ALongReportKeepsTheListOrder) {
  const Source source = Source::inline_source("/w/a.vhd", "abc\ndef\nghi\n");
  SeverityMap severities;
  severities.set(ErrorCode::Unused, std::nullopt);
  std::vector<Diagnostic> diagnostics;
  std::string expected;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < 3000; ++i) {
    // Indices 3, 10, 17 and so on up to 2999 are hidden, 429 of the 3000, which leaves gaps
    // throughout the list and 2571 diagnostics to show.
    const bool off = i % 7 == 3;
    // The index in the message makes every line distinct, so two swapped lines change the output.
    diagnostics.push_back(diagnostic_at(source, static_cast<std::uint32_t>(i % 3), "message " + std::to_string(i),
                                        off ? ErrorCode::Unused : ErrorCode::SyntaxError));
    // This must come before show() is dereferenced, as a switched-off diagnostic has no text.
    if (off) continue;
    expected += *diagnostics.back().show(severities) + "\n";
    ++shown;
  }
  expected += "Found " + std::to_string(shown) + " diagnostics\n";
  testing::internal::CaptureStdout();
  // An arena of 8 slots lets parallel work inside the call spread over several threads, whatever
  // the default concurrency of the machine.
  tbb::task_arena(8).execute([&] { print_diagnostics(diagnostics, severities); });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST(LoadConfiguration, ConfigFileComesLastAndGivesNoMessage) {
  const TempFolder temp;
  // HOME points into the temporary folder and the variable gets no value, so the settings of
  // whoever runs the tests add no lines to the log.
  const ScopedEnv home("HOME", temp.path("home"));
  const ScopedEnv variable("MORVANE_CONFIG", std::nullopt);
  temp.write("lib/morvane.toml", "[libraries.std]\nfiles = []\n");
  const std::string project = temp.write("project.toml", "standard = \"2019\"\n[libraries.std]\nfiles = [\"s.vhd\"]\n");
  MessageLog log;
  const Config config = load_configuration(args_of({}, temp.path("lib"), project, {}), log);
  // Both files define std, hence the warning, and the project's definition wins. The exact list
  // also proves that loading the project file itself is not logged.
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "log: Loaded Installation configuration file: " + temp.path("lib/morvane.toml"),
                           "warning: Re-defined library std"}));
  EXPECT_EQ(config.standard, VhdlStandard::VHDL2019);
  // The relative pattern s.vhd is resolved against the folder that holds project.toml.
  EXPECT_EQ(config.libraries.at("std").patterns, std::vector<std::string>{temp.path("s.vhd")});
}

TEST(LoadConfigurationDeathTest, UnreadableConfigFileEndsWithStatus101) {
  // This style starts the test program afresh for the child instead of continuing after a bare
  // fork, which is unreliable once other threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TempFolder temp;
  // A valid installation file leaves the --config file as the only cause of the exit.
  temp.write("morvane.toml", "[libraries]\n");
  MessageLog log;
  EXPECT_EXIT(load_configuration(args_of({}, temp.path(""), temp.path("missing.toml"), {}), log),
              testing::ExitedWithCode(101), "^Failed to read config file: No such file or directory \\(os error 2\\)\n$");
  const std::string invalid = temp.write("invalid.toml", "[libraries.a]\nfiles = 1\n");
  EXPECT_EXIT(load_configuration(args_of({}, temp.path(""), invalid, {}), log), testing::ExitedWithCode(101),
              "^Failed to read config file: files for library a is not array\n$");
}

TEST(RunCommandLineDeathTest, OutputThatCannotBeWrittenFailsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TempFolder temp;
  const std::string file = temp.write("e.vhd", "entity e is end;\n");
  // Standard output on a full device: the formatted text cannot arrive.
  auto format_to_full_device = [&] {
    // Status 3 differs from the expected 1, so a failure to open the device cannot pass for the
    // result under test.
    if (std::freopen("/dev/full", "w", stdout) == nullptr) std::_Exit(3);
    const char* const argv[] = {"zevrik", "--format", file.c_str()};
    // _Exit does not flush the standard streams, so the write error has to be noticed inside
    // run_command_line, before it returns its status.
    std::_Exit(run_command_line(3, argv));
  };
  EXPECT_EXIT(format_to_full_device(), testing::ExitedWithCode(1),
              "^error: Could not write to standard output\n$");
}

TEST(RunMode, ConfigAndFormatTogetherRunOnlyTheAnalysis) {
  const TempFolder temp;
  const ScopedEnv home("HOME", temp.path("home"));
  const ScopedEnv variable("MORVANE_CONFIG", std::nullopt);
  temp.write("morvane.toml", "[libraries]\n");
  const std::string project = temp.write("project.toml", "[libraries]\n");
  MessageLog log;
  testing::internal::CaptureStdout();
  // The file to format does not exist. Had format mode run as well, it would have printed an error
  // and failed, as the next test shows.
  const int status = run_mode(args_of({}, temp.path(""), project, temp.path("missing.vhd")), log);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(status, kExitSuccess);
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"log: Loaded Installation configuration file: " + temp.path("morvane.toml")});
}

TEST(RunMode, NothingAndFormat) {
  const TempFolder temp;
  MessageLog log;
  EXPECT_EQ(run_mode(Args{}, log), kExitSuccess);
  // Format mode reads no configuration, whatever --libraries says.
  testing::internal::CaptureStdout();
  EXPECT_EQ(run_mode(args_of(2, temp.path("nowhere"), {}, temp.path("missing.vhd")), log), kExitFailure);
  // The read error of format mode goes to standard output, and only the status tells it from
  // formatted text.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No such file or directory\n");
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace zevrik

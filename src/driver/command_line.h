/// @file command_line.h
/// @brief The command line: its options, the choice between the analysis and the format mode,
/// and the merging of configuration files for the analysis.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/diagnostic.h"
#include "data/message.h"
#include "data/result.h"
#include "driver/report.h"
#include "project/config.h"

namespace CLI {
class App;
}  // namespace CLI

namespace zevrik {

/// The parsed command line; every option is optional and takes one value.
struct Args {
  /// `-p`/`--num-threads`; absent or 0 means one thread per processor.
  std::optional<std::size_t> num_threads;
  /// `-l`/`--libraries`: the folder that holds the installed-library file `morvane.toml`.
  std::optional<std::string> libraries;
  /// `-c`/`--config`: the project's configuration file; chooses the analysis mode.
  std::optional<std::string> config;
  /// `-f`/`--format`: the file to format, when no `--config` is given.
  std::optional<std::string> format;

  friend bool operator==(const Args&, const Args&) = default;
};

/// The command-line definition: the four options in the group "Args", help (`-h` short,
/// `--help` long) and version (`-V`/`--version`).
std::unique_ptr<CLI::App> define_options();

/// A command line that ends the run before any mode: help or version output (status 0) or a
/// usage error (status 2), with the texts for standard output and standard error.
struct CommandLineExit {
  int status = kExitSuccess;
  std::string out;
  std::string err;
};

/// Parses the arguments that follow the program name.
Result<Args, CommandLineExit> parse_command_line(const std::vector<std::string>& arguments);

/// What a run does.
enum class RunMode { Analysis, Format, Nothing };

/// `--config` chooses the analysis (and `--format` is then ignored), else `--format` the
/// format mode; with neither the run does nothing.
RunMode choose_mode(const Args& args);

/// The merged configuration of the analysis mode: the external files, then the `--config`
/// file. A `--config` file that cannot be read or parsed ends the process with
/// "Failed to read config file: {error}" and status 101.
Config load_configuration(const Args& args, MessageHandler& messages);

/// Runs the mode the arguments choose and returns its exit status.
int run_mode(const Args& args, MessageHandler& messages);

/// The whole program: reads the command line, prints help, version or usage errors, runs the
/// chosen mode with messages printed to standard output, and returns the exit status.
int run_command_line(int argc, const char* const* argv);

}  // namespace zevrik

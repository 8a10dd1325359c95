/// @file command_line.cpp
/// @brief The command-line definition, the mode choice and the analysis mode's configuration.
#include "driver/command_line.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <exception>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include "data/internal_error.h"
#include "data/large_stack.h"
#include "data/small_alloc.h"
#include "driver/analysis_mode.h"
#include "driver/format_mode.h"

namespace zevrik {

namespace {

constexpr const char* kNumThreadsHelp =
    "The number of threads to use. By default, the maximum is selected based on process cores";
constexpr const char* kLibrariesHelp =
    "Path to the config file for the VHDL standard libraries (i.e., IEEE std_logic_1164). If omitted, will "
    "search for these libraries in a set of standard paths";
constexpr const char* kConfigHelp = "Config file in TOML format containing libraries and settings";
constexpr const char* kFormatHelp = "Format the passed file and write the contents to stdout";
constexpr const char* kFormatLongHelp =
    "Format the passed file and write the contents to stdout.\n\nThis is experimental and the formatting "
    "behavior will change in the future.";

constexpr const char* kNumThreadsOption = "--num-threads";
constexpr const char* kLibrariesOption = "--libraries";
constexpr const char* kConfigOption = "--config";
constexpr const char* kFormatOption = "--format";

// A thread count: decimal digits only, within a machine word. CLI11's own conversion would
// take "-1" as the largest count and accept hexadecimal.
std::optional<std::size_t> parse_thread_count(const std::string& text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string> option_value(const CLI::App& app, const char* name) {
  const CLI::Option* option = app.get_option(name);
  if (option->count() == 0) return std::nullopt;
  return option->as<std::string>();
}

Args args_from(const CLI::App& app) {
  Args args;
  if (std::optional<std::string> threads = option_value(app, kNumThreadsOption)) {
    args.num_threads = parse_thread_count(*threads);
    check(args.num_threads.has_value(), "thread count passed its check but does not convert");
  }
  args.libraries = option_value(app, kLibrariesOption);
  args.config = option_value(app, kConfigOption);
  args.format = option_value(app, kFormatOption);
  return args;
}

// More threads than any machine this runs on could use; asking for more is refused before
// the thread library tries to reserve room for them all.
constexpr std::size_t kMaxThreads = 65536;

// Passes messages on and remembers whether any was an error.
class ErrorNoting final : public MessageHandler {
 public:
  explicit ErrorNoting(MessageHandler& next) : next_(next) {}
  void push(Message message) override {
    if (message.message_type == MessageType::Error) saw_error_.store(true, std::memory_order_relaxed);
    next_.push(std::move(message));
  }
  bool saw_error() const { return saw_error_.load(std::memory_order_relaxed); }

 private:
  MessageHandler& next_;
  std::atomic<bool> saw_error_{false};
};

// The worker pool, started on a thread of its own: the thread library's first use, the pool
// and the start of each of its threads take this machine a millisecond or two, about as long as
// reading the configuration and expanding its patterns, which need no pool.
class PoolStart {
 public:
  explicit PoolStart(std::size_t threads) : starter_([this, threads] { start(threads); }) {}
  PoolStart(const PoolStart&) = delete;
  PoolStart& operator=(const PoolStart&) = delete;
  ~PoolStart() { wait(); }

  // Returns once the pool is there; the threads still waiting to show up no longer do.
  void wait() {
    if (starter_.joinable()) starter_.join();
    warm_up_->stop.store(true, std::memory_order_relaxed);
    if (!error_.empty()) internal_error(error_);
  }

 private:
  // What the tasks that call the pool's threads in share; they may outlive the start.
  struct WarmUp {
    std::atomic<int> arrived{0};
    std::atomic<bool> stop{false};
  };

  void start(std::size_t threads) {
    // Parsing recurses once per nesting level, on the workers too, which take their stack
    // size when the pool starts them. Set here and not at the program's start, so that help,
    // version and the format mode never start the thread library.
    worker_stack_size_.emplace(tbb::global_control::thread_stack_size, kLargeStackBytes);
    if (threads > 0) limit_.emplace(tbb::global_control::max_allowed_parallelism, threads);
    pool_.emplace(threads > 0 ? static_cast<int>(threads) : tbb::task_arena::automatic);
    try {
      pool_->initialize();
    } catch (const std::exception& error) {
      error_ = fmt::format("Could not build the worker pool: {}", error.what());
      return;
    }
    // The pool starts a thread only when work waits for one, one after another; a task that
    // finished at once would leave the rest unstarted until the first parallel step. Each
    // task holds its thread until every thread has come, the project needs them, or a few
    // milliseconds have passed.
    const int workers = pool_->max_concurrency() - 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    for (int k = 0; k < workers; ++k) {
      pool_->enqueue([warm_up = warm_up_, workers, until] {
        warm_up->arrived.fetch_add(1, std::memory_order_relaxed);
        while (warm_up->arrived.load(std::memory_order_relaxed) < workers &&
               !warm_up->stop.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until) {
          std::this_thread::yield();
        }
      });
    }
  }

  // Declared in this order so that the pool goes before its settings.
  std::optional<tbb::global_control> worker_stack_size_;
  std::optional<tbb::global_control> limit_;
  std::optional<tbb::task_arena> pool_;
  std::shared_ptr<WarmUp> warm_up_ = std::make_shared<WarmUp>();
  std::string error_;
  std::thread starter_;
};

// The analysis mode. The project's parallel steps run on a thread of its own (for its stack),
// outside any arena: the settings above, in force for the whole process, size them.
int run_analysis_mode(const Args& args, MessageHandler& all_messages) {
  // An error message (a source that could not be read, a bad pattern, a configuration file
  // that did not load) means part of the project went unchecked: the run must not pass.
  ErrorNoting messages(all_messages);
  const std::size_t threads = args.num_threads.value_or(0);
  if (threads > kMaxThreads) internal_error(fmt::format("Could not build a worker pool of {} threads", threads));
  small_alloc::configure_system_allocator(threads);
  PoolStart pool(threads);
  Config config = load_configuration(args, messages);
  const int status = run_analysis(args, std::move(config), messages, [&] { pool.wait(); });
  return status == kExitSuccess && messages.saw_error() ? kExitFailure : status;
}

}  // namespace

std::unique_ptr<CLI::App> define_options() {
  auto app = std::make_unique<CLI::App>("VHDL Language Frontend", "zevrik");
  // -h gives the short help and --help the long one, as two flags of their own.
  app->set_help_flag("-h", "Print help (see more with '--help')");
  app->set_help_all_flag("--help", "Print help (see a summary with '-h')");
  app->set_version_flag("-V,--version", "zevrik " ZEVRIK_VERSION, "Print version");

  // All four in one group that requires none of them and allows any combination.
  CLI::App* group = app->add_option_group("Args");
  group->add_option("-p,--num-threads", kNumThreadsHelp)
      ->type_name("NUM_THREADS")
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            return parse_thread_count(text) ? std::string() : "'" + text + "' is not an unsigned integer";
          },
          "", "unsigned integer"));
  group->add_option("-l,--libraries", kLibrariesHelp)->type_name("LIBRARIES");
  group->add_option("-c,--config", kConfigHelp)->type_name("CONFIG");
  group->add_option("-f,--format", kFormatHelp)->type_name("FORMAT");
  return app;
}

Result<Args, CommandLineExit> parse_command_line(const std::vector<std::string>& arguments) {
  std::unique_ptr<CLI::App> app = define_options();
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app->parse(reversed);
  } catch (const CLI::CallForAllHelp&) {
    app->get_option(kFormatOption)->description(kFormatLongHelp);
    return make_err(CommandLineExit{kExitSuccess, app->help(), ""});
  } catch (const CLI::ParseError& error) {
    // Help, version and every usage error arrive here; CLI11 writes them and gives its own
    // status, which is 0 for help and version and ours is 2 for everything else.
    std::ostringstream out;
    std::ostringstream err;
    const int status = app->exit(error, out, err);
    return make_err(CommandLineExit{status == 0 ? kExitSuccess : kExitUsage, out.str(), err.str()});
  }
  return args_from(*app);
}

RunMode choose_mode(const Args& args) {
  if (args.config) return RunMode::Analysis;
  if (args.format) return RunMode::Format;
  return RunMode::Nothing;
}

Config load_configuration(const Args& args, MessageHandler& messages) {
  check(args.config.has_value(), "the analysis mode needs a --config file");
  Config config;
  std::optional<std::filesystem::path> libraries;
  if (args.libraries) libraries = std::filesystem::path(*args.libraries);
  load_external_configs(config, messages, libraries);

  auto project = read_config_file(*args.config);
  if (!project) fatal_exit("Failed to read config file: " + project.error().describe());
  append_config(config, *project, messages);
  return config;
}

int run_mode(const Args& args, MessageHandler& messages) {
  switch (choose_mode(args)) {
    case RunMode::Analysis: return run_analysis_mode(args, messages);
    case RunMode::Format: return run_format(*args.format);
    case RunMode::Nothing: return kExitSuccess;
  }
  internal_error("unknown mode");
}

int run_command_line(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  auto args = parse_command_line(arguments);
  if (!args) {
    write_all(stdout, args.error().out);
    write_all(stderr, args.error().err);
    return args.error().status;
  }
  MessagePrinter printer;
  const int status = run_mode(*args, printer);
  // Output that did not arrive (a full disk, a closed pipe) must not pass for a success.
  // (The failing write may lie far back, so errno no longer names its cause.)
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    write_all(stderr, "error: Could not write to standard output\n");
    return status == kExitSuccess ? kExitFailure : status;
  }
  return status;
}

}  // namespace zevrik

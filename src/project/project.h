/// @file project.h
/// @brief The project: the configured libraries' files, read and parsed in parallel once each,
/// then filed under their libraries in the design root and analysed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <memory>
#include <vector>

#include "analysis/design_root.h"
#include "data/diagnostic.h"
#include "data/message.h"
#include "data/result.h"
#include "data/source.h"
#include "data/symbol.h"
#include "lint/sensitivity_list.h"
#include "lint/unused_declarations.h"
#include "project/config.h"
#include "project/on_demand_file.h"
#include "syntax/design_unit.h"
#include "syntax/parser.h"

namespace zevrik {

/// One source file of the project and what its parse left.
struct ProjectFile {
  Source source;
  /// Every library that lists the file, each once, in configuration order.
  std::vector<Symbol> library_names;
  /// The parsed units; empty once handed to the design root.
  DesignFile design_file;
  /// What the parser reported for the file.
  std::vector<Diagnostic> parse_diagnostics;
  /// Set for a file filed from a scan and parsed on first use: its units and diagnostics
  /// come from there.
  std::shared_ptr<OnDemandFile> on_demand;
};

/// When the project's files are parsed: all of them before the analysis, or each when the
/// analysis first needs one of its units, for a run that analyses once (its files are then
/// filed from a scan of their bytes).
enum class FileParse : std::uint8_t { UpFront, OnDemand };

/// Each absolute file path, in path order, with the libraries that list it (each once, in
/// configuration order).
using FileLibraries = std::map<FilePath, std::vector<Symbol>>;

/// The entries of a file map as the input array of the parallel parse, in map order.
std::vector<std::pair<FilePath, std::vector<Symbol>>> collect_parsed_files(FileLibraries files);

/// Reads one file as Latin-1 and parses it: the task run for each file. The operating
/// system's error is returned when the file cannot be read.
Result<ProjectFile, std::error_code> parse_project_file(const VhdlParser& parser, const FilePath& path,
                                                        std::vector<Symbol> library_names);

/// Parses a source already read: the task run for each installed file found to be needed.
ProjectFile parse_project_source(const VhdlParser& parser, Source source, std::vector<Symbol> library_names);

/// Which of a set of names (by symbol id, sorted) the identifiers of a parsed file's tokens
/// hold, as indices into `ids`; and, among `library_ids` (sorted), those written before `. all`.
struct NamesUsed {
  std::vector<std::size_t> names;
  std::vector<std::size_t> whole_libraries;
};
NamesUsed find_names_used(const DesignFile& file, const std::vector<std::size_t>& ids,
                          const std::vector<std::size_t>& library_ids);

/// What becomes of a unit's syntax tree and tokens once its analysis is done: kept for a project that
/// may be analysed again, or freed as soon as the lints have read it, for a run that analyses
/// once and then reports (its peak memory is then what is parsed, not that plus every arena).
enum class TreeLifetime : std::uint8_t { Keep, FreeOnceLinted };

/// A project: its parser and design root share one symbol table. Built once per run on the
/// main thread; only the per-file parse tasks run on the worker pool.
class Project {
 public:
  /// A project with a new symbol table for the edition, an empty root, the default
  /// configuration, no files and the lints off.
  explicit Project(VhdlStandard standard);
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  /// The project of a merged configuration, with every file read and parsed. Problems with
  /// patterns and unreadable files go to `messages`; the run goes on without those files.
  static Project from_config(Config config, MessageHandler& messages);
  /// As `from_config`, on the heap, for a caller that decides when (or whether) it ends.
  /// `files_listed`, when given, runs once the patterns are expanded, before the first parallel
  /// step: the worker pool may still be starting until then.
  static std::unique_ptr<Project> boxed_from_config(Config config, MessageHandler& messages,
                                                    FileParse parse = FileParse::UpFront,
                                                    const std::function<void()>& files_listed = {});

  /// Expands every library's patterns for the configured edition: each absolute path with the
  /// libraries that list it. Refills the set of libraries that listed no file. A library name
  /// that is not Latin-1 ends the process ("Library name not latin-1 encoded", status 101).
  FileLibraries add_libraries_from_config(const Config& config, MessageHandler& messages);

  /// Reads and parses every file in parallel, one task per file, and keeps the results in
  /// path order; a file that cannot be read gives the error message "{error} (In file {path})".
  /// A file listed only by installed libraries is read and scanned, and parsed only when it
  /// may hold a unit that the parsed files can reach (or a possible duplicate): those units
  /// are analysed only when used, and the rest would be parsed for nothing.
  /// With `FileParse::OnDemand`, a file listed by one library (other than std and ieee) whose
  /// units a scan of its bytes can tell is read and scanned only, and filed from the scan.
  void parse_all_files(FileLibraries files, MessageHandler& messages, FileParse parse = FileParse::UpFront);

  /// Turns both lints on with empty caches, replacing what they held.
  void enable_lints();
  /// With `FreeOnceLinted`, each unit's tree and tokens are freed right after its analysis
  /// and the lints' walk of it; the project must then not be analysed again. `Keep` unless set.
  void set_tree_lifetime(TreeLifetime lifetime) { tree_lifetime_ = lifetime; }

  /// Files every freshly parsed file under each library that lists it, creates the libraries
  /// that listed no file, analyses the root and returns every diagnostic of the run: parse
  /// diagnostics by file, then those of the root analysis, then those of the lints.
  std::vector<Diagnostic> analyze();
  /// After `analyze`: a file filed from its scan held other units when parsed. The
  /// diagnostics returned are then void; a project parsed up front gives the true ones.
  bool filing_disagreed() const { return filing_disagreed_; }

  const DesignRoot& root() const { return root_; }
  DesignRoot& root() { return root_; }
  const VhdlParser& parser() const { return parser_; }
  const Config& config() const { return config_; }
  const std::map<FilePath, ProjectFile>& project_files() const { return project_files_; }
  /// Configured libraries whose patterns gave no file, in configuration order.
  const std::vector<Symbol>& empty_libraries() const { return empty_libraries_; }
  bool lints_enabled() const { return unused_declarations_lint_.has_value(); }

 private:
  struct FromConfig {};

 public:
  /// The constructor behind `from_config`; only the project can name its first argument.
  Project(FromConfig, Config config, MessageHandler& messages, FileParse parse = FileParse::UpFront,
          const std::function<void()>& files_listed = {});

 private:
  VhdlParser parser_;
  DesignRoot root_;
  Config config_;
  std::map<FilePath, ProjectFile> project_files_;
  std::vector<Symbol> empty_libraries_;
  // The installed libraries, whose units are analysed (and whose files parsed) on use only.
  std::vector<Symbol> on_use_libraries_;
  // (library, package) for each installed package body left unparsed.
  std::vector<std::pair<Symbol, Symbol>> unparsed_bodies_;
  // Present while the lints are on; each keeps its results between analyses.
  std::optional<UnusedDeclarationsLint> unused_declarations_lint_;
  std::optional<SensitivityListLint> sensitivity_list_lint_;
  TreeLifetime tree_lifetime_ = TreeLifetime::Keep;
  bool filing_disagreed_ = false;
  // The parses of files filed from their scans, begun ahead on idle threads. Last: it waits
  // for them, and they read the parser.
  std::unique_ptr<ParsesAhead> parses_ahead_;
};

/// Builds the project of the merged configuration (reading and parsing every file), enables
/// the lints and analyses it; returns every diagnostic in report order. Messages go to
/// `messages` as they arise. Runs on a large stack of its own.
/// With `Teardown::AtExit` the project is not destroyed and its large-stack thread is left
/// asleep: the program is about to end, and the process's exit gives their memory back at once
/// instead of node by node and page by page.
/// A library std without a usable package standard is an error message.
/// `files_listed`, when given, runs once before the first parallel step (see `boxed_from_config`).
enum class Teardown : std::uint8_t { Free, AtExit };
std::vector<Diagnostic> analyze_configured_project(Config config, MessageHandler& messages,
                                                   Teardown teardown = Teardown::Free,
                                                   const std::function<void()>& files_listed = {});

}  // namespace zevrik

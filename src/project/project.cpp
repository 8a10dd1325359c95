/// @file project.cpp
/// @brief Pattern expansion into files, the parallel parse, and the filing and analysis of
/// the parsed files.
#include "project/project.h"

#include <algorithm>
#include <optional>
#include <string>

#include <tbb/parallel_for.h>

#include "data/internal_error.h"
#include "data/large_stack.h"
#include "data/latin_1.h"
#include "project/file_patterns.h"

namespace zevrik {

namespace {

// A checking run reads only the positions of a parsed file's tokens: its units keep their
// places, which take half the room of the tokens, and the tokens go.
DesignFile keep_token_places(DesignFile file) {
  if (file.design_units.empty()) return file;
  const std::shared_ptr<const TokenBuffer>& buffer = file.design_units.front().first.buffer();
  if (!buffer) return file;
  std::shared_ptr<const TokenBuffer> places = token_places_of(*buffer);
  if (!places) return file;
  for (auto& [tokens, unit] : file.design_units) {
    if (tokens.buffer() != buffer) return file;  // every unit of a file shares one buffer
  }
  for (auto& [tokens, unit] : file.design_units) tokens = UnitTokens(places, tokens.offset(), tokens.size());
  return file;
}

// Syntax trees own their children outright and have no copy operation. Parsing the file's
// source again (it is held in memory) gives a tree equal to the first in every token and
// symbol; its diagnostics were already kept with the file.
DesignFile copy_design_file(const VhdlParser& parser, const Source& source) {
  NullDiagnostics discarded;
  return keep_token_places(parser.parse_design_source(source, discarded, KeepComments::No));
}

}  // namespace

std::vector<std::pair<FilePath, std::vector<Symbol>>> collect_parsed_files(FileLibraries files) {
  std::vector<std::pair<FilePath, std::vector<Symbol>>> entries;
  entries.reserve(files.size());
  for (auto& [path, libraries] : files) entries.emplace_back(path, std::move(libraries));
  return entries;
}

Result<ProjectFile, std::error_code> parse_project_file(const VhdlParser& parser, const FilePath& path,
                                                        std::vector<Symbol> library_names) {
  auto source = Source::from_latin1_file(path.native());
  if (!source) return make_err(source.error());
  DiagnosticList diagnostics;
  // A checking run never writes the file back: its comments would only take memory.
  DesignFile design_file = keep_token_places(parser.parse_design_source(*source, diagnostics, KeepComments::No));
  return ProjectFile{std::move(source).value(), std::move(library_names), std::move(design_file),
                     diagnostics.take()};
}

Project::Project(VhdlStandard standard) : parser_(standard), root_(parser_.symbols) {}

Project::Project(FromConfig, Config config, MessageHandler& messages) : Project(config.standard) {
  FileLibraries files = add_libraries_from_config(config, messages);
  parse_all_files(std::move(files), messages);
  config_ = std::move(config);
}

Project Project::from_config(Config config, MessageHandler& messages) {
  return Project(FromConfig{}, std::move(config), messages);
}

std::unique_ptr<Project> Project::boxed_from_config(Config config, MessageHandler& messages) {
  return std::make_unique<Project>(FromConfig{}, std::move(config), messages);
}

FileLibraries Project::add_libraries_from_config(const Config& config, MessageHandler& messages) {
  empty_libraries_.clear();
  FileLibraries files;
  std::vector<Symbol> on_use;
  for (const auto& [name, library] : config.libraries) {
    auto latin1 = Latin1String::from_utf8(library.name);
    if (!latin1) fatal_exit("Library name not latin-1 encoded: " + latin1.error().to_string());
    const Symbol symbol = parser_.symbols->insert(*latin1);
    // The installed libraries are known clean: analysing units no project unit uses would
    // only cost time, as every run holds the whole of std and the IEEE packages.
    if (library.is_installed && library.is_third_party) on_use.push_back(symbol);

    const std::vector<std::filesystem::path> paths = library_file_names(library, config.standard, messages);
    for (const std::filesystem::path& path : paths) {
      std::vector<Symbol>& names = files[FilePath::create(path.native())];
      if (std::find(names.begin(), names.end(), symbol) == names.end()) names.push_back(symbol);
    }
    const bool known_empty =
        std::find(empty_libraries_.begin(), empty_libraries_.end(), symbol) != empty_libraries_.end();
    if (paths.empty() && !known_empty) empty_libraries_.push_back(symbol);
  }
  root_.set_libraries_analysed_on_use(std::move(on_use));
  return files;
}

void Project::parse_all_files(FileLibraries files, MessageHandler& messages) {
  std::vector<std::pair<FilePath, std::vector<Symbol>>> entries = collect_parsed_files(std::move(files));
  std::vector<std::optional<Result<ProjectFile, std::error_code>>> results(entries.size());
  // One task per file: files differ in size far more than tasks cost.
  tbb::parallel_for(std::size_t{0}, entries.size(), [&](std::size_t i) {
    results[i] = parse_project_file(parser_, entries[i].first, std::move(entries[i].second));
  });

  for (std::size_t i = 0; i < entries.size(); ++i) {
    Result<ProjectFile, std::error_code>& result = *results[i];
    if (!result) {
      messages.push(Message::file_error(result.error().message(), entries[i].first.to_string()));
      continue;
    }
    ProjectFile file = std::move(result).value();
    FilePath path = file.source.file_path();
    project_files_.insert_or_assign(std::move(path), std::move(file));
  }
}

void Project::enable_lints() {
  unused_declarations_lint_.emplace();
  sensitivity_list_lint_.emplace();
}

std::vector<Diagnostic> Project::analyze() {
  DiagnosticList diagnostics;
  for (auto& [path, file] : project_files_) {
    DesignFile design_file = std::exchange(file.design_file, DesignFile{});
    // A file is filed once: on later calls its design file is empty and nothing is copied.
    if (!design_file.design_units.empty()) {
      for (std::size_t n = 0; n < file.library_names.size(); ++n) {
        root_.add_design_file(file.library_names[n],
                              n == 0 ? std::move(design_file) : copy_design_file(parser_, file.source));
      }
    }
    for (const Diagnostic& diagnostic : file.parse_diagnostics) diagnostics.push(diagnostic);
  }
  for (const Symbol& library : empty_libraries_) root_.get_or_create_library(library);

  const std::vector<UnitId> analyzed = root_.analyze(diagnostics);
  if (unused_declarations_lint_) unused_declarations_lint_->lint(root_, config_.libraries, analyzed, diagnostics);
  if (sensitivity_list_lint_) sensitivity_list_lint_->lint(root_, config_.libraries, analyzed, diagnostics);
  return diagnostics.take();
}

std::vector<Diagnostic> analyze_configured_project(Config config, MessageHandler& messages, Teardown teardown) {
  std::vector<Diagnostic> diagnostics;
  // The calling thread takes part in the parallel parse and does the filing and the root
  // analysis itself, so it needs as deep a stack as the workers.
  run_with_large_stack([&] {
    std::unique_ptr<Project> project = Project::boxed_from_config(std::move(config), messages);
    project->enable_lints();
    diagnostics = project->analyze();
    for (const Message& message : project->root().messages()) messages.push(message);
    // Destroying every tree, token buffer and arena of a large project costs as much as a
    // good part of its parse; when the process ends right after the report, leave it.
    if (teardown == Teardown::AtExit) static_cast<void>(project.release());
  });
  return diagnostics;
}

}  // namespace zevrik

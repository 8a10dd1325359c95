/// @file project.cpp
/// @brief Pattern expansion into files, the parallel parse, and the filing and analysis of
/// the parsed files.
#include "project/project.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include <tbb/enumerable_thread_specific.h>

#include "data/contents.h"
#include "data/critical_path.h"
#include "data/internal_error.h"
#include "data/large_stack.h"
#include "data/largest_first.h"
#include "data/latin_1.h"
#include "project/file_patterns.h"
#include "project/unit_scan.h"

namespace zevrik {

namespace {

// Syntax trees own their children outright and have no copy operation. Parsing the file's
// source again (it is held in memory) gives a tree equal to the first in every token and
// symbol; its diagnostics were already kept with the file.
DesignFile copy_design_file(const VhdlParser& parser, const Source& source) {
  NullDiagnostics discarded;
  return keep_token_places(parser.parse_design_source(source, discarded, KeepComments::No));
}

// A buffer per thread for the bytes of the files it reads. A scan or a parse keeps none of
// them (a source copies its text), and a fresh buffer for each file cost every thread page
// faults, and for a large file a mapping and unmapping, all on the process's one memory lock:
// at eight threads the reads took seven times as long as on one.
using ReadBuffers = tbb::enumerable_thread_specific<std::vector<char>>;

// The file's bytes, read into this thread's buffer and valid until its next read.
Result<std::string_view, std::error_code> read_into_buffer(const FilePath& path, ReadBuffers& buffers) {
  return read_file_into(path.native(), buffers.local());
}

Source source_of(const FilePath& path, std::string_view bytes) {
  return Source(FileId::create(path.native()), Contents::from_latin1(bytes), TextOrigin::File);
}

Result<Source, std::error_code> read_source(const FilePath& path, ReadBuffers& buffers) {
  auto bytes = read_into_buffer(path, buffers);
  if (!bytes) return make_err(bytes.error());
  return source_of(path, bytes.value());
}

}  // namespace

std::vector<std::pair<FilePath, std::vector<Symbol>>> collect_parsed_files(FileLibraries files) {
  std::vector<std::pair<FilePath, std::vector<Symbol>>> entries;
  entries.reserve(files.size());
  for (auto& [path, libraries] : files) entries.emplace_back(path, std::move(libraries));
  return entries;
}

namespace {

// The symbol ids a parse task looks for among a file's identifiers, both sorted.
struct NameQuery {
  const std::vector<std::size_t>* ids = nullptr;
  const std::vector<std::size_t>* library_ids = nullptr;
};

ProjectFile parse_source(const VhdlParser& parser, Source source, std::vector<Symbol> library_names,
                         NameQuery query = {}, NamesUsed* used = nullptr) {
  DiagnosticList diagnostics;
  // A checking run never writes the file back: its comments would only take memory.
  DesignFile design_file = parser.parse_design_source(source, diagnostics, KeepComments::No);
  // Read while the tokens are there: only their places are kept.
  if (used != nullptr && query.ids != nullptr) *used = find_names_used(design_file, *query.ids, *query.library_ids);
  return ProjectFile{std::move(source), std::move(library_names), keep_token_places(std::move(design_file)),
                     diagnostics.take(), nullptr};
}

// A parsed file's text is read again only for excerpts, unless the file is of several
// libraries: it is parsed again for each but the first, from its text.
void let_go_of_text(const ProjectFile& file) {
  if (file.library_names.size() <= 1) file.source.release_text();
}

Result<ProjectFile, std::error_code> read_and_parse(const VhdlParser& parser, const FilePath& path,
                                                    std::vector<Symbol> library_names, NameQuery query,
                                                    NamesUsed* used, ReadBuffers* buffers = nullptr) {
  auto source = buffers != nullptr ? read_source(path, *buffers) : Source::from_latin1_file(path.native());
  if (!source) return make_err(source.error());
  ProjectFile file = parse_source(parser, std::move(source).value(), std::move(library_names), query, used);
  let_go_of_text(file);
  return file;
}

}  // namespace

Result<ProjectFile, std::error_code> parse_project_file(const VhdlParser& parser, const FilePath& path,
                                                        std::vector<Symbol> library_names) {
  return read_and_parse(parser, path, std::move(library_names), {}, nullptr);
}

ProjectFile parse_project_source(const VhdlParser& parser, Source source, std::vector<Symbol> library_names) {
  return parse_source(parser, std::move(source), std::move(library_names));
}

NamesUsed find_names_used(const DesignFile& file, const std::vector<std::size_t>& ids,
                          const std::vector<std::size_t>& library_ids) {
  NamesUsed used;
  if (file.design_units.empty()) return used;
  const std::shared_ptr<const TokenBuffer>& buffer = file.design_units.front().first.buffer();
  if (!buffer) return used;
  // The whole file's tokens: every unit of a file shares one buffer.
  const TokenList& tokens = buffer->tokens;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (const Symbol* symbol = tokens[k].symbol()) {
      const auto found = std::lower_bound(ids.begin(), ids.end(), symbol->id);
      if (found != ids.end() && *found == symbol->id) used.names.push_back(static_cast<std::size_t>(found - ids.begin()));
    } else if (tokens[k].kind == Kind::All && k >= 2 && tokens[k - 1].kind == Kind::Dot) {
      if (const Symbol* prefix = tokens[k - 2].symbol()) {
        const auto found = std::lower_bound(library_ids.begin(), library_ids.end(), prefix->id);
        if (found != library_ids.end() && *found == prefix->id) {
          used.whole_libraries.push_back(static_cast<std::size_t>(found - library_ids.begin()));
        }
      }
    }
  }
  for (std::vector<std::size_t>* list : {&used.names, &used.whole_libraries}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  return used;
}

Project::Project(VhdlStandard standard) : parser_(standard), root_(parser_.symbols) {}

Project::Project(FromConfig, Config config, MessageHandler& messages, FileParse parse,
                 const std::function<void()>& files_listed)
    : Project(config.standard) {
  FileLibraries files = add_libraries_from_config(config, messages);
  if (files_listed) files_listed();
  parse_all_files(std::move(files), messages, parse);
  config_ = std::move(config);
}

Project Project::from_config(Config config, MessageHandler& messages) {
  return Project(FromConfig{}, std::move(config), messages);
}

std::unique_ptr<Project> Project::boxed_from_config(Config config, MessageHandler& messages, FileParse parse,
                                                    const std::function<void()>& files_listed) {
  return std::make_unique<Project>(FromConfig{}, std::move(config), messages, parse, files_listed);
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
  on_use_libraries_ = on_use;
  root_.set_libraries_analysed_on_use(std::move(on_use));
  return files;
}

namespace {

// An installed file, read and scanned for its headers, parsed only once a unit of it can be
// needed. Its bytes are not kept: most installed files are never needed, and the few that are
// are read again, once, for their words and their parse.
struct DeferredFile {
  std::size_t size = 0;
  UnitScan scan;
  // Once the file is found needed: indices into the names of every deferred file's headers of
  // the words it holds, and the libraries it uses whole.
  std::vector<std::size_t> words;
  std::vector<std::string> whole_libraries;
  // The source its words were read from, for its parse.
  std::optional<Source> source;
};

// Gathers the words of the given deferred files, by index.
using GatherWords = std::function<void(const std::vector<std::size_t>&)>;

// The deferred files that the parsed files can reach: those declaring a name they use (or
// that every analysis looks up), all files of a library they use whole, followed from file to
// file; and every file holding a unit key that another holds too, as a duplicate is reported
// whether used or not. `names` is sorted; `libraries_of` gives each file's libraries by index
// into `library_names`. The words of a file are gathered, by `gather`, once it is found
// needed, those of each round together. Decided from sorted lists, so the same on every run.
std::vector<char> reachable_files(const std::vector<const DeferredFile*>& files,
                                  const std::vector<std::vector<std::size_t>>& libraries_of,
                                  const std::vector<std::string>& library_names, const std::vector<std::string>& names,
                                  const std::vector<std::size_t>& used_names,
                                  const std::vector<std::size_t>& used_libraries, const GatherWords& gather) {
  const std::size_t count = files.size();
  const auto name_index = [&](std::string_view name) {
    return static_cast<std::size_t>(std::lower_bound(names.begin(), names.end(), name) - names.begin());
  };
  std::vector<std::vector<std::size_t>> files_of_name(names.size());
  std::vector<std::vector<std::size_t>> files_of_library(library_names.size());
  std::map<std::pair<std::size_t, std::string>, std::vector<std::size_t>> files_of_key;
  for (std::size_t i = 0; i < count; ++i) {
    if (files[i] == nullptr) continue;
    for (const std::string& name : files[i]->scan.declared) files_of_name[name_index(name)].push_back(i);
    for (std::size_t l : libraries_of[i]) {
      files_of_library[l].push_back(i);
      for (const std::string& key : files[i]->scan.unit_keys) files_of_key[{l, key}].push_back(i);
    }
  }

  const auto bodies_only = [&](std::size_t i) { return holds_bodies_only(files[i]->scan); };
  std::vector<char> needed(count, 0);
  std::vector<char> name_needed(names.size(), 0);
  std::vector<char> library_needed(library_names.size(), 0);
  std::vector<std::size_t> pending_names;
  std::vector<std::size_t> pending_libraries;
  std::vector<std::size_t> pending_files;
  const auto need_name = [&](std::size_t n) {
    if (!name_needed[n]) pending_names.push_back(n);
    name_needed[n] = 1;
  };
  const auto need_library = [&](std::size_t l) {
    if (!library_needed[l]) pending_libraries.push_back(l);
    library_needed[l] = 1;
  };
  const auto need_file = [&](std::size_t i) {
    if (!needed[i]) pending_files.push_back(i);
    needed[i] = 1;
  };
  // Every unit analysis looks up std.standard, and the root analysis ieee.std_logic_1164.
  need_name(name_index("standard"));
  need_name(name_index("std_logic_1164"));
  for (std::size_t n : used_names) need_name(n);
  for (std::size_t l : used_libraries) need_library(l);
  for (std::size_t i = 0; i < count; ++i) {
    if (files[i] != nullptr && files[i]->scan.unreadable_name) need_file(i);
  }
  for (const auto& [key, holders] : files_of_key) {
    if (holders.size() > 1) {
      for (std::size_t i : holders) need_file(i);
    }
  }
  while (!pending_names.empty() || !pending_libraries.empty() || !pending_files.empty()) {
    if (!pending_names.empty()) {
      const std::size_t n = pending_names.back();
      pending_names.pop_back();
      for (std::size_t i : files_of_name[n]) {
        if (!bodies_only(i)) need_file(i);
      }
    } else if (!pending_libraries.empty()) {
      const std::size_t l = pending_libraries.back();
      pending_libraries.pop_back();
      for (std::size_t i : files_of_library[l]) {
        if (!bodies_only(i)) need_file(i);
      }
    } else {
      // Every file found needed since the last round at once: their words are gathered together.
      std::vector<std::size_t> round = std::exchange(pending_files, {});
      std::sort(round.begin(), round.end());
      gather(round);
      for (std::size_t i : round) {
        for (std::size_t n : files[i]->words) need_name(n);
        for (const std::string& word : files[i]->whole_libraries) {
          const auto found = std::find(library_names.begin(), library_names.end(), word);
          if (found != library_names.end()) need_library(static_cast<std::size_t>(found - library_names.begin()));
        }
      }
    }
  }
  return needed;
}

// The libraries' names in lower case, as the scan gives the words before `. all`.
std::vector<std::string> library_names_of(const std::vector<Symbol>& libraries) {
  std::vector<std::string> names;
  for (const Symbol& library : libraries) {
    std::string name = library.to_string();
    for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

namespace {

// The size the task order goes by; a file that cannot be read reports that in its task.
std::size_t file_size_or_zero(const FilePath& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path.native(), error);
  return error ? 0 : static_cast<std::size_t>(size);
}

// A file is filed from its scan when the scan can tell its units; std and ieee hold the units
// the root analyses before all others, from their trees.
bool may_file_from_scan(const std::vector<Symbol>& libraries) {
  if (libraries.size() != 1) return false;
  const std::string name = library_names_of(libraries).front();
  return name != "std" && name != "ieee";
}

}  // namespace

void Project::parse_all_files(FileLibraries files, MessageHandler& messages, FileParse parse) {
  std::vector<std::pair<FilePath, std::vector<Symbol>>> entries = collect_parsed_files(std::move(files));
  const std::size_t count = entries.size();
  const auto on_use_index = [&](const Symbol& library) -> std::optional<std::size_t> {
    const auto found = std::find(on_use_libraries_.begin(), on_use_libraries_.end(), library);
    if (found == on_use_libraries_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - on_use_libraries_.begin());
  };
  ReadBuffers buffers;
  std::vector<char> deferred(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::vector<Symbol>& libraries = entries[i].second;
    deferred[i] = !libraries.empty() && std::all_of(libraries.begin(), libraries.end(), [&](const Symbol& library) {
      return on_use_index(library).has_value();
    });
  }

  // The installed files' headers first: they name what the other files may use. The largest
  // first: a few package bodies hold a third of the bytes, and begun late they would leave
  // the other threads waiting.
  std::vector<std::optional<Result<DeferredFile, std::error_code>>> scanned(count);
  std::vector<std::size_t> deferred_sizes(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (deferred[i]) deferred_sizes[i] = file_size_or_zero(entries[i].first);
  }
  run_largest_first(deferred_sizes, [&](std::size_t i) {
    if (!deferred[i]) return;
    auto bytes = read_into_buffer(entries[i].first, buffers);
    if (!bytes) {
      scanned[i] = make_err(bytes.error());
      return;
    }
    scanned[i] = DeferredFile{bytes.value().size(), scan_unit_headers(bytes.value(), parser_.standard), {}, {}, {}};
  });
  const auto deferred_file = [&](std::size_t i) -> DeferredFile* {
    return deferred[i] && scanned[i] && scanned[i]->ok() ? &scanned[i]->value() : nullptr;
  };

  // The names of every header, and of the units every run looks up.
  std::vector<std::string> names = {"standard", "std_logic_1164"};
  for (std::size_t i = 0; i < count; ++i) {
    if (const DeferredFile* file = deferred_file(i)) {
      names.insert(names.end(), file->scan.declared.begin(), file->scan.declared.end());
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  const NameIndex index(names);
  // The same names as symbol ids, for the parsed files' identifiers.
  std::vector<std::pair<std::size_t, std::size_t>> name_by_id;
  for (std::size_t n = 0; n < names.size(); ++n) name_by_id.emplace_back(parser_.symbols->insert(names[n]).id, n);
  std::sort(name_by_id.begin(), name_by_id.end());
  std::vector<std::size_t> ids;
  for (const auto& [id, n] : name_by_id) ids.push_back(id);
  std::vector<std::pair<std::size_t, std::size_t>> library_by_id;
  for (std::size_t l = 0; l < on_use_libraries_.size(); ++l) library_by_id.emplace_back(on_use_libraries_[l].id, l);
  std::sort(library_by_id.begin(), library_by_id.end());
  std::vector<std::size_t> library_ids;
  for (const auto& [id, l] : library_by_id) library_ids.push_back(id);

  std::vector<std::optional<Result<ProjectFile, std::error_code>>> results(count);
  std::vector<NamesUsed> used(count);
  // One task per file, the largest first: files differ in size far more than tasks cost,
  // and the parse of one large package, begun last, would keep the analysis waiting.
  std::vector<std::size_t> sizes(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (!deferred[i]) sizes[i] = file_size_or_zero(entries[i].first);
  }
  // What files filed from their scans may use: names by index into `names`, libraries by
  // index into the installed ones. The scan's words are a superset of the identifiers.
  std::vector<std::vector<std::size_t>> scanned_names(count);
  std::vector<std::vector<std::size_t>> scanned_libraries(count);
  const std::vector<std::string> on_use_names = library_names_of(on_use_libraries_);
  // Every file filed from its scan is parsed once the analysis needs a unit of it. With
  // threads to spare, a long file's parse begins as the file is read, on whichever thread
  // falls idle first: it then no longer waits for the scans, the filing and the standard
  // packages before it begins, and ends before the units that wait for it would. A short
  // one is left to the analysis, which parses it ahead as threads fall idle there; begun
  // early, its tree would only wait in memory.
  std::size_t long_file = 0;
  if (parse == FileParse::OnDemand && worker_threads() > 1) {
    std::size_t total = 0;
    for (std::size_t size : sizes) total += size;
    long_file = std::max<std::size_t>(1, total / (4 * worker_threads()));
    if (!parses_ahead_) parses_ahead_ = std::make_unique<ParsesAhead>(worker_threads());
  }
  run_largest_first(sizes, [&](std::size_t i) {
    if (deferred[i]) return;
    if (parse == FileParse::UpFront || !may_file_from_scan(entries[i].second)) {
      results[i] = read_and_parse(parser_, entries[i].first, std::move(entries[i].second),
                                  NameQuery{&ids, &library_ids}, &used[i], &buffers);
      return;
    }
    auto source = read_source(entries[i].first, buffers);
    if (!source) {
      results[i] = make_err(source.error());
      return;
    }
    std::shared_ptr<ParseAhead> ahead;
    if (parses_ahead_ && long_file > 0 && sizes[i] >= long_file) {
      ahead = std::make_shared<ParseAhead>(parser_, source.value());
      parses_ahead_->add(ahead, sizes[i]);
    }
    std::string_view text;
    {
      const ContentsReadGuard contents = source.value().contents();
      if (contents->num_lines() > 0) {
        const std::string_view last = contents->line(contents->num_lines() - 1);
        const char* first = contents->line(0).data();
        text = std::string_view(first, static_cast<std::size_t>(last.data() + last.size() - first));
      }
    }
    NamedWords words;
    std::optional<std::vector<ScannedUnit>> units = scan_design_units(text, parser_.standard, &index, &words);
    if (!units || units->empty()) {
      if (!ahead) {
        results[i] = parse_source(parser_, std::move(source).value(), std::move(entries[i].second),
                                  NameQuery{&ids, &library_ids}, &used[i]);
        return;
      }
      ParsedFile parsed = ahead->take();
      used[i] = find_names_used(parsed.file, ids, library_ids);
      results[i] = ProjectFile{std::move(source).value(), std::move(entries[i].second),
                               keep_token_places(std::move(parsed.file)), std::move(parsed.diagnostics), nullptr};
      return;
    }
    scanned_names[i] = std::move(words.names);
    for (const std::string& word : words.whole_libraries) {
      const auto found = std::find(on_use_names.begin(), on_use_names.end(), word);
      if (found == on_use_names.end()) continue;
      scanned_libraries[i].push_back(static_cast<std::size_t>(found - on_use_names.begin()));
    }
    auto file = std::make_shared<OnDemandFile>(parser_, source.value(), entries[i].second.front(), *units,
                                               std::move(ahead));
    results[i] = ProjectFile{std::move(source).value(), std::move(entries[i].second), {}, {}, std::move(file)};
  });

  for (std::size_t i = 0; i < count; ++i) {
    if (deferred[i]) {
      if (!scanned[i]->ok()) {
        messages.push(Message::file_error(scanned[i]->error().message(), entries[i].first.to_string()));
      }
      continue;
    }
    Result<ProjectFile, std::error_code>& result = *results[i];
    if (!result) {
      messages.push(Message::file_error(result.error().message(), entries[i].first.to_string()));
      continue;
    }
    ProjectFile file = std::move(result).value();
    FilePath path = file.source.file_path();
    project_files_.insert_or_assign(std::move(path), std::move(file));
  }

  // Which installed files the parsed ones can reach, by library index.
  std::vector<const DeferredFile*> deferred_files(count, nullptr);
  std::vector<std::vector<std::size_t>> libraries_of(count);
  for (std::size_t i = 0; i < count; ++i) {
    deferred_files[i] = deferred_file(i);
    if (deferred_files[i] == nullptr) continue;
    for (const Symbol& library : entries[i].second) libraries_of[i].push_back(*on_use_index(library));
  }
  std::vector<std::size_t> used_names;
  std::vector<std::size_t> used_libraries;
  for (const NamesUsed& found : used) {
    for (std::size_t n : found.names) used_names.push_back(name_by_id[n].second);
    for (std::size_t l : found.whole_libraries) used_libraries.push_back(library_by_id[l].second);
  }
  for (std::size_t i = 0; i < count; ++i) {
    used_names.insert(used_names.end(), scanned_names[i].begin(), scanned_names[i].end());
    used_libraries.insert(used_libraries.end(), scanned_libraries[i].begin(), scanned_libraries[i].end());
  }
  // A needed file's words, from a second read, whose source its parse takes. Unreadable now,
  // it has none, and its parse reads it again and reports it.
  const GatherWords gather = [&](const std::vector<std::size_t>& round) {
    std::vector<std::size_t> round_sizes(round.size());
    for (std::size_t k = 0; k < round.size(); ++k) round_sizes[k] = deferred_file(round[k])->size;
    run_largest_first(round_sizes, [&](std::size_t k) {
      DeferredFile& file = *deferred_file(round[k]);
      auto bytes = read_into_buffer(entries[round[k]].first, buffers);
      if (!bytes) return;
      NamedWords words = named_words(bytes.value(), parser_.standard, index);
      file.words = std::move(words.names);
      file.whole_libraries = std::move(words.whole_libraries);
      file.source = source_of(entries[round[k]].first, bytes.value());
    });
  };
  const std::vector<char> needed = reachable_files(deferred_files, libraries_of, library_names_of(on_use_libraries_),
                                                   names, used_names, used_libraries, gather);
  std::vector<std::size_t> to_parse;
  for (std::size_t i = 0; i < count; ++i) {
    if (needed[i]) {
      to_parse.push_back(i);
    } else if (deferred_files[i] != nullptr && holds_bodies_only(deferred_files[i]->scan)) {
      for (const std::string& key : deferred_files[i]->scan.unit_keys) {
        const Symbol package = parser_.symbols->insert(std::string_view(key).substr(2));
        for (const Symbol& library : entries[i].second) unparsed_bodies_.emplace_back(library, package);
      }
    }
  }
  std::vector<std::optional<Result<ProjectFile, std::error_code>>> parsed(to_parse.size());
  std::vector<std::size_t> needed_sizes(to_parse.size());
  for (std::size_t k = 0; k < to_parse.size(); ++k) needed_sizes[k] = deferred_file(to_parse[k])->size;
  run_largest_first(needed_sizes, [&](std::size_t k) {
    const std::size_t i = to_parse[k];
    if (std::optional<Source>& source = deferred_file(i)->source) {
      ProjectFile file = parse_source(parser_, std::move(*source), std::move(entries[i].second));
      let_go_of_text(file);
      parsed[k] = std::move(file);
      source.reset();
      return;
    }
    parsed[k] = read_and_parse(parser_, entries[i].first, std::move(entries[i].second), {}, nullptr, &buffers);
  });
  for (std::size_t k = 0; k < to_parse.size(); ++k) {
    Result<ProjectFile, std::error_code>& result = *parsed[k];
    if (!result) {
      messages.push(Message::file_error(result.error().message(), entries[to_parse[k]].first.to_string()));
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
  // Files filed from their scans, parsed by the analysis; their diagnostics are known after it.
  std::vector<std::pair<ProjectFile*, std::shared_ptr<OnDemandFile>>> on_demand;
  for (auto& [path, file] : project_files_) {
    if (file.on_demand) {
      for (UnitHeader& header : file.on_demand->headers(file.on_demand)) root_.add_unit_header(std::move(header));
      on_demand.emplace_back(&file, std::exchange(file.on_demand, nullptr));
      continue;
    }
    DesignFile design_file = std::exchange(file.design_file, DesignFile{});
    // A file is filed once: on later calls its design file is empty and nothing is copied.
    if (!design_file.design_units.empty()) {
      for (std::size_t n = 0; n < file.library_names.size(); ++n) {
        root_.add_design_file(file.library_names[n],
                              n == 0 ? std::move(design_file) : copy_design_file(parser_, file.source));
      }
    }
  }
  for (const Symbol& library : empty_libraries_) root_.get_or_create_library(library);
  // An installed library exists whether or not a file of it was needed.
  for (const Symbol& library : on_use_libraries_) root_.get_or_create_library(library);
  for (const auto& [library, package] : unparsed_bodies_) root_.get_or_create_library(library).add_unparsed_body(package);

  // The lints read each unit as soon as it is analysed, while its tree is certain to be there.
  // The units that use it read its result only; once freed, nothing reads its tree again.
  root_.set_unit_analysed(
      [this](const LibraryUnit& unit, const AnyDesignUnit& tree, const TokenAccess& tokens,
             const LinkedArenas& arenas) {
        if (unused_declarations_lint_) {
          unused_declarations_lint_->record_analysed_unit(root_, config_.libraries, unit, tree, tokens, arenas);
        }
        if (sensitivity_list_lint_) {
          sensitivity_list_lint_->check_analysed_unit(root_, config_.libraries, unit, tree, tokens, arenas);
        }
      },
      tree_lifetime_ == TreeLifetime::FreeOnceLinted ? DesignRoot::TreesSeen::Freed : DesignRoot::TreesSeen::Kept);
  DiagnosticList later;
  const std::vector<UnitId> analyzed = root_.analyze(later);
  // A file none of whose units was analysed (duplicates only) is parsed now, for its
  // diagnostics and to check its filing.
  for (auto& [file, parse] : on_demand) {
    file->parse_diagnostics = parse->finish();
    if (!parse->agrees()) filing_disagreed_ = true;
  }
  if (root_.filing_disagreed()) filing_disagreed_ = true;
  if (filing_disagreed_) return {};
  if (unused_declarations_lint_) unused_declarations_lint_->lint(root_, config_.libraries, analyzed, later);
  if (sensitivity_list_lint_) sensitivity_list_lint_->lint(root_, config_.libraries, analyzed, later);
  DiagnosticList diagnostics;
  for (const auto& [path, file] : project_files_) {
    for (const Diagnostic& diagnostic : file.parse_diagnostics) diagnostics.push(diagnostic);
  }
  for (Diagnostic& diagnostic : later.diagnostics()) diagnostics.push(std::move(diagnostic));
  return diagnostics.take();
}

namespace {

class DiscardedMessages final : public MessageHandler {
 public:
  void push(Message) override {}
};

}  // namespace

std::vector<Diagnostic> analyze_configured_project(Config config, MessageHandler& messages, Teardown teardown,
                                                   const std::function<void()>& files_listed) {
  std::vector<Diagnostic> diagnostics;
  // The calling thread takes part in the parallel parse and does the filing and the root
  // analysis itself, so it needs as deep a stack as the workers.
  const auto run = [&] {
    std::unique_ptr<Project> project =
        Project::boxed_from_config(std::move(config), messages, FileParse::OnDemand, files_listed);
    project->enable_lints();
    project->set_tree_lifetime(TreeLifetime::FreeOnceLinted);
    diagnostics = project->analyze();
    // A file whose parse disagrees with its scan (a malformed one) voids the run, and every
    // file is then parsed up front, from the configuration the project kept. Its messages
    // were all given. (Copied only then: a copy up front held up the start of every run.)
    if (project->filing_disagreed()) {
      Config again = project->config();
      if (teardown == Teardown::AtExit) static_cast<void>(project.release());
      project.reset();
      DiscardedMessages given;
      project = Project::boxed_from_config(std::move(again), given, FileParse::UpFront);
      project->enable_lints();
      project->set_tree_lifetime(TreeLifetime::FreeOnceLinted);
      diagnostics = project->analyze();
    }
    for (const Message& message : project->root().messages()) messages.push(message);
    // Destroying every tree, token buffer and arena of a large project costs as much as a
    // good part of its parse; when the process ends right after the report, leave it.
    if (teardown == Teardown::AtExit) static_cast<void>(project.release());
  };
  // Nor is the thread joined then: giving its stack back would only delay the report.
  run_with_large_stack(run, kLargeStackBytes,
                       teardown == Teardown::AtExit ? ThreadEnd::LeftForExit : ThreadEnd::Joined);
  return diagnostics;
}

}  // namespace zevrik

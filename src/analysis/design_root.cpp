/// @file design_root.cpp
/// @brief Filing of units under their libraries, lookups, the dependency maps and the root
/// analysis driver.
#include "analysis/design_root.h"

#include <fmt/format.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <string>

#include "analysis/analyze.h"
#include "analysis/analyze_context.h"
#include "analysis/declarative.h"
#include "analysis/shared_answers.h"
#include "analysis/standard.h"
#include "analysis/types.h"
#include "ast/clear_references.h"
#include "data/internal_error.h"
#include "data/critical_path.h"
#include "named_entity/any_ent.h"

namespace zevrik {

namespace {

// One process-wide counter: arena ids are unique across every root and thread.
std::atomic<std::uint32_t> next_arena_id{1};

// Libraries are listed by their name as a reader sees it: letter case aside first, so that
// the order does not change with the spelling that created a library.
bool library_name_before(const Symbol& a, const Symbol& b) {
  const std::string_view a_bytes = a.name ? a.name->bytes() : std::string_view();
  const std::string_view b_bytes = b.name ? b.name->bytes() : std::string_view();
  const auto lower = [](char c) { return latin1_lowercase(static_cast<std::uint8_t>(c)); };
  const bool less = std::lexicographical_compare(a_bytes.begin(), a_bytes.end(), b_bytes.begin(), b_bytes.end(),
                                                 [&](char x, char y) { return lower(x) < lower(y); });
  const bool greater = std::lexicographical_compare(b_bytes.begin(), b_bytes.end(), a_bytes.begin(), a_bytes.end(),
                                                    [&](char x, char y) { return lower(x) < lower(y); });
  if (less || greater) return less;
  return a_bytes < b_bytes;
}

// Whether a newly filed unit is the unit that a recorded failed lookup was looking for.
bool matches_missing_unit(const UnitId& unit, const MissingUnitKey& missing) {
  if (unit.library_name != missing.library_name || unit.key.primary_name() != missing.primary_name) return false;
  if (unit.key.is_primary()) return !missing.secondary_name.has_value();
  return missing.secondary_name.has_value() && *missing.secondary_name == *unit.key.secondary_name();
}

const LibraryUnit& unit_in_library(const Library& library, const UnitId& id) {
  const LibraryUnit* unit = library.get_unit(id.key);
  if (unit == nullptr) {
    internal_error(fmt::format("Unit {} is not filed in library {}", describe_design_unit(id), library.name()));
  }
  return *unit;
}

}  // namespace

ArenaId draw_arena_id() { return ArenaId{next_arena_id.fetch_add(1, std::memory_order_relaxed)}; }

// ---- Units and libraries ------------------------------------------------------------------

namespace {

// Checked before anything reads the tokens: a unit without its identifier's token is broken.
UnitTokens holding_token(UnitTokens tokens, TokenId token) {
  check(token < tokens.size(), "a unit's identifier token lies outside its token list");
  return tokens;
}

}  // namespace

LibraryUnit::LibraryUnit(UnitTokens tokens, UnitId unit_id, Ident ident, AnyDesignUnit unit, ArenaId arena_id)
    : tokens_(holding_token(std::move(tokens), ident.token)),
      token_access_(tokens_),
      unit_id_(std::move(unit_id)),
      ident_(std::move(ident)),
      ident_pos_(tokens_.pos_at(ident_.token)),
      arena_id_(arena_id),
      weight_(tokens_.size()),
      lock_(std::move(unit)) {}

LibraryUnit::LibraryUnit(UnitHeader header, ArenaId arena_id)
    : token_access_(std::span<const Token>(), header.ident_pos.source),
      unit_id_(std::move(header.unit_id)),
      ident_pos_(std::move(header.ident_pos)),
      arena_id_(arena_id),
      weight_(header.weight),
      scanned_names_(std::move(header.names_after_package)),
      deferred_(header.parse),
      parsed_file_(std::move(header.parse)),
      deferred_index_(header.index),
      from_scan_(true),
      parse_pending_(deferred_ != nullptr),
      lock_(AnyDesignUnit()) {}

std::vector<NameAfterKeyword> LibraryUnit::names_after_package() const {
  // Read before any analysis, while a unit filed from a scan has no tokens yet.
  return from_scan_ ? scanned_names_ : tokens_.names_after_keywords();
}

bool LibraryUnit::take_parse(UnitWriteGuard& guard) const {
  if (!deferred_) return true;
  parse_pending_.store(false, std::memory_order_relaxed);
  std::optional<ParsedUnit> parsed = deferred_->take_unit(deferred_index_);
  // The file stays parsed while another of its units has not taken its tree.
  deferred_.reset();
  if (!parsed) return false;
  tokens_ = std::move(parsed->tokens);
  token_access_ = TokenListAccess(tokens_);
  ident_ = std::move(parsed->ident);
  guard.unit() = std::move(parsed->tree);
  return true;
}

bool LibraryUnit::file_being_parsed() const {
  // Fixed while the parse is pending: only taking the parse resets it, under the unit's lock.
  return parse_pending() && parsed_file_->being_parsed();
}

UnitTokens LibraryUnit::take_tokens() const {
  UnitTokens taken = std::exchange(tokens_, UnitTokens());
  token_access_ = TokenListAccess(std::span<const Token>(), ident_pos_.source);
  return taken;
}

std::pair<UnitKey, AnyKind> unit_key_of(const AnyDesignUnit& unit) {
  const Symbol& name = unit.ident().tree.item;
  if (const AnySecondaryUnit* secondary = unit.as_secondary()) {
    if (const auto* architecture = std::get_if<ArchitectureBody>(&secondary->value)) {
      return {UnitKey::secondary(architecture->entity_name.item.item, name), SecondaryKind::Architecture};
    }
    return {UnitKey::secondary(name, name), SecondaryKind::PackageBody};
  }
  return {UnitKey::primary(name), unit.as_primary()->kind()};
}

Library::Library(Symbol name) : name_(std::move(name)) {
  Arena arena(draw_arena_id());
  const AnyEnt& entity = arena.alloc(Designator(name_), nullptr, Relation::none(), AnyEntKind(AnyEntKind::Library{}),
                                     std::nullopt, TokenSpan(), std::nullopt);
  entity_id_ = entity.id;
  arena_ = std::move(arena).finish();
}

void Library::add_design_unit(std::unique_ptr<LibraryUnit> unit) {
  const UnitKey& key = unit->unit_id().key;
  if (const std::unique_ptr<LibraryUnit>* existing = units_.find(key)) {
    duplicates_.push_back(DuplicateUnit{(*existing)->ident_pos(), std::move(unit)});
    return;
  }
  added_.push_back(unit->unit_id());
  units_by_source_[unit->source()].push_back(unit->unit_id());
  units_.try_emplace(key, std::move(unit));
}

void Library::add_unparsed_body(const Symbol& package) {
  if (!has_unparsed_body(package)) unparsed_bodies_.push_back(package);
}

bool Library::has_unparsed_body(const Symbol& package) const {
  return std::find(unparsed_bodies_.begin(), unparsed_bodies_.end(), package) != unparsed_bodies_.end();
}

const LibraryUnit* Library::get_unit(const UnitKey& key) const {
  const std::unique_ptr<LibraryUnit>* unit = units_.find(key);
  return unit == nullptr ? nullptr : unit->get();
}

// ---- The root -----------------------------------------------------------------------------

void Library::take_units(std::vector<std::unique_ptr<LibraryUnit>>& out) {
  for (auto& [key, unit] : units_) out.push_back(std::move(unit));
  for (DuplicateUnit& duplicate : duplicates_) out.push_back(std::move(duplicate.unit));
  units_.clear();
  duplicates_.clear();
  units_by_source_.clear();
  added_.clear();
}

DesignRoot::DesignRoot(std::shared_ptr<SymbolTable> symbols)
    : symbols_(std::move(symbols)), shared_answers_(std::make_unique<SharedAnswers>()) {}

DesignRoot::~DesignRoot() {
  std::vector<std::unique_ptr<LibraryUnit>> units;
  for (const std::unique_ptr<Library>& library : libraries_) library->take_units(units);
  tbb::parallel_for(std::size_t{0}, units.size(), [&](std::size_t i) { units[i].reset(); });
}

Library& DesignRoot::get_or_create_library(const Symbol& name) {
  if (auto found = libraries_by_name_.find(name); found != libraries_by_name_.end()) return *found->second;
  auto library = std::make_unique<Library>(name);
  Library& created = *library;
  auto place = std::upper_bound(
      libraries_.begin(), libraries_.end(), name,
      [](const Symbol& n, const std::unique_ptr<Library>& l) { return library_name_before(n, l->name()); });
  libraries_.insert(place, std::move(library));
  libraries_by_name_.emplace(name, &created);
  return created;
}

void DesignRoot::add_unit_header(UnitHeader header) {
  Library& library = get_or_create_library(header.unit_id.library_name);
  library.add_design_unit(std::make_unique<LibraryUnit>(std::move(header), draw_arena_id()));
}

void DesignRoot::add_design_file(const Symbol& library_name, DesignFile file) {
  Library& library = get_or_create_library(library_name);
  for (auto& [tokens, unit] : file.design_units) {
    auto [key, kind] = unit_key_of(unit);
    Ident ident = unit.ident().tree;
    UnitId id{library.name(), kind, std::move(key)};
    library.add_design_unit(std::make_unique<LibraryUnit>(std::move(tokens), std::move(id), std::move(ident),
                                                          std::move(unit), draw_arena_id()));
  }
}

const Library* DesignRoot::get_library(const Symbol& name) const {
  auto found = libraries_by_name_.find(name);
  return found == libraries_by_name_.end() ? nullptr : found->second;
}

const LibraryUnits* DesignRoot::get_library_units(const Symbol& name) const {
  const Library* library = get_library(name);
  return library == nullptr ? nullptr : &library->units();
}

std::optional<std::pair<const LinkedArenas*, EntityId>> DesignRoot::get_library_entity(const Symbol& name) const {
  const Library* library = get_library(name);
  if (library == nullptr) return std::nullopt;
  return std::pair<const LinkedArenas*, EntityId>(&library->arena(), library->entity_id());
}

const LibraryUnit* DesignRoot::get_unit(const UnitId& id) const {
  const Library* library = get_library(id.library_name);
  return library == nullptr ? nullptr : library->get_unit(id.key);
}

// ---- Dependencies -------------------------------------------------------------------------

Result<std::monostate, CircularDependencyError> DesignRoot::record_dependency(const std::optional<SrcPos>& reference,
                                                                              const UnitId& user, const UnitId& used) {
  std::unique_lock lock(unit_users_lock_);
  unit_users_[used].insert(user);
  unit_uses_[user].insert(used);
  // Under the same hold as the insertion: of two uses that close a cycle together, the one
  // recorded second always sees the first.
  if (uses_transitively(used, user)) return make_err(CircularDependencyError{reference});
  return std::monostate{};
}

bool DesignRoot::uses_transitively(const UnitId& used, const UnitId& user) const {
  if (used == user) return true;
  // A path needs a use out of `used` and a use into `user`. Most uses (every unit's use of
  // the standard package, of a leaf package) have neither, and are answered here without
  // building the search, while the lock every analysing thread needs is held.
  const auto out_of_used = unit_uses_.find(used);
  if (out_of_used == unit_uses_.end() || out_of_used->second.empty()) return false;
  const auto into_user = unit_users_.find(user);
  if (into_user == unit_users_.end() || into_user->second.empty()) return false;
  UnitIdSet reached_forward{used};
  UnitIdSet reached_backward{user};
  std::vector<UnitId> forward{used};
  std::vector<UnitId> backward{user};
  bool prefer_forward = true;
  while (!forward.empty() && !backward.empty()) {
    const bool go_forward = forward.size() < backward.size() || (forward.size() == backward.size() && prefer_forward);
    prefer_forward = !go_forward;
    std::vector<UnitId>& frontier = go_forward ? forward : backward;
    UnitIdSet& mine = go_forward ? reached_forward : reached_backward;
    const UnitIdSet& theirs = go_forward ? reached_backward : reached_forward;
    const UnitUsers& edges = go_forward ? unit_uses_ : unit_users_;
    std::vector<UnitId> next;
    for (const UnitId& id : frontier) {
      auto entry = edges.find(id);
      if (entry == edges.end()) continue;
      for (const UnitId& neighbour : entry->second) {
        if (theirs.contains(neighbour)) return true;
        if (mine.insert(neighbour).second) next.push_back(neighbour);
      }
    }
    frontier = std::move(next);
  }
  return false;
}

void DesignRoot::record_missing_unit_use(const UnitId& user, const MissingUnitKey& missing) {
  std::unique_lock lock(missing_unit_users_lock_);
  missing_unit_users_[missing].insert(user);
}

void DesignRoot::record_library_use(const UnitId& user, const Symbol& library) {
  std::unique_lock lock(library_users_lock_);
  library_users_[library].insert(user);
}

// ---- The root analysis --------------------------------------------------------------------

std::vector<UnitId> DesignRoot::analyze(DiagnosticHandler& diagnostics) {
  spent_.clear();
  invalidate_stale_results();
  std::vector<UnitId> to_analyze = units_without_result();
  report_duplicates(diagnostics);
  arenas = LinkedArenas();
  messages_.clear();
  collect_unanalysed_names();

  std::vector<UnitId> eager;
  std::vector<UnitId> on_use;
  for (const UnitId& id : to_analyze) (analysed_on_use(id.library_name) ? on_use : eager).push_back(id);
  // The standard packages come before every other unit's analysis, whose parses need
  // nothing and may run meanwhile.
  analyze_units_in_parallel(eager, *this, on_use, [&] {
    analyze_standard_package();
    if (standard_arena) arenas.link(*standard_arena);
    analyze_std_logic_1164();
  });
  drop_results_used_by_none(eager, on_use);

  gather_arenas();
  report_unit_diagnostics(diagnostics);
  // Which installed units got a result depends only on what the project's units use, never on
  // thread timing, so this list is the same on every run.
  std::erase_if(to_analyze, [&](const UnitId& id) {
    return analysed_on_use(id.library_name) && !get_unit(id)->lock().read().result();
  });
  return to_analyze;
}

void DesignRoot::drop_results_used_by_none(std::span<const UnitId> eager, std::span<const UnitId> on_use) {
  // An installed unit may be analysed ahead because a unit names it, and that unit's analysis
  // then stop (on a cycle) before it uses it. Only what the analyses used keeps its result, so
  // which installed units have one does not depend on which ran ahead.
  std::shared_lock hold(unit_users_lock_);
  // The root analyses the standard packages whoever uses them.
  std::vector<UnitId> pending(eager.begin(), eager.end());
  pending.push_back(UnitId{symbols_->insert("std"), PrimaryKind::Package, UnitKey::primary(symbols_->insert("standard"))});
  pending.push_back(
      UnitId{symbols_->insert("ieee"), PrimaryKind::Package, UnitKey::primary(symbols_->insert("std_logic_1164"))});
  UnitIdSet reached(pending.begin(), pending.end());
  while (!pending.empty()) {
    const UnitId id = std::move(pending.back());
    pending.pop_back();
    const auto uses = unit_uses_.find(id);
    if (uses == unit_uses_.end()) continue;
    for (const UnitId& used : uses->second) {
      if (reached.insert(used).second) pending.push_back(used);
    }
  }
  for (const UnitId& id : on_use) {
    if (reached.contains(id)) continue;
    const LibraryUnit* unit = get_unit(id);
    UnitWriteGuard guard = unit->lock().write();
    if (!guard.result()) continue;
    guard.result().reset();
    clear_references(guard.unit(), unit->token_access());
  }
}

bool DesignRoot::analysed_on_use(const Symbol& library) const {
  return std::find(on_use_libraries_.begin(), on_use_libraries_.end(), library) != on_use_libraries_.end();
}

void DesignRoot::invalidate_stale_results() {
  UnitIdSet added;
  for (const std::unique_ptr<Library>& library : libraries_) {
    for (UnitId& id : library->take_added()) added.insert(std::move(id));
  }

  std::shared_lock unit_users_hold(unit_users_lock_);
  std::shared_lock library_users_hold(library_users_lock_);
  std::shared_lock missing_hold(missing_unit_users_lock_);

  UnitIdSet changed = added;
  for (const UnitId& id : added) {
    // A unit that made a whole library visible may see the new unit.
    if (auto users = library_users_.find(id.library_name); users != library_users_.end()) {
      changed.insert(users->second.begin(), users->second.end());
    }
    // A package's analysis depends on whether it has a body.
    if (id.kind == AnyKind(SecondaryKind::PackageBody)) {
      changed.insert(UnitId{id.library_name, PrimaryKind::Package, UnitKey::primary(id.key.primary_name())});
    }
  }
  // A unit that looked for a missing unit may now find it.
  for (const auto& entry : missing_unit_users_) {
    // A named reference: clang 14 cannot capture structured bindings in a lambda.
    const MissingUnitKey& missing = entry.first;
    const auto& users = entry.second;
    const bool found =
        std::any_of(added.begin(), added.end(), [&](const UnitId& id) { return matches_missing_unit(id, missing); });
    if (found) changed.insert(users.begin(), users.end());
  }

  for (const UnitId& id : collect_transitive_users(unit_users_, std::move(changed))) {
    const LibraryUnit* unit = get_unit(id);
    if (unit == nullptr) continue;
    UnitWriteGuard guard = unit->lock().write();
    // A unit without a result has no references set: it was never analysed, or its
    // references were cleared with its last result.
    if (!guard.result()) continue;
    guard.result().reset();
    clear_references(guard.unit(), unit->token_access());
  }
}

std::vector<UnitId> DesignRoot::units_without_result() const {
  std::vector<UnitId> ids;
  for (const std::unique_ptr<Library>& library : libraries_) {
    for (const auto& [key, unit] : library->units()) {
      if (!unit->lock().read().result()) ids.push_back(unit->unit_id());
    }
  }
  return ids;
}

Diagnostic duplicate_unit_diagnostic(const Symbol& library_name, const DuplicateUnit& duplicate) {
  const LibraryUnit& unit = *duplicate.unit;
  const UnitId& id = unit.unit_id();
  std::string message;
  if (id.kind == AnyKind(SecondaryKind::PackageBody)) {
    message = fmt::format("Duplicate package body of package '{}'", id.key.primary_name());
  } else if (id.kind == AnyKind(SecondaryKind::Architecture)) {
    message =
        fmt::format("Duplicate architecture '{}' of entity '{}'", *id.key.secondary_name(), id.key.primary_name());
  } else {
    message = fmt::format("A primary unit has already been declared with name '{}' in library '{}'",
                          id.key.primary_name(), library_name);
  }
  return Diagnostic(unit.ident_pos(), std::move(message), ErrorCode::Duplicate)
      .add_related(duplicate.previous, "Previously defined here");
}

void DesignRoot::report_duplicates(DiagnosticHandler& diagnostics) const {
  for (const std::unique_ptr<Library>& library : libraries_) {
    for (const DuplicateUnit& duplicate : library->duplicates()) {
      diagnostics.push(duplicate_unit_diagnostic(library->name(), duplicate));
    }
  }
}

void DesignRoot::gather_arenas() {
  // Linked in this order one by one, the arenas of a large project take as long as a good
  // part of its analysis on the calling thread alone. A union keeps the entry linked first
  // for an id whichever way the unions are grouped, so a parallel reduction that keeps the
  // order gives the same set.
  std::vector<LinkedArenas> parts{arenas};
  for (const std::unique_ptr<Library>& library : libraries_) {
    parts.push_back(library->arena());
    for (const auto& [key, unit] : library->units()) {
      UnitReadGuard guard = unit->lock().read();
      if (guard.result()) parts.push_back(guard.result()->arena);
    }
  }
  arenas = tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(0, parts.size()), LinkedArenas(),
      [&](const tbb::blocked_range<std::size_t>& range, LinkedArenas linked) {
        for (std::size_t i = range.begin(); i != range.end(); ++i) linked.link(parts[i]);
        return linked;
      },
      [](LinkedArenas left, const LinkedArenas& right) {
        left.link(right);
        return left;
      });
}

void DesignRoot::report_unit_diagnostics(DiagnosticHandler& diagnostics) const {
  for (const std::unique_ptr<Library>& library : libraries_) {
    for (const UnitId& id : collect_units_in_report_order(*library)) {
      UnitReadGuard guard = unit_in_library(*library, id).lock().read();
      if (!guard.result() && analysed_on_use(library->name())) continue;
      check(guard.result().has_value(), "Expected analysis to have already been done");
      diagnostics.add_diagnostics(guard.result()->diagnostics);
    }
  }
}

UnitReadGuard DesignRoot::analyze_locked_unit(const LibraryUnit& unit) {
  std::optional<AnalysedUnit> analysed;
  UnitReadGuard guard = analyze_unit(unit, analysed);
  if (analysed) run_unit_analysed(*analysed);
  return guard;
}

std::optional<DesignRoot::AnalysedUnit> DesignRoot::analyze_unit_hook_later(const LibraryUnit& unit) {
  std::optional<AnalysedUnit> analysed;
  analyze_unit(unit, analysed).release();
  return analysed;
}

void DesignRoot::run_unit_analysed(const AnalysedUnit& analysed) const {
  const LibraryUnit& unit = *analysed.unit;
  const UnitReadGuard guard = unit.lock().read();
  if (analysed.tree) {
    const TokenListAccess tokens(analysed.tokens);
    unit_analysed_(unit, *analysed.tree, tokens, guard.result()->arena);
  } else {
    unit_analysed_(unit, guard.unit(), unit.token_access(), guard.result()->arena);
  }
}

std::vector<const LibraryUnit*> DesignRoot::parse_for_analysis(const LibraryUnit& unit) {
  // A unit parsed up front had its needs read from its tree; one whose parse is taken was
  // taken by its analysis, which is under way or done.
  // Nor one whose file another thread is parsing: waiting for that parse would find no more
  // than the analysis will, and the thread can prepare another unit meanwhile.
  if (!unit.parse_pending() || unit.file_being_parsed()) return {};
  UnitEntry entry = unit.lock().entry();
  if (std::holds_alternative<UnitReadGuard>(entry)) return {};
  UnitWriteGuard guard = std::get<UnitWriteGuard>(std::move(entry));
  if (filing_disagreed() || !unit.take_parse(guard)) {
    filing_disagreed_.store(true, std::memory_order_relaxed);
    guard.result() = AnalysisResult{};
    return {};
  }
  // Let go without a result: whichever thread analyses the unit finds its tree parsed.
  return known_dependencies(*this, unit, guard.unit());
}

UnitReadGuard DesignRoot::analyze_unit(const LibraryUnit& unit, std::optional<AnalysedUnit>& analysed) {
  UnitEntry entry = unit.lock().entry();
  if (auto* analyzed = std::get_if<UnitReadGuard>(&entry)) return std::move(*analyzed);
  UnitWriteGuard guard = std::get<UnitWriteGuard>(std::move(entry));
  // Once a file's parse disagrees with its filing, nothing analysed here counts: the rest
  // is passed over quickly.
  if (filing_disagreed() || !unit.take_parse(guard)) {
    filing_disagreed_.store(true, std::memory_order_relaxed);
    guard.result() = AnalysisResult{};
    return std::move(guard).downgrade();
  }

  Arena arena(unit.arena_id());
  DiagnosticList diagnostics;
  bool circular = false;
  {
    AnalyzeContext context(*this, unit.unit_id(), unit.source(), arena, unit.token_access());
    AnyDesignUnit& tree = guard.unit();
    StepResult analysed = tree.is_primary() ? analyze_primary_unit(context, *tree.as_primary(), diagnostics)
                                            : analyze_secondary_unit(context, *tree.as_secondary(), diagnostics);
    if (!analysed.ok()) {
      circular = true;
      if (const std::optional<SrcPos>& use = analysed.error().reference) {
        diagnostics.push(Diagnostic(*use, "Found circular dependency", ErrorCode::CircularDependency));
      }
    }
  }
  guard.result() =
      AnalysisResult{diagnostics.take(), std::move(arena).finish(), circular, guard.unit().ident().decl.get()};
  if (unit_analysed_) {
    analysed = AnalysedUnit{&unit, std::nullopt, UnitTokens()};
    // Taken while the unit is held exclusively; the hook reads them after it is let go.
    if (trees_seen_ == TreesSeen::Freed) {
      analysed->tree = std::exchange(guard.unit(), AnyDesignUnit());
      analysed->tokens = unit.take_tokens();
    }
  }
  return std::move(guard).downgrade();
}

namespace {

// The library and primary unit that a use clause, a context reference or an instantiated
// package's name starts with: `lib.pkg` of `lib.pkg.all`, `lib.pkg.item` or `lib.pkg`.
std::optional<std::pair<Symbol, Symbol>> library_and_unit_of(const Name& name) {
  const Name* at = &name;
  while (true) {
    if (const SelectedAllName* all = at->as_selected_all()) {
      at = &all->prefix->item;
      continue;
    }
    const SelectedName* selected = at->as_selected();
    if (selected == nullptr) return std::nullopt;
    if (const WithRef<Designator>* library = selected->prefix.item.as_designator()) {
      const Symbol* library_name = library->item.as_identifier();
      const Symbol* unit_name = selected->suffix.item.item.as_identifier();
      if (library_name == nullptr || unit_name == nullptr) return std::nullopt;
      return std::pair(*library_name, *unit_name);
    }
    at = &selected->prefix.item;
  }
}

}  // namespace

std::vector<const LibraryUnit*> known_dependencies(const DesignRoot& root, const LibraryUnit& unit,
                                                   const AnyDesignUnit& tree) {
  std::vector<const LibraryUnit*> found;
  const Symbol& own_library = unit.unit_id().library_name;
  const Symbol work = root.symbols()->insert("work");
  const auto add_primary = [&](const Symbol& library_name, const Symbol& name) {
    const Library* library = root.get_library(library_name == work ? own_library : library_name);
    if (library == nullptr) return;
    if (const LibraryUnit* used = library->get_primary_unit(name); used != nullptr && used != &unit) {
      found.push_back(used);
    }
  };
  const auto add_named = [&](const Name& name) {
    if (auto library_and_unit = library_and_unit_of(name)) add_primary(library_and_unit->first, library_and_unit->second);
  };
  const auto add_context_items = [&](const ContextClause& items) {
    for (const ContextItem& item : items) {
      if (const auto* use = item.as_use()) {
        for (const WithTokenSpan<Name>& name : use->item.name_list) add_named(name.item);
      } else if (const auto* context = item.as_context()) {
        for (const WithTokenSpan<Name>& name : context->item.name_list) add_named(name.item);
      }
    }
  };
  if (const ContextClause* clause = tree.context_clause()) add_context_items(*clause);
  // By the unit's key, not its tree: a unit filed before its parse has none yet.
  if (!unit.unit_id().key.is_primary()) {
    // An architecture needs its entity, a package body its package.
    add_primary(own_library, unit.unit_id().key.primary_name());
  } else if (const AnyPrimaryUnit* primary = tree.as_primary()) {
    if (const auto* context = std::get_if<ContextDeclaration>(&primary->value)) {
      add_context_items(context->items);
    } else if (const auto* configuration = std::get_if<ConfigurationDeclaration>(&primary->value)) {
      if (const WithRef<Designator>* entity = configuration->entity_name.item.as_designator()) {
        if (const Symbol* name = entity->item.as_identifier()) add_primary(own_library, *name);
      }
    } else if (const auto* instance = std::get_if<PackageInstantiation>(&primary->value)) {
      add_named(instance->package_name.item);
    }
  }
  return found;
}

void analyze_units_in_parallel(std::span<const UnitId> ids, DesignRoot& root, std::span<const UnitId> on_use,
                               const std::function<void()>& first) {
  const std::size_t eager = ids.size();
  const std::size_t count = eager + on_use.size();
  // The task of `first`, when given, comes after the units' own.
  const std::size_t first_task = count;
  const std::size_t tasks = first ? count + 1 : count;
  std::vector<const LibraryUnit*> units(count);
  std::vector<std::size_t> sizes(tasks, 0);
  std::unordered_map<const LibraryUnit*, std::size_t> index_of;
  // A unit of `on_use` runs only once a unit's preparation finds it among the units it uses.
  std::vector<char> found_only(tasks, 0);
  // Packages are parsed ahead first: their parses tell the chains of packages that others
  // wait for, an architecture's or a body's tell nothing another unit waits for.
  std::vector<std::uint8_t> prepare_rank(tasks, 0);
  for (std::size_t i = 0; i < count; ++i) {
    units[i] = root.get_unit(i < eager ? ids[i] : on_use[i - eager]);
    found_only[i] = i >= eager;
    const AnyKind kind = units[i]->unit_id().kind;
    prepare_rank[i] = kind == AnyKind(PrimaryKind::Package) || kind == AnyKind(PrimaryKind::PackageInstance) ||
                              kind == AnyKind(PrimaryKind::Context)
                          ? 0
                          : 1;
    check(units[i] != nullptr, "A unit listed for analysis is not filed");
    sizes[i] = units[i]->weight();
    index_of.emplace(units[i], i);
  }
  const auto indices_of = [&](const std::vector<const LibraryUnit*>& used, std::vector<std::size_t>& out) {
    for (const LibraryUnit* unit : used) {
      if (auto found = index_of.find(unit); found != index_of.end()) out.push_back(found->second);
    }
  };
  // What each unit is known to need before its analysis begins: from its tree, or for a unit
  // filed from a scan, from its tree once its preparation has parsed it. What only its
  // analysis finds (instantiated entities, use clauses in declarative parts) waits on unit
  // locks.
  // On one thread no thread is ever idle or waits for another: a unit filed before its parse
  // is neither held back nor parsed ahead. Begun first, a body or an architecture analyses
  // its package or entity itself, and the trees its file's parse gave both go soon after,
  // where its package begun first would leave the body's tree waiting in memory.
  const bool one_thread = worker_threads() == 1;
  std::vector<std::vector<std::size_t>> needs(tasks);
  for (std::size_t i = 0; i < count; ++i) {
    if (first) needs[i].push_back(first_task);
    if (one_thread && units[i]->parse_pending()) continue;
    const UnitReadGuard guard = units[i]->lock().read();
    indices_of(known_dependencies(root, *units[i], guard.unit()), needs[i]);
  }
  // Units differ in size by orders of magnitude and form chains through the packages they
  // use: the longest chain begun last would run on alone while the other threads idle, and
  // a unit begun before what it uses would sleep on that unit's lock. A unit's lints come
  // after its users are handed out: nothing waits for them. The tree of the unit that ends
  // last is not freed: nothing is left to make room for, and the analysis would wait.
  // Boxed: a slot per unit of a large project would otherwise weigh as much as a tree node.
  std::vector<std::unique_ptr<DesignRoot::AnalysedUnit>> analysed(count);
  run_critical_path_first(
      sizes, needs,
      [&](std::size_t i) {
        if (i == first_task) return first();
        if (auto done = root.analyze_unit_hook_later(*units[i])) {
          analysed[i] = std::make_unique<DesignRoot::AnalysedUnit>(std::move(*done));
        }
      },
      [&](std::size_t i, bool last) {
        if (i == first_task) return;
        const std::unique_ptr<DesignRoot::AnalysedUnit> done = std::move(analysed[i]);
        if (!done) return;
        root.run_unit_analysed(*done);
        if (last) root.keep_until_next_analysis(std::move(*done));
      },
      one_thread ? std::function<std::vector<std::size_t>(std::size_t)>()
                 : [&](std::size_t i) {
                     std::vector<std::size_t> found;
                     if (i != first_task) indices_of(root.parse_for_analysis(*units[i]), found);
                     return found;
                   },
      found_only, prepare_rank);
}

namespace {

// Whether the unit is a package declaration that can serve as the standard package; the
// reason it cannot, otherwise.
std::optional<std::string> unusable_standard_package(const AnyDesignUnit& unit) {
  const AnyPrimaryUnit* primary = unit.as_primary();
  const auto* package = primary ? get_node_if<PackageDeclaration>(&primary->value) : nullptr;
  if (package == nullptr) return "is not a package declaration";
  if (!package->context_clause.empty()) return "has a context clause";
  if (package->generic_clause) return "has a generic clause";
  return std::nullopt;
}

}  // namespace

void DesignRoot::collect_unanalysed_names() {
  std::vector<const LibraryUnit*> units;
  for (const std::unique_ptr<Library>& library : libraries_) {
    for (const auto& [key, unit] : library->units()) units.push_back(unit.get());
  }
  // Each unit's names are gathered on the pool; merged and sorted, the set does not depend
  // on which thread saw what.
  std::vector<std::vector<std::size_t>> found(units.size());
  tbb::parallel_for(std::size_t{0}, units.size(), [&](std::size_t n) {
    // A package unit's own name follows its first `package`; every later one is nested.
    bool own_package_seen = units[n]->unit_id().kind != AnyKind(PrimaryKind::Package);
    for (const NameAfterKeyword& name : units[n]->names_after_package()) {
      if (name.instance) continue;
      if (own_package_seen) found[n].push_back(name.symbol_id);
      own_package_seen = true;
    }
  });
  unanalysed_names_.clear();
  for (std::vector<std::size_t>& ids : found) unanalysed_names_.insert(unanalysed_names_.end(), ids.begin(), ids.end());
  std::sort(unanalysed_names_.begin(), unanalysed_names_.end());
  unanalysed_names_.erase(std::unique(unanalysed_names_.begin(), unanalysed_names_.end()), unanalysed_names_.end());
}

bool DesignRoot::may_be_declared_unanalysed(const Symbol& name) const {
  return std::binary_search(unanalysed_names_.begin(), unanalysed_names_.end(), name.id);
}

void DesignRoot::analyze_standard_package() {
  const Symbol std_sym = symbols_->insert("std");
  const Symbol standard_sym = symbols_->insert("standard");
  const Library* library = get_library(std_sym);
  if (library == nullptr) return;
  const LibraryUnit* unit = library->get_primary_unit(standard_sym);
  if (unit == nullptr) {
    messages_.push_back(Message::error(fmt::format(
        "Library '{}' has no package 'standard': the standard types and operations are not defined", library->name())));
    return;
  }
  UnitEntry entry = unit->lock().entry();
  if (std::holds_alternative<UnitReadGuard>(entry)) return;
  UnitWriteGuard guard = std::get<UnitWriteGuard>(std::move(entry));
  if (!unit->take_parse(guard)) {
    filing_disagreed_.store(true, std::memory_order_relaxed);
    guard.result() = AnalysisResult{};
    return;
  }
  standard_pkg_id.reset();
  standard_arena.reset();

  // A package that cannot serve is analysed later like any other unit, and the rest of the
  // project sees no standard package.
  const auto refuse = [&](const std::string& why) {
    messages_.push_back(Message::error(
        fmt::format("Package 'standard' of library '{}' {}: the standard types and operations are not defined",
                    library->name(), why)));
  };
  if (std::optional<std::string> why = unusable_standard_package(guard.unit())) return refuse(*why);
  auto& package = std::get<PackageDeclaration>(guard.unit().as_primary()->value);

  std::array<std::optional<TypeDeclaration*>, kStandardTypeNames.size()> standard_declarations;
  for (WithTokenSpan<Declaration>& declaration : package.declarations) {
    auto* type = get_node_if<TypeDeclaration>(&declaration.item.value);
    if (type == nullptr || type->ident.tree.item.name == nullptr) continue;
    const std::string_view written = type->ident.tree.item.name->bytes();
    for (std::size_t n = 0; n < kStandardTypeNames.size(); ++n) {
      if (written == kStandardTypeNames[n]) standard_declarations[n] = type;
    }
  }
  // VHDL-1993 has no BOOLEAN_VECTOR; every other edition needs all thirteen.
  const bool vhdl1993 = symbols_->standard() == VhdlStandard::VHDL1993;
  std::string missing;
  for (std::size_t n = 0; n < kStandardTypeNames.size(); ++n) {
    if (standard_declarations[n] || (vhdl1993 && n == kBooleanVectorIndex)) continue;
    missing += missing.empty() ? "" : ", ";
    missing += kStandardTypeNames[n];
  }
  if (!missing.empty()) return refuse("does not declare the type " + missing);

  Arena arena(ArenaId{0});
  arena.link(library->arena());
  const AnyEnt& std_library = arena.get(library->entity_id());
  const TokenAccess& tokens = unit->token_access();
  const SrcPos package_pos = unit->ident_pos();
  const TokenSpan package_span = guard.unit().span();
  const AnyEnt& package_ent =
      arena.alloc(Designator(standard_sym), &std_library, Relation::none(), AnyEntKind(Design{Design::Package{}}),
                  package_pos, package_span, unit->source());
  package.ident.decl.set(package_ent.id);

  const auto universal = [&](std::string_view name, UniversalType type) -> const AnyEnt& {
    return arena.alloc(Designator(symbols_->insert(name)), &package_ent, Relation::none(),
                       AnyEntKind(Type{Type::Universal{type}}), package_pos, package_span, unit->source());
  };
  const AnyEnt& universal_integer = universal("universal_integer", UniversalType::Integer);
  const AnyEnt& universal_real = universal("universal_real", UniversalType::Real);
  universal_types = std::pair(universal_integer.id, universal_real.id);

  // Created before anything is analysed, so the analysis of every declaration can refer
  // to them; their declarations complete them in place.
  std::array<std::optional<EntityId>, kStandardTypeNames.size()> type_ids;
  for (WithTokenSpan<Declaration>& declaration : package.declarations) {
    auto* type = get_node_if<TypeDeclaration>(&declaration.item.value);
    if (type == nullptr || type->ident.tree.item.name == nullptr) continue;
    const std::string_view written = type->ident.tree.item.name->bytes();
    for (std::size_t n = 0; n < kStandardTypeNames.size(); ++n) {
      if (written != kStandardTypeNames[n]) continue;
      const AnyEnt& ent = arena.alloc(Designator(type->ident.tree.item), &package_ent, Relation::none(),
                                      AnyEntKind(Type{Type::Incomplete{}}), tokens.get_pos(type->ident.tree.token),
                                      type->span, unit->source());
      type->ident.decl.set(ent.id);
      type_ids[n] = ent.id;
    }
  }
  standard_types = standard_types_from(type_ids);

  DiagnosticList diagnostics;
  {
    AnalyzeContext context(*this, unit->unit_id(), unit->source(), arena, tokens);
    Scope root_scope;
    Scope scope = Scope::in_package_declaration(root_scope.nested());
    for (const AnyEnt* implicit : universal_type_implicits(context, true, universal_integer)) {
      arena.add_implicit(universal_integer.id, *implicit);
      scope.add(*implicit, diagnostics);
    }
    for (const AnyEnt* implicit : universal_type_implicits(context, false, universal_real)) {
      arena.add_implicit(universal_real.id, *implicit);
      scope.add(*implicit, diagnostics);
    }
    for (WithTokenSpan<Declaration>& declaration : package.declarations) {
      StepResult analysed = step_ok();
      if (auto* type = get_node_if<TypeDeclaration>(&declaration.item.value)) {
        analysed = analyze_type_declaration(context, scope, package_ent, *type, type->ident.decl.get(), diagnostics);
      } else {
        analysed = analyze_declaration(context, scope, package_ent, declaration, diagnostics);
      }
      check(analysed.ok(), "The standard package depends on another design unit");
    }
    scope.close(diagnostics);
    Region region = Scope::into_region(std::move(scope));
    standard_package_implicits(context, region, diagnostics);
    Visibility visibility = Scope::into_visibility(std::move(root_scope));
    arena.update(package_ent.id, package_ent.designator, &std_library, Relation::none(),
                 AnyEntKind(Design{Design::Package{std::move(visibility), std::move(region)}}), package_pos,
                 package_span, unit->source());
  }
  standard_pkg_id = package_ent.id;
  LinkedArenas finished = std::move(arena).finish();
  standard_arena = finished;
  guard.result() = AnalysisResult{diagnostics.take(), std::move(finished), false, package_ent.id};
}

void DesignRoot::analyze_std_logic_1164() {
  const Library* library = get_library(symbols_->insert("ieee"));
  if (library == nullptr) return;
  const LibraryUnit* unit = library->get_primary_unit(symbols_->insert("std_logic_1164"));
  if (unit == nullptr) return;
  UnitReadGuard guard = analyze_locked_unit(*unit);
  check(guard.result().has_value(), "Expected analysis to have already been done");
  const std::optional<EntityId> id = guard.result()->unit_entity;
  if (!id) return;
  const AnyEnt& package = guard.result()->arena.get(*id);
  const auto* design = package.kind.as<Design>();
  if (design == nullptr || !design->is<Design::Package>()) return;
  const NamedEntities* found =
      design->as<Design::Package>()->region.lookup_immediate(Designator(symbols_->insert("std_ulogic")));
  if (found != nullptr && found->as_single() != nullptr) std_ulogic = found->as_single()->id;
  arenas.link(guard.result()->arena);
}

bool compare_units_by_position(const Library& library, const UnitId& a, const UnitId& b) {
  const Position a_start = unit_in_library(library, a).ident_pos().start();
  const Position b_start = unit_in_library(library, b).ident_pos().start();
  return a_start.line < b_start.line || (a_start.line == b_start.line && a_start.character < b_start.character);
}

std::vector<UnitId> collect_units_in_report_order(const Library& library) {
  std::vector<UnitId> ids;
  // Each unit's position is looked up once, not at every comparison of the sort.
  std::vector<std::pair<Position, const UnitId*>> file_units;
  for (const auto& [source, units] : library.units_by_source()) {
    file_units.clear();
    for (const UnitId& id : units) {
      const LibraryUnit& unit = unit_in_library(library, id);
      file_units.emplace_back(unit.ident_pos().start(), &id);
    }
    std::sort(file_units.begin(), file_units.end(), [](const auto& a, const auto& b) {
      return a.first.line < b.first.line || (a.first.line == b.first.line && a.first.character < b.first.character);
    });
    for (const auto& [start, id] : file_units) ids.push_back(*id);
  }
  return ids;
}

}  // namespace zevrik

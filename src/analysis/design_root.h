/// @file design_root.h
/// @brief The design root: every library with its filed units, duplicates and newly filed
/// units, the lookups by name and by unit id, the maps of dependencies between units, and the
/// root analysis with its report order.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "analysis/dependencies.h"
#include "analysis/lock.h"
#include "analysis/standard_types.h"
#include "ast/any_design_unit.h"
#include "data/diagnostic.h"
#include "data/entity_id.h"
#include "data/message.h"
#include "data/result.h"
#include "data/source.h"
#include "data/symbol.h"
#include "data/unit_id.h"
#include "named_entity/arena.h"
#include "named_entity/ordered_map.h"
#include "syntax/design_unit.h"
#include "syntax/tokens/symbol_table.h"
#include "syntax/tokens/token.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

class SharedAnswers;

/// Draws the next arena id from the one process-wide counter: 1 first, unique across threads.
/// The id 0 is never drawn; it belongs to the standard package's arena.
ArenaId draw_arena_id();

/// What a parse gives one unit of a file that was filed before it was parsed.
struct ParsedUnit {
  UnitTokens tokens;
  Ident ident;
  AnyDesignUnit tree;
};

/// A file whose units were filed from a scan of its bytes and that is parsed when the
/// analysis first needs one of them, so that only the trees in use exist together. Its
/// units share it.
class DeferredParse {
 public:
  virtual ~DeferredParse() = default;
  /// The unit at `index` in file order, the file parsed first if it was not; none when the
  /// parse did not give the units that were filed for the file. Safe to call from any thread.
  virtual std::optional<ParsedUnit> take_unit(std::size_t index) = 0;
  /// Whether some thread is parsing the file now: a unit's tree then comes with no further
  /// work, and its wait is best left to its analysis.
  virtual bool being_parsed() const = 0;
};

/// What filing a unit before its file is parsed needs to know of it.
struct UnitHeader {
  UnitId unit_id;
  SrcPos ident_pos;
  /// How much work the unit's analysis is, compared with the token counts of parsed units.
  std::size_t weight = 0;
  /// The names right after `package` in the unit, as the tokens would give them.
  std::vector<NameAfterKeyword> names_after_package;
  std::shared_ptr<DeferredParse> parse;
  std::size_t index = 0;
};

/// One filed design unit with its own token list, identity, lock and arena id. Everything but
/// what the lock guards is fixed once the unit is filed, so any thread may read it; a unit
/// filed before its parse gets its tokens and identifier with its tree, under its lock.
class LibraryUnit {
 public:
  /// A unit with no result. The identifier's token must lie within `tokens` (internal error
  /// otherwise).
  LibraryUnit(UnitTokens tokens, UnitId unit_id, Ident ident, AnyDesignUnit unit, ArenaId arena_id);
  /// A unit with no tree yet: its file is parsed when its analysis begins.
  LibraryUnit(UnitHeader header, ArenaId arena_id);
  LibraryUnit(const LibraryUnit&) = delete;
  LibraryUnit& operator=(const LibraryUnit&) = delete;

  /// The unit's own tokens; every `TokenId` of its syntax tree indexes them.
  const UnitTokens& tokens() const { return tokens_; }
  /// Token access over `tokens`, for positions of the syntax tree.
  const TokenAccess& token_access() const { return token_access_; }
  const UnitId& unit_id() const { return unit_id_; }
  /// The unit's identifier (an architecture's own name, a package body's package name).
  const Ident& ident() const { return ident_; }
  /// The position of the identifier's token: the unit's position for duplicates and report order.
  const SrcPos& ident_pos() const { return ident_pos_; }
  /// The source the unit was parsed from: that of its identifier's token.
  const Source& source() const { return ident_pos_.source; }
  /// The id every analysis of this unit gives its arena; drawn when the unit was filed.
  ArenaId arena_id() const { return arena_id_; }
  /// How much work the unit's analysis is: its token count, or an estimate before its parse.
  std::size_t weight() const { return weight_; }
  /// The identifiers right after `package` in the unit's tokens.
  std::vector<NameAfterKeyword> names_after_package() const;
  /// The lock over the syntax tree and the analysis result. Taking it does not change the
  /// unit as the rest of the root sees it, so it is reached through const units too.
  UnitAnalysisLock& lock() const { return lock_; }

  /// Holding the unit exclusively: gives a unit filed before its parse its tree, tokens and
  /// identifier; false when its file's parse did not give it.
  bool take_parse(UnitWriteGuard& guard) const;
  /// Whether the unit was filed before its parse and its parse is still to be taken.
  bool parse_pending() const { return parse_pending_.load(std::memory_order_relaxed); }
  /// Whether its file, its parse still to be taken, is being parsed on some thread.
  bool file_being_parsed() const;
  /// Holding the unit exclusively, once nothing will read its tree again: takes its tokens
  /// out (its identifier's position stays), so that only the units in use keep theirs.
  UnitTokens take_tokens() const;

 private:
  mutable UnitTokens tokens_;
  mutable TokenListAccess token_access_;
  UnitId unit_id_;
  mutable Ident ident_;
  SrcPos ident_pos_;
  ArenaId arena_id_;
  std::size_t weight_ = 0;
  std::vector<NameAfterKeyword> scanned_names_;
  mutable std::shared_ptr<DeferredParse> deferred_;
  // The same file, kept once its parse is taken: read without the lock, it must not go
  // away under a reader. Its trees are gone with `take_unit`.
  std::shared_ptr<const DeferredParse> parsed_file_;
  std::size_t deferred_index_ = 0;
  bool from_scan_ = false;
  // Read without the lock, by a thread deciding whether to parse the unit ahead of its analysis.
  mutable std::atomic<bool> parse_pending_{false};
  mutable UnitAnalysisLock lock_;
};

/// The units of a library by key, in the order they were filed.
using LibraryUnits = OrderedMap<UnitKey, std::unique_ptr<LibraryUnit>>;

/// A unit set aside because its key was taken, with the position of the identifier of the
/// unit that holds the key.
struct DuplicateUnit {
  SrcPos previous;
  std::unique_ptr<LibraryUnit> unit;
};

/// One design library: its own entity, its units, and the units filed since the last analysis.
class Library {
 public:
  /// An empty library whose entity (kind library, named `name`) lives alone in a finished
  /// arena with a freshly drawn id.
  explicit Library(Symbol name);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const Symbol& name() const { return name_; }
  /// The library's own entity, target of library clauses.
  EntityId entity_id() const { return entity_id_; }
  /// Holds the finished arena of the library entity and nothing else.
  const LinkedArenas& arena() const { return arena_; }

  /// Files the unit under its key, or keeps it as a duplicate when the key is taken.
  void add_design_unit(std::unique_ptr<LibraryUnit> unit);

  const LibraryUnits& units() const { return units_; }
  const LibraryUnit* get_unit(const UnitKey& key) const;
  /// The unit whose key is `Primary` with that name.
  const LibraryUnit* get_primary_unit(const Symbol& name) const { return get_unit(UnitKey::primary(name)); }

  /// For each source file, in path order, the units filed from it in filing order.
  const std::map<Source, std::vector<UnitId>>& units_by_source() const { return units_by_source_; }
  /// The units filed since the last root analysis, in filing order.
  const std::vector<UnitId>& added() const { return added_; }
  /// Empties `added`, returning what it held.
  std::vector<UnitId> take_added() { return std::exchange(added_, {}); }
  /// Units set aside as duplicates, in the order they came.
  const std::vector<DuplicateUnit>& duplicates() const { return duplicates_; }

  /// Records that the body of the package exists in a file left unparsed, as no unit can
  /// depend on it: the package's deferred constants are then completed there.
  void add_unparsed_body(const Symbol& package);
  bool has_unparsed_body(const Symbol& package) const;

 private:
  friend class DesignRoot;
  /// Moves every unit and duplicate out, leaving the library without units.
  void take_units(std::vector<std::unique_ptr<LibraryUnit>>& out);

  std::vector<Symbol> unparsed_bodies_;
  Symbol name_;
  EntityId entity_id_;
  LinkedArenas arena_;
  LibraryUnits units_;
  std::map<Source, std::vector<UnitId>> units_by_source_;
  std::vector<UnitId> added_;
  std::vector<DuplicateUnit> duplicates_;
};

/// The key and kind under which a parsed unit is filed: a primary unit by its name, an
/// architecture by its entity's name and its own, a package body by its package's name twice.
std::pair<UnitKey, AnyKind> unit_key_of(const AnyDesignUnit& unit);

/// The root of all libraries and their units. Filing and the root analysis need exclusive use;
/// during the parallel analysis of units the root is only read, units are reached through
/// their locks and the dependency maps through their own.
class DesignRoot {
 public:
  /// An empty root sharing the project's symbol table.
  explicit DesignRoot(std::shared_ptr<SymbolTable> symbols);
  /// Frees the units in parallel on the worker pool: a large project holds millions of
  /// small syntax-tree nodes and tokens, and freeing them one by one would take as long as
  /// the parallel parse that made them.
  ~DesignRoot();
  DesignRoot(const DesignRoot&) = delete;
  DesignRoot& operator=(const DesignRoot&) = delete;

  const std::shared_ptr<SymbolTable>& symbols() const { return symbols_; }

  /// The library of that name, created (with its entity) when there is none.
  Library& get_or_create_library(const Symbol& name);
  /// Files every unit of the design file, in file order, under the library (created when
  /// needed). Each unit draws its own arena id.
  void add_design_file(const Symbol& library_name, DesignFile file);
  /// Files a unit whose file is parsed when its analysis begins.
  void add_unit_header(UnitHeader header);

  const Library* get_library(const Symbol& name) const;
  /// The library's units, or null when there is no such library.
  const LibraryUnits* get_library_units(const Symbol& name) const;
  /// The library's arena and entity id, for library clauses; none when there is no such library.
  std::optional<std::pair<const LinkedArenas*, EntityId>> get_library_entity(const Symbol& name) const;
  /// The unit with that id, or null.
  const LibraryUnit* get_unit(const UnitId& id) const;

  /// Every library, ordered by name (Latin-1 lower case, then as written). Symbol ids are
  /// not used: they depend on which file a parallel parse interned a name from first.
  std::span<const std::unique_ptr<Library>> libraries() const { return libraries_; }

  /// Records that `user`'s analysis uses `used`; refused with the error (carrying a copy of
  /// `reference`) when `used` already is `user` or one of its transitive users. A refused
  /// use stays recorded.
  Result<std::monostate, CircularDependencyError> record_dependency(const std::optional<SrcPos>& reference,
                                                                   const UnitId& user, const UnitId& used);
  /// Records that `user` looked for a unit that is not there.
  void record_missing_unit_use(const UnitId& user, const MissingUnitKey& missing);
  /// Records that `user` made every unit of `library` visible.
  void record_library_use(const UnitId& user, const Symbol& library);

  /// Analyses the whole root: drops results made stale by units filed since the last call,
  /// reports duplicates, analyses every unit without a result, gathers the finished arenas
  /// into `arenas` and pushes every unit's diagnostics, library by library in report order.
  /// Returns the units that had no result and have one now, in library and filing order.
  std::vector<UnitId> analyze(DiagnosticHandler& diagnostics);

  /// Analyses the unit on this thread unless it has a result (waiting while another thread
  /// analyses it), and returns shared access with the result present. The unit-analysed hook
  /// of a unit analysed here has run by then.
  UnitReadGuard analyze_locked_unit(const LibraryUnit& unit);

  /// Parses a unit filed before its parse, unless its analysis has begun, and returns the
  /// units it is then known to use (`known_dependencies`); nothing for any other unit. Its
  /// analysis is left to come, on any thread.
  std::vector<const LibraryUnit*> parse_for_analysis(const LibraryUnit& unit);

  /// What a unit's analysis leaves for the unit-analysed hook when the hook runs after the
  /// unit is let go: the tree and tokens when the root frees them once seen.
  struct AnalysedUnit {
    const LibraryUnit* unit = nullptr;
    std::optional<AnyDesignUnit> tree;
    UnitTokens tokens;
  };
  /// As `analyze_locked_unit`, but releases the unit before its hook runs: what this call
  /// analysed is returned for `run_unit_analysed`, so the units waiting for it need not
  /// wait for the lints too. None when the unit had a result or has no hook to run.
  std::optional<AnalysedUnit> analyze_unit_hook_later(const LibraryUnit& unit);
  /// Runs the hook of a unit analysed by `analyze_unit_hook_later`, on any thread.
  void run_unit_analysed(const AnalysedUnit& analysed) const;
  /// Keeps what the hook of the unit analysed last was given until the root goes or analyses
  /// again: freeing a large tree then would only delay the end of the analysis. Called by
  /// that unit's thread alone.
  void keep_until_next_analysis(AnalysedUnit analysed) { spent_.push_back(std::move(analysed)); }

  /// Names the libraries whose units are analysed only when another unit uses them (the
  /// installed ones, known clean): `analyze` leaves their unused units without a result,
  /// reports nothing for them and leaves them out of what it returns.
  void set_libraries_analysed_on_use(std::vector<Symbol> names) { on_use_libraries_ = std::move(names); }

  /// Runs once for each unit (other than the standard package) that gets a result, after the
  /// unit is let go, with its tree and tokens and the arenas of its result: the lints read the
  /// tree while it is there. Units analysed together may run theirs on any thread, at once.
  using UnitAnalysed = std::function<void(const LibraryUnit&, const AnyDesignUnit& tree, const TokenAccess& tokens,
                                          const LinkedArenas& arenas)>;
  /// With `TreesSeen::Freed`, each unit's tree and tokens are taken from it when its analysis
  /// ends and freed once the hook has read them (for a run that analyses once): the units
  /// that use it read its result only.
  enum class TreesSeen : std::uint8_t { Kept, Freed };
  void set_unit_analysed(UnitAnalysed hook, TreesSeen trees = TreesSeen::Kept) {
    unit_analysed_ = std::move(hook);
    trees_seen_ = trees;
  }

  /// Whether a file filed before its parse turned out to hold other units than were filed
  /// for it: the results of the last analysis are then void, and the project must be filed
  /// again from parsed files.
  bool filing_disagreed() const { return filing_disagreed_.load(std::memory_order_relaxed); }

  /// Problems of the installed libraries found by the last analysis (a library std without
  /// a usable package standard): error messages without a source position.
  const std::vector<Message>& messages() const { return messages_; }

  /// Whether some unit names a package nested in a declarative part `name`. A nested
  /// package enters only the region it is declared in, so a lookup elsewhere that misses
  /// such a name proves nothing.
  bool may_be_declared_unanalysed(const Symbol& name) const;

  /// After an analysis: the finished arena of every library and every analysed unit.
  LinkedArenas arenas;
  /// The standard package's entity, set by its analysis.
  std::optional<EntityId> standard_pkg_id;
  /// The thirteen types of the standard package, set by its analysis.
  std::optional<StandardTypes> standard_types;
  /// The universal integer and universal real types.
  std::optional<std::pair<EntityId, EntityId>> universal_types;
  /// Type `std_ulogic` of package `std_logic_1164` of library `ieee`, once analysed.
  std::optional<EntityId> std_ulogic;
  /// The standard package's finished arena, linked into every unit's arena.
  std::optional<LinkedArenas> standard_arena;

  /// The answers that the analyses of all units share.
  SharedAnswers& shared_answers() const { return *shared_answers_; }

 private:
  /// Takes the libraries' `added` sets and removes the results (and clears the references)
  /// of every unit they can have made stale, with all transitive users of those.
  void invalidate_stale_results();
  /// The units without a result, in library and filing order.
  std::vector<UnitId> units_without_result() const;
  bool analysed_on_use(const Symbol& library) const;
  /// Removes the results of the units of `on_use` that no analysis of `eager` used, directly
  /// or through other units.
  void drop_results_used_by_none(std::span<const UnitId> eager, std::span<const UnitId> on_use);
  void report_duplicates(DiagnosticHandler& diagnostics) const;
  /// Gathers the names of nested packages.
  void collect_unanalysed_names();
  /// Analyses package standard of library std first and alone, in the arena with id 0.
  void analyze_standard_package();
  /// Analyses package std_logic_1164 of library ieee and records its type std_ulogic.
  void analyze_std_logic_1164();
  /// True when `used` is `user` or uses it, directly or through other units. Searches
  /// from both ends, always widening the smaller side, so a long chain of packages costs
  /// little whichever end was analysed first.
  bool uses_transitively(const UnitId& used, const UnitId& user) const;
  void gather_arenas();
  /// Analyses the unit unless it has a result; what the hook is to read is left in `analysed`.
  UnitReadGuard analyze_unit(const LibraryUnit& unit, std::optional<AnalysedUnit>& analysed);
  void report_unit_diagnostics(DiagnosticHandler& diagnostics) const;

  std::shared_ptr<SymbolTable> symbols_;
  std::unique_ptr<SharedAnswers> shared_answers_;
  std::vector<std::unique_ptr<Library>> libraries_;
  std::unordered_map<Symbol, Library*, FnvHash> libraries_by_name_;

  // The three dependency maps, each behind its own lock: recording takes it exclusively,
  // the root analysis reads under shared locks while no unit is analysed.
  mutable std::shared_mutex unit_users_lock_;
  UnitUsers unit_users_;
  // The same uses from the other side: for each unit, the units it used.
  UnitUsers unit_uses_;
  mutable std::shared_mutex missing_unit_users_lock_;
  MissingUnitUsers missing_unit_users_;
  mutable std::shared_mutex library_users_lock_;
  LibraryUsers library_users_;

  std::vector<Message> messages_;
  std::vector<Symbol> on_use_libraries_;
  // Once set, every unit still to analyse gets an empty result at once.
  std::atomic<bool> filing_disagreed_{false};
  UnitAnalysed unit_analysed_;
  TreesSeen trees_seen_ = TreesSeen::Kept;
  std::vector<AnalysedUnit> spent_;
  // Ids of the names `may_be_declared_unanalysed` answers for, sorted; rebuilt by every analysis.
  std::vector<std::size_t> unanalysed_names_;
};

/// The filed units that the unit's analysis is known to use from its syntax tree alone: the
/// primary units named by its context clause (or, for a context declaration, its items), an
/// architecture's entity, a package body's package, a configuration's entity and an
/// instance's uninstantiated package. Names that are not filed are left out; its analysis
/// may use further units.
std::vector<const LibraryUnit*> known_dependencies(const DesignRoot& root, const LibraryUnit& unit,
                                                   const AnyDesignUnit& tree);

/// Analyses every listed unit on the worker pool, one task per unit, and returns when each
/// has a result. Units start once the units they are known to use are done, those with the
/// longest chain of known users first.
/// `first`, when given, runs before the analysis of any listed unit; the parses of units
/// filed before their parse may run meanwhile. A unit of `on_use` is analysed there only
/// once a listed unit is known to use it (the analysis of its users may analyse it still).
void analyze_units_in_parallel(std::span<const UnitId> ids, DesignRoot& root, std::span<const UnitId> on_use = {},
                               const std::function<void()>& first = {});

/// The diagnostic of a unit filed twice under one key, with "Previously defined here" at the
/// unit that holds the key.
Diagnostic duplicate_unit_diagnostic(const Symbol& library_name, const DuplicateUnit& duplicate);

/// True when unit `a` of the library comes strictly before `b`: by the start line, then the
/// start character of their identifiers. Ids the library does not hold are internal errors.
bool compare_units_by_position(const Library& library, const UnitId& a, const UnitId& b);

/// The library's units, source file by source file (in `units_by_source` order), each
/// file's units by the position of their identifiers.
std::vector<UnitId> collect_units_in_report_order(const Library& library);

}  // namespace zevrik

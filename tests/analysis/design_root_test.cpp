/// @file design_root_test.cpp
/// @brief The design root: filing under keys and libraries, duplicates, lookups, report order,
/// the dependency maps with their cycle check, the unit lock, and the root analysis steps that
/// need no semantic analysis (stale results, listing, duplicates, arenas, report, the
/// unit-analysed hook).
#include "analysis/design_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "syntax/parser.h"

namespace zevrik {
namespace {

// Takes a design root from filing through repeated analysis. Small VHDL texts are parsed from
// memory and filed into libraries, then looked up by unit id or run through `analyze`, whose
// listed ids, diagnostics and stored results are compared. Parser and root share one symbol table,
// so ids built from names match the parsed units. Order matters in several tests: a first analysis
// uses up the record of newly filed units, and results planted after it show which units a later
// run leaves alone. Other tests drive the unit lock and the dependency functions directly.
class DesignRootTest : public ::testing::Test {
 protected:
  VhdlParser parser{VhdlStandard::VHDL2008};
  // Declared after the parser because it is built from the parser's symbol table, and members are
  // initialised in the order of their declaration.
  DesignRoot root{parser.symbols};

  // Inserting a name that is already there gives an equal symbol, whatever the letter case of a
  // basic identifier, so this serves for lookups as well as for new names.
  Symbol sym(std::string_view name) { return parser.symbols->insert(name); }

  DesignFile parse(std::string_view path, std::string_view text) {
    DiagnosticList diagnostics;
    DesignFile file = parser.parse_design_source(Source::inline_source(path, text), diagnostics);
    // The streamed message is evaluated only when the expectation fails, so the first element is
    // not read from an empty list.
    EXPECT_TRUE(diagnostics.empty()) << diagnostics[0].message;
    return file;
  }

  void file(std::string_view library, std::string_view path, std::string_view text) {
    root.add_design_file(sym(library), parse(path, text));
  }

  UnitId primary(std::string_view library, PrimaryKind kind, std::string_view name) {
    return UnitId{sym(library), kind, UnitKey::primary(sym(name))};
  }
  // The key pairs the primary unit's name with the unit's own. A package body has no name of its
  // own, so callers pass the package name twice.
  UnitId secondary(std::string_view library, SecondaryKind kind, std::string_view primary_name,
                   std::string_view name) {
    return UnitId{sym(library), kind, UnitKey::secondary(sym(primary_name), sym(name))};
  }

  // The id must name a filed unit, because the pointer is dereferenced for the caller.
  const LibraryUnit& unit(const UnitId& id) {
    const LibraryUnit* found = root.get_unit(id);
    EXPECT_NE(found, nullptr) << describe_design_unit(id);
    return *found;
  }

  // Stands in for a unit's analysis: stores a result with the given diagnostics.
  void give_result(const UnitId& id, std::vector<std::string> messages = {}) {
    const LibraryUnit& u = unit(id);
    // Replacing a result needs exclusive access. The guard is let go when the function returns, so
    // the unit can be read or analysed straight afterwards.
    UnitWriteGuard guard = u.lock().write();
    AnalysisResult result;
    // All messages of a unit share the position of its identifier, so their order in the report
    // follows the order given here.
    for (std::string& message : messages) result.diagnostics.emplace_back(u.ident_pos(), message, ErrorCode::Unresolved);
    // The arena is empty but carries the unit's own id, because the root's `arenas` are looked up
    // by that id.
    Arena arena(u.arena_id());
    result.arena = std::move(arena).finish();
    guard.result() = std::move(result);
  }


  // Keeps the messages in the order in which they were reported, which is what the caller
  // compares.
  std::vector<std::string> analyze_messages() {
    DiagnosticList diagnostics;
    root.analyze(diagnostics);
    std::vector<std::string> messages;
    for (const Diagnostic& d : diagnostics) messages.push_back(d.message);
    return messages;
  }
};

constexpr std::string_view kAllKinds = R"(
entity ent is end entity;
architecture rtl of ent is begin end architecture;
package pkg is end package;
package body pkg is end package body;
package inst is new work.pkg;
context ctx is library ieee; end context;
configuration cfg of ent is for rtl end for; end configuration;
)";

TEST_F(DesignRootTest, FilesEveryKindUnderItsKey) {
  file("lib", "all.vhd", kAllKinds);
  const Library* library = root.get_library(sym("lib"));
  ASSERT_NE(library, nullptr);

  const std::vector<UnitId> expected = {
      primary("lib", PrimaryKind::Entity, "ent"),
      secondary("lib", SecondaryKind::Architecture, "ent", "rtl"),
      primary("lib", PrimaryKind::Package, "pkg"),
      secondary("lib", SecondaryKind::PackageBody, "pkg", "pkg"),
      primary("lib", PrimaryKind::PackageInstance, "inst"),
      primary("lib", PrimaryKind::Context, "ctx"),
      primary("lib", PrimaryKind::Configuration, "cfg"),
  };
  std::vector<UnitId> filed;
  // The walk must give the units in the order of filing, and each map key must equal the key that
  // the unit itself carries.
  for (const auto& [key, u] : library->units()) {
    EXPECT_EQ(key, u->unit_id().key);
    filed.push_back(u->unit_id());
  }
  EXPECT_EQ(filed, expected);
  // No analysis has run yet, so every filed unit still counts as newly added.
  EXPECT_EQ(library->added(), expected);
  ASSERT_EQ(library->units_by_source().size(), 1u);
  EXPECT_EQ(library->units_by_source().begin()->second, expected);

  // The identifier is the unit's own name; a package body's is the package name.
  EXPECT_EQ(unit(expected[1]).ident().item, sym("rtl"));
  EXPECT_EQ(unit(expected[3]).ident().item, sym("pkg"));
  EXPECT_EQ(unit(expected[1]).ident_pos().start(), (Position{2, 13}));
  // Finds a primary unit by name alone, without its kind, and "PKG" reaches the unit written
  // `pkg`.
  EXPECT_EQ(library->get_primary_unit(sym("PKG")), root.get_unit(expected[2]));
  // A name that was not filed and a library that does not exist both give null; neither is an
  // error.
  EXPECT_EQ(root.get_unit(primary("lib", PrimaryKind::Entity, "nothing")), nullptr);
  EXPECT_EQ(root.get_unit(primary("other", PrimaryKind::Entity, "ent")), nullptr);
}

TEST_F(DesignRootTest, KeysSeparatePrimaryAndSecondaryUnits) {
  // Two architectures named `a` differ by their entity, and the package body shares the package's
  // name but has a secondary key, so six units get six keys.
  file("lib", "a.vhd", R"(
entity e1 is end entity;
entity e2 is end entity;
architecture a of e1 is begin end architecture;
architecture a of e2 is begin end architecture;
package p is end package;
package body p is end package body;
)");
  const Library& library = *root.get_library(sym("lib"));
  EXPECT_EQ(library.units().size(), 6u);
  EXPECT_TRUE(library.duplicates().empty());
}

TEST_F(DesignRootTest, DuplicatesAreSetAsideWithThePositionOfTheFirst) {
  file("lib", "a.vhd", "entity e is end entity;\narchitecture rtl of e is begin end;\n");
  file("lib", "b.vhd", "entity E is end entity;\narchitecture RTL of e is begin end;\n");
  const Library& library = *root.get_library(sym("lib"));

  EXPECT_EQ(library.units().size(), 2u);
  // Nothing of b.vhd counts as filed: its units join neither the added list nor the units by
  // source, and exist only as duplicates.
  EXPECT_EQ(library.added().size(), 2u);
  EXPECT_EQ(library.units_by_source().size(), 1u);
  ASSERT_EQ(library.duplicates().size(), 2u);
  const DuplicateUnit& entity = library.duplicates()[0];
  EXPECT_EQ(entity.previous, unit(primary("lib", PrimaryKind::Entity, "e")).ident_pos());
  EXPECT_EQ(entity.unit->source().file_name(), FilePath::create("b.vhd").to_string());
  // The unit that keeps the key is the first one filed.
  EXPECT_EQ(unit(primary("lib", PrimaryKind::Entity, "e")).source().file_name(),
            FilePath::create("a.vhd").to_string());
}

TEST_F(DesignRootTest, DuplicateDiagnosticsNameTheUnitAsWritten) {
  file("Lib", "a.vhd", R"(
entity e is end entity;
architecture rtl of e is begin end;
package p is end package;
package body p is end package body;
)");
  // Here the package body comes before its package, so the expected order of messages shows that
  // duplicates are reported in the order they were filed. The library is named 'Lib' as first
  // written, while the unit names are spelled as in this file.
  file("lib", "b.vhd", R"(
entity E is end entity;
architecture Rtl of E is begin end;
package body P is end package body;
package P is end package;
)");
  DiagnosticList diagnostics;
  root.analyze(diagnostics);
  const std::vector<std::string> expected = {
      "A primary unit has already been declared with name 'E' in library 'Lib'",
      "Duplicate architecture 'Rtl' of entity 'E'",
      "Duplicate package body of package 'P'",
      "A primary unit has already been declared with name 'P' in library 'Lib'",
  };
  ASSERT_EQ(diagnostics.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Diagnostic& d = diagnostics[i];
    EXPECT_EQ(d.message, expected[i]);
    EXPECT_EQ(d.code, ErrorCode::Duplicate);
    EXPECT_EQ(d.pos.source.file_name(), FilePath::create("b.vhd").to_string());
    // Each unit stands on its own line after the opening line break, so message `i` belongs to
    // line `i + 1`.
    EXPECT_EQ(d.pos.start().line, i + 1);
    ASSERT_EQ(d.related.size(), 1u);
    EXPECT_EQ(d.related[0].second, "Previously defined here");
    EXPECT_EQ(d.related[0].first.source.file_name(), FilePath::create("a.vhd").to_string());
  }
  // Duplicates stay: every analysis reports them again.
  DiagnosticList again;
  root.analyze(again);
  EXPECT_EQ(again.size(), expected.size());
}

TEST_F(DesignRootTest, LibrariesAreCreatedOnceWithTheirOwnEntity) {
  // Arena ids are drawn in sequence, so a draw before and one after count those taken in between.
  // If the first is n, the library gets n + 1 and the last draw n + 2; asking again in other
  // letter case draws none.
  const ArenaId before = draw_arena_id();
  Library& first = root.get_or_create_library(sym("work_lib"));
  Library& second = root.get_or_create_library(sym("WORK_LIB"));
  const ArenaId after = draw_arena_id();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(after.value, before.value + 2);  // one draw for the library, one for `after`

  // The library's own entity is the first and only one in the library's arena, hence local id 0.
  const EntityId id = first.entity_id();
  EXPECT_EQ(id.arena().value, before.value + 1);
  EXPECT_EQ(id.local().value, 0u);
  const AnyEnt& entity = first.arena().get(id);
  EXPECT_TRUE(entity.kind.is<AnyEntKind::Library>());
  EXPECT_EQ(entity.designator, Designator(sym("work_lib")));
  EXPECT_EQ(entity.parent, nullptr);
  EXPECT_FALSE(entity.decl_pos.has_value());
  EXPECT_EQ(first.arena().size(), 1u);

  auto found = root.get_library_entity(sym("Work_Lib"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->first, &first.arena());
  EXPECT_EQ(found->second, id);
  // Asking for an unknown library reports its absence and does not create it.
  EXPECT_FALSE(root.get_library_entity(sym("other")).has_value());
  EXPECT_EQ(root.get_library_units(sym("other")), nullptr);
}

// Path and text are the same both times, yet the library is part of the unit id and each filing
// gets an arena of its own, so the two units can be analysed apart.
TEST_F(DesignRootTest, AFileUnderTwoLibrariesGivesIndependentUnits) {
  file("one", "a.vhd", "entity e is end entity;");
  file("two", "a.vhd", "entity e is end entity;");
  const LibraryUnit& in_one = unit(primary("one", PrimaryKind::Entity, "e"));
  const LibraryUnit& in_two = unit(primary("two", PrimaryKind::Entity, "e"));
  EXPECT_NE(&in_one, &in_two);
  EXPECT_NE(in_one.arena_id(), in_two.arena_id());
  EXPECT_FALSE(in_one.unit_id() == in_two.unit_id());
  EXPECT_NE(in_one.arena_id().value, 0u);
}

TEST_F(DesignRootTest, LibrariesAreOrderedByNameWhateverTheirSymbolIds) {
  for (const char* name : {"zeta", "Beta", "alpha", "gamma", "\\Alpha\\"}) root.get_or_create_library(sym(name));
  std::vector<std::string> names;
  for (const auto& library : root.libraries()) names.push_back(library->name().to_string());
  // `Beta` stands between `alpha` and `gamma`, so letter case does not decide. The extended
  // identifier comes first, as its backslash (0x5C) sorts before a lower-case a (0x61).
  EXPECT_EQ(names, (std::vector<std::string>{"\\Alpha\\", "alpha", "Beta", "gamma", "zeta"}));
}

TEST_F(DesignRootTest, ReportOrderIsByFileThenByIdentifierPosition) {
  // One source file filed in three parts, its units out of position order.
  file("lib", "same.vhd", "\n\n\n\n\n\n\n\n\n\nentity ten is end;");
  file("lib", "same.vhd", "\n\nentity    five is end;");
  file("lib", "same.vhd", "\n\nentity  three is end;");
  file("lib", "other.vhd", "entity first is end;\nentity second is end;");
  const Library& library = *root.get_library(sym("lib"));

  std::vector<std::string> names;
  for (const UnitId& id : collect_units_in_report_order(library)) names.push_back(id.key.primary_name().to_string());
  // Files in path order; within a file by line, then character.
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "three", "five", "ten"}));

  const UnitId three = primary("lib", PrimaryKind::Entity, "three");
  const UnitId five = primary("lib", PrimaryKind::Entity, "five");
  EXPECT_TRUE(compare_units_by_position(library, three, five));
  EXPECT_FALSE(compare_units_by_position(library, five, three));
  // A unit does not come before itself, as a comparison used for sorting must answer.
  EXPECT_FALSE(compare_units_by_position(library, five, five));
  EXPECT_TRUE(collect_units_in_report_order(root.get_or_create_library(sym("empty"))).empty());
}

// What the parallel analysis starts after: the units named before any analysis, with work
// as the unit's own library; names of no filed unit are left out.
TEST_F(DesignRootTest, KnownDependenciesAreTheUnitsNamedByContextClausesAndHeaders) {
  file("lib", "p.vhd",
       "package p is end;\npackage q is end;\npackage g is generic (n : natural); end;\n"
       "context c is library lib; use lib.q.all; end context;");
  file("other", "o.vhd", "package r is end;");
  // `work.missing` has no filed unit, and `p.all` gives no library prefix; neither adds an entry
  // to the list of `e`. The clauses at the top belong to the entity alone, so the units after it
  // list only what their own headers name.
  file("lib", "u.vhd",
       "library other;\nuse work.p.all, other.r.x;\nuse work.missing.all;\nuse p.all;\n"
       "context work.c;\nentity e is end;\n"
       "architecture a of e is begin end;\npackage body p is end;\n"
       "package i is new work.g generic map (n => 1);\n"
       "configuration cf of e is for a end for; end;");
  const auto names = [&](const UnitId& id) {
    const LibraryUnit& u = unit(id);
    std::vector<std::string> found;
    // The tree is read under a temporary guard that is let go once the list is built. The list
    // points at library units, not into the tree, so it stays usable afterwards.
    for (const LibraryUnit* used : known_dependencies(root, u, u.lock().read().unit())) {
      found.push_back(describe_design_unit(used->unit_id()));
    }
    return found;
  };
  EXPECT_EQ(names(primary("lib", PrimaryKind::Entity, "e")),
            (std::vector<std::string>{"package 'p'", "package 'r'", "context 'c'"}));
  EXPECT_EQ(names(primary("lib", PrimaryKind::Context, "c")), (std::vector<std::string>{"package 'q'"}));
  // Dependencies are direct ones only: the architecture lists its entity but not the packages that
  // the entity uses.
  EXPECT_EQ(names(secondary("lib", SecondaryKind::Architecture, "e", "a")), (std::vector<std::string>{"entity 'e'"}));
  EXPECT_EQ(names(secondary("lib", SecondaryKind::PackageBody, "p", "p")), (std::vector<std::string>{"package 'p'"}));
  EXPECT_EQ(names(primary("lib", PrimaryKind::PackageInstance, "i")), (std::vector<std::string>{"package 'g'"}));
  EXPECT_EQ(names(primary("lib", PrimaryKind::Configuration, "cf")), (std::vector<std::string>{"entity 'e'"}));
  EXPECT_TRUE(names(primary("other", PrimaryKind::Package, "r")).empty());
}

// A file whose units are filed from headers and parsed only when a unit asks.
class ParsedOnAsk final : public DeferredParse {
 public:
  // The parser is kept by reference and must outlive this object, while the source is stored by
  // value.
  ParsedOnAsk(const VhdlParser& parser, Source source) : parser_(parser), source_(std::move(source)) {}
  // The first request parses the whole file and later ones reuse it. A unit's tokens and tree are
  // moved out, so each index can be taken once; an index past the last unit gives nothing.
  std::optional<ParsedUnit> take_unit(std::size_t index) override {
    if (!file_) {
      ++parses;
      DiagnosticList diagnostics;
      file_ = parser_.parse_design_source(source_, diagnostics);
    }
    if (index >= file_->design_units.size()) return std::nullopt;
    auto& [tokens, unit] = file_->design_units[index];
    // Copied before the unit is moved into the result, since the identifier is read from that
    // unit.
    Ident ident = unit.ident().tree;
    return ParsedUnit{std::move(tokens), std::move(ident), std::move(unit)};
  }
  // Parsing happens inside `take_unit`, on the thread that asks, so there is no parse under way
  // elsewhere to report.
  bool being_parsed() const override { return false; }
  int parses = 0;

 private:
  const VhdlParser& parser_;
  Source source_;
  std::optional<DesignFile> file_;
};

// Before their parse, units are known to need what their keys name; parsing one ahead of its
// analysis tells what its context clause names too, once.
TEST_F(DesignRootTest, UnitsFiledBeforeTheirParseTellTheirNeedsWhenParsedAhead) {
  file("lib", "p.vhd", "package p is end;\nentity e is end;");
  const Source source = Source::inline_source("u.vhd", "use work.p.all;\narchitecture a of e is begin end;");
  auto parse = std::make_shared<ParsedOnAsk>(parser, source);
  const UnitId arch = secondary("lib", SecondaryKind::Architecture, "e", "a");
  root.add_unit_header(UnitHeader{arch, SrcPos(source, Range{{1, 18}, {1, 19}}), 10, {}, parse, 0});
  const LibraryUnit& u = unit(arch);
  const auto names = [](const std::vector<const LibraryUnit*>& units) {
    std::vector<std::string> found;
    for (const LibraryUnit* used : units) found.push_back(describe_design_unit(used->unit_id()));
    return found;
  };
  EXPECT_TRUE(u.parse_pending());
  // Asking for the known dependencies does not start the parse. The key alone tells that the
  // architecture needs entity `e`; package `p` appears only once the context clause has been read.
  EXPECT_EQ(names(known_dependencies(root, u, u.lock().read().unit())), (std::vector<std::string>{"entity 'e'"}));
  EXPECT_EQ(names(root.parse_for_analysis(u)), (std::vector<std::string>{"package 'p'", "entity 'e'"}));
  EXPECT_FALSE(u.parse_pending());
  // Parsing ahead stores no result, so the unit still counts as one to analyse.
  EXPECT_FALSE(u.lock().read().result().has_value());
  EXPECT_TRUE(names(root.parse_for_analysis(u)).empty());
  // One parse served all the calls above, including the second request, which had nothing left to
  // tell.
  EXPECT_EQ(parse->parses, 1);
}

TEST_F(DesignRootTest, UnitsMustHaveTheirIdentifierTokenInTheirOwnTokens) {
  // This style runs the test binary anew for the child process instead of going on from a plain
  // fork, which matters in a program that may have started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The identifier refers to token 0 but the token list is empty. The constructor ends the process
  // with status 101, the same status that the unit lock's internal error gives below.
  EXPECT_EXIT(LibraryUnit({}, primary("lib", PrimaryKind::Entity, "e"), Ident{sym("e"), 0}, AnyDesignUnit(),
                          ArenaId{1}),
              ::testing::ExitedWithCode(101), "identifier token");
}

// ---- Dependencies --------------------------------------------------------------------------

TEST_F(DesignRootTest, RecordingAUseThatClosesACycleIsRefused) {
  const UnitId a = primary("lib", PrimaryKind::Entity, "a");
  const UnitId b = primary("lib", PrimaryKind::Entity, "b");
  const UnitId c = primary("lib", PrimaryKind::Entity, "c");
  const SrcPos where(Source::inline_source("use.vhd", "x"), Range{{0, 0}, {0, 1}});

  // The second argument uses the third. With a using b and b using c recorded, c using a closes
  // the ring, and the refusal carries the position of that last use.
  EXPECT_TRUE(root.record_dependency(where, a, b).ok());
  EXPECT_TRUE(root.record_dependency(where, b, c).ok());
  auto refused = root.record_dependency(where, c, a);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().reference, where);
  // Recorded all the same: a now closes the cycle with anything it uses of the chain.
  auto without_position = root.record_dependency(std::nullopt, a, c);
  ASSERT_FALSE(without_position.ok());
  EXPECT_FALSE(without_position.error().reference.has_value());
  EXPECT_EQ(without_position.error().debug(), "CircularDependencyError { reference: None }");

  // A unit that uses itself is the shortest possible cycle.
  EXPECT_FALSE(root.record_dependency(where, b, b).ok());
  // A use recorded again (a later analysis of the same unit) changes nothing.
  const UnitId d = primary("lib", PrimaryKind::Entity, "d");
  EXPECT_TRUE(root.record_dependency(where, d, a).ok());
  EXPECT_TRUE(root.record_dependency(where, d, a).ok());
}

TEST(CollectTransitiveUsers, FollowsUsersThroughChainsAndCycles) {
  // Bare numbers tell the units apart, so no symbol table is needed.
  auto id = [](std::size_t n) { return UnitId{Symbol{1, nullptr}, PrimaryKind::Entity, UnitKey::primary(Symbol{n, nullptr})}; };
  UnitUsers users;
  // The map leads from a unit to the units that use it: 1 is used by 2, 2 by 3 and 4, and 4 by 2
  // and 5, so 2 and 4 form a ring.
  users[id(1)] = {id(2)};
  users[id(2)] = {id(3), id(4)};
  users[id(4)] = {id(2), id(5)};
  // From 1 the walk reaches 2, then 3 and 4, then 5. The way back from 4 to 2 must not be followed
  // again, or the walk would not end.
  EXPECT_EQ(collect_transitive_users(users, {id(1)}), (UnitIdSet{id(1), id(2), id(3), id(4), id(5)}));
  EXPECT_EQ(collect_transitive_users(users, {id(5)}), (UnitIdSet{id(5)}));
  // The starting units are part of the answer even when nothing uses them, and 9, which has no
  // entry in the map, is no error.
  EXPECT_EQ(collect_transitive_users(users, {id(3), id(9)}), (UnitIdSet{id(3), id(9)}));
  EXPECT_TRUE(collect_transitive_users(users, {}).empty());
}

// ---- The unit lock -------------------------------------------------------------------------

TEST(UnitAnalysisLock, EntryGivesExclusiveAccessUntilAResultIsStored) {
  UnitAnalysisLock lock{AnyDesignUnit()};
  UnitEntry first = lock.entry();
  // Alternative 1 is the exclusive guard, given because no result is stored yet; alternative 0 is
  // the shared guard that `entry` gives once there is one.
  ASSERT_EQ(first.index(), 1u);
  auto& exclusive = std::get<UnitWriteGuard>(first);
  // The result has to be stored before the downgrade, since a shared guard from `entry` promises
  // its holder a result to read.
  exclusive.result() = AnalysisResult{};
  exclusive.result()->has_circular_dependency = true;
  UnitReadGuard shared = std::move(exclusive).downgrade();
  EXPECT_TRUE(shared.result()->has_circular_dependency);

  // Any number of readers, and a reader may ask again while it holds the unit.
  UnitEntry second = lock.entry();
  ASSERT_EQ(second.index(), 0u);
  UnitReadGuard third = lock.read();
  EXPECT_TRUE(third.result().has_value());
}

TEST(UnitAnalysisLock, DowngradeWithoutAResultIsAnInternalError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The lock is made inside the statement, so it exists only in the child process that is expected
  // to exit.
  EXPECT_EXIT(
      {
        UnitAnalysisLock lock{AnyDesignUnit()};
        UnitReadGuard guard = lock.write().downgrade();
      },
      ::testing::ExitedWithCode(101), "Cannot downgrade unit without result");
}

TEST(UnitAnalysisLock, ThreadsRacingForOneUnitAnalyseItOnce) {
  for (int round = 0; round < 20; ++round) {
    UnitAnalysisLock lock{AnyDesignUnit()};
    std::atomic<int> analyses{0};
    std::atomic<int> results_seen{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&] {
        // One of the eight threads gets exclusive access. The others wait here until the result is
        // stored and then enter shared, without analysing.
        UnitEntry entry = lock.entry();
        if (auto* exclusive = std::get_if<UnitWriteGuard>(&entry)) {
          ++analyses;
          // Keeps the unit locked for a moment, so that other threads are likely to arrive while
          // there is still no result.
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          AnalysisResult result;
          // The single diagnostic marks the result as complete, so a thread that saw an empty one
          // would not be counted.
          result.diagnostics.emplace_back(SrcPos(Source::inline_source("u.vhd", "u"), Range{}), "once",
                                          ErrorCode::Unresolved);
          exclusive->result() = std::move(result);
          UnitReadGuard shared = std::move(*exclusive).downgrade();
          if (shared.result()->diagnostics.size() == 1) ++results_seen;
        } else {
          if (std::get<UnitReadGuard>(entry).result()->diagnostics.size() == 1) ++results_seen;
        }
      });
    }
    // All threads are joined before the counts are read. Eight results seen are the one from the
    // analysing thread and seven from those that entered shared.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(analyses, 1);
    EXPECT_EQ(results_seen, 8);
  }
}

// ---- The root analysis ---------------------------------------------------------------------

TEST_F(DesignRootTest, AnalysisListsEveryUnitWithoutAResultOnce) {
  // Library `b` is filed first, yet the units of `a` are listed first, because libraries are taken
  // in the order of their names.
  file("b", "b.vhd", "entity eb is end;\nentity eb is end;");
  file("a", "a.vhd", "package pa is end;\npackage body pa is end;");
  DiagnosticList diagnostics;
  const std::vector<UnitId> listed = root.analyze(diagnostics);
  EXPECT_EQ(listed, (std::vector<UnitId>{primary("a", PrimaryKind::Package, "pa"),
                                         secondary("a", SecondaryKind::PackageBody, "pa", "pa"),
                                         primary("b", PrimaryKind::Entity, "eb")}));
  // The duplicate is reported and never listed.
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].code, ErrorCode::Duplicate);
  // The analysis empties the lists of new units, so the next run does not take the same units for
  // new ones.
  for (const auto& library : root.libraries()) EXPECT_TRUE(library->added().empty());

  // Every listed unit now has a result; one whose result is dropped is listed again, alone.
  unit(listed[1]).lock().write().result().reset();
  EXPECT_EQ(root.analyze(diagnostics), (std::vector<UnitId>{listed[1]}));
}

TEST_F(DesignRootTest, AnalysisReportsDuplicatesFirstThenUnitsInReportOrder) {
  file("zlib", "z.vhd", "entity z1 is end;\nentity z2 is end;");
  file("alib", "a2.vhd", "entity a3 is end;");
  file("alib", "a1.vhd", "entity a2 is end;\nentity a1 is end;\nentity a1 is end;");
  NullDiagnostics ignored;
  root.analyze(ignored);  // the filing is no longer new

  give_result(primary("zlib", PrimaryKind::Entity, "z2"), {"z2 first", "z2 second"});
  give_result(primary("zlib", PrimaryKind::Entity, "z1"), {"z1"});
  give_result(primary("alib", PrimaryKind::Entity, "a3"), {"a3"});
  give_result(primary("alib", PrimaryKind::Entity, "a1"), {"a1"});
  give_result(primary("alib", PrimaryKind::Entity, "a2"), {"a2"});
  // The units already have results and nothing new was filed, so the planted messages survive.
  // Duplicates come first, then `alib` before `zlib`; within `alib`, a1.vhd comes before a2.vhd,
  // and `a2` on the first line of a1.vhd comes before `a1` on the second.
  EXPECT_EQ(analyze_messages(),
            (std::vector<std::string>{"A primary unit has already been declared with name 'a1' in library 'alib'",
                                      "a2", "a1", "a3", "z1", "z2 first", "z2 second"}));
}

TEST_F(DesignRootTest, AnalysisGathersTheArenasOfLibrariesAndAnalysedUnits) {
  file("lib", "a.vhd", "entity e is end;\nentity f is end;");
  root.get_or_create_library(sym("empty"));
  NullDiagnostics ignored;
  root.analyze(ignored);
  root.analyze(ignored);
  // Two library arenas and two unit arenas make four. The second run gathers the same ones again
  // without adding to the count, and a library without units is still included.
  EXPECT_EQ(root.arenas.size(), 4u);
  EXPECT_TRUE(root.arenas.find(root.get_library(sym("lib"))->entity_id().arena()) != nullptr);
  EXPECT_TRUE(root.arenas.find(root.get_library(sym("empty"))->entity_id().arena()) != nullptr);
  EXPECT_TRUE(root.arenas.find(unit(primary("lib", PrimaryKind::Entity, "e")).arena_id()) != nullptr);
  EXPECT_TRUE(root.arenas.find(unit(primary("lib", PrimaryKind::Entity, "f")).arena_id()) != nullptr);
}

// A unit's hook runs once the unit is let go, so that its users need not wait for the lints:
// another thread gets the unit shared while the hook runs. With trees freed once seen, the
// hook still reads the tree and tokens, and the unit keeps neither.
TEST_F(DesignRootTest, TheUnitAnalysedHookRunsOnceTheUnitIsLetGo) {
  for (const DesignRoot::TreesSeen trees : {DesignRoot::TreesSeen::Kept, DesignRoot::TreesSeen::Freed}) {
    DesignRoot local(parser.symbols);
    local.add_design_file(sym("lib"), parse("a.vhd", "package p is end;\nentity e is end;\n"));
    // Guards the three containers below, because the hook may run for both units at once on
    // different threads.
    std::mutex hold;
    std::vector<std::string> seen;
    // A list keeps its elements in place as it grows, so the pointer that a reader thread holds
    // stays valid when the other unit's hook adds a flag.
    std::list<std::atomic<bool>> entered;
    std::vector<std::thread> readers;
    local.set_unit_analysed(
        [&](const LibraryUnit& u, const AnyDesignUnit& tree, const TokenAccess& tokens, const LinkedArenas& arenas) {
          std::atomic<bool>* in = nullptr;
          {
            // Held only while the flag and the thread are added. Waiting for the reader under this
            // lock would hold up the other unit's hook.
            const std::lock_guard lock(hold);
            in = &entered.emplace_back(false);
            // The reader asks for the unit from another thread. Were the unit still held
            // exclusively, it would block here and its flag would stay false.
            readers.emplace_back([&u, in] {
              const UnitReadGuard guard = u.lock().read();
              *in = guard.result().has_value();
            });
          }
          // Limits the wait, so a unit that is not let go shows up as " held" in the comparison
          // instead of hanging the test.
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (!*in && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
          const Token* ident = tokens.get_token(tree.ident().tree.token);
          const std::lock_guard lock(hold);
          seen.push_back(tree.ident().tree.item.to_string() + (*in ? " entered" : " held") +
                         (ident != nullptr && ident->symbol() != nullptr ? " with tokens" : "") +
                         (arenas.find(u.arena_id()) != nullptr ? " and arena" : ""));
        },
        trees);
    NullDiagnostics ignored;
    local.analyze(ignored);
    // Joined before the results are compared, and while the root and the flags that the readers
    // use still exist. A thread destroyed without being joined would end the program.
    for (std::thread& reader : readers) reader.join();
    // The order in which the hooks run is not fixed, so the entries are sorted before they are
    // compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"e entered with tokens and arena", "p entered with tokens and arena"}));
    const LibraryUnit* p = local.get_library(sym("lib"))->get_primary_unit(sym("p"));
    // With the trees freed, the unit's identifier no longer reads `p` and its tokens are empty,
    // although the hook has seen both.
    const bool kept = p->lock().read().unit().ident().tree.item == sym("p");
    EXPECT_EQ(kept, trees == DesignRoot::TreesSeen::Kept);
    EXPECT_EQ(p->tokens().size() > 0, trees == DesignRoot::TreesSeen::Kept);
  }
}

TEST_F(DesignRootTest, LibrariesAnalysedOnUseGetOnlyTheUnitsOthersUse) {
  // Each vendor package holds a fault, so a report shows which of them were analysed.
  file("vendor", "v.vhd",
       "package used is constant c : missing_a; end;\n"
       "package through is constant c : missing_b; end;\n"
       "package unused is constant c : missing_c; end;\n"
       "package body unused is end;");
  // `chain` is what brings `through` in: the project names `chain` only, and the analysis follows
  // that package's own use clause.
  file("vendor", "w.vhd", "use work.through.all;\npackage chain is end;");
  file("work", "e.vhd", "library vendor;\nuse vendor.used.all;\nuse vendor.chain.all;\nentity e is end;");
  // Has to be set before the analysis, which would otherwise take every unit of `vendor` as one to
  // analyse.
  root.set_libraries_analysed_on_use({sym("vendor")});
  DiagnosticList diagnostics;
  const std::vector<UnitId> listed = root.analyze(diagnostics);
  // The list is in library and file order, not in order of use: `through` comes before `chain`,
  // which needs it, because v.vhd sorts before w.vhd.
  EXPECT_EQ(listed, (std::vector<UnitId>{primary("vendor", PrimaryKind::Package, "used"),
                                         primary("vendor", PrimaryKind::Package, "through"),
                                         primary("vendor", PrimaryKind::Package, "chain"),
                                         primary("work", PrimaryKind::Entity, "e")}));
  std::string report;
  for (const Diagnostic& d : diagnostics) report += d.message + "\n";
  EXPECT_NE(report.find("missing_a"), std::string::npos) << report;
  EXPECT_NE(report.find("missing_b"), std::string::npos) << report;
  EXPECT_EQ(report.find("missing_c"), std::string::npos) << report;
  EXPECT_FALSE(unit(primary("vendor", PrimaryKind::Package, "unused")).lock().read().result().has_value());

  // A later project unit that uses the package has it analysed then.
  file("work", "f.vhd", "library vendor;\nuse vendor.unused.all;\nentity f is end;");
  diagnostics = DiagnosticList();
  // The package is now listed but its body is still not, since the project unit uses the package
  // alone. The units analysed earlier keep their results and do not appear again.
  EXPECT_EQ(root.analyze(diagnostics), (std::vector<UnitId>{primary("vendor", PrimaryKind::Package, "unused"),
                                                            primary("work", PrimaryKind::Entity, "f")}));
  report.clear();
  for (const Diagnostic& d : diagnostics) report += d.message + "\n";
  EXPECT_NE(report.find("missing_c"), std::string::npos) << report;
}

// Units analysed by a first analysis, with their uses recorded; then new units are filed
// and the second analysis must drop exactly the results they make stale.
class StaleResultsTest : public DesignRootTest {
 protected:
  // The ids can be built in these initialisers because the base class, with its parser and symbol
  // table, is constructed first.
  const UnitId pkg = primary("lib", PrimaryKind::Package, "pkg");
  const UnitId user = primary("lib", PrimaryKind::Entity, "user");         // uses pkg
  const UnitId user_of_user = primary("lib", PrimaryKind::Entity, "top");  // uses user
  const UnitId seeker = primary("lib", PrimaryKind::Entity, "seeker");     // looked for ent(rtl)
  const UnitId browser = primary("other", PrimaryKind::Entity, "browser"); // uses all of lib2
  const UnitId bystander = primary("lib", PrimaryKind::Entity, "bystander");

  void SetUp() override {
    file("lib", "lib.vhd",
         "package pkg is end;\nentity user is end;\nentity top is end;\nentity seeker is end;\n"
         "entity bystander is end;\nentity ent is end;");
    file("other", "other.vhd", "entity browser is end;");
    // The library stays empty, so that any unit filed into it later is new to the one unit
    // recorded as using it.
    root.get_or_create_library(sym("lib2"));
    NullDiagnostics ignored;
    // Gives every unit a result and uses up the lists of new units. Without this run, the later
    // analysis would take all of these units for new.
    root.analyze(ignored);
    // A marked result survives only while the unit is not analysed again.
    for (const UnitId& id : {pkg, user, user_of_user, seeker, browser, bystander}) give_result(id, {"kept"});
    // The uses are recorded by hand because the filed texts contain no use clauses. They form a
    // chain from `top` to `user` to `pkg`.
    ASSERT_TRUE(root.record_dependency(std::nullopt, user, pkg).ok());
    ASSERT_TRUE(root.record_dependency(std::nullopt, user_of_user, user).ok());
    // Recorded as library, primary name and secondary name: the seeker looked for architecture
    // `rtl` of `ent`, which is not filed.
    root.record_missing_unit_use(seeker, MissingUnitKey{sym("lib"), sym("ent"), sym("rtl")});
    root.record_library_use(browser, sym("lib2"));
  }

  // These units analyse without diagnostics, so a unit that was analysed again has an empty list
  // and does not pass for one that kept its planted result.
  bool has_kept_result(const UnitId& id) {
    UnitReadGuard guard = unit(id).lock().read();
    return guard.result() && !guard.result()->diagnostics.empty() && guard.result()->diagnostics[0].message == "kept";
  }

  // Files the new text, analyses, and names the units that lost their planted result, in the fixed
  // order of the loop. Nothing is planted again, so a unit that went stale in one call is named by
  // every later call in the same test.
  std::vector<std::string> stale_after(std::string_view library, std::string_view text) {
    file(library, "new.vhd", text);
    NullDiagnostics ignored;
    root.analyze(ignored);
    std::vector<std::string> stale;
    for (const UnitId& id : {pkg, user, user_of_user, seeker, browser, bystander}) {
      if (!has_kept_result(id)) stale.push_back(id.key.primary_name().to_string());
    }
    return stale;
  }
};

TEST_F(StaleResultsTest, APackageBodyMakesItsPackageAndItsUsersStale) {
  // Plants a reference that analysis would not choose, to be cleared with the stale result.
  unit(pkg).lock().write().unit().ident().decl.set(EntityId{42});
  // A new package body makes the package itself stale, and from there the recorded uses lead to
  // `user` and on to `top`.
  EXPECT_EQ(stale_after("lib", "package body pkg is end;"), (std::vector<std::string>{"pkg", "user", "top"}));
  // The stale unit's references were cleared with its result and set anew by its analysis.
  EXPECT_NE(unit(pkg).lock().read().unit().ident().decl.get(), std::optional<EntityId>(EntityId{42}));
}

TEST_F(StaleResultsTest, AUnitLookedForInVainMakesItsSeekerStale) {
  // The first architecture belongs to the right entity but has another name than the one looked
  // for, so nothing goes stale. This also leaves the seeker's planted result in place for the
  // second call.
  EXPECT_EQ(stale_after("lib", "architecture other_arch of ent is begin end;"), std::vector<std::string>{});
  EXPECT_EQ(stale_after("lib", "architecture rtl of ent is begin end;"), (std::vector<std::string>{"seeker"}));
}

TEST_F(StaleResultsTest, AnyUnitOfALibraryUsedAsAWholeMakesItsUsersStale) {
  // The name of the new unit does not matter here, because the use was recorded for the whole
  // library.
  EXPECT_EQ(stale_after("lib2", "entity anything is end;"), (std::vector<std::string>{"browser"}));
}

TEST_F(StaleResultsTest, ANewUnitThatIsADuplicateChangesNothing) {
  // The second `pkg` is set aside as a duplicate and does not join the added units, so the users
  // of the first keep their results.
  EXPECT_EQ(stale_after("lib", "package pkg is end;"), std::vector<std::string>{});
}

}  // namespace
}  // namespace zevrik

/// @file analyze_test.cpp
/// @brief The analysis of design units and context clauses, run through the root analysis:
/// which unit kinds may refer to which, declared-before checks, configurations, library and
/// use clauses, context references, and circular dependencies under any number of threads.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/analysis_helpers.h"

namespace zevrik {
namespace {

using analysis_test::AnalysisFixture;
using analysis_test::diag;
using analysis_test::with_note;
using Strings = std::vector<std::string>;

// The tree of a unit after the analysis, for the references it wrote.
const AnyDesignUnit& analysed_tree(AnalysisFixture& f, std::string_view library, AnyKind kind, UnitKey key,
                                   std::vector<UnitReadGuard>& guards) {
  // The names go through the fixture's own symbol table, the one its parser and root share. The
  // key must fit the kind: `UnitKey::primary` takes the unit's name, `UnitKey::secondary` the
  // primary unit's name followed by the unit's own.
  const LibraryUnit* unit = f.root().get_unit(UnitId{f.sym(library), kind, std::move(key)});
  EXPECT_NE(unit, nullptr);
  // The guard moves into the caller's vector so that the read lock outlasts this call. The
  // returned tree may be used only while that vector still holds the guard.
  guards.push_back(unit->lock().read());
  return guards.back().unit();
}

// Takes a primary unit only, since the result of `as_primary` is dereferenced unchecked. Packages
// and contexts are tried first and what remains must be an entity: for another kind, such as a
// configuration, `std::get` throws.
const ContextClause& context_clause_of(const AnyDesignUnit& unit) {
  const AnyPrimaryUnit& primary = *unit.as_primary();
  if (const auto* package = std::get_if<PackageDeclaration>(&primary.value)) return package->context_clause;
  // For a context declaration this is the list inside it, between `is` and `end`, not a clause
  // written in front of it.
  if (const auto* context = std::get_if<ContextDeclaration>(&primary.value)) return context->items;
  return std::get<EntityDeclaration>(primary.value).context_clause;
}

// The first name of the use clause at index `item`. The index counts from 0 over the whole clause,
// library clauses and context references included, and `std::get` throws if the item there is not
// a use clause.
const Name& use_name(const ContextClause& clause, std::size_t item) {
  return std::get<WithTokenSpan<UseClause>>(clause[item].value).item.name_list[0].item;
}

// ---- Units ---------------------------------------------------------------------------------

TEST(UnitAnalysis, ASecondaryUnitOfTheWrongPrimaryKindIsRefusedAndNotAnalysed) {
  // Both mismatches are covered: an architecture whose primary unit is a package, and a package
  // body whose primary unit is an entity.
  AnalysisFixture f;
  // The context clause would report, were the refused unit analysed any further.
  constexpr std::string_view kText = R"(package P is end package;
library nolib;
architecture A of P is begin end architecture;
entity Q is end entity;
library nolib;
package body Q is end package body;
)";
  f.add("lib", "a.vhd", kText);
  // Neither `library nolib` may show up in this list. The longer text `Q is end package` is needed
  // to reach the body, because `Q is` alone first occurs in the entity.
  EXPECT_EQ(f.analyze(),
            (Strings{with_note(diag(f.at("a.vhd", "A of"), "Expected an entity", "MismatchedKinds"),
                               f.at("a.vhd", "P is"), "Found package 'P'"),
                     with_note(diag(f.at("a.vhd", "Q is end package"), "Expected a package", "MismatchedKinds"),
                               f.at("a.vhd", "Q is"), "Found entity 'Q'")}));

  // No architecture entity exists; the entity name still denotes what was found.
  std::vector<UnitReadGuard> guards;
  // The key is the primary unit's name P followed by the architecture's own name A, so the refused
  // unit can still be looked up.
  const AnyDesignUnit& architecture = analysed_tree(f, "lib", SecondaryKind::Architecture,
                                                    UnitKey::secondary(f.sym("P"), f.sym("A")), guards);
  // `ident().decl` is the declaration the unit itself would have got. It stays empty here, while
  // the reference in `entity_name` is set.
  EXPECT_FALSE(architecture.ident().decl.get().has_value());
  const auto& body = std::get<ArchitectureBody>(architecture.as_secondary()->value);
  EXPECT_TRUE(body.entity_name.reference.get().has_value());
}

// A and the body of P stand ahead of their primary units and are reported. Configuration C comes
// after entity E in the same file and is not.
TEST(UnitAnalysis, ASecondaryUnitBeforeItsPrimaryUnitInOneFileIsReportedAndStillAnalysed) {
  AnalysisFixture f;
  constexpr std::string_view kSame = R"(library nolib;
architecture A of E is begin end architecture;
package body P is end package body;
entity E is end entity;
package P is end package;
configuration C of E is for A end for; end configuration;
)";
  f.add("lib", "same.vhd", kSame);
  // Across files the order of the files is no order of declaration.
  f.add("lib", "first.vhd", "architecture B of F is begin end architecture;\n");
  f.add("lib", "second.vhd", "entity F is end entity;\n");
  const Strings diagnostics = f.analyze();
  // The list is in report order, not text order: the declared-before message for A comes ahead of
  // the one for `nolib`, although `nolib` stands a line earlier. The `nolib` entry is also the
  // proof that A was analysed after being reported.
  const Strings expected = {
      diag(f.at("same.vhd", "A of"), "Architecture 'A' of 'E' declared before entity 'E'", "DeclaredBefore"),
      diag(f.at("same.vhd", "nolib"), "No such library 'nolib'", "Unresolved"),
      diag(f.at("same.vhd", "P is end package body"), "Package body 'P' declared before package 'P'",
           "DeclaredBefore"),
  };
  EXPECT_EQ(diagnostics, expected);
}

// The counterpart of configuration C in the test before: the same two units with the entity
// second, which is enough to get the message.
TEST(UnitAnalysis, AConfigurationBeforeItsEntityInOneFileIsReported) {
  AnalysisFixture f;
  f.add("lib", "a.vhd", R"(configuration C of E is for A end for; end configuration;
entity E is end entity;
)");
  EXPECT_EQ(f.analyze(),
            (Strings{diag(f.at("a.vhd", "C of"), "Configuration 'C' declared before entity 'E'", "DeclaredBefore")}));
}

TEST(UnitAnalysis, AMissingPrimaryUnitIsLookedForInTheConfiguredLibrary) {
  AnalysisFixture f;
  // Three kinds of unit each look for a different missing primary unit: an architecture, a package
  // body and a configuration. The messages must spell the library as it was given here, `MyLib`.
  f.add("MyLib", "a.vhd", R"(architecture a of x is begin end architecture;
package body y is end package body;
configuration c of z is for a end for; end configuration;
)");
  EXPECT_EQ(f.analyze(), (Strings{
                             diag(f.at("a.vhd", "x is"), "No primary unit 'x' within library 'MyLib'", "Unresolved"),
                             diag(f.at("a.vhd", "y is"), "No primary unit 'y' within library 'MyLib'", "Unresolved"),
                             diag(f.at("a.vhd", "z is"), "No primary unit 'z' within library 'MyLib'", "Unresolved"),
                         }));
  // Each lookup in vain was recorded: the units appearing later make their seekers stale.
  f.add("MyLib", "b.vhd", "entity x is end entity;\npackage y is end package;\nentity z is end entity;\n");
  // The second run on the same root must also drop the three earlier diagnostics. The new units
  // are in another file, so no declared-before message takes their place.
  EXPECT_EQ(f.analyze(), Strings{});
}

TEST(UnitAnalysis, AConfigurationNamesAnEntityOfItsOwnLibrary) {
  AnalysisFixture f;
  // An entity `e` exists in both libraries, so `lib2.e` is found and c1 can only be refused for
  // the library it is in.
  f.add("lib2", "other.vhd", "entity e is end entity;\n");
  constexpr std::string_view kText = R"(entity e is end entity;
package p is end package;
library lib2;
configuration c1 of lib2.e is for rtl end for; end configuration;
configuration c2 of work.p is for rtl end for; end configuration;
configuration c3 of p is for rtl end for; end configuration;
configuration c4 of work.e is for rtl end for; end configuration;
configuration c5 of lib1.e is for rtl end for; end configuration;
configuration c6 of std.standard is for rtl end for; end configuration;
)";
  f.add("lib1", "a.vhd", kText);
  // c2 and c3 both name package p, but there is one entry for `p is for`, and `at` without an
  // index takes the first occurrence, which is in c2. Nothing is expected for c3, nor for c4,
  // which names the right entity through `work`.
  const Strings expected = {
      diag(f.at("a.vhd", "lib2.e"), "Configuration must be within the same library 'lib1' as the corresponding entity",
           "ConfigNotInSameLibrary"),
      diag(f.at("a.vhd", "p is for"), "package 'p' does not denote an entity", "MismatchedKinds"),
      // The library must be declared to be named, even the configuration's own.
      diag(f.at("a.vhd", "lib1.e"), "No declaration of 'lib1'", "Unresolved"),
      diag(f.at("a.vhd", "std.standard is"), "Configuration must be within the same library 'lib1' as the "
                                             "corresponding entity",
           "ConfigNotInSameLibrary"),
  };
  EXPECT_EQ(f.analyze(), expected);

  // Every configuration gets its entity, whatever its entity name gave.
  for (std::string_view name : {"c1", "c2", "c3", "c4", "c5", "c6"}) {
    // A new vector in each round releases the read lock on one configuration before the next one
    // is looked up.
    std::vector<UnitReadGuard> guards;
    const AnyDesignUnit& unit =
        analysed_tree(f, "lib1", PrimaryKind::Configuration, UnitKey::primary(f.sym(name)), guards);
    // This holds for the refused ones too, such as c1 and c5. It differs from a refused
    // architecture, whose `decl` stays empty.
    EXPECT_TRUE(unit.ident().decl.get().has_value()) << name;
  }
}

TEST(UnitAnalysis, AConfigurationEntityNamePrefixMustBeALibrary) {
  AnalysisFixture f;
  // The use clause makes `p` visible, so the prefix resolves and is refused for what it denotes.
  // An undeclared prefix gives "No declaration of" instead, as `lib1.e` does in the test before.
  f.add("lib", "a.vhd", R"(package p is end package;
use work.p;
configuration c of p.e is for rtl end for; end configuration;
)");
  EXPECT_EQ(f.analyze(), (Strings{with_note(diag(f.at("a.vhd", "p.e"), "Expected library, got package 'p'",
                                                  "MismatchedKinds"),
                                             f.at("a.vhd", "p is"), "Defined here")}));
}

// ---- Context clauses -----------------------------------------------------------------------

TEST(ContextClause, LibraryClauses) {
  // Each use clause ends in a name that does not exist. A message saying "within package"
  // therefore shows that library and package were both resolved, which a silent clause would not.
  AnalysisFixture f;
  f.add("other", "o.vhd", "package q is end package;\n");
  constexpr std::string_view kText = R"(library WORK;
library Lib;
library NoLib;
library other;
use WORK.p.missing_here;
use Lib.p.missing_too;
use other.q.gone;
package u is end package;
package p is end package;
)";
  // The library is added as `lib` and written `Lib` in the text, so this also checks that names
  // match without regard to case. Package p stands after the clauses that use it, and that draws
  // no message.
  f.add("lib", "a.vhd", kText);
  // WORK and the own library's configured name both name the library: the selections
  // through them reach package p.
  EXPECT_EQ(f.analyze(),
            (Strings{diag(f.at("a.vhd", "WORK"), "Library clause not necessary for current working library",
                          "UnnecessaryWorkLibrary"),
                     diag(f.at("a.vhd", "NoLib"), "No such library 'NoLib'", "Unresolved"),
                     diag(f.at("a.vhd", "missing_here"), "No declaration of 'missing_here' within package 'p'",
                          "Unresolved"),
                     diag(f.at("a.vhd", "missing_too"), "No declaration of 'missing_too' within package 'p'",
                          "Unresolved"),
                     diag(f.at("a.vhd", "gone"), "No declaration of 'gone' within package 'q'", "Unresolved")}));
}

// The clauses belong to package u, the unit that follows them. They mix valid and refused names,
// so the list also shows that a refused clause does not stop the later ones.
TEST(ContextClause, UseClauseNamesAndWhatTheyMayNotSelect) {
  AnalysisFixture f;
  constexpr std::string_view kText = R"(package p is
  constant declared_but_not_analysed : integer := 0;
end package;
package G is generic (n : integer); end package;
entity e is end entity;
context ctx is end context;
use work.p;
use p;
use work.missing.all;
use work.p.missing;
use work.p.declared_but_not_analysed;
use work.G.all;
use work.e.all;
use work.ctx.all;
use work.p.all, work.e.all;
package u is end package;
)";
  f.add("lib", "a.vhd", kText);
  // `use work.p` and the selection of the existing constant give nothing. The index 1 in `p;`
  // skips `use work.p;` to reach `use p;`, and the one in `work.e.all;` reaches the clause with
  // two names.
  EXPECT_EQ(f.analyze(),
            (Strings{
                diag(f.at("a.vhd", "p;", 1), "Use clause must be a selected name", "MismatchedKinds"),
                diag(f.at("a.vhd", "missing.all"), "No primary unit 'missing' within library 'lib'", "Unresolved"),
                diag(f.at("a.vhd", "missing;"), "No declaration of 'missing' within package 'p'", "Unresolved"),
                diag(f.at("a.vhd", "work.G"), "Uninstantiated package 'G' may not be the prefix of a selected name",
                     "MismatchedKinds"),
                diag(f.at("a.vhd", "work.e.all;"), "Invalid prefix for selected name", "MismatchedKinds"),
                diag(f.at("a.vhd", "work.ctx"), "Invalid prefix for selected name", "MismatchedKinds"),
                // One name of a list failing does not stop the others.
                diag(f.at("a.vhd", "work.e.all;", 1), "Invalid prefix for selected name", "MismatchedKinds"),
            }));

  // The refused simple name still has its reference: p was made visible by the clause before.
  std::vector<UnitReadGuard> guards;
  // `clause` is still read after the next lookup, so both guards are kept in the one vector and
  // both units stay locked until the test ends.
  const ContextClause& clause =
      context_clause_of(analysed_tree(f, "lib", PrimaryKind::Package, UnitKey::primary(f.sym("u")), guards));
  const ContextClause& p_unit =
      context_clause_of(analysed_tree(f, "lib", PrimaryKind::Package, UnitKey::primary(f.sym("p")), guards));
  // Package p is the first unit in the text and has no clause in front of it, so the clauses after
  // it must not be counted as its own.
  EXPECT_TRUE(p_unit.empty());
  // Item 1 is `use p;`, since `use work.p;` is item 0. It is a plain designator, the form the
  // clause refuses.
  EXPECT_TRUE(use_name(clause, 1).as_designator()->reference.get().has_value());
}

TEST(ContextClause, PrefixesOfSelectedNamesAreOneUnitOrLibrary) {
  AnalysisFixture f;
  // Both forms must get through the parser, because `add` fails the test on any parse diagnostic.
  // Refusing them is left to the analysis.
  f.add("lib", "a.vhd", R"(package p is end package;
use work.p.all.x;
use work.p(1).x;
package u is end package;
)");
  EXPECT_EQ(f.analyze(), (Strings{diag(f.at("a.vhd", "work.p.all"), "'.all' may not be the prefix of a selected name",
                                       "MismatchedKinds"),
                                  diag(f.at("a.vhd", "work.p(1)"), "Invalid selected name", "MismatchedKinds")}));
}

TEST(ContextClause, ContextReferences) {
  AnalysisFixture f;
  constexpr std::string_view kText = R"(package P is end package;
context C is
  library lib;
  use lib.P.all;
end context;
context work.P;
context work.C;
context work.none;
context C;
entity u is end entity;
)";
  f.add("lib", "a.vhd", kText);
  // The list leaves out `context work.C`, the one valid reference. That is why `C;` needs the
  // index 1: its first occurrence is in the valid line, its second in `context C;`.
  EXPECT_EQ(f.analyze(),
            (Strings{diag(f.at("a.vhd", "P;"), "package 'P' does not denote a context declaration", "MismatchedKinds"),
                     diag(f.at("a.vhd", "none"), "No primary unit 'none' within library 'lib'", "Unresolved"),
                     diag(f.at("a.vhd", "C;", 1), "Context reference must be a selected name", "MismatchedKinds")}));
}

TEST(ContextClause, AContextDeclarationDoesNotSeeWork) {
  AnalysisFixture f;
  f.add("lib", "a.vhd", R"(package p is end package;
context c is
  use work.p.all;
end context;
)");
  // The diagnostics are dropped on purpose: this test fixes only what the tree holds for `work`,
  // not what is reported about it.
  static_cast<void>(f.analyze());
  std::vector<UnitReadGuard> guards;
  const ContextClause& items =
      context_clause_of(analysed_tree(f, "lib", PrimaryKind::Context, UnitKey::primary(f.sym("c")), guards));
  // The name is taken apart from the right: `work.p.all` loses `.all` and leaves `work.p`, whose
  // own prefix is `work`.
  const Name& prefix = use_name(items, 0).as_selected_all()->prefix->item;
  const Name& work = prefix.as_selected()->prefix.item;
  EXPECT_FALSE(work.as_designator()->reference.get().has_value());
}

TEST(ContextClause, AContextReferenceGivesWhatTheContextMadeVisible) {
  AnalysisFixture f;
  // The entity has no use clause for P itself. In `use P.missing`, the simple name P can come only
  // from `use lib.P` inside the context.
  f.add("lib", "a.vhd", R"(package P is end package;
context C is
  library lib;
  use lib.P;
end context;
context work.C;
use P.missing;
entity u is end entity;
)");
  // The message names package 'P' as the place searched, so P was resolved. Had the context given
  // nothing, P itself would be the undeclared name.
  EXPECT_EQ(f.analyze(),
            (Strings{diag(f.at("a.vhd", "missing"), "No declaration of 'missing' within package 'P'", "Unresolved")}));
}

// `.all` of another library analyses each of its primary units and makes its name visible.
TEST(ContextClause, AllOfAnotherLibraryMakesItsUnitsVisible) {
  AnalysisFixture f;
  f.add("other", "o.vhd", "package q is end package;\nentity r is end entity;\n");
  f.add("lib", "a.vhd", R"(library other;
use other.all;
use q.nothing;
use r.all;
package u is end package;
)");
  // Both clauses fail past their first name, which shows that q and r were visible: `nothing` is
  // searched for within q, and r is refused as an entity. The index 1 is needed because the first
  // `r.all` is the end of `other.all`.
  EXPECT_EQ(f.analyze(), (Strings{
                             diag(f.at("a.vhd", "nothing"), "No declaration of 'nothing' within package 'q'",
                                  "Unresolved"),
                             diag(f.at("a.vhd", "r.all", 1), "Invalid prefix for selected name", "MismatchedKinds"),
                         }));
}

// A unit that made a library visible as a whole is analysed again when that library gains a unit.
TEST(ContextClause, AllOfAnotherLibraryIsRedoneWhenTheLibraryGrows) {
  AnalysisFixture f;
  f.add("other", "o.vhd", "entity r is end entity;\n");
  f.add("lib", "a.vhd", "library other;\nuse other.all;\nuse other.q.nothing;\npackage u is end package;\n");
  // In this first run the search stops at q, so the diagnostic stands at `q` and not at `nothing`.
  EXPECT_EQ(f.analyze(), (Strings{diag(f.at("a.vhd", "q.nothing"), "No primary unit 'q' within library 'other'",
                                       "Unresolved")}));
  f.add("other", "o2.vhd", "package q is end package;\n");
  // After q is added, the diagnostic moves on to `nothing`. Keeping the old result of u would
  // repeat the message about the missing unit, so the change shows that u was analysed again.
  EXPECT_EQ(f.analyze(), (Strings{diag(f.at("a.vhd", "nothing"), "No declaration of 'nothing' within package 'q'",
                                       "Unresolved")}));
}

// ---- Designs that must give nothing --------------------------------------------------------

// Constructs whose analysis comes later must not be reported meanwhile; each case is a
// design in library lib, with library other beside it.
TEST(UnitAnalysis, ValidDesignsGiveNoDiagnostic) {
  // Added to every case, though only those with a `library other` clause refer to it. It has a
  // function with its body so that `other.q.f` has something to select.
  constexpr std::string_view kOther = R"(package q is
  function f return integer;
end package;
package body q is
  function f return integer is begin return 0; end function;
end package body;
)";
  // A case must be complete as well as legal. The first, for instance, gives `constant c :
  // integer` its value in the package body, because a deferred constant without a full declaration
  // is reported.
  const struct {
    std::string_view name;
    std::string_view text;
  } cases[] = {
      {"declarations selected by name", R"(package p is
  constant c : integer;
  component comp is end component;
  package nested is new work.gp generic map (n => 2);
end package;
package body p is
  constant c : integer := 1;
end package body;
package gp is generic (n : integer); end package;
use work.p.c, work.p.comp, work.p.nested;
package u is end package;
)"},
      {"the declarations of package instances, as a unit and as a declaration", R"(package gp is
  generic (n : integer);
  type word is array (0 to 3) of bit;
end package;
package inst is new work.gp generic map (n => 4);
use work.inst.all;
package u is
  signal a : word;
  package local is new work.gp generic map (n => 2);
  -- Each instance declares a type of its own: the two are homographs, so the name is
  -- selected.
  signal b : local.word;
end package;
)"},
      {"another library, by unit and as a whole", R"(library other;
use other.q.f;
use other.q.all;
use other.all;
use q.f;
package u is end package;
)"},
      {"the own library as a whole, by work and by name", R"(library lib;
use work.all;
use lib.all;
package u is end package;
)"},
      {"the standard package named explicitly", R"(library std;
use std.standard.all;
use std.standard.BOOLEAN;
package u is end package;
)"},
      {"a generic package, its body and its instances", R"(package gp is
  generic (n : integer);
  type t;
  type t is record x : integer; end record;
end package;
package body gp is end package body;
package inst is new work.gp generic map (n => 1);
use work.inst.all;
use work.inst.t;
package u is end package;
)"},
      {"entity, architectures and configurations", R"(entity e is
  generic (g : integer := 0);
  port (s : in bit);
  use work.p.all;
end entity;
package p is end package;
architecture rtl of e is
  signal x : bit;
  shared variable sv : integer;
begin
  x <= s;
end architecture;
architecture e of e is begin end architecture;
configuration cfg of e is for rtl end for; end configuration;
configuration cfg2 of work.e is for rtl end for; end configuration;
)"},
      {"a context declaration and its reference", R"(package p is end package;
context ctx is
  library lib;
  use lib.p.all;
end context;
context work.ctx;
package u is end package;
)"},
      // The body of p uses q, which uses p: no cycle, since p does not use its body.
      {"a package body using a user of its package", R"(package p is end package;
use work.p.all;
package q is end package;
use work.q.all, work.p.all;
package body p is end package body;
)"},
      // Types declare operations and literals implicitly; an alias of a type aliases its
      // literals.
      {"implicit declarations of types", R"(package p is
  type state is (idle, busy);
  type ptr is access integer;
end package;
package a is
  alias st is work.p.state;
end package;
use work.p.to_string, work.p.minimum, work.p.deallocate;
use std.standard.to_string;
use work.a.idle;
package u is end package;
)"},
  };
  for (const auto& [name, text] : cases) {
    // The trace puts the case name on each failure below, including the ones that `add` raises for
    // parse diagnostics and `analyze` for root messages.
    SCOPED_TRACE(name);
    // A fresh root for each case is required, as the cases reuse unit names such as p, u and gp in
    // the same library.
    AnalysisFixture f;
    f.add("other", "o.vhd", kOther);
    f.add("lib", "a.vhd", text);
    EXPECT_EQ(f.analyze(), Strings{});
  }
}

// ---- Circular dependencies -----------------------------------------------------------------

class CircularDependency : public ::testing::TestWithParam<int> {};

// Every unit on a cycle stops at its use of the next one, and a unit that uses one of them
// stops at that use too; which thread analyses what changes nothing.
TEST_P(CircularDependency, IsReportedAtEachUseWhateverTheThreads) {
  // The limit holds while this object lives, so it must be declared ahead of the runs and last to
  // the end of the test. It is an upper bound: 8 allows eight threads but does not force them.
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(GetParam()));
  // Each call builds a new fixture, so every run analyses all units from the start and nothing is
  // left over from the run before.
  const auto run = [] {
    AnalysisFixture f;
    // A context clause belongs to the unit after it: pa uses pb and pb uses pa, a cycle of two.
    // The next files add a cycle of three, x to y to z to x, and a unit that uses itself.
    f.add("lib", "two.vhd", "use work.pb.all;\npackage pa is end package;\nuse work.pa.all;\npackage pb is end package;\n");
    f.add("lib", "three.vhd", R"(use work.y.all;
package x is end package;
use work.z.all;
package y is end package;
use work.x.all;
package z is end package;
)");
    f.add("lib", "self.vhd", "use work.me.all;\npackage me is end package;\n");
    // This entity is on no cycle but uses pa, which is. `nolib2` comes after that use and must not
    // be reported.
    f.add("lib", "user.vhd", "library nolib;\nuse work.pa.all;\nlibrary nolib2;\nentity user is end entity;\n");
    Strings expected = {
        diag(f.at("self.vhd", "me.all"), "Found circular dependency", "CircularDependency"),
        diag(f.at("three.vhd", "y.all"), "Found circular dependency", "CircularDependency"),
        diag(f.at("three.vhd", "z.all"), "Found circular dependency", "CircularDependency"),
        diag(f.at("three.vhd", "x.all"), "Found circular dependency", "CircularDependency"),
        diag(f.at("two.vhd", "pb.all"), "Found circular dependency", "CircularDependency"),
        diag(f.at("two.vhd", "pa.all"), "Found circular dependency", "CircularDependency"),
        // What comes before the use is reported, what comes after it is not reached.
        diag(f.at("user.vhd", "nolib"), "No such library 'nolib'", "Unresolved"),
        diag(f.at("user.vhd", "pa.all"), "Found circular dependency", "CircularDependency"),
    };
    const Strings got = f.analyze();
    // Sorting a copy checks the content against a list written without regard to report order. The
    // unsorted result is kept for the comparison between runs.
    Strings sorted = got;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    // Returned in report order, so the caller's comparison also fails if the same diagnostics come
    // out in a different order.
    return got;
  };
  const Strings first = run();
  // Twenty more runs give the scheduling a chance to vary. They are compared with the first run
  // under the same limit, so order is checked within one thread count, and content for both
  // through `expected`.
  for (int repeat = 0; repeat < 20; ++repeat) EXPECT_EQ(run(), first) << "run " << repeat;
}

// With 1 the analysis is held to a single thread, and with 8 units may be analysed at the same
// time. Both must satisfy the same expected list.
INSTANTIATE_TEST_SUITE_P(Threads, CircularDependency, ::testing::Values(1, 8));

}  // namespace
}  // namespace zevrik

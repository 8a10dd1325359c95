/// @file declarative_test.cpp
/// @brief Declarative parts: which kinds of declaration each kind of region allows, and
/// incomplete type declarations with their full declarations.
#include "analysis/declarative.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_helpers.h"

namespace zevrik {
namespace {

using analysis_test::AnalysisFixture;
using analysis_test::diag;
using analysis_test::with_note;
using Strings = std::vector<std::string>;

// The rules regions follow, by the letter the table below refuses a declaration with.
enum class Rule : char { Entity = 'E', NoPlainVariables = 'N', Package = 'P', Body = 'B', Configuration = 'C' };

// One declaration and what is expected of it. `text` is spliced into a region and also searched
// for in the resulting file to find where the diagnostic stands. `word` is both the expected
// answer of `declaration_word` and the start of the refusal message, so a change of wording shows
// up in two tests.
struct DeclarationRow {
  std::string_view text;
  std::string_view word;
  // The rules under which the declaration is refused.
  std::string_view refused_by;
  // Configuration specifications parse only where a component can be instantiated.
  bool parses_in_packages_and_entities = true;
};

// One row per kind of declaration the rules tell apart.
constexpr DeclarationRow kDeclarations[] = {
    {"signal s : bit;", "signal", "BC"},
    {"constant k : integer := 0;", "constant", "C"},
    {"variable v : integer;", "variable", "NC"},
    {"shared variable sv : integer;", "shared variable", "C"},
    {"file f : integer;", "file", "C"},
    {"type t is range 0 to 1;", "type", "C"},
    {"subtype st is integer range 0 to 1;", "subtype", "C"},
    {"component comp is end component;", "component", "EBC"},
    {"attribute att : integer;", "attribute", "C"},
    {"attribute att of all : signal is 1;", "attribute specification", ""},
    {"alias al : integer is integer;", "alias", "C"},
    {"procedure pr;", "subprogram", "C"},
    {"procedure pi is new work.gsub.pr;", "subprogram instantiation", "C"},
    {"procedure pb is begin end procedure;", "subprogram body", "PC"},
    {"use work.all;", "use", ""},
    {"package pk is new work.gp;", "package instantiation", "C"},
    {"for all : comp use entity work.e;", "configuration", "EPBC", false},
    {"view vw of work.records.rt is a : in; end view;", "view", "BC"},
};

// Works because each `Rule` enumerator has its letter as its value. The variable row's "NC" is
// refused under `NoPlainVariables` and `Configuration` and accepted under the other three; an
// empty list is refused nowhere.
bool refused(const DeclarationRow& row, Rule rule) {
  return row.refused_by.find(static_cast<char>(rule)) != std::string_view::npos;
}

// Regions whose declarative parts the analysis reaches: the declaration stands on a line
// of its own in place of the `@`.
struct AnalysedRegion {
  std::string_view name;
  Rule rule;
  std::string_view text;
};

// Each text starts by making the attribute `att` visible, which the attribute specification row
// needs because it declares no attribute of its own. The package body region declares its package
// first, so that the body has something to belong to.
constexpr AnalysedRegion kAnalysedRegions[] = {
    {"entity", Rule::Entity, "use work.records.att;\nentity e is\n@\nend entity;\n"},
    {"architecture", Rule::NoPlainVariables,
     "use work.records.att;\nentity e is end entity;\narchitecture a of e is\n@\nbegin\nend;\n"},
    {"package", Rule::Package, "use work.records.att;\npackage p is\n@\nend package;\n"},
    {"package body", Rule::Body, "use work.records.att;\npackage p is end package;\npackage body p is\n@\nend package body;\n"},
};

// Replaces the first `@` only, so a region text must hold exactly one. Without any, `find` gives
// npos and `replace` throws `std::out_of_range`.
std::string in_region(const AnalysedRegion& region, std::string_view declaration) {
  std::string text(region.text);
  text.replace(text.find('@'), 1, declaration);
  return text;
}

// Crosses every region with every row that parses there. Each pair gets a new fixture, so no
// declaration or diagnostic carries over from one pair to the next, and the trace names the pair
// that failed.
TEST(DeclarativePart, EachRegionRefusesWhatItsRuleRefusesAndAnalysesTheRest) {
  for (const AnalysedRegion& region : kAnalysedRegions) {
    for (const DeclarationRow& row : kDeclarations) {
      // The architecture is the one region in this table with `NoPlainVariables`, so the test on
      // the rule limits the configuration specification to the architecture.
      if (!row.parses_in_packages_and_entities && region.rule != Rule::NoPlainVariables) continue;
      SCOPED_TRACE(std::string(row.text) + " in " + std::string(region.name));
      AnalysisFixture f(VhdlStandard::VHDL2019);
      // All files go into `lib`, so `work` inside them means that library and the rows' `work.gp`,
      // `work.gsub` and `work.records` find the units added below.
      f.add("lib", "a.vhd", in_region(region, row.text));
      // The generic package that the instantiation row instantiates.
      f.add("lib", "gp.vhd", "package gp is\n  generic (n : integer);\nend package;\n");
      // The generic procedure that the subprogram instantiation row instantiates.
      f.add("lib", "gsub.vhd", "package gsub is\n  procedure pr generic (type t) parameter (x : t);\nend package;\n");
      // The record type that the view row is a view of.
      f.add("lib", "records.vhd",
            "package records is\n  type rt is record a : bit; end record;\n  attribute att : integer;\nend package;\n");
      // Stays empty for an accepted declaration. The whole report is compared, so an accepted row
      // must also analyse without any other diagnostic, and a refused row must give the refusal
      // and nothing more.
      Strings expected;
      if (refused(row, region.rule)) {
        expected.push_back(diag(f.at("a.vhd", row.text), std::string(row.word) + " declaration not allowed here",
                                "DeclarationNotAllowed"));
      }
      EXPECT_EQ(f.analyze(), expected);
    }
  }
}

// A refused declaration is analysed all the same: a use clause still makes its names visible
// and still reports.
TEST(DeclarativePart, ARefusedDeclarationIsStillAnalysed) {
  AnalysisFixture f;
  f.add("lib", "a.vhd", R"(package q is end package;
package p is
  procedure pb is begin end procedure;
  use work.q.missing;
end package;
)");
  EXPECT_EQ(f.analyze(),
            (Strings{diag(f.at("a.vhd", "procedure pb is begin end procedure;"),
                          "subprogram body declaration not allowed here", "DeclarationNotAllowed"),
                     diag(f.at("a.vhd", "missing"), "No declaration of 'missing' within package 'q'", "Unresolved")}));
}

// Regions the analysis does not reach yet: the rule is asked directly of an owner of each kind.
class RegionRules : public ::testing::Test {
 protected:
  VhdlParser parser{VhdlStandard::VHDL2019};
  Arena arena{draw_arena_id()};
  // Owns the parsed trees, because `parse_declaration` returns a reference into the newest one.
  // Adding a file may move the elements of this vector, so finish with one declaration before
  // parsing the next, as the loop below does.
  std::vector<DesignFile> files;

  // Makes a bare entity with no parent, relation or position, since these tests vary the kind
  // alone. The owners table holds references from several calls at once, so it relies on the arena
  // keeping entities in place while it grows.
  const AnyEnt& owner(AnyEntKind kind) {
    return arena.alloc(Designator(parser.symbols->insert("owner")), nullptr, Relation::none(), std::move(kind),
                       std::nullopt, TokenSpan(), std::nullopt);
  }

  // The declaration parsed inside an architecture, whose declarative part takes any kind.
  const Declaration& parse_declaration(std::string_view text) {
    DiagnosticList diagnostics;
    const std::string unit = "architecture a of e is\n" + std::string(text) + "\nbegin\nend;\n";
    files.push_back(parser.parse_design_source(Source::inline_source("d.vhd", unit), diagnostics));
    EXPECT_TRUE(diagnostics.empty()) << text;
    const AnyDesignUnit& parsed = files.back().design_units.at(0).second;
    // `std::get` and `at` throw when the text gave another kind of unit or no declaration, so a
    // row that does not parse fails the test instead of reading past the end.
    return std::get<ArchitectureBody>(parsed.as_secondary()->value).declarations.at(0).item;
  }
};

TEST_F(RegionRules, OwnersOfEachKindFollowTheirRule) {
  Signature procedure{FormalRegion(InterfaceListKind::Parameter), std::nullopt};
  // Owners with the same rule must agree on every row: process, subprogram body and protected type
  // body follow `Body`, while block and generate follow the rule that the architecture follows in
  // the table of analysed regions.
  const struct {
    std::string_view name;
    Rule rule;
    const AnyEnt& ent;
  } owners[] = {
      {"process", Rule::Body, owner(AnyEntKind(AnyEntKind::Concurrent{std::nullopt, ConcurrentKind::Process}))},
      {"block", Rule::NoPlainVariables,
       owner(AnyEntKind(AnyEntKind::Concurrent{std::nullopt, ConcurrentKind::Block}))},
      {"generate", Rule::NoPlainVariables,
       owner(AnyEntKind(AnyEntKind::Concurrent{std::nullopt, ConcurrentKind::Generate}))},
      {"subprogram body", Rule::Body, owner(AnyEntKind(Overloaded{Overloaded::Subprogram{procedure}}))},
      {"protected type body", Rule::Body, owner(AnyEntKind(Type{Type::Protected{Region(), true}}))},
      {"configuration", Rule::Configuration, owner(AnyEntKind(Design{Design::Configuration{}}))},
  };
  for (const DeclarationRow& row : kDeclarations) {
    const Declaration& declaration = parse_declaration(row.text);
    // Checked once per row, outside the loop over owners, because the word depends on the
    // declaration alone.
    EXPECT_EQ(declaration_word(declaration), std::optional<std::string_view>(row.word)) << row.text;
    for (const auto& [name, rule, ent] : owners) {
      // The row lists refusals while `is_allowed_in` answers the opposite, hence the negation. No
      // row is skipped here: `parse_declaration` wraps the text in an architecture, where the
      // configuration specification parses too.
      EXPECT_EQ(is_allowed_in(ent, declaration), !refused(row, rule)) << row.text << " in " << name;
    }
  }
}

// ---- Incomplete types ----------------------------------------------------------------------

TEST(NestedPackages, AreDeclaredWithTheirBodiesAndReachedByUseClausesAndSelection) {
  // The valid constants reach `twice` both through `use inner.all` and through the prefix `inner`,
  // and the body of `twice` reads `k` from the package declaration. The last two constants are
  // faulty, which shows that the argument type and the selected name are really checked and that
  // nothing else reports.
  AnalysisFixture f;
  f.add("work", "e.vhd", R"(entity e is end entity;
architecture a of e is
  package inner is
    function twice (x : integer) return integer;
    constant k : integer := 2;
  end package;
  package body inner is
    function twice (x : integer) return integer is
    begin
      return x * k;
    end function;
  end package body;
  use inner.all;
  constant n : integer := twice(k);
  constant m : integer := inner.twice(n);
  constant bad : integer := twice(true);
  constant missing : integer := inner.thrice(1);
begin
end architecture;
)");
  EXPECT_EQ(f.analyze(),
            (Strings{diag(f.at("e.vhd", "true)"), "'true' does not match integer type 'INTEGER'", "TypeMismatch"),
                     diag(f.at("e.vhd", "thrice"), "No declaration of 'thrice' within package 'inner'", "Unresolved")}));
}

// The first two specifications are valid, one naming a signal and one using `others`. The third
// fails on its name. The last gives `1` without a unit, which is an integer literal and not a
// value of the physical type TIME.
TEST(DisconnectionSpecifications, NameDeclaredSignalsATypeAndATime) {
  AnalysisFixture f;
  f.add("work", "e.vhd", R"(package res is
  function wired (x : bit_vector) return bit;
end package;
use work.res.all;
entity e is end entity;
architecture a of e is
  signal g, h : wired bit bus;
  disconnect g : bit after 1 fs;
  disconnect others : bit after 2 fs;
  disconnect undeclared : bit after 1 fs;
  disconnect h : bit after 1;
begin
end architecture;
)");
  EXPECT_EQ(f.analyze(),
            (Strings{diag(f.at("e.vhd", "undeclared"), "No declaration of 'undeclared'", "Unresolved"),
                     diag(f.at("e.vhd", "1;"), "integer literal does not match physical type 'TIME'", "TypeMismatch")}));
}

TEST(IncompleteTypes, AFullDeclarationLaterInThePartCompletesIt) {
  // A record, a subtype and an access type each complete the incomplete type. The constant in
  // between shows that the full declaration need not follow directly, and `subtype T` completes
  // `t` because VHDL identifiers ignore letter case.
  for (std::string_view full : {"type t is record x : integer; end record;", "subtype T is integer;",
                                "type t is access integer;"}) {
    SCOPED_TRACE(full);
    AnalysisFixture f;
    f.add("lib", "a.vhd", "package p is\n  type t;\n  constant c : integer := 0;\n  " + std::string(full) +
                              "\nend package;\n");
    EXPECT_EQ(f.analyze(), Strings{});
  }
}

TEST(IncompleteTypes, WithoutAFullDeclarationInTheSamePartItIsReported) {
  AnalysisFixture f;
  // A full declaration in the package body, or an incomplete one, completes nothing.
  constexpr std::string_view kText = R"(package p is
  type t;
  type u;
  type u;
  type u is record x : integer; end record;
  type v;
end package;
package body p is
  type t is record x : integer; end record;
  type w;
end package body;
)";
  f.add("lib", "a.vhd", kText);
  const std::string note = "The full type declaration shall occur immediately within the same declarative part";
  // The error and its note share one position, that of the incomplete declaration, since there is
  // no full declaration to point at.
  const auto missing = [&](std::string_view name, const std::string& pos) {
    return with_note(diag(pos, fmt::format("Missing full type declaration of incomplete type '{}'", name),
                          "MissingFullTypeDeclaration"),
                     pos, note);
  };
  // The second `type u;` is reported as a duplicate, yet the record after it still completes `u`,
  // so no missing declaration is reported for `u`. The last argument of `at` picks the occurrence
  // counted from zero: 1 is the second "u;".
  EXPECT_EQ(f.analyze(),
            (Strings{missing("t", f.at("a.vhd", "t;")),
                     with_note(diag(f.at("a.vhd", "u;", 1), "Duplicate declaration of 'u'", "Duplicate"),
                               f.at("a.vhd", "u;"), "Previously defined here"),
                     missing("v", f.at("a.vhd", "v;")),
                     // The body continues the package's region, where t is declared already.
                     with_note(diag(f.at("a.vhd", "t is"), "Duplicate declaration of 't'", "Duplicate"),
                               f.at("a.vhd", "t;"), "Previously defined here"),
                     missing("w", f.at("a.vhd", "w;"))}));
}

// The incomplete type is declared: the package's region holds it under the name.
TEST(IncompleteTypes, TheTypeIsDeclaredInTheRegion) {
  AnalysisFixture f;
  f.add("lib", "a.vhd", R"(package p is
  type t;
  type t is record x : integer; end record;
  type lonely;
end package;
use work.p.t, work.p.lonely;
package u is end package;
)");
  // The second package names both types in its use clause, so a single diagnostic also means that
  // both names resolved, including the type that is never completed.
  EXPECT_EQ(f.analyze().size(), 1u);  // the missing full declaration of lonely

  const LibraryUnit* unit = f.root().get_unit(UnitId{f.sym("lib"), PrimaryKind::Package,
                                                     UnitKey::primary(f.sym("p"))});
  ASSERT_NE(unit, nullptr);
  // Held to the end of the test, because the entity, the region and the named entities read below
  // all live in the arena of the unit's result.
  UnitReadGuard guard = unit->lock().read();
  // Analysis stores the package's entity id in the identifier's `decl`. The id is then resolved in
  // the unit's own arena, and the region hangs off that entity.
  const EntityId package_id = *guard.unit().ident().decl.get();
  const AnyEnt& package = guard.result()->arena.get(package_id);
  const Region& region = package.kind.as<Design>()->as<Design::Package>()->region;
  const NamedEntities* t = region.lookup_immediate(Designator(f.sym("T")));
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->as_single(), nullptr);
  // Declared at the full declaration, so a later reference points there.
  EXPECT_EQ(t->as_single()->decl_pos->start(), (Position{2, 7}));
  const NamedEntities* lonely = region.lookup_immediate(Designator(f.sym("lonely")));
  ASSERT_NE(lonely, nullptr);
  EXPECT_EQ(lonely->as_single()->decl_pos->start(), (Position{3, 7}));
}

}  // namespace
}  // namespace zevrik

/// @file unused_declarations_test.cpp
/// @brief The unused-declaration lint: what is reported, what never is, the group of a primary
/// unit with its secondary units, the library filter and the cache across runs.
#include "lint/unused_declarations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lint/lint_helpers.h"

namespace zevrik::lint_test {
namespace {

// Runs the unused-declaration lint over small VHDL designs held in raw strings and compares its
// findings with lists written out by hand. In the usual path a fixture takes the sources under a
// library name, a fresh lint runs over them, and an expected entry joins the position of a source
// snippet with a message text. Whole vectors are compared, so a missing finding, an extra one or a
// changed order fails the case. Other cases drive the group search, the cache kept by one lint
// object, the recording of units as they are analysed, and the visitor that gathers references.
constexpr std::string_view kUnused = "Unused";

// Builds a new lint for the call, so no cached group from one run can answer for another. The
// tests of the cache and of recorded units need a lint that they hold themselves and therefore
// call run_lint directly.
std::vector<std::string> lint_files(AnalysisFixture& fixture, const LibraryConfigs& libraries = work_library()) {
  UnusedDeclarationsLint lint;
  return run_lint(fixture, lint, libraries);
}

// Pairs used and unused declarations of the same kinds. Being an assignment target is enough for
// signal t and variable v to count as used. Passing an actual is not enough for a parameter: the
// call f(k, 0) gives spare a value, yet spare is reported because the body of f does not read it.
// The port p inside the unused component and the literals of state_t bring no findings of their
// own.
TEST(UnusedDeclarationsTest, ReportsUnreferencedDeclarationsOfArchitecturesProcessesAndBodies) {
  AnalysisFixture fixture;
  fixture.add("work", "e.vhd", R"(entity e is
  port (used_port : in bit; idle_port : in bit);
end entity;
architecture a of e is
  signal s : bit;
  signal t : bit;
  constant k : integer := 1;
  type state_t is (idle, busy);
  component comp is
    port (p : in bit);
  end component;
  function f(x : integer; spare : integer) return integer is
    variable local : integer;
  begin
    return x;
  end function;
  group spare_t is (signal <>);
begin
  process
    variable v : integer;
  begin
    t <= used_port;
    v := f(k, 0);
    wait;
  end process;
end architecture;
)");
  // The entries stand in source order, with the inner declarations of f between the component and
  // the group template. A snippet has to meet the intended declaration first: "spare" hits the
  // parameter because spare_t comes further down, and "s :" carries its colon because a bare s
  // would already match inside used_port.
  EXPECT_EQ(lint_files(fixture),
            (std::vector<std::string>{
                diag(fixture.at("e.vhd", "idle_port"), "Unused declaration of port 'idle_port' : in", kUnused),
                diag(fixture.at("e.vhd", "s :"), "Unused declaration of signal 's'", kUnused),
                diag(fixture.at("e.vhd", "state_t"), "Unused declaration of type 'state_t'", kUnused),
                diag(fixture.at("e.vhd", "comp is"), "Unused declaration of component 'comp'", kUnused),
                diag(fixture.at("e.vhd", "spare"), "Unused declaration of parameter 'spare'", kUnused),
                diag(fixture.at("e.vhd", "local"), "Unused declaration of variable 'local'", kUnused),
                diag(fixture.at("e.vhd", "spare_t"), "Unused declaration of group template 'spare_t'", kUnused),
            }));
}

// Two functions and two procedures are each declared and then given a body, and one of each kind
// is called. The calls stand in a concurrent assignment and in a process.
TEST(UnusedDeclarationsTest, ASubprogramAndItsBodyAreUsedTogether) {
  // A call of the declaration uses the body, a call of the body uses the declaration; an
  // uncalled pair is reported at both, and the body's parameters on their own.
  AnalysisFixture fixture;
  fixture.add("work", "e.vhd", R"(entity e is
end entity;
architecture a of e is
  function used_spec return integer;
  function unused_spec return integer;
  function used_spec return integer is begin return 1; end function;
  function unused_spec return integer is begin return 2; end function;
  procedure used_body(x : integer);
  procedure used_body(x : integer) is begin report integer'image(x); end procedure;
  procedure idle(y : integer);
  procedure idle(y : integer) is begin null; end procedure;
  signal s : integer;
begin
  s <= used_spec;
  process begin used_body(1); wait; end process;
end architecture;
)");
  // Declaration and body share one signature and so one message text; only the position tells the
  // two findings apart. The snippets below therefore end in a semicolon for the declaration and in
  // "is" for the body.
  const std::string_view unused_spec = "Unused declaration of function unused_spec[return INTEGER]";
  const std::string_view idle = "Unused declaration of procedure idle[INTEGER]";
  // Parameter y is expected once, at the body of idle. The y in the declaration of idle has no
  // entry, since a declaration without statements could never read it.
  EXPECT_EQ(lint_files(fixture), (std::vector<std::string>{
                                     diag(fixture.at("e.vhd", "unused_spec return integer;"), unused_spec, kUnused),
                                     diag(fixture.at("e.vhd", "unused_spec return integer is"), unused_spec, kUnused),
                                     diag(fixture.at("e.vhd", "idle(y : integer);"), idle, kUnused),
                                     diag(fixture.at("e.vhd", "idle(y : integer) is"), idle, kUnused),
                                     diag(fixture.at("e.vhd", "y : integer) is"), "Unused declaration of parameter 'y'",
                                          kUnused),
                                 }));
}

// Neither architecture uses everything the entity declares: a1 reads p but not shared_sig, and a2
// reads shared_sig but not p. Judging an architecture alone with its entity would report one of
// the two, so the references of both have to be joined before anything is called unused.
TEST(UnusedDeclarationsTest, AnotherArchitectureOfTheEntityUsesItsPortsAndDeclarations) {
  AnalysisFixture fixture;
  fixture.add("work", "e.vhd", R"(entity e is
  port (p : in bit; q : out bit);
  signal shared_sig : bit;
end entity;
architecture a1 of e is
begin
  q <= p;
end architecture;
)");
  // The second architecture sits in a file of its own, so the group is formed by the entity it
  // belongs to and not by the source file.
  fixture.add("work", "e2.vhd", R"(architecture a2 of e is
begin
  q <= shared_sig;
end architecture;
)");
  EXPECT_EQ(lint_files(fixture), std::vector<std::string>{});
}

// Asks for the findings through the id of the architecture, while the only unused declaration is a
// port of the entity. The port is found only if the search widens a secondary unit to its whole
// group.
TEST(UnusedDeclarationsTest, TheGroupOfASecondaryUnitHoldsItsPrimaryUnit) {
  AnalysisFixture fixture;
  fixture.add("work", "e.vhd",
              "entity e is\n  port (p : in bit);\nend entity;\narchitecture a of e is\nbegin\nend architecture;\n");
  DiagnosticList analysis;
  // This case goes round run_lint, so it analyses the root itself before it looks up the unit and
  // searches its group.
  fixture.root().analyze(analysis);
  const Library& library = *fixture.root().get_library(fixture.sym("work"));
  // The key of a secondary unit takes the name of the primary unit first and its own name second,
  // here e and then a.
  const UnitId architecture = library.get_unit(UnitKey::secondary(fixture.sym("e"), fixture.sym("a")))->unit_id();
  std::vector<std::string> found;
  for (const Diagnostic& d : find_unused_declarations(fixture.root(), library, architecture)) found.push_back(show(d));
  EXPECT_EQ(found,
            std::vector<std::string>{diag(fixture.at("e.vhd", "p :"), "Unused declaration of port 'p' : in", kUnused)});
}

// Nothing uses any declaration of the package, yet none is reported, not even declared_only, which
// has no body. In the package body, hidden and helper are reported because they complete no
// declaration of the package, whereas deferred, twice, guard_t and lock do and stay quiet.
TEST(UnusedDeclarationsTest, PackageDeclarationsAreOfferedToUsersButBodiesAreNot) {
  AnalysisFixture fixture;
  fixture.add("work", "p.vhd", R"(package p is
  constant visible : integer := 1;
  constant deferred : integer;
  type rec_t is record
    field : integer;
  end record;
  procedure declared_only(value : integer);
  function twice(x : integer) return integer;
  type guard_t is protected
    procedure lock(n : integer);
  end protected;
end package;
package body p is
  constant deferred : integer := 2;
  constant hidden : integer := 3;
  function twice(x : integer) return integer is
  begin
    return x + x;
  end function;
  procedure helper(y : integer) is
  begin
  end procedure;
  type guard_t is protected body
    procedure lock(n : integer) is
    begin
    end procedure;
  end protected body;
end package body;
)");
  // A parameter in a body is judged even where its subprogram is exempt: lock is not reported, but
  // its n is. The snippet "n : integer) is" passes over the declaration of lock, whose parameter
  // list ends in a semicolon. The x of twice is read by x + x and has no entry.
  EXPECT_EQ(lint_files(fixture),
            (std::vector<std::string>{
                diag(fixture.at("p.vhd", "hidden"), "Unused declaration of constant 'hidden'", kUnused),
                diag(fixture.at("p.vhd", "helper"), "Unused declaration of procedure helper[INTEGER]", kUnused),
                diag(fixture.at("p.vhd", "y :"), "Unused declaration of parameter 'y'", kUnused),
                diag(fixture.at("p.vhd", "n : integer) is"), "Unused declaration of parameter 'n'", kUnused),
            }));
}

// The types, the signals and the group template are all used here, c and pr by assignment to
// themselves and pair_g by the group both. What is left without a reference is of the exempt
// kinds: the literals red and green, the elements left and right, the loop and generate
// parameters, the labels and the group. An empty result therefore speaks for those kinds alone.
TEST(UnusedDeclarationsTest, NeverReportsLiteralsElementsParametersOfLoopsLabelsGroupsOrUnits) {
  AnalysisFixture fixture;
  fixture.add("work", "e.vhd", R"(entity e is
end entity;
architecture a of e is
  type color_t is (red, green);
  type pair_t is record
    left, right : integer;
  end record;
  signal c : color_t;
  signal pr : pair_t;
  group pair_g is (signal, signal);
  group both : pair_g (c, pr);
begin
  gen : for i in 0 to 1 generate
  end generate;
  labelled : process
  begin
    outer : for j in 0 to 1 loop
      null;
    end loop;
    c <= c;
    pr <= pr;
    wait;
  end process;
end architecture;
)");
  EXPECT_EQ(lint_files(fixture), std::vector<std::string>{});
}

// The design is the one whose signal s is reported in the cache test under the default
// configuration, so an empty result here comes from the library settings and not from the source.
TEST(UnusedDeclarationsTest, OnlyConfiguredUserLibrariesAreReported) {
  const std::string text =
      "entity e is\nend entity;\narchitecture a of e is\n  signal s : bit;\nbegin\nend architecture;\n";
  // The first configuration is work_library called with true, the second names no library at all.
  // A new fixture for each round keeps the analysis of one from reaching the other.
  for (const LibraryConfigs& libraries : {work_library(true), LibraryConfigs{}}) {
    AnalysisFixture fixture;
    fixture.add("work", "e.vhd", text);
    EXPECT_EQ(lint_files(fixture, libraries), std::vector<std::string>{});
  }
}

// Follows one lint object through three runs: a first that fills the cache, a second over the
// unchanged root, and a third over another root where the cached units do not exist.
TEST(UnusedDeclarationsTest, CachesGroupsAcrossRunsAndDropsThoseWhoseUnitsAreGone) {
  AnalysisFixture fixture;
  fixture.add("work", "e.vhd",
              "entity e is\nend entity;\narchitecture a of e is\n  signal s : bit;\nbegin\nend architecture;\n");
  fixture.add("work", "f.vhd", "entity f is\n  port (p : in bit);\nend entity;\n");
  // Must be the same object in all the runs below, since the cached groups live in it.
  UnusedDeclarationsLint lint;
  const std::vector<std::string> expected{
      diag(fixture.at("e.vhd", "s :"), "Unused declaration of signal 's'", kUnused),
      diag(fixture.at("f.vhd", "p :"), "Unused declaration of port 'p' : in", kUnused),
  };
  // Fills the cache. The two findings come from different groups, so the later runs show both
  // groups being kept and then both being dropped.
  EXPECT_EQ(run_lint(fixture, lint, work_library()), expected);
  // e with its architecture in one group, and f; library std is not reported, so its package
  // standard is not searched.
  EXPECT_EQ(lint.cached_groups(), 2u);
  // Nothing analysed: the cached findings come again.
  EXPECT_EQ(run_lint(fixture, lint, work_library()), expected);

  // A root whose library holds neither entity drops both groups.
  DesignRoot other(fixture.root().symbols());
  // The library has to exist in the new root but stays empty. Its name can be taken from the
  // fixture because the new root was built on the same symbol table.
  other.get_or_create_library(fixture.sym("work"));
  DiagnosticList found;
  // Called directly because run_lint works on the fixture and its root. A group that is dropped
  // must take its findings with it, so the list has to stay empty although both groups had a
  // finding before.
  lint.lint(other, work_library(), {}, found);
  EXPECT_EQ(lint.cached_groups(), 0u);
  EXPECT_TRUE(found.empty());
}

// Nothing calls f, and its body returns 0 without reading x. The last argument of the position
// lookup picks the second "x :" in the file, the one in the body; the first belongs to the
// declaration in the package.
TEST(UnusedDeclarationsTest, CanBeUnusedFollowsTheDeclarationABodyCompletes) {
  AnalysisFixture fixture;
  fixture.add("work", "p.vhd", R"(package p is
  function f(x : integer) return integer;
end package;
package body p is
  function f(x : integer) return integer is
  begin
    return 0;
  end function;
end package body;
)");
  // The body of a function declared in the package is not reported, but its unread parameter is.
  EXPECT_EQ(lint_files(fixture),
            (std::vector<std::string>{
                diag(fixture.at("p.vhd", "x :", 1), "Unused declaration of parameter 'x'", kUnused),
            }));
}


// No resolution function is called here; a mention in a subtype indication has to be enough. The
// four forms are a name directly in a signal declaration (resolve_b), a name in a subtype
// (resolve_s), one in parentheses for the elements of an array (resolve_e) and one tied to a
// record element (resolve_r). never_named is the counterexample. The bodies all read v, so even
// the unused functions bring no parameter finding.
TEST(UnusedDeclarationsTest, AResolutionFunctionNamedInASubtypeIndicationIsUsed) {
  AnalysisFixture fixture;
  fixture.add("work", "e.vhd", R"(entity e is
  port (y : out bit);
end entity;
architecture a of e is
  function resolve_b (v : bit_vector) return bit is
  begin
    return v(v'low);
  end function;
  function resolve_b (v : boolean_vector) return boolean is
  begin
    return v(v'low);
  end function;
  function resolve_s (v : bit_vector) return bit is
  begin
    return v(v'low);
  end function;
  function resolve_e (v : bit_vector) return bit is
  begin
    return v(v'low);
  end function;
  function resolve_r (v : bit_vector) return bit is
  begin
    return v(v'low);
  end function;
  function never_named (v : bit_vector) return bit is
  begin
    return v(v'low);
  end function;
  subtype rbit is resolve_s bit;
  type bits is array (natural range <>) of bit;
  subtype rbits is (resolve_e) bits;
  type pair is record
    a, b : bit;
  end record;
  subtype rpair is (a resolve_r) pair;
  signal s : resolve_b bit;
  signal t : rbit;
  signal u : rbits(0 to 1);
  signal w : rpair;
begin
  y <= s or t or u(0) or w.a;
end architecture;
)");
  // Of the two overloads of resolve_b only the one that resolves bit is named.
  EXPECT_EQ(lint_files(fixture),
            (std::vector<std::string>{
                diag(fixture.at("e.vhd", "resolve_b (v : boolean"),
                     "Unused declaration of function resolve_b[BOOLEAN_VECTOR return BOOLEAN]", kUnused),
                diag(fixture.at("e.vhd", "never_named"), "Unused declaration of function never_named[BIT_VECTOR return BIT]",
                     kUnused),
            }));
}

// The use of a generic subprogram is traced through its instance: swap_bit(x, y) calls swap_bit,
// whose declaration names local_swap, and that covers both its declaration and its body. The
// function never has no instance and is reported, though its x is read.
TEST(UnusedDeclarationsTest, AnInstantiatedGenericSubprogramIsUsedAndItsBodyReadsItsParameters) {
  AnalysisFixture fixture;
  fixture.add("work", "p.vhd", R"(package p is
  procedure swap generic (type t) parameter (a, b : inout t);
end package;
package body p is
  procedure swap generic (type t) parameter (a, b : inout t) is
    variable tmp : t;
  begin
    tmp := a;
    a := b;
    b := tmp;
  end procedure;
end package body;
)");
  // Instantiates swap from the other package as well as local subprograms, so the reference
  // crosses a unit border in one case and stays inside the architecture in the others.
  fixture.add("work", "e.vhd", R"(use work.p.all;
entity e is
end entity;
architecture a of e is
  procedure local_swap generic (type t) parameter (a, b : inout t);
  procedure local_swap generic (type t) parameter (a, b : inout t) is
    variable tmp : t;
  begin
    tmp := a;
    a := b;
    b := tmp;
  end procedure;
  function first generic (type t) parameter (x : t; ignored : t) return t is
  begin
    return x;
  end function;
  function never generic (type t) parameter (x : t) return t is
  begin
    return x;
  end function;
  procedure swap_int is new swap generic map (t => integer);
  procedure swap_bit is new local_swap generic map (t => bit);
  function first_int is new first generic map (t => integer);
begin
  process
    variable i, j : integer := 1;
    variable x, y : bit;
  begin
    swap_int(i, j);
    swap_bit(x, y);
    i := first_int(i, j);
    wait;
  end process;
end architecture;
)");
  // The call first_int(i, j) passes j for ignored, but the generic body returns x only, so the
  // parameter is reported. The signature of never is shown with its formal type t, as no instance
  // has put a real type in its place.
  EXPECT_EQ(lint_files(fixture),
            (std::vector<std::string>{
                diag(fixture.at("e.vhd", "ignored"), "Unused declaration of parameter 'ignored'", kUnused),
                diag(fixture.at("e.vhd", "never"), "Unused declaration of function never[t return t]", kUnused),
            }));
}

// A formal subprogram has no body that could read value, width or code, so reporting them would
// flag every such generic. A generic clause is treated unlike the declarations of a package:
// unused_width is reported, while an unused constant declared in a package is not. element_t
// counts as used because to_text names it.
TEST(UnusedDeclarationsTest, NeverReportsTheParametersOfAFormalSubprogram) {
  AnalysisFixture fixture;
  fixture.add("work", "p.vhd", R"(package p is
  generic (
    type element_t;
    function to_text (value : element_t; width : natural) return string;
    unused_width : natural);
end package;
)");
  // Gives the same case in the generic clause of an entity. The expected findings of e.vhd come
  // before those of p.vhd, although p.vhd was added first.
  fixture.add("work", "e.vhd", R"(entity e is
  generic (procedure notify (code : integer));
end entity;
architecture a of e is
begin
end architecture;
)");
  // The generic subprograms and objects themselves can still go unused.
  EXPECT_EQ(lint_files(fixture),
            (std::vector<std::string>{
                diag(fixture.at("e.vhd", "notify"), "Unused declaration of procedure notify[INTEGER]", kUnused),
                diag(fixture.at("p.vhd", "to_text"),
                     "Unused declaration of function to_text[element_t, NATURAL return STRING]", kUnused),
                diag(fixture.at("p.vhd", "unused_width"), "Unused declaration of generic 'unused_width'", kUnused),
            }));
}

// The functions an actual or an operand calls count as used whether its typing without target
// chose them or the chosen formal did; the overloads not chosen stay unused.
TEST(UnusedDeclarationsTest, TheFunctionsChosenInsideActualsAndOperandsAreUsed) {
  AnalysisFixture fixture;
  // In h(g(1) + '1', 2) the literal 2 rules out the h whose second formal is bit. The h that is
  // left wants a t1, which selects the "+" returning t1, and its left operand selects the g
  // returning t1. In h(one(k1), k2) the constants are used inside the actuals.
  fixture.add("work", "e.vhd", R"(entity e is
end entity;
architecture a of e is
  type t1 is range 0 to 9;
  type t2 is range 0 to 9;
  function g (x : integer) return t1 is begin return t1(x); end function;
  function g (x : integer) return t2 is begin return t2(x); end function;
  function one (x : integer) return t1 is begin return t1(x); end function;
  function h (a : t1; b : integer) return integer is begin return b; end function;
  function h (a : bit; b : bit) return integer is begin return 0; end function;
  function "+" (a : t1; b : bit) return t1 is begin return a; end function;
  function "+" (a : t2; b : bit) return bit is begin return b; end function;
  constant k1 : integer := 1;
  constant k2 : integer := 2;
  signal s1 : integer := h(one(k1), k2);
  signal s2 : integer := h(g(1) + '1', 2);
begin
  s1 <= s2;
end architecture;
)");
  // Overloads are judged one by one, and parameters apart from their subprogram. The chosen h is
  // used, yet its a is reported since the body returns b only. The h on bit is reported itself and
  // again for both of its parameters.
  EXPECT_EQ(
      lint_files(fixture),
      (std::vector<std::string>{
          diag(fixture.at("e.vhd", "g (x : integer) return t2"), "Unused declaration of function g[INTEGER return t2]",
               kUnused),
          diag(fixture.at("e.vhd", "a : t1; b"), "Unused declaration of parameter 'a'", kUnused),
          diag(fixture.at("e.vhd", "h (a : bit"), "Unused declaration of function h[BIT, BIT return INTEGER]", kUnused),
          diag(fixture.at("e.vhd", "a : bit; b"), "Unused declaration of parameter 'a'", kUnused),
          diag(fixture.at("e.vhd", "b : bit) return integer"), "Unused declaration of parameter 'b'", kUnused),
          diag(fixture.at("e.vhd", "b : bit) return t1"), "Unused declaration of parameter 'b'", kUnused),
          diag(fixture.at("e.vhd", "\"+\" (a : t2"), "Unused declaration of operator \"+\"[t2, BIT return BIT]", kUnused),
          diag(fixture.at("e.vhd", "a : t2"), "Unused declaration of parameter 'a'", kUnused),
      }));
}

// A unit recorded right after its analysis keeps only the references into its own arena and
// its primary unit's: what its group declares is used across those units (a port in an
// architecture, a deferred constant and a package function in the body, an entity's
// declaration in a second architecture), and the findings are those of a walk of each group.
TEST(UnusedDeclarationsTest, UnitsRecordedAfterTheirAnalysisFindWhatAWalkOfTheirGroupFinds) {
  // Both fixtures are filled from this one function, so their texts and positions agree and the
  // two result lists can be compared as they are.
  const auto add_design = [](AnalysisFixture& fixture) {
    fixture.add("work", "p.vhd", R"(package p is
  constant deferred : integer;
  function twice (x : integer) return integer;
  function spare (x : integer) return integer;
end package;
package body p is
  constant deferred : integer := 3;
  constant hidden : integer := 4;
  function twice (x : integer) return integer is begin return 2 * x + deferred; end function;
  function spare (x : integer) return integer is
    variable unused_here : integer;
  begin
    return x;
  end function;
end package body;
)");
    // The constant shared_k ties the units together: it uses twice and width in the entity and is
    // itself used only in architecture two. local_k, s and idle are used nowhere.
    fixture.add("work", "e.vhd", R"(use work.p.all;
entity e is
  generic (width : integer := 1);
  port (a, idle : in bit; y : out bit);
  constant shared_k : integer := twice(width);
end entity;
architecture one of e is
  signal s : bit;
begin
  y <= a;
end architecture;
architecture two of e is
  constant local_k : integer := shared_k;
begin
  y <= a;
end architecture;
)");
  };
  AnalysisFixture walked;
  add_design(walked);
  UnusedDeclarationsLint by_walk;
  // With no callback set on this root, the lint has no recorded units and must walk the groups
  // itself. Its result is the reference for the second run.
  const std::vector<std::string> expected = run_lint(walked, by_walk, work_library());

  AnalysisFixture fixture;
  add_design(fixture);
  UnusedDeclarationsLint lint;
  const LibraryConfigs libraries = work_library();
  // Has to be set before run_lint, because the recording happens as units are analysed. The lambda
  // holds lint, fixture and libraries by reference, so these must outlive the analysis.
  fixture.root().set_unit_analysed([&](const LibraryUnit& unit, const AnyDesignUnit& tree, const TokenAccess& tokens,
                                       const LinkedArenas& arenas) {
    lint.record_analysed_unit(fixture.root(), libraries, unit, tree, tokens, arenas);
  });
  EXPECT_EQ(run_lint(fixture, lint, libraries), expected);
  const std::string all = [&] {
    std::string text;
    for (const std::string& finding : expected) text += finding + "\n";
    return text;
  }();
  // Equality alone would also hold if both ways missed the same finding or found nothing, so some
  // findings are required by name.
  for (const char* found : {"port 'idle'", "signal 's'", "constant 'hidden'", "variable 'unused_here'",
                            "constant 'local_k'"}) {
    EXPECT_NE(all.find(found), std::string::npos) << found << "\n" << all;
  }
  // These names are used, some of them only from another unit of the group, and must not turn up.
  // The quotes keep 'a' from matching inside other words; twice has none because subprograms are
  // printed with a signature and without quotes.
  for (const char* used : {"'a'", "'width'", "'shared_k'", "'deferred'", "'x'", "twice"}) {
    EXPECT_EQ(all.find(used), std::string::npos) << used << "\n" << all;
  }
}

// The references a unit's walk keeps: with home arenas, those into either of them (a local
// too far out for the bits included), and no others; without, all of them. A visitor emptied
// by `take_findings` gathers afresh.
TEST(UnusedDeclarationsTest, AWalkKeepsTheReferencesIntoItsHomeArenasOnly) {
  const auto ref = [](std::uint32_t arena, std::uint32_t local) {
    return Reference(EntityId::create(ArenaId{arena}, LocalId{local}));
  };
  // Mixes the cases in one sequence: home and foreign arenas in turn, a repeated id (3, 64), an
  // empty reference, and the large local 1u << 24.
  const std::vector<Reference> met = {ref(3, 0), ref(4, 1),       ref(3, 64), Reference(), ref(5, 7),
                                      ref(3, 64), ref(5, 1u << 24), ref(2, 0),  ref(6, 7)};
  const auto kept = [](const CompactIdSet& set) {
    std::vector<std::uint64_t> ids;
    set.for_each([&](EntityId id) { ids.push_back(id.value); });
    return ids;
  };
  // The expected ids are sorted but the kept ones are not, so the comparisons also require
  // for_each to visit ids in ascending order.
  const auto ids = [&](std::initializer_list<Reference> refs) {
    std::vector<std::uint64_t> values;
    for (const Reference& r : refs) values.push_back(r.raw());
    std::sort(values.begin(), values.end());
    return values;
  };
  const LinkedArenas arenas;
  // Listed with 5 before 3 on purpose of the check: the result must be right and ascending even
  // when the home arenas are not given in order.
  const std::array<ArenaId, 2> home = {ArenaId{5}, ArenaId{3}};
  UnusedDeclarationsVisitor visitor(arenas, home);
  for (const Reference& r : met) visitor.record_reference(r);
  // Of the nine references met, those into arenas 2, 4 and 6 and the empty one fall away, and the
  // repeated (3, 64) counts once, which leaves four.
  EXPECT_EQ(kept(visitor.take_findings().used), ids({ref(3, 0), ref(3, 64), ref(5, 7), ref(5, 1u << 24)}));
  // A second round on the same visitor. (4, 2) is still refused, so the home arenas survive
  // take_findings, while the ids of the first round must not come back.
  for (const Reference& r : {ref(4, 2), ref(3, 9), ref(5, 200)}) visitor.record_reference(r);
  EXPECT_EQ(kept(visitor.take_findings().used), ids({ref(3, 9), ref(5, 200)}));

  // The span is cut to its first element, arena 5, so the ids of arena 3 that were kept above are
  // now foreign.
  UnusedDeclarationsVisitor one_home(arenas, std::span(home).first(1));
  for (const Reference& r : met) one_home.record_reference(r);
  EXPECT_EQ(kept(one_home.take_findings().used), ids({ref(5, 7), ref(5, 1u << 24)}));

  // Without home arenas only the empty reference and the repetition disappear, so nine references
  // give seven ids.
  UnusedDeclarationsVisitor everything(arenas);
  for (const Reference& r : met) everything.record_reference(r);
  EXPECT_EQ(kept(everything.take_findings().used), ids({ref(3, 0), ref(4, 1), ref(3, 64), ref(5, 7),
                                                        ref(5, 1u << 24), ref(2, 0), ref(6, 7)}));
}

}  // namespace
}  // namespace zevrik::lint_test

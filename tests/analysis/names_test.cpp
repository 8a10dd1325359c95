/// @file names_test.cpp
/// @brief Visibility and names across units: expanded names through enclosing units,
/// statements and loops, a unit's own name, `work`, `use work.all`, package instance
/// generics, aliases of libraries, units and types, GUARD and external package paths.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_helpers.h"

namespace zevrik {
namespace {

using analysis_test::AnalysisFixture;
using analysis_test::diag;
using Strings = std::vector<std::string>;

// A case's `name` is printed only when its check fails, so it must tell the cases of one call
// apart. Both views point at string literals, which outlive the list built inside the call.
struct DesignCase {
  std::string_view name;
  std::string_view text;
};

// Each design, alone in library work, analyses without a diagnostic.
void expect_clean(const std::vector<DesignCase>& cases) {
  for (const DesignCase& c : cases) {
    // A fresh fixture per case keeps the designs apart: several of them declare an entity `e` or a
    // package `p` in library work, and would otherwise meet there.
    AnalysisFixture f;
    f.add("work", "d.vhd", c.text);
    // EXPECT rather than ASSERT lets the cases after a failing one still run.
    EXPECT_EQ(f.analyze(), Strings{}) << c.name;
  }
}

// One design and the diagnostics it must give, at the first occurrence of `at`.
Strings analyze_one(std::string_view text, AnalysisFixture& f) {
  // The caller owns the fixture because it needs it afterwards: `f.at("d.vhd", ...)` looks up
  // places in the text added here, so the file name must stay the same in both.
  f.add("work", "d.vhd", text);
  return f.analyze();
}

// Each prefix names a region that encloses the place of use, and the suffix is something that
// region itself declares: a generic or port for `e`, a loop parameter for `l1`, and both the
// generate parameter and a signal for `gen`.
TEST(ExpandedNames, ReachWhatEnclosingUnitsStatementsAndLoopsDeclare) {
  expect_clean({
      {"entity, architecture, block, process, loop and generate prefixes", R"(
entity e is
  generic (g : integer := 1);
  port (p : in bit);
end;
architecture rtl of e is
  constant c : integer := e.g;
  signal t : bit;
begin
  t <= e.p;
  blk : block
    signal b : bit;
  begin
    b <= blk.b;
  end block;
  proc : process
    variable v : integer;
  begin
    v := proc.v + rtl.c;
    l1 : for i in 0 to 3 loop
      v := l1.i;
    end loop;
    wait;
  end process;
  gen : for j in 0 to 1 generate
    signal gs : integer;
  begin
    gs <= gen.j + gen.gs;
  end generate;
end;
)"},
      // The prefix selects the outer declaration that an inner one hides.
      {"an outer name hidden by an inner one", R"(
entity e is end;
architecture rtl of e is
  signal x : bit;
begin
  process
    variable x : integer;
  begin
    x := 1;
    rtl.x <= '1';
    wait;
  end process;
end;
)"},
      {"a package naming itself", R"(
package pkg is
  constant a : integer := 1;
  constant b : integer := pkg.a;
end package;
)"},
  });
}

// Signal `s` is directly visible inside the block, yet `blk.s` must fail: a prefix limits the
// search to the block's own declarations and does not go on to the architecture around it.
TEST(ExpandedNames, ThroughAnEnclosingRegionFindOnlyWhatItDeclares) {
  AnalysisFixture f;
  const Strings found = analyze_one(R"(entity e is end;
architecture rtl of e is
  signal s : bit;
begin
  blk : block
    signal b : bit;
  begin
    b <= blk.s;
  end block;
end;
)",
                                    f);
  // The diagnostic stands at the suffix, not at the prefix. The longer search text is needed
  // because a bare `s` would first match inside the word `is` on the first line.
  EXPECT_EQ(found, (Strings{diag(f.at("d.vhd", "s;\n  end block"), "No declaration of 's' within block 'blk'",
                                 "Unresolved")}));
}

// In each design a use clause offers a second meaning for a unit's name or for `work`, and that
// meaning could not support the use made of it. An integer constant `pkg` has no `a` to select,
// and an integer constant `work` has no `p`, so a wrong choice shows up as a diagnostic.
TEST(UnitNames, AnArchitecturesEntityAndABodysPackageAreNotHiddenByUseVisibleHomographs) {
  expect_clean({
      {"entity beside a component of its name", R"(
package comps is
  component e is port (x : in bit); end component;
end package;
use work.comps.all;
entity e is
  generic (g : integer := 2);
end;
use work.comps.all;
architecture a of e is
  constant n : string := e'path_name;
  constant m : integer := g;
begin
end;
)"},
      {"package beside a constant of its name", R"(
package other is
  constant pkg : integer := 1;
end package;
package pkg is
  constant a : integer := 1;
end package;
use work.other.all;
package body pkg is
  constant b : integer := pkg.a;
end package body;
)"},
      {"work beside a use-visible constant named work", R"(
package p is
  constant work : integer := 1;
  constant z : integer := 3;
end package;
use work.p.all;
entity e is end;
architecture a of e is
  constant k : integer := work.p.z;
begin
end;
)"},
  });
}

// The counterpart of the test before: `lib_c` comes from two packages through use clauses alone,
// with no declaration of its own to prefer, so neither constant may be chosen.
TEST(UnitNames, TwoUseVisibleHomographsOtherThanWorkStillConflict) {
  AnalysisFixture f;
  const Strings found = analyze_one(R"(package p1 is constant lib_c : integer := 1; end package;
package p2 is constant lib_c : integer := 2; end package;
use work.p1.all, work.p2.all;
entity e is end;
architecture a of e is
  constant k : integer := lib_c;
begin
end;
)",
                                    f);
  // This has to be an ASSERT, since the next line indexes the first element.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].find("Name 'lib_c' is hidden by conflicting use clause"), std::string::npos) << found[0];
}

// The use clause stands before entity `e8` only, and its architecture, which has no context clause
// of its own, must still find `p8` through it.
TEST(UseClauses, AllOfTheOwnLibraryFindsItsUnitsByName) {
  expect_clean({
      {"in the entity, seen by its architecture", R"(
package p8 is
  constant c8 : integer := 1;
end package;
use work.all;
entity e8 is end;
architecture a of e8 is
  constant k : integer := p8.c8;
begin
end;
)"},
      // Both units use each other's library as a whole; neither is analysed for it.
      {"units that name nothing of each other", R"(
use work.all;
package pa is constant a : integer := 1; end package;
use work.all;
package pb is constant b : integer := pa.a; end package;
)"},
  });
  // A name that no unit of the library bears is still reported under `use work.all`, and once: the
  // failed prefix `nothing` gives no second diagnostic for the suffix `c`.
  AnalysisFixture f;
  const Strings found = analyze_one(R"(use work.all;
entity e is end;
architecture a of e is
  constant k : integer := nothing.c;
begin
end;
)",
                                    f);
  EXPECT_EQ(found, (Strings{diag(f.at("d.vhd", "nothing"), "No declaration of 'nothing'", "Unresolved")}));
}

// The package sits in a second library, so the design needs the library clause before the use
// clause. After both, `pk` is named without the prefix `other`.
TEST(UseClauses, AllOfAnotherLibraryMakesItsUnitsVisible) {
  AnalysisFixture f;
  f.add("other", "pk.vhd", "package pk is constant c : integer := 1; end package;\n");
  f.add("work", "d.vhd", R"(library other;
use other.all;
package user is
  constant k : integer := pk.c;
end package;
)");
  EXPECT_EQ(f.analyze(), Strings{});
}

// The instance maps `width` to 8, so `w2` is 16 and `k` would be 8 + 8 + 16 = 32. The test checks
// only that the names resolve, once by selection through `work.inst` and once directly through the
// use clause.
TEST(PackageInstances, DeclareTheirGenericConstants) {
  expect_clean({
      {"by selection and through .all", R"(
package gp is
  generic (width : integer := 4);
  constant w2 : integer := width * 2;
end package;
package inst is new work.gp generic map (width => 8);
use work.inst.all;
package user is
  constant k : integer := work.inst.width + width + w2;
end package;
)"},
  });
}

// The architecture has no use clause for `p`, so `cm` in `3 cm` can become visible only through
// the alias `dd` of the physical type. In the second design the alias stands beside the type,
// where units brought in by the alias must not clash with those the type already declared.
TEST(Aliases, OfLibrariesUnitsAndTypesWithTheirUnits) {
  expect_clean({
      {"library, package and physical type", R"(
package p is
  constant x : integer := 1;
  type dist is range 0 to 1000 units mm; cm = 10 mm; end units;
end package;
entity e is end;
architecture a of e is
  alias lib is work;
  alias pk is work.p;
  alias dd is work.p.dist;
  constant k : integer := pk.x + lib.p.x;
  constant d : dd := 3 cm;
begin
end;
)"},
      // The unit stays the type's own in the region that declares both.
      {"a type aliased where it is declared", R"(
package q is
  type dist is range 0 to 1000 units mm; cm = 10 mm; end units;
  alias d2 is dist;
  constant d : d2 := 2 cm;
end package;
)"},
  });
}

// GUARD is an implicit boolean signal that a block has only when it carries a guard condition. The
// first block has `(c = '1')`, and the process nested in it sees the signal too.
TEST(GuardedBlocks, DeclareGuard) {
  expect_clean({
      {"GUARD in the block and its process", R"(
entity e is end;
architecture a of e is
  signal c, s, t : bit;
begin
  b : block (c = '1')
  begin
    t <= guarded s;
    p : process (GUARD)
    begin
      if GUARD then null; end if;
    end process;
  end block;
end;
)"},
  });
  // The same kind of block without a condition declares no such signal, so the name is unknown
  // although it stands inside a block.
  AnalysisFixture f;
  const Strings found = analyze_one(R"(entity e is end;
architecture a of e is
  signal t : boolean;
begin
  b : block
  begin
    t <= GUARD;
  end block;
end;
)",
                                    f);
  EXPECT_EQ(found, (Strings{diag(f.at("d.vhd", "GUARD"), "No declaration of 'GUARD'", "Unresolved")}));
}

// The path `work.notyet` names a package that this design lacks, and analysis must accept it
// without a diagnostic instead of calling the name unresolved.
TEST(ExternalNames, APackagePathToAUnitNotInTheDesignIsLeftToElaboration) {
  expect_clean({
      {"unknown package", R"(
entity e is end;
architecture a of e is
  alias ec is <<constant @work.notyet.c : integer>>;
begin
end;
)"},
  });
  // A package that is there is still looked into.
  AnalysisFixture f;
  // Here the package exists and its constant is a `bit`, while the external name states `integer`.
  // The mismatch can be found only if the path is followed to the declaration.
  const Strings found = analyze_one(R"(package pk is
  constant c : bit := '0';
end package;
entity e is end;
architecture a of e is
  alias ec is <<constant @work.pk.c : integer>>;
begin
end;
)",
                                    f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].find("TypeMismatch"), std::string::npos) << found[0];
}

}  // namespace
}  // namespace zevrik

/// @file package_instance_test.cpp
/// @brief Instances of generic packages and subprograms: what the generic map replaces, what
/// the instance declares, and the choice of the generic subprogram.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis_helpers.h"
#include "data/large_stack.h"

namespace zevrik {
namespace {

using analysis_test::AnalysisFixture;
using analysis_test::diag;
using analysis_test::with_note;
using Strings = std::vector<std::string>;

// Apart from `state`, the declarations after the generic clause depend on `t` in different ways:
// directly (`s`), through a record element (`r`), as an array element (`word`) and in a signature
// (`id`). A substitution that misses one of these places shows up where a test uses that
// declaration.
constexpr std::string_view kGenericPackage = R"(package gp is
  generic (type t);
  signal s : t;
  type rec is record
    a : t;
  end record;
  signal r : rec;
  type state is (idle, busy);
  type word is array (0 to 3) of t;
  function id (x : t) return t;
end package;
)";

// `np` leaves `t` without an association, yet the expected list holds no message for it, unlike
// the constant generic `m` and the function `combine` in later tests. The statements that should
// pass count as much as the two that fail, because an extra diagnostic breaks the comparison too.
TEST(PackageInstances, TheGenericMapReplacesTypeGenericsEverywhereInTheCopy) {
  AnalysisFixture f;
  f.add("work", "gp.vhd", kGenericPackage);
  // With `t` mapped to `integer`, 1.5 is rejected through the signal `s` and 2.5 through the
  // parameter of `id`. The accepted lines check the rest: `r.a` and `w(0)` must be integers, `own
  // <= r` needs `rec` to be one type by name and in the signal, and the condition needs equality
  // for the instance's own `state` and `word`.
  f.add("work", "u.vhd", R"(package ip is new work.gp generic map (t => integer);
package np is new work.gp;
use work.ip.all;
entity e is end entity;
architecture a of e is
  signal q : integer;
  signal own : rec;
  signal st : state;
  signal w : word;
begin
  process begin
    s <= 1.5;
    q <= s;
    q <= r.a;
    own <= r;
    q <= id(3);
    q <= id(2.5);
    st <= busy;
    if st = idle and w = w then
      q <= w(0);
    end if;
    wait;
  end process;
end architecture;
)");
  EXPECT_EQ(f.analyze(),
            (Strings{
                diag(f.at("u.vhd", "1.5"), "real literal does not match integer type 'INTEGER'", "TypeMismatch"),
                diag(f.at("u.vhd", "2.5"), "real literal does not match integer type 'INTEGER'", "TypeMismatch"),
            }));
}

TEST(PackageInstances, AsADeclarationTheInstanceIsSelectedAndTwoInstancesDeclareDistinctTypes) {
  AnalysisFixture f;
  f.add("work", "gp.vhd", kGenericPackage);
  // Both maps are identical, so the types can differ solely because there are two instances. `x`
  // has the type `i1.rec`: `i1.r` fits and `i2.r` must not, though both records have the same
  // integer element `a`.
  f.add("work", "u.vhd", R"(entity e is end entity;
architecture a of e is
  package i1 is new work.gp generic map (t => integer);
  package i2 is new work.gp generic map (t => integer);
  signal x : i1.rec;
begin
  x <= i1.r;
  x <= i2.r;
end architecture;
)");
  // The message gives simple names, so both sides read 'rec'; the position at `i2.r` tells which
  // assignment failed.
  EXPECT_EQ(f.analyze(),
            (Strings{diag(f.at("u.vhd", "i2.r"), "signal 'r' of record type 'rec' does not match record type 'rec'",
                          "TypeMismatch")}));
}

// A generic package's formal package is the generic package itself; inside an instance its
// types must be those of the actual instance, or nothing the two declare fits together.
TEST(PackageInstances, TypesOfAFormalPackageAreThoseOfTheActualInstance) {
  AnalysisFixture f;
  // The type `num` reaches `v <= to_num(1)` along two paths: `v` takes it from `fixed_inst`, while
  // `to_num` returns the `num` of the formal package `fx`. Mapping `fx => work.fixed_inst` must
  // turn the second into the first; otherwise the assignment is a type mismatch and the list is
  // not empty.
  f.add("work", "g.vhd", R"(package fixed is
  generic (n : integer);
  type num is array (natural range <>) of bit;
end package;
package fixed_inst is new work.fixed generic map (n => 3);
package conv is
  generic (package fx is new work.fixed generic map (<>));
  use fx.all;
  function to_num (x : integer) return num;
end package;
package conv_inst is new work.conv generic map (fx => work.fixed_inst);
use work.fixed_inst.all, work.conv_inst.all;
entity e is end entity;
architecture a of e is
  signal v : num(0 to 3);
begin
  v <= to_num(1);
end architecture;
)");
  EXPECT_EQ(f.analyze(), Strings{});
}

// `i1` names a package without generics, `i2` leaves out `m`, which has no default, and `i3` is
// complete and serves as the control.
TEST(PackageInstances, FailuresOfTheNameOrTheGenericMapDeclareNothing) {
  AnalysisFixture f;
  f.add("work", "gp.vhd",
        "package gp is\n  generic (n : integer; m : integer);\n  constant c : integer := n;\nend package;\n");
  f.add("work", "u.vhd", R"(package plain is end package;
entity e is end entity;
architecture a of e is
  package i1 is new work.plain;
  package i2 is new work.gp generic map (n => 1);
  package i3 is new work.gp generic map (n => 1, m => 2);
begin
  assert i1.c = 1;
  assert i2.c = 1;
  assert i3.c = 1;
end architecture;
)");
  // A failed instance is not declared at all, so `i1.c` and `i2.c` report the missing prefix
  // rather than anything about `c`. Searching for `i1.c` instead of `i1` skips the declaration
  // further up.
  EXPECT_EQ(
      f.analyze(),
      (Strings{
          diag(f.at("u.vhd", "work.plain"), "'work.plain' is not an uninstantiated generic package", "MismatchedKinds"),
          with_note(diag(f.at("u.vhd", "i2"), "No association of generic 'm'", "Unassociated"), f.at("gp.vhd", "m :"),
                    "Defined here"),
          diag(f.at("u.vhd", "i1.c"), "No declaration of 'i1'", "Unresolved"),
          diag(f.at("u.vhd", "i2.c"), "No declaration of 'i2'", "Unresolved"),
      }));
}

TEST(PackageInstances, AFormalSubprogramWithTheDefaultBoxTakesTheOneVisibleAtTheInstance) {
  AnalysisFixture f;
  f.add("work", "gp.vhd", R"(package gp is
  generic (type t; function combine (a, b : t) return t is <>; function "-" (a : t) return t is <>);
  function apply (a : t) return t;
end package;
package gs is
  function swap generic (type t; function combine (a, b : t) return t is <>) parameter (x : t) return t;
end package;
)");
  // In `user`, the integer `combine` is visible, so `ok` and `swapped` find it through the box,
  // while `given` associates it explicitly. In `none` it is not visible, so the package and the
  // subprogram instance both fail. The formal "-" causes no message in either package, since the
  // predefined integer operator fits it.
  f.add("work", "u.vhd", R"(package user is
  function combine (a, b : integer) return integer;
  package ok is new work.gp generic map (t => integer);
  package given is new work.gp generic map (t => integer, combine => combine);
  function swapped is new work.gs.swap generic map (t => integer);
end package;
package none is
  package missing is new work.gp generic map (t => integer);
  function unswapped is new work.gs.swap generic map (t => integer);
end package;
)");
  // The signature is printed with the formal `t`, not with the mapped `integer`. The last argument
  // of `f.at` picks a later match: 1 is the second `combine` in gp.vhd, the one belonging to
  // `swap`.
  EXPECT_EQ(f.analyze(),
            (Strings{
                with_note(diag(f.at("u.vhd", "missing"), "No association of function combine[t, t return t]",
                               "Unassociated"),
                          f.at("gp.vhd", "combine"), "Defined here"),
                with_note(diag(f.at("u.vhd", "unswapped"), "No association of function combine[t, t return t]",
                               "Unassociated"),
                          f.at("gp.vhd", "combine", 1), "Defined here"),
            }));
}

// Self-reference, mutual reference and long chains of nested instances end in diagnostics.
TEST(PackageInstances, CyclesAndDeepNestingEndInDiagnostics) {
  {
    AnalysisFixture f;
    f.add("work", "self.vhd", R"(package self is
  generic (n : integer);
  package again is new work.self generic map (n => 1);
end package;
package a is
  generic (n : integer);
  package ib is new work.b generic map (n => 1);
end package;
package b is
  generic (n : integer);
  package ia is new work.a generic map (n => 1);
end package;
)");
    // `self` instantiates itself, and `a` and `b` instantiate each other. Positions are left
    // unchecked; the count and the code are what matter. A wrong count returns from the whole
    // test, so the deep chain below is then not run.
    const Strings shown = f.analyze();
    ASSERT_EQ(shown.size(), 3u);
    for (const std::string& d : shown) EXPECT_NE(d.find("CircularDependency"), std::string::npos) << d;
  }
  run_with_large_stack([] {
    AnalysisFixture f;
    std::string text = "package g0 is\n  generic (n : integer);\n  constant c : integer := n;\nend package;\n";
    // Each package passes its own generic on: in `n => n` the left side is the formal of the inner
    // package, the right side the generic of the enclosing one. For i = 1 this gives `g1` with an
    // instance of `g0` inside.
    for (int i = 1; i <= 100; ++i) {
      text += fmt::format(
          "package g{} is\n  generic (n : integer);\n  package inner is new work.g{} generic map (n => n);\nend "
          "package;\n",
          i, i - 1);
    }
    text += "package top is new work.g100 generic map (n => 1);\n";
    // `top` is an instance of `g100`, and each `.inner` goes down one level, so 100 of them end at
    // `g0`, where `c` is declared. Change this count together with the loop bound above: 99 steps
    // would stop at an instance of `g1`, which has no `c`.
    std::string inners;
    for (int i = 0; i < 100; ++i) inners += ".inner";
    text += "entity e is end entity;\narchitecture a of e is\nbegin\n  assert work.top" + inners +
            ".c = 1;\nend architecture;\n";
    f.add("work", "deep.vhd", text);
    EXPECT_EQ(f.analyze(), Strings{});
  });
}

// The two `f` differ in their number of parameters, so the bare name cannot choose between them.
// The tests find positions by searching for texts such as `f generic` and `pr generic`, so keep
// these spellings and the order of the two `f`.
constexpr std::string_view kGenericSubprograms = R"(package gs is
  function f generic (type t) parameter (x : t) return t;
  function f generic (type t) parameter (x, y : t) return t;
  function g generic (type t) parameter (x : t) return t;
  procedure pr generic (type t) parameter (x : t);
  function plain (x : integer) return integer;
end package;
)";

TEST(SubprogramInstances, TheChoiceOfTheGenericSubprogramAndItsMessages) {
  AnalysisFixture f;
  f.add("work", "gs.vhd", kGenericSubprograms);
  f.add("work", "u.vhd", R"(use work.gs.all;
package u is
  function f2 is new f;
  procedure p2 is new g;
  function g2 is new g generic map (t => integer);
  function g3 is new pr;
  function f3 is new f [integer return integer];
  function n1 is new plain;
  function n2 is new work.gs;
end package;
)");
  // `g2` is the valid case and adds nothing. `f3` fails although `f` has a one-parameter form,
  // because the signature is compared with the unmapped [t return t]. A mismatch of function and
  // procedure is placed at the start of the declaration, an ambiguous name or a wrong signature at
  // the name of the generic subprogram.
  EXPECT_EQ(
      f.analyze(),
      (Strings{
          with_note(with_note(diag(f.at("u.vhd", "f;"), "Ambiguous instantiation of 'f'", "AmbiguousInstantiation"),
                              f.at("gs.vhd", "f generic"), "Might be function f[t return t]"),
                    f.at("gs.vhd", "f generic", 1), "Might be function f[t, t return t]"),
          with_note(diag(f.at("u.vhd", "procedure p2"), "Instantiating function as procedure",
                         "MismatchedSubprogramInstantiation"),
                    f.at("gs.vhd", "g generic"), "function g[t return t] declared here"),
          with_note(diag(f.at("u.vhd", "function g3"), "Instantiating procedure as function",
                         "MismatchedSubprogramInstantiation"),
                    f.at("gs.vhd", "pr generic"), "procedure pr[t] declared here"),
          diag(f.at("u.vhd", "f [integer"),
               "No uninstantiated subprogram exists with signature [INTEGER return INTEGER]", "Unresolved"),
          diag(f.at("u.vhd", "n1"),
               "Function plain[INTEGER return INTEGER] does not denote an uninstantiated subprogram",
               "MismatchedKinds"),
          diag(f.at("u.vhd", "work.gs;"), "Package 'gs' does not denote an uninstantiated subprogram",
               "MismatchedKinds"),
      }));
}

TEST(SubprogramInstances, TheInstanceIsDeclaredWithItsGenericsMapped) {
  AnalysisFixture f;
  f.add("work", "gs.vhd", kGenericSubprograms);
  f.add("work", "u.vhd", R"(use work.gs.all;
entity e is end entity;
architecture a of e is
  function g2 is new g generic map (t => integer);
  procedure p2 is new g;
  function g4 is new g generic map (t => integer, t => bit);
  signal q : integer;
begin
  process begin
    q <= g2(1);
    q <= g2(1.5);
    q <= g4(2);
    wait;
  end process;
end architecture;
)");
  // The duplicate is reported at the second association and the note points to the first. The
  // note's search text runs on to `, t` because `t => integer` alone would match the map of `g2`.
  const std::string dup = f.at("u.vhd", "t => bit");
  // Unlike a failed package instance, `g4` is still declared after its faulty map, but with `t`
  // left unreplaced. That is why `g4(2)` yields two messages: the literal 2 does not fit the
  // parameter type `t`, and the result of type `t` does not fit the integer signal `q`.
  EXPECT_EQ(
      f.analyze(),
      (Strings{
          with_note(diag(f.at("u.vhd", "procedure p2"), "Instantiating function as procedure",
                         "MismatchedSubprogramInstantiation"),
                    f.at("gs.vhd", "g generic"), "function g[t return t] declared here"),
          with_note(diag(dup, "Type 't' has already been associated", "AlreadyAssociated"),
                    f.at("u.vhd", "t => integer, t"), "Previously associated here"),
          diag(f.at("u.vhd", "1.5"), "real literal does not match integer type 'INTEGER'", "TypeMismatch"),
          diag(f.at("u.vhd", "2)"), "integer literal does not match type 't'", "TypeMismatch"),
          diag(f.at("u.vhd", "g4(2)"), "Expression of type 't' does not match integer type 'INTEGER'", "TypeMismatch"),
      }));
}

}  // namespace
}  // namespace zevrik

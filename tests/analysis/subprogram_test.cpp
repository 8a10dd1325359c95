/// @file subprogram_test.cpp
/// @brief Interface lists (ports, generics, parameters) and subprogram declarations and
/// bodies: what they declare, what a failure leaves out, and how a body finds its
/// declaration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis_helpers.h"

namespace zevrik {
namespace {

using analysis_test::AnalysisFixture;
using analysis_test::diag;
using analysis_test::with_note;
using Strings = std::vector<std::string>;

// A wrong default is reported for every identifier of its element, while an unknown type is
// reported once for the whole element. What is left declared differs too: g1 and g2 remain usable
// in uses_g, but a does not exist after undefined_t fails.
TEST(InterfaceLists, DeclareEachElementOrReportItOnceOrPerIdentifier) {
  AnalysisFixture fixture;
  fixture.add("work", "e.vhd", R"(entity e is
  generic (g1, g2 : integer := 1.0; type t; d : t; d : integer := 0);
  port (a, b : in undefined_t; c : in bit);
end entity;
architecture rtl of e is
  constant uses_a : bit := a;
  constant uses_c : bit := c;
  constant uses_g : integer := g1 + g2;
  constant same : boolean := d = d;
begin
end architecture;
)");
  // The two equal lines are intended, one for g1 and one for g2. The second d is refused and the
  // first, of type t, keeps the name, so d = d compares two values of the generic type and yields
  // a boolean without a report. Port c, declared after the failed element, is found as usual.
  EXPECT_EQ(fixture.analyze(),
            (Strings{
                diag(fixture.at("e.vhd", "1.0"), "real literal does not match integer type 'INTEGER'", "TypeMismatch"),
                diag(fixture.at("e.vhd", "1.0"), "real literal does not match integer type 'INTEGER'", "TypeMismatch"),
                with_note(diag(fixture.at("e.vhd", "d : integer"), "Duplicate declaration of 'd'", "Duplicate"),
                          fixture.at("e.vhd", "d : t"), "Previously defined here"),
                diag(fixture.at("e.vhd", "undefined_t"), "No declaration of 'undefined_t'", "Unresolved"),
                // A port whose type is unknown is not declared.
                diag(fixture.at("e.vhd", "a;"), "No declaration of 'a'", "Unresolved"),
            }));
}

TEST(InterfaceLists, AGenericTypeOfAClassHasTheOperationsOfItsClass) {
  // Each class's own operations on its values are valid; a type of no class or of class
  // private has only = and /=, so the same operations there stay errors.
  AnalysisFixture fixture(VhdlStandard::VHDL2019);
  // In f each constant has the type its operation should give, so result types are checked along
  // with the operators: d'succ gives a d, z * 2 a u, w / 2.0 an r and the slice of v an a. In g,
  // plain is tried with + and hidden with <, which leaves one expected error for each of the two
  // types.
  fixture.add("work", "p.vhd", R"(package p is
  generic (
    type d is (<>);
    type i is range <>;
    type u is units <>;
    type r is range <>.<>;
    type a is array (natural range <>) of type is private;
    type plain;
    type hidden is private;
  );
end package;
package body p is
  function f (x : d; y : i; z : u; w : r; v : a) return i is
    constant next_x : d := d'succ(x);
    constant less : boolean := x < next_x;
    constant twice : u := z * 2;
    constant half : r := w / 2.0;
    constant first : a := v(v'left to v'left);
  begin
    return y * 2 + 1;
  end function;
  function g (x : plain; y : hidden) return boolean is
    constant bad_x : plain := x + x;
  begin
    return y < y;
  end function;
end package body;
)");
  // The position is that of the operator and not of the left operand, which is why the needles
  // begin with + and <.
  EXPECT_EQ(fixture.analyze(),
            (Strings{
                diag(fixture.at("p.vhd", "+ x"), "Found no match for operator \"+\"", "Unresolved"),
                diag(fixture.at("p.vhd", "< y"), "Found no match for operator \"<\"", "Unresolved"),
            }));
}

TEST(Subprograms, ADeclarationAndItsBodyAreOneSubprogramAndASecondBodyADuplicate) {
  AnalysisFixture fixture;
  // Overloads are told apart by signature, so f of integer and f of bit have a declaration and a
  // body each. The wrong constant z in the first body shows that the declarations of a body are
  // checked with its parameters visible. The declarations invalid and unknown fail themselves, and
  // no further report about a body is expected for them.
  fixture.add("work", "p.vhd", R"(package p is
  function f (x : integer) return integer;
  function f (x : bit) return bit;
  procedure q (constant x : in integer; signal s : out bit);
  function invalid (type t) return integer;
  function unknown return undefined_t;
end package;
package body p is
  function f (x : integer) return integer is
    constant y : integer := x + 1;
    constant z : bit := x;
  begin
    return y;
  end function;
  function f (x : bit) return bit is
  begin
    return x;
  end function;
  function f (x : integer) return integer is
  begin
    return x;
  end function;
  procedure q (constant x : in integer; signal s : out bit) is
  begin
  end procedure;
end package body;
)");
  // "f (x : integer)" occurs three times: 0 is the declaration, 1 the first body, 2 the second
  // body. The duplicate is noted against occurrence 1, because a body completes its declaration
  // and clashes with another body, not with the declaration.
  EXPECT_EQ(fixture.analyze(),
            (Strings{
                diag(fixture.at("p.vhd", "t) return integer"), "Invalid formal", "InvalidFormal"),
                diag(fixture.at("p.vhd", "undefined_t"), "No declaration of 'undefined_t'", "Unresolved"),
                diag(fixture.at("p.vhd", "x;\n  begin"),
                     "constant 'x' of integer type 'INTEGER' does not match type 'BIT'", "TypeMismatch"),
                with_note(diag(fixture.at("p.vhd", "f (x : integer)", 2),
                               "Duplicate declaration of 'f' with signature [INTEGER return INTEGER]", "Duplicate"),
                          fixture.at("p.vhd", "f (x : integer)", 1), "Previously defined here"),
            }));
}


TEST(Subprograms, TheBodyOfAGenericSubprogramCompletesItsDeclaration) {
  AnalysisFixture fixture;
  // swap and pick are declared in the package and completed in its body. If a body were taken for
  // a further subprogram, swap_here would have two candidates and be reported as ambiguous, which
  // is what happens to twice, whose two bodies have no declaration to complete.
  fixture.add("work", "p.vhd", R"(package p is
  procedure swap generic (type t) parameter (a, b : inout t);
  function pick generic (type t; type u) parameter (x : t; y : u) return t;
end package;
package body p is
  procedure swap generic (type t) parameter (a, b : inout t) is
    variable tmp : t;
  begin
    tmp := a;
    a := b;
    b := tmp;
  end procedure;
  function pick generic (type t; type u) parameter (x : t; y : u) return t is
  begin
    return x;
  end function;
  procedure swap_here is new swap generic map (t => integer);
  procedure twice generic (type t) parameter (a : t) is
  begin
  end procedure;
  procedure twice generic (type t) parameter (a : t) is
  begin
  end procedure;
  procedure twice_int is new twice generic map (t => integer);
end package body;
)");
  // Instantiates the same subprograms from outside, where the package declaration is what is
  // visible. The calls use the mapped types: with t => integer and u => bit, pick_int(j, '1')
  // takes an integer and a bit and returns the integer that is assigned to i.
  fixture.add("work", "e.vhd", R"(use work.p.all;
entity e is
end entity;
architecture a of e is
  procedure swap_int is new swap generic map (t => integer);
  function pick_int is new pick generic map (t => integer, u => bit);
begin
  process
    variable i, j : integer := 1;
  begin
    swap_int(i, j);
    i := pick_int(j, '1');
    wait;
  end process;
end architecture;
)");
  // Two bodies without declaration are two generic subprograms.
  const std::string twice = fixture.at("p.vhd", "twice generic", 0);
  const std::string again = fixture.at("p.vhd", "twice generic", 1);
  // Both notes carry the same text, so their positions are what distinguishes the two candidates.
  // The ambiguity appears at the instantiation; the equal-looking bodies bring no duplicate report
  // of their own.
  EXPECT_EQ(fixture.analyze(),
            (Strings{
                with_note(with_note(diag(fixture.at("p.vhd", "twice generic map"), "Ambiguous instantiation of 'twice'",
                                         "AmbiguousInstantiation"),
                                    twice, "Might be procedure twice[t]"),
                          again, "Might be procedure twice[t]"),
            }));
}

}  // namespace
}  // namespace zevrik

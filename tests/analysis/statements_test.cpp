/// @file statements_test.cpp
/// @brief Concurrent and sequential statements: labels, loops with next, exit and return,
/// assignment targets, sensitivity lists, conditions, procedure calls and instantiations.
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

constexpr std::string_view kDesign = R"(entity e is
  generic (g : integer := 1);
  port (i : in bit; o : out bit);
end entity;
architecture a of e is
  constant c : bit := '0';
  signal s : bit;
  type rec is record f : bit; end record;
  signal r : rec;
  component comp is
    port (ci : in bit; co : out bit);
  end component;
  function fn (x : integer) return integer is
  begin
    return x;
  end function;
  procedure pr (signal so : out bit) is
  begin
    wait on so;
  end procedure;
begin
  process (c, g) is
    variable v : bit;
  begin
    exit;
    l1 : loop
      next l2;
    end loop;
    l2 : loop
      exit l2;
    end loop;
    return;
    c <= '1';
    s := '1';
    i <= '1';
    v := '1';
    o <= '1';
    r.f <= '1';
    if 1 then null; end if;
    if i then null; end if;
    fn(1);
  end process;
  u1 : comp port map (ci => s, co => open);
  u2 : comp port map (co => s);
  u3 : comp port map (ci => s, ci => s);
  u4 : entity work.e(missing) port map (i => s, o => s);
  l1 : s <= i;
  l1 : s <= i;
  gen : for k in 0 to 3 generate
    constant kk : integer := k;
  begin
  end generate;
end architecture;
)";

TEST(Statements, AreCheckedAgainstTheirContextTargetsAndTypes) {
  AnalysisFixture fixture;
  fixture.add("work", "a.vhd", kDesign);
  // Occurrences count from 0, so at("l1 : s", 1) is the second concurrent l1. Needles run on until
  // they pick out one place: "ci => s, ci" passes over u1, whose list goes on with co, and "l1 :
  // s" passes over "l1 : loop".
  const auto at = [&](std::string_view needle, std::size_t nth = 0) { return fixture.at("a.vhd", needle, nth); };
  // The list is compared in order, which is not source order throughout: the duplicate label near
  // the end of the architecture comes ahead of 'so' in the declarative part. Nothing is expected
  // for co in u1 and u3, because an out port may be open or left out, whereas u2 is refused for
  // leaving out ci, an in port without a default.
  EXPECT_EQ(
      fixture.analyze(),
      (Strings{
          with_note(diag(at("l1 : s", 1), "Duplicate declaration of 'l1'", "Duplicate"), at("l1 : s"),
                    "Previously defined here"),
          diag(at("so;"), "interface signal 'so' of mode out cannot be in a sensitivity list",
               "DisallowedInSensitivityList"),
          diag(at("c, g"), "constant 'c' is not a signal and cannot be in a sensitivity list",
               "DisallowedInSensitivityList"),
          diag(at("g) is"), "interface constant 'g' is not a signal and cannot be in a sensitivity list",
               "DisallowedInSensitivityList"),
          diag(at("exit;"), "Exit can only be used inside a loop", "ExitOutsideLoop"),
          diag(at("l2;"), "Cannot be used outside of loop 'l2'", "InvalidLoopLabel"),
          diag(at("return;"), "Cannot return from a process", "IllegalReturn"),
          diag(at("c <="), "constant 'c' may not be the target of an assignment", "MismatchedKinds"),
          diag(at("s :="), "signal 's' may not be the target of a variable assignment", "MismatchedKinds"),
          diag(at("i <="), "interface signal 'i' of mode in may not be the target of an assignment", "MismatchedKinds"),
          diag(at("1 then"),
               "Type universal_integer cannot be implicitly converted to type 'BOOLEAN'. Operator ?? is not "
               "defined for this type.",
               "NoImplicitConversion"),
          with_note(diag(at("fn(1)"), "Invalid procedure call", "InvalidCall"), at("fn (x"),
                    "function fn[INTEGER return INTEGER] is not a procedure"),
          with_note(diag(at("comp port map (co"), "No association of port 'ci' : in", "Unassociated"), at("ci : in"),
                    "Defined here"),
          with_note(diag(at("ci => s);"), "Port 'ci' : in has already been associated", "AlreadyAssociated"),
                    at("ci => s, ci"), "Previously associated here"),
          diag(at("missing"), "No architecture 'missing' for entity 'work.e'", "Unresolved"),
      }));
}

// The bare return sits inside an if statement, so nested statements must still know which
// subprogram encloses them. The value 1.0 shows that a return of the right form is also checked
// against the return type.
TEST(Statements, ReturnsMustFitTheirSubprogram) {
  AnalysisFixture fixture;
  fixture.add("work", "p.vhd", R"(package p is
end package;
package body p is
  procedure pr is
  begin
    return 5;
  end procedure;
  function fn return integer is
  begin
    if true then
      return;
    end if;
    return 1.0;
  end function;
end package body;
)");
  EXPECT_EQ(fixture.analyze(),
            (Strings{
                diag(fixture.at("p.vhd", "return 5;"), "Procedures cannot return a value", "NonVoidReturn"),
                diag(fixture.at("p.vhd", "return;"), "Functions cannot return without a value", "VoidReturn"),
                diag(fixture.at("p.vhd", "1.0"), "real literal does not match integer type 'INTEGER'", "TypeMismatch"),
            }));
}

TEST(Statements, ALiteralOfTwoConvertibleTypesIsAnAmbiguousCondition) {
  AnalysisFixture fixture;
  fixture.add("work", "p.vhd", R"(package p is
  type t1 is ('0', '1');
  function "??" (x : t1) return boolean;
end package;
package body p is
  function "??" (x : t1) return boolean is
  begin
    if '1' then
      return true;
    end if;
    return false;
  end function;
end package body;
)");
  EXPECT_EQ(fixture.analyze(),
            (Strings{with_note(with_note(diag(fixture.at("p.vhd", "'1' then"),
                                              "Ambiguous use of implicit boolean conversion ??", "AmbiguousCall"),
                                         fixture.at("p.vhd", "t1"), "Could be type 't1'"),
                               fixture.at("standard.vhd", "BIT"), "Could be type 'BIT'")}));
}

TEST(Statements, NullTransactionsDriveOnlyGuardedSignals) {
  AnalysisFixture fixture;
  // A signal is guarded here when its declaration ends in bus or register: b, r and the port p.
  // Null must also be accepted through the alias ab, on the element r(0), as a later waveform
  // element after '1', and in the else branch of a conditional assignment. The guard expression
  // (en) gives the block the implicit signal that its guarded assignments refer to.
  fixture.add("work", "g.vhd", R"(package res is
  function wired (x : bit_vector) return bit;
end package;
use work.res.all;
entity g is
  port (p : inout wired bit bus; q : inout wired bit);
end entity;
architecture a of g is
  signal b : wired bit bus;
  signal r : (wired) bit_vector(0 to 1) register;
  signal plain : bit;
  alias ab is b;
  signal en : boolean;
begin
  blk : block (en) is
  begin
    b <= guarded '1' after 1 fs, null after 2 fs;
    r(0) <= guarded null;
    p <= guarded null;
  end block;
  process is
  begin
    ab <= null;
    b <= '0' when en else null;
    plain <= null;
    q <= null;
    wait;
  end process;
end architecture;
)");
  // The needles include the start of the next line to tell the nulls apart: the null followed by q
  // is the one assigned to plain, and the one followed by wait is assigned to q. A resolution
  // function alone does not make q guarded; it differs from p by the missing bus.
  EXPECT_EQ(fixture.analyze(),
            (Strings{
                diag(fixture.at("g.vhd", "null;\n    q"), "null literal does not match type 'BIT'", "TypeMismatch"),
                diag(fixture.at("g.vhd", "null;\n    wait"), "null literal does not match type 'BIT'", "TypeMismatch"),
            }));
}

TEST(Statements, ManyAndDeeplyNestedStatementsAndInstancesCostNoStack) {
  std::string process = "    v := 0;\n";
  for (int i = 0; i < 10000; ++i) process += "    v := v + 1;\n";
  // Each round opens two levels, an if and a loop, so 500 rounds nest 1000 statements.
  for (int i = 0; i < 500; ++i) process += "    if v > 0 then\n    for k" + std::to_string(i) + " in 0 to 1 loop\n";
  // Valid here because the innermost open statement is the loop k499.
  process += "    exit;\n";
  // Closes in the reverse order of opening: the loop first, then the if around it.
  for (int i = 0; i < 500; ++i) process += "    end loop;\n    end if;\n";
  std::string instances;
  // The numbered labels keep the instances from being duplicates of one another. Leaving out co is
  // allowed for an out port, so none of the 10000 instances adds a diagnostic.
  for (int i = 0; i < 10000; ++i) instances += "  u" + std::to_string(i) + " : comp port map (ci => s);\n";
  // The fixture is built, analysed and destroyed inside the callable, so the work on the nested
  // statements, including the release of the fixture, happens within this call.
  run_with_large_stack([&] {
    AnalysisFixture fixture;
    fixture.add("work", "a.vhd",
                "entity big is end entity;\narchitecture a of big is\n  signal s : bit;\n  component comp is\n"
                "    port (ci : in bit; co : out bit);\n  end component;\nbegin\n  process is\n    variable v : "
                "integer;\n  begin\n" +
                    process + "    v := 1.5;\n  end process;\n" + instances + "end architecture;\n");
    const Strings diagnostics = fixture.analyze();
    // The one error, v := 1.5, stands after the nested statements, so its report shows that
    // analysis got through them to the end of the process. The assertion leaves the lambda before
    // an empty list could be indexed.
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find("real literal does not match integer type 'INTEGER'"), std::string::npos)
        << diagnostics[0];
  });
}

}  // namespace
}  // namespace zevrik

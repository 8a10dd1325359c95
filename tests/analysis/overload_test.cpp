/// @file overload_test.cpp
/// @brief Calls: the choice among overloads by actuals and expected type, the association
/// of actuals with formals, and the messages with their candidate notes.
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

constexpr std::string_view kFunctions = R"(package funcs is
  type t1 is range 0 to 9;
  type t2 is range 0 to 9;
  type ptr is access integer;
  type arr is array (0 to 1) of integer;
  function one (a : integer; b : integer) return integer;
  function two (a : integer; b : integer) return integer;
  function two (a : bit; b : bit) return integer;
  function num (x : integer) return bit;
  function num (x : real) return boolean;
  function pick (x : t1) return integer;
  function pick (x : t2) return integer;
  function deref (p : ptr) return integer;
  function deref (x : real) return integer;
  function part (x : arr) return integer;
  function conv (x : real) return integer;
end package;
)";

Strings analyze_calls(AnalysisFixture& fixture, std::string_view declarations) {
  fixture.add("work", "funcs.vhd", kFunctions);
  fixture.add("work", "p.vhd", "use work.funcs.all;\npackage p is\n" + std::string(declarations) + "end package;\n");
  return fixture.analyze();
}

TEST(Calls, AssociationErrorsOfTheOneCandidateAreReportedInOrder) {
  AnalysisFixture fixture;
  const Strings diagnostics = analyze_calls(fixture, R"(  constant a : integer := one(a => 1, 2);
  constant b : integer := one(a => 1, b => 2, 3);
  constant c : integer := one(1, 2, 3);
  constant d : integer := one(1);
  constant e : integer := one(b => 1, a => 2);
)");
  EXPECT_EQ(diagnostics,
            (Strings{
                diag(fixture.at("p.vhd", "a => 1, 2"), "Named arguments are not allowed before positional arguments",
                     "NamedBeforePositional"),
                // Both named elements before the positional one, the last first.
                diag(fixture.at("p.vhd", "b => 2, 3"), "Named arguments are not allowed before positional arguments",
                     "NamedBeforePositional"),
                diag(fixture.at("p.vhd", "a => 1, b"), "Named arguments are not allowed before positional arguments",
                     "NamedBeforePositional"),
                diag(fixture.at("p.vhd", "3);\n  constant d"), "Unexpected extra argument", "TooManyArguments"),
                with_note(diag(fixture.at("p.vhd", "one(1);"), "No association of parameter 'b'", "Unassociated"),
                          fixture.at("funcs.vhd", "b : integer) return integer;\n  function two"), "Defined here"),
            }));
}

TEST(Calls, AreResolvedByActualsAndExpectedTypeOrReportedWithTheirCandidates) {
  AnalysisFixture fixture;
  const Strings diagnostics = analyze_calls(fixture, R"(  constant by_integer : bit := num(1);
  constant by_real : boolean := num(1.0);
  constant wrong : bit := num(1.0);
  constant none : integer := two(1.0, 2.0);
  constant both : integer := pick(1);
  constant chosen : integer := pick(t1'(1));
  constant allocated : integer := deref(new integer'(1));
)");
  EXPECT_EQ(diagnostics,
            (Strings{
                // The actual leaves one candidate, whose return type then does not fit.
                diag(fixture.at("p.vhd", "num(1.0);\n  constant none"),
                     "Expression of type 'BOOLEAN' does not match type 'BIT'", "TypeMismatch"),
                diag(fixture.at("p.vhd", "two(1.0"), "Could not resolve call to 'two'", "AmbiguousCall") + " | note " +
                    fixture.at("funcs.vhd", "two (a : integer") +
                    ": Does not match function two[INTEGER, INTEGER return INTEGER] | note " +
                    fixture.at("funcs.vhd", "two (a : bit") + ": Does not match function two[BIT, BIT return INTEGER]",
                diag(fixture.at("p.vhd", "pick(1)"), "Ambiguous call to 'pick'", "AmbiguousCall") + " | note " +
                    fixture.at("funcs.vhd", "pick (x : t1)") + ": Might be function pick[t1 return INTEGER] | note " +
                    fixture.at("funcs.vhd", "pick (x : t2)") + ": Might be function pick[t2 return INTEGER]",
            }));
}

TEST(Calls, PartsOfAFormalMayBeAssociatedApartButNotBesideTheWhole) {
  AnalysisFixture fixture;
  const Strings diagnostics = analyze_calls(fixture, R"(  constant parts : integer := part(x(0) => 1, x(1) => 2);
  constant twice : integer := part(x => (1, 2), x(1) => 2);
  constant converted : integer := conv(bit(x) => 1.0);
)");
  EXPECT_EQ(
      diagnostics,
      (Strings{
          with_note(diag(fixture.at("p.vhd", "x(1) => 2);\n  constant converted"),
                         "Parameter 'x' has already been associated", "AlreadyAssociated"),
                    fixture.at("p.vhd", "x => (1, 2)"), "Previously associated here"),
          diag(fixture.at("p.vhd", "x) => 1.0"), "Real type 'REAL' cannot be converted to type 'BIT'", "TypeMismatch"),
          with_note(diag(fixture.at("p.vhd", "conv("), "No association of parameter 'x'", "Unassociated"),
                    fixture.at("funcs.vhd", "x : real) return integer;\nend"), "Defined here"),
      }));
}

TEST(Calls, ManyActualsManyCandidatesAndDeepNestingResolve) {
  std::string declarations = "package big is\n";
  for (int i = 0; i < 1000; ++i) {
    declarations += fmt::format("  type t{0} is range 0 to 9;\n  function many (x : t{0}) return t{0};\n", i);
  }
  std::string formals;
  std::string actuals;
  for (int i = 0; i < 1000; ++i) {
    formals += fmt::format("{}a{} : integer", i == 0 ? "" : "; ", i);
    actuals += i == 0 ? "0" : ", 0";
  }
  declarations += "  function wide (" + formals + ") return integer;\n  function wide (x : real) return integer;\n";
  declarations += "  function nest (x : t1) return t1;\n  function nest (x : t2) return t2;\n";
  std::string nested = "1";
  for (int i = 0; i < 500; ++i) nested = "nest(" + nested + ")";
  declarations += "  constant a : t500 := many(t500'(1));\n  constant b : t3 := many(1);\n";
  declarations += "  constant c : integer := wide(" + actuals + ");\n  constant d : t1 := " + nested + ";\n";
  declarations += "  constant e : bit := wide(" + actuals + ");\nend package;\n";
  // The parser recurses once per nested call, on any thread: this runs where every worker
  // does, on a large stack.
  run_with_large_stack([&] {
    AnalysisFixture fixture;
    fixture.add("work", "big.vhd", declarations);
    const Strings diagnostics = fixture.analyze();
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find("Expression of integer type 'INTEGER' does not match type 'BIT'"), std::string::npos)
        << diagnostics[0];
  });
}

}  // namespace
}  // namespace zevrik

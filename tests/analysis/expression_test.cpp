/// @file expression_test.cpp
/// @brief Expressions against their types: operators chosen by operands and target,
/// qualified expressions, names with selections, indexes, slices and conversions, literals
/// of two enumeration types, long operator chains and deep nesting.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_helpers.h"
#include "data/large_stack.h"

namespace zevrik {
namespace {

using analysis_test::AnalysisFixture;
using analysis_test::diag;
using analysis_test::with_note;
using Strings = std::vector<std::string>;

// These declarations come in near pairs. small and other have the same range but are distinct
// types, letters shares the literal '0' with BIT, and word and bit_vector(0 to 3) hold the same
// four bits without being the same type. Since the cases depend on these overlaps, merging or
// renaming a declaration changes which diagnostics are expected.
constexpr std::string_view kTypes = R"(package types is
  type small is range 0 to 10;
  type other is range 0 to 10;
  type letters is ('0', 'x');
  type rec is record
    a : integer;
    v : bit_vector(0 to 3);
  end record;
  type matrix is array (natural range <>, natural range <>) of bit;
  type word is array (0 to 3) of bit;
  constant w : word := "0101";
  constant v : bit_vector(0 to 3) := "0101";
  constant m : matrix(0 to 1, 0 to 1) := (others => (others => '0'));
  constant r : rec := (1, "0000");
end package;
)";

// Each case gives a declaration, the text where its diagnostic should start, the message and the
// code. Three empty strings mean the declaration must produce no diagnostic. The declarations are
// checked against kTypes.
void expect_cases(const std::vector<analysis_test::DeclarationCase>& cases) {
  analysis_test::expect_declaration_cases(kTypes, cases);
}

// A failing case shows whether the fault lies in the operands or in the target. In 1 + 1.0 no
// function takes the operands, so the operator itself is marked. In 1 + 1 for a BOOLEAN the
// operator can be found but its result does not fit, so the whole expression is marked. The marker
// "integer +" includes the operator because the word integer already occurs earlier, as the
// subtype.
TEST(Operators, AreChosenByTheirOperandsAndTheTarget) {
  expect_cases({
      {"constant c : integer := 1 + 1.0;", "+", "Found no match for operator \"+\"", "Unresolved"},
      {"constant c : other := small'(1) + other'(1);", "+", "Found no match for operator \"+\"", "Unresolved"},
      {"constant c : integer := x + 1;", "x", "No declaration of 'x'", "Unresolved"},
      {"constant c : integer := integer + 1;", "integer +", "integer type 'INTEGER' cannot be used in an expression",
       "MismatchedKinds"},
      {"constant c : boolean := 1 + 1;", "1 + 1", "Type universal_integer does not match type 'BOOLEAN'",
       "TypeMismatch"},
      {"constant c : real := -5;", "-5", "Type universal_integer does not match real type 'REAL'", "TypeMismatch"},
      {"constant c : small := (2 * small'(3)) + 1.5;", "+", "Found no match for operator \"+\"", "Unresolved"},
      // The same operators where they fit.
      {"constant c : integer := 1 + 1;", "", "", ""},
      {"constant c : small := small'(1) + 2;", "", "", ""},
      {"constant c : small := 1 + 2 * 3 - (4 / 2);", "", "", ""},
      {"constant c : real := -5.0 * 2.0;", "", "", ""},
      {"constant c : boolean := 1 < 2 and not (2.0 > 1.5);", "", "", ""},
      {"constant c : bit_vector(0 to 3) := v and not v;", "", "", ""},
      {"constant c : bit := and v;", "", "", ""},
      {"constant t : time := 2 * 5 fs;", "", "", ""},
      // Any one-dimensional array of BIT has the logical and shift operators.
      {"constant c : bit_vector(0 to 3) := v sll 1;", "", "", ""},
      {"constant c : word := (w and not w) ror 2;", "", "", ""},
      {"constant c : bit := xor w;", "", "", ""},
      {"constant c : word := w and v;", "and", "Found no match for operator \"and\"", "Unresolved"},
  });
}

// With many integer and real types in sight, an operator on universal operands is chosen
// among the few functions whose formals take them, in a set of the unit's own as well as in
// one a use clause makes visible.
TEST(Operators, OnUniversalOperandsAreChosenAmongTheFormalsThatTakeThem) {
  // The package text is left without its end so that it can be used twice: once with constants
  // appended inside the package, and once closed as it is for the cases that use it from outside.
  std::string types = "package types is\n";
  for (int k = 0; k < 8; ++k) {
    // Both types of a pair take their upper bound from k, so k = 3 gives i3 a range of 0 to 13 and
    // r3 a range of 0.0 to 13.0.
    types += fmt::format("  type i{0} is range 0 to {1};\n  type r{0} is range 0.0 to {1}.0;\n", k, 10 + k);
  }
  // The first two constants must resolve to the declared type, i3 or r5. The third mixes an
  // integer literal with a real one, which no operator takes, so it is the one that fails.
  const std::string own = "  constant own_sum : i3 := 1 + 2;\n  constant own_real : r5 := 2.0 * 1.5 + 1.0;\n"
                          "  constant own_bad : i4 := 1 + 2.0;\nend package;\n";
  AnalysisFixture fixture;
  fixture.add("work", "types.vhd", types + own);
  // The marker includes the right operand because own_sum and own_real contain earlier plus signs.
  EXPECT_EQ(fixture.analyze(), (Strings{diag(fixture.at("types.vhd", "+ 2.0"), "Found no match for operator \"+\"",
                                              "Unresolved")}));
  // Exponentiation takes an integer exponent whatever the type on its left, so 2.0 ** 2 resolves
  // to a universal real and fails against i1 as a type mismatch, while 1 + 2.0 already fails at
  // the operator.
  analysis_test::expect_declaration_cases(
      types + "end package;\n",
      {
          {"constant c : i3 := 1 + 2;", "", "", ""},
          {"constant c : r2 := 1.5 * 2.0 - 0.5;", "", "", ""},
          {"constant c : i6 := 2 ** 3;", "", "", ""},
          {"constant c : i2 := abs (3 rem 2);", "", "", ""},
          {"constant c : i3 := 1 + 2.0;", "+", "Found no match for operator \"+\"", "Unresolved"},
          {"constant c : boolean := 1 + 1;", "1 + 1", "Type universal_integer does not match type 'BOOLEAN'",
           "TypeMismatch"},
          {"constant c : i1 := 2.0 ** 2;", "2.0 ** 2", "Type universal_real does not match integer type 'i1'",
           "TypeMismatch"},
      });
}

// The type mark separates two checks. integer'(1) has a good operand but gives INTEGER where small
// is wanted, so the whole expression is marked. small'(1.5) gives the right type, but its operand
// does not fit, so the literal alone is marked.
TEST(QualifiedExpressions, GiveTheirTypeMarkAndAnalyseTheirOperandAgainstIt) {
  expect_cases({
      {"constant c : small := integer'(1);", "integer'(1)",
       "Integer type 'INTEGER' does not match integer type 'small'", "TypeMismatch"},
      {"constant c : small := small'(1.5);", "1.5", "real literal does not match integer type 'small'", "TypeMismatch"},
      {"constant c : small := nothing'(1);", "nothing", "No declaration of 'nothing'", "Unresolved"},
      {"constant c : small := small'(1);", "", "", ""},
      {"constant c : letters := letters'('0');", "", "", ""},
  });
}

// The same parentheses can mean an index, a slice or a conversion, depending on what the prefix
// and the argument denote. v(1) is a BIT, v(0 to 1) and v(natural) are slices because their
// argument is a range or a discrete subtype, and integer(2.5) is a conversion because its prefix
// is a type.
TEST(Names, SelectIndexSliceAndConvertByTheTypeOfTheirPrefix) {
  expect_cases({
      {"constant c : bit := r.a;", "r.a", "integer type 'INTEGER' does not match type 'BIT'", "TypeMismatch"},
      {"constant c : integer := r.b;", "b;", "No declaration of 'b' within record type 'rec'", "Unresolved"},
      {"constant c : integer := v(1);", "v(1)", "type 'BIT' does not match integer type 'INTEGER'", "TypeMismatch"},
      {"constant c : bit := v(1.5);", "1.5", "real literal does not match integer type 'INTEGER'", "TypeMismatch"},
      {"constant c : matrix(0 to 1, 0 to 1) := m(0 to 1);", "m(0 to 1)",
       "Cannot slice 2-dimensional array type 'matrix'", "MismatchedKinds"},
      {"constant c : integer := integer(v);", "v);",
       "Array type 'BIT_VECTOR' cannot be converted to integer type "
       "'INTEGER'",
       "TypeMismatch"},
      {"constant c : integer := integer(\"10\");", "\"10\"", "String literal cannot be the argument of type conversion",
       "MismatchedKinds"},
      {"constant c : integer := letters.x;", "letters.x", "Type 'letters' may not be the prefix of a selected name",
       "MismatchedKinds"},
      {"constant c : integer := v.all;", "v.all",
       "constant 'v' of array type 'BIT_VECTOR' cannot be accessed with .all", "MismatchedKinds"},
      {"constant c : bit_vector(0 to 1) := v(real);", "real", "Real type 'REAL' cannot be used as a discrete range",
       "MismatchedKinds"},
      // The same names where they fit.
      {"constant c : integer := r.a;", "", "", ""},
      {"constant c : bit := r.v(2);", "", "", ""},
      {"constant c : bit := v(1);", "", "", ""},
      {"constant c : bit_vector(0 to 1) := v(0 to 1);", "", "", ""},
      {"constant c : bit_vector(0 to 1) := v(natural);", "", "", ""},
      {"constant c : bit := m(0, 1);", "", "", ""},
      {"constant c : integer := integer(2.5) + integer(small'(3));", "", "", ""},
  });
}

TEST(Names, WithTheWrongNumberOfIndexesSayHowManyTheArrayHas) {
  AnalysisFixture fixture;
  fixture.add("work", "types.vhd", kTypes);
  fixture.add("work", "p.vhd", "use work.types.all;\npackage p is\n  constant c : bit := v(1, 2);\nend package;\n");
  // The error is placed at the name in p.vhd, while the note points to the declaration of the
  // array type in another file, standard.vhd.
  EXPECT_EQ(
      fixture.analyze(),
      (Strings{with_note(
          diag(fixture.at("p.vhd", "v(1, 2)"), "Number of indexes does not match array dimension", "DimensionMismatch"),
          fixture.at("standard.vhd", "BIT_VECTOR"), "Array type 'BIT_VECTOR' has 1 dimension, got 2 indexes")}));
}

// The target settles b, l and s. It cannot settle e, because comparing two BIT values and
// comparing two letters values both return BOOLEAN, and '0' belongs to both types.
TEST(CharacterLiterals, OfTwoEnumerationTypesAreChosenByTheTargetOrAmbiguous) {
  AnalysisFixture fixture;
  fixture.add("work", "types.vhd", kTypes);
  fixture.add("work", "p.vhd", R"(use work.types.all;
package p is
  constant b : bit := '0';
  constant l : letters := '0';
  constant s : bit_vector(0 to 1) := '0' & '1';
  constant e : boolean := '0' = '0';
end package;
)");
  // The marker runs on to the end of the package because the text = '0'; also occurs in the
  // assignments to b and l. The notes are expected with BIT before letters.
  EXPECT_EQ(fixture.analyze(),
            (Strings{with_note(
                with_note(diag(fixture.at("p.vhd", "= '0';\nend"), "ambiguous use of operator \"=\"", "AmbiguousCall"),
                          fixture.at("standard.vhd", "BIT"), "might be operator \"=\"[BIT, BIT return BOOLEAN]"),
                fixture.at("types.vhd", "letters"), "might be operator \"=\"[letters, letters return BOOLEAN]")}));
}

// p.vhd and q.vhd contain the same expression and differ in the use clause. p.vhd can see the "+"
// declared in ops, so it is accepted.
TEST(Operators, DeclaredByFunctionsNotAnalysedYetAreAcceptedWhereThoseCanBeVisible) {
  AnalysisFixture fixture;
  fixture.add("work", "ops.vhd", R"(package ops is
  function "+" (a, b : bit) return bit;
end package;
)");
  fixture.add("work", "p.vhd", R"(use work.ops.all;
package p is
  constant c : bit := '0' + '1';
end package;
)");
  fixture.add("work", "q.vhd", R"(package q is
  constant c : bit := '0' + '1';
end package;
)");
  // Without q.vhd the test would also pass if every unresolved operator were accepted.
  EXPECT_EQ(fixture.analyze(),
            (Strings{diag(fixture.at("q.vhd", "+"), "Found no match for operator \"+\"", "Unresolved")}));
}


// The functions of an operator found by one use are kept for later uses: an overload declared
// in between must still be seen by the uses after it, and only by those.
TEST(Operators, AnOverloadDeclaredAfterAUseIsSeenByTheUsesAfterIt) {
  // In the declarations, x + x finds the predefined operator first, x + y then fails, and the same
  // x + y succeeds once "+" is declared for t and u. The body repeats the pattern with "-": f uses
  // the predefined one, while g and the body of "+" need the overload declared between them.
  AnalysisFixture fixture;
  fixture.add("work", "p.vhd", R"(package p is
  type t is range 0 to 9;
  type u is range 0 to 9;
  constant x : t := 1;
  constant y : u := 2;
  constant first : t := x + x;
  constant early : t := x + y;
  function "+" (l : t; r : u) return t;
  constant last : t := x + y;
end package;

package body p is
  function f return t is
  begin
    return x + x - x;
  end function;
  function "-" (l : t; r : u) return t is
  begin
    return l;
  end function;
  function g return t is
  begin
    return (x - y) + y;
  end function;
  function "+" (l : t; r : u) return t is
  begin
    return l - r;
  end function;
end package body;
)");
  // The text after the marker selects the constant early, since + y; also occurs in last and in g.
  // Any further diagnostic would mean a later use missed its overload.
  EXPECT_EQ(fixture.analyze(),
            (Strings{diag(fixture.at("p.vhd", "+ y;\n  function"), "Found no match for operator \"+\"", "Unresolved")}));
}
TEST(Expressions, LongChainsAndDeepNestingCostNoStack) {
  // The chain ends with an operator, so the text appended to it decides the outcome: 1 makes
  // constant a valid, and 1.0 makes constant b fail.
  std::string chain;
  for (int i = 0; i < 100000; ++i) chain += "1 + ";
  std::string nested;
  // The nesting grows on the left: two levels would read ((1 + 1) + 1).
  for (int i = 0; i < 900; ++i) nested += "(";
  nested += "1";
  for (int i = 0; i < 900; ++i) nested += " + 1)";
  std::string qualified;
  for (int i = 0; i < 400; ++i) qualified += "integer'(";
  qualified += "1";
  for (int i = 0; i < 400; ++i) qualified += ")";
  // The parser recurses once per parenthesis, on any thread: this test runs where every
  // worker does, on a large stack.
  run_with_large_stack([&] {
    // The fixture is created inside the callback so that both adding the file and analysing it run
    // on the large stack.
    AnalysisFixture fixture;
    fixture.add("work", "p.vhd",
                "package p is\n  constant a : integer := " + chain + "1;\n  constant b : integer := " + chain +
                    "1.0;\n  constant c : integer := " + nested + ";\n  constant d : integer := " + qualified +
                    ";\n  constant e : real := " + nested + ";\nend package;\n");
    const Strings diagnostics = fixture.analyze();
    // This must be an assertion, because the checks below index the list. Constants b and e are
    // the two expected to fail.
    ASSERT_EQ(diagnostics.size(), 2u) << ::testing::PrintToString(diagnostics);
    // The message alone is matched here, so the position within the long chain is not checked.
    EXPECT_NE(diagnostics[0].find("Found no match for operator \"+\""), std::string::npos) << diagnostics[0];
    // Constant c contains 900 opening parentheses and d contains 400, so number 1301 is the first
    // one in e. The mismatch is expected once, for the outermost expression, and not again at each
    // nested level.
    EXPECT_EQ(diagnostics[1], diag(fixture.at("p.vhd", "(", 900 + 400 + 1),
                                   "Type universal_integer does not match real type 'REAL'", "TypeMismatch"));
  });
}

}  // namespace
}  // namespace zevrik

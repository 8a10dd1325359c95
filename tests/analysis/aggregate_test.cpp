/// @file aggregate_test.cpp
/// @brief Aggregates against record and array types, and ranges with their bound types.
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

// Analyses small packages and compares the diagnostics with the expected ones, for aggregates of
// record and array types and for the types of range bounds. Most single findings are table rows
// run through expect_cases: a declaration, the source text the diagnostic belongs to, its message
// and its code, with the last three empty where the declaration is correct. Tests that expect
// notes or several diagnostics build a fixture from this package as types.vhd and a second file
// p.vhd, then compare the complete list.
constexpr std::string_view kTypes = R"(package types is
  type pair is record
    a : integer;
    b : integer;
  end record;
  type mixed is record
    i : integer;
    f : bit;
  end record;
  type matrix is array (0 to 1, 0 to 1) of bit;
  type word is array (0 to 3) of bit;
  type cube is array (0 to 1, 0 to 1, 0 to 1) of bit;
  type int_matrix is array (0 to 1, 0 to 1) of integer;
  type flags is record
    p, q : bit;
    n : integer;
  end record;
  constant x : bit := '1';
  constant y : bit := '0';
end package;
)";

// Rows passed here can use the types above and the bit constants x and y without declaring them. A
// test that needs other types calls the helper with its own package, as the last of the range
// tests does.
void expect_cases(const std::vector<analysis_test::DeclarationCase>& cases) {
  analysis_test::expect_declaration_cases(kTypes, cases);
}

// A finding belongs to the smallest offending piece: in "(a => 1, b => 2.0)" that is 2.0, not the
// whole aggregate. Some texts carry extra characters to be found in the right place; a bare "c"
// would first occur in the word "constant", so the row looks for "c =>".
TEST(Aggregates, OfRecordsAndArraysAreAnalysedElementByElement) {
  // Among the correct rows, "(i => 1, others => '1')" fits mixed because i is already named and
  // others is left with f alone, which is a bit. In "(\"01\", \"10\")" two pieces of two
  // characters fill the four places of the bit_vector.
  expect_cases({
      {"constant r : pair := (c => 1, others => 2);", "c =>", "No declaration of 'c' within record type 'pair'",
       "Unresolved"},
      {"constant r : pair := (a + 1 => 1, b => 2);", "a + 1", "Record aggregate choice must be a simple name",
       "MismatchedKinds"},
      {"constant r : pair := (a => 1, b => 2.0);", "2.0", "real literal does not match integer type 'INTEGER'",
       "TypeMismatch"},
      {"constant w : word := (0 to 1 => 2, others => '0');", "2,", "integer literal does not match type 'BIT'",
       "TypeMismatch"},
      {"constant w : word := (1.0 => '1', others => '0');", "1.0", "real literal does not match type universal_integer",
       "TypeMismatch"},
      {"constant i : integer := (1, 2);", "(1, 2)", "composite does not match integer type 'INTEGER'", "TypeMismatch"},
      // The same forms where they fit.
      {"constant r : pair := (1, 2);", "", "", ""},
      {"constant r : pair := (b => 2, a => 1);", "", "", ""},
      {"constant r : pair := (others => 0);", "", "", ""},
      {"constant r : mixed := (i => 1, others => '1');", "", "", ""},
      {"constant w : word := (others => '0');", "", "", ""},
      {"constant w : word := (0 to 3 => x, others => y);", "", "", ""},
      {"constant w : word := ('0', '1', x, y);", "", "", ""},
      {"constant w : bit_vector(0 to 3) := (\"01\", \"10\");", "", "", ""},
      {"constant m : matrix := (('0', '1'), (others => '1'));", "", "", ""},
  });
}

// The depth of a string decides whether it fits. In a cube, which has three dimensions, a string
// is right inside two levels of aggregate; directly under the outermost one it stands where the
// second dimension still needs an aggregate, so it is refused. In int_matrix the depth is right
// but the elements are integers, so it is refused as well.
TEST(Aggregates, TakeStringRowsAndChoiceListsOfElements) {
  // With "p | q => '0'" one value serves two bits, and with "q | p => '1', others => 2" only the
  // integer n is left for others. The text "1, n" selects the first of the two values written as
  // 1.
  expect_cases({
      // A string or bit string is a row of the last dimension when the element is a character type.
      {"constant m : matrix := (\"01\", b\"10\");", "", "", ""},
      {"constant m : matrix := (0 => \"01\", 1 => (others => '1'));", "", "", ""},
      {"constant c : cube := ((\"01\", \"10\"), (others => \"11\"));", "", "", ""},
      {"constant m : matrix := (\"0a\", \"10\");", "\"0a\"", "Type 'BIT' does not define character 'a'",
       "InvalidLiteral"},
      {"constant m : int_matrix := (\"01\", (1, 2));", "\"01\"",
       "Expected sub-aggregate for target array type 'int_matrix'", "ExpectedSubAggregate"},
      {"constant c : cube := (\"01\", ((others => '0'), (others => '0')));", "\"01\"",
       "Expected sub-aggregate for target array type 'cube'", "ExpectedSubAggregate"},
      // A choice list gives its value to each element it names.
      {"constant f : flags := (p | q => '0', n => 1);", "", "", ""},
      {"constant f : flags := (q | p => '1', others => 2);", "", "", ""},
      {"constant f : flags := (p | q => 1, n => 1);", "1, n", "integer literal does not match type 'BIT'",
       "TypeMismatch"},
      {"constant f : flags := (p | z => '0', n => 1);", "z =>", "No declaration of 'z' within record type 'flags'",
       "Unresolved"},
      {"constant f : flags := (p | 1 => '0', n => 1);", "1 =>", "Record aggregate choice must be a simple name",
       "MismatchedKinds"},
  });
}

// p is a bit and n an integer, so no single value can suit "p | n". One diagnostic is expected on
// the choice list, with a note for each of the two elements at its declaration in types.vhd, and
// no separate one for the value '0'.
TEST(Aggregates, OfRecordsReportAChoiceListOfMixedTypes) {
  AnalysisFixture fixture;
  fixture.add("work", "types.vhd", kTypes);
  fixture.add("work", "p.vhd", R"(use work.types.all;
package p is
  constant f : flags := (p | n => '0', q => '1');
end package;
)");
  EXPECT_EQ(fixture.analyze(),
            (Strings{with_note(with_note(diag(fixture.at("p.vhd", "p | n"),
                                              "Elements of record 'flags' in one choice list are not of the same type",
                                              "TypeMismatch"),
                                         fixture.at("types.vhd", "p, q"), "Element 'p' has type 'BIT'"),
                               fixture.at("types.vhd", "n : integer"), "Element 'n' has integer type 'INTEGER'")}));
}

// Each constant breaks one rule. In missing, others stands for an integer and a bit at once, so no
// value fits both; in other, the two positions already cover a and b, so others has nothing left
// to stand for.
TEST(Aggregates, OfRecordsReportDuplicatesMissingElementsAndMixedOthers) {
  AnalysisFixture fixture;
  fixture.add("work", "types.vhd", kTypes);
  fixture.add("work", "p.vhd", R"(use work.types.all;
package p is
  constant twice : pair := (a => 1, a => 2, b => 3);
  constant missing : mixed := (others => 1);
  constant none : pair := (a => 1);
  constant other : pair := (1, 2, others => 3);
  constant empty : pair := (b => 2);
  constant extra : pair := (1, 2, 3);
  constant rows : matrix := ('0', '1');
end package;
)");
  // The whole list is compared in order, so an extra, absent or moved diagnostic fails the test.
  // Seven constants give eight entries because rows is reported twice. The text for extra runs on
  // into the next line, since "3);" alone also ends the lines of twice and other.
  EXPECT_EQ(
      fixture.analyze(),
      (Strings{
          with_note(diag(fixture.at("p.vhd", "a => 2"), "Record element 'a' has already been associated",
                         "AlreadyAssociated"),
                    fixture.at("p.vhd", "a => 1"), "Previously associated here"),
          with_note(with_note(diag(fixture.at("p.vhd", "others => 1"),
                                   "Other elements of record 'mixed' are not of the same type", "TypeMismatch"),
                              fixture.at("types.vhd", "i : integer"), "Element 'i' has integer type 'INTEGER'"),
                    fixture.at("types.vhd", "f : bit"), "Element 'f' has type 'BIT'"),
          with_note(diag(fixture.at("p.vhd", "(a => 1);"), "Missing association of record element 'b'", "Unassociated"),
                    fixture.at("types.vhd", "b : integer"), "Record element 'b' defined here"),
          with_note(diag(fixture.at("p.vhd", "others => 3"), "All elements of record 'pair' are already associated",
                         "AlreadyAssociated"),
                    fixture.at("types.vhd", "pair"), "Record 'pair' defined here"),
          with_note(diag(fixture.at("p.vhd", "(b => 2);"), "Missing association of record element 'a'", "Unassociated"),
                    fixture.at("types.vhd", "a : integer"), "Record element 'a' defined here"),
          with_note(diag(fixture.at("p.vhd", "3);\n  constant rows"),
                         "Unexpected positional association for record 'pair'", "TooManyArguments"),
                    fixture.at("types.vhd", "pair"), "Record 'pair' defined here"),
          // Once per row that is not an aggregate.
          diag(fixture.at("p.vhd", "'0', '1');"), "Expected sub-aggregate for target array type 'matrix'",
               "ExpectedSubAggregate"),
          diag(fixture.at("p.vhd", "'1');"), "Expected sub-aggregate for target array type 'matrix'",
               "ExpectedSubAggregate"),
      }));
}

TEST(Ranges, HaveOneDiscreteTypeForTheirBounds) {
  expect_cases({
      {"type t is array (1.0 to 10) of bit;", "1.0 to 10",
       "Range type mismatch, left is type universal_real, right is type universal_integer", "TypeMismatch"},
      {"type t is array (0.0 to 1.0) of bit;", "0.0 to 1.0",
       "Non-discrete type universal_real cannot be used in discrete range", "MismatchedKinds"},
      {"type t is array (real range 0.0 to 1.0) of bit;", "real range",
       "Non-discrete real type 'REAL' cannot be used in discrete range", "MismatchedKinds"},
      {"subtype s is bit range word'range;", "word'range", "Type universal_integer does not match type 'BIT'",
       "TypeMismatch"},
      {"subtype s is integer range word[integer]'range;", "[integer]",
       "Did not expect signature for 'range attribute", "UnexpectedSignature"},
      {"type t is array (word'range) of bit;", "", "", ""},
      {"subtype s is integer range word'reverse_range;", "", "", ""},
      {"type t is array (natural range 0 to 3) of bit;", "", "", ""},
  });
}

// Neither the integer i nor the record r has an index range to give, so both are refused as a
// prefix. The first row is the correct counterpart, with w'range in a slice and w'reverse_range in
// an index constraint.
TEST(Ranges, AnAttributeRangeNeedsAnArrayPrefixInSlicesAndIndexConstraints) {
  constexpr std::string_view kRefused = " cannot be prefix of range attribute, array type or object is required";
  const std::string integer_refused = "Constant 'i'" + std::string(kRefused);
  const std::string record_refused = "Constant 'r'" + std::string(kRefused);
  expect_cases({
      {"constant w : word := \"0000\"; constant s : word := w(w'range); subtype t is bit_vector(w'reverse_range);", "",
       "", ""},
      {"constant i : integer := 0; subtype t is bit_vector(i'range);", "i'range", integer_refused, "MismatchedKinds"},
      {"constant r : pair := (1, 2); subtype t is bit_vector(r'range);", "r'range", record_refused, "MismatchedKinds"},
      {"constant w : word := \"0000\"; constant i : integer := 0; constant s : word := w(i'range);", "i'range",
       integer_refused, "MismatchedKinds"},
      // A prefix without a type is reported once, for itself.
      {"subtype t is bit_vector(nothing'range);", "nothing", "No declaration of 'nothing'", "Unresolved"},
  });
}

// One bound can settle the type of the other. y is a literal of both e1 and e2, but c is an e1, so
// "c downto y" is a range of e1; "y to y" leaves both types open and is ambiguous. k1 and k2 have
// different integer types, which is accepted where a range defines a new type and refused for an
// array index. k1 with r2 mixes integer and real, which fails even in a type definition.
TEST(Ranges, TakeTheOneTypeBothBoundsCanHave) {
  // Here x and y are enumeration literals, names that kTypes gives to bit constants, so the two
  // sets of declarations could not share one package.
  constexpr std::string_view kBounds = R"(package types is
  type e1 is (x, y, z);
  type e2 is (y, w);
  constant c : e1 := z;
  type i1 is range 0 to 10;
  type i2 is range 0 to 10;
  constant k1 : i1 := 1;
  constant k2 : i2 := 5;
  type f1 is range 0.0 to 1.0;
  type f2 is range 0.0 to 1.0;
  constant r1 : f1 := 0.0;
  constant r2 : f2 := 1.0;
end package;
)";
  analysis_test::expect_declaration_cases(
      kBounds, {
                   // y is a literal of both enumerations, c and z of one.
                   {"type t is array (c downto y) of bit; type u is array (y to z) of bit;", "", "", ""},
                   // The bounds of an integer or floating type definition may be of two types.
                   {"type t is range k1 to k2; type u is range r1 to r2; type v is range 0 to k2;", "", "", ""},
                   {"type t is range k1 to r2;", "k1 to r2",
                    "Range type mismatch, left is integer type 'i1', right is real type 'f2'", "TypeMismatch"},
                   {"type t is array (k1 to k2) of bit;", "k1 to k2",
                    "Range type mismatch, left is integer type 'i1', right is integer type 'i2'", "TypeMismatch"},
                   {"type t is array (y to y) of bit;", "y to y", "Range is ambiguous", "TypeMismatch"},
               });
}

TEST(Aggregates, LongAndDeepAggregatesCostNoStack) {
  std::string wide = "(";
  // 100000 times '0' and the closing '1' make 100001 elements side by side, which tests length
  // without any nesting.
  for (int i = 0; i < 100000; ++i) wide += "'0', ";
  wide += "'1')";
  std::string deep = "1";
  // Each pass wraps the text once more: "1" becomes "(others => 1)", then "(others => (others =>
  // 1))", up to 900 levels.
  for (int i = 0; i < 900; ++i) deep = "(others => " + deep + ")";
  // The parser recurses once per nested aggregate, on any thread: this runs where every
  // worker does, on a large stack.
  run_with_large_stack([&] {
    AnalysisFixture fixture;
    // The wide constant is correct, as an unconstrained bit_vector takes its length from the
    // value. The deep one cannot be, since an integer has no elements, so one diagnostic is
    // expected in all and not one per level.
    fixture.add("work", "p.vhd",
                "package p is\n  constant w : bit_vector := " + wide + ";\n  constant i : integer := " + deep +
                    ";\nend package;\n");
    const Strings diagnostics = fixture.analyze();
    // A failed ASSERT_EQ returns from the lambda, so the first entry is never read from an empty
    // list.
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find("composite does not match integer type 'INTEGER'"), std::string::npos)
        << diagnostics[0].substr(0, 200);
  });
}

}  // namespace
}  // namespace zevrik

/// @file subtypes_test.cpp
/// @brief Object, deferred-constant and component declarations, constraints of subtype
/// indications, and initial values against their types.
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

// ---------------------------------------------------------------------------------------
// Declarations

TEST(ObjectDeclarations, DeferredConstantsAreCompletedOnlyInTheBodyOfTheirPackage) {
  AnalysisFixture fixture;
  // A package without a body has nowhere to complete the constant, so the report is the same as
  // for a body that leaves it out.
  fixture.add("work", "alone.vhd", R"(package alone is
  type t is range 0 to 9;
  constant never : t;
end package;
)");
  // Covers three outcomes: done is completed in the body, missing is not, and twice is given its
  // value in the package declaration itself. That full declaration is refused and does not count
  // as the completion, so twice is reported two times, once at each of its declarations.
  fixture.add("work", "with_body.vhd", R"(package with_body is
  type t is range 0 to 9;
  constant done : t;
  constant missing : t;
  constant twice : t;
  constant twice : t := 1;
end package;
package body with_body is
  constant done : t := 1;
end package body;
)");
  // An architecture may not hold a deferred constant at all, so this one is refused for its place
  // and not for lacking a completion.
  fixture.add("work", "outside.vhd", R"(entity e is end entity;
architecture a of e is
  type t is range 0 to 9;
  constant nowhere : t;
begin
end architecture;
)");
  const Strings diagnostics = fixture.analyze();
  // The expected order is not the order in which the files were added: outside.vhd comes before
  // with_body.vhd. Within with_body.vhd the misplaced full declaration comes first, since
  // constants that lack a completion can be known only once the package body has been read.
  EXPECT_EQ(diagnostics,
            (Strings{
                diag(fixture.at("alone.vhd", "never"),
                     "Deferred constant 'never' lacks corresponding full constant declaration in package body",
                     "MissingDeferredDeclaration"),
                diag(fixture.at("outside.vhd", "nowhere"),
                     "Deferred constants are only allowed in package declarations (not body)",
                     "IllegalDeferredConstant"),
                diag(fixture.at("with_body.vhd", "twice", 1),
                     "Full declaration of deferred constant is only allowed in a package body",
                     "IllegalDeferredConstant"),
                diag(fixture.at("with_body.vhd", "missing"),
                     "Deferred constant 'missing' lacks corresponding full constant declaration in package body",
                     "MissingDeferredDeclaration"),
                diag(fixture.at("with_body.vhd", "twice"),
                     "Deferred constant 'twice' lacks corresponding full constant declaration in package body",
                     "MissingDeferredDeclaration"),
            }));
}

TEST(ObjectDeclarations, DeclareEachNameOnceAndResolveTheirValues) {
  AnalysisFixture fixture;
  fixture.add("work", "q.vhd", R"(package q is
  type t is range 0 to 9;
  constant c : t := 0;
end package;
)");
  // The use clause makes just t of package q visible, so c is reached by its full name work.q.c.
  // The constant d has both an unknown type and an unknown value, and both are reported: a failed
  // type does not stop the value from being resolved. The value 10 of z lies outside 0 to 9, yet
  // no report is expected, because an integer literal is matched against the type and not against
  // its range.
  fixture.add("work", "p.vhd", R"(use work.q.t;
package p is
  signal a, b : t;
  signal a : t;
  constant c : t := undeclared;
  constant d : undeclared_t := also_undeclared;
  component comp is
  end component;
  shared variable comp : t;
  constant e : t := work.q.c;
  constant f : t := work.q.nothing;
  constant g : t := a;
  subtype st is t;
  signal z : st := 10;
end package;
)");
  const Strings diagnostics = fixture.analyze();
  const std::string first_a = fixture.at("p.vhd", "a,");
  // A shared variable clashes with a component of the same name, as all these declarations share
  // one region. In both clashes the first declaration keeps the name, and g := a still resolves.
  // The needle "undeclared;" finds the value of c because that stands before also_undeclared.
  EXPECT_EQ(diagnostics,
            (Strings{
                with_note(diag(fixture.at("p.vhd", "a :"), "Duplicate declaration of 'a'", "Duplicate"), first_a,
                          "Previously defined here"),
                diag(fixture.at("p.vhd", "undeclared;"), "No declaration of 'undeclared'", "Unresolved"),
                diag(fixture.at("p.vhd", "undeclared_t"), "No declaration of 'undeclared_t'", "Unresolved"),
                diag(fixture.at("p.vhd", "also_undeclared"), "No declaration of 'also_undeclared'", "Unresolved"),
                with_note(diag(fixture.at("p.vhd", "comp :"), "Duplicate declaration of 'comp'", "Duplicate"),
                          fixture.at("p.vhd", "comp is"), "Previously defined here"),
                diag(fixture.at("p.vhd", "nothing"), "No declaration of 'nothing' within package 'q'", "Unresolved"),
            }));
}

// ---------------------------------------------------------------------------------------
// Constraints and initial values, against types of the test's own declarations

constexpr std::string_view kTypes = R"(package types is
  type matrix is array (natural range <>, natural range <>) of bit;
  type rec is record
    x : integer;
    v : bit_vector;
  end record;
  type ptr is access integer;
  type matrix_ptr is access matrix;
  type rec_ptr is access rec;
  type ptr_ptr is access matrix_ptr;
  constant n : natural := 1;
end package;
)";

// Each case in a package of its own, so that each expects its diagnostic once.
void expect_cases(const std::vector<analysis_test::DeclarationCase>& cases) {
  // The type names in the cases, such as matrix, rec and ptr_ptr, come from kTypes. The test of
  // object names below adds the same text as a file of its own, so a change to these types reaches
  // both.
  analysis_test::expect_declaration_cases(kTypes, cases);
}

TEST(Constraints, MustFitTheTypeTheyConstrain) {
  // Each row gives a declaration, the text where the report is expected, its message and its code;
  // three empty strings mean that nothing may be reported. A constraint of the wrong kind and a
  // missing index are reported at the type mark, but a surplus index at the surplus range itself:
  // of three ranges for matrix, that is "2 to 3". A constraint inside a record is checked against
  // its element, so x(0 to 3) fails as an array constraint on an integer.
  expect_cases({
      {"signal s : bit_vector range 0 to 7;", "bit_vector", "Scalar constraint cannot be used for array type 'BIT_VECTOR'",
       "IllegalConstraint"},
      {"signal s : matrix(0 to 1);", "matrix", "Too few index constraints for array type 'matrix'. Got 1 but expected 2",
       "TooFewConstraints"},
      {"signal s : matrix(0 to 1, 0 to 1, 2 to 3);", "2 to 3", "Got extra index constraint for array type 'matrix'",
       "TooManyConstraints"},
      {"signal s : integer(0 to 3);", "integer", "Array constraint cannot be used for integer type 'INTEGER'",
       "IllegalConstraint"},
      {"signal s : integer(x(0 to 3));", "integer", "Record constraint cannot be used for integer type 'INTEGER'",
       "IllegalConstraint"},
      {"signal s : rec(y(0 to 3));", "y", "No declaration of 'y' within record type 'rec'", "Unresolved"},
      {"signal s : rec(x(0 to 3));", "(0 to 3)", "Array constraint cannot be used for integer type 'INTEGER'",
       "IllegalConstraint"},
      {"signal s : integer range 0 to 7.0;", "7.0", "real literal does not match integer type 'INTEGER'",
       "TypeMismatch"},
      // The same constraints where they fit.
      {"signal s : integer range 0 to 7;", "", "", ""},
      {"signal s : natural range 0 to 3;", "", "", ""},
      {"signal s : matrix(0 to 1, 0 to 1);", "", "", ""},
      {"signal s : matrix;", "", "", ""},
      {"signal s : bit_vector(7 downto 0);", "", "", ""},
      {"signal s : rec(v(0 to 3));", "", "", ""},
  });
}

TEST(Constraints, OfAccessTypesConstrainTheDesignatedType) {
  // A constraint on an access type passes through one level of access. For matrix_ptr it lands on
  // matrix and must have two ranges; for ptr it lands on INTEGER, which the message then names.
  // For ptr_ptr one step leads to matrix_ptr, again an access type, so the two ranges are refused
  // although they would fit matrix. A scalar range is not passed on at all: ptr range 0 to 3 is
  // refused for the access type itself.
  expect_cases({
      {"shared variable v : matrix_ptr(0 to 1, 0 to 3);", "", "", ""},
      {"shared variable v : rec_ptr(v(0 to 3));", "", "", ""},
      {"shared variable v : matrix_ptr(0 to 1);", "matrix_ptr",
       "Too few index constraints for array type 'matrix'. Got 1 but expected 2", "TooFewConstraints"},
      {"shared variable v : matrix_ptr(0 to 1, 0 to 1.5);", "1.5", "real literal does not match integer type 'INTEGER'",
       "TypeMismatch"},
      {"shared variable v : ptr(0 to 3);", "ptr", "Array constraint cannot be used for integer type 'INTEGER'",
       "IllegalConstraint"},
      {"shared variable v : ptr range 0 to 3;", "ptr", "Scalar constraint cannot be used for access type 'ptr'",
       "IllegalConstraint"},
      {"shared variable v : ptr_ptr(0 to 1, 0 to 1);", "ptr_ptr",
       "Array constraint cannot be used for access type 'ptr_ptr'", "IllegalConstraint"},
  });
}

TEST(InitialValues, MustFitTheTypeOfTheObject) {
  // A literal must match the kind of the type, and a string must also consist of characters that
  // the element type defines. "1010Z0Z" has two bad characters but brings one report, which names
  // Z once. In x"1G" the G is reported as a character BIT does not define, while in 3d"12A" the A
  // is reported as a digit that base 10 does not have. Parentheses are looked through: (((1))) is
  // reported at the 1. A subtype such as natural accepts what its base type accepts.
  expect_cases({
      {"constant c : integer := 1.5;", "1.5", "real literal does not match integer type 'INTEGER'", "TypeMismatch"},
      {"constant c : real := 1;", "1;", "integer literal does not match real type 'REAL'", "TypeMismatch"},
      {"constant b : bit := 'Z';", "'Z'", "character literal does not match type 'BIT'", "TypeMismatch"},
      {"constant s : bit_vector := \"1010Z0Z\";", "\"1010Z0Z\"", "Type 'BIT' does not define character 'Z'",
       "InvalidLiteral"},
      {"constant s : bit_vector := x\"1G\";", "x\"1G\"", "Type 'BIT' does not define character 'G'",
       "InvalidLiteral"},
      {"constant s : bit_vector := 3d\"12A\";", "3d", "Illegal digit 'A' for base 10", "InvalidLiteral"},
      {"constant s : integer := \"10\";", "\"10\"", "string literal does not match integer type 'INTEGER'",
       "TypeMismatch"},
      {"constant n : integer := null;", "null", "null literal does not match integer type 'INTEGER'",
       "TypeMismatch"},
      {"constant t : integer := 5 fs;", "5 fs", "Physical type 'TIME' does not match integer type 'INTEGER'",
       "TypeMismatch"},
      {"constant b : bit := true;", "true", "'true' does not match type 'BIT'", "TypeMismatch"},
      {"constant b : boolean := (((1)));", "1", "integer literal does not match type 'BOOLEAN'", "TypeMismatch"},
      {"constant b : boolean := work.types;", "work.types", "package 'types' cannot be used in an expression",
       "MismatchedKinds"},
      // The same values against the types they fit.
      {"constant c : integer := 1;", "", "", ""},
      {"constant c : natural := 1;", "", "", ""},
      {"constant c : real := 1.5;", "", "", ""},
      {"constant b : bit := '1';", "", "", ""},
      {"constant s : bit_vector := \"10\";", "", "", ""},
      {"constant s : bit_vector := \"\";", "", "", ""},
      {"constant s : bit_vector := x\"F\";", "", "", ""},
      {"constant s : string := \"  \";", "", "", ""},
      {"constant n : ptr := null;", "", "", ""},
      {"constant t : time := 5 fs;", "", "", ""},
      {"constant b : boolean := true;", "", "", ""},
      {"signal s : integer := 300;", "", "", ""},
  });
}

// The characters a string may hold are read per element type: strings of two character
// types in one unit are each checked against their own.
TEST(InitialValues, StringsOfSeveralCharacterTypesInOneUnit) {
  AnalysisFixture fixture;
  // The two enumerations have no character in common, and the valid strings come first, so both
  // character sets have been needed by the time the wrong strings are checked. If the set of one
  // type were used for the other, xyyx would be refused or "xa" would be reported for the wrong
  // character.
  fixture.add("work", "chars.vhd", R"(package chars is
  type ab is ('a', 'b');
  type xy is ('x', 'y');
  type ab_vector is array (natural range <>) of ab;
  type xy_vector is array (natural range <>) of xy;
  constant good_ab : ab_vector := "abba";
  constant good_xy : xy_vector := "xyyx";
  constant bad_xy : xy_vector := "xa";
  constant bad_ab : ab_vector := "ax";
end package;
)");
  // The position is the opening quote of the whole literal, not the offending character, so the
  // needles include the quotes.
  EXPECT_EQ(fixture.analyze(),
            (Strings{diag(fixture.at("chars.vhd", "\"xa\""), "Type 'xy' does not define character 'a'", "InvalidLiteral"),
                     diag(fixture.at("chars.vhd", "\"ax\""), "Type 'ab' does not define character 'x'", "InvalidLiteral")}));
}

TEST(InitialValues, NamesOfObjectsMustHaveTheTypeOfTheObject) {
  AnalysisFixture fixture;
  fixture.add("work", "types.vhd", kTypes);
  // The constant n shows that an integer object may initialise a natural: a subtype and its base
  // type match. The others differ in their base type, and the messages describe the object by its
  // declared type, which for work.types.n is the subtype NATURAL and not INTEGER.
  fixture.add("work", "p.vhd", R"(use work.types.all;
package p is
  constant i : integer := 1;
  constant n : natural := i;
  constant b : boolean := i;
  constant q : boolean := work.types.n;
  constant r : rec := i;
end package;
)");
  const Strings diagnostics = fixture.analyze();
  // "i;" occurs three times as a value: occurrence 0 is the accepted value of n, 1 belongs to b
  // and 2 to r.
  EXPECT_EQ(diagnostics,
            (Strings{
                diag(fixture.at("p.vhd", "i;", 1), "constant 'i' of integer type 'INTEGER' does not match type 'BOOLEAN'",
                     "TypeMismatch"),
                diag(fixture.at("p.vhd", "work.types.n"),
                     "constant 'n' of subtype 'NATURAL' does not match type 'BOOLEAN'", "TypeMismatch"),
                diag(fixture.at("p.vhd", "i;", 2),
                     "constant 'i' of integer type 'INTEGER' does not match record type 'rec'", "TypeMismatch"),
            }));
}

}  // namespace
}  // namespace zevrik

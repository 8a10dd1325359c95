/// @file attribute_name_test.cpp
/// @brief Attribute names: the prefixes, arguments and result types of the predefined attributes, the implicit
/// signals of signal attributes, dimensions chosen by a literal, and user attributes that no specification gives.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_helpers.h"
#include "analysis/lock.h"
#include "named_entity/arena.h"

namespace zevrik {
namespace {

using analysis_test::AnalysisFixture;
using analysis_test::diag;
using analysis_test::with_note;
using Strings = std::vector<std::string>;

// Source of a package that the declaration cases build on without repeating it. Several
// expectations depend on its details: matrix has two dimensions and bit_vector one, which the
// dimension messages quote; s is a scalar signal and sv an array signal, which decides whether an
// argument can be an index; k is a constant, so it is no signal prefix. The text small must first
// occur in its own type declaration, because a later test finds the target of a note by searching
// for it.
constexpr std::string_view kTypes = R"(package types is
  type small is range 0 to 10;
  type color is (red, green, blue);
  type rec is record
    a : integer;
  end record;
  type matrix is array (natural range <>, natural range <>) of bit;
  constant m : matrix(0 to 1, 0 to 1) := (others => (others => '0'));
  constant v : bit_vector(0 to 3) := "0101";
  constant r : rec := (a => 1);
  constant k : integer := 1;
  signal s : bit;
  signal sv : bit_vector(0 to 3);
end package;
)";

// Binds the shared helper to the package above, so a case gives just its declarations and then the
// diagnostic it expects: the marked source text, the message and the code.
void expect_cases(const std::vector<analysis_test::DeclarationCase>& cases) {
  analysis_test::expect_declaration_cases(kTypes, cases);
}

// Each attribute is used where its result must fit: a wrong result type would be reported.
TEST(AttributeNames, GiveTheTypesOfTheirResults) {
  // Accepted and rejected uses work in pairs. For example m'length fits an integer, while v'length
  // in a bit constant draws a message that names universal_integer. The bounds of m have type
  // INTEGER, although its index is written as natural. 'val and 'pos count from zero, so
  // color'val(1) is green and color'pos(green) is 1. 'subtype and 'element stand where a type mark
  // is expected, so those cases also show that a type comes out and not a value.
  expect_cases({
      {"constant n : integer := m'length;", "", "", ""},
      {"constant n : integer := m'length(2);", "", "", ""},
      {"constant c : bit := v'length;", "v'length", "Expression of type universal_integer does not match type 'BIT'",
       "TypeMismatch"},
      {"constant c : string := integer'image(k);", "", "", ""},
      {"constant c : bit := integer'image(k);", "integer'image(k)",
       "Expression of array type 'STRING' does not match type 'BIT'", "TypeMismatch"},
      {"constant c : integer := m'left;", "", "", ""},
      {"constant c : integer := m'high(2);", "", "", ""},
      {"constant c : boolean := m'low(1);", "m'low(1)",
       "Expression of integer type 'INTEGER' does not match type 'BOOLEAN'", "TypeMismatch"},
      {"constant c : small := small'high;", "", "", ""},
      {"constant c : color := color'left;", "", "", ""},
      {"constant c : boolean := v'ascending and small'ascending;", "", "", ""},
      {"constant c : integer := color'pos(green);", "", "", ""},
      {"constant c : color := color'val(1);", "", "", ""},
      {"constant c : color := color'succ(red);", "", "", ""},
      {"constant c : small := small'value(\" \");", "", "", ""},
      {"constant c : string := rec'path_name & s'simple_name;", "", "", ""},
      {"constant c : v'subtype := v;", "", "", ""},
      {"constant c : v'element := '0';", "", "", ""},
      {"constant c : matrix'element := '0';", "", "", ""},
  });
}

TEST(AttributeNames, ReportPrefixesAndArgumentsThatDoNotFit) {
  // The marked text shows which part is blamed. A prefix of the wrong kind marks the whole
  // attribute name, as in rec'image(r), an unfit argument marks the argument, and an unknown
  // attribute marks its own name without the prefix. The type an argument must have depends on the
  // attribute: the prefix type for 'image and 'succ, universal_integer for 'val and STRING for
  // 'value. So 1.5 gives three different messages here, and the literal 1 is refused by
  // small'value.
  expect_cases({
      {"constant c : string := rec'image(r);", "rec'image(r)",
       "record type 'rec' cannot be the the prefix of 'image attribute", "CannotBePrefixed"},
      {"constant c : string := integer'image(1.5);", "1.5", "real literal does not match integer type 'INTEGER'",
       "TypeMismatch"},
      {"constant c : string := integer'image;", "integer'image", "'image attribute requires a single argument",
       "Unassociated"},
      {"constant c : small := small'high(1);", "1)", "'high attribute does not take an argument", "TooManyArguments"},
      {"constant c : integer := rec'pos(r);", "rec'pos(r)",
       "record type 'rec' cannot be the the prefix of 'pos attribute", "CannotBePrefixed"},
      {"constant c : integer := real'pos(1.0);", "real'pos(1.0)",
       "real type 'REAL' cannot be the the prefix of 'pos attribute", "CannotBePrefixed"},
      {"constant c : integer := r'length;", "r'length",
       "constant 'r' of record type 'rec' cannot be the the prefix of 'length "
       "attribute",
       "CannotBePrefixed"},
      {"constant c : bit := small'element;", "small'element", "array type expected for 'element attribute",
       "IllegalAttribute"},
      {"constant c : color := color'val(1.5);", "1.5", "real literal does not match type universal_integer",
       "TypeMismatch"},
      {"constant c : small := small'succ(1.5);", "1.5", "real literal does not match integer type 'small'",
       "TypeMismatch"},
      {"constant c : small := small'value(1);", "1)", "integer literal does not match array type 'STRING'",
       "TypeMismatch"},
      {"constant c : work'subtype := 1;", "work'subtype", "Expected type, got library work", "MismatchedKinds"},
      {"constant c : integer := work'foo;", "work'foo",
       "library work may not be the prefix of a user defined attribute", "MismatchedKinds"},
      {"constant c : integer := r'unknown;", "unknown", "Unknown attribute 'unknown", "Unresolved"},
  });
}

TEST(AttributeNames, ChooseTheDimensionByAnIntegerLiteral) {
  // Dimensions count from 1, so m accepts 1 and 2, and both 0 and 3 are out of range, while v
  // accepts 1 alone. The literal 18446744073709551615 is the largest unsigned 64-bit number; its
  // message must quote it unchanged, which a wrapped or narrowed index would break. The constant k
  // has the value 1, which would be in range, but it is refused because the argument must be a
  // literal.
  expect_cases({
      {"constant c : integer := m'left(3);", "3)", "Index 3 out of range for array with 2 dimensions, expected 1 to 2",
       "DimensionMismatch"},
      {"constant c : integer := m'left(0);", "0)", "Index 0 out of range for array with 2 dimensions, expected 1 to 2",
       "DimensionMismatch"},
      {"constant c : integer := v'right(2);", "2)", "Index 2 out of range for array with 1 dimension, expected 1 to 1",
       "DimensionMismatch"},
      {"constant c : integer := m'left(18446744073709551615);", "18446744073709551615",
       "Index 18446744073709551615 out of range for array with 2 dimensions, "
       "expected 1 to 2",
       "DimensionMismatch"},
      {"constant c : integer := m'left(k);", "k)", "Expected an integer literal", "MismatchedKinds"},
      {"constant c : integer := m'left(2);", "", "", ""},
  });
}

TEST(AttributeNames, OfSignalsAreImplicitSignalsOfTheirResultType) {
  // 'delayed gives a signal of the prefix's own type, so 'event and 'stable can follow it, and
  // s'delayed is a BIT. Its argument is a TIME: 1 fs fits and a bare 1 does not. The parentheses
  // after 'last_value mean different things by prefix: sv'last_value(1) indexes the array and
  // yields a BIT, whereas s is a scalar, so the same 1 is one argument too many.
  expect_cases({
      {"constant c : boolean := s'event;", "", "", ""},
      {"constant c : bit := s'event;", "s'event", "type 'BOOLEAN' does not match type 'BIT'", "TypeMismatch"},
      {"constant c : bit := s'delayed(1 fs);", "", "", ""},
      {"constant c : boolean := s'delayed(1 fs)'event and s'delayed'stable;", "", "", ""},
      {"constant c : boolean := s'delayed(1 fs);", "s'delayed(1 fs)", "type 'BIT' does not match type 'BOOLEAN'",
       "TypeMismatch"},
      {"constant c : bit := s'delayed(1);", "1)", "integer literal does not match physical type 'TIME'",
       "TypeMismatch"},
      {"constant c : boolean := s'stable(1 fs) and s'quiet and s'active and "
       "s'driving;",
       "", "", ""},
      {"constant c : bit := s'transaction and s'last_value and "
       "s'driving_value;",
       "", "", ""},
      {"constant c : time := s'last_event + s'last_active;", "", "", ""},
      // After 'last_value and 'driving_value of an array signal an argument is an index.
      {"constant c : bit := sv'last_value(1) and sv'driving_value(2);", "", "", ""},
      {"constant c : boolean := sv'last_value(1);", "sv'last_value(1)",
       "Expression of type 'BIT' does not match type 'BOOLEAN'", "TypeMismatch"},
      {"constant c : bit := s'last_value(1);", "1)", "'last_value attribute does not take an argument",
       "TooManyArguments"},
      {"constant c : boolean := s'event(1);", "1)", "'event attribute does not take an argument", "TooManyArguments"},
      {"constant c : boolean := k'event;", "k'event", "Expected signal prefix for 'event attribute, got constant 'k'",
       "MismatchedKinds"},
  });
}

// The implicit signal is an entity of the unit, derived from its prefix's signal and declared nowhere.
TEST(AttributeNames, OfSignalsDeriveAnImplicitSignalFromTheirPrefix) {
  AnalysisFixture fixture;
  fixture.add("lib", "p.vhd", R"(package p is
  signal s : bit;
  constant c : bit := s'delayed(1 fs);
end package;
)");
  // Analysis has to run before the lookups below, because they read its result. A diagnostic here
  // ends the test, so the entity checks start from an error-free package.
  ASSERT_EQ(fixture.analyze(), Strings{});
  const LibraryUnit* unit =
      fixture.root().get_unit(UnitId{fixture.sym("lib"), PrimaryKind::Package, UnitKey::primary(fixture.sym("p"))});
  ASSERT_NE(unit, nullptr);
  // The guard stays in scope to the end of the test, so the unit remains locked for reading while
  // the pointers into its arena are in use.
  UnitReadGuard guard = unit->lock().read();
  // The id of the package entity also tells which arena holds it, and that arena is the one
  // searched. The declaration is dereferenced unchecked, so it relies on analysis having set it.
  const EntityId package_id = *guard.unit().ident().decl.get();
  const ArenaStorage* storage = guard.result()->arena.find(package_id.arena());
  ASSERT_NE(storage, nullptr);
  std::vector<const AnyEnt*> implicits;
  // The implicit signal has no declaration to look up, so the whole arena is scanned for its
  // designator. Local ids run from 0 to count() - 1; the cast narrows the counter to the width
  // that LocalId is built from.
  for (std::uint64_t i = 0; i < storage->count(); ++i) {
    const AnyEnt& ent = storage->get(LocalId{static_cast<std::uint32_t>(i)});
    if (ent.designator == Designator(fixture.sym("delayed"))) implicits.push_back(&ent);
  }
  // One use of 'delayed must leave exactly one entity. The assertion also protects front(), which
  // is undefined on an empty vector.
  ASSERT_EQ(implicits.size(), 1u);
  const AnyEnt& implicit = *implicits.front();
  EXPECT_EQ(implicit.related().kind, Relation::Kind::DerivedFrom);
  // The next two checks dereference this pointer, so a null has to stop the test here.
  ASSERT_NE(implicit.related().entity, nullptr);
  EXPECT_EQ(implicit.related().entity->designator, Designator(fixture.sym("s")));
  // The implicit signal belongs to the same region as s.
  EXPECT_EQ(implicit.parent, implicit.related().entity->parent);
  EXPECT_FALSE(implicit.decl_pos.has_value());
  const Object* object = implicit.kind.as<Object>();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->object_class, ObjectClass::Signal);
  // Being derived from a signal must not make it look like a port or a signal parameter.
  EXPECT_FALSE(object->is_interface());
  EXPECT_EQ(object->subtype().designator(), Designator(fixture.sym("BIT")));
}

// Both functions read x'event, but x is a signal parameter in f and a local variable in g. The
// order matters: the test below picks the second occurrence of that text.
constexpr std::string_view kBody = R"(use work.types.all;
package p is
end package;

package body p is
  function f (signal x : bit) return boolean is
    constant e : boolean := x'event;
  begin
    return e;
  end function;
  function g return boolean is
    variable x : bit;
    constant e : boolean := x'event;
  begin
    return e;
  end function;
end package body;
)";

TEST(AttributeNames, OfSignalParametersAreFineButNotOfVariables) {
  AnalysisFixture fixture;
  fixture.add("work", "types.vhd", kTypes);
  fixture.add("work", "p.vhd", kBody);
  // The index counts from zero, so 1 selects the x'event in g. The list holds nothing for f, which
  // shows that its signal parameter was accepted.
  EXPECT_EQ(fixture.analyze(),
            (Strings{diag(fixture.at("p.vhd", "x'event", 1),
                          "Expected signal prefix for 'event attribute, got variable 'x'", "MismatchedKinds")}));
}

TEST(AttributeNames, SubtypeOfATypeNamesTheTypesDeclaration) {
  AnalysisFixture fixture;
  fixture.add("work", "types.vhd", kTypes);
  fixture.add("work", "p.vhd",
              "use work.types.all;\npackage p is\n  constant c : small'subtype "
              ":= 1;\nend package;\n");
  // The error lies in p.vhd while its note points into types.vhd, so the place of the declaration
  // must survive across files.
  EXPECT_EQ(fixture.analyze(), (Strings{with_note(diag(fixture.at("p.vhd", "small'subtype"),
                                                       "The subtype attribute can only be used on "
                                                       "objects, not integer type 'small'",
                                                       "IllegalAttribute"),
                                                  fixture.at("types.vhd", "small"), "Defined here")}));
}

// Attribute specifications are not read yet: an attribute that one may give is no error.
TEST(AttributeNames, OfUserAttributesThatASpecificationMayGiveAreAccepted) {
  AnalysisFixture fixture;
  // The last constant uses no user attribute: it checks that 'base can itself be the prefix of
  // 'high.
  fixture.add("work", "p.vhd", R"(package p is
  constant k : integer := 1;
  attribute weight : integer;
  attribute weight of k : constant is 3;
  constant w : integer := k'weight;
  constant b : integer := integer'base'high;
end package;
)");
  EXPECT_EQ(fixture.analyze(), Strings{});
}

TEST(AttributeNames, OfUserAttributesNeedAnEntityNotAValue) {
  // Put before each case. The specification gives att to c, so c'att is valid, and the two
  // refusals can come only from the form of their prefix.
  constexpr std::string_view kDeclared =
      "attribute att : integer; constant c : integer := 1; attribute att of c : constant is 5; "
      "function f (x : bit) return integer; ";
  const auto with = [&](std::string_view use) { return std::string(kDeclared) + std::string(use); };
  const std::string call = with("constant n : integer := f('0')'att;");
  // The conversion's operand c does have the attribute, yet natural(c) is a value and no longer
  // names c, so the attribute is not reached through it.
  const std::string conversion = with("constant n : integer := natural(c)'att;");
  const std::string object = with("constant n : integer := c'att;");
  expect_cases({
      {call, "f('0')'att", "Expression may not be the prefix of a user defined attribute", "MismatchedKinds"},
      {conversion, "natural(c)'att", "Expression may not be the prefix of a user defined attribute",
       "MismatchedKinds"},
      {object, "", "", ""},
  });
}

TEST(AttributeNames, ThatNameTheirPrefixDoNotCallASubprogram) {
  // Both subprograms have a parameter without a default, so reading pr or f as a call would fail
  // for lack of an argument. The last case shows that the result is a STRING even for a procedure,
  // which could give no value if called.
  expect_cases({
      {"procedure pr (x : bit); function f (x : bit) return bit; "
       "constant a : string := pr'instance_name; constant b : string := f'simple_name; "
       "constant c : string := pr'path_name;",
       "", "", ""},
      {"procedure pr (x : bit); constant a : integer := pr'simple_name;", "pr'simple_name",
       "Expression of array type 'STRING' does not match integer type 'INTEGER'", "TypeMismatch"},
  });
}

// The attributes of units, labels and subprograms belong to the named entity: a subprogram
// prefix is no call, and an array value can be indexed.
TEST(AttributeNames, OfUnitsLabelsAndSubprogramsAreTheirEntitiesOwn) {
  AnalysisFixture fixture;
  // The specifications for blk and proc come before the statements that carry these labels, so a
  // label must be known ahead of its statement. Inside the block and the process, 'mark is read
  // from within the labelled statement itself. s'at has type iarr, so s'at(2) is an element of it
  // and fits the integer c; with indexes 0 to 3 it is the third value, 3.
  fixture.add("work", "e.vhd", R"(entity e is
  attribute latency : integer;
  attribute latency of e : entity is 3;
end;
architecture a of e is
  constant l1 : integer := e'latency;
  constant l2 : integer := work.e'latency;
  attribute mark : string;
  attribute mark of blk : label is " ";
  attribute mark of proc : label is " ";
  type iarr is array (0 to 3) of integer;
  attribute at : iarr;
  signal s : bit;
  attribute at of s : signal is (1, 2, 3, 4);
  constant c : integer := s'at(2);
  function f (x : integer) return integer is begin return x; end;
  procedure pr is begin end;
  attribute mark of f : function is " ";
  constant c1 : string := f'path_name & f'simple_name & f'instance_name & pr'path_name & f'mark;
begin
  blk : block
    constant b : string := blk'mark;
  begin
  end block;
  proc : process
  begin
    report proc'mark & blk'mark;
    wait;
  end process;
end;
)");
  EXPECT_EQ(fixture.analyze(), Strings{});
}

// 'base is a type that further attributes take; the declaration it stands in is kept.
TEST(AttributeNames, BaseGivesTheBaseType) {
  // x is declared through ints8'base'element and then used to initialise an integer, which works
  // only if the element type is integer and the declaration of x survived. In the last case the
  // message names INTEGER and not s8, so 'base has gone from the subtype to its base type.
  expect_cases({
      {"type ints8 is array (0 to 7) of integer; signal x : ints8'base'element; constant c : integer := x;", "", "",
       ""},
      {"subtype s8 is integer range 0 to 7; constant c : integer := s8'base'high;", "", "", ""},
      {"subtype s8 is integer range 0 to 7; constant c : bit := s8'base'high;", "s8'base'high",
       "Expression of integer type 'INTEGER' does not match type 'BIT'", "TypeMismatch"},
  });
}

TEST(AttributeNames, OfUserAttributesStillNeedTheirSpecification) {
  AnalysisFixture f;
  // The attribute latency is declared but specified for neither e nor f, so declaring it is not
  // enough to read it. The attribute at is specified for s, so s'at is found and fails merely
  // because the whole array is no integer.
  f.add("work", "e.vhd", R"(entity e is
end;
architecture a of e is
  attribute latency : integer;
  type iarr is array (0 to 3) of integer;
  attribute at : iarr;
  signal s : bit;
  attribute at of s : signal is (1, 2, 3, 4);
  function f (x : integer) return integer is begin return x; end;
  constant l1 : integer := e'latency;
  constant l2 : integer := f'latency;
  constant c : integer := s'at;
begin
end;
)");
  // The search texts run on into the next line because latency first occurs in its own
  // declaration; the following constant tells the two uses apart. They contain the line break and
  // the two-space indent, so changing the layout of the source above breaks the match.
  EXPECT_EQ(f.analyze(),
            (Strings{diag(f.at("e.vhd", "latency;\n  constant l2"), "Unknown attribute 'latency", "Unresolved"),
                     diag(f.at("e.vhd", "latency;\n  constant c"), "Unknown attribute 'latency", "Unresolved"),
                     diag(f.at("e.vhd", "s'at;"),
                          "Expression of array type 'iarr' does not match integer type 'INTEGER'", "TypeMismatch")}));
}

}  // namespace
}  // namespace zevrik

/// @file attribute_test.cpp
/// @brief Attribute declarations and specifications: the attribute, its value, the named
/// entity with its class and its region, and one value per attribute and entity.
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

constexpr std::string_view kTypes = R"(package types is
  type e1 is (x1, lit);
  type e2 is (x2, lit);
  attribute num : integer;
  signal outer : bit;
end package;
)";

void expect_cases(const std::vector<analysis_test::DeclarationCase>& cases) {
  analysis_test::expect_declaration_cases(kTypes, cases);
}

TEST(AttributeSpecifications, CheckTheAttributeTheEntityAndItsClass) {
  expect_cases({
      {"signal s : bit; attribute num of s : signal is 1;", "", "", ""},
      {"type t is range 0 to 1; attribute num of t : type is 1;", "", "", ""},
      {"subtype st is integer; attribute num of st : subtype is 1;", "", "", ""},
      {"constant k : e1 := lit; attribute num of k : constant is 1;", "", "", ""},
      {"type t is (one, two); attribute num of two : literal is 1;", "", "", ""},
      {"component c is end component; attribute num of c : component is 1;", "", "", ""},
      {"type ph is range 0 to 9 units u1; u2 = 2 u1; end units; attribute num of u2 : units is 1;", "", "", ""},
      {"file f : e1; attribute num of f : file is 1;", "", "", ""},
      // Through an alias the aliased entity takes the value.
      {"signal s : bit; alias a is s; attribute num of a : signal is 1;", "", "", ""},
      {"attribute num of all : signal is 1;", "", "", ""},
      {"attribute num of others : signal is true;", "true", "'true' does not match integer type 'INTEGER'",
       "TypeMismatch"},
      {"signal s, t : bit; attribute s of t : signal is 1;", "s of", "Signal 's' is not an attribute",
       "MismatchedKinds"},
      {"signal s : bit; attribute lit of s : signal is 1;", "lit of", "Overloaded name 'lit' is not an attribute",
       "MismatchedKinds"},
      {"constant k : e1 := lit; attribute num of k : signal is 1;", "k : signal", "Constant 'k' is not of class signal",
       "MismatchedEntityClass"},
      {"signal s : bit; attribute num of s [return bit] : signal is 1;", "[return bit]",
       "Attribute specification should only have a signature for subprograms and enum literals", "IllegalSignature"},
      {"attribute num of outer : signal is 1;", "outer", "Attribute specification must be in the immediate declarative part",
       "MisplacedAttributeSpec"},
      // An attribute named for itself: a wrong class, and no loop.
      {"attribute own : integer; attribute own of own : constant is 1;", "own : constant",
       "Attribute 'own' is not of class constant", "MismatchedEntityClass"},
  });
}

// A name written before a colon may be declared by something unanalysed, and then the
// choice proves nothing: the set without signature is shown with character literals.
TEST(AttributeSpecifications, OfAnOverloadedNameChooseOneMember) {
  AnalysisFixture f;
  f.add("work", "types.vhd", kTypes);
  f.add("work", "p.vhd", R"(use work.types.all;
package p is
  type e3 is (x3, '1', lit);
  attribute num of x3 : literal is 0;
  attribute num of '1' : literal is 1;
  attribute num of lit [return e3] : literal is 2;
  attribute num of lit [return bit] : literal is 3;
  attribute num of lit [return e1] : literal is 4;
end package;
)");
  const std::string no_match = diag(f.at("p.vhd", "lit [return bit]"),
                                    "Could not find declaration of 'lit' with given signature",
                                    "NoOverloadedWithSignature");
  EXPECT_EQ(f.analyze(),
            (Strings{
                // '1' needs no signature: of its overloads only e3's is declared here.
                // Notes by position: file p.vhd sorts before types.vhd.
                with_note(with_note(with_note(no_match, f.at("p.vhd", "lit"), "Found lit[return e3]"),
                                    f.at("types.vhd", "lit"), "Found lit[return e1]"),
                          f.at("types.vhd", "lit", 1), "Found lit[return e2]"),
                diag(f.at("p.vhd", "lit [return e1]"), "Attribute specification must be in the immediate declarative part",
                     "MisplacedAttributeSpec"),
            }));
}

TEST(AttributeSpecifications, GiveOneValuePerAttributeAndEntity) {
  AnalysisFixture f;
  f.add("work", "types.vhd", kTypes);
  f.add("work", "p.vhd", R"(use work.types.all;
package p is
  attribute other : integer;
  signal s : bit;
  alias a is s;
  attribute num of s : signal is 1;
  attribute other of s : signal is 1;
  attribute num of a : signal is 2;
end package;
)");
  EXPECT_EQ(f.analyze(), (Strings{with_note(diag(f.at("p.vhd", "a : signal"),
                                                 "Duplicate specification of attribute 'num' for signal 's'", "Duplicate"),
                                            f.at("p.vhd", "s : signal"), "Previously specified here")}));
}

// Design units name themselves; ports, generics and subprograms (by signature) are named
// where they are declared.
TEST(AttributeSpecifications, AcceptUnitsInterfaceElementsAndSubprograms) {
  AnalysisFixture f;
  f.add("work", "types.vhd", kTypes);
  f.add("work", "e.vhd", R"(use work.types.all;
entity e is
  generic (outer : integer);
  port (clk : bit);
  attribute num of e : entity is 1;
  attribute num of clk : signal is 2;
  attribute num of outer : constant is 3;
end entity;
architecture a of e is
  attribute num of a : architecture is 4;
  function f return bit;
  attribute num of f : function is 5;
  procedure p (x : integer);
  procedure p (x : bit);
  attribute num of p [bit] : procedure is 6;
  function "and" (l, r : e1) return e1;
  attribute num of "and" [e1, e1 return e1] : function is 7;
begin
end architecture;
use work.types.all;
package p is
  attribute num of p : package is 8;
end package;
)");
  EXPECT_EQ(f.analyze(), Strings{});
}

TEST(AttributeSpecifications, WithAllAndOthersGiveTheValueToEveryEntityOfTheClass) {
  AnalysisFixture f;
  f.add("work", "types.vhd", kTypes);
  f.add("work", "e.vhd", R"(use work.types.all;
entity e is end;
architecture a of e is
  signal s1, s2 : bit;
  attribute num of all : signal is 1;
  constant c1, c2 : integer := 0;
  attribute num of c1 : constant is 2;
  attribute num of others : constant is 3;
  constant sum : integer := s1'num + s2'num + c1'num + c2'num;
begin
end;
)");
  EXPECT_EQ(f.analyze(), Strings{});
}

// Class subtype fits a type declaration that declares a named subtype; a literal needs no
// signature when only one enumeration of this region has it.
TEST(AttributeSpecifications, NameConstrainedTypesAsSubtypesAndLiteralsWithoutSignature) {
  expect_cases({
      {"type bv4 is array (0 to 3) of bit; attribute num of bv4 : subtype is 1;", "", "", ""},
      {"type i8 is range 0 to 7; attribute num of i8 : subtype is 1;", "", "", ""},
      {"type r is record x : bit; end record; attribute num of r : subtype is 1;", "r : subtype",
       "Record type 'r' is not of class subtype", "MismatchedEntityClass"},
      {"type st is ('0', '1', 'Z'); attribute num of '1' : literal is 6;", "", "", ""},
      {"type en is (idle, lit); attribute num of lit : literal is 7;", "", "", ""},
      // Two literals of this region: each takes the value.
      {"type t1 is (p, q); type t2 is (q, r); attribute num of q : literal is 1;", "", "", ""},
      {"function f return bit; function f return integer; attribute num of f : function is 1;", "f : function",
       "Signature required for alias of subprogram and enum literals", "SignatureRequired"},
  });
}

// Other tools accept a port's or generic's specification in the architecture; the value
// holds there.
TEST(AttributeSpecifications, OfPortsAndGenericsInTheArchitectureAreWarnedAbout) {
  AnalysisFixture f;
  f.add("work", "types.vhd", kTypes);
  f.add("work", "e.vhd", R"(use work.types.all;
entity e is
  generic (g : integer := 1);
  port (p : in bit);
end;
architecture a of e is
  attribute num of p : signal is 1;
  attribute num of g : constant is 2;
  constant k : integer := p'num + g'num;
begin
end;
)");
  EXPECT_EQ(f.analyze(),
            (Strings{diag(f.at("e.vhd", "p : signal"),
                          "Attribute specification for port 'p' : in belongs in the entity declaration",
                          "UnassociatedContext"),
                     diag(f.at("e.vhd", "g : constant"),
                          "Attribute specification for generic 'g' belongs in the entity declaration",
                          "UnassociatedContext")}));
}

TEST(AttributeDeclarations, NeedATypeMark) {
  expect_cases({
      {"attribute a : missing_t; constant k : integer := 1;", "missing_t",
       "No declaration of 'missing_t'", "Unresolved"},
      {"attribute a : e1; constant k : integer := 1; attribute a of k : constant is x1;", "", "", ""},
  });
}

}  // namespace
}  // namespace zevrik

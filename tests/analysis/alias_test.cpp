/// @file alias_test.cpp
/// @brief Alias declarations: objects, parts of objects and types named twice and used,
/// the implicit aliases a type alias brings, one overload chosen by its signature, and the
/// names that cannot be aliased.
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

// Two enumeration types share the literal `lit`, so it is an overloaded name. It ends each
// literal list: a name written before a comma could be declared by something unanalysed.
constexpr std::string_view kTypes = R"(package types is
  type e1 is (x1, lit);
  type e2 is (x2, lit);
  subtype s1 is e1;
  signal vec : bit_vector(0 to 3);
  constant k : integer := 3;
end package;
)";

void expect_cases(const std::vector<analysis_test::DeclarationCase>& cases) {
  analysis_test::expect_declaration_cases(kTypes, cases);
}

TEST(AliasDeclarations, OfObjectsPartsAndTypesAreDeclaredAndUsable) {
  AnalysisFixture f;
  f.add("work", "types.vhd", kTypes);
  f.add("work", "p.vhd", R"(use work.types.all;
package p is
  alias whole : bit_vector(0 to 3) is vec;
  alias one : bit is vec(1);
  alias again is whole;
  alias kk is k;
  alias word is bit_vector;
  alias small is s1;
  signal copy : word(0 to 3) := again;
  signal b : bit := one;
  constant n : integer := kk;
  constant m : small := lit;
  constant wrong : integer := one;
  constant wrong_whole : integer := again;
  constant wrong_small : small := 5;
end package;
)");
  // The wrong ones show what each alias denotes: the subtype of the part it names, the
  // aliased type.
  EXPECT_EQ(f.analyze(),
            (Strings{
                diag(f.at("p.vhd", "one;", 1), "type 'BIT' does not match integer type 'INTEGER'", "TypeMismatch"),
                diag(f.at("p.vhd", "again;", 1), "array type 'BIT_VECTOR' does not match integer type 'INTEGER'",
                     "TypeMismatch"),
                diag(f.at("p.vhd", "5;"), "integer literal does not match alias 'small'", "TypeMismatch"),
            }));
}

TEST(AliasDeclarations, OfATypeBringItsLiteralsAndOperationsUnderTheAlias) {
  AnalysisFixture f;
  f.add("work", "types.vhd", kTypes);
  // Nothing of package types is use-visible here: lit and "=" on e1 are only seen through
  // the implicit aliases of `t`.
  f.add("work", "p.vhd", R"(package p is
  alias t is work.types.e1;
  constant c : t := lit;
  constant same : boolean := c = lit;
end package;
)");
  EXPECT_EQ(f.analyze(), Strings{});
}

TEST(AliasDeclarations, OfAnOverloadedNameNeedAMatchingSignature) {
  AnalysisFixture f;
  f.add("work", "types.vhd", kTypes);
  f.add("work", "p.vhd", R"(use work.types.all;
package p is
  alias no_signature is lit;
  alias no_match is lit [return bit];
  alias chosen is lit [return s1];
  constant c : e1 := chosen;
  constant chosen : e1 := x1;
end package;
)");
  const std::string no_match = diag(f.at("p.vhd", "lit [return bit]"),
                                    "Could not find declaration of 'lit' with given signature",
                                    "NoOverloadedWithSignature");
  EXPECT_EQ(f.analyze(),
            (Strings{
                diag(f.at("p.vhd", "lit;"), "Signature required for alias of subprogram and enum literals",
                     "SignatureRequired"),
                with_note(with_note(no_match, f.at("types.vhd", "lit"), "Found lit[return e1]"),
                          f.at("types.vhd", "lit", 1), "Found lit[return e2]"),
                // Declared: a second declaration of the name is a duplicate.
                with_note(diag(f.at("p.vhd", "chosen :"), "Duplicate declaration of 'chosen'", "Duplicate"),
                          f.at("p.vhd", "chosen is"), "Previously defined here"),
            }));
}

TEST(AliasDeclarations, RefuseWhatCannotBeAliasedAndSignaturesOfWhatIsNotOverloaded) {
  expect_cases({
      {"alias a is e1 [return e1];", "[return e1]", "Alias should only have a signature for subprograms and enum literals",
       "IllegalSignature"},
      {"alias a is vec [return e1];", "[return e1]",
       "Alias should only have a signature for subprograms and enum literals", "IllegalSignature"},
      // Libraries and design units go by the alias's name; they take no signature.
      {"alias a is work; constant c : e1 := a.types.x1;", "", "", ""},
      {"alias a is work.types; constant c : e1 := a.x1;", "", "", ""},
      {"alias a is work.types [return e1];", "[return e1]",
       "Alias should only have a signature for subprograms and enum literals", "IllegalSignature"},
      {"alias a is vec'length;", "vec'length", "Expression of type universal_integer cannot be aliased",
       "MismatchedKinds"},
      // A deferred constant declares nothing (`a` is free again) and says nothing.
      {"constant dc : integer; alias a is dc; constant a : integer := 1;", "dc",
       "Deferred constant 'dc' lacks corresponding full constant declaration in package body",
       "MissingDeferredDeclaration"},
      // The written subtype is analysed, not used: an unknown one is reported, the alias declared.
      {"alias a : missing_t is vec; constant c : bit_vector(0 to 3) := a;", "missing_t", "No declaration of 'missing_t'",
       "Unresolved"},
  });
}

TEST(AliasDeclarations, ReportEachBadTypeMarkOfASignature) {
  AnalysisFixture f;
  f.add("work", "types.vhd", kTypes);
  f.add("work", "p.vhd", R"(use work.types.all;
package p is
  alias a is lit [work.types.missing1, missing2 return e1];
end package;
)");
  EXPECT_EQ(f.analyze(), (Strings{
                             diag(f.at("p.vhd", "missing1"), "No declaration of 'missing1' within package 'types'", "Unresolved"),
                             diag(f.at("p.vhd", "missing2"), "No declaration of 'missing2'", "Unresolved"),
                         }));
}

// Subprograms and operators are chosen by the signature. An alias does not see itself, so
// aliases of themselves end without a loop, each in an undeclared name.
TEST(AliasDeclarations, NameSubprogramsBySignatureAndNeverThemselves) {
  AnalysisFixture f;
  f.add("work", "types.vhd", kTypes);
  f.add("work", "p.vhd", R"(use work.types.all;
package p is
  function f (x : integer) return integer;
  alias f2 is f [integer return integer];
  function "=" (l, r : e1) return bit;
  alias eq is "=" [e1, e1 return bit];
  function lit (x : integer) return e2;
  alias lit_f is lit [integer return e2];
  alias self is self;
  alias t1 is t2;
  alias t2 is t1;
end package;
)");
  EXPECT_EQ(f.analyze(), (Strings{
                             diag(f.at("p.vhd", "self;"), "No declaration of 'self'", "Unresolved"),
                             diag(f.at("p.vhd", "t2;"), "No declaration of 't2'", "Unresolved"),
                             diag(f.at("p.vhd", "t1;"), "No declaration of 't1'", "Unresolved"),
                         }));
}

}  // namespace
}  // namespace zevrik

/// @file group_test.cpp
/// @brief Group templates and groups: the template named, the class of each constituent,
/// and the attributes a group carries.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_helpers.h"

namespace zevrik {
namespace {

using analysis_test::AnalysisFixture;
using analysis_test::diag;
using Strings = std::vector<std::string>;

constexpr std::string_view kTypes = R"(package types is
  attribute num : integer;
  group pair is (signal, signal);
  function f return bit;
end package;
)";

void expect_cases(const std::vector<analysis_test::DeclarationCase>& cases) {
  analysis_test::expect_declaration_cases(kTypes, cases);
}

TEST(GroupDeclarations, NameTheirTemplateAndConstituentsOfItsClasses) {
  expect_cases({
      {"signal a, b : bit; group g : pair (a, b);", "", "", ""},
      // <> on the last entry takes any number of that class, none included.
      {"signal a, b, c : bit; group t is (signal <>); group g : t (a, b, c);", "", "", ""},
      {"constant k : integer := 0; signal a : bit; group t is (constant, signal <>); group g : t (k);", "", "", ""},
      {"signal a, b : bit; group g1 : pair (a, b); group t is (group); group g2 : t (g1);", "", "", ""},
      {"type st is ('0', '1'); group t is (literal, type); group g : t ('1', st);", "", "", ""},
      {"group t is (function); group g : t (f);", "", "", ""},
      {"signal a : bit; group g : work.types.pair (a, outer);", "outer", "No declaration of 'outer'", "Unresolved"},
      {"signal a : bit; group g : missing (a);", "missing", "No declaration of 'missing'", "Unresolved"},
      {"signal a : bit; group g : a (a);", "a (a)", "Expected group template, got signal 'a'", "MismatchedKinds"},
      {"signal a : bit; constant k : integer := 0; group g : pair (a, k);", "k);", "Constant 'k' is not of class signal",
       "MismatchedEntityClass"},
      {"group t is (procedure); group g : t (f);", "f);", "Function f[return BIT] is not of class procedure",
       "MismatchedEntityClass"},
  });
}

TEST(GroupDeclarations, CarryAttributes) {
  expect_cases({
      {"signal a, b : bit; group g : pair (a, b); attribute num of g : group is 1; constant c : integer := g'num;", "",
       "", ""},
      {"signal a, b : bit; group g : pair (a, b); attribute num of all : group is 1; constant c : integer := g'num;",
       "", "", ""},
      // A group of a missing template is still declared: its attributes are no further error.
      {"signal a : bit; group g : missing (a); attribute num of g : group is 1;", "missing",
       "No declaration of 'missing'", "Unresolved"},
      // No class names a template: group is let stand, any other class is not.
      {"group t is (signal); attribute num of t : group is 1;", "", "", ""},
      {"group t is (signal); attribute num of t : signal is 1;", "t : signal",
       "Group template 't' is not of class signal", "MismatchedEntityClass"},
      {"signal a, b : bit; group g : pair (a, b); attribute num of g : signal is 1;", "g : signal",
       "Group 'g' is not of class signal", "MismatchedEntityClass"},
  });
}

// Labels are declared before the declarative part, so a group can list the statements.
TEST(GroupDeclarations, ListLabelsOfTheStatementsBelow) {
  AnalysisFixture f;
  f.add("work", "e.vhd", R"(entity e is
  port (a : in bit; y : out bit);
end entity;
architecture rtl of e is
  group labels is (label <>);
  group path is (signal, signal);
  group steps : labels (drive, check);
  group through : path (a, y);
  attribute delay : integer;
  attribute delay of through : group is 2;
begin
  drive : process (a) is
    constant d : integer := through'delay;
  begin
    y <= a;
  end process;
  check : block is begin end block;
end architecture;
)");
  EXPECT_EQ(f.analyze(), Strings{});
}

}  // namespace
}  // namespace zevrik

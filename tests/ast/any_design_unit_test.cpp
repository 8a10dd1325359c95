/// @file any_design_unit_test.cpp
/// @brief Design-unit access and descriptions.
#include "ast/any_design_unit.h"

#include <gtest/gtest.h>

#include "builders.h"

namespace zevrik {
namespace {

using ast_builders::sym;

// The optional last argument is the name of the primary unit. An architecture appends it as "of
// 'top'" when given; a package body carries the same name as its package, so its text is the same
// with or without it.
TEST(DescribeDesignUnitTest, KindWordsAndNames) {
  const Symbol top = sym("top");
  const Symbol rtl = sym("rtl");
  EXPECT_EQ(describe_design_unit(PrimaryKind::Entity, top), "entity 'top'");
  EXPECT_EQ(describe_design_unit(PrimaryKind::Configuration, top), "configuration 'top'");
  EXPECT_EQ(describe_design_unit(PrimaryKind::Package, top), "package 'top'");
  EXPECT_EQ(describe_design_unit(PrimaryKind::PackageInstance, top), "package instance 'top'");
  EXPECT_EQ(describe_design_unit(PrimaryKind::Context, top), "context 'top'");
  EXPECT_EQ(describe_design_unit(SecondaryKind::Architecture, rtl), "architecture 'rtl'");
  EXPECT_EQ(describe_design_unit(SecondaryKind::Architecture, rtl, &top), "architecture 'rtl' of 'top'");
  EXPECT_EQ(describe_design_unit(SecondaryKind::PackageBody, top), "package body 'top'");
  EXPECT_EQ(describe_design_unit(SecondaryKind::PackageBody, top, &top), "package body 'top'");
}

// UnitKey::secondary takes the primary name first, so top and rtl come out as "'rtl' of 'top'".
// The library name work does not appear in the text.
TEST(DescribeDesignUnitTest, FromUnitId) {
  const Symbol work = sym("work");
  EXPECT_EQ(describe_design_unit(UnitId{work, SecondaryKind::Architecture, UnitKey::secondary(sym("top"), sym("rtl"))}),
            "architecture 'rtl' of 'top'");
  EXPECT_EQ(describe_design_unit(UnitId{work, PrimaryKind::Package, UnitKey::primary(sym("pkg"))}), "package 'pkg'");
}

// The call ends the process, so EXPECT_EXIT runs it in a child and checks both exit code 101 and
// the message on stderr.
TEST(DescribeDesignUnitDeathTest, PrimaryKindWithPrimaryNameIsAnInternalError) {
  const Symbol top = sym("top");
  EXPECT_EXIT(describe_design_unit(PrimaryKind::Entity, top, &top), testing::ExitedWithCode(101), "internal error");
}

// The token numbers are distinct so that mixed-up accessors show: the library clause covers 0 to
// 2, the entity 3 to 9 and its name sits at 4. The unit's span is that of the entity alone,
// without its context clause.
TEST(AnyDesignUnitTest, KindIdentAndContextClause) {
  EntityDeclaration entity;
  entity.ident = with_decl(Ident{sym("e"), 4});
  entity.context_clause.push_back(ContextItem(with_span(LibraryClause{{with_ref(Ident{sym("ieee"), 1})}}, TokenSpan(0, 2))));
  entity.span = TokenSpan(3, 9);
  AnyDesignUnit unit(std::move(entity));
  EXPECT_TRUE(unit.is_primary());
  EXPECT_EQ(unit.kind(), AnyKind(PrimaryKind::Entity));
  EXPECT_EQ(unit.ident().tree.token, 4u);
  // An assertion that stops the test, as the next lines dereference the pointer.
  ASSERT_NE(unit.context_clause(), nullptr);
  EXPECT_EQ(unit.context_clause()->size(), 1u);
  EXPECT_EQ(unit.context_clause()->front().span(), TokenSpan(0, 2));
  EXPECT_EQ(unit.span(), TokenSpan(3, 9));

  // A context declaration has no context clause to return, hence the null pointer that callers
  // must check for.
  ContextDeclaration context;
  context.ident = with_decl(Ident{sym("ctx"), 1});
  AnyDesignUnit context_unit(std::move(context));
  EXPECT_EQ(context_unit.kind(), AnyKind(PrimaryKind::Context));
  EXPECT_EQ(context_unit.context_clause(), nullptr);

  // No context item is added here, yet the clause is non-null: an empty clause is distinct from a
  // kind that has none. The declaration slot made by with_decl starts out unset.
  ArchitectureBody architecture;
  architecture.ident = with_decl(Ident{sym("rtl"), 1});
  AnyDesignUnit secondary(std::move(architecture));
  EXPECT_EQ(secondary.kind(), AnyKind(SecondaryKind::Architecture));
  EXPECT_FALSE(secondary.ident().decl.is_set());
  EXPECT_NE(secondary.context_clause(), nullptr);
}

}  // namespace
}  // namespace zevrik

/// @file design_test.cpp
/// @brief Selection from design units.
#include "named_entity/design.h"

#include <gtest/gtest.h>

#include "named_entity/entity_fixture.h"

namespace zevrik {
namespace {

using testing::EntityFixture;

// Checks which design units may stand before the dot of a selected name, and what is reported when
// the selection fails. A package and a package instance are searched by designator in their
// region, while an uninstantiated package and a package body are rejected as prefixes whatever the
// suffix. The fixture puts token i on line i, so the line of a diagnostic shows whether it points
// at the prefix or the suffix.
TEST(DesignTest, SelectedLooksOnlyIntoPackageRegions) {
  EntityFixture f;
  TypeEnt integer = f.integer();
  DiagnosticList ignored;
  Region declarations(RegionKind::PackageDeclaration);
  const AnyEnt& c = f.constant("c", integer, 2);
  declarations.add(c, ignored);
  const AnyEnt& pkg = f.package("p", declarations, 1);

  // The body declares more than the package shows.
  Region body_region = declarations;
  // The body works on a copy of the region, so "hidden" never reaches the package, and selecting
  // it there must fail.
  body_region.add(f.constant("hidden", integer, 12), ignored);
  const AnyEnt& body = f.make(f.id("p"), Design{Design::PackageBody{Visibility(), body_region}}, 10, nullptr,
                              Relation::declared_by(pkg));
  const AnyEnt& generic_pkg = f.make(f.id("gp"), Design{Design::UninstPackage{Visibility(), declarations}}, 20);
  const AnyEnt& instance = f.make(f.id("ip"), Design{Design::PackageInstance{declarations}}, 30);

  // The prefix spans token 4 and the suffix is token 5. The suffix "C" finds the constant "c".
  auto found = DesignEnt::from_any(pkg).selected(f.tokens(), TokenSpan(4, 4), WithToken<Designator>{f.id("C"), 5});
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value().as_single(), &c);
  EXPECT_TRUE(DesignEnt::from_any(instance).selected(f.tokens(), TokenSpan(4, 4), {f.id("c"), 5}).ok());

  struct Case {
    const AnyEnt* prefix;
    std::string suffix;
    std::string message;
    ErrorCode code;
    std::uint32_t line;
  };
  const Case cases[] = {
      {&pkg, "hidden", "No declaration of 'hidden' within package 'p'", ErrorCode::Unresolved, 5},
      {&generic_pkg, "c", "Uninstantiated package 'gp' may not be the prefix of a selected name",
       ErrorCode::MismatchedKinds, 4},
      {&body, "c", "Package body 'p' may not be the prefix of a selected name", ErrorCode::MismatchedKinds, 4},
  };
  for (const Case& k : cases) {
    auto result = DesignEnt::from_any(*k.prefix).selected(f.tokens(), TokenSpan(4, 4), {f.id(k.suffix), 5});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, k.message);
    EXPECT_EQ(result.error().code, k.code);
    EXPECT_EQ(result.error().pos.start().line, k.line);
  }
}

TEST(DesignDeathTest, DesignViewOfAnotherKind) {
  EntityFixture f;
  const AnyEnt& lib = f.make(f.id("lib"), AnyEntKind::Library{});
  // The conversion yields no optional to test, so callers must know the entity is a design unit
  // beforehand.
  EXPECT_EXIT(DesignEnt::from_any(lib), ::testing::ExitedWithCode(101), "Must be a design");
}

}  // namespace
}  // namespace zevrik

/// @file formal_region_test.cpp
/// @brief Interface classification, output signals, formal lookup and parameters.
#include "named_entity/formal_region.h"

#include <gtest/gtest.h>

#include "named_entity/entity_fixture.h"

namespace zevrik {
namespace {

using testing::EntityFixture;

// Checks how entities are classified as interface elements and how lists of formals are built,
// searched and split. Each test gets its own arena with an integer, an enumeration and a file
// type, and turns hand-made entities into interface or generic views, which are empty when the
// entity does not qualify. Those views then go into a formal region, whose lookups and conversions
// are compared with the entities put in.
class FormalRegionTest : public ::testing::Test {
 protected:
  // Must stay the first member, because the types below are allocated from it while the test
  // object is being built.
  EntityFixture f;
  TypeEnt integer = f.integer();
  TypeEnt bit = f.enumeration("BIT", {Designator::character('0'), Designator::character('1')});
  TypeEnt text = f.type("TEXT", Type{Type::File{}});
};

TEST_F(FormalRegionTest, InterfaceClassificationOfTheEntityItself) {
  const AnyEnt& port = f.port("p", bit, Mode::In, 1);
  // The alias denotes a port but is not itself an interface element, so the classification below
  // must come out empty.
  const AnyEnt& alias = f.make(f.id("a"), AnyEntKind::ObjectAlias{*ObjectEnt::from_any(port), bit});
  const AnyEnt& plain = f.signal("s", bit);
  const AnyEnt& file_param = f.make(f.id("fp"), AnyEntKind::InterfaceFile{text});
  const AnyEnt& type_generic = f.type("T", Type{Type::Interface{}}).ent();
  const AnyEnt& subprogram_generic =
      f.subprogram(f.id("g"), {}, integer, std::nullopt, Relation::none(), Overloaded::Variant::InterfaceSubprogram);
  const AnyEnt& package_generic = f.make(f.id("gp"), Design{Design::InterfacePackage{}});
  const AnyEnt& generic_constant = f.generic("n", integer, 2);

  EXPECT_EQ(InterfaceEnt::from_any(port)->kind(), InterfaceEnt::Kind::Object);
  EXPECT_FALSE(InterfaceEnt::from_any(alias).has_value());
  EXPECT_FALSE(InterfaceEnt::from_any(plain).has_value());
  EXPECT_EQ(InterfaceEnt::from_any(file_param)->kind(), InterfaceEnt::Kind::File);
  EXPECT_EQ(InterfaceEnt::from_any(type_generic)->kind(), InterfaceEnt::Kind::Type);
  EXPECT_EQ(InterfaceEnt::from_any(subprogram_generic)->kind(), InterfaceEnt::Kind::Subprogram);
  EXPECT_EQ(InterfaceEnt::from_any(package_generic)->kind(), InterfaceEnt::Kind::Package);

  EXPECT_EQ(GenericEnt::from_any(generic_constant)->kind(), GenericEnt::Kind::Object);
  // A port is an interface element but no generic, so the narrower view rejects what the wider one
  // accepts.
  EXPECT_FALSE(GenericEnt::from_any(port).has_value());
  // An alias of a type generic still counts as a type generic, unlike the object alias above,
  // which loses its interface role.
  EXPECT_EQ(GenericEnt::from_any(f.alias_type("TA", TypeEnt::create(type_generic)).ent())->kind(),
            GenericEnt::Kind::Type);
  EXPECT_EQ(InterfaceEnt::from_any(file_param)->type_mark(), text);
  // A type generic stands for a type and has no type mark of its own, whereas a file parameter
  // gives its file type.
  EXPECT_FALSE(InterfaceEnt::from_any(type_generic)->type_mark().has_value());
}

TEST_F(FormalRegionTest, OutputSignals) {
  struct Case {
    const AnyEnt* ent;
    bool output;
  };
  // Both class and mode matter: a signal of mode out or inout qualifies, a buffer port does not,
  // and neither does a variable of mode out.
  const Case cases[] = {
      {&f.port("o", bit, Mode::Out, 1), true},
      {&f.port("io", bit, Mode::InOut, 1), true},
      {&f.port("b", bit, Mode::Buffer, 1), false},
      {&f.port("i", bit, Mode::In, 1), false},
      {&f.param("s", bit, false, ObjectClass::Signal, Mode::InOut), true},
      {&f.param("v", bit, false, ObjectClass::Variable, Mode::Out), false},
      {&f.generic("g", bit, 1), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InterfaceEnt::from_any(*c.ent)->is_output_signal(), c.output) << c.ent->describe();
}

TEST_F(FormalRegionTest, LookupByDesignator) {
  FormalRegion formals(InterfaceListKind::Parameter);
  formals.add(f.param("a", integer));
  // Made by hand because param() takes only a name, and this formal is designated by an operator.
  const AnyEnt& op_param = f.make(Designator(Operator::Plus),
                                  Object{ObjectInterface::parameter(Mode::In), bit, false, ObjectClass::Constant});
  formals.add(op_param);

  auto found = formals.lookup(f.pos(3), Designator(Operator::Plus));
  ASSERT_TRUE(found.ok());
  // A lookup gives the zero-based position along with the formal: "a" was added first and has 0,
  // the operator 1.
  EXPECT_EQ(found.value().first, 1u);
  EXPECT_EQ(found.value().second.id(), op_param.id);
  EXPECT_EQ(formals.lookup(f.pos(3), f.id("A")).value().first, 0u);

  auto missing = formals.lookup(f.pos(3), f.id("x"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "No declaration of 'x'");
  EXPECT_EQ(missing.error().code, ErrorCode::Unresolved);
  // The error is placed at the position passed to the lookup, since a missing formal has none of
  // its own.
  EXPECT_EQ(missing.error().pos.start().line, 3u);
}

TEST_F(FormalRegionTest, IntoParametersKeepsTheNonParameters) {
  FormalRegion params(InterfaceListKind::Parameter);
  params.add(f.param("a", integer));
  // A parameter list comes back as the same kind of region with its elements kept. The call
  // consumes the region, so the result is read from the variant.
  auto same = std::move(params).into_parameters();
  ASSERT_TRUE(std::holds_alternative<FormalRegion>(same));
  EXPECT_EQ(std::get<FormalRegion>(same).size(), 1u);
  EXPECT_TRUE(std::get<FormalRegion>(same).objects_and_files_only());

  FormalRegion generics(InterfaceListKind::Generic);
  const AnyEnt& type_generic = f.type("T", Type{Type::Interface{}}).ent();
  generics.push(*InterfaceEnt::from_any(f.generic("n", integer, 1)));
  // Adding the constant keeps the property true; the type generic pushed next turns it false for
  // the whole list.
  EXPECT_TRUE(generics.objects_and_files_only());
  generics.push(*InterfaceEnt::from_any(type_generic));
  EXPECT_FALSE(generics.objects_and_files_only());
  // Building a region from a ready list of elements must reach the same answer as pushing them one
  // by one.
  EXPECT_FALSE(FormalRegion(InterfaceListKind::Generic, generics.elements()).objects_and_files_only());
  auto others = std::move(generics).into_parameters();
  ASSERT_TRUE(std::holds_alternative<std::vector<InterfaceEnt>>(others));
  // Only the elements that cannot be parameters are handed back: the type generic stays in the
  // list and the constant "n" is left out.
  EXPECT_EQ(std::get<std::vector<InterfaceEnt>>(others),
            (std::vector<InterfaceEnt>{*InterfaceEnt::from_any(type_generic)}));
}

TEST_F(FormalRegionTest, InvalidFormal) {
  InterfaceEnt port = *InterfaceEnt::from_any(f.port("p", bit, Mode::In, 6));
  // With a type given, the formal returns it unchanged, even though the port's own type is BIT.
  EXPECT_EQ(port.formal_type(integer).value(), integer);
  auto invalid = port.formal_type(std::nullopt);
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error().message, "Invalid formal");
  EXPECT_EQ(invalid.error().code, ErrorCode::InvalidFormal);
  EXPECT_EQ(invalid.error().pos.start().line, 6u);
}

using FormalRegionDeathTest = FormalRegionTest;

TEST_F(FormalRegionDeathTest, OnlyParametersMayBeAdded) {
  FormalRegion formals(InterfaceListKind::Parameter);
  const AnyEnt& plain = f.signal("s", bit);
  // A plain signal has no parameter interface, and adding it trips the assertion at once instead
  // of leaving a bad formal in the list.
  EXPECT_EXIT(formals.add(plain), ::testing::ExitedWithCode(101),
              "assertion failed: ParameterEnt::is_parameter\\(ent\\)");
  // A parameter from the fixture has no declaration line, so there is nowhere to place the
  // "Invalid formal" error and the process stops.
  InterfaceEnt no_pos = *InterfaceEnt::from_any(f.param("x", bit));
  EXPECT_EXIT(no_pos.formal_type(std::nullopt), ::testing::ExitedWithCode(101),
              "InterfaceEnt must have a declaration position");
}

}  // namespace
}  // namespace zevrik

/// @file types_test.cpp
/// @brief Base types, scalar and array queries, close relation, type sets and selection.
#include "named_entity/types.h"

#include <gtest/gtest.h>

#include "named_entity/entity_fixture.h"

namespace zevrik {
namespace {

using testing::EntityFixture;

// Small type graphs are built with the fixture, and the queries on them are compared with expected
// types, sets or error texts. The members cover scalars, their universal counterparts, and arrays
// that differ in element type or number of indexes, so that a case can vary one property at a
// time. They are initialised in the order written, and later ones use earlier ones, so NATURAL and
// CHARACTER must precede the arrays built from them.
class TypesTest : public ::testing::Test {
 protected:
  EntityFixture f;
  TypeEnt integer = f.integer();
  TypeEnt natural = f.subtype("NATURAL", integer);
  TypeEnt real = f.real();
  TypeEnt uint = f.universal(UniversalType::Integer);
  TypeEnt ureal = f.universal(UniversalType::Real);
  TypeEnt bit = f.enumeration("BIT", {Designator::character('0'), Designator::character('1')});
  TypeEnt character = f.enumeration("CHARACTER", {Designator::character('a')});
  TypeEnt string = f.array("STRING", {natural}, character);
  TypeEnt int_vector = f.array("INTEGER_VECTOR", {natural}, integer);
  TypeEnt nat_vector = f.array("NATURAL_VECTOR", {natural}, natural);
  TypeEnt matrix = f.array("MATRIX", {natural, natural}, character);
  TypeEnt time = f.type("TIME", Type{Type::Physical{}});
};

TEST_F(TypesTest, BaseTypeFollowsSubtypesAndAliases) {
  // The path is s2, a1, s1, INTEGER, so subtype and alias steps alternate and a single kind of
  // step would not reach the end.
  TypeEnt chain = f.subtype("s2", f.alias_type("a1", f.subtype("s1", integer)));
  EXPECT_EQ(chain.base_type(), integer);
  EXPECT_EQ(integer.base_type(), integer);
}

// A full declaration takes over its incomplete type's entity in place, after subtypes and
// aliases of it were made: they must answer for what it became.
TEST_F(TypesTest, BaseTypeFollowsAnIncompleteTypeCompletedLater) {
  const TypeEnt incomplete = f.type("t", Type{Type::Incomplete{}});
  const TypeEnt sub = f.subtype("s", incomplete);
  const TypeEnt alias = f.alias_type("a", sub);
  EXPECT_EQ(sub.base_type(), incomplete);
  // The update turns t into a subtype of NATURAL while keeping its entity, as the address check
  // confirms. The subtype and alias made earlier refer to that entity, so their base type has to
  // be worked out anew: it was t before and is INTEGER now. An answer remembered from creation
  // would still be t.
  const AnyEnt& completed = f.arena.update(incomplete.id(), incomplete->designator, nullptr, Relation::none(),
                                           Type{Type::Subtype{natural}}, std::nullopt, TokenSpan(), f.source());
  ASSERT_EQ(&completed, &incomplete.ent());
  EXPECT_EQ(sub.base_type(), integer);
  EXPECT_EQ(alias.base_type(), integer);
}

TEST_F(TypesTest, ProtectedBodyLeadsToItsDeclaration) {
  TypeEnt decl = f.type("prot_t", Type{Type::Protected{Region(), false}}, 1);
  TypeEnt body = f.type("prot_t", Type{Type::Protected{Region(), true}}, 5, Relation::declared_by(decl.ent()));
  // The body finds its declaration through the declared-by relation. An alias of the body takes
  // one step more and ends at the same declaration.
  EXPECT_EQ(body.base_type(), decl);
  EXPECT_EQ(f.alias_type("pa", body).base_type(), decl);
}

TEST_F(TypesTest, ScalarStringLikeAndNumericQueries) {
  TypeEnt ptr = f.access("ptr", integer);
  struct Case {
    TypeEnt type;
    bool scalar;
    bool string_like;
    bool integer_like;
    bool real_like;
  };
  // Several queries look at the type itself and not at its base: NATURAL is not integer-like and a
  // subtype of STRING is not string-like, though both bases are. MATRIX fails for its second index
  // and INTEGER_VECTOR for its element type.
  const Case cases[] = {
      {integer, true, false, true, false},
      {natural, true, false, false, false},
      {uint, true, false, true, false},
      {ureal, true, false, false, true},
      {real, true, false, false, true},
      {bit, true, false, false, false},
      {f.subtype("b2", bit), true, false, false, false},
      {time, true, false, false, false},
      {ptr, false, false, false, false},
      {string, false, true, false, false},
      {f.subtype("s", string), false, false, false, false},
      {matrix, false, false, false, false},
      {int_vector, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Names the type in each failure message, since the checks below share their lines between the
    // rows.
    SCOPED_TRACE(c.type.describe());
    EXPECT_EQ(c.type.is_scalar(), c.scalar);
    EXPECT_EQ(c.type.is_string_like(), c.string_like);
    EXPECT_EQ(c.type.is_universal_or_integer(), c.integer_like);
    EXPECT_EQ(c.type.is_universal_or_real(), c.real_like);
  }
}

TEST_F(TypesTest, ArrayQueriesLookThroughAccessTypes) {
  TypeEnt ptr = f.access("string_ptr", string);
  auto through_access = ptr.array_type();
  ASSERT_TRUE(through_access.has_value());
  // The pair holds the index list and the element type, here one index and CHARACTER, both taken
  // from the string the pointer designates.
  EXPECT_EQ(through_access->first->size(), 1u);
  EXPECT_EQ(through_access->second, character);
  EXPECT_EQ(ptr.array_of(), string);
  EXPECT_EQ(ptr.accessed_type(), string);

  TypeEnt sub = f.subtype("word", string);
  // A subtype of an array is returned as itself and is not reduced to STRING, so the caller keeps
  // the more specific type.
  EXPECT_EQ(sub.array_of(), sub);
  EXPECT_FALSE(integer.array_type().has_value());
  EXPECT_FALSE(integer.array_of().has_value());
  EXPECT_FALSE(integer.accessed_type().has_value());
}

TEST_F(TypesTest, CloselyRelatedTypes) {
  TypeEnt rec = f.type("rec_t", Type{Type::Record{}});
  struct Case {
    TypeEnt a;
    TypeEnt b;
    bool related;
  };
  // Numeric types relate to one another, and a type relates to itself. Arrays need the same number
  // of indexes and related elements: INTEGER and NATURAL elements pass, STRING and MATRIX differ
  // in indexes, and STRING and INTEGER_VECTOR differ in elements.
  const Case cases[] = {
      {integer, real, true},       {ureal, integer, true},   {integer, integer, true}, {int_vector, nat_vector, true},
      {string, matrix, false},     {int_vector, rec, false}, {rec, rec, true},         {bit, integer, false},
      {string, int_vector, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.is_closely_related(c.b), c.related) << c.a.describe() << " / " << c.b.describe();
  }
}

TEST_F(TypesTest, SetOperations) {
  TypeSet set{uint, bit};
  // The universal integer in the set matches INTEGER, and the result holds the concrete type. With
  // the roles reversed below, the concrete INTEGER is again what remains, and REAL is left out.
  EXPECT_EQ(common_types_with(set, integer), (TypeSet{integer}));
  EXPECT_EQ(common_types_with(TypeSet{integer, real}, uint), (TypeSet{integer}));
  EXPECT_TRUE(any_integer_type(set));
  EXPECT_FALSE(any_real_type(set));
  // NATURAL and INTEGER collapse into one base type, the array is dropped, and the universal
  // integer stays an entry of its own.
  EXPECT_EQ(scalar_types(TypeSet{natural, integer, string, uint}), (TypeSet{integer, uint}));
  EXPECT_TRUE(uint.accepts_universal(integer));
  EXPECT_FALSE(uint.accepts_universal(real));
  // Acceptance runs one way, from the universal type to the concrete one.
  EXPECT_FALSE(integer.accepts_universal(uint));
}

TEST_F(TypesTest, RemainingElementTypes) {
  const AnyEnt& a = f.make(f.id("a"), AnyEntKind::ElementDeclaration{natural});
  const AnyEnt& b = f.make(f.id("b"), AnyEntKind::ElementDeclaration{bit});
  OrderedMap<EntityId, int> associated;
  associated.insert_or_assign(b.id, 0);
  // Only b has been associated, so a is left over, and its NATURAL is reported as INTEGER.
  EXPECT_EQ(remaining_element_types({&a, &b}, associated), (TypeSet{integer}));
  EXPECT_TRUE(contains_type(associated, b));
}

TEST_F(TypesTest, SelectedFindsRecordElementsAndProtectedMethods) {
  const AnyEnt& data = f.make(f.id("data"), AnyEntKind::ElementDeclaration{bit}, 2);
  TypeEnt rec = f.type("rec_t", Type{Type::Record{{&data}}});
  TypeEnt ptr = f.access("rec_ptr", f.subtype("rec_s", rec));
  // The suffix is spelled in upper case and the element in lower case, so the match relies on
  // names ignoring case. The prefix is reached through an access type and then a subtype before
  // the record is found.
  WithToken<Designator> data_suffix{f.id("DATA"), 7};
  auto element = ptr.selected(f.tokens(), TokenSpan(5, 6), data_suffix);
  ASSERT_TRUE(element.ok());
  EXPECT_EQ(std::get<const AnyEnt*>(element.value()), &data);

  Region methods;
  DiagnosticList ignored;
  const AnyEnt& get = f.function("get", {}, integer, 3);
  const AnyEnt& count = f.signal("count", integer, 4);
  methods.add(get, ignored);
  methods.add(count, ignored);
  TypeEnt decl = f.type("prot_t", Type{Type::Protected{Region(), false}}, 1);
  TypeEnt body = f.type("prot_t", Type{Type::Protected{methods, true}}, 8, Relation::declared_by(decl.ent()));
  auto method = body.selected(f.tokens(), TokenSpan(5, 6), WithToken<Designator>{f.id("get"), 7});
  ASSERT_TRUE(method.ok());
  // A method comes back as an overloaded name, as the caller still has to pick among overloads,
  // whereas a record element comes back as a single entity.
  EXPECT_EQ(std::get<OverloadedName>(method.value()).first().ent().id, get.id);
}

TEST_F(TypesTest, SelectedDiagnostics) {
  TypeEnt rec = f.type("rec_t", Type{Type::Record{}});
  Region methods;
  DiagnosticList ignored;
  methods.add(f.signal("count", integer, 4), ignored);
  TypeEnt prot = f.type("prot_t", Type{Type::Protected{methods, true}});
  TypeEnt incomplete = f.type("later_t", Type{Type::Incomplete{}});
  WithToken<Designator> x{f.id("x"), 7};
  WithToken<Designator> count{f.id("count"), 7};
  struct Case {
    TypeEnt prefix;
    // Points at one of the two suffixes above, which live until the end of the test and so outlast
    // the table.
    const WithToken<Designator>* suffix;
    std::string message;
    ErrorCode code;
    std::uint32_t line;
  };
  const Case cases[] = {
      {rec, &x, "No declaration of 'x' within record type 'rec_t'", ErrorCode::Unresolved, 7},
      {integer, &x, "Integer type 'INTEGER' may not be the prefix of a selected name", ErrorCode::MismatchedKinds, 5},
      {f.subtype("sub", string), &x, "Array type 'STRING' may not be the prefix of a selected name",
       ErrorCode::MismatchedKinds, 5},
      {uint, &x, "Type universal_integer may not be the prefix of a selected name", ErrorCode::MismatchedKinds, 5},
      {prot, &x, "No declaration of 'x' within protected type 'prot_t'", ErrorCode::Unresolved, 7},
      {prot, &count, "Protected type selection must be a method, got signal 'count'", ErrorCode::MismatchedKinds, 7},
      {incomplete, &x, "Cannot select incomplete type before full type definition", ErrorCode::MismatchedKinds, 5},
  };
  for (const Case& c : cases) {
    auto result = c.prefix.selected(f.tokens(), TokenSpan(5, 6), *c.suffix);
    // This has to stop the test on failure, because the lines below read the error, which a
    // successful result does not have.
    ASSERT_FALSE(result.ok()) << c.message;
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(result.error().pos.start().line, c.line) << c.message;
  }
}

using TypesDeathTest = TypesTest;

TEST_F(TypesDeathTest, ViewOfAnotherKindIsAnInternalError) {
  // A library entity is no type, so making a type view of it must end the process with code 101
  // and not return an unusable view. The signal passed as a record element below is treated the
  // same way.
  const AnyEnt& lib = f.make(f.id("lib"), AnyEntKind::Library{});
  EXPECT_EXIT(TypeEnt::create(lib), ::testing::ExitedWithCode(101), "Must be a type");
  const AnyEnt& not_element = f.signal("s", integer);
  EXPECT_EXIT(remaining_element_types({&not_element}, OrderedMap<EntityId, int>()), ::testing::ExitedWithCode(101),
              "Record element must be an element declaration");
}

}  // namespace
}  // namespace zevrik

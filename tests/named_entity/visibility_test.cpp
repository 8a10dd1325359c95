/// @file visibility_test.cpp
/// @brief Candidates, conflicts and their notes, implicit operations and type aliases.
#include "named_entity/visibility.h"

#include <gtest/gtest.h>

#include "named_entity/entity_fixture.h"

namespace zevrik {
namespace {

using testing::EntityFixture;
using testing::related_lines;
using Notes = std::vector<std::pair<std::uint32_t, std::string>>;

// Fixture for the lookup tests. The order of the fields matters: `integer` and `bit` are built by
// calls on `f`, and members are initialised in declaration order, so `f` has to stay first.
class VisibilityTest : public ::testing::Test {
 protected:
  EntityFixture f;
  TypeEnt integer = f.integer();
  TypeEnt bit = f.enumeration("BIT", {});
  // Takes whatever `Region::add` reports while a region is filled. The tests never read it, so a
  // complaint about a badly chosen set of entities would not show up here.
  DiagnosticList ignored;

  // Takes pointers because an initializer list cannot hold references. Each one is dereferenced
  // unchecked, so null is not allowed.
  Region region_of(std::initializer_list<const AnyEnt*> ents) {
    Region region(RegionKind::PackageDeclaration);
    for (const AnyEnt* e : ents) region.add(*e, ignored);
    return region;
  }
  // Runs the two lookup steps: `lookup_into` gathers candidates, then the static `resolve`
  // consumes them by move. Candidates start empty on each call, so one visibility can be asked for
  // several names. A conflict arrives as the error, while finding nothing is a success holding an
  // empty optional.
  Result<std::optional<NamedEntities>, VisibilityConflict> resolve(const Visibility& visibility,
                                                                   const Designator& designator) {
    VisibilityCandidates candidates;
    visibility.lookup_into(designator, candidates);
    return Visibility::resolve(std::move(candidates), designator);
  }
};

TEST_F(VisibilityTest, ConflictingConstantsListUseClausesInLineOrder) {
  // The last argument is the declaration line, which returns in the "declared here" notes as 2 and
  // 5.
  const AnyEnt& c1 = f.constant("c", integer, 2);
  const AnyEnt& c2 = f.constant("c", integer, 5);
  Region pkg1 = region_of({&c1});
  Region pkg2 = region_of({&c2});
  Visibility visibility;
  // The later use clause is met first; the notes still follow the lines of the use clauses.
  visibility.make_all_potentially_visible(f.pos(20), pkg2);
  visibility.make_all_potentially_visible(f.pos(10), pkg1);

  auto result = resolve(visibility, f.id("c"));
  ASSERT_FALSE(result.ok());
  Diagnostic d = Visibility::conflict_error(result.error(), f.tokens(), TokenSpan(30, 31));
  EXPECT_EQ(d.message, "Name 'c' is hidden by conflicting use clause");
  EXPECT_EQ(d.code, ErrorCode::ConflictingUseClause);
  EXPECT_EQ(d.pos.start().line, 30u);
  EXPECT_EQ(d.pos.end().line, 31u);
  EXPECT_EQ(related_lines(d), (Notes{{10, "Conflicting name 'c' made visible here"},
                                     {2, "Conflicting name 'c' declared here"},
                                     {20, "Conflicting name 'c' made visible here"},
                                     {5, "Conflicting name 'c' declared here"}}));
}

TEST_F(VisibilityTest, ContextReferenceShowsTheWholeChain) {
  const AnyEnt& c1 = f.constant("c", integer, 2);
  const AnyEnt& c2 = f.constant("c", integer, 5);
  Region pkg1 = region_of({&c1});
  Visibility context;
  context.make_all_potentially_visible(f.pos(30), pkg1);
  Visibility unit;
  unit.make_potentially_visible(f.pos(50), c2.designator, c2);
  // `c1` reaches the unit in two steps, through the context reference at 40 and the use clause at
  // 30 inside that context. Its notes run from the outermost step inwards, 40, 30, then
  // declaration 2. `c2` was made visible directly, so it has just 50 and 5.
  unit.add_context_visibility(f.pos(40), context);

  auto result = resolve(unit, f.id("c"));
  ASSERT_FALSE(result.ok());
  Diagnostic d = Visibility::conflict_error(result.error(), f.tokens(), TokenSpan(60, 60));
  EXPECT_EQ(related_lines(d), (Notes{{40, "Conflicting name 'c' made visible here"},
                                     {30, "Conflicting name 'c' made visible here"},
                                     {2, "Conflicting name 'c' declared here"},
                                     {50, "Conflicting name 'c' made visible here"},
                                     {5, "Conflicting name 'c' declared here"}}));
}

TEST_F(VisibilityTest, OneEntityReachedTwiceIsOneCandidate) {
  const AnyEnt& c = f.constant("c", integer, 2);
  Region pkg = region_of({&c});
  Visibility visibility;
  visibility.make_potentially_visible(f.pos(10), c.designator, c);
  visibility.make_all_potentially_visible(f.pos(11), pkg);
  // An object alias of it counts as the same entity.
  const AnyEnt& alias = f.make(f.id("c"), AnyEntKind::ObjectAlias{*ObjectEnt::from_any(c), integer}, 4);
  visibility.make_potentially_visible(f.pos(12), alias.designator, alias);
  auto result = resolve(visibility, f.id("c"));
  ASSERT_TRUE(result.ok());
  ASSERT_TRUE(result.value().has_value());
  // The address is compared, so the test also fixes which of the entities is returned: the
  // constant itself and not its alias.
  EXPECT_EQ(result.value()->as_single(), &c);
}

TEST_F(VisibilityTest, OverloadedCandidatesCombine) {
  const AnyEnt& f_int = f.function("f", {&f.param("a", integer)}, integer, 1);
  const AnyEnt& f_bit = f.function("f", {&f.param("a", bit)}, integer, 2);
  // Differs from `f_int` in the parameter name alone. Overloads are told apart by signature, so
  // these two share a key while `f_bit` has its own.
  const AnyEnt& f_int_again = f.function("f", {&f.param("b", integer)}, integer, 3);
  const AnyEnt& constant = f.constant("f", integer, 4);

  Region bits = region_of({&f_bit});
  Region ints = region_of({&f_int});
  Visibility two;
  two.make_all_potentially_visible(f.pos(10), ints);
  two.make_all_potentially_visible(f.pos(11), bits);
  auto set = resolve(two, f.id("f"));
  ASSERT_TRUE(set.ok() && set.value()->as_overloaded());
  EXPECT_EQ(set.value()->as_overloaded()->size(), 2u);

  // Two functions with equal signatures, made visible by name, are neither a conflict nor two
  // overloads: the set has one member.
  Visibility same_key;
  same_key.make_potentially_visible(f.pos(10), f_int.designator, f_int);
  same_key.make_potentially_visible(f.pos(11), f_int_again.designator, f_int_again);
  auto one = resolve(same_key, f.id("f"));
  ASSERT_TRUE(one.ok() && one.value()->as_overloaded());
  EXPECT_EQ(one.value()->as_overloaded()->size(), 1u);

  // Homographs of two used regions, filed under the keys the regions gave them: the later
  // one stays, in the earlier one's place.
  Region ints_again = region_of({&f_int_again});
  Visibility regions_same_key;
  regions_same_key.make_all_potentially_visible(f.pos(10), ints);
  regions_same_key.make_all_potentially_visible(f.pos(11), bits);
  regions_same_key.make_all_potentially_visible(f.pos(12), ints_again);
  auto kept = resolve(regions_same_key, f.id("f"));
  ASSERT_TRUE(kept.ok() && kept.value()->as_overloaded());
  // The ids are compared in order because the size alone would be 2 whichever homograph stayed.
  // `f_int` takes the first place, `f_bit` the second, and `f_int_again` then replaces the first.
  std::vector<EntityId> members;
  for (OverloadedEnt member : kept.value()->as_overloaded()->entities()) members.push_back(member.id());
  EXPECT_EQ(members, (std::vector<EntityId>{f_int_again.id, f_bit.id}));

  // A constant cannot join an overload set, so a function and a constant of one name are a
  // conflict.
  Visibility mixed;
  mixed.make_potentially_visible(f.pos(10), f_int.designator, f_int);
  mixed.make_potentially_visible(f.pos(11), constant.designator, constant);
  EXPECT_FALSE(resolve(mixed, f.id("f")).ok());
}

TEST_F(VisibilityTest, TypesBringTheirImplicitOperations) {
  TypeEnt t = f.type("t", Type{Type::Integer{}}, 1);
  const AnyEnt& eq = f.implicit_op(Operator::EQ, {&f.param("l", t), &f.param("r", t)}, bit, t.ent());
  // Ties the operator to the type. Below, only the type is made visible, so "=" can be found only
  // if making a type visible brings its implicit operations along.
  f.arena.add_implicit(t.id(), eq);
  TypeEnt alias = f.alias_type("t2", t);

  Visibility by_name;
  by_name.make_potentially_visible(f.pos(10), t.designator(), t.ent());
  auto op = resolve(by_name, Designator(Operator::EQ));
  ASSERT_TRUE(op.ok() && op.value().has_value());
  EXPECT_EQ(op.value()->as_unique(), &eq);

  // Through an alias the operations of the aliased type come along.
  Visibility by_alias;
  by_alias.make_potentially_visible(f.pos(10), alias.designator(), alias.ent());
  ASSERT_TRUE(resolve(by_alias, Designator(Operator::EQ)).value().has_value());
  // The alias name still resolves to the alias entity and not to the type behind it, even though
  // the operations come from that type.
  EXPECT_EQ(resolve(by_alias, f.id("t2")).value()->as_single(), &alias.ent());
}

TEST_F(VisibilityTest, TypeAliasIsPreferredOverTheTypeItNames) {
  TypeEnt t = f.type("t", Type{Type::Integer{}}, 1);
  const AnyEnt& alias = f.make(f.id("t"), Type{Type::Alias{t}}, 2);
  // Both orders are tried because the preference must not depend on which use clause is met first.
  for (bool alias_first : {false, true}) {
    Visibility visibility;
    // Both arms of the conditional are lvalues, so `first` and `second` refer to the original
    // entities and the address comparison below is meaningful.
    const AnyEnt& first = alias_first ? alias : t.ent();
    const AnyEnt& second = alias_first ? t.ent() : alias;
    visibility.make_potentially_visible(f.pos(10), first.designator, first);
    visibility.make_potentially_visible(f.pos(11), second.designator, second);
    auto result = resolve(visibility, f.id("t"));
    ASSERT_TRUE(result.ok() && result.value().has_value());
    EXPECT_EQ(result.value()->as_single(), &alias) << "alias first: " << alias_first;
  }
}

// An unknown name is not an error at this level, so callers have to test the optional as well as
// `ok()`.
TEST_F(VisibilityTest, EmptyVisibilityResolvesToNothing) {
  Visibility visibility;
  auto result = resolve(visibility, f.id("anything"));
  ASSERT_TRUE(result.ok());
  EXPECT_FALSE(result.value().has_value());
}

}  // namespace
}  // namespace zevrik

/// @file overloaded_test.cpp
/// @brief Signature keys, signatures, candidate queries and overloaded sets.
#include "named_entity/overloaded.h"

#include <gtest/gtest.h>

#include "named_entity/entity_fixture.h"

namespace zevrik {
namespace {

using testing::EntityFixture;

// The tests build small entity graphs with the fixture and check how overloaded subprograms are
// told apart, queried and grouped. Each test gets a fresh fixture, so ids and arena contents never
// carry over from one to the next. NATURAL and POSITIVE share the base type INTEGER, while BIT and
// BOOLEAN are base types of their own; the expected keys and type sets rest on that difference.
// Members are initialised in the order written, so the entity fixture has to stay first and
// INTEGER has to stay ahead of its two subtypes.
class OverloadedTest : public ::testing::Test {
 protected:
  EntityFixture f;
  TypeEnt integer = f.integer();
  TypeEnt natural = f.subtype("NATURAL", integer);
  TypeEnt positive = f.subtype("POSITIVE", integer);
  TypeEnt bit = f.enumeration("BIT", {Designator::character('0'), Designator::character('1')});
  TypeEnt boolean = f.enumeration("BOOLEAN", {});
};

// The first two functions differ in parameter name, parameter subtype and return subtype, yet both
// reduce to one INTEGER formal returning INTEGER. The remaining ones change the return base type
// or the generic flag, and each of those changes must give another key.
TEST_F(OverloadedTest, SignatureKeysCompareBaseTypes) {
  const AnyEnt& f_nat = f.function("f", {&f.param("a", natural)}, natural);
  const AnyEnt& f_pos = f.function("f", {&f.param("b", positive)}, integer);
  const AnyEnt& f_bool = f.function("f", {&f.param("a", natural)}, boolean);
  const AnyEnt& generic = f.subprogram(f.id("f"), {&f.param("a", natural)}, natural, std::nullopt, Relation::none(),
                                       Overloaded::Variant::UninstSubprogramDecl);
  const AnyEnt& generic_body = f.subprogram(f.id("f"), {&f.param("a", natural)}, natural, std::nullopt,
                                            Relation::none(), Overloaded::Variant::UninstSubprogram);
  auto key = [](const AnyEnt& e) { return OverloadedEnt::create(e).signature_key(); };

  EXPECT_EQ(key(f_nat), key(f_pos));
  EXPECT_EQ(fnv_hash(key(f_nat)), fnv_hash(key(f_pos)));
  EXPECT_NE(key(f_nat), key(f_bool));
  EXPECT_NE(key(f_nat), key(generic));
  // The declaration and the body variant both set the uninstantiated flag, so a generic body
  // yields the key under which its declaration is found.
  EXPECT_EQ(key(generic), key(generic_body));
  EXPECT_EQ(key(f_nat), (SignatureKey{false, {integer.id()}, integer.id()}));
  EXPECT_EQ(key(f_nat).return_type(), integer.id());

  // An alias of a generic subprogram is no generic subprogram itself.
  const AnyEnt& alias = f.make(f.id("g"), Overloaded{Overloaded::Alias{OverloadedEnt::create(generic)}});
  EXPECT_FALSE(key(alias).uninstantiated());
  // A key holds base type ids and no names, which is why describing it takes the arena and prints
  // INTEGER. The signature keeps the declared subtypes and prints NATURAL for the same function.
  EXPECT_EQ(describe_signature_key(key(f_nat), f.arena), "[INTEGER return INTEGER]");
  EXPECT_EQ(OverloadedEnt::create(f_nat).signature().describe(), "[NATURAL return NATURAL]");
}

// T is mapped to NATURAL, but a key may hold base types only, so both the formal and the return
// type become INTEGER. BIT has no entry in the mapping and passes through unchanged.
TEST_F(OverloadedTest, MapTypesReplacesGenericTypesByActualBaseTypes) {
  TypeEnt generic_t = f.type("T", Type{Type::Interface{}});
  const AnyEnt& fn = f.function("f", {&f.param("a", generic_t), &f.param("b", bit)}, generic_t);
  std::unordered_map<EntityId, TypeEnt, FnvHash> mapping{{generic_t.id(), natural}};
  SignatureKey mapped = map_types(OverloadedEnt::create(fn).signature_key(), mapping);
  EXPECT_EQ(mapped, (SignatureKey{false, {integer.id(), bit.id()}, integer.id()}));
  EXPECT_EQ(mapped.return_type(), integer.id());
}

// Formal positions count from zero: position 1 is the BIT parameter, and position 2 is past the
// end, which yields an empty optional instead of failing.
TEST_F(OverloadedTest, FormalsAndSingleActualCalls) {
  const AnyEnt& with_default = f.function("f", {&f.param("x", integer), &f.param("y", bit, true)}, integer);
  const AnyEnt& without = f.function("f", {&f.param("x", integer), &f.param("y", bit)}, integer);
  OverloadedEnt ov = OverloadedEnt::create(without);
  EXPECT_EQ(ov.formal_type_at(1), bit);
  EXPECT_FALSE(ov.formal_type_at(2).has_value());
  EXPECT_TRUE(ov.is_function());
  EXPECT_FALSE(ov.is_procedure());

  // One actual suffices when it fits the first formal and the others have defaults. A NATURAL fits
  // INTEGER through its base type; without a default for y the call is incomplete, a BIT does not
  // fit x, and a function without formals has no place for the actual.
  EXPECT_TRUE(OverloadedEnt::create(with_default).signature().can_be_called_with_one_actual(natural));
  EXPECT_FALSE(ov.signature().can_be_called_with_one_actual(natural));
  EXPECT_FALSE(OverloadedEnt::create(with_default).signature().can_be_called_with_one_actual(bit));
  EXPECT_FALSE(OverloadedEnt::create(f.function("g", {}, integer)).signature().can_be_called_with_one_actual(integer));
}

TEST_F(OverloadedTest, QueriesOverGroupsOfCandidates) {
  OverloadedEnt unary = OverloadedEnt::create(f.function("h", {&f.param("a", natural)}, natural));
  OverloadedEnt binary = OverloadedEnt::create(f.function("h", {&f.param("a", bit), &f.param("b", bit)}, boolean));
  OverloadedEnt proc = OverloadedEnt::create(f.subprogram(f.id("h"), {&f.param("a", bit)}, std::nullopt));
  OverloadedEnt alias = OverloadedEnt::create(f.make(f.id("h2"), Overloaded{Overloaded::Alias{binary}}));

  // The alias answers with the BOOLEAN of the function it stands for, and the NATURAL result of
  // the unary function is reported as its base type INTEGER.
  EXPECT_EQ(return_types_of({unary, alias}), (TypeSet{integer, boolean}));
  // This variant skips the procedure, whereas return_types_of ends the process when it meets one.
  EXPECT_EQ(return_types_of_functions({unary, proc}), (TypeSet{integer}));
  // Three candidates give two types, since the binary function and the procedure both start with
  // BIT.
  EXPECT_EQ(first_formal_types_of({unary, binary, proc}), (TypeSet{integer, bit}));
  // Arity is read through the alias, which counts two formals like its target. The procedure has
  // one formal, and even a search for arity 1 passes it over because it returns nothing.
  EXPECT_EQ(find_function_with_arity({proc, alias, unary}, 2), alias);
  EXPECT_EQ(find_function_with_arity({proc, unary}, 1), unary);
  EXPECT_FALSE(find_function_with_arity({proc}, 1).has_value());
  OverloadedName set = OverloadedName::create({unary, binary});
  EXPECT_EQ(return_types_of(set), (TypeSet{integer, boolean}));
}

TEST_F(OverloadedTest, SetUniqueReferenceOnlyForOneEntity) {
  const AnyEnt& one = f.function("h", {}, natural);
  const AnyEnt& two = f.function("h", {&f.param("a", bit)}, natural);
  const AnyEnt& sig = f.signal("s", bit);
  Reference reference;
  set_unique_reference(reference,
                       NamedEntities(OverloadedName::create({OverloadedEnt::create(one), OverloadedEnt::create(two)})));
  // Two candidates leave the choice open, so the reference stays unset. A set holding a single
  // function counts as unique, just as a plain signal does, and a later unique result overwrites
  // the earlier one.
  EXPECT_FALSE(reference.is_set());
  set_unique_reference(reference, NamedEntities::create(one));
  EXPECT_EQ(reference.get(), one.id);
  set_unique_reference(reference, NamedEntities::create(sig));
  EXPECT_EQ(reference.get(), sig.id);
}

// The last argument is the source line: a is on 9, b on 4, d on 1 and c has none. b and c share a
// key, as they differ in parameter name alone.
TEST_F(OverloadedTest, OverloadedNameOrderAndMerge) {
  OverloadedEnt a = OverloadedEnt::create(f.function("h", {}, natural, 9));
  OverloadedEnt b = OverloadedEnt::create(f.function("h", {&f.param("x", bit)}, natural, 4));
  OverloadedEnt c = OverloadedEnt::create(f.function("h", {&f.param("y", bit)}, natural));
  OverloadedEnt d = OverloadedEnt::create(f.function("h", {&f.param("x", bit), &f.param("y", bit)}, natural, 1));
  OverloadedName inner = OverloadedName::create({a, b});
  EXPECT_EQ(inner.first(), a);
  // Within create the later entry with an equal key wins, so c displaces b. Merge below does the
  // reverse and keeps the entry already present.
  EXPECT_EQ(OverloadedName::create({b, c}).size(), 1u);
  EXPECT_EQ(OverloadedName::create({b, c}).first(), c);

  OverloadedName merged = OverloadedName::merge(inner, OverloadedName::create({c, d}));
  EXPECT_EQ(merged.entities(), (std::vector<OverloadedEnt>{a, b, d}));
  // Sorting goes by source line, 1, 4, 9, and not by insertion order. An entity without a position
  // comes ahead of those that have one.
  EXPECT_EQ(merged.sorted(), (std::vector<OverloadedEnt>{d, b, a}));
  EXPECT_EQ(OverloadedName::create({c, a}).sorted(), (std::vector<OverloadedEnt>{c, a}));
  EXPECT_EQ(merged.get(b.signature_key()), b);
  EXPECT_FALSE(merged.as_unique().has_value());
  EXPECT_EQ(OverloadedName::single(a).as_unique(), a);
}

TEST_F(OverloadedTest, CopiesOfAnOverloadedNameShareItsMapUntilOneChanges) {
  OverloadedEnt a = OverloadedEnt::create(f.function("h", {}, natural));
  OverloadedEnt b = OverloadedEnt::create(f.function("h", {&f.param("x", bit)}, natural));
  OverloadedName original = OverloadedName::single(a);
  OverloadedName copy = original;
  OverloadedName assigned = OverloadedName::single(b);
  assigned = copy;
  EXPECT_EQ(copy.identity(), original.identity());
  EXPECT_EQ(assigned.identity(), original.identity());

  // Inserting into a shared map first gives this holder its own copy, so the identity changes here
  // and the two other holders still list a alone.
  copy.insert(b);
  EXPECT_NE(copy.identity(), original.identity());
  EXPECT_EQ(copy.entities(), (std::vector<OverloadedEnt>{a, b}));
  EXPECT_EQ(original.entities(), (std::vector<OverloadedEnt>{a}));
  EXPECT_EQ(assigned.entities(), (std::vector<OverloadedEnt>{a}));

  // The last holder changes its map in place; a set moved from takes a new one.
  const void* before = copy.identity();
  // After the split above, copy is the sole holder of its map, so inserting again keeps the
  // identity. The key of a is already present, which means the set does not grow either.
  copy.insert(a);
  EXPECT_EQ(copy.identity(), before);
  OverloadedName moved = std::move(original);
  // The moved-from set is assigned a new value before it is read again; the entities it handed
  // over must not be affected by that.
  original = OverloadedName::single(b);
  EXPECT_EQ(moved.entities(), (std::vector<OverloadedEnt>{a}));
  EXPECT_EQ(original.entities(), (std::vector<OverloadedEnt>{b}));
}

using OverloadedDeathTest = OverloadedTest;

// The call has to end the process with code 101, so it runs in a child process and the parent
// matches its error output. The brackets are escaped because the expectation is a regular
// expression; the empty pair is the signature of a procedure without formals.
TEST_F(OverloadedDeathTest, ProcedureWhereOnlyFunctionsMayRemain) {
  OverloadedEnt proc = OverloadedEnt::create(f.subprogram(f.id("p"), {}, std::nullopt));
  EXPECT_EXIT(return_types_of({proc}), ::testing::ExitedWithCode(101), "Expected a function, got procedure p\\[\\]");
}

}  // namespace
}  // namespace zevrik

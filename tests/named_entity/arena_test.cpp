/// @file arena_test.cpp
/// @brief Chunk layout, stable entities, ids, linking, updates and the arena's internal errors.
#include "named_entity/arena.h"

#include <gtest/gtest.h>

#include "named_entity/entity_fixture.h"

namespace zevrik {
namespace {

using testing::EntityFixture;

// Exercises the arena and its chunked storage through entities built by hand. The tests hold
// references to allocated entities and compare addresses, which shows that growing, updating and
// finishing an arena leave each checked entity where it was. Finishing consumes the arena, so
// entities are made first and then looked up through the LinkedArenas it returns, which can in
// turn be linked into another arena. The death tests at the end expect misuse to stop the process
// with exit code 101 and a specific message.
TEST(ArenaTest, LocalIdsMapToDoublingThenEqualChunks) {
  static_assert(ArenaStorage::kChunkEntities == 16);
  struct Case {
    std::uint64_t local;
    std::size_t chunk;
    std::size_t offset;
  };
  // Chunks 0 to 3 hold 1, 2, 4 and 8 entities (local ids 0 to 14), every later one 16.
  const Case cases[] = {{0, 0, 0},   {1, 1, 0},  {2, 1, 1},   {3, 2, 0},
                        {6, 2, 3},   {7, 3, 0},  {14, 3, 7},  {15, 4, 0},
                        {30, 4, 15}, {31, 5, 0}, {46, 5, 15}, {47, 6, 0},
                        {0xFFFF'FFFEULL, 4 + (0xFFFF'FFFEULL - 15) / 16, (0xFFFF'FFFEULL - 15) % 16}};
  // Local id 6 follows the three ids of chunks 0 and 1, so it is offset 6 - 3 = 3 in chunk 2. From
  // id 15 on the split is a plain division: 30 gives chunk 4 + 15 / 16 = 4 at offset 15, and 31
  // opens chunk 5. The last case sits just below the top of the 32-bit range, where narrower
  // arithmetic would wrap.
  for (const Case& c : cases) {
    EXPECT_EQ(ArenaStorage::slot_of(c.local), std::make_pair(c.chunk, c.offset)) << "local id " << c.local;
  }
}

TEST(ArenaTest, IdsCarryTheArenaAndCountUpFromZero) {
  EntityFixture f(ArenaId{3});
  TypeEnt integer = f.integer();
  std::vector<const AnyEnt*> ents;
  for (int i = 0; i < 7; ++i) ents.push_back(&f.signal("s", integer));

  // The arena number fills the upper 32 bits and the local id the lower ones. The type is
  // allocated first, so its local half is 0 and the whole value is 3 shifted up.
  EXPECT_EQ(integer.id().value, std::uint64_t{3} << 32);
  EXPECT_EQ(integer.id().arena(), ArenaId{3});
  EXPECT_EQ(integer.id().local(), LocalId{0});
  // The integer type took local id 0, so the signal at index i has local id i + 1.
  for (std::size_t i = 0; i < ents.size(); ++i) EXPECT_EQ(ents[i]->id.local().value, i + 1);
  // Eight entities fill chunks 0 to 2 and open chunk 3.
  EXPECT_EQ(f.arena.count(), 8u);
  // The last signal has local id 7, the first slot of chunk 3, so this lookup crosses into a
  // freshly opened chunk.
  EXPECT_EQ(&f.arena.get(ents[6]->id), ents[6]);
}

TEST(ArenaTest, EntitiesNeverMoveWhileTheArenaGrowsOrIsFinished) {
  EntityFixture f(ArenaId{5});
  TypeEnt integer = f.integer();
  // This reference is held across all the allocations below; any relocation of the first chunks
  // would leave it dangling.
  const AnyEnt& first = f.signal("first", integer, 3);
  const AnyEnt* first_address = &first;
  std::vector<const AnyEnt*> made;
  for (int i = 0; i < 10'000; ++i) made.push_back(&f.signal("s", integer));

  EXPECT_EQ(&f.arena.get(first.id), first_address);
  // Past the doubling chunks too, where growing the list of chunks moves their handles.
  for (const AnyEnt* ent : {made[100], made[5'000], made.back()}) EXPECT_EQ(&f.arena.get(ent->id), ent);
  // Reads through the old reference, to check that the contents survived as well as the address.
  EXPECT_EQ(first.designator, f.id("first"));
  EXPECT_EQ(first.decl_pos->start().line, 3u);

  // The arena is moved from here, so later lookups go through the finished set and no helper of
  // the fixture may allocate any more.
  LinkedArenas finished = std::move(f.arena).finish();
  EXPECT_EQ(&finished.get(first_address->id), first_address);
  // The count is the integer type, the first signal and the 10,000 signals of the loop.
  EXPECT_EQ(finished.find(ArenaId{5})->count(), 10'002u);
}

TEST(ArenaTest, LinkingSharesFinishedArenasAndKeepsPresentEntries) {
  EntityFixture lib(ArenaId{7});
  const AnyEnt& library = lib.make(lib.id("lib"), AnyEntKind::Library{});
  LinkedArenas lib_links = std::move(lib.arena).finish();

  // Links are found by arena id, so this unit needs an id other than the library's 7.
  EntityFixture unit(ArenaId{8}, "/zevrik/tests/unit.vhd", lib.symbols());
  unit.arena.link(lib_links);
  // Linking the same set a second time is deliberate: it must leave a single entry.
  unit.arena.link(lib_links);
  EXPECT_EQ(unit.arena.links().size(), 1u);
  EXPECT_EQ(&unit.arena.get(library.id), &library);

  // A second finished arena under the same id (the library's unit analysed again) does not
  // replace the entry already linked.
  EntityFixture again(ArenaId{7}, "/zevrik/tests/again.vhd", lib.symbols());
  again.make(again.id("other"), AnyEntKind::Library{});
  again.make(again.id("other2"), AnyEntKind::Library{});
  LinkedArenas again_links = std::move(again.arena).finish();
  unit.arena.link(again_links);
  // Compares the entries themselves: the unit must still hold the one from the first link, or the
  // reference to the library entity would no longer match a lookup by its id.
  EXPECT_EQ(unit.arena.links().find(ArenaId{7}), lib_links.find(ArenaId{7}));

  // Finishing enters the arena under its own id beside what it linked.
  const AnyEnt& own = unit.make(unit.id("own"), AnyEntKind::Library{});
  // The two entries are the linked arena 7 and the unit's own arena 8.
  LinkedArenas finished = std::move(unit.arena).finish();
  EXPECT_EQ(finished.size(), 2u);
  EXPECT_EQ(&finished.get(own.id), &own);
  EXPECT_EQ(&finished.get(library.id), &library);
}

// An update rewrites the entity in its slot. References and ids held elsewhere stay usable and see
// the new kind and position, while implicit declarations and attributes gathered under the old
// definition are gone.
TEST(ArenaTest, UpdateKeepsTheIdAndDropsImplicitsAndAttributes) {
  EntityFixture f;
  TypeEnt integer = f.integer();
  const AnyEnt& attr = f.make(f.id("attr"), AnyEntKind::Attribute{integer});
  const AnyEnt& target = f.make(f.id("t"), Type{Type::Incomplete{}}, 4);
  const AnyEnt& op = f.implicit_op(Operator::EQ, {}, integer, target);
  f.arena.add_implicit(target.id, op);
  // The target has no attribute yet, so adding one returns an empty optional.
  EXPECT_FALSE(f.arena.add_attr(target.id, *AttributeEnt::from_any(attr), f.pos(9)).has_value());
  ASSERT_EQ(target.implicits.size(), 1u);
  // The attributes come as a pointer that is null when there are none, so this must stop the test
  // before the dereference below.
  ASSERT_NE(target.attrs(), nullptr);
  ASSERT_EQ(target.attrs()->size(), 1u);

  const AnyEnt& updated = f.arena.update(target.id, f.id("t"), nullptr, Relation::none(), Type{Type::Integer{}},
                                         f.pos(5), TokenSpan(2, 3), f.source());
  EXPECT_EQ(&updated, &target);
  EXPECT_EQ(updated.id, target.id);
  EXPECT_TRUE(updated.kind.as<Type>()->is<Type::Integer>());
  EXPECT_EQ(updated.decl_pos->start().line, 5u);
  EXPECT_TRUE(updated.implicits.empty());
  EXPECT_EQ(updated.attrs(), nullptr);
}

TEST(ArenaTest, AllocWithNamesTheEntityByItsDeclarationAndFillsTheSlot) {
  EntityFixture f(ArenaId{4});
  const AnyEnt& pkg = f.package("pkg", Region());
  WithDecl<Ident> name = with_decl(Ident{f.sym("Clk"), 12});
  const AnyEnt& ent = f.arena.alloc_with(f.tokens(), name, &pkg, AnyEntKind::Library{}, TokenSpan(10, 14), f.source());
  // The allocation writes the new entity's id back into the declaring name, linking the syntax to
  // its entity.
  EXPECT_EQ(name.decl.get(), ent.id);
  // The name was written "Clk" and is compared with "clk": basic identifiers match regardless of
  // case.
  EXPECT_EQ(ent.designator, f.id("clk"));
  EXPECT_EQ(ent.decl_pos->start().line, 12u);
  EXPECT_EQ(ent.src_span, TokenSpan(10, 14));
  EXPECT_EQ(ent.parent, &pkg);
  EXPECT_EQ(ent.related().kind, Relation::Kind::None);

  // The same path with an operator as the declared name; the designator then holds the operator
  // and not a symbol.
  WithDecl<WithToken<SubprogramDesignator>> op = with_decl(WithToken<SubprogramDesignator>{Operator::Plus, 20});
  const AnyEnt& fn = f.arena.alloc_with(f.tokens(), op, &pkg, AnyEntKind::Library{}, TokenSpan(20, 22), f.source());
  EXPECT_EQ(fn.designator, Designator(Operator::Plus));
  EXPECT_EQ(op.decl.get(), fn.id);
}

// Covers the combinations of declaration position and source: both from one file, from two files,
// only one of them, or neither. Each must read back unchanged after the entity gains an implicit
// declaration, the arena grows and one entity is redefined.
TEST(ArenaTest, EntitiesKeepTheirSourceAndRelationThroughUpdatesAndMoves) {
  EntityFixture f;
  EntityFixture other(ArenaId{2}, "/zevrik/tests/other.vhd");
  TypeEnt integer = f.integer();
  const AnyEnt& target = f.make(f.id("t"), Type{Type::Incomplete{}}, 4);
  struct Case {
    const char* what;
    std::optional<SrcPos> decl_pos;
    std::optional<Source> source;
    Relation related;
  };
  const Case cases[] = {
      {"the declaration's file", f.pos(3), f.source(), Relation::implicit_of(target)},
      {"another file", f.pos(3), other.source(), Relation::instance_of(target)},
      {"no declaration", std::nullopt, other.source(), Relation::declared_by(target)},
      {"no source", f.pos(3), std::nullopt, Relation::derived_from(target)},
      {"nothing", std::nullopt, std::nullopt, Relation::none()},
  };
  std::vector<const AnyEnt*> made;
  for (const Case& c : cases) {
    made.push_back(&f.arena.alloc(f.id("x"), nullptr, c.related, AnyEntKind::Attribute{integer}, c.decl_pos,
                                  TokenSpan(), c.source));
  }
  // An implicit declaration moves another source into the entity's box of rare parts.
  for (const AnyEnt* ent : made) f.arena.add_implicit(ent->id, integer.ent());
  // Growing the arena past a chunk and redefining an entity must keep what each one holds.
  for (int i = 0; i < 100; ++i) f.signal("s", integer);
  // Redefines entity 1 with the values it already had, so only its implicit declaration should
  // differ afterwards.
  f.arena.update(made[1]->id, f.id("x"), nullptr, cases[1].related, AnyEntKind::Attribute{integer}, cases[1].decl_pos,
                 TokenSpan(), cases[1].source);
  for (std::size_t i = 0; i < made.size(); ++i) {
    const Case& c = cases[i];
    const AnyEnt& ent = *made[i];
    ASSERT_EQ(ent.source().has_value(), c.source.has_value()) << c.what;
    if (c.source) {
      // Checks for the identical source object; the two fixtures' sources hold the same text and
      // differ only in path.
      EXPECT_TRUE(ent.source()->same_object(*c.source)) << c.what;
    }
    EXPECT_EQ(ent.decl_pos, c.decl_pos) << c.what;
    // The redefinition dropped the implicit declaration.
    EXPECT_EQ(ent.implicits.size(), i == 1 ? 0u : 1u) << c.what;
    EXPECT_EQ(ent.related().kind, c.related.kind) << c.what;
    EXPECT_EQ(ent.related().entity, c.related.entity) << c.what;
  }
}

TEST(ArenaTest, DebugFormsOfIds) {
  // Arena 1 and local id 2 pack to 1 * 4294967296 + 2 = 4294967298.
  EXPECT_EQ(debug_string(EntityId::create(ArenaId{1}, LocalId{2})), "EntityId { id: 4294967298 }");
  EXPECT_EQ(debug_string(ArenaId{3}), "ArenaId(3)");
  EXPECT_EQ(debug_string(LocalId{7}), "LocalId(7)");
  EXPECT_EQ(Relation::none().debug(), "None");
}

using ArenaDeathTest = ::testing::Test;

// Arena 9 is neither the arena's own id nor linked, so the lookup has no storage to search.
TEST_F(ArenaDeathTest, UnlinkedArenaIsAnInternalError) {
  EntityFixture f(ArenaId{2});
  EXPECT_EXIT(f.arena.get(EntityId::create(ArenaId{9}, LocalId{0})), ::testing::ExitedWithCode(101),
              "no entry found for key");
}

TEST_F(ArenaDeathTest, MissingIdListsTheArenaThenPanics) {
  EntityFixture f(ArenaId{3});
  TypeEnt integer = f.integer();
  f.signal("a", integer);
  // Local ids 0 and 1 are taken, so 2 is the first missing one. Before stopping, the arena lists
  // what it does hold, in id order. The parentheses are escaped because the expected text is a
  // regular expression.
  EXPECT_EXIT(f.arena.get(EntityId::create(ArenaId{3}, LocalId{2})), ::testing::ExitedWithCode(101),
              "Could not find LocalId\\(2\\) within arena ArenaId\\(3\\)\n"
              "Found these entities:\n"
              "ArenaId\\(3\\) LocalId\\(0\\) integer type 'INTEGER'\n"
              "ArenaId\\(3\\) LocalId\\(1\\) signal 'a'\n"
              "internal error: Panic on missing id in arena");
}

TEST_F(ArenaDeathTest, ChangingAnEntityOfAnotherArenaIsAnInternalError) {
  EntityFixture f(ArenaId{3});
  const AnyEnt& ent = f.make(f.id("x"), AnyEntKind::Library{});
  // Local id 0 does exist in arena 3, so only the arena half of the id is wrong, and the change
  // must not land on the local entity.
  EXPECT_EXIT(f.arena.add_implicit(EntityId::create(ArenaId{4}, LocalId{0}), ent), ::testing::ExitedWithCode(101),
              "ArenaId\\(4\\) != ArenaId\\(3\\)");
}

TEST_F(ArenaDeathTest, LocalIdsEndAtTwoToTheThirtyTwo) {
  // The largest value that fits in 32 bits is accepted; one more would wrap to 0 and is refused.
  EXPECT_EQ(checked_local_id(0xFFFF'FFFFULL).value, 0xFFFF'FFFFu);
  EXPECT_EXIT(checked_local_id(0x1'0000'0000ULL), ::testing::ExitedWithCode(101), "Entity index overflow");
}

TEST_F(ArenaDeathTest, GetTypeOfAnotherKindIsAnInternalError) {
  EntityFixture f;
  const AnyEnt& lib = f.make(f.id("lib"), AnyEntKind::Library{});
  EXPECT_EQ(f.arena.get_type(f.integer().id()).designator(), f.id("INTEGER"));
  EXPECT_EXIT(f.arena.get_type(lib.id), ::testing::ExitedWithCode(101), "Must be a type");
}

}  // namespace
}  // namespace zevrik

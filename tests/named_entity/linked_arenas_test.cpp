/// @file linked_arenas_test.cpp
/// @brief Linked arenas as a map shared between units: unions of overlapping maps in any
/// order keep every arena once, the entry already present wins, insert replaces, and the maps
/// a union was built from stay as they were.
#include "named_entity/arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace zevrik {
namespace {

std::shared_ptr<const ArenaStorage> storage(std::uint32_t id) { return std::make_shared<ArenaStorage>(ArenaId{id}); }

LinkedArenas map_of(const std::vector<std::shared_ptr<const ArenaStorage>>& storages) {
  LinkedArenas map;
  for (const auto& s : storages) map.insert(s);
  return map;
}

TEST(LinkedArenasTest, UnionsOfOverlappingMapsHoldEveryArenaOnceWhateverTheOrder) {
  std::vector<std::shared_ptr<const ArenaStorage>> storages;
  for (std::uint32_t id = 1; id <= 300; ++id) storages.push_back(storage(id * 7));
  std::mt19937 random(12345);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(storages.begin(), storages.end(), random);
    // Three maps over overlapping thirds of the ids, each built in its own order.
    const LinkedArenas a = map_of({storages.begin(), storages.begin() + 150});
    const LinkedArenas b = map_of({storages.begin() + 100, storages.begin() + 250});
    const LinkedArenas c = map_of({storages.begin() + 200, storages.end()});
    LinkedArenas all = a;
    all.link(c);
    all.link(b);
    all.link(a);
    ASSERT_EQ(all.size(), storages.size());
    for (const auto& s : storages) ASSERT_EQ(all.find(s->id()), s.get());
    EXPECT_EQ(all.find(ArenaId{8}), nullptr);
    // What the union was built from is unchanged.
    EXPECT_EQ(a.size(), 150u);
    EXPECT_EQ(b.size(), 150u);
    EXPECT_EQ(c.find(storages.front()->id()), nullptr);
  }
}

TEST(LinkedArenasTest, LinkKeepsThePresentEntryAndInsertReplacesIt) {
  const auto first = storage(5);
  const auto second = storage(5);
  LinkedArenas kept = map_of({storage(1), first, storage(9)});
  kept.link(map_of({second, storage(3)}));
  EXPECT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept.find(ArenaId{5}), first.get());

  LinkedArenas added = map_of({second});
  added.link(kept);
  EXPECT_EQ(added.find(ArenaId{5}), second.get());

  kept.insert(second);
  EXPECT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept.find(ArenaId{5}), second.get());
}

TEST(LinkedArenasTest, AChainOfUsersReachesEveryArenaBelow) {
  // Unit n links what unit n + 1 reached, then enters its own arena: the chain of
  // packages each using the next. Every map is complete, and each finished map outlives
  // the one it was built from.
  std::vector<std::shared_ptr<const ArenaStorage>> storages;
  std::vector<LinkedArenas> maps;
  LinkedArenas next;
  for (std::uint32_t id = 1; id <= 2000; ++id) {
    storages.push_back(storage(id));
    LinkedArenas own;
    own.link(next);
    own.insert(storages.back());
    maps.push_back(own);
    next = own;
  }
  for (std::size_t n = 0; n < maps.size(); n += 199) {
    ASSERT_EQ(maps[n].size(), n + 1);
    for (std::size_t k = 0; k <= n; k += 37) EXPECT_EQ(maps[n].find(ArenaId{static_cast<std::uint32_t>(k + 1)}),
                                                       storages[k].get());
  }
}

TEST(LinkedArenasTest, AUnitsFinishedLinksAreLinkedOnceButTheirLaterChangesStillArrive) {
  LinkedArenas library;
  library.insert_finished(storage(1));
  LinkedArenas used = library;
  used.insert_finished(storage(2));
  // The user of `used` holds its finished arena, so linking `used` again adds nothing.
  LinkedArenas user;
  user.link(used);
  user.link(used);
  EXPECT_EQ(user.size(), 2u);
  // A copy of the finished links that gains an arena afterwards is linked in full: the user
  // holding arena 2 no longer says it holds all of the copy.
  LinkedArenas grown = used;
  LinkedArenas other;
  other.insert_finished(storage(3));
  grown.link(other);
  user.link(grown);
  EXPECT_NE(user.find(ArenaId{3}), nullptr);
  // Nor does a finished arena inserted anew into the copy stand for it.
  LinkedArenas replaced = used;
  replaced.insert(storage(4));
  user.link(replaced);
  EXPECT_NE(user.find(ArenaId{4}), nullptr);
  // Another storage of the same id is no sign of the same links.
  LinkedArenas again;
  again.insert_finished(storage(5));
  again.insert_finished(storage(2));
  LinkedArenas fresh;
  fresh.link(used);
  fresh.link(again);
  EXPECT_NE(fresh.find(ArenaId{5}), nullptr);
}

}  // namespace
}  // namespace zevrik

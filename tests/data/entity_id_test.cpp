/// @file entity_id_test.cpp
/// @brief Entity ids split into arena and local ids, and hash as their bytes.
#include "data/entity_id.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace zevrik {
namespace {

TEST(EntityId, ArenaAboveLocal) {
  const EntityId id = EntityId::create(ArenaId{0x12345678}, LocalId{0x9abcdef0});
  EXPECT_EQ(id.value, 0x123456789abcdef0ULL);
  EXPECT_EQ(id.arena(), ArenaId{0x12345678});
  EXPECT_EQ(id.local(), LocalId{0x9abcdef0});
  EXPECT_LT(EntityId::create(ArenaId{1}, LocalId{0xFFFFFFFF}), EntityId::create(ArenaId{2}, LocalId{0}));
}

TEST(EntityId, HashesAsItsBytes) {
  FnvHasher eight;
  eight.write_u64(0x123456789abcdef0ULL);
  EXPECT_EQ(fnv_hash(EntityId{0x123456789abcdef0ULL}), eight.finish());

  FnvHasher four;
  four.write_bytes(std::string_view("\x07\x00\x00\x00", 4));
  EXPECT_EQ(fnv_hash(ArenaId{7}), four.finish());

  std::unordered_set<EntityId, FnvHash> set{EntityId{1}, EntityId{2}, EntityId{1}};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace zevrik

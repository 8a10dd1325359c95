/// @file lint_support_test.cpp
/// @brief The id sets the unused-declaration lint gathers a unit's declarations and references
/// in, and the compact set it keeps them in.
#include "lint/lint_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zevrik {
namespace {

std::uint64_t id(std::uint32_t arena, std::uint32_t local) {
  return EntityId::create(ArenaId{arena}, LocalId{local}).value;
}

TEST(CompactIdSetTest, HoldsExactlyTheGivenIdsAcrossArenasWhateverTheirOrderAndRepeats) {
  // Unsorted, repeated, with runs of several arenas and locals that are equal across arenas.
  const std::vector<std::uint64_t> given = {id(7, 3), id(2, 0),          id(7, 3), id(2, 0xFFFF'FFFE),
                                            id(0, 5), id(7, 0xFFFF'FFFE), id(2, 9), id(0, 5)};
  const CompactIdSet set(given);
  EXPECT_EQ(set.size(), 6u);
  for (const std::uint64_t value : given) EXPECT_TRUE(set.contains(EntityId{value})) << value;
  // Absent: a local of a present arena, a present local under another arena, arenas before,
  // between and after the present ones.
  for (const std::uint64_t value : {id(7, 4), id(2, 3), id(0, 9), id(1, 5), id(3, 0), id(8, 3), id(0, 0)}) {
    EXPECT_FALSE(set.contains(EntityId{value})) << value;
  }
}

TEST(CompactIdSetTest, EmptySetHoldsNothing) {
  const CompactIdSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains(EntityId{0}));
  EXPECT_FALSE(CompactIdSet(std::vector<std::uint64_t>{}).contains(EntityId{id(1, 1)}));
}

TEST(EntityIdBitsTest, TellsNewIdsFromRepeatsAndGivesTheSameSetAsTheSortedList) {
  // Arenas met out of order and alternately, locals at word edges, a local far out (hashed
  // rather than given a bitmap) and ids whose locals agree across arenas.
  const std::vector<std::uint64_t> given = {id(7, 3),  id(2, 63),          id(7, 3),  id(2, 64),
                                            id(0, 5),  id(7, 0xFFFF'FFFE), id(2, 63), id(9, 1u << 24),
                                            id(7, 64), id(0, 5),           id(9, 0),  id(7, 0xFFFF'FFFE)};
  EntityIdBits bits;
  std::vector<std::uint64_t> fresh;
  for (const std::uint64_t value : given) {
    const bool seen_before = std::find(fresh.begin(), fresh.end(), value) != fresh.end();
    EXPECT_EQ(bits.insert(EntityId{value}), !seen_before) << value;
    if (!seen_before) fresh.push_back(value);
  }
  const CompactIdSet set = bits.to_compact();
  EXPECT_EQ(set.size(), fresh.size());
  for (const std::uint64_t value : fresh) {
    EXPECT_TRUE(set.contains(EntityId{value})) << value;
    EXPECT_TRUE(bits.contains(EntityId{value})) << value;
  }
  // Absent: beside present ones in a word, past an arena's last word, in arenas before, between
  // and after the present ones, and beside the far one.
  const std::uint64_t far_neighbour = id(9, (1u << 24) + 1);
  for (const std::uint64_t value :
       {id(7, 4), id(2, 65), id(2, 5000), id(0, 0), id(9, 1), id(1, 5), id(8, 3), id(10, 0), far_neighbour}) {
    EXPECT_FALSE(set.contains(EntityId{value})) << value;
    EXPECT_FALSE(bits.contains(EntityId{value})) << value;
  }
  EXPECT_TRUE(EntityIdBits().to_compact().empty());
}

}  // namespace
}  // namespace zevrik

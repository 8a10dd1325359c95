/// @file lint_support_test.cpp
/// @brief The compact id set the unused-declaration lint keeps each unit's references in.
#include "lint/lint_support.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zevrik

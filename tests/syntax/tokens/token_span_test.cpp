/// @file token_span_test.cpp
/// @brief Token spans and reference slots.
#include "syntax/tokens/token_span.h"

#include <gtest/gtest.h>

namespace zevrik {
namespace {

// Checks the slot that holds an optional entity id in 64 bits, along with token spans and the
// wrappers that attach such slots to tree nodes. All bits set stands for "empty", which leaves raw
// zero free to be a real entity.
TEST(ReferenceTest, EmptyIsAllBitsSetAndZeroIsAnEntity) {
  Reference empty;
  EXPECT_FALSE(empty.is_set());
  EXPECT_EQ(empty.get(), std::nullopt);
  EXPECT_EQ(empty.raw(), ~std::uint64_t{0});

  EXPECT_FALSE(Reference::from_raw(~std::uint64_t{0}).get().has_value());
  const auto zero = Reference::from_raw(0).get();
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(zero->value, 0u);
}

TEST(ReferenceTest, SetReadAndClear) {
  Reference slot;
  const EntityId id = EntityId::create(ArenaId{3}, LocalId{7});
  slot.set(id);
  ASSERT_TRUE(slot.get().has_value());
  EXPECT_EQ(*slot.get(), id);
  EXPECT_EQ(slot.get()->arena().value, 3u);
  EXPECT_EQ(slot.get()->local().value, 7u);

  // Setting an empty optional has the same effect as clear().
  slot.set(std::optional<EntityId>());
  EXPECT_FALSE(slot.is_set());
  slot.set(id);
  slot.clear();
  EXPECT_EQ(slot, Reference());
}

TEST(TokenSpanTest, DebugAndJoin) {
  EXPECT_EQ(TokenSpan(3, 7).debug(), "3:7");
  EXPECT_EQ(TokenSpan::single(4), TokenSpan(4, 4));
  // The join runs from the first start to the second end, so token 4, which lies in neither span,
  // is covered too.
  EXPECT_EQ(TokenSpan(2, 3).to(TokenSpan(5, 9)), TokenSpan(2, 9));
}

TEST(WrapperTest, WrappersStartWithEmptySlots) {
  const auto decl = with_decl(Ident{Symbol{5, nullptr}, 2});
  EXPECT_FALSE(decl.decl.is_set());
  EXPECT_EQ(decl.tree.token, 2u);
  const auto ref = with_ref(7);
  EXPECT_FALSE(ref.reference.is_set());
}

}  // namespace
}  // namespace zevrik

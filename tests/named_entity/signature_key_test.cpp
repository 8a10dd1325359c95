/// @file signature_key_test.cpp
/// @brief Signature keys compare by all three fields and hash in their fixed byte order.
#include "named_entity/signature_key.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace zevrik {
namespace {

// Keys are compared, copied, filled in place and hashed here, using bare entity ids with no arena
// behind them. Starting from one key with two formals and a return type, each inequality alters
// the flag, the order of formals, the return type or the number of formals. The last one separates
// a missing return type from a return type whose id is 0, so id 0 cannot double as the sign for a
// procedure.
TEST(SignatureKey, EqualityUsesAllFields) {
  const SignatureKey base{false, {EntityId{1}, EntityId{2}}, EntityId{3}};
  EXPECT_EQ(base, (SignatureKey{false, {EntityId{1}, EntityId{2}}, EntityId{3}}));
  EXPECT_NE(base, (SignatureKey{true, {EntityId{1}, EntityId{2}}, EntityId{3}}));
  EXPECT_NE(base, (SignatureKey{false, {EntityId{2}, EntityId{1}}, EntityId{3}}));
  EXPECT_NE(base, (SignatureKey{false, {EntityId{1}, EntityId{2}}, std::nullopt}));
  EXPECT_NE(base, (SignatureKey{false, {EntityId{1}}, EntityId{2}}));
  EXPECT_NE(SignatureKey{}, (SignatureKey{false, {}, EntityId{0}}));
}

TEST(SignatureKey, CopiesAreDeepAndKeysFillInPlace) {
  // Room is reserved for two formals and a return type, then each slot is written before the key
  // is compared.
  SignatureKey key = SignatureKey::with_room(2, true);
  key.formal_types_mut()[0] = EntityId{1};
  key.formal_types_mut()[1] = EntityId{2};
  key.set_return_type(EntityId{3});
  EXPECT_EQ(key, (SignatureKey{false, {EntityId{1}, EntityId{2}}, EntityId{3}}));

  SignatureKey copy = key;
  SignatureKey assigned;
  assigned = key;
  // The original changes after both copies were taken, so storage shared between them would show
  // up as a 9 in the copies.
  key.formal_types_mut()[0] = EntityId{9};
  key.set_uninstantiated(true);
  EXPECT_EQ(copy, (SignatureKey{false, {EntityId{1}, EntityId{2}}, EntityId{3}}));
  EXPECT_EQ(assigned, copy);
  EXPECT_EQ(key, (SignatureKey{true, {EntityId{9}, EntityId{2}}, EntityId{3}}));
  EXPECT_FALSE(SignatureKey::with_room(0, false).return_type().has_value());
}

TEST(SignatureKey, HashFeedsFlagFormalsAndReturnType) {
  FnvHasher expected;
  // The words are the flag 1, the formal count 2, the ids 10 and 11, a 1 for a return type being
  // present, and its id 12. An empty key feeds three zeros, as no id follows when the return type
  // is absent.
  for (std::uint64_t v : {1u, 2u, 10u, 11u, 1u, 12u}) expected.write_u64(v);
  EXPECT_EQ(fnv_hash(SignatureKey{true, {EntityId{10}, EntityId{11}}, EntityId{12}}), expected.finish());

  FnvHasher procedure;
  for (std::uint64_t v : {0u, 0u, 0u}) procedure.write_u64(v);
  EXPECT_EQ(fnv_hash(SignatureKey{}), procedure.finish());

  std::unordered_map<SignatureKey, int, FnvHash> map;
  map[SignatureKey{false, {EntityId{5}}, std::nullopt}] = 1;
  EXPECT_EQ(map.count(SignatureKey{false, {EntityId{5}}, std::nullopt}), 1u);
  EXPECT_EQ(map.count(SignatureKey{false, {EntityId{5}}, EntityId{5}}), 0u);
}

}  // namespace
}  // namespace zevrik

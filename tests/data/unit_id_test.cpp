/// @file unit_id_test.cpp
/// @brief Unit keys and ids: equality and the byte sequences they hash.
#include "data/unit_id.h"

#include <deque>
#include <gtest/gtest.h>

#include <unordered_set>

namespace zevrik {
namespace {

// Checks which unit keys and ids are equal and fixes the sequence of 64-bit numbers that each
// feeds to the hasher. Symbols are built here from a chosen id and a text, and an expected hash is
// computed from a plain list of numbers, so each list spells out the order of tags and symbol ids.
Symbol sym(std::size_t id, const char* name = "n") {
  static std::deque<Latin1String> texts;  // a symbol points at its text, which must stay put
  return Symbol{id, &texts.emplace_back(name)};
}

std::uint64_t hash_of_u64s(std::initializer_list<std::uint64_t> values) {
  FnvHasher h;
  for (std::uint64_t v : values) h.write_u64(v);
  return h.finish();
}

TEST(UnitKey, PrimaryAndSecondaryNeverMatch) {
  const UnitKey primary = UnitKey::primary(sym(5));
  const UnitKey secondary = UnitKey::secondary(sym(5), sym(5));
  EXPECT_NE(primary, secondary);
  EXPECT_NE(fnv_hash(primary), fnv_hash(secondary));
  // The leading 0 marks a primary key and 1 a secondary one; the symbol ids follow.
  EXPECT_EQ(fnv_hash(primary), hash_of_u64s({0, 5}));
  EXPECT_EQ(fnv_hash(secondary), hash_of_u64s({1, 5, 5}));

  // The texts differ in case, but the ids 5 and 6 match, and that decides.
  EXPECT_EQ(UnitKey::secondary(sym(5, "E"), sym(6, "rtl")), UnitKey::secondary(sym(5, "e"), sym(6, "RTL")));
  EXPECT_NE(UnitKey::secondary(sym(5), sym(6)), UnitKey::secondary(sym(5), sym(7)));
  EXPECT_EQ(secondary.primary_name(), sym(5));
  EXPECT_EQ(primary.secondary_name(), nullptr);
}

TEST(UnitId, HashesLibraryKindAndKey) {
  const UnitId architecture{sym(40), SecondaryKind::Architecture, UnitKey::secondary(sym(7), sym(8))};
  // Library 40, then 1 for a secondary unit and 0 for its kind, then the key's own {1, 7, 8}.
  EXPECT_EQ(fnv_hash(architecture), hash_of_u64s({40, 1, 0, 1, 7, 8}));
  const UnitId package{sym(40), PrimaryKind::Package, UnitKey::primary(sym(7))};
  EXPECT_EQ(fnv_hash(package), hash_of_u64s({40, 0, 2, 0, 7}));

  const UnitId body{sym(40), SecondaryKind::PackageBody, UnitKey::secondary(sym(7), sym(7))};
  // The package is listed twice, so four entries leave three ids.
  std::unordered_set<UnitId, FnvHash> ids{architecture, package, body, package};
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_NE(architecture, (UnitId{sym(41), SecondaryKind::Architecture, UnitKey::secondary(sym(7), sym(8))}));
}

TEST(MissingAndLibraryUnitKeys, Hashes) {
  // An absent third symbol writes 0; a present one writes 1 and then its id.
  EXPECT_EQ(fnv_hash(MissingUnitKey{sym(1), sym(2), std::nullopt}), hash_of_u64s({1, 2, 0}));
  EXPECT_EQ(fnv_hash(MissingUnitKey{sym(1), sym(2), sym(3)}), hash_of_u64s({1, 2, 1, 3}));
  EXPECT_NE((MissingUnitKey{sym(1), sym(2), std::nullopt}), (MissingUnitKey{sym(1), sym(2), sym(3)}));
  EXPECT_EQ(fnv_hash(LibraryUnitKey{sym(1), UnitKey::primary(sym(2))}), hash_of_u64s({1, 0, 2}));
}

}  // namespace
}  // namespace zevrik

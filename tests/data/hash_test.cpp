/// @file hash_test.cpp
/// @brief FNV-1a values and feeding rules.
#include "data/hash.h"

#include <deque>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/latin_1.h"
#include "data/symbol.h"

namespace zevrik {
namespace {

// Reference FNV-1a over explicit bytes, independent of the hasher's feeding rules.
std::uint64_t fnv_bytes(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ULL;
  return h;
}

std::vector<std::uint8_t> le64(std::uint64_t v) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return out;
}

Symbol make_symbol(std::size_t id, const char* name) {
  static std::deque<Latin1String> texts;  // symbols point at their text, which must stay put
  return Symbol{id, &texts.emplace_back(name)};
}

TEST(FnvHasher, KnownValues) {
  struct Case {
    std::string bytes;
    std::uint64_t hash;
  };
  const std::vector<Case> cases = {
      {"", 0xcbf29ce484222325ULL},
      {"a", 0xaf63dc4c8601ec8cULL},
      {"foobar", 0x85944171f73967e8ULL},
      {std::string(8, '\0'), 0xa8c7f832281a39c5ULL},
  };
  for (const Case& c : cases) {
    FnvHasher h;
    h.write_bytes(c.bytes);
    EXPECT_EQ(h.finish(), c.hash) << c.bytes;
  }
}

// High zero bytes are fed in one multiplication: the hash must still be that of every byte.
TEST(FnvHasher, NumbersHashAsTheirEveryByte) {
  for (const std::uint64_t value : {0ULL, 1ULL, 0xffULL, 0x100ULL, 0x12345ULL, 0xff000000ULL, 1ULL << 56,
                                    0x0100000000000001ULL, ~0ULL}) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    FnvHasher u64;
    u64.write_u64(value);
    EXPECT_EQ(u64.finish(), fnv_bytes(bytes)) << value;
    bytes.resize(4);
    FnvHasher u32;
    u32.write_u32(static_cast<std::uint32_t>(value));
    EXPECT_EQ(u32.finish(), fnv_bytes(bytes)) << value;
  }
}

TEST(FnvHasher, FeedingRules) {
  FnvHasher u64;
  u64.write_u64(0x0102030405060708ULL);
  EXPECT_EQ(u64.finish(), fnv_bytes({8, 7, 6, 5, 4, 3, 2, 1}));

  // A text is its 8-byte length, then its bytes; the empty text is eight zero bytes.
  EXPECT_EQ(fnv_hash(Latin1String("")), 0xa8c7f832281a39c5ULL);
  EXPECT_NE(fnv_hash(Latin1String("")), FnvHasher::kOffsetBasis);
  auto text = le64(3);
  text.insert(text.end(), {'C', 'l', 'k'});
  EXPECT_EQ(fnv_hash(Latin1String("Clk")), fnv_bytes(text));

  // An optional is its presence as 8 bytes, then the value.
  EXPECT_EQ(fnv_hash(std::optional<Symbol>()), fnv_bytes(le64(0)));
  auto present = le64(1);
  auto id = le64(42);
  present.insert(present.end(), id.begin(), id.end());
  EXPECT_EQ(fnv_hash(std::optional<Symbol>(make_symbol(42, "x"))), fnv_bytes(present));

  // A list is its length, then each element.
  auto list = le64(2);
  for (std::uint64_t v : {5u, 9u}) {
    auto b = le64(v);
    list.insert(list.end(), b.begin(), b.end());
  }
  EXPECT_EQ(fnv_hash(std::vector<Symbol>{make_symbol(5, "a"), make_symbol(9, "b")}), fnv_bytes(list));

  FnvHasher one;
  one.write_byte(0x61);
  EXPECT_EQ(one.finish(), fnv_bytes({0x61}));
}

TEST(FnvHasher, VariantNumberIsOneMultiplyByThePrimeToTheEighth) {
  for (std::uint64_t n : {0u, 1u, 3u, 255u}) {
    FnvHasher h;
    h.write_variant(n);
    EXPECT_EQ(h.finish(), (FnvHasher::kOffsetBasis ^ n) * 0x1efac7090aef4a21ULL) << n;
  }
}

TEST(SymbolHash, SameIdDifferentWrittenFormsAreOneKey) {
  const Symbol clk = make_symbol(7, "Clk");
  const Symbol upper = make_symbol(7, "CLK");
  EXPECT_EQ(clk, upper);
  EXPECT_EQ(fnv_hash(clk), fnv_hash(upper));
  EXPECT_EQ(fnv_hash(clk), fnv_bytes(le64(7)));
  EXPECT_NE(clk, make_symbol(8, "Clk"));

  std::unordered_map<Symbol, int, FnvHash> map;
  map[clk] = 1;
  EXPECT_EQ(map.at(upper), 1);
  EXPECT_EQ(upper.to_string(), "CLK");
  EXPECT_EQ(fmt::format("{}", upper), "CLK");
  EXPECT_EQ(upper.debug(), "Symbol { id: 7, name: \"CLK\" }");
}

}  // namespace
}  // namespace zevrik

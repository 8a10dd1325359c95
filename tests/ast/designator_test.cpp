/// @file designator_test.cpp
/// @brief Designator texts, equality and hashing.
#include "ast/designator.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "builders.h"

namespace zevrik {
namespace {

using ast_builders::sym;

// FNV-1a over explicit bytes, to check the byte sequence a designator feeds.
std::uint64_t fnv(std::initializer_list<std::uint8_t> bytes) {
  // Starts from the FNV offset basis, then XORs each byte in before multiplying by the prime, the
  // order that makes it FNV-1a. The unsigned product wraps modulo 2^64 by design.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ULL;
  return h;
}

// The plain text is the VHDL spelling, while describe adds quotes or a kind word for messages.
// Characters are already quoted, so both agree, and Latin-1 0xE9 is written as the two UTF-8 bytes
// C3 A9. An anonymous designator shows its number only in the plain text.
TEST(DesignatorTest, TextsOfEachVariant) {
  const struct {
    Designator designator;
    const char* vhdl;
    const char* describe;
  } cases[] = {
      {Designator(sym("Clk")), "Clk", "'Clk'"},
      {Designator(Operator::And), "\"and\"", "operator \"and\""},
      {Designator(Operator::QueNE), "\"?/=\"", "operator \"?/=\""},
      {Designator::character('A'), "'A'", "'A'"},
      {Designator::character(0xE9), "'\xC3\xA9'", "'\xC3\xA9'"},
      {Designator::anonymous(12), "<anonymous 12>", "<anonymous>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.designator.to_string(), c.vhdl);
    EXPECT_EQ(c.designator.describe(), c.describe);
  }
  EXPECT_EQ(Designator(Operator::Pow).debug(), "OperatorSymbol(Pow)");
  EXPECT_EQ(Designator::character('a').debug(), "Character(97)");
  EXPECT_EQ(Designator::anonymous(3).debug(), "Anonymous(3)");
  EXPECT_EQ(fmt::format("{}", Designator(Operator::Plus)), "\"+\"");
}

TEST(DesignatorTest, EqualityComparesVariantAndPayload) {
  EXPECT_EQ(Designator(sym("foo")), Designator(sym("FOO")));  // one id, two spellings
  EXPECT_NE(Designator(sym("foo")), Designator(sym("bar")));
  // Both payloads are 0x61, so only the variant tells them apart.
  EXPECT_NE(Designator::character(0x61), Designator(Symbol{0x61, nullptr}));
  EXPECT_EQ(Designator(Operator::Or), Designator(Operator::Or));
  EXPECT_NE(Designator::anonymous(1), Designator::anonymous(2));
}

// The variant index is fed as eight little-endian bytes, then the payload: eight bytes for a
// symbol id, operator or anonymous number, one for a character. Thus 0x0102 becomes 2, 1 and six
// zeros. Symbols with a null text work because only the id is hashed. Reordering the variants or
// the operators changes these hashes.
TEST(DesignatorTest, HashFeedsVariantThenPayload) {
  EXPECT_EQ(fnv_hash(Designator(Symbol{0x61, nullptr})), fnv({0, 0, 0, 0, 0, 0, 0, 0, 0x61, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(fnv_hash(Designator(Operator::Pow)), fnv({1, 0, 0, 0, 0, 0, 0, 0, 34, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(fnv_hash(Designator::character(0x61)), fnv({2, 0, 0, 0, 0, 0, 0, 0, 0x61}));
  EXPECT_EQ(fnv_hash(Designator::anonymous(0x0102)), fnv({3, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_NE(fnv_hash(Designator::character(0x61)), fnv_hash(Designator(Symbol{0x61, nullptr})));
  // Written forms of one identifier hash alike.
  EXPECT_EQ(fnv_hash(Designator(sym("Clk"))), fnv_hash(Designator(sym("CLK"))));
}

TEST(SubprogramDesignatorTest, TextsAndDesignator) {
  EXPECT_EQ(SubprogramDesignator(sym("Resize")).to_string(), "Resize");
  EXPECT_EQ(SubprogramDesignator(Operator::Plus).to_string(), "\"+\"");
  EXPECT_EQ(SubprogramDesignator(Operator::Plus).to_designator(), Designator(Operator::Plus));
  // An identifier spelled like an operator remains a different designator.
  EXPECT_NE(SubprogramDesignator(sym("and")), SubprogramDesignator(Operator::And));
}

}  // namespace
}  // namespace zevrik

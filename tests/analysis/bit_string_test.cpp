/// @file bit_string_test.cpp
/// @brief Bit-string literals expanded to their digits: bases, lengths, signs and failures.
#include "analysis/bit_string.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace zevrik {
namespace {


// Checks how VHDL bit-string literals expand to their digits. Each row of the first table is built
// into a `BitString`, expanded, and reduced to text by `expansion_of`, so successes and failures
// share one expected column. The second table asks `expand_digit` for single digits. Rows share no
// state and can be added alone.
struct BitStringRow {
  std::optional<std::uint32_t> length;
  BaseSpecifier base;
  std::string_view value;
  // The expansion, or the failure's name.
  std::string_view expected;
};

// Folds the result and its error variant into one string. An illegal digit keeps its character,
// and an error that is neither that nor `EmptySigned` reads as truncation, so a further
// alternative would need its own branch.
std::string expansion_of(const BitStringRow& row) {
  Result<Latin1String, BitStringExpansionError> result =
      bit_string_to_string(BitString{row.length, row.base, Latin1String(row.value)});
  if (result.ok()) return std::string(result.value().bytes());
  const auto& error = result.error().value;
  if (const auto* digit = std::get_if<BitStringExpansionError::IllegalDecimalDigit>(&error)) {
    return std::string("illegal digit ") + static_cast<char>(digit->character);
  }
  return std::holds_alternative<BitStringExpansionError::EmptySigned>(error) ? "empty signed" : "truncation";
}

TEST(BitStringExpansion, DigitsLengthsSignsAndFailures) {
  using B = BaseSpecifier;
  // Shortening is allowed only when the dropped digits carry nothing. SX "0F" is 00001111, and
  // cutting it to 6 drops 00, which matches the leading 0 of 001111. SB "11101" cut to 3 drops 11
  // before 101 and passes, while "10101" drops 10, whose 0 differs from the leading 1. A signed
  // literal cut to length 0 has no sign digit left to match, so even "0" fails. The long decimal
  // is 2^64 + 1, one bit more than a 64-bit integer holds.
  const BitStringRow rows[] = {
      {std::nullopt, B::X, "1F", "00011111"},
      {12, B::UX, "F", "000000001111"},
      {12, B::SX, "F", "111111111111"},
      {6, B::SX, "0F", "001111"},
      {8, B::X, "1FF", "truncation"},
      {8, B::X, "0FF", "11111111"},
      {3, B::SB, "11101", "101"},
      {3, B::SB, "10101", "truncation"},
      {std::nullopt, B::B, "1_0_1", "101"},
      {std::nullopt, B::B, "", ""},
      {4, B::B, "", "0000"},
      {4, B::SX, "", "empty signed"},
      {std::nullopt, B::D, "0", "0"},
      {std::nullopt, B::D, "000", "0"},
      {std::nullopt, B::D, "10", "1010"},
      {8, B::D, "5", "00000101"},
      {std::nullopt, B::D, "1_2", "1100"},
      {std::nullopt, B::D, "1_2_A", "illegal digit A"},
      {std::nullopt, B::D, "18446744073709551617", "10000000000000000000000000000000000000000000000000000000000000001"},
      {std::nullopt, B::O, "7Z", "111ZZZ"},
      {std::nullopt, B::X, "aF", "10101111"},
      {5, B::SO, "3", "00011"},
      {5, B::SO, "4", "11100"},
      {2, B::O, "03", "11"},
      {std::nullopt, B::X, "-", "----"},
      {std::nullopt, B::B, "012", "012"},
      {0, B::X, "00", ""},
      {0, B::X, "01", "truncation"},
      {0, B::SX, "F", "truncation"},
      {0, B::SX, "0", "truncation"},
  };
  for (const BitStringRow& row : rows) {
    EXPECT_EQ(expansion_of(row), row.expected) << base_specifier_name(row.base) << " \"" << row.value << "\"";
  }
}

// One digit alone expands as it does inside a literal: the bits of its value, or the
// character itself repeated as often as a digit of the base expands to.
TEST(BitStringExpansion, OneDigitByBase) {
  using B = BaseSpecifier;
  const struct {
    BaseSpecifier base;
    char digit;
    std::string_view expected;
  } rows[] = {
      {B::X, 'a', "1010"}, {B::UX, 'F', "1111"}, {B::SX, '0', "0000"}, {B::X, '-', "----"},
      {B::O, '7', "111"},  {B::SO, '1', "001"},  {B::O, 'Z', "ZZZ"},   {B::B, '1', "1"},
      {B::SB, 'X', "X"},   {B::D, '5', "5"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(expand_digit(row.base, static_cast<std::uint8_t>(row.digit)).bytes(), row.expected)
        << base_specifier_name(row.base) << " '" << row.digit << "'";
  }
}

}  // namespace
}  // namespace zevrik

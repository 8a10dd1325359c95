/// @file bit_string.cpp
/// @brief Bit-string literal expansion.
#include "analysis/bit_string.h"

#include <algorithm>
#include <array>
#include <string>

namespace zevrik {

namespace {

enum class BaseGroup : std::uint8_t { Binary, Octal, Hexadecimal, Decimal };

BaseGroup group_of(BaseSpecifier base) {
  switch (base) {
    case BaseSpecifier::B:
    case BaseSpecifier::UB:
    case BaseSpecifier::SB: return BaseGroup::Binary;
    case BaseSpecifier::O:
    case BaseSpecifier::UO:
    case BaseSpecifier::SO: return BaseGroup::Octal;
    case BaseSpecifier::X:
    case BaseSpecifier::UX:
    case BaseSpecifier::SX: return BaseGroup::Hexadecimal;
    case BaseSpecifier::D: break;
  }
  return BaseGroup::Decimal;
}

bool is_signed(BaseSpecifier base) {
  return base == BaseSpecifier::SB || base == BaseSpecifier::SO || base == BaseSpecifier::SX;
}

// How many characters one digit of the base expands to.
std::size_t digit_width(BaseGroup group) {
  switch (group) {
    case BaseGroup::Octal: return 3;
    case BaseGroup::Hexadecimal: return 4;
    case BaseGroup::Binary:
    case BaseGroup::Decimal: break;
  }
  return 1;
}

// The four bits of each hexadecimal digit's value, most significant first; an octal digit's
// three are the last three of its value's.
constexpr std::array<std::array<char, 4>, 16> kNibbles = [] {
  std::array<std::array<char, 4>, 16> nibbles{};
  for (unsigned value = 0; value < 16; ++value) {
    for (unsigned bit = 0; bit < 4; ++bit) nibbles[value][bit] = ((value >> (3 - bit)) & 1U) != 0 ? '1' : '0';
  }
  return nibbles;
}();

// Writes what one digit expands to, `digit_width` characters; a character that is no digit of
// the base is repeated as many times as a digit expands to. Written in place: a literal of
// many digits grew its string one bit at a time.
char* write_digit(char* out, BaseGroup group, std::uint8_t character) {
  switch (group) {
    case BaseGroup::Octal:
      if (character >= '0' && character <= '7') return std::copy_n(kNibbles[character - '0'].begin() + 1, 3, out);
      return std::fill_n(out, 3, static_cast<char>(character));
    case BaseGroup::Hexadecimal: {
      int value = -1;
      if (character >= '0' && character <= '9') value = character - '0';
      if (character >= 'a' && character <= 'f') value = character - 'a' + 10;
      if (character >= 'A' && character <= 'F') value = character - 'A' + 10;
      if (value >= 0) return std::copy_n(kNibbles[static_cast<std::size_t>(value)].begin(), 4, out);
      return std::fill_n(out, 4, static_cast<char>(character));
    }
    case BaseGroup::Binary:
    case BaseGroup::Decimal: break;
  }
  *out++ = static_cast<char>(character);
  return out;
}

// Repeated halving of a decimal digit string, so that a number of any length converts.
std::string decimal_to_binary(std::string digits) {
  const auto first = digits.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  digits.erase(0, first);
  std::string reversed;
  while (!digits.empty()) {
    reversed.push_back(((digits.back() - '0') % 2 == 1) ? '1' : '0');
    std::string half;
    int carry = 0;
    for (char c : digits) {
      const int digit = c - '0';
      half.push_back(static_cast<char>('0' + digit / 2 + carry));
      carry = (digit % 2 == 1) ? 5 : 0;
    }
    if (!half.empty() && half.front() == '0') half.erase(0, 1);
    digits = std::move(half);
  }
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

}  // namespace

Latin1String expand_digit(BaseSpecifier base, std::uint8_t character) {
  const BaseGroup group = group_of(base);
  std::string out(digit_width(group), '\0');
  write_digit(out.data(), group, character);
  return Latin1String(std::move(out));
}

Result<Latin1String, BitStringExpansionError> bit_string_to_string(const BitString& bits) {
  std::string digits;
  digits.reserve(bits.value.size());
  for (char c : bits.value.bytes()) {
    if (c != '_') digits.push_back(c);
  }
  const bool signed_base = is_signed(bits.base);
  if (digits.empty()) {
    if (!bits.length) return Latin1String();
    if (signed_base) return make_err(BitStringExpansionError{BitStringExpansionError::EmptySigned{}});
    return Latin1String(std::string(*bits.length, '0'));
  }

  std::string expanded;
  const BaseGroup group = group_of(bits.base);
  if (group == BaseGroup::Decimal) {
    const auto illegal = std::find_if(digits.begin(), digits.end(), [](char c) { return c < '0' || c > '9'; });
    if (illegal != digits.end()) {
      return make_err(BitStringExpansionError{
          BitStringExpansionError::IllegalDecimalDigit{static_cast<std::uint8_t>(*illegal)}});
    }
    expanded = decimal_to_binary(std::move(digits));
  } else {
    const std::size_t width = digit_width(group);
    expanded.reserve(std::max<std::size_t>(digits.size() * width, bits.length.value_or(0)));
    expanded.resize(digits.size() * width);
    char* out = expanded.data();
    for (char c : digits) out = write_digit(out, group, static_cast<std::uint8_t>(c));
  }

  if (!bits.length || *bits.length == expanded.size()) return Latin1String(std::move(expanded));
  const std::size_t length = *bits.length;
  const std::size_t n = expanded.size();
  if (length > n) {
    const char fill = signed_base ? expanded.front() : '0';
    expanded.insert(0, length - n, fill);
    return Latin1String(std::move(expanded));
  }
  // A signed value of no digits at all has no sign left to keep: every digit is lost.
  if (signed_base && length == 0) return make_err(BitStringExpansionError{BitStringExpansionError::TruncationLosesBits{}});
  // A signed value keeps its sign: the dropped digits must all repeat the new sign digit.
  const char fill = signed_base ? expanded[n - length] : '0';
  for (std::size_t i = 0; i < n - length; ++i) {
    if (expanded[i] != fill) return make_err(BitStringExpansionError{BitStringExpansionError::TruncationLosesBits{}});
  }
  expanded.erase(0, n - length);
  return Latin1String(std::move(expanded));
}

}  // namespace zevrik

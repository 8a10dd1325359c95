/// @file bit_string.cpp
/// @brief Bit-string literal expansion.
#include "analysis/bit_string.h"

#include <algorithm>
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

std::string binary_digits(unsigned value, unsigned width) {
  std::string out(width, '0');
  for (unsigned bit = 0; bit < width; ++bit) {
    if ((value >> bit) & 1U) out[width - 1 - bit] = '1';
  }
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
  switch (group_of(base)) {
    case BaseGroup::Octal:
      if (character >= '0' && character <= '7') return Latin1String(binary_digits(character - '0', 3));
      return Latin1String(std::string(3, static_cast<char>(character)));
    case BaseGroup::Hexadecimal: {
      int value = -1;
      if (character >= '0' && character <= '9') value = character - '0';
      if (character >= 'a' && character <= 'f') value = character - 'a' + 10;
      if (character >= 'A' && character <= 'F') value = character - 'A' + 10;
      if (value >= 0) return Latin1String(binary_digits(static_cast<unsigned>(value), 4));
      return Latin1String(std::string(4, static_cast<char>(character)));
    }
    case BaseGroup::Binary:
    case BaseGroup::Decimal: break;
  }
  return Latin1String(std::string(1, static_cast<char>(character)));
}

Result<Latin1String, BitStringExpansionError> bit_string_to_string(const BitString& bits) {
  std::string digits;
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
  if (group_of(bits.base) == BaseGroup::Decimal) {
    const auto illegal = std::find_if(digits.begin(), digits.end(), [](char c) { return c < '0' || c > '9'; });
    if (illegal != digits.end()) {
      return make_err(BitStringExpansionError{
          BitStringExpansionError::IllegalDecimalDigit{static_cast<std::uint8_t>(*illegal)}});
    }
    expanded = decimal_to_binary(std::move(digits));
  } else {
    for (char c : digits) expanded += expand_digit(bits.base, static_cast<std::uint8_t>(c)).bytes();
  }

  if (!bits.length || *bits.length == expanded.size()) return Latin1String(std::move(expanded));
  const std::size_t length = *bits.length;
  const std::size_t n = expanded.size();
  if (length > n) {
    const char fill = signed_base ? expanded.front() : '0';
    return Latin1String(std::string(length - n, fill) + expanded);
  }
  // A signed value of no digits at all has no sign left to keep: every digit is lost.
  if (signed_base && length == 0) return make_err(BitStringExpansionError{BitStringExpansionError::TruncationLosesBits{}});
  // A signed value keeps its sign: the dropped digits must all repeat the new sign digit.
  const char fill = signed_base ? expanded[n - length] : '0';
  for (std::size_t i = 0; i < n - length; ++i) {
    if (expanded[i] != fill) return make_err(BitStringExpansionError{BitStringExpansionError::TruncationLosesBits{}});
  }
  return Latin1String(expanded.substr(n - length));
}

}  // namespace zevrik

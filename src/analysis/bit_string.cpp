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

// Appends the `width` low bits of `value`, most significant first.
void append_binary_digits(std::string& out, unsigned value, unsigned width) {
  for (unsigned bit = width; bit-- > 0;) out.push_back(((value >> bit) & 1U) != 0 ? '1' : '0');
}

// Appends what one digit expands to; a character that is no digit of the base is repeated
// as many times as a digit expands to.
void append_digit(std::string& out, BaseGroup group, std::uint8_t character) {
  switch (group) {
    case BaseGroup::Octal:
      if (character >= '0' && character <= '7') {
        append_binary_digits(out, character - '0', 3);
      } else {
        out.append(3, static_cast<char>(character));
      }
      return;
    case BaseGroup::Hexadecimal: {
      int value = -1;
      if (character >= '0' && character <= '9') value = character - '0';
      if (character >= 'a' && character <= 'f') value = character - 'a' + 10;
      if (character >= 'A' && character <= 'F') value = character - 'A' + 10;
      if (value >= 0) {
        append_binary_digits(out, static_cast<unsigned>(value), 4);
      } else {
        out.append(4, static_cast<char>(character));
      }
      return;
    }
    case BaseGroup::Binary:
    case BaseGroup::Decimal: break;
  }
  out.push_back(static_cast<char>(character));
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
  std::string out;
  append_digit(out, group_of(base), character);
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
    expanded.reserve(std::max<std::size_t>(digits.size() * 4, bits.length.value_or(0)));
    for (char c : digits) append_digit(expanded, group, static_cast<std::uint8_t>(c));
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

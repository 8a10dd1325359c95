/// @file bit_string.h
/// @brief Bit-string literals expanded to the string of digits they denote.
#pragma once

#include <cstdint>
#include <variant>

#include "data/latin_1.h"
#include "data/result.h"
#include "syntax/tokens/token.h"

namespace zevrik {

/// Why a bit string cannot be expanded.
struct BitStringExpansionError {
  /// A decimal value holds a character that is no decimal digit (the first such one).
  struct IllegalDecimalDigit {
    std::uint8_t character = 0;
  };
  /// Shortening to the given length would drop a significant digit.
  struct TruncationLosesBits {};
  /// A signed base with a length and no digits.
  struct EmptySigned {};

  std::variant<IllegalDecimalDigit, TruncationLosesBits, EmptySigned> value;
};

/// The expansion of one binary, octal or hexadecimal digit; a character that is no digit of
/// the base is repeated as many times as a digit expands to.
Latin1String expand_digit(BaseSpecifier base, std::uint8_t character);

/// The string of digits a bit-string literal denotes, most significant first.
Result<Latin1String, BitStringExpansionError> bit_string_to_string(const BitString& bits);

}  // namespace zevrik

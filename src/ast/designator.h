/// @file designator.h
/// @brief Designators of entities and of subprograms: identifier, operator symbol, character, anonymous.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "data/hash.h"
#include "data/symbol.h"
#include "syntax/tokens/operator.h"

namespace zevrik {

/// A designator. Variants in their fixed order: Identifier, OperatorSymbol, Character,
/// Anonymous. Equality compares variant and payload (symbols by id).
struct Designator {
  /// A character literal used as a name (an enumeration literal such as '0').
  struct Character {
    std::uint8_t byte = 0;
    friend bool operator==(const Character&, const Character&) = default;
  };
  /// An entity without a name, told apart by a counter.
  struct Anonymous {
    std::uint64_t counter = 0;
    friend bool operator==(const Anonymous&, const Anonymous&) = default;
  };
  /// Variant numbers (the hash feeds them).
  enum class Variant : std::uint8_t { Identifier, OperatorSymbol, Character, Anonymous };

  std::variant<Symbol, Operator, Character, Anonymous> value;

  Designator() = default;
  Designator(Symbol symbol) : value(std::move(symbol)) {}
  Designator(Operator op) : value(op) {}
  Designator(Character c) : value(c) {}
  Designator(Anonymous a) : value(a) {}

  static Designator identifier(Symbol symbol) { return Designator(std::move(symbol)); }
  static Designator operator_symbol(Operator op) { return Designator(op); }
  static Designator character(std::uint8_t byte) { return Designator(Character{byte}); }
  static Designator anonymous(std::uint64_t counter) { return Designator(Anonymous{counter}); }

  Variant variant() const { return static_cast<Variant>(value.index()); }
  /// The symbol of an identifier, else null.
  const Symbol* as_identifier() const { return std::get_if<Symbol>(&value); }
  /// The operator of an operator symbol, else null.
  const Operator* as_operator() const { return std::get_if<Operator>(&value); }
  /// The byte of a character literal, else null.
  const Character* as_character() const { return std::get_if<Character>(&value); }

  /// The VHDL text: the identifier as written, "and" in double quotes, 'a' in single quotes,
  /// "<anonymous {n}>".
  std::string to_string() const;
  /// The text that names the designator in messages: 'name', operator "and", 'a', <anonymous>.
  std::string describe() const;
  /// Debug form naming the variant, for example OperatorSymbol(And).
  std::string debug() const;

  friend bool operator==(const Designator&, const Designator&) = default;
};

/// The variant number as 8 bytes, then the symbol id, the operator code (8 bytes), the
/// character's byte (1 byte) or the counter (8 bytes).
void hash_append(FnvHasher& hasher, const Designator& designator);

/// The designator of a subprogram: an identifier or an operator symbol, in this order.
struct SubprogramDesignator {
  std::variant<Symbol, Operator> value;

  SubprogramDesignator() = default;
  SubprogramDesignator(Symbol symbol) : value(std::move(symbol)) {}
  SubprogramDesignator(Operator op) : value(op) {}

  const Symbol* as_identifier() const { return std::get_if<Symbol>(&value); }
  const Operator* as_operator() const { return std::get_if<Operator>(&value); }

  /// The entity designator it declares.
  Designator to_designator() const;
  /// The VHDL text: an identifier as written, an operator symbol between double quotes.
  std::string to_string() const;

  friend bool operator==(const SubprogramDesignator&, const SubprogramDesignator&) = default;
};

}  // namespace zevrik

/// Formats a Designator as its VHDL text.
template <>
struct fmt::formatter<zevrik::Designator> : fmt::formatter<std::string_view> {
  auto format(const zevrik::Designator& d, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(d.to_string(), ctx);
  }
};

/// @file operator.h
/// @brief The 35 VHDL operators: their texts, precedences, token kinds and operator symbols.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "data/hash.h"
#include "data/latin_1.h"
#include "syntax/tokens/kind.h"

namespace zevrik {

/// The operators, in their fixed order (the number is the operator's code: designators hash
/// it and the precedence tables are indexed by it).
enum class Operator : std::uint8_t {
  And,
  Or,
  Nand,
  Nor,
  Xor,
  Xnor,
  Abs,
  Not,
  Minus,
  Plus,
  QueQue,
  EQ,
  NE,
  LT,
  LTE,
  GT,
  GTE,
  QueEQ,
  QueNE,
  QueLT,
  QueLTE,
  QueGT,
  QueGTE,
  SLL,
  SRL,
  SLA,
  SRA,
  ROL,
  ROR,
  Concat,
  Times,
  Div,
  Mod,
  Rem,
  Pow,
};

/// Number of operators (35).
inline constexpr std::size_t kOperatorCount = static_cast<std::size_t>(Operator::Pow) + 1;

/// A set of operators, one bit each.
using OperatorSet = std::bitset<kOperatorCount>;

/// The operator's VHDL text ("and", "-", "?/=", "**"): its display form.
std::string_view operator_text(Operator op);

/// The operator's variant name ("And", "QueNE"): its debug form.
std::string_view operator_name(Operator op);

/// The binary precedence (2 logical .. 8 "**"; larger binds tighter), or none for the
/// unary-only operators abs, not and ??.
std::optional<std::uint8_t> binary_precedence(Operator op);

/// The unary precedence (8 for the word operators, 6 for the signs, 1 for ??), or none for
/// the binary-only operators.
std::optional<std::uint8_t> unary_precedence(Operator op);

/// Whether the operator can stand between two operands.
inline bool is_binary(Operator op) { return binary_precedence(op).has_value(); }
/// Whether the operator can stand before one operand (the logical ones as reductions).
inline bool is_unary(Operator op) { return static_cast<std::uint8_t>(op) <= static_cast<std::uint8_t>(Operator::QueQue); }

/// The operator of the token kind of the same name; none for every other kind ("?" among them).
std::optional<Operator> kind_to_operator(Kind kind);

/// The operator written by an operator symbol's text, compared after Latin-1 lower-casing;
/// none for any other text. The text is used up (lower-cased in place).
std::optional<Operator> operator_from_latin1(Latin1String text);

/// Operators hash as their code, fed as a variant number.
inline void hash_append(FnvHasher& hasher, Operator op) { hasher.write_variant(static_cast<std::uint8_t>(op)); }

}  // namespace zevrik

/// Formats an Operator as its VHDL text.
template <>
struct fmt::formatter<zevrik::Operator> : fmt::formatter<std::string_view> {
  auto format(zevrik::Operator op, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(zevrik::operator_text(op), ctx);
  }
};

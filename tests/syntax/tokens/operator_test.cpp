/// @file operator_test.cpp
/// @brief Operator texts, precedences, token kinds and operator symbols.
#include "syntax/tokens/operator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zevrik {
namespace {

// Checks the operator enum against its text, precedence and token-kind tables. Fixed rows cover
// chosen cases, while loops up to kOperatorCount or kKindCount compare the tables with each other,
// so a new operator entered in just one of them tends to fail. Text lookup, precedence and kind
// mapping report "no such operator" as an empty optional, and the tests compare against
// std::nullopt for that.
TEST(OperatorTest, FromLatin1ComparesWholeTextIgnoringCase) {
  const struct {
    const char* text;
    std::optional<Operator> expected;
  } cases[] = {
      {"AND", Operator::And},   {"Nand", Operator::Nand}, {"XNor", Operator::Xnor}, {"?/=", Operator::QueNE},
      {"**", Operator::Pow},    {"mod", Operator::Mod},   {"&", Operator::Concat},  {"??", Operator::QueQue},
      {"/=", Operator::NE},     {"<=", Operator::LTE},    {"and ", std::nullopt},   {"", std::nullopt},
      {"x", std::nullopt},      {"?", std::nullopt},      {"andx", std::nullopt},   {"nand_", std::nullopt},
  };
  // The failing rows include near misses: a trailing blank in "and ", extra characters in "andx"
  // and "nand_", and "?", which is only the start of longer operators.
  for (const auto& c : cases) {
    EXPECT_EQ(operator_from_latin1(Latin1String(c.text)), c.expected) << '"' << c.text << '"';
  }
}

TEST(OperatorTest, EveryOperatorTextReadsBackAsItself) {
  for (std::size_t i = 0; i < kOperatorCount; ++i) {
    const auto op = static_cast<Operator>(i);
    // The round trip holds only while no two operators share a text; with a duplicate, at least
    // one of them would read back as the other.
    EXPECT_EQ(operator_from_latin1(Latin1String(std::string(operator_text(op)))), op) << operator_name(op);
  }
}

TEST(OperatorTest, PrecedenceTables) {
  // Higher numbers bind tighter. Minus has 5 as a binary operator and 6 as a sign, so a sign binds
  // tighter than an addition but looser than Times at 7.
  const struct {
    Operator op;
    std::optional<std::uint8_t> binary;
    std::optional<std::uint8_t> unary;
  } cases[] = {
      {Operator::And, 2, 8},   {Operator::Xnor, 2, 8},        {Operator::Abs, std::nullopt, 8},
      {Operator::Not, std::nullopt, 8},                       {Operator::Minus, 5, 6},
      {Operator::Plus, 5, 6},  {Operator::QueQue, std::nullopt, 1},
      {Operator::EQ, 3, std::nullopt},                        {Operator::QueGTE, 3, std::nullopt},
      {Operator::SLL, 4, std::nullopt},                       {Operator::ROR, 4, std::nullopt},
      {Operator::Concat, 5, std::nullopt},                    {Operator::Times, 7, std::nullopt},
      {Operator::Rem, 7, std::nullopt},                       {Operator::Pow, 8, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(binary_precedence(c.op), c.binary) << operator_name(c.op);
    EXPECT_EQ(unary_precedence(c.op), c.unary) << operator_name(c.op);
  }
  // No binary operator sits at the level of the signs.
  for (std::size_t i = 0; i < kOperatorCount; ++i) {
    // An operator without a binary form passes too, because an empty optional differs from one
    // holding 6.
    EXPECT_NE(binary_precedence(static_cast<Operator>(i)), std::optional<std::uint8_t>(6));
  }
  // Codes past the table answer none instead of reading out of bounds.
  EXPECT_EQ(binary_precedence(static_cast<Operator>(35)), std::nullopt);
  EXPECT_EQ(unary_precedence(static_cast<Operator>(200)), std::nullopt);
}

TEST(OperatorTest, UnaryAndBinaryCapability) {
  int unary = 0;
  int binary = 0;
  for (std::size_t i = 0; i < kOperatorCount; ++i) {
    const auto op = static_cast<Operator>(i);
    unary += is_unary(op) ? 1 : 0;
    binary += is_binary(op) ? 1 : 0;
    // Both functions must agree on what is unary, so a caller may test either one.
    EXPECT_EQ(is_unary(op), unary_precedence(op).has_value()) << operator_name(op);
  }
  // Operators such as And and Minus count in both totals, so 11 + 32 exceeds the 35 operators. The
  // precedence rows give Abs, Not and QueQue no binary level, which fits 35 - 3 = 32.
  EXPECT_EQ(unary, 11);
  EXPECT_EQ(binary, 32);
}

TEST(OperatorTest, KindToOperatorMapsOperatorKindsByName) {
  int mapped = 0;
  for (std::size_t k = 0; k < kKindCount; ++k) {
    const auto kind = static_cast<Kind>(k);
    const std::optional<Operator> op = kind_to_operator(kind);
    // Kinds without an operator are skipped silently, so only the total after the loop reveals a
    // mapping that went missing.
    if (!op) continue;
    ++mapped;
    EXPECT_EQ(operator_name(*op), kind_name(kind));
    EXPECT_EQ(operator_text(*op), kind_str(kind));
  }
  EXPECT_EQ(mapped, 35);
  // A lone "?" is a token kind but no operator, although several operator texts begin with it.
  EXPECT_EQ(kind_to_operator(Kind::Que), std::nullopt);
  EXPECT_EQ(kind_to_operator(Kind::Identifier), std::nullopt);
  EXPECT_EQ(kind_to_operator(Kind::Range), std::nullopt);
  EXPECT_EQ(kind_to_operator(Kind::Concat), Operator::Concat);
}

TEST(OperatorTest, FormatsAsText) { EXPECT_EQ(fmt::format("{} {}", Operator::QueLTE, Operator::Xor), "?<= xor"); }

}  // namespace
}  // namespace zevrik

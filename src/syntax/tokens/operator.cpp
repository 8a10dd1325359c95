/// @file operator.cpp
/// @brief Operator texts, precedence tables, the token-kind mapping and operator symbols.
#include "syntax/tokens/operator.h"

#include <array>

#include "data/internal_error.h"

namespace zevrik {

namespace {

// Larger numbers go with operators that bind tighter in VHDL: "or" has 2, "=" 3, "&" 5 and "*" 7.
// Texts must be in lower case, because `operator_from_latin1` compares them with lower-cased
// input.
struct OperatorRow {
  std::string_view text;
  std::string_view name;
  std::uint8_t binary;  // 0: not binary
  std::uint8_t unary;   // 0: not unary
};

// One row per operator, in operator order.
constexpr std::array<OperatorRow, kOperatorCount> kOperators = {{
    {"and", "And", 2, 8},     {"or", "Or", 2, 8},       {"nand", "Nand", 2, 8},   {"nor", "Nor", 2, 8},
    {"xor", "Xor", 2, 8},     {"xnor", "Xnor", 2, 8},   {"abs", "Abs", 0, 8},     {"not", "Not", 0, 8},
    {"-", "Minus", 5, 6},     {"+", "Plus", 5, 6},      {"??", "QueQue", 0, 1},   {"=", "EQ", 3, 0},
    {"/=", "NE", 3, 0},       {"<", "LT", 3, 0},        {"<=", "LTE", 3, 0},      {">", "GT", 3, 0},
    {">=", "GTE", 3, 0},      {"?=", "QueEQ", 3, 0},    {"?/=", "QueNE", 3, 0},   {"?<", "QueLT", 3, 0},
    {"?<=", "QueLTE", 3, 0},  {"?>", "QueGT", 3, 0},    {"?>=", "QueGTE", 3, 0},  {"sll", "SLL", 4, 0},
    {"srl", "SRL", 4, 0},     {"sla", "SLA", 4, 0},     {"sra", "SRA", 4, 0},     {"rol", "ROL", 4, 0},
    {"ror", "ROR", 4, 0},     {"&", "Concat", 5, 0},    {"*", "Times", 7, 0},     {"/", "Div", 7, 0},
    {"mod", "Mod", 7, 0},     {"rem", "Rem", 7, 0},     {"**", "Pow", 8, 0},
}};

// Indexes by the operator's value, so the rows must keep the order of the `Operator` enum. A code
// out of range fails the check here, whereas the two precedence functions answer it with nullopt.
const OperatorRow& row(Operator op) {
  const auto index = static_cast<std::size_t>(op);
  check(index < kOperatorCount, "operator code out of range");
  return kOperators[index];
}

}  // namespace

std::string_view operator_text(Operator op) { return row(op).text; }

std::string_view operator_name(Operator op) { return row(op).name; }

// Reads the binary column only: `Minus` gives 5 here but 6 as a sign, and `Not` gives nullopt.
std::optional<std::uint8_t> binary_precedence(Operator op) {
  const auto index = static_cast<std::size_t>(op);
  if (index >= kOperatorCount || kOperators[index].binary == 0) return std::nullopt;
  return kOperators[index].binary;
}

std::optional<std::uint8_t> unary_precedence(Operator op) {
  const auto index = static_cast<std::size_t>(op);
  if (index >= kOperatorCount || kOperators[index].unary == 0) return std::nullopt;
  return kOperators[index].unary;
}

// The cases are spelled out because the two enums are ordered differently: `Kind::Plus` comes
// before `Kind::Minus`, while the operator table has "-" before "+". Kinds that are no operator,
// `Kind::Que` among them, give nullopt.
std::optional<Operator> kind_to_operator(Kind kind) {
  switch (kind) {
    case Kind::And: return Operator::And;
    case Kind::Or: return Operator::Or;
    case Kind::Nand: return Operator::Nand;
    case Kind::Nor: return Operator::Nor;
    case Kind::Xor: return Operator::Xor;
    case Kind::Xnor: return Operator::Xnor;
    case Kind::Abs: return Operator::Abs;
    case Kind::Not: return Operator::Not;
    case Kind::Minus: return Operator::Minus;
    case Kind::Plus: return Operator::Plus;
    case Kind::QueQue: return Operator::QueQue;
    case Kind::EQ: return Operator::EQ;
    case Kind::NE: return Operator::NE;
    case Kind::LT: return Operator::LT;
    case Kind::LTE: return Operator::LTE;
    case Kind::GT: return Operator::GT;
    case Kind::GTE: return Operator::GTE;
    case Kind::QueEQ: return Operator::QueEQ;
    case Kind::QueNE: return Operator::QueNE;
    case Kind::QueLT: return Operator::QueLT;
    case Kind::QueLTE: return Operator::QueLTE;
    case Kind::QueGT: return Operator::QueGT;
    case Kind::QueGTE: return Operator::QueGTE;
    case Kind::SLL: return Operator::SLL;
    case Kind::SRL: return Operator::SRL;
    case Kind::SLA: return Operator::SLA;
    case Kind::SRA: return Operator::SRA;
    case Kind::ROL: return Operator::ROL;
    case Kind::ROR: return Operator::ROR;
    case Kind::Concat: return Operator::Concat;
    case Kind::Times: return Operator::Times;
    case Kind::Div: return Operator::Div;
    case Kind::Mod: return Operator::Mod;
    case Kind::Rem: return Operator::Rem;
    case Kind::Pow: return Operator::Pow;
    default: return std::nullopt;
  }
}

// Takes the text by value, since it is lower-cased in place and the caller's string must stay as
// it was. "XNOR" becomes "xnor" and matches its row; "nands" has five characters and is turned
// away at once.
std::optional<Operator> operator_from_latin1(Latin1String text) {
  // No operator text is longer than four characters; skip the lower-casing for the rest.
  if (text.empty() || text.size() > 4) return std::nullopt;
  text.make_lowercase();
  for (std::size_t i = 0; i < kOperatorCount; ++i) {
    // The row index is the operator's value. No text occurs twice in the table, so the first match
    // is the only one; "-" gives the same `Minus` for sign and subtraction.
    if (text.bytes() == kOperators[i].text) return static_cast<Operator>(i);
  }
  // Short texts that match no row, such as "?" or "foo", end here.
  return std::nullopt;
}

}  // namespace zevrik

/// @file expression_test.cpp
/// @brief Expressions: precedence and grouping, primaries, qualified expressions, allocators,
/// errors with their positions and cursors, long operator chains and deep nesting.
#include "syntax/expression.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ast/search_names.h"
#include "data/large_stack.h"
#include "syntax/nesting.h"
#include "syntax/parse_helpers.h"

namespace zevrik {
namespace {

using test_helpers::after;
using test_helpers::parse_with;
using test_helpers::range_of;

// Goes through parse_expression, which puts the cursor back to the start on failure. Tests that
// need to see where a failing parse stopped call parse_expression_with_precedence instead.
auto expression(std::string_view code) { return parse_with(code, parse_expression); }

/// The tree with every operator node in parentheses, so the grouping shows.
std::string shape(const Expression& expr) {
  // Recurses into both operands, so "a + b * c" becomes "(a + (b * c))". The recursion is as deep
  // as the tree, which suits the short inputs here but not the long chains further down.
  if (const BinaryExpression* binary = expr.as_binary()) {
    return "(" + shape(binary->left->item) + " " + std::string(operator_text(binary->op.item.item)) + " " +
           shape(binary->right->item) + ")";
  }
  if (const UnaryExpression* unary = expr.as_unary()) {
    return "(" + std::string(operator_text(unary->op.item.item)) + " " + shape(unary->operand->item) + ")";
  }
  // A parenthesized source expression is no operator node and prints with its own parentheses.
  // "-(a * b)" and "- a * b" therefore have the same shape, "(- (a * b))".
  return to_vhdl(expr);
}

struct GroupingCase {
  std::string_view code;
  // The grouping as written by shape().
  std::string_view shape;
  // The text from the printer, which may hold parentheses that the source lacks: "- a * b" prints
  // as "-(a * b)".
  std::string_view printed;
};

TEST(ExpressionGrouping, PrefixOperatorsPowAndLeftGrouping) {
  // A sign binds looser than a product but as tightly as a sum: in "- a * b" it takes the product,
  // in "- a + b" only a. abs binds at least as tightly as **, so "abs a ** b" raises the absolute
  // value, whereas "- a ** 2" negates the power. Shifts are looser than +, so "a sll 2 + b" shifts
  // by the sum.
  const GroupingCase cases[] = {
      {"a + b * c", "(a + (b * c))", "a + b * c"},
      {"(a + b) * c", "((a + b) * c)", "(a + b) * c"},
      {"-(a * b)", "(- (a * b))", "-(a * b)"},
      {"abs a ** b", "((abs a) ** b)", "abs a ** b"},
      {"- a * b", "(- (a * b))", "-(a * b)"},
      {"- a + b", "((- a) + b)", "-a + b"},
      {"a ** b ** c", "((a ** b) ** c)", "a ** b ** c"},
      {"not a and b", "((not a) and b)", "not a and b"},
      {"a + - b", "(a + (- b))", "a + -b"},
      {"?? a = b", "(?? (a = b))", "?? (a = b)"},
      {"a and b or c", "((a and b) or c)", "a and b or c"},
      {"a = b = c", "((a = b) = c)", "a = b = c"},
      {"- a ** 2", "(- (a ** 2))", "-(a ** 2)"},
      {"- a & b", "((- a) & b)", "-a & b"},
      {"a - b - c", "((a - b) - c)", "a - b - c"},
      {"a - (b - c)", "(a - (b - c))", "a - (b - c)"},
      {"a sll 2 + b", "(a sll (2 + b))", "a sll 2 + b"},
      {"a < b and c ?= d", "((a < b) and (c ?= d))", "a < b and c ?= d"},
      {"a mod b rem c / d", "(((a mod b) rem c) / d)", "a mod b rem c / d"},
      {"not not a", "(not (not a))", "not (not a)"},
      {"and a", "(and a)", "and a"},
  };
  for (const GroupingCase& c : cases) {
    auto p = expression(c.code);
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(shape(p.value().item), c.shape) << c.code;
    EXPECT_EQ(p.vhdl(), c.printed) << c.code;
    // Without this check a parser that stopped early could pass with a correct but shorter tree.
    EXPECT_TRUE(p.at_end()) << c.code;
    EXPECT_TRUE(p.diagnostics.empty()) << c.code;
  }
}

TEST(ExpressionGrouping, EveryOperatorPairGroupsByPrecedence) {
  // a op1 b op2 c: the second operator takes b when it binds tighter, else the first pair
  // groups; every operator that can stand before an operand does so alone.
  for (std::size_t i = 0; i < kOperatorCount; ++i) {
    const Operator first = static_cast<Operator>(i);
    const std::string first_text(operator_text(first));
    // An empty result means that the operator cannot stand before an operand. Operators such as
    // minus have both forms and go on to the pair check below as well.
    if (unary_precedence(first)) {
      auto p = expression(first_text + " a");
      ASSERT_TRUE(p.ok()) << first_text << ": " << p.error().message;
      EXPECT_EQ(shape(p.value().item), "(" + first_text + " a)");
    }
    const std::optional<std::uint8_t> first_precedence = binary_precedence(first);
    // Operators without a binary form, such as abs and not, have no place between two operands and
    // are skipped on either side.
    if (!first_precedence) continue;
    for (std::size_t j = 0; j < kOperatorCount; ++j) {
      const Operator second = static_cast<Operator>(j);
      const std::optional<std::uint8_t> second_precedence = binary_precedence(second);
      if (!second_precedence) continue;
      const std::string second_text(operator_text(second));
      const std::string code = "a " + first_text + " b " + second_text + " c";
      // The comparison is strict because equal precedence groups to the left: "a - b - c" is "((a
      // - b) - c)". With + and then *, the second is higher and the result is "(a + (b * c))".
      const std::string grouped = *second_precedence > *first_precedence
                                      ? "(a " + first_text + " (b " + second_text + " c))"
                                      : "((a " + first_text + " b) " + second_text + " c)";
      auto p = expression(code);
      ASSERT_TRUE(p.ok()) << code << ": " << p.error().message;
      EXPECT_EQ(shape(p.value().item), grouped) << code;
      EXPECT_TRUE(p.at_end()) << code;
    }
  }
}

TEST(ExpressionGrouping, LogicalReductionInEveryEdition) {
  // Unary logical operators came into the language with VHDL-2008, yet the parser accepts them
  // under the 1993 standard too and gives the same unary node.
  for (VhdlStandard standard : {VhdlStandard::VHDL1993, VhdlStandard::VHDL2008, VhdlStandard::VHDL2019}) {
    auto p = parse_with("xor a", parse_expression, standard);
    ASSERT_TRUE(p.ok());
    ASSERT_NE(p.value().item.as_unary(), nullptr);
    EXPECT_EQ(p.value().item.as_unary()->op.item.item, Operator::Xor);
  }
}

TEST(ExpressionSpans, OperatorNodesSpanTheirOperands) {
  // Tokens: - a * b + c  =  0 1 2 3 4 5
  auto p = expression("- a * b + c");
  ASSERT_TRUE(p.ok());
  const auto& top = p.value();
  // Spans hold the first and last token index, both inclusive, so six tokens give 0 to 5 and a
  // single name gives the same index twice.
  EXPECT_EQ(top.span, TokenSpan(0, 5));
  const BinaryExpression* plus = top.item.as_binary();
  ASSERT_NE(plus, nullptr);
  EXPECT_EQ(plus->op.token, 4u);
  // The left operand is the whole negated product and starts at the minus sign, while the operand
  // of the minus below starts one token later, at a.
  EXPECT_EQ(plus->left->span, TokenSpan(0, 3));
  EXPECT_EQ(plus->right->span, TokenSpan(5, 5));
  const UnaryExpression* minus = plus->left->item.as_unary();
  ASSERT_NE(minus, nullptr);
  EXPECT_EQ(minus->op.token, 0u);
  EXPECT_EQ(minus->operand->span, TokenSpan(1, 3));
  // Parsing leaves the operator's reference unset; the tree only records which operator was
  // written and where.
  EXPECT_FALSE(plus->op.item.reference.is_set());
}

TEST(ExpressionPrimaries, Literals) {
  // A based integer prints as its value, so 16#FF# becomes 255, while bit strings keep their base
  // and digits. An identifier after a number is read as a physical unit whatever its name, which
  // is why "2 x" is one literal.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"null", "null"},          {"255", "255"},           {"16#FF#", "255"},         {"2.5", "2.5"},
      {"10 ns", "10 ns"},        {"10 ns + 5 ns", "10 ns + 5 ns"},                    {"2 x", "2 x"},
      {"'a'", "'a'"},            {"\"abc\"", "\"abc\""},   {"8ux\"FF\"", "8ux\"FF\""}, {"\"ab\" & c", "\"ab\" & c"},
      {"x\"0F\"", "x\"0F\""},
  };
  for (const auto& [code, printed] : cases) {
    auto p = expression(code);
    ASSERT_TRUE(p.ok()) << code << ": " << p.error().message;
    EXPECT_EQ(p.vhdl(), printed) << code;
    EXPECT_TRUE(p.at_end()) << code;
  }
  auto physical = expression("10 ns");
  const Literal* literal = physical.value().item.as_literal();
  ASSERT_NE(literal, nullptr);
  ASSERT_NE(literal->as_physical(), nullptr);
  // The unit keeps a token of its own, 1, while the span of the literal covers both the number and
  // the unit.
  EXPECT_EQ(literal->as_physical()->unit.item.token, 1u);
  EXPECT_EQ(physical.value().span, TokenSpan(0, 1));
}

TEST(ExpressionPrimaries, StopsAtTheFirstTokenThatContinuesNothing) {
  auto two = expression("a b");
  // Left-over input is no error at this level: the parse succeeds with a and leaves b for the
  // caller to judge.
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(two.vhdl(), "a");
  EXPECT_EQ(two.cursor_text(), "b");

  auto par = expression("a )");
  ASSERT_TRUE(par.ok());
  EXPECT_EQ(par.cursor_text(), ")");

  // Not binary after an operand: abs, not and ?? end the expression.
  auto abs = expression("a abs b");
  ASSERT_TRUE(abs.ok());
  // The cursor stays on the operator itself, so nothing of it has been consumed.
  EXPECT_EQ(abs.cursor_text(), "abs");
}

TEST(ExpressionPrimaries, OperatorSymbolNamesAndStrings) {
  auto call = expression("\"+\"(a, b)");
  ASSERT_TRUE(call.ok());
  ASSERT_NE(call.value().item.as_name(), nullptr);
  // A string followed by a parenthesis is read as an operator name and becomes a call with two
  // arguments, not a string literal.
  EXPECT_NE(call.value().item.as_name()->as_call(), nullptr);
  EXPECT_EQ(call.vhdl(), "\"+\"(a, b)");

  // The parenthesis makes this string a name, and a name in quotes must spell an operator. The
  // same kind of text without a parenthesis, as in "ab" & c, is an ordinary literal.
  auto bad = expression("\"foo\"(a)");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "Invalid operator symbol");
  EXPECT_EQ(bad.error().pos.range, range_of(bad.code, "\"foo\""));
  EXPECT_EQ(bad.cursor, 0u);

  // A string-literal name is never the prefix of a qualified expression.
  auto tick = parse_with("\"and\"(a)'(b)", parse_expression);
  ASSERT_TRUE(tick.ok());
  EXPECT_EQ(tick.vhdl(), "\"and\"(a)");
  // The parse ends before the tick without an error, so the rest of the input is left to the
  // caller.
  EXPECT_EQ(tick.cursor_text(), "'");
}

TEST(ExpressionPrimaries, QualifiedExpressions) {
  auto aggregate = expression("t'(1, 2)");
  ASSERT_TRUE(aggregate.ok());
  const QualifiedExpression* q = aggregate.value().item.as_qualified();
  ASSERT_NE(q, nullptr);
  // The comma makes the operand an aggregate. With a single element and no comma, as in the next
  // case, it is a parenthesized expression.
  EXPECT_NE(q->expr.item.as_aggregate(), nullptr);
  EXPECT_EQ(aggregate.vhdl(), "t'(1, 2)");
  EXPECT_EQ(aggregate.value().span, TokenSpan(0, 6));

  auto parenthesized = expression("ieee.t'(x)");
  ASSERT_TRUE(parenthesized.ok());
  EXPECT_EQ(parenthesized.vhdl(), "ieee.t'(x)");
  // Tokens: ieee . t ' ( x ) are 0 to 6. The inner span is x alone, token 5, without the
  // parentheses around it.
  EXPECT_EQ(std::get<ParenthesizedExpression>(parenthesized.value().item.as_qualified()->expr.item.value).expr->span,
            TokenSpan(5, 5));

  // The first tick belongs to the subtype attribute and the second one makes the expression
  // qualified, so a name ending in an attribute can still be a type mark.
  auto subtype_attribute = expression("t'subtype'(x)");
  ASSERT_TRUE(subtype_attribute.ok());
  EXPECT_EQ(subtype_attribute.vhdl(), "t'subtype'(x)");

  // The operand is consumed before the prefix is checked.
  auto bad = parse_with("f(x)'(y) + 1", [](ParsingContext& ctx) { return parse_expression_with_precedence(ctx, 0); });
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "Expected type mark");
  // The error points at the prefix although the cursor has already moved past the operand, because
  // the call f(x) is what cannot be a type mark.
  EXPECT_EQ(bad.error().pos.range, range_of(bad.code, "f(x)"));
  EXPECT_EQ(bad.cursor_text(), "+");
  auto restored = expression("f(x)'(y) + 1");
  // The same input through parse_expression: the error is not affected, but the cursor returns to
  // the first token.
  EXPECT_EQ(restored.cursor, 0u);
}

TEST(ExpressionPrimaries, Allocators) {
  // What follows the tick decides the form: "t'subtype" is an attribute and so a subtype
  // indication, while "t'x" and "t'(...)" give a qualified expression.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"new t", "new t"},
      {"new work.t(0 to 3)", "new work.t(0 to 3)"},
      {"new t'(others => '0')", "new t'(others => '0')"},
      {"new t'x", "new t'x"},
      {"new integer range 0 to 7", "new integer range 0 to 7"},
      {"new t'subtype", "new t'subtype"},
  };
  for (const auto& [code, printed] : cases) {
    auto p = expression(code);
    ASSERT_TRUE(p.ok()) << code << ": " << p.error().message;
    EXPECT_EQ(p.vhdl(), printed) << code;
    EXPECT_TRUE(p.at_end()) << code;
  }
  auto constrained = expression("new t(0 to 3) + 1");
  ASSERT_TRUE(constrained.ok());
  const auto& allocator = std::get<std::unique_ptr<WithTokenSpan<Allocator>>>(
      constrained.value().item.as_binary()->left->item.value);
  // Tokens: new t ( 0 to 3 ) + 1 are 0 to 8. The allocator's span begins after "new", so it is 1
  // to 6. The "+ 1" lies outside, since a subtype indication ends at its constraint.
  EXPECT_EQ(allocator->span, TokenSpan(1, 6));
  const auto& subtype = std::get<SubtypeIndication>(allocator->item.value);
  EXPECT_TRUE(subtype.resolution.is_unresolved());
  ASSERT_NE(subtype.constraint, nullptr);
  EXPECT_NE(subtype.constraint->item.as_array(), nullptr);

  // A qualified allocator's operand is a whole expression after the tick.
  auto qualified = expression("new t'x + y");
  ASSERT_TRUE(qualified.ok());
  // The outermost node is the allocator and not an addition, as "+ y" went into its operand. The
  // check goes by the position in the variant, so it must change when alternatives are added or
  // moved before it.
  EXPECT_EQ(qualified.value().item.value.index(), 6u);
  EXPECT_EQ(qualified.vhdl(), "new t'x + y");
}

struct ErrorCase {
  std::string_view code;
  std::string_view message;
  // Lines and columns count from zero, and the end column is exclusive.
  Range range;
};

TEST(ExpressionErrors, MessagesPositionsAndTheCursorPutBack) {
  // The codes are named so that the same text can serve as the input and as the text searched for
  // the expected range.
  const std::string_view eof_after_minus = "-";
  const std::string_view plus_semicolon = "a + ;";
  const std::string_view next_line = "a +\n;";
  const std::string_view right_par = ")";
  // At the end of input the range is one column wide and lies just past the last character: "-"
  // fills column 0, so the error covers 1 to 2. When the offending token is on a later line, the
  // error sits behind the last token read, here the plus, and not on the semicolon.
  const ErrorCase cases[] = {
      {eof_after_minus, "Unexpected EOF", Range{{0, 1}, {0, 2}}},
      {plus_semicolon, "Expected {expression}", range_of(plus_semicolon, ";")},
      {next_line, "Expected {expression}", after(next_line, "+")},
      {right_par, "Expected {expression}", range_of(right_par, ")")},
      {"", "Unexpected EOF", Range{{0, 0}, {0, 1}}},
  };
  for (const ErrorCase& c : cases) {
    auto p = expression(c.code);
    ASSERT_FALSE(p.ok()) << c.code;
    EXPECT_EQ(p.error().message, c.message) << c.code;
    EXPECT_EQ(p.error().pos.range, c.range) << c.code << ": " << p.error().pos.range.debug();
    EXPECT_EQ(p.error().code, ErrorCode::SyntaxError);
    // In "a + ;" two tokens were read before the failure, so zero shows that they were given back.
    EXPECT_EQ(p.cursor, 0u) << c.code;
    EXPECT_TRUE(p.diagnostics.empty()) << c.code;
  }

  // Without the restore the operator that introduced the failing operand stays consumed.
  auto raw = parse_with("a + ;", [](ParsingContext& ctx) { return parse_expression_with_precedence(ctx, 0); });
  ASSERT_FALSE(raw.ok());
  EXPECT_EQ(raw.cursor_text(), ";");
}

// ---- Long chains and deep nesting ----

std::string chain(std::size_t terms) {
  std::string code = "t0";
  // A term adds at most six characters, as in " & t96", so eight per term is enough for the whole
  // text without a second allocation.
  code.reserve(terms * 8);
  // The remainder keeps names at two digits or fewer, so names repeat: term 97 is t0 again.
  for (std::size_t i = 1; i < terms; ++i) code += " & t" + std::to_string(i % 97);
  return code;
}

/// Counts the reference slots a walk offers.
struct ReferenceCounter : SearcherBase {
  std::size_t references = 0;
  // The slot type is a template parameter, so slots of different types, for names and for
  // operators, land in the same count.
  template <typename Slot>
  SearchState visit_reference(const TokenAccess&, SearchPos, Slot&) {
    ++references;
    // Returning NotFinished keeps the walk going; a finished state would cut the count short.
    return SearchState::NotFinished;
  }
};

TEST(ExpressionNesting, LongOperatorChainParsesPrintsWalksAndDiesQuietly) {
  // Generated code writes chains like this; the tree is left-deep, one level per term.
  const std::string code = chain(100'000);
  // p lives inside the lambda, so printing, walking and finally destroying the deep tree take
  // place there too. Moving it out would leave the destruction to the caller's stack.
  run_with_large_stack([&] {
    auto p = expression(code);
    // A chain does not use up a nesting level per term: 100,000 terms parse, while 10,000 nested
    // parentheses are refused below.
    ASSERT_TRUE(p.ok()) << p.error().message;
    EXPECT_TRUE(p.diagnostics.empty());
    EXPECT_TRUE(p.at_end());
    std::size_t depth = 0;
    // Goes down the left operands in a loop, without recursion. 100,000 terms are joined by 99,999
    // operators, and each adds one level.
    for (const Expression* e = &p.value().item; e->as_binary() != nullptr; e = &e->as_binary()->left->item) ++depth;
    EXPECT_EQ(depth, 99'999u);
    const std::string printed = p.vhdl();
    // The printer uses the same single spaces as chain() and adds no parentheses, so equal length
    // is a cheap check on the whole text.
    EXPECT_EQ(printed.size(), code.size());
    EXPECT_EQ(printed.substr(0, 12), "t0 & t1 & t2");
    // One slot per name and one per operator.
    TokenListAccess access(p.tokens);
    ReferenceCounter counter;
    walk_positioned_expression(p.value(), access, counter);
    // 100,000 names and 99,999 operators.
    EXPECT_EQ(counter.references, 199'999u);
  });
  EXPECT_EQ(NestingGuard::depth(), 0u);
}

// The opening and closing texts are repeated equally often: "(", "a", ")" and 2 give "((a))". An
// empty closing text suits prefix operators, which have nothing to close.
std::string nested(std::string_view open, std::string_view core, std::string_view close, std::size_t levels) {
  std::string code;
  for (std::size_t i = 0; i < levels; ++i) code += open;
  code += core;
  for (std::size_t i = 0; i < levels; ++i) code += close;
  return code;
}

TEST(ExpressionNesting, HostileNestingIsOneSyntaxError) {
  // Each form nests through a different construct of the grammar, so a guard missing from one of
  // them would show only in its own row.
  const std::string inputs[] = {
      nested("(", "a", ")", 10'000),          // parentheses
      nested("(x => ", "a", ")", 10'000),     // aggregates
      nested("f(", "a", ")", 10'000),         // names
      nested("- ", "a", "", 10'000),          // prefix operators
      nested("not ", "a", "", 10'000),        //
      nested("t'(", "a", ")", 10'000),        // qualified expressions
      nested("(", "", "", 10'000),            // never closed
  };
  for (const std::string& code : inputs) {
    run_with_large_stack([&] {
      auto p = expression(code);
      ASSERT_FALSE(p.ok()) << code.substr(0, 20);
      // The input that is never closed gives this message too and not the one for the end of
      // input, because the limit is reached long before the text runs out.
      EXPECT_EQ(p.error().message, "Maximum nesting depth exceeded") << code.substr(0, 20);
      EXPECT_EQ(p.error().code, ErrorCode::SyntaxError);
      EXPECT_EQ(p.cursor, 0u);
      EXPECT_TRUE(p.diagnostics.empty());
    });
    // The failure leaves many nested calls at once. A level not given back would shorten the room
    // for later parses.
    EXPECT_EQ(NestingGuard::depth(), 0u);
  }
}

TEST(ExpressionNesting, NestingBelowTheLimitParsesAndPrints) {
  // Parentheses count one level each, a name argument two (primary and name), and the
  // innermost name two more.
  const std::size_t levels = kMaxNestingDepth - 2;
  const std::string code = nested("(", "a", ")", levels);
  run_with_large_stack([&] {
    auto p = expression(code);
    ASSERT_TRUE(p.ok()) << p.error().message;
    EXPECT_EQ(p.vhdl(), code);
  });
  // Each "f(" costs two levels, so half the limit less one leaves two for the innermost name. For
  // a limit of 100 that would be 49 calls, 98 levels, plus 2.
  const std::string names = nested("f(", "a", ")", kMaxNestingDepth / 2 - 1);
  run_with_large_stack([&] {
    auto p = expression(names);
    ASSERT_TRUE(p.ok()) << p.error().message;
    EXPECT_EQ(p.vhdl(), names);
  });
}

TEST(ExpressionNesting, TheErrorSitsAtTheOffendingToken) {
  // Five more than the limit, so the first token beyond it is still an opening parenthesis and not
  // the name.
  const std::string code = nested("(", "a", ")", kMaxNestingDepth + 5);
  run_with_large_stack([&] {
    auto p = expression(code);
    ASSERT_FALSE(p.ok());
    // Levels 1..limit are parentheses 0..limit-1; the primary beyond them starts at the next one.
    const std::uint32_t column = static_cast<std::uint32_t>(kMaxNestingDepth);
    // Each parenthesis is one character wide, so the token index is also the column and the range
    // is one column long.
    EXPECT_EQ(p.error().pos.range, (Range{{0, column}, {0, column + 1}}));
  });
}

}  // namespace
}  // namespace zevrik

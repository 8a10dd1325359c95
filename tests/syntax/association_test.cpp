/// @file association_test.cpp
/// @brief Association elements, formals converted from expressions, and association lists
/// with their recovery: item and separator counts, pushed diagnostics and the final cursor.
#include "syntax/association.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "syntax/parse_helpers.h"

namespace zevrik {
namespace {

using test_helpers::after;
using test_helpers::parse_with;
using test_helpers::range_of;

/// Reads "(" and the association list after it, as a map aspect does.
ParseResult<AssociationList> list_after_left_par(ParsingContext& ctx) {
  auto left_par = ctx.stream.expect_kind(Kind::LeftPar);
  // The two result types differ, so the error is moved into a new result instead of being returned
  // as it is.
  if (!left_par) return make_err(std::move(left_par).error());
  // The list parser starts after "(" and gets that token's id. It needs the id for messages that
  // cover the opening too, such as the one for an empty list, whose range is "()".
  return parse_association_list(ctx, *left_par);
}

// Joins the parsed items with its own ", ", whatever separators the source had. Missing or doubled
// commas are therefore invisible here and must be checked through the separator count.
std::string printed(const SeparatedList<AssociationElement>& list) {
  std::string out;
  for (const AssociationElement& element : list.items) {
    if (!out.empty()) out += ", ";
    out += to_vhdl(element);
  }
  return out;
}

// A diagnostic recorded while the list still parses, in contrast to the error that a failed parse
// returns.
struct Pushed {
  std::string_view message;
  Range range;
};

struct ListCase {
  std::string_view code;
  std::string_view items;  // the items printed, joined by ", "
  // Number of separator tokens kept, which need not be one less than the number of items. "(a => x
  // b => y)" gives two items and no separator, while "(1 => x, b)" loses its first item but keeps
  // the comma, giving one and one.
  std::size_t separators;
  std::vector<Pushed> pushed;
  std::string_view cursor;  // text of the token after the list ("" at the end)
};

// Each row must return a list, however broken its elements are. A bad element is dropped and its
// error pushed, then reading goes on after the next "," or stops at a ")".
TEST(AssociationList, RecoveryTable) {
  // Codes with an expected diagnostic are named, because the row needs the text twice: once to
  // parse and once to locate the range in it.
  const std::string_view doubled = "(a => x,, b => y);";
  // All surplus commas of one gap share one diagnostic. The second match of ", ," starts at column
  // 4 and overlaps the first one, so the range covers exactly the second and third commas.
  const std::string_view tripled = "(a, , , b);";
  const std::string_view trailing = "(a => x,);";
  const std::string_view missing = "(a => x b => y);";
  // The line break moves the message. On one line it points at the unexpected "b"; here it points
  // just after "x", where the comma would go.
  const std::string_view missing_next_line = "(a => x\n b => y);";
  const std::string_view empty_first = "(a => , b => y);";
  const std::string_view open_formal = "(open => x);";
  const std::string_view number_formal = "(1 => x, b);";
  const std::string_view inner_fail = "(a => f(x y), b => c);";
  const std::string_view empty = "() ;";
  const ListCase cases[] = {
      {"(a => x, b => open);", "a => x, b => open", 1, {}, ";"},
      {"(open);", "open", 0, {}, ";"},
      {doubled, "a => x, b => y", 1, {{"Extraneous ','", range_of(doubled, ",", 1)}}, ";"},
      {tripled, "a, b", 1, {{"Extraneous ','", range_of(tripled, ", ,", 1)}}, ";"},
      {trailing, "a => x", 1, {{"Expected {expression}", range_of(trailing, ")")}}, ";"},
      {missing, "a => x, b => y", 0, {{"Expected ','", range_of(missing, "b")}}, ";"},
      {missing_next_line, "a => x, b => y", 0, {{"Expected ','", after(missing_next_line, "x")}}, ";"},
      {empty_first, "b => y", 1, {{"Expected {expression}", range_of(empty_first, ",")}}, ";"},
      {open_formal, "", 0, {{"Expected name", range_of(open_formal, "open")}}, ";"},
      {number_formal, "b", 1, {{"Expected name", range_of(number_formal, "1")}}, ";"},
      // The skip does not count parentheses: it stops at the ")" of f, which closes the list.
      {inner_fail, "", 0, {{"Expected ',', 'to', 'downto' or ')'", range_of(inner_fail, "y")}}, ","},
      {empty, "", 0, {{"Association list cannot be empty", range_of(empty, "()")}}, ";"},
      {"(\"and\" => x, \"AND\" => y, 'a' => z);", "\"and\" => x, \"and\" => y, 'a' => z", 2, {}, ";"},
      {"(f(x) => y, to_integer(p) => s);", "f(x) => y, to_integer(p) => s", 1, {}, ";"},
  };
  for (const ListCase& c : cases) {
    auto p = parse_with(c.code, list_after_left_par);
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(printed(p.value().list), c.items) << c.code;
    EXPECT_EQ(p.value().list.tokens.size(), c.separators) << c.code;
    // Fatal, because the loop below uses the same index for both lists.
    ASSERT_EQ(p.diagnostics.size(), c.pushed.size()) << c.code << ":\n" << test_helpers::describe(p.diagnostics);
    for (std::size_t i = 0; i < c.pushed.size(); ++i) {
      EXPECT_EQ(p.diagnostics[i].message, c.pushed[i].message) << c.code;
      EXPECT_EQ(p.diagnostics[i].pos.range, c.pushed[i].range) << c.code << ": " << p.diagnostics[i].pos.range.debug();
      EXPECT_EQ(p.diagnostics[i].code, ErrorCode::SyntaxError);
    }
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
    // The ")" is the token just before the cursor.
    EXPECT_EQ(p.value().right_par, p.cursor - 1) << c.code;
  }
}

// The doubled comma yields tokens 2 and 3, but only token 2 is kept, and token 5 separates b from
// c. Three items thus keep two separators.
TEST(AssociationList, SeparatorTokensAreTheFirstCommaOfEachGap) {
  // Tokens: ( a , , b , c )  =  0 1 2 3 4 5 6 7
  auto p = parse_with("(a,, b, c)", list_after_left_par);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.value().list.tokens, (std::vector<TokenId>{2, 5}));
  EXPECT_EQ(p.value().list.items.size(), 3u);
  EXPECT_EQ(p.value().right_par, 7u);
}

// In these three cases the list has no usable ")" and the parse fails, instead of pushing a
// diagnostic and going on.
TEST(AssociationList, FailuresAtTheEnd) {
  // A list without ")" at the end of the file.
  auto unclosed = parse_with("(a => x", list_after_left_par);
  ASSERT_FALSE(unclosed.ok());
  EXPECT_EQ(unclosed.error().message, "Unexpected EOF, when expecting ')'");
  // The error is returned and not pushed as well, so a caller that reports it does not report it
  // twice.
  EXPECT_TRUE(unclosed.diagnostics.empty());

  // A broken element with no "," or ")" before the end: only the end-of-file error.
  auto broken = parse_with("(a => ; b", list_after_left_par);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().message, "Unexpected EOF");
  // The text is nine characters long, so the error covers one column just past its end.
  EXPECT_EQ(broken.error().pos.range, (Range{{0, 9}, {0, 10}}));
  // The message about the missing expression after "=>" is given up once the skip runs into the
  // end of the text.
  EXPECT_TRUE(broken.diagnostics.empty());

  // Another token where ")" belongs.
  auto other = parse_with("(a => x; b)", list_after_left_par);
  // Here the element "a => x" is complete, so no skip starts. The ";" is neither a separator nor
  // ")", and the parse ends on it although a ")" follows later.
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(other.error().message, "Expected ')'");
  EXPECT_EQ(other.error().pos.range, range_of(other.code, ";"));
}

TEST(AssociationElement, FormalsAndActuals) {
  auto named = parse_with("x => open", parse_association_element);
  ASSERT_TRUE(named.ok());
  ASSERT_NE(named.value().formal, nullptr);
  // Token spans include both ends, so a single token has equal ends. In "x => open" the formal is
  // token 0, the arrow token 1 and the actual token 2.
  EXPECT_EQ(named.value().formal->span, TokenSpan(0, 0));
  EXPECT_TRUE(named.value().actual.item.is_open());
  EXPECT_EQ(named.value().actual.span, TokenSpan(2, 2));

  auto positional = parse_with("a + b", parse_association_element);
  ASSERT_TRUE(positional.ok());
  // A null formal marks a positional association; the expression read first then becomes the
  // actual.
  EXPECT_EQ(positional.value().formal, nullptr);
  EXPECT_EQ(positional.value().actual.span, TokenSpan(0, 2));

  auto op = parse_with("\"Or\" => x", parse_association_element);
  ASSERT_TRUE(op.ok());
  // Operator symbols match without regard to case and are stored as an operator, not as the text
  // that was written.
  EXPECT_EQ(op.value().formal->item.as_designator()->item, Designator(Operator::Or));

  // Errors and where they leave the cursor.
  struct ElementError {
    std::string_view code;
    std::string_view message;
    std::string_view at;
    std::string_view cursor;
  };
  // The cursor shows which step failed. A formal is first read as an expression and converted once
  // "=>" has been passed, so a failed conversion leaves the cursor on the token after the arrow. A
  // missing expression leaves it on the offending token itself.
  const ElementError errors[] = {
      {"open => x", "Expected name", "open", "x"},
      {"(a) => b", "Expected name", "(a)", "b"},
      {"a + b => c", "Expected name", "a + b", "c"},
      {"\"nope\" => c", "Invalid operator symbol", "\"nope\"", "c"},
      {"=> x", "Expected {expression}", "=>", "=>"},
      {"a => ;", "Expected {expression}", ";", ";"},
  };
  for (const ElementError& e : errors) {
    auto p = parse_with(e.code, parse_association_element);
    ASSERT_FALSE(p.ok()) << e.code;
    EXPECT_EQ(p.error().message, e.message) << e.code;
    // The error covers the whole expression that could not become a formal, such as "a + b", and
    // not just its first token.
    EXPECT_EQ(p.error().pos.range, range_of(e.code, e.at)) << e.code;
    EXPECT_EQ(p.cursor_text(), e.cursor) << e.code;
  }
}

}  // namespace
}  // namespace zevrik

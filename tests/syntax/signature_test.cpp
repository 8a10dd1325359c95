/// @file signature_test.cpp
/// @brief Signatures: procedure and function forms, type attributes, errors and cursors.
#include "syntax/signature.h"

#include <gtest/gtest.h>

#include "syntax/parse_helpers.h"

namespace zevrik {
namespace {

using test_helpers::parse_with;
using test_helpers::range_of;

TEST(SignatureParse, Forms) {
  struct Case {
    std::string_view code;
    bool function;
    // The return mark is held apart and not counted here, so "[a, b return c]" has 2.
    std::size_t type_marks;
    std::string_view printed;
  };
  const Case cases[] = {
      {"[]", false, 0, "[]"},
      {"[return t]", true, 0, "[return t]"},
      {"[a, b return c]", true, 2, "[a, b return c]"},
      {"[a]", false, 1, "[a]"},
      {"[ieee.std_logic_1164.std_ulogic, t'subtype]", false, 2, "[ieee.std_logic_1164.std_ulogic, t'subtype]"},
      {"[a return t'element]", true, 1, "[a return t'element]"},
  };
  for (const Case& c : cases) {
    auto p = parse_with(c.code, parse_signature);
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    // The return mark alone tells the two forms apart: it is null for "[]" and "[a]", which then
    // describe procedures, and set for "[return t]" even though that one has no parameter types.
    EXPECT_EQ(p.value().item.return_mark() != nullptr, c.function) << c.code;
    EXPECT_EQ(p.value().item.type_marks().size(), c.type_marks) << c.code;
    EXPECT_EQ(p.vhdl(), c.printed) << c.code;
    // The span takes in both brackets: "[a, b return c]" is seven tokens, so it runs from 0 to 6.
    EXPECT_EQ(p.value().span, TokenSpan(0, p.tokens.size() - 1)) << c.code;
    EXPECT_TRUE(p.at_end()) << c.code;
  }
}

TEST(SignatureParse, ErrorsAndWhereTheyLeaveTheCursor) {
  struct Case {
    std::string_view code;
    std::string_view message;
    std::string_view at;
    // The token that parsing would go on from. An empty text means the tokens were used up, as
    // after "[a, ]", where the "]" goes with the error.
    std::string_view cursor;
  };
  const Case cases[] = {
      {"[a b]", "Expected ',', ']' or 'return'", "b", "b"},
      // After a comma the offending token is consumed with the error.
      {"[a, ]", "Expected '{identifier}'", "]", ""},
      {"[a, 1] x", "Expected '{identifier}'", "1", "]"},
      {"[1]", "Expected 'return', ']' or '{identifier}'", "1", "1"},
      {"[return ]", "Expected '{identifier}', '{string}' or '{character}'", "]", "]"},
      {"[a return b;", "Expected ']'", ";", ";"},
      {"(a)", "Expected '['", "(", "("},
  };
  for (const Case& c : cases) {
    auto p = parse_with(c.code, parse_signature);
    ASSERT_FALSE(p.ok()) << c.code;
    EXPECT_EQ(p.error().message, c.message) << c.code;
    EXPECT_EQ(p.error().pos.range, range_of(c.code, c.at)) << c.code;
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
  }
  // The tokens run out after "[", after a type mark, after a comma and after "return". Each must
  // give the plain end-of-file message, not a list of expected tokens.
  for (std::string_view code : {"[", "[a", "[a,", "[return"}) {
    auto p = parse_with(code, parse_signature);
    ASSERT_FALSE(p.ok()) << code;
    EXPECT_EQ(p.error().message, "Unexpected EOF") << code;
  }
}

}  // namespace
}  // namespace zevrik

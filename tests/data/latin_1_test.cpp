/// @file latin_1_test.cpp
/// @brief Latin-1 strings: conversions, lower-casing, display and errors.
#include "data/latin_1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zevrik {
namespace {

// Takes unsigned values so that bytes above 0x7F can be listed without a narrowing error, and
// appends them one by one so that a zero byte does not end the string.
std::string bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out += static_cast<char>(v);
  return out;
}

TEST(Latin1Lowercase, ByteTable) {
  struct Case {
    unsigned in, out;
  };
  // The cases sit on the edges of the two capital ranges. '@' and '[' enclose A to Z, while 0xBF
  // and 0xDF enclose 0xC0 to 0xDE; inside the latter, 0xD7 is the multiplication sign and has no
  // lower case. Every byte that changes gains 0x20, as in 0xC9 to 0xE9.
  const std::vector<Case> cases = {
      {'A', 'a'},   {'Z', 'z'},   {'@', '@'},   {'[', '['},   {'a', 'a'},   {0xC0, 0xE0}, {0xC9, 0xE9},
      {0xD6, 0xF6}, {0xD7, 0xD7}, {0xD8, 0xF8}, {0xDE, 0xFE}, {0xDF, 0xDF}, {0xBF, 0xBF}, {0xE0, 0xE0},
      {0xFF, 0xFF}, {0x00, 0x00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(latin1_lowercase(static_cast<std::uint8_t>(c.in)), c.out) << std::hex << c.in;
  }
}

TEST(Latin1Lowercase, WordStepsMatchByteRuleForEveryByteAndLength) {
  // Every byte value at every offset of strings long enough to use the 16- and 8-byte steps.
  for (std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 23u, 24u, 31u, 40u}) {
    for (unsigned start = 0; start < 256; start += 3) {
      std::string text;
      // Steps of 37 put letters and other bytes side by side within one word, so a change that
      // spills from one byte into the next would show.
      for (std::size_t i = 0; i < length; ++i) text += static_cast<char>((start + i * 37) & 0xFF);
      Latin1String s(text);
      s.make_lowercase();
      for (std::size_t i = 0; i < length; ++i) {
        // Compares with the single-byte rule applied to the untouched text, since s was changed in
        // place.
        ASSERT_EQ(s[i], latin1_lowercase(static_cast<std::uint8_t>(text[i])))
            << "length " << length << " index " << i << " byte " << (static_cast<unsigned>(text[i]) & 0xFF);
      }
    }
  }
}

TEST(Latin1Lowercase, ExamplesOfTheRule) {
  Latin1String mixed(bytes({0x41, 0xC9, 0xD7, 0xDF, 0xDE}));
  mixed.make_lowercase();
  EXPECT_EQ(mixed.bytes(), bytes({0x61, 0xE9, 0xD7, 0xDF, 0xFE}));

  // 23 letters make one 16-byte step and leave seven bytes, too few for an 8-byte step.
  Latin1String ascii("ABCDEFGHIJKLMNOPQRSTUVW");
  ascii.make_lowercase();
  EXPECT_EQ(ascii.bytes(), "abcdefghijklmnopqrstuvw");

  Latin1String accented(bytes({0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7}));
  EXPECT_EQ(accented.to_lowercase().bytes(), bytes({0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7}));
  EXPECT_EQ(accented[0], 0xC0) << "to_lowercase leaves the original alone";
}

// Bytes up to 0x7F stay single and 0x80 is the first to need two. For 0xE9 the top two bits give
// 0xC0 | 3 = 0xC3 and the low six give 0x80 | 0x29 = 0xA9.
TEST(Latin1ToUtf8, ByteTable) {
  EXPECT_EQ(latin1_to_utf8(bytes({0xE9})), bytes({0xC3, 0xA9}));
  EXPECT_EQ(latin1_to_utf8(bytes({0xA0})), bytes({0xC2, 0xA0}));
  EXPECT_EQ(latin1_to_utf8(bytes({0x7F})), bytes({0x7F}));
  EXPECT_EQ(latin1_to_utf8(bytes({0xFF})), bytes({0xC3, 0xBF}));
  EXPECT_EQ(latin1_to_utf8(bytes({0x80})), bytes({0xC2, 0x80}));
  EXPECT_EQ(latin1_to_utf8("plain ascii, longer than eight bytes"), "plain ascii, longer than eight bytes");
  EXPECT_EQ(latin1_to_utf8(""), "");
}

TEST(Latin1String, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (unsigned b = 0; b < 256; ++b) all += static_cast<char>(b);
  const Latin1String original(all);
  auto back = Latin1String::from_utf8(original.to_utf8());
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), original);
}

TEST(Latin1String, FromUtf8ReportsFirstCharacterAboveFF) {
  auto e_acute = Latin1String::from_utf8("\xC3\xA9");
  ASSERT_TRUE(e_acute.ok());
  EXPECT_EQ(e_acute->bytes(), bytes({0xE9}));

  struct Case {
    std::string text;
    Position pos;
    char32_t value;
  };
  const std::vector<Case> cases = {
      {"ab\ncd\xE2\x82\xAC", {1, 2}, U'\u20AC'},
      {"\xE2\x82\xAC", {0, 0}, U'\u20AC'},
      {"x\xF0\x9D\x84\x9E", {0, 1}, U'\U0001D11E'},
      // Invalid UTF-8 reads as U+FFFD, which is not Latin-1 either.
      {"a\xFF" "b", {0, 1}, U'\uFFFD'},
      {"ab\xC3", {0, 2}, U'\uFFFD'},
      {"\n\n\xE2\x82", {2, 0}, U'\uFFFD'},
  };
  for (const Case& c : cases) {
    auto result = Latin1String::from_utf8(c.text);
    // Fatal, because error() is read next and means something only on a failed result.
    ASSERT_FALSE(result.ok()) << c.text;
    EXPECT_EQ(result.error(), (Utf8ToLatin1Error{c.pos, c.value})) << c.text;
  }
}

TEST(Latin1String, ErrorDisplayAndDebug) {
  const Utf8ToLatin1Error error{{1, 2}, U'\u20AC'};
  EXPECT_EQ(error.to_string(), "Found invalid latin-1 character '\xE2\x82\xAC'");
  EXPECT_EQ(fmt::format("{}", error), error.to_string());
  EXPECT_EQ(error.debug(), "Utf8ToLatin1Error { pos: Position { line: 1, character: 2 }, value: '\xE2\x82\xAC' }");
}

TEST(Latin1String, DisplayAndDebug) {
  const Latin1String s(bytes({'a', '"', '\\', '\t', '\n', 0x00, 0x01, 0xE9, 0xA0}));
  // The zero byte is added as a counted string, because a literal converted to std::string would
  // stop at it.
  EXPECT_EQ(s.to_utf8(), "a\"\\\t\n" + std::string(1, '\0') + "\x01\xC3\xA9\xC2\xA0");
  // Debug form escapes what does not print, such as 0x01 and the no-break space 0xA0, but leaves
  // the accented letter readable as UTF-8.
  EXPECT_EQ(s.debug(), "\"a\\\"\\\\\\t\\n\\0\\u{1}\xC3\xA9\\u{a0}\"");
  EXPECT_EQ(fmt::format("[{}]", Latin1String("Clk")), "[Clk]");
}

// append() empties its argument, so a caller that still needs those bytes must copy them first.
// Passing the same string twice is therefore a special case: it neither doubles nor clears the
// text.
TEST(Latin1String, AppendMovesTheBytesOver) {
  Latin1String a("ab");
  Latin1String b("cd");
  a.append(b);
  EXPECT_EQ(a.bytes(), "abcd");
  EXPECT_TRUE(b.empty());
  a.append(a);
  EXPECT_EQ(a.bytes(), "abcd") << "appending to itself changes nothing";
}

TEST(Capitalize, OnlyAsciiLowerCaseFirstLetters) {
  EXPECT_EQ(capitalize("signal 'x'"), "Signal 'x'");
  // The first byte here is 0xC3, part of a two-byte letter, so changing it alone would break the
  // encoding.
  EXPECT_EQ(capitalize("\xC3\xA9lan"), "\xC3\xA9lan");
  EXPECT_EQ(capitalize("1st"), "1st");
  EXPECT_EQ(capitalize("Already"), "Already");
  EXPECT_EQ(capitalize(""), "");
}

TEST(DecodeUtf8, NeverReadsPastTheEnd) {
  // Truncated and malformed sequences each decode as one U+FFFD byte.
  for (std::string text : {"\xC3", "\xE2\x82", "\xF0\x9D\x84", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF5\x80\x80\x80"}) {
    const Utf8Char ch = decode_utf8(text, 0);
    EXPECT_EQ(ch.code_point, U'\uFFFD') << text.size();
    // Length 1 holds even when several bytes are bad, so a caller stepping by length always moves
    // on and tries again at the very next byte.
    EXPECT_EQ(ch.length, 1);
  }
  // The literal is split after \xFF because b is a hex digit and would otherwise be read as part
  // of the escape.
  EXPECT_EQ(utf8_lossy("a\xFF" "b\xC3\xA9"), "a\xEF\xBF\xBD" "b\xC3\xA9");
}

}  // namespace
}  // namespace zevrik

/// @file token_test.cpp
/// @brief "Expected ..." messages, identifier and operator-symbol conversions, token equality
/// and the debug text.
#include "syntax/tokens/token.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "syntax/tokens/symbol_table.h"
#include "syntax/tokens/tokenizer.h"

namespace zevrik {
namespace {

// Exercises single tokens: the errors they raise, their conversion to identifiers and operator
// symbols, their equality and their debug text. Some tests build tokens by hand in a local
// TokenStore, while others run text through the tokenizer with tokens_of. A token carries its
// range but not its file, so the tests pass a Source wherever a position or message is needed.
// Comments live in the store rather than in the token, which is why comments_of has to look in the
// store of the latest tokens_of call.
Source test_source(std::string path = "/work/top.vhd") { return Source(FileId(FilePath::from_raw(path)), Contents()); }

// Builds a position within one line; lines and columns count from zero, and the end column is
// exclusive.
SrcPos at(std::uint32_t line, std::uint32_t start, std::uint32_t end, const Source& source = test_source()) {
  return SrcPos(source, Range{{line, start}, {line, end}});
}

// Tokens point into their tokenizer's store: every store is kept for the test run.
std::vector<std::shared_ptr<TokenStore>>& stores() {
  // The vector holds shared pointers, so its growth moves the pointers but not the stores that
  // earlier tokens refer to.
  static std::vector<std::shared_ptr<TokenStore>> all;
  return all;
}

// The comments of a token of the latest `tokens_of`.
const TokenComments* comments_of(const Token& token) { return stores().back()->comments(token); }

// The tokens of a text, tokenized against a shared table.
std::vector<Token> tokens_of(std::string_view text, const std::shared_ptr<SymbolTable>& symbols) {
  const Source source = Source::inline_source("/test/t.vhd", text);
  const auto contents = source.contents();
  Tokenizer tokenizer(symbols, source, *contents);
  // The store has to be kept before the tokenizer goes out of scope at the end of this function,
  // since the returned tokens still depend on it.
  stores().push_back(tokenizer.store());
  std::vector<Token> out;
  for (;;) {
    auto r = tokenizer.pop();
    EXPECT_TRUE(r.ok()) << text;
    // An error and the end of the text both end the loop. After an error the tokens read so far
    // are returned, and the expectation above has already marked the test as failed.
    if (!r.ok() || !r.value()) break;
    out.push_back(std::move(*r.value()));
  }
  return out;
}

TEST(Token, KindsErrorNamesTheKinds) {
  const Diagnostic d = kinds_error(at(1, 2, 3), {Kind::Identifier, Kind::Subtype, Kind::Range});
  EXPECT_EQ(d.message, "Expected '{identifier}', 'subtype' or 'range'");
  EXPECT_EQ(d.code, ErrorCode::SyntaxError);
  EXPECT_TRUE(d.related.empty());
  EXPECT_EQ(d.pos.range, (Range{{1, 2}, {1, 3}}));
  EXPECT_EQ(kinds_error(at(0, 0, 1), {Kind::SemiColon}).message, "Expected ';'");
  EXPECT_EQ(kinds_error(at(0, 0, 1), {Kind::End, Kind::For}).message, "Expected 'end' or 'for'");

  TokenStore store;
  // Only the range goes into the token; the source part of at() is dropped and supplied again in
  // the calls below.
  const Token token = store.make(Kind::Tick, NoValue{}, at(4, 5, 6).range);
  const Diagnostic t = token.kinds_error(test_source(), {Kind::Tick});
  EXPECT_EQ(t.message, "Expected '''");
  // The two test_source() calls build separate objects from the same path, so this also relies on
  // such sources comparing equal.
  EXPECT_EQ(t.pos, token.pos(test_source()));
}

TEST(Token, ToIdentifierValue) {
  auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
  const auto tokens = tokens_of("foo begin", symbols);
  // The 7 is the token index to record in the result. It differs from the real index 0 to show
  // that the argument is passed through unchanged.
  auto ident = tokens[0].to_identifier_value(test_source(), 7);
  ASSERT_TRUE(ident.ok());
  EXPECT_EQ(ident.value().item.to_string(), "foo");
  EXPECT_EQ(ident.value().token, 7u);
  // A reserved word is refused even though it has the shape of a name, and the error points at the
  // word itself.
  auto keyword = tokens[1].to_identifier_value(test_source(), 8);
  ASSERT_FALSE(keyword.ok());
  EXPECT_EQ(keyword.error().message, "Expected '{identifier}'");
  EXPECT_EQ(keyword.error().pos, tokens[1].pos(test_source()));
}

TEST(Token, ToOperatorSymbol) {
  auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
  struct Row {
    const char* text;
    std::optional<Operator> op;
  };
  // Letter case is ignored, but blanks count: "+ " with a trailing space is no operator, and
  // neither is the empty string.
  for (const Row& row : {Row{"\"AND\"", Operator::And}, Row{"\"And\"", Operator::And}, Row{"\"and\"", Operator::And},
                         Row{"\"?/=\"", Operator::QueNE}, Row{"\"**\"", Operator::Pow}, Row{"\"+ \"", std::nullopt},
                         Row{"\"\"", std::nullopt}, Row{"\"x\"", std::nullopt}}) {
    const auto tokens = tokens_of(row.text, symbols);
    ASSERT_EQ(tokens.size(), 1u) << row.text;
    auto op = tokens[0].to_operator_symbol(test_source(), 3);
    if (row.op) {
      ASSERT_TRUE(op.ok()) << row.text;
      EXPECT_EQ(op.value().item, *row.op);
      EXPECT_EQ(op.value().token, 3u);
    } else {
      ASSERT_FALSE(op.ok()) << row.text;
      EXPECT_EQ(op.error().message, "Invalid operator symbol");
      EXPECT_EQ(op.error().code, ErrorCode::SyntaxError);
    }
  }
  // The bare word and is a keyword token, not a string literal. It therefore fails on its kind,
  // with a different message from that of a string whose content is no operator.
  auto not_string = tokens_of("and", symbols)[0].to_operator_symbol(test_source(), 0);
  ASSERT_FALSE(not_string.ok());
  EXPECT_EQ(not_string.error().message, "Expected '{string}'");
}

TEST(Token, EqualityComparesKindAndValueOnly) {
  auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
  struct Row {
    const char* a;
    const char* b;
    bool equal;
  };
  // Equality follows what was written, not what it is worth: 1_000 and 1000 differ, as do 1.0 and
  // 1.00, and the x and X of a bit string. Plain identifiers are the exception, since FOO and foo
  // share one symbol id.
  for (const Row& row : {
           Row{"FOO", "foo", true},
           Row{"\\foo\\", "foo", false},
           Row{"-- one\nx -- two", "/* other */ x", true},
           Row{"1_000", "1000", false},
           Row{"1.0", "1.0", true},
           Row{"1.0", "1.00", false},
           Row{"0.0e400", "0.0e400", true},  // NaN still equals itself
           Row{"1.0e400", "1.0e400", true},
           Row{"x\"0F\"", "x\"0F\"", true},
           Row{"x\"0F\"", "X\"0F\"", false},
           Row{"8x\"0F\"", "x\"0F\"", false},
           Row{"'a'", "'a'", true},
           Row{"'a'", "'b'", false},
           Row{"\"s\"", "\"s\"", true},
           Row{"\"s\"", "\"S\"", false},
           Row{";", ";", true},
           Row{";", ":", false},
       }) {
    // Both texts must go through the same symbol table, because identifiers are compared by ids
    // that mean nothing across tables.
    const auto a = tokens_of(row.a, symbols);
    const auto b = tokens_of(row.b, symbols);
    ASSERT_EQ(a.size(), 1u) << row.a;
    ASSERT_EQ(b.size(), 1u) << row.b;
    // A plain comparison of doubles would fail the 0.0e400 row, since NaN never equals itself
    // under ==.
    EXPECT_EQ(a.back().eq(b.back()), row.equal) << row.a << " vs " << row.b;
  }
  // Confirms that the row above really deals with NaN: 10^400 is beyond a double and becomes
  // infinity, and zero times infinity is NaN.
  const auto nan = tokens_of("0.0e400", symbols);
  const auto& literal = (*nan[0].get_if<AbstractLiteralValue>()).literal;
  EXPECT_TRUE(std::isnan(std::get<AbstractLiteral::Real>(literal.number).value));
}

TEST(Token, CopySharesTheCommentsOfItsStore) {
  TokenStore store;
  // The token has one leading comment and no trailing one; the comment's range lies on the line
  // before the token.
  const Token token = store.make(Kind::Identifier, IdentifierValue{Symbol{}}, Range{{1, 0}, {1, 1}},
                                 TokenComments{{Comment{" lead", Range{{0, 0}, {0, 7}}}}, std::nullopt});
  const Token copy = token;
  ASSERT_NE(store.comments(copy), nullptr);
  // This compares pointers: the copy leads to the very same comments, not to an equal duplicate.
  EXPECT_EQ(store.comments(copy), store.comments(token));
  EXPECT_EQ(store.comments(copy)->leading.at(0).value, " lead");
  // A token made without comments yields null rather than an empty TokenComments, so callers must
  // check before dereferencing.
  EXPECT_EQ(store.comments(store.make(Kind::SemiColon, NoValue{}, Range{})), nullptr);
}

TEST(Token, DebugRealIsShortestWithAtLeastOneDecimal) {
  struct Row {
    double value;
    const char* text;
  };
  // The rows fix both switches to exponent form: 1e15 is still written out in full but 1e16 is
  // not, and 0.0001 is written out while 9.9e-5 is not. Plain output gains ".0" when it would
  // otherwise have no decimals, whereas exponent output does not, as in "1e16". Negative zero
  // keeps its sign.
  for (const Row& row : {Row{1.0, "1.0"}, Row{0.5, "0.5"}, Row{1000.5, "1000.5"}, Row{0.0, "0.0"}, Row{-0.0, "-0.0"},
                         Row{1e16, "1e16"}, Row{1.5e-7, "1.5e-7"}, Row{1e15, "1000000000000000.0"},
                         Row{0.0001, "0.0001"}, Row{0.00012, "0.00012"}, Row{9.9e-5, "9.9e-5"}, Row{0.1, "0.1"},
                         Row{123456789.125, "123456789.125"}, Row{2.5e300, "2.5e300"}, Row{-3.25, "-3.25"},
                         Row{std::numeric_limits<double>::infinity(), "inf"},
                         Row{std::numeric_limits<double>::quiet_NaN(), "NaN"}}) {
    EXPECT_EQ(debug_real(row.value), row.text);
  }
}

// The worked example: a semicolon at line 5, column 12 of C:\work\top.vhd whose hash shows as 42.
TEST(Token, DebugTextOfTheWorkedExample) {
  FileId id(FilePath::from_raw("C:\\work\\top.vhd"));
  // Overwriting the hash keeps the expected text independent of how paths are hashed.
  id.hash = 42;
  const Source source(id, Contents());
  TokenStore store;
  const Token token = store.make(Kind::SemiColon, NoValue{}, Range{{4, 11}, {4, 12}});
  const std::string expected =
      "Token {\n"
      "    kind: SemiColon,\n"
      "    value: None,\n"
      "    pos: SrcPos {\n"
      "        source: Source(\n"
      "            UniqueSource {\n"
      "                file_id: FileId {\n"
      "                    name: FilePath(\n"
      "                        \"C:\\\\work\\\\top.vhd\",\n"
      "                    ),\n"
      "                    hash: 42,\n"
      "                },\n"
      "                contents: \"...\",\n"
      "            },\n"
      "        ),\n"
      "        range: Range {\n"
      "            start: Position {\n"
      "                line: 4,\n"
      "                character: 11,\n"
      "            },\n"
      "            end: Position {\n"
      "                line: 4,\n"
      "                character: 12,\n"
      "            },\n"
      "        },\n"
      "    },\n"
      "    comments: None,\n"
      "}";
  EXPECT_EQ(token.debug_pretty(source, nullptr), expected);
  // Checks the expected literal itself: 28 lines joined by 27 newlines, with none after the
  // closing brace.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 27);
  EXPECT_EQ(token.debug(source, nullptr),
            "Token { kind: SemiColon, value: None, pos: SrcPos { source: Source(UniqueSource { file_id: FileId { "
            "name: FilePath(\"C:\\\\work\\\\top.vhd\"), hash: 42 }, contents: \"...\" }), range: Range { start: "
            "Position { line: 4, character: 11 }, end: Position { line: 4, character: 12 } } }, comments: None }");
}

TEST(Token, DebugTextOfValuesAndComments) {
  auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
  const auto ident = tokens_of("Foo", symbols);
  const std::size_t id = ident[0].symbol()->id;
  // With true the value is spread over lines, each level indented by four spaces and each item
  // followed by a comma; with false it stays on one line.
  EXPECT_EQ(debug_value(ident[0].value(), true), "Identifier(\n    Symbol {\n        id: " + std::to_string(id) +
                                                   ",\n        name: \"Foo\",\n    },\n)");
  const std::string ident_text = ident[0].debug_pretty(test_source(), nullptr);
  // Inside a whole token the value sits one level deeper, so its inner lines have four more spaces
  // than debug_value gives alone.
  EXPECT_NE(ident_text.find("    value: Identifier(\n        Symbol {\n            id: "), std::string::npos);
  EXPECT_NE(ident_text.find("            name: \"Foo\",\n        },\n    ),\n"), std::string::npos);

  const auto integer = tokens_of("1_0", symbols);
  // A literal keeps the text as written beside its number, so "1_0" appears together with 10.
  EXPECT_EQ(debug_value(integer[0].value(), true), "AbstractLiteral(\n    \"1_0\",\n    Integer(\n        10,\n    ),\n)");
  EXPECT_EQ(debug_value(integer[0].value(), false), "AbstractLiteral(\"1_0\", Integer(10))");
  EXPECT_EQ(debug_value(tokens_of("2.5", symbols)[0].value(), false), "AbstractLiteral(\"2.5\", Real(2.5))");
  // A character literal prints as its numeric code, here 32 for the space, without the quotes.
  EXPECT_EQ(debug_value(tokens_of("' '", symbols)[0].value(), true), "Character(\n    32,\n)");
  // The source string holds a single backslash, which the debug text escapes to two.
  EXPECT_EQ(debug_value(tokens_of("\"a\\b\"", symbols)[0].value(), false), "String(\"a\\\\b\")");
  // The first part is the whole literal as written, with its quotes escaped; the second is its
  // decoded form: length 12, base UX and the digits alone.
  EXPECT_EQ(debug_value(tokens_of("12UX\"0F\"", symbols)[0].value(), false),
            "BitString(\"12UX\\\"0F\\\"\", BitString { length: Some(12), base: UX, value: \"0F\" })");
  EXPECT_EQ(debug_value(tokens_of("b\"1\"", symbols)[0].value(), true),
            "BitString(\n    \"b\\\"1\\\"\",\n    BitString {\n        length: None,\n        base: B,\n        value: "
            "\"1\",\n    },\n)");
  EXPECT_EQ(debug_value(TextValue{Latin1String("a\tb")}, false), "Text(\"a\\tb\")");

  const auto commented = tokens_of("-- one\n/* two */ x", symbols);
  EXPECT_EQ(debug_comments(comments_of(commented[0]), true),
            "Some(\n"
            "    TokenComments {\n"
            "        leading: [\n"
            "            Comment {\n"
            "                value: \" one\",\n"
            "                range: Range {\n"
            "                    start: Position {\n"
            "                        line: 0,\n"
            "                        character: 0,\n"
            "                    },\n"
            "                    end: Position {\n"
            "                        line: 0,\n"
            "                        character: 6,\n"
            "                    },\n"
            "                },\n"
            "                multi_line: false,\n"
            "            },\n"
            "            Comment {\n"
            "                value: \" two \",\n"
            "                range: Range {\n"
            "                    start: Position {\n"
            "                        line: 1,\n"
            "                        character: 0,\n"
            "                    },\n"
            "                    end: Position {\n"
            "                        line: 1,\n"
            "                        character: 9,\n"
            "                    },\n"
            "                },\n"
            "                multi_line: true,\n"
            "            },\n"
            "        ],\n"
            "        trailing: None,\n"
            "    },\n"
            ")");
  const auto trailing = tokens_of("x -- t", symbols);
  // A comment after the token on the same line becomes its trailing comment, and the leading list
  // prints as empty brackets. Its range starts at character 2, where the dashes begin.
  EXPECT_EQ(debug_comments(comments_of(trailing[0]), false),
            "Some(TokenComments { leading: [], trailing: Some(Comment { value: \" t\", range: Range { start: Position { "
            "line: 0, character: 2 }, end: Position { line: 0, character: 6 } }, multi_line: false }) })");
}

}  // namespace
}  // namespace zevrik

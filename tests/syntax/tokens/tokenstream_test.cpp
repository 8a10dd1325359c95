/// @file tokenstream_test.cpp
/// @brief Cursor operations, expectations and their error positions, slicing per design unit
/// and token access.
#include "syntax/tokens/tokenstream.h"

#include <gtest/gtest.h>

#include <string>

#include "syntax/parser.h"

namespace zevrik {
namespace {

// Runs `check` on the parsing context of a text; returns the diagnostics pushed meanwhile.
template <typename Check>
std::vector<Diagnostic> with_context(std::string_view text, Check check) {
  // The parser, source and diagnostics are new on each call, so token ids, positions and the
  // returned list of one check do not depend on an earlier one.
  VhdlParser parser(VhdlStandard::VHDL2008);
  const Source source = Source::inline_source("/test/stream.vhd", text);
  DiagnosticList diagnostics;
  // The callback hands back a dummy 0, which is dropped here, so that `check` itself can return
  // nothing.
  parser.with_parsing_context(source, diagnostics, [&](ParsingContext& ctx) {
    // A fatal assertion inside `check` leaves just that lambda; the test's own code after
    // with_context still runs.
    check(ctx);
    return 0;
  });
  // expect_semicolon returns a bare optional, so its errors are read from this list. Tests of
  // methods that return their error drop the list and look at the result inside `check`.
  return diagnostics.take();
}

// Lines and columns count from zero and the end column is exclusive: the colon of "end foo:" is
// (0, 7) to (0, 8). Equal start and end give a zero-width range.
Range r(std::uint32_t l1, std::uint32_t c1, std::uint32_t l2, std::uint32_t c2) { return Range{{l1, c1}, {l2, c2}}; }

// expect_semicolon returns the id of the token it consumed, or nothing. A returned id does not
// mean that the text was correct, so the cases check the result and the diagnostics separately.
TEST(TokenStream, ExpectSemicolon) {
  // Missing at the end of a line: right after the last token of that line, nothing consumed.
  auto d = with_context("signal x : bit\nsignal", [](ParsingContext& ctx) {
    // Token 4 is the second "signal", the first token of the next line; the tokens before it are
    // signal, x, the colon and bit.
    ctx.stream.set_current_index(4);
    EXPECT_FALSE(ctx.expect_semicolon());
    EXPECT_EQ(ctx.stream.get_current_index(), 4u);
  });
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].message, "Expected ';'");
  // "signal x : bit" is 14 characters long, so the insertion point is column 14 with zero width.
  // Pointing at the next "signal" would blame the wrong line.
  EXPECT_EQ(d[0].pos.range, r(0, 14, 0, 14));

  // A colon in its place is consumed and counts as the semicolon.
  d = with_context("end foo:", [](ParsingContext& ctx) {
    ctx.stream.set_current_index(2);
    // The id is that of the colon, and the cursor is at the end afterwards, yet a diagnostic is
    // still pushed.
    EXPECT_EQ(ctx.expect_semicolon(), std::optional<TokenId>(2));
    EXPECT_TRUE(ctx.stream.at_end());
  });
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].message, "Expected ';'");
  EXPECT_EQ(d[0].pos.range, r(0, 7, 0, 8));

  d = with_context("end;", [](ParsingContext& ctx) {
    ctx.stream.skip();
    EXPECT_EQ(ctx.expect_semicolon(), std::optional<TokenId>(1));
    // The first call took the last token, so the second meets the end of the file. The text then
    // has just one diagnostic, one column wide, right behind the semicolon.
    EXPECT_FALSE(ctx.expect_semicolon());
  });
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].message, "Unexpected EOF, when expecting ';'");
  EXPECT_EQ(d[0].pos.range, r(0, 4, 0, 5));
}

// The tokens are a at (0, 0), b at (0, 2) and c at (1, 0). Which range an error gets depends on
// whether the previous token is on the same line, so the cursor walks over one token for each
// case.
TEST(TokenStream, ExpectKindPositions) {
  with_context("a b\nc", [](ParsingContext& ctx) {
    // The first token has no previous one: its own position.
    auto first = ctx.stream.expect_kind(Kind::SemiColon);
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error().message, "Expected ';'");
    EXPECT_EQ(first.error().pos.range, r(0, 0, 0, 1));
    ctx.stream.skip();
    // Same line as the previous token: the token's own range.
    auto same = ctx.stream.expect_kind(Kind::Is);
    ASSERT_FALSE(same.ok());
    EXPECT_EQ(same.error().message, "Expected 'is'");
    EXPECT_EQ(same.error().pos.range, r(0, 2, 0, 3));
    ctx.stream.skip();
    // Next line: zero width after the previous token.
    auto next = ctx.stream.expect_kind(Kind::Is);
    EXPECT_EQ(next.error().pos.range, r(0, 3, 0, 3));
    EXPECT_EQ(ctx.stream.get_current_index(), 2u);
    // The failed expectation left the cursor on c, so a retry with the right kind succeeds and
    // returns id 2.
    EXPECT_EQ(ctx.stream.expect_kind(Kind::Identifier).value(), 2u);
    auto eof = ctx.stream.expect_kind(Kind::Then);
    EXPECT_EQ(eof.error().message, "Unexpected EOF, when expecting 'then'");
    // At the end no token is left to point at: the range is the one column after c, which ends at
    // (1, 1).
    EXPECT_EQ(eof.error().pos.range, r(1, 1, 1, 2));
  });
}

TEST(TokenStream, EndOfFileError) {
  struct Row {
    const char* text;
    Range range;
  };
  for (const Row& row : {Row{"end;", r(0, 4, 0, 5)}, Row{"end;\n", r(0, 5, 0, 6)}, Row{"", r(0, 0, 0, 1)},
                         Row{"a\n\nend;\r\n", r(2, 5, 2, 6)}}) {
    with_context(row.text, [&](ParsingContext& ctx) {
      // The cursor is still at the start of the text here, so the position comes from the end of
      // the source and not from the cursor.
      const Diagnostic d = ctx.stream.eof_error();
      EXPECT_EQ(d.message, "Unexpected EOF");
      EXPECT_EQ(d.code, ErrorCode::SyntaxError);
      EXPECT_EQ(d.pos.range, row.range) << row.text;
    });
  }
}

TEST(TokenStream, Identifiers) {
  with_context("foo is", [](ParsingContext& ctx) {
    auto ident = ctx.stream.expect_ident();
    ASSERT_TRUE(ident.ok());
    EXPECT_EQ(ident.value().item.to_string(), "foo");
    EXPECT_EQ(ident.value().token, 0u);
    // The keyword must stay unconsumed: the next call still complains about it, where it would
    // report the end of the file if this one had taken it.
    EXPECT_FALSE(ctx.stream.pop_optional_ident());
    auto keyword = ctx.stream.expect_ident();
    EXPECT_EQ(keyword.error().message, "Expected '{identifier}'");
    ctx.stream.skip();
    EXPECT_FALSE(ctx.stream.pop_optional_ident());
    // The end of the file gives the plain message here, without the "when expecting" part that
    // expect_kind adds.
    EXPECT_EQ(ctx.stream.expect_ident().error().message, "Unexpected EOF");
  });
}

TEST(TokenStream, AttributeDesignators) {
  // range and subtype are reserved words of VHDL, while reverse_range and element are ordinary
  // identifiers. Both sorts must become built-in designators, and another identifier such as foo a
  // user-defined one.
  with_context("range reverse_range foo subtype element ( ", [](ParsingContext& ctx) {
    auto range = ctx.stream.expect_attribute_designator();
    ASSERT_TRUE(range.ok());
    EXPECT_EQ(range.value().item, AttributeDesignator(RangeAttribute::Range));
    EXPECT_EQ(ctx.stream.expect_attribute_designator().value().item, AttributeDesignator(RangeAttribute::ReverseRange));
    auto user = ctx.stream.expect_attribute_designator();
    ASSERT_NE(user.value().item.as_ident(), nullptr);
    EXPECT_EQ(user.value().item.as_ident()->item.to_string(), "foo");
    // Parsing stores the name without resolving it, so the reference is still unset.
    EXPECT_FALSE(user.value().item.as_ident()->reference.is_set());
    EXPECT_EQ(user.value().token, 2u);
    EXPECT_EQ(ctx.stream.expect_attribute_designator().value().item, AttributeDesignator(TypeAttribute::Subtype));
    EXPECT_EQ(ctx.stream.expect_attribute_designator().value().item, AttributeDesignator(TypeAttribute::Element));
    auto bad = ctx.stream.expect_attribute_designator();
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message, "Expected '{identifier}', 'subtype' or 'range'");
    // The bracket is token 5 and was not consumed by the failure, hence the explicit skip below.
    EXPECT_EQ(ctx.stream.get_current_index(), 5u);
    ctx.stream.skip();
    EXPECT_EQ(ctx.stream.expect_attribute_designator().error().message, "Unexpected EOF");
  });
}

TEST(TokenStream, CursorOperations) {
  with_context("a ( b ) ;", [](ParsingContext& ctx) {
    TokenStream& s = ctx.stream;
    // Looking ahead does not move the cursor: the offsets of the nth_kind_is calls below still
    // count from token 0.
    EXPECT_TRUE(s.next_kinds_are({Kind::Identifier, Kind::LeftPar, Kind::Identifier}));
    EXPECT_FALSE(s.next_kinds_are({Kind::Identifier, Kind::RightPar}));
    EXPECT_TRUE(s.nth_kind_is(4, Kind::SemiColon));
    // An offset past the last of the five tokens gives false and no error.
    EXPECT_FALSE(s.nth_kind_is(5, Kind::SemiColon));
    const std::size_t saved = s.get_current_index();
    EXPECT_EQ(s.pop_if_kind(Kind::Identifier), std::optional<TokenId>(0));
    EXPECT_FALSE(s.pop_if_kind(Kind::Identifier));
    EXPECT_TRUE(s.skip_if_kind(Kind::LeftPar));
    EXPECT_EQ(s.get_current_token_id(), 2u);
    EXPECT_EQ(s.get_last_token_id(), 1u);
    // Restoring a saved index is how a caller backtracks; the tokens popped since then can be read
    // again.
    s.set_current_index(saved);
    EXPECT_EQ(s.peek_kind(), Kind::Identifier);
    s.set_current_index(4);
    EXPECT_EQ(s.pop().value()->kind, Kind::SemiColon);
    EXPECT_EQ(s.peek(), nullptr);
    EXPECT_FALSE(s.peek_kind());
    EXPECT_FALSE(s.next_kinds_are({Kind::SemiColon}));
    EXPECT_EQ(s.pop().error().message, "Unexpected EOF");
    EXPECT_EQ(s.peek_expect().error().message, "Unexpected EOF");
  });
}

TEST(TokenStream, SliceTokensRestartsIdsPerUnit) {
  with_context("-- c\nentity e is end;\npackage p is end;", [](ParsingContext& ctx) {
    TokenStream& s = ctx.stream;
    // slice_tokens takes the tokens from the base up to the cursor, then moves the base to the
    // cursor. Five tokens form the entity, so the cursor goes to index 5.
    s.set_current_index(5);
    const UnitTokens first = s.slice_tokens();
    ASSERT_EQ(first.size(), 5u);
    ASSERT_TRUE(first.comments(first[0]));  // the unit shares the stream's tokens and comments
    EXPECT_EQ(first.comments(first[0])->leading[0].value, " c");
    // Equal data pointers prove that the slice is a view of the stream's buffer and not a copy.
    EXPECT_EQ(first.data(), s.tokens().data());
    EXPECT_EQ(s.get_base(), 5u);
    // Token ids count from the base while set_current_index takes an index into the whole stream,
    // which is why the end of the package is id 4 here but index 10 below.
    EXPECT_EQ(s.get_current_token_id(), 0u);
    EXPECT_EQ(ctx.index_token(0).kind, Kind::Package);
    EXPECT_EQ(ctx.get_pos(1).range, r(2, 8, 2, 9));
    EXPECT_EQ(ctx.get_span(0, 4).range, r(2, 0, 2, 17));
    EXPECT_EQ(ctx.get_token(4)->kind, Kind::SemiColon);
    // An id past the end gives null here, unlike index_token, which ends the process.
    EXPECT_EQ(ctx.get_token(5), nullptr);
    EXPECT_EQ(ctx.token_slice(1, 2).size(), 2u);
    // Both ends of a slice are inclusive, so a last id one below the first stands for an empty
    // slice.
    EXPECT_EQ(ctx.token_slice(3, 2).size(), 0u);
    s.set_current_index(10);
    EXPECT_EQ(s.slice_tokens().size(), 5u);
    EXPECT_TRUE(s.slice_tokens().empty());

    // The first unit keeps working with its own ids after the stream has moved on to later units.
    const TokenListAccess unit(first);
    EXPECT_EQ(unit.index_token(1).kind, Kind::Identifier);
    EXPECT_EQ(unit.get_span(TokenSpan(0, 4)).range, r(1, 0, 1, 16));
    EXPECT_EQ(unit.get_token(5), nullptr);
    EXPECT_EQ(unit.token_slice(0, 4).size(), 5u);
  });
}

// A checking run keeps only the places of a parsed unit's tokens: every span must come out as
// from the tokens themselves, in either order, on one line or over several.
TEST(TokenStream, SpansFromPlacesMatchSpansFromTokens) {
  auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
  const Source source = Source::inline_source("/test/places.vhd", "a bb ccc;\n  dd (e, f)\n\tg");
  const auto contents = source.contents();
  Tokenizer tokenizer(symbols, source, *contents);
  DiagnosticList diagnostics;
  const std::shared_ptr<const TokenBuffer> tokens = read_token_buffer(tokenizer, diagnostics);
  const std::shared_ptr<const TokenBuffer> places = token_places_of(*tokens);
  ASSERT_TRUE(places);
  // Both accessors cover the same ids, 0 to 10, so a difference in a span can come just from how
  // the positions are stored.
  const TokenListAccess from_tokens(UnitTokens(tokens, 0, tokens->size()));
  const TokenListAccess from_places(UnitTokens(places, 0, places->size()));
  ASSERT_EQ(places->size(), 11u);
  // Pairs such as {3, 0} and {10, 4} name the later token first; the span must still run from the
  // earlier start to the later end.
  for (const auto& [first, last] : {std::pair<TokenId, TokenId>{0, 0}, {0, 3}, {3, 0}, {1, 2}, {2, 1}, {4, 10},
                                    {10, 4}, {5, 9}, {3, 4}, {10, 10}}) {
    EXPECT_EQ(from_places.get_span(first, last).range, from_tokens.get_span(first, last).range)
        << first << ".." << last;
  }
  // Fixed numbers guard against both sides being wrong in the same way: bb starts at (0, 2), and
  // e, token 6, ends at (1, 7).
  EXPECT_EQ(from_places.get_span(1, 6).range, r(0, 2, 1, 7));
  EXPECT_EQ(from_places.get_span(6, 1).range, r(0, 2, 1, 7));
}

TEST(TokenStream, PositionAfterPreviousLooksAcrossTheBase) {
  with_context("a;\nb", [](ParsingContext& ctx) {
    ctx.stream.set_current_index(2);
    // Just the move of the base matters: b becomes id 0, and its previous token, the semicolon
    // ending at (0, 2), lies before the base.
    ctx.stream.slice_tokens();
    const SrcPos pos = ctx.stream.pos_after_previous(*ctx.stream.peek());
    EXPECT_EQ(pos.range, r(0, 2, 0, 2));
  });
}

TEST(TokenStreamDeathTest, OutOfRangeIdsAreInternalErrors) {
  // The text has ids 0 and 1. EXPECT_EXIT runs each call in a child process, so the exit with code
  // 101 does not end the test program.
  with_context("a b", [](ParsingContext& ctx) {
    EXPECT_EXIT(ctx.index_token(2), testing::ExitedWithCode(101), "token id out of range");
    EXPECT_EXIT(ctx.get_span(0, 5), testing::ExitedWithCode(101), "token id out of range");
    EXPECT_EXIT(ctx.token_slice(1, 2), testing::ExitedWithCode(101), "token slice");
  });
}

}  // namespace
}  // namespace zevrik

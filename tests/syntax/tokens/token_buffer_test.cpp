/// @file token_buffer_test.cpp
/// @brief A file's token list as the tokenizer grows it, and its places-only form.
#include "syntax/tokens/token_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/tokens/ignored_regions.h"
#include "syntax/tokens/tokenizer.h"

namespace zevrik {
namespace {

std::shared_ptr<const TokenBuffer> buffer_of(const std::string& text) {
  static const auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
  const Source source = Source::inline_source("/test/buffer.vhd", text);
  const auto contents = source.contents();
  Tokenizer tokenizer(symbols, source, *contents);
  DiagnosticList diagnostics;
  auto buffer = read_token_buffer(tokenizer, diagnostics, KeepComments::No);
  EXPECT_TRUE(diagnostics.empty());
  return buffer;
}

// The list is grown far past the room reserved for a one-line file, batch by batch, through
// the fast reader and the full one (literals, comments): every token keeps what was written.
TEST(TokenBuffer, GrowingTheListKeepsEveryToken) {
  std::string text;
  for (int i = 0; i < 1500; ++i) text += i % 3 == 0 ? "ab " : i % 3 == 1 ? "12 " : "\"s\" ";
  text += "-- end\nlast";
  const auto buffer = buffer_of(text);
  ASSERT_EQ(buffer->tokens.size(), 1501u);
  std::uint32_t column = 0;
  for (std::size_t i = 0; i < 1500; ++i) {
    const Token& token = buffer->tokens[i];
    const Kind kind = i % 3 == 0 ? Kind::Identifier : i % 3 == 1 ? Kind::AbstractLiteral : Kind::StringLiteral;
    const std::uint32_t length = i % 3 == 2 ? 3 : 2;
    ASSERT_EQ(token.kind, kind) << i;
    ASSERT_EQ(token.range(), (Range{{0, column}, {0, column + length}})) << i;
    ASSERT_FALSE(token.has_comments()) << i;
    column += length + 1;
  }
  EXPECT_EQ(buffer->tokens.back().range(), (Range{{1, 0}, {1, 4}}));
}

// The places keep each token's range and the names after `package`; a token beyond what a
// place holds keeps the tokens whole.
TEST(TokenBuffer, PlacesKeepRangesAndNamesAfterPackage) {
  const auto buffer = buffer_of("package p is new q;\npackage body b is\npackage r is end; package");
  const auto places = token_places_of(*buffer);
  ASSERT_TRUE(places);
  ASSERT_TRUE(places->holds_places_only());
  ASSERT_EQ(places->size(), buffer->tokens.size());
  for (std::size_t i = 0; i < buffer->tokens.size(); ++i) EXPECT_EQ(places->range(i), buffer->tokens[i].range()) << i;
  const std::vector<NameAfterKeyword> expected = find_names_after_keywords(buffer->tokens);
  ASSERT_EQ(expected.size(), 2u);
  ASSERT_EQ(places->names_after_keywords.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(places->names_after_keywords[k].index, expected[k].index);
    EXPECT_EQ(places->names_after_keywords[k].instance, expected[k].instance);
    EXPECT_EQ(places->names_after_keywords[k].symbol_id, expected[k].symbol_id);
  }
  EXPECT_EQ(expected[0].index, 1u);
  EXPECT_TRUE(expected[0].instance);
  EXPECT_FALSE(expected[1].instance);

  EXPECT_FALSE(token_places_of(*buffer_of("package a is end;\n" + std::string(70000, ' ') + "x")));
  EXPECT_TRUE(token_places_of(*buffer_of(std::string(65000, ' ') + "x")));
}

}  // namespace
}  // namespace zevrik

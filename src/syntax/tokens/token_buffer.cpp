/// @file token_buffer.cpp
/// @brief The places-only form of a parsed file's tokens.
#include "syntax/tokens/token_buffer.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace zevrik {

namespace {

// The name at `i`, which follows `package`, when it is an identifier.
std::optional<NameAfterKeyword> name_after_keyword(std::span<const Token> tokens, std::size_t i) {
  const Symbol* symbol = tokens[i].kind == Kind::Identifier ? tokens[i].symbol() : nullptr;
  if (symbol == nullptr) return std::nullopt;
  const bool instance = i + 2 < tokens.size() && tokens[i + 1].kind == Kind::Is && tokens[i + 2].kind == Kind::New;
  return NameAfterKeyword{static_cast<std::uint32_t>(i), instance, symbol->id};
}

}  // namespace

std::vector<NameAfterKeyword> find_names_after_keywords(std::span<const Token> tokens) {
  std::vector<NameAfterKeyword> names;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    // The keyword first: it rules out almost every token at once.
    if (tokens[i - 1].kind != Kind::Package) continue;
    if (auto name = name_after_keyword(tokens, i)) names.push_back(*name);
  }
  return names;
}

std::shared_ptr<const TokenBuffer> token_places_of(const TokenBuffer& buffer) {
  const std::span<const Token> tokens(buffer.tokens);
  if (tokens.empty()) return nullptr;
  // One pass for both the places and the names after `package`, writing each place into a
  // list sized up front; whether a token is too wide for a place is gathered on the way and
  // tested once, at the end.
  TokenPlaceList places(tokens.size());
  std::vector<NameAfterKeyword> names;
  std::uint32_t wide = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    wide |= token.extra_lines | (token.end_character >> 16);
    places[i] = TokenPlace{token.line, static_cast<std::uint16_t>(token.start_character),
                           static_cast<std::uint16_t>(token.end_character)};
    if (token.kind == Kind::Package && i + 1 < tokens.size()) {
      if (auto name = name_after_keyword(tokens, i + 1)) names.push_back(*name);
    }
  }
  if (wide != 0) return nullptr;
  return std::make_shared<const TokenBuffer>(
      // No store: the syntax trees hold their own copies of the literal values.
      TokenBuffer{buffer.source, {}, nullptr, std::move(places), std::move(names)});
}

std::vector<NameAfterKeyword> UnitTokens::names_after_keywords() const {
  if (!holds_places_only()) return find_names_after_keywords(span());
  const std::vector<NameAfterKeyword>& names = buffer_->names_after_keywords;
  auto at_or_after = [&](std::size_t index) {
    return std::lower_bound(names.begin(), names.end(), index,
                            [](const NameAfterKeyword& name, std::size_t i) { return name.index < i; });
  };
  // The unit's first token follows the previous unit's last: it is left out, as in a scan of
  // the unit's own tokens.
  std::vector<NameAfterKeyword> own(at_or_after(first_ + 1), at_or_after(first_ + count_));
  for (NameAfterKeyword& name : own) name.index -= static_cast<std::uint32_t>(first_);
  return own;
}

}  // namespace zevrik

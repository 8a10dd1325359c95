/// @file token_buffer.cpp
/// @brief The places-only form of a parsed file's tokens.
#include "syntax/tokens/token_buffer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zevrik {

std::vector<NameAfterKeyword> find_names_after_keywords(std::span<const Token> tokens) {
  std::vector<NameAfterKeyword> names;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    // The keyword first: it rules out almost every token at once.
    if (tokens[i - 1].kind != Kind::Package) continue;
    const Symbol* symbol = tokens[i].kind == Kind::Identifier ? tokens[i].symbol() : nullptr;
    if (symbol == nullptr) continue;
    const bool instance = i + 2 < tokens.size() && tokens[i + 1].kind == Kind::Is && tokens[i + 2].kind == Kind::New;
    names.push_back(NameAfterKeyword{static_cast<std::uint32_t>(i), instance, symbol->id});
  }
  return names;
}

std::shared_ptr<const TokenBuffer> token_places_of(const TokenBuffer& buffer) {
  std::vector<TokenPlace> places;
  places.reserve(buffer.tokens.size());
  for (const Token& token : buffer.tokens) {
    if (token.extra_lines != 0 || token.end_character > std::numeric_limits<std::uint16_t>::max()) return nullptr;
    places.push_back(TokenPlace{token.line, static_cast<std::uint16_t>(token.start_character),
                                static_cast<std::uint16_t>(token.end_character)});
  }
  if (places.empty()) return nullptr;
  return std::make_shared<const TokenBuffer>(
      // No store: the syntax trees hold their own copies of the literal values.
      TokenBuffer{buffer.source, {}, nullptr, std::move(places), find_names_after_keywords(buffer.tokens)});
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

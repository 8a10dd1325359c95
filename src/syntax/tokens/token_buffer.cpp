/// @file token_buffer.cpp
/// @brief The places-only form of a parsed file's tokens.
#include "syntax/tokens/token_buffer.h"

#include <algorithm>

namespace zevrik {

std::shared_ptr<const TokenBuffer> token_places_of(const TokenBuffer& buffer) {
  const std::vector<Token>& tokens = buffer.tokens;
  std::vector<TokenPlace> places;
  places.reserve(tokens.size());
  std::vector<NameAfterKeyword> names;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    if (token.extra_lines != 0) return nullptr;
    places.push_back(TokenPlace{token.line, token.start_character, token.end_character});
    const Symbol* symbol = token.kind == Kind::Identifier ? token.symbol() : nullptr;
    if (symbol == nullptr || i == 0) continue;
    const Kind before = tokens[i - 1].kind;
    if (before != Kind::Group && before != Kind::Package) continue;
    const bool instance = i + 2 < tokens.size() && tokens[i + 1].kind == Kind::Is && tokens[i + 2].kind == Kind::New;
    names.push_back(NameAfterKeyword{static_cast<std::uint32_t>(i), before, instance, symbol->id});
  }
  if (places.empty()) return nullptr;
  return std::make_shared<const TokenBuffer>(
      // No store: the syntax trees hold their own copies of the literal values.
      TokenBuffer{buffer.source, {}, nullptr, std::move(places), std::move(names)});
}

std::span<const NameAfterKeyword> UnitTokens::names_after_keywords() const {
  if (!holds_places_only()) return {};
  const std::vector<NameAfterKeyword>& names = buffer_->names_after_keywords;
  auto at_or_after = [&](std::size_t index) {
    return std::lower_bound(names.begin(), names.end(), index,
                            [](const NameAfterKeyword& name, std::size_t i) { return name.index < i; });
  };
  // By offset, not by dereferencing an iterator that may stand at the end.
  const auto first = static_cast<std::size_t>(at_or_after(first_) - names.begin());
  const auto last = static_cast<std::size_t>(at_or_after(first_ + count_) - names.begin());
  return std::span<const NameAfterKeyword>(names.data() + first, last - first);
}

}  // namespace zevrik

/// @file token_buffer.h
/// @brief The tokens of one file, shared by its design units, and a unit's view of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "data/internal_error.h"
#include "data/source.h"
#include "syntax/tokens/token.h"

namespace zevrik {

/// Where a token stands once its file is parsed: a line and the characters from its first
/// to just after its last (no token of the language spans lines). Every token of a checked
/// project has one, so the characters take 16 bits: a file with a longer line keeps its
/// tokens whole instead.
struct TokenPlace {
  std::uint32_t line = 0;
  std::uint16_t start_character = 0;
  std::uint16_t end_character = 0;

  Range range() const { return Range{Position{line, start_character}, Position{line, end_character}}; }
};
static_assert(sizeof(TokenPlace) == 8);

/// The places of a file's tokens, in order.
using TokenPlaceList = std::vector<TokenPlace, FilledLaterAllocator<TokenPlace>>;

/// An identifier right after `package`, kept with the places of a parsed file: a nested
/// package enters only its own region, so the analysis must know the names of all of them.
struct NameAfterKeyword {
  /// The identifier's index in the tokens scanned (a file's, or a unit's).
  std::uint32_t index = 0;
  /// `package name is new`: an instance, which does declare its name.
  bool instance = false;
  std::size_t symbol_id = 0;
};

/// Every token of one file, the store its tokens point into, and the file. Built once by
/// the tokenizer and never changed, so the file's units share it instead of copying.
/// A checking run keeps only the places of a parsed file's tokens (`places`, with `tokens`
/// empty and no store): its analysis asks them for positions only, and they take a third of
/// the room.
struct TokenBuffer {
  Source source;
  TokenList tokens;
  std::shared_ptr<const TokenStore> store;
  TokenPlaceList places;
  /// With `places`: the names after `package`, by index.
  std::vector<NameAfterKeyword> names_after_keywords;

  bool holds_places_only() const { return tokens.empty() && !places.empty(); }
  std::size_t size() const { return holds_places_only() ? places.size() : tokens.size(); }
  Range range(std::size_t i) const { return holds_places_only() ? places[i].range() : tokens[i].range(); }
};

/// The identifiers right after `package` in a run of tokens, by index in the run.
std::vector<NameAfterKeyword> find_names_after_keywords(std::span<const Token> tokens);

/// The places of a buffer's tokens, in a buffer of their own; null when a token spans lines
/// or ends beyond character 65535, which a place cannot hold.
std::shared_ptr<const TokenBuffer> token_places_of(const TokenBuffer& buffer);

/// The tokens of one design unit: a run of its file's buffer, which it shares. Token ids of
/// the unit's syntax tree index this run from 0.
class UnitTokens {
 public:
  UnitTokens() = default;
  UnitTokens(std::shared_ptr<const TokenBuffer> buffer, std::size_t first, std::size_t count)
      : buffer_(std::move(buffer)), first_(first), count_(count) {
    check(buffer_ != nullptr && first_ + count_ <= buffer_->size(), "unit tokens beyond their buffer");
  }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  /// Whether only the places of the tokens are kept (see `TokenBuffer`): the tokens
  /// themselves cannot be read then.
  bool holds_places_only() const { return buffer_ && buffer_->holds_places_only(); }
  const Token* data() const {
    check(!holds_places_only(), "a parsed unit keeps the places of its tokens only");
    return buffer_ ? buffer_->tokens.data() + first_ : nullptr;
  }
  const Token* begin() const { return data(); }
  const Token* end() const { return data() + count_; }
  const Token& operator[](std::size_t i) const { return data()[i]; }
  const Token& at(std::size_t i) const {
    check(i < count_, "token index out of range");
    return data()[i];
  }
  const Token& front() const { return data()[0]; }
  const Token& back() const { return data()[count_ - 1]; }
  std::span<const Token> span() const { return std::span<const Token>(data(), count_); }
  operator std::span<const Token>() const { return span(); }
  /// The places of the tokens, when only they are kept (else empty).
  std::span<const TokenPlace> places() const {
    if (!holds_places_only()) return {};
    return std::span<const TokenPlace>(buffer_->places.data() + first_, count_);
  }
  /// The names after `package` among the unit's tokens, by index in the unit,
  /// in either form (an identifier at index 0 follows no keyword of the unit).
  std::vector<NameAfterKeyword> names_after_keywords() const;
  /// The range of the unit's token `i`, in either form.
  Range range(std::size_t i) const {
    check(i < count_, "token index out of range");
    return buffer_->range(first_ + i);
  }

  const Source& source() const {
    check(buffer_ != nullptr, "unit tokens without a file");
    return buffer_->source;
  }
  const TokenComments* comments(const Token& token) const {
    return buffer_ && buffer_->store ? buffer_->store->comments(token) : nullptr;
  }
  SrcPos pos(const Token& token) const { return token.pos(source()); }
  /// The position of the unit's token `i`, in either form.
  SrcPos pos_at(std::size_t i) const { return SrcPos(source(), range(i)); }
  const std::shared_ptr<const TokenBuffer>& buffer() const { return buffer_; }
  std::size_t offset() const { return first_; }

 private:
  std::shared_ptr<const TokenBuffer> buffer_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace zevrik

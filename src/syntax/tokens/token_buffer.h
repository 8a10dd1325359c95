/// @file token_buffer.h
/// @brief The tokens of one file, shared by its design units, and a unit's view of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "data/internal_error.h"
#include "data/source.h"
#include "syntax/tokens/token.h"

namespace zevrik {

/// Every token of one file, the store its tokens point into, and the file. Built once by
/// the tokenizer and never changed, so the file's units share it instead of copying.
struct TokenBuffer {
  Source source;
  std::vector<Token> tokens;
  std::shared_ptr<const TokenStore> store;
};

/// A design unit's own tokens: a run of its file's buffer, indexed from 0 by the unit's
/// token ids. Copies share the buffer.
class UnitTokens {
 public:
  UnitTokens() = default;
  UnitTokens(std::shared_ptr<const TokenBuffer> buffer, std::size_t first, std::size_t count)
      : buffer_(std::move(buffer)), first_(first), count_(count) {
    check(buffer_ != nullptr && first_ + count_ <= buffer_->tokens.size(), "unit tokens beyond their buffer");
  }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const Token* data() const { return buffer_ ? buffer_->tokens.data() + first_ : nullptr; }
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

  /// The file the tokens come from; a unit always has one.
  const Source& source() const {
    check(buffer_ != nullptr, "unit tokens without a file");
    return buffer_->source;
  }
  /// The comments of one of these tokens, or null.
  const TokenComments* comments(const Token& token) const {
    return buffer_ && buffer_->store ? buffer_->store->comments(token) : nullptr;
  }
  /// The position of one of these tokens.
  SrcPos pos(const Token& token) const { return token.pos(source()); }
  const std::shared_ptr<const TokenBuffer>& buffer() const { return buffer_; }
  /// Index of the first token within the file's buffer.
  std::size_t offset() const { return first_; }

 private:
  std::shared_ptr<const TokenBuffer> buffer_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace zevrik

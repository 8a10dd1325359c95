/// @file tokenstream.h
/// @brief The tokens of one source with a cursor, the parsing context every parse function
/// receives, and the interface that turns token ids into tokens and positions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "data/diagnostic.h"
#include "data/result.h"
#include "data/source.h"
#include "data/vhdl_standard.h"
#include "syntax/tokens/attribute_designator.h"
#include "syntax/tokens/symbol_table.h"
#include "syntax/tokens/token.h"
#include "syntax/tokens/token_buffer.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

/// The result of every parse function: the node, or the one syntax error that stopped it.
template <typename T>
using ParseResult = Result<T, Diagnostic>;

/// Turns token ids into tokens and positions. Ids out of range are internal errors, except
/// for `get_token`.
class TokenAccess {
 public:
  virtual ~TokenAccess() = default;

  /// The token, or null when the id is out of range.
  virtual const Token* get_token(TokenId id) const = 0;
  /// The token.
  virtual const Token& index_token(TokenId id) const = 0;
  /// The tokens from `first` to `last`, both included (empty when first is last + 1).
  virtual std::span<const Token> token_slice(TokenId first, TokenId last) const = 0;
  /// The file the tokens come from.
  virtual const Source& source() const = 0;
  /// The token's position.
  /// The range of a token; an id outside the list is an internal error.
  virtual Range token_range(TokenId id) const { return index_token(id).range(); }
  SrcPos get_pos(TokenId id) const { return SrcPos(source(), token_range(id)); }
  /// The range from the start of the first token to the end of the last (of either, when
  /// they come in the other order).
  virtual Range span_range(TokenId first, TokenId last) const {
    const Range a = token_range(first);
    const Range b = token_range(last);
    return Range{std::min(a.start, b.start), std::max(a.end, b.end)};
  }
  /// The position from the start of the first token to the end of the last. The analysis
  /// takes one for nearly every name it resolves, so both tokens are read in one call.
  SrcPos get_span(TokenId first, TokenId last) const { return SrcPos(source(), span_range(first, last)); }
  SrcPos get_span(TokenSpan span) const { return get_span(span.start_token, span.end_token); }
};

/// Token access over a design unit's own tokens: ids index them directly.
class TokenListAccess final : public TokenAccess {
 public:
  /// Over a unit's tokens, or over their places only: then positions are all it gives, and
  /// asking for a token is an internal error.
  explicit TokenListAccess(const UnitTokens& tokens)
      : tokens_(tokens.holds_places_only() ? std::span<const Token>() : tokens.span()),
        places_(tokens.places()),
        source_(tokens.source()) {}
  TokenListAccess(std::span<const Token> tokens, Source source) : tokens_(tokens), source_(std::move(source)) {}

  const Token* get_token(TokenId id) const override;
  const Token& index_token(TokenId id) const override;
  std::span<const Token> token_slice(TokenId first, TokenId last) const override;
  Range token_range(TokenId id) const override;
  Range span_range(TokenId first, TokenId last) const override;
  const Source& source() const override { return source_; }

 private:
  std::span<const Token> tokens_;
  std::span<const TokenPlace> places_;
  Source source_;
};

/// The tokens of one source, a cursor over them and the base of the design unit being
/// parsed; token ids count from the base.
class TokenStream final : public TokenAccess {
 public:
  /// A stream at cursor 0 and base 0 over a file's tokens. `contents` are the source's, read
  /// under the lock the caller holds; only the end of the source is taken from them, for
  /// "Unexpected EOF".
  TokenStream(std::shared_ptr<const TokenBuffer> buffer, std::shared_ptr<SymbolTable> symbols, const Contents& contents);

  const Source& source() const override { return buffer_->source; }
  const std::shared_ptr<SymbolTable>& symbols() const { return symbols_; }
  /// All tokens of the source.
  const TokenList& tokens() const { return tokens_; }
  /// All tokens of the source as one run, sharing the stream's buffer.
  UnitTokens all_tokens() const { return UnitTokens(buffer_, 0, tokens_.size()); }
  /// The comments of one of the stream's tokens, or null.
  const TokenComments* comments(const Token& token) const { return buffer_->store->comments(token); }
  /// "Expected {kinds}" at a token of the stream.
  Diagnostic kinds_error(const Token& token, std::initializer_list<Kind> kinds) const {
    return token.kinds_error(source(), kinds);
  }

  // TokenAccess: ids relative to the base.
  const Token* get_token(TokenId id) const override;
  const Token& index_token(TokenId id) const override;
  std::span<const Token> token_slice(TokenId first, TokenId last) const override;

  // ---- Cursor ----
  /// The current token, or null at the end.
  const Token* peek() const { return cursor_ < tokens_.size() ? &tokens_[cursor_] : nullptr; }
  /// The kind of the current token, or none at the end.
  std::optional<Kind> peek_kind() const {
    if (cursor_ < tokens_.size()) return tokens_[cursor_].kind;
    return std::nullopt;
  }
  /// The current token, or "Unexpected EOF".
  ParseResult<const Token*> peek_expect() const;
  /// Whether the current token has this kind (false at the end).
  bool next_kind_is(Kind kind) const { return cursor_ < tokens_.size() && tokens_[cursor_].kind == kind; }
  /// Whether the tokens from the cursor on have these kinds, in order.
  bool next_kinds_are(std::initializer_list<Kind> kinds) const;
  /// Whether the token `offset` places after the current one has this kind.
  bool nth_kind_is(std::size_t offset, Kind kind) const {
    return cursor_ + offset < tokens_.size() && tokens_[cursor_ + offset].kind == kind;
  }
  /// Advances the cursor by one.
  void skip() { ++cursor_; }
  /// The current token, consumed; "Unexpected EOF" at the end.
  ParseResult<const Token*> pop();
  /// Consumes the current token when it has this kind and returns its id. Inline: the
  /// parsers ask it at nearly every token.
  std::optional<TokenId> pop_if_kind(Kind kind) {
    if (!next_kind_is(kind)) return std::nullopt;
    ++cursor_;
    return get_last_token_id();
  }
  /// As pop_if_kind, answering whether it matched.
  bool skip_if_kind(Kind kind) { return pop_if_kind(kind).has_value(); }

  /// The current token's id (cursor - base) and the last consumed one's (cursor - 1 - base).
  TokenId get_current_token_id() const { return cursor_ - base_; }
  TokenId get_last_token_id() const { return cursor_ - 1 - base_; }
  /// The cursor as an index into all tokens, to save it and set it back.
  std::size_t get_current_index() const { return cursor_; }
  void set_current_index(std::size_t index) { cursor_ = index; }
  /// The base of the design unit being parsed.
  std::size_t get_base() const { return base_; }
  /// True when every token has been consumed.
  bool at_end() const { return cursor_ >= tokens_.size(); }

  // ---- Errors ----
  /// "Unexpected EOF", one character wide just after the end of the source's last line.
  Diagnostic eof_error() const;
  /// Where "Expected ..." errors at a token go: right after the previous token when it
  /// ends on an earlier line, else the token's own position.
  SrcPos pos_after_previous(const Token& token) const;

  // ---- Expectations ----
  /// Consumes a token of this kind and returns its id; else "Expected '{kind}'" (or
  /// "Unexpected EOF, when expecting '{kind}'"), nothing consumed.
  ParseResult<TokenId> expect_kind(Kind kind) {
    if (next_kind_is(kind)) {
      ++cursor_;
      return get_last_token_id();
    }
    return expect_kind_failed(kind);
  }
  /// Consumes an identifier; else "Expected '{identifier}'" or "Unexpected EOF".
  ParseResult<Ident> expect_ident();
  /// Consumes an identifier when there is one; never fails.
  std::optional<Ident> pop_optional_ident();
  /// The designator after a tick: range, subtype, a predefined attribute name or a
  /// user-defined one; else "Expected '{identifier}', 'subtype' or 'range'".
  ParseResult<WithToken<AttributeDesignator>> expect_attribute_designator();

  /// The tokens from the base up to the cursor, shared with the stream rather than copied;
  /// the base then moves to the cursor, so the next design unit's ids count from 0.
  UnitTokens slice_tokens();

 private:
  std::size_t checked_index(TokenId id) const;
  // The error of `expect_kind` when the current token is not of the kind (or there is none).
  ParseResult<TokenId> expect_kind_failed(Kind kind) const;

  std::shared_ptr<const TokenBuffer> buffer_;
  std::shared_ptr<SymbolTable> symbols_;
  const TokenList& tokens_;
  std::size_t cursor_ = 0;
  std::size_t base_ = 0;
  Range eof_range_;
};

/// What every parse function receives: the stream, the handler for errors after which the
/// parser goes on by itself, and the language edition.
class ParsingContext final : public TokenAccess {
 public:
  ParsingContext(TokenStream& stream, DiagnosticHandler& diagnostics, VhdlStandard standard)
      : stream(stream), diagnostics(diagnostics), standard(standard) {}

  TokenStream& stream;
  DiagnosticHandler& diagnostics;
  VhdlStandard standard;

  const Token* get_token(TokenId id) const override { return stream.get_token(id); }
  const Token& index_token(TokenId id) const override { return stream.index_token(id); }
  std::span<const Token> token_slice(TokenId first, TokenId last) const override {
    return stream.token_slice(first, last);
  }
  const Source& source() const override { return stream.source(); }

  /// Consumes ";" and returns its id; never fails but reports instead: a ":" in its place is
  /// consumed with "Expected ';'" at the colon; any other token stays with "Expected ';'"
  /// after the previous token; at the end "Unexpected EOF, when expecting ';'".
  std::optional<TokenId> expect_semicolon();
};

}  // namespace zevrik

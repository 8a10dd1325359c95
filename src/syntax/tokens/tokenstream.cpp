/// @file tokenstream.cpp
/// @brief Cursor operations, expectations and token access of the token stream.
#include "syntax/tokens/tokenstream.h"

#include <fmt/format.h>

#include "data/internal_error.h"

namespace zevrik {
namespace {

std::span<const Token> checked_slice(std::span<const Token> tokens, TokenId first, TokenId last) {
  // The second alternative matters for an empty run before the very first token: with first 0 and
  // last one below it, last counts as a huge unsigned value and fails the first test, yet first
  // equals last + 1.
  check(last < tokens.size() || (first == last + 1 && first <= tokens.size()),
        "token slice ends beyond the tokens");
  // Keeps the unsigned count below from wrapping: first 5 and last 4 pass and give 0 tokens, while
  // first 5 and last 3 would give a huge count.
  check(first <= last + 1, "token slice starts after its end");
  return tokens.subspan(first, last + 1 - first);
}

}  // namespace

// ---- TokenListAccess ---------------------------------------------------------------------

const Token* TokenListAccess::get_token(TokenId id) const {
  // Over places only, the constructor leaves `tokens_` empty, so without this check every id would
  // quietly come back as null, as if it were merely out of range.
  check(places_.empty(), "a parsed unit keeps the places of its tokens only");
  return id < tokens_.size() ? &tokens_[id] : nullptr;
}

const Token& TokenListAccess::index_token(TokenId id) const {
  check(places_.empty(), "a parsed unit keeps the places of its tokens only");
  check(id < tokens_.size(), "token id out of range");
  return tokens_[id];
}

Range TokenListAccess::token_range(TokenId id) const {
  // With places kept, the range comes straight from the place; otherwise `index_token` checks the
  // id and supplies it.
  if (places_.empty()) return index_token(id).range();
  check(id < places_.size(), "token id out of range");
  return places_[id].range();
}

namespace {

// Whole tokens, or an id out of range: kept out of the places' path, which the analysis
// takes for nearly every name and which then needs no registers saved.
[[gnu::noinline]] Range span_range_of_tokens(const TokenListAccess& access, bool places_kept, TokenId first,
                                             TokenId last) {
  // With places kept, the caller comes here only for an id beyond them, so this check has to fail;
  // without places the work goes on below.
  check(!places_kept, "token id out of range");
  // The qualified name calls the base version directly. A plain `span_range` call would enter the
  // override again, which leads back here without end.
  return access.TokenAccess::span_range(first, last);
}

}  // namespace

Range TokenListAccess::span_range(TokenId first, TokenId last) const {
  if (places_.empty() || first >= places_.size() || last >= places_.size()) [[unlikely]] {
    return span_range_of_tokens(*this, !places_.empty(), first, last);
  }
  const TokenPlace& a = places_[first];
  const TokenPlace& b = places_[last];
  // Each place is one line: on two lines the earlier holds the start and the later the end,
  // on one line the characters decide.
  if (a.line != b.line) {
    const bool a_first = a.line < b.line;
    const TokenPlace& start = a_first ? a : b;
    const TokenPlace& end = a_first ? b : a;
    return Range{Position{start.line, start.start_character}, Position{end.line, end.end_character}};
  }
  // Start and end are chosen separately, so characters 10 to 14 and 3 to 8 give 3 to 14 whichever
  // token is named first.
  return Range{Position{a.line, std::min(a.start_character, b.start_character)},
               Position{a.line, std::max(a.end_character, b.end_character)}};
}

std::span<const Token> TokenListAccess::token_slice(TokenId first, TokenId last) const {
  check(places_.empty(), "a parsed unit keeps the places of its tokens only");
  return checked_slice(tokens_, first, last);
}

// ---- TokenStream -----------------------------------------------------------------------------

TokenStream::TokenStream(std::shared_ptr<const TokenBuffer> buffer, std::shared_ptr<SymbolTable> symbols,
                         const Contents& contents)
    : buffer_(std::move(buffer)), symbols_(std::move(symbols)), tokens_(buffer_->tokens) {
  // The contents never change, so the end of the source is taken once, under the lock the
  // caller already holds, instead of locking again at every "Unexpected EOF".
  const Position end = contents.end();
  eof_range_ = Range{end, Position{end.line, end.character + 1}};
}

std::size_t TokenStream::checked_index(TokenId id) const {
  const std::size_t index = base_ + id;
  // The id is tested by itself as well as the sum, because the sum can wrap: right after
  // `slice_tokens` the last token id is one below 0, and added to a base of 10 it could come round
  // to index 9, a token of the previous unit.
  check(id < tokens_.size() && index < tokens_.size(), "token id out of range");
  return index;
}

const Token* TokenStream::get_token(TokenId id) const {
  // The same two tests as in `checked_index`, answered with null instead of an internal error.
  if (id >= tokens_.size() || base_ + id >= tokens_.size()) return nullptr;
  return &tokens_[base_ + id];
}

const Token& TokenStream::index_token(TokenId id) const { return tokens_[checked_index(id)]; }

std::span<const Token> TokenStream::token_slice(TokenId first, TokenId last) const {
  // Cutting off the tokens before the base lets ids index directly: with base 10, ids 2 to 4 are
  // tokens 12 to 14. The cursor sets no limit, so tokens not yet consumed can be included.
  return checked_slice(std::span<const Token>(tokens_).subspan(base_), first, last);
}

ParseResult<const Token*> TokenStream::peek_expect() const {
  if (const Token* token = peek()) return token;
  return make_err(eof_error());
}

// Looks ahead without moving the cursor. Running out of tokens gives false, and an empty list
// gives true.
bool TokenStream::next_kinds_are(std::initializer_list<Kind> kinds) const {
  std::size_t i = cursor_;
  for (Kind kind : kinds) {
    if (i >= tokens_.size() || tokens_[i].kind != kind) return false;
    ++i;
  }
  return true;
}

ParseResult<const Token*> TokenStream::pop() {
  if (cursor_ >= tokens_.size()) return make_err(eof_error());
  return &tokens_[cursor_++];
}

Diagnostic TokenStream::eof_error() const {
  return Diagnostic(SrcPos(source(), eof_range_), "Unexpected EOF", ErrorCode::SyntaxError);
}

SrcPos TokenStream::pos_after_previous(const Token& token) const {
  // The index below is computed from the token's address, so the argument must be the stream's own
  // element; a copy of it fails here.
  check(!tokens_.empty() && &token >= tokens_.data() && &token < tokens_.data() + tokens_.size(),
        "pos_after_previous of a token outside the stream");
  // This index counts from the start of the file, not from the base, so the previous token may
  // belong to the preceding design unit.
  const auto index = static_cast<std::size_t>(&token - tokens_.data());
  if (index > 0) {
    const Token& previous = tokens_[index - 1];
    if (previous.range().end.line != token.range().start.line) {
      return SrcPos(source(), Range{previous.range().end, previous.range().end});
    }
  }
  return token.pos(source());
}

ParseResult<TokenId> TokenStream::expect_kind_failed(Kind kind) const {
  const Token* token = peek();
  if (!token) return make_err(eof_error().when(fmt::format("expecting '{}'", kind_str(kind))));
  // The `zevrik::` is needed because the member `kinds_error`, which takes a token, hides the free
  // function that takes a position.
  return make_err(zevrik::kinds_error(pos_after_previous(*token), {kind}));
}

ParseResult<Ident> TokenStream::expect_ident() {
  const Token* token = peek();
  if (!token) return make_err(eof_error());
  if (token->kind == Kind::Identifier) {
    if (const Symbol* symbol = token->symbol()) {
      // The cursor moves before the id is taken, since `get_last_token_id` looks one back: cursor
      // 12 with base 10 becomes 13 and gives id 2. An identifier token without a symbol is not
      // consumed and ends in the error below.
      ++cursor_;
      return Ident{*symbol, get_last_token_id()};
    }
  }
  return make_err(zevrik::kinds_error(pos_after_previous(*token), {Kind::Identifier}));
}

std::optional<Ident> TokenStream::pop_optional_ident() {
  const Token* token = peek();
  if (!token || token->kind != Kind::Identifier) return std::nullopt;
  const Symbol* symbol = token->symbol();
  if (!symbol) return std::nullopt;
  ++cursor_;
  return Ident{*symbol, get_last_token_id()};
}

ParseResult<WithToken<AttributeDesignator>> TokenStream::expect_attribute_designator() {
  using Designated = WithToken<AttributeDesignator>;
  const Token* token = peek();
  if (!token) return make_err(eof_error());
  switch (token->kind) {
    case Kind::Range:
      ++cursor_;
      return Designated{AttributeDesignator(RangeAttribute::Range), get_last_token_id()};
    case Kind::Subtype:
      ++cursor_;
      return Designated{AttributeDesignator(TypeAttribute::Subtype), get_last_token_id()};
    case Kind::Identifier:
      if (const Symbol* symbol = token->symbol()) {
        ++cursor_;
        // Predefined names are looked up first, so a user-defined attribute with such a name comes
        // back as the predefined one.
        if (const AttributeDesignator* predefined = symbols_->predefined_attribute(*symbol)) {
          return Designated{*predefined, get_last_token_id()};
        }
        return Designated{AttributeDesignator::user(*symbol), get_last_token_id()};
      }
      break;
    default:
      break;
  }
  return make_err(zevrik::kinds_error(pos_after_previous(*token), {Kind::Identifier, Kind::Subtype, Kind::Range}));
}

UnitTokens TokenStream::slice_tokens() {
  check(base_ <= cursor_, "token stream base above its cursor");
  // `skip` and `set_current_index` do not stop at the last token, so both ends are clamped: with
  // 10 tokens, base 8 and cursor 12, the unit gets tokens 8 and 9.
  const std::size_t end = std::min(cursor_, tokens_.size());
  const std::size_t begin = std::min(base_, end);
  // From here on, ids taken earlier no longer fit this stream; they index the returned unit's
  // tokens instead.
  base_ = cursor_;
  return UnitTokens(buffer_, begin, end - begin);
}

// ---- ParsingContext ------------------------------------------------------------------------

std::optional<TokenId> ParsingContext::expect_semicolon() {
  const Token* token = stream.peek();
  if (!token) {
    diagnostics.push(stream.eof_error().when("expecting ';'"));
    return std::nullopt;
  }
  if (token->kind == Kind::SemiColon) {
    stream.skip();
    return stream.get_last_token_id();
  }
  // The colon is taken as standing in for the semicolon: the caller gets its id as if ";" had been
  // there, and parsing goes on behind it.
  if (token->kind == Kind::Colon) {
    diagnostics.push(stream.kinds_error(*token, {Kind::SemiColon}));
    stream.skip();
    return stream.get_last_token_id();
  }
  // The token is left for the caller, as it may well begin the next construct.
  diagnostics.push(kinds_error(stream.pos_after_previous(*token), {Kind::SemiColon}));
  return std::nullopt;
}

}  // namespace zevrik

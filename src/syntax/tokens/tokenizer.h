/// @file tokenizer.h
/// @brief Splits the text of one source into tokens, one per call, with their comments; goes
/// on after every lexical error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/contents.h"
#include "data/diagnostic.h"
#include "data/result.h"
#include "data/source.h"
#include "syntax/tokens/kind.h"
#include "syntax/tokens/symbol_table.h"
#include "syntax/tokens/token.h"

namespace zevrik {

/// The error of one tokenizer call: a message and the range it covers in the source.
struct TokenError {
  std::string message;
  Range range;

  friend bool operator==(const TokenError&, const TokenError&) = default;
};

/// The tokenizer of one source. It reads the contents through a `ContentReader`, so the
/// caller must keep the contents alive (under the source's read lock) while it is used.
/// Identifiers are interned in the shared symbol table through the thread's cache.
class Tokenizer {
 public:
  /// What one call yields: a token, nothing at the end of the source, or an error.
  using PopResult = Result<std::optional<Token>, TokenError>;

  Tokenizer(std::shared_ptr<SymbolTable> symbols, Source source, const Contents& contents);

  /// The next token, the end of the source (nothing), or one error after which the next
  /// call goes on from where the reader stands; every erroring call moves the reader on.
  PopResult pop();

  /// The next token outside the regions switched off by the "morvane off"/"morvane on"
  /// comment pragmas; errors come back as syntax-error diagnostics, except inside a region.
  Result<std::optional<Token>, Diagnostic> pop_outside_ignored_regions();
  /// The same, written into `out` (nothing at the end): the token loop of a file calls it
  /// once per token, so it builds no result around each, and it is inline there.
  std::optional<Diagnostic> pop_outside_into(std::optional<Token>& out) {
    if (auto err = pop_into(out)) return token_diagnostic(std::move(*err));
    // Most tokens have no comments and so open no region: they are handed on at once, and
    // the regions are looked for out of line.
    if (out && !out->has_comments()) {
      if (!carried_.empty()) attach_carried(*out);
      return std::nullopt;
    }
    return pop_regions_into(out);
  }

  /// The rest of the current line, up to but not including its line feed, as one `Text`
  /// token; a character above U+00FF stops it with a diagnostic and is left unread.
  Result<Token, Diagnostic> rest_of_line();

  /// Keeps a tool directive that starts at `directive` and ends at `end` as text: its leading
  /// comments and then its text go in front of the next token's leading comments (or at the
  /// end of the final comments), so nothing the file holds is lost when it is written back.
  void keep_directive_text(const Token& directive, Position end);

  /// Takes the text waiting for the next token, so tokens can be passed over without it;
  /// `put_back_carried` returns it in front of what came meanwhile.
  std::vector<Comment> take_carried() { return std::exchange(carried_, {}); }
  void put_back_carried(std::vector<Comment> kept) {
    carried_.insert(carried_.begin(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
  }

  /// Where the source ends.
  Position end_of_source() const { return contents_->end(); }

  /// Whether the tokens keep every comment (the default). Without, only the comments that are
  /// pragmas are kept, which is all a checking run reads of them.
  void keep_comments(bool keep) { keep_comments_ = keep; }

  /// The comments after the last token, set when the end of the source is reached.
  const std::optional<std::vector<Comment>>& final_comments() const { return final_comments_; }

  /// Number of lines of the source, a cheap guide to how many tokens it holds.
  std::size_t line_count() const { return contents_->num_lines(); }

  const Source& source() const { return source_; }
  const std::shared_ptr<SymbolTable>& symbols() const { return symbols_; }
  /// Where the values and comments of the tokens made so far live; tokens stay valid while
  /// it does.
  const std::shared_ptr<TokenStore>& store() const { return store_; }
  /// The comments of a token this tokenizer made, or null.
  const TokenComments* comments(const Token& token) const { return store_->comments(token); }
  /// Forgets the comments of the token this tokenizer made last.
  void drop_comments(Token& token) {
    if (token.has_comments()) store_->drop_comments(token);
  }

 private:
  // A looked-at character: a Latin-1 byte, kEnd at the end of the source, or kBad for a
  // character above U+00FF (its error is kept in bad_char_).
  static constexpr int kEnd = -1;
  static constexpr int kBad = -2;

  // A token read: its kind, with its value left in value_.
  using Step = Result<Kind, TokenError>;
  template <typename V>
  Kind valued(Kind kind, V&& value) {
    value_.emplace<std::decay_t<V>>(std::forward<V>(value));
    return kind;
  }

  // The cursor. It mirrors a ContentReader over the same contents and handles ASCII in
  // place; any other character goes through the reader, which decodes it.
  // The three parts are kept apart (not as one ReaderState), see the members below.
  ReaderState state() const { return ReaderState{Position{line_no_, column_}, idx_}; }
  Position pos() const { return Position{line_no_, column_}; }
  void set_state(const ReaderState& state) {
    const bool same_line = state.pos.line == line_no_;
    line_no_ = state.pos.line;
    column_ = state.pos.character;
    idx_ = state.idx;
    if (!same_line) load_line();
  }
  // Forced inline: the token dispatch calls both once per token.
  [[gnu::always_inline]] int peek() {
    if (idx_ >= line_.size()) return kEnd;
    const auto b = static_cast<std::uint8_t>(line_[idx_]);
    return b < 0x80 ? b : slow_char(false);
  }
  [[gnu::always_inline]] int pop_char() {
    if (idx_ >= line_.size()) return kEnd;
    const auto b = static_cast<std::uint8_t>(line_[idx_]);
    if (b >= 0x80) return slow_char(true);
    if (b == '\n') {
      next_line();
    } else {
      ++idx_;
      ++column_;
    }
    return b;
  }
  void next_line() {
    ++line_no_;
    column_ = 0;
    idx_ = 0;
    load_line();
  }
  // Moves past the character at the cursor, whatever it is.
  void skip_char() {
    if (pop_char() == kBad) return;
  }
  int slow_char(bool consume);
  void load_line() {
    // Not through get_line: its optional goes through memory and stalls the next read of line_.
    line_ = line_no_ < contents_->num_lines() ? contents_->line(line_no_) : std::string_view();
  }

  // pop() and pop_outside_ignored_regions() build their results in place through these.
  std::optional<TokenError> pop_into(std::optional<Token>& out);
  // The rest of pop_outside_into for a token with comments, which may open a region.
  std::optional<Diagnostic> pop_regions_into(std::optional<Token>& out);
  // A tokenizer error as a syntax-error diagnostic.
  Diagnostic token_diagnostic(TokenError&& err) const;
  // The source text from `start` to `end` as one verbatim comment.
  Comment verbatim_text(Position start, Position end) const;
  // Puts the carried comments in front of the token's leading comments.
  void attach_carried(Token& token);
  // At the end of the source: the carried comments come before the final comments.
  void carry_into_final_comments();

  TokenError latin1_error() const;
  TokenError error(std::string message, Position start) const;
  TokenError error(std::string message, Position start, Position end) const;

  // The bytes of the current line from the cursor on (with its "\n"); empty at the end.
  std::string_view rest() const { return idx_ < line_.size() ? line_.substr(idx_) : std::string_view(); }
  // Moves past n bytes of ASCII (no line feed) on the current line.
  void advance_ascii(std::size_t n) {
    column_ += static_cast<std::uint32_t>(n);
    idx_ += n;
  }
  void skip_whitespace();
  // Moves past the text of a "--" comment (the cursor after its dashes) and gives that text;
  // `end` becomes the position just after it.
  std::string_view skip_line_comment(Position& end);
  // Whether a comment read goes to the token: all of them, or only pragmas.
  bool keeps(std::string_view comment_text) const;
  Result<Comment, TokenError> read_block_comment(Position slash);

  Step read_token();
  Step read_word();
  Step read_number();
  Step read_delimiter(std::uint8_t first);
  Step read_tick_or_character();
  Result<std::optional<BaseSpecifier>, TokenError> read_base_specifier();
  Step read_bit_string(std::optional<std::uint32_t> length, BaseSpecifier base);
  std::optional<TokenError> read_quoted(std::uint8_t delimiter);
  struct Digits;
  Digits read_digits(std::uint64_t base, bool decimal);
  std::optional<TokenError> digits_error(const Digits& digits) const;
  Result<std::int32_t, TokenError> read_exponent(Latin1String& text);
  // An exponent when "e" or "E" follows (its letter and digits go to `text`), else 0.
  Result<std::int32_t, TokenError> read_optional_exponent(Latin1String& text);
  Step read_real();
  // The integer literal of a digit run read in decimal mode.
  Step decimal_integer(Digits digits);
  // Whether the ":" at the cursor opens a based literal (a digit or letter follows it).
  bool is_based_digit_after_colon() const;

  std::shared_ptr<SymbolTable> symbols_;
  Source source_;
  std::shared_ptr<TokenStore> store_ = std::make_shared<TokenStore>();
  const Contents* contents_;
  ContentReader reader_;
  // Line and column are not neighbours on purpose: the compiler would read them as one
  // 8-byte word right after a 4-byte store to the column, which stalls the store buffer.
  std::uint32_t column_ = 0;  // UTF-16 units
  std::size_t idx_ = 0;       // bytes into line_
  std::string_view line_;     // the line that line_no_ names; empty past the last line
  std::uint32_t line_no_ = 0;
  std::string scratch_;
  Value value_ = NoValue{};
  // The table's own record of the identifier just read (the token points at it).
  const Symbol* symbol_ = nullptr;
  std::optional<std::vector<Comment>> final_comments_;
  // Comments and passed-over text waiting for the next token that is kept.
  std::vector<Comment> carried_;
  ReaderState token_start_;
  std::optional<Kind> previous_kind_;
  // The quote of the bit-string literal being read: '"', or its replacement '%'.
  std::uint8_t bit_string_delimiter_ = '"';
  bool keep_comments_ = true;
  // The blanks after the last token that its trailing-comment check passed over: the rest of
  // a tool directive's line begins with them.
  std::uint32_t unread_blanks_ = 0;
  Utf8ToLatin1Error bad_char_;
};

}  // namespace zevrik

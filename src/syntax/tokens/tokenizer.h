/// @file tokenizer.h
/// @brief Splits the text of one source into tokens, one per call, with their comments; goes
/// on after every lexical error.
#pragma once

#include <array>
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

/// The tokenizer of one source. It reads the contents' text in place, so the caller must
/// keep the contents alive (under the source's read lock) while it is used.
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
  /// Reads tokens onto the end of `tokens` for as long as `pop_outside_into` would hand each
  /// over unchanged: read without error, without comments, and of a kind `stops` does not
  /// mark. The first other one (a token, an error or the end) is given as `pop_outside_into`
  /// gives it. The token loop of a file spends most of its time here.
  std::optional<Diagnostic> pop_batch_into(TokenList& tokens, std::optional<Token>& out,
                                           const std::array<bool, kKindCount>& stops);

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
  // What a reading step returns instead of a kind when it failed: the error is in error_.
  static constexpr Kind kFailed = static_cast<Kind>(0xFF);

  Kind fail(TokenError&& err) {
    error_.emplace(std::move(err));
    return kFailed;
  }
  template <typename V>
  Kind valued(Kind kind, V&& value) {
    value_.emplace<std::decay_t<V>>(std::forward<V>(value));
    return kind;
  }

  // The cursor: one pointer into the contents' text, whose lines lie one after another in
  // one buffer. The column is counted from the line's start in bytes, less what the
  // characters beyond ASCII passed on this line take beyond their UTF-16 units (`skew`).
  struct Cursor {
    const char* at;
    const char* line_start;
    std::uint32_t line;
    std::uint32_t skew;
  };
  Cursor cursor() const { return Cursor{p_, line_start_, line_no_, skew_}; }
  void set_cursor(const Cursor& c) {
    p_ = c.at;
    line_start_ = c.line_start;
    line_no_ = c.line;
    skew_ = c.skew;
  }
  std::uint32_t column() const { return static_cast<std::uint32_t>(p_ - line_start_) - skew_; }
  Position pos() const { return Position{line_no_, column()}; }
  // After the cursor has moved past a line feed.
  void new_line() {
    ++line_no_;
    line_start_ = p_;
    skew_ = 0;
  }
  // Moves over the bytes up to `to`, line feeds and characters beyond ASCII included.
  void move_to(const char* to);

  [[gnu::always_inline]] int peek() {
    if (p_ == end_) return kEnd;
    const auto b = static_cast<std::uint8_t>(*p_);
    return b < 0x80 ? b : peek_slow();
  }
  [[gnu::always_inline]] int pop_char() {
    if (p_ == end_) return kEnd;
    const auto b = static_cast<std::uint8_t>(*p_);
    if (b >= 0x80) return pop_slow();
    ++p_;
    if (b == '\n') new_line();
    return b;
  }
  int peek_slow();
  int pop_slow();

  // What one reading step found; the error of a failed one is in error_.
  enum class Popped : std::uint8_t { Token, End, Error };
  Popped failed(TokenError&& err) {
    error_.emplace(std::move(err));
    return Popped::Error;
  }
  TokenError take_error() {
    TokenError err = std::move(*error_);
    error_.reset();
    return err;
  }
  // Reads the next token into `out`, every field written. Out of line: the batch loop reads
  // most tokens itself and calls it for the rest.
  Popped pop_token(Token& out);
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

  void skip_whitespace();
  // Moves past the text of a "--" comment (the cursor after its dashes) and gives that text;
  // `end` becomes the position just after it.
  std::string_view skip_line_comment(Position& end);
  // Whether a comment read goes to the token: all of them, or only pragmas.
  bool keeps(std::string_view comment_text) const;
  Result<Comment, TokenError> read_block_comment(Position slash);

  Kind read_token();
  Kind read_word();
  Kind read_number();
  Kind read_number_in_full();
  Kind read_delimiter(std::uint8_t first);
  Kind read_tick_or_character();
  Result<std::optional<BaseSpecifier>, TokenError> read_base_specifier();
  Kind read_bit_string(std::optional<std::uint32_t> length, BaseSpecifier base);
  std::optional<TokenError> read_quoted(std::uint8_t delimiter);
  struct Digits;
  Digits read_digits(std::uint64_t base, bool decimal);
  std::optional<TokenError> digits_error(const Digits& digits) const;
  Result<std::int32_t, TokenError> read_exponent(Latin1String& text);
  // An exponent when "e" or "E" follows (its letter and digits go to `text`), else 0.
  Result<std::int32_t, TokenError> read_optional_exponent(Latin1String& text);
  Kind read_real();
  // The integer literal of a digit run read in decimal mode.
  Kind decimal_integer(Digits digits);
  // Whether the ":" at the cursor opens a based literal (a digit or letter follows it).
  bool is_based_digit_after_colon() const;

  std::shared_ptr<SymbolTable> symbols_;
  // This thread's front of the table; a tokenizer is used on the thread that made it.
  std::shared_ptr<SymbolCache> cache_;
  Source source_;
  std::shared_ptr<TokenStore> store_ = std::make_shared<TokenStore>();
  const Contents* contents_;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  const char* line_start_ = nullptr;
  std::uint32_t line_no_ = 0;
  std::uint32_t skew_ = 0;
  std::string scratch_;
  Value value_ = NoValue{};
  std::optional<TokenError> error_;
  // The table's own record of the identifier just read (the token points at it).
  const Symbol* symbol_ = nullptr;
  std::optional<std::vector<Comment>> final_comments_;
  // How many tokens pop_batch_into makes room for at a time.
  static constexpr std::size_t kBatch = 256;
  // Comments and passed-over text waiting for the next token that is kept.
  std::vector<Comment> carried_;
  // Where the current token began: its first byte, the skew there, and its position.
  const char* token_start_at_ = nullptr;
  std::uint32_t token_start_skew_ = 0;
  Position token_start_pos_;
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

/// @file token.h
/// @brief Tokens: kind, value, position and attached comments; literal value types; the
/// "Expected ..." diagnostics; token equality and the debug text.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "data/diagnostic.h"
#include "data/latin_1.h"
#include "data/result.h"
#include "data/source.h"
#include "data/symbol.h"
#include "syntax/tokens/kind.h"
#include "syntax/tokens/operator.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

/// A comment kept with the token it belongs to, so the formatter can write it back.
struct Comment {
  /// The text without its markers, as UTF-8 ("--" up to the line end; "/*" to "*/").
  std::string value;
  /// From the first marker character to the end of the text or just after "*/".
  Range range;
  /// True for a block comment.
  bool multi_line = false;
  /// True for source text that the tokenizer passed over (a region switched off by pragmas, a
  /// tool directive): `value` is that text exactly as it stands, markers and line ends included,
  /// so that writing the file back keeps it.
  bool verbatim = false;

  friend bool operator==(const Comment&, const Comment&) = default;
};

/// The comments around one token: all before it since the previous token (minus that one's
/// trailing comment), and a "--" comment after it on its own line.
struct TokenComments {
  std::vector<Comment> leading;
  std::optional<Comment> trailing;

  friend bool operator==(const TokenComments&, const TokenComments&) = default;
};

/// The base specifier of a bit-string literal.
enum class BaseSpecifier : std::uint8_t { B, O, X, UB, UO, UX, SB, SO, SX, D };

/// Debug name of a base specifier ("UX").
std::string_view base_specifier_name(BaseSpecifier base);

/// The value of a bit-string literal.
struct BitString {
  /// The decimal length prefix, when written (only its low 32 bits are kept).
  std::optional<std::uint32_t> length;
  BaseSpecifier base = BaseSpecifier::B;
  /// The characters between the quotes, unchanged (a doubled quote stored once).
  Latin1String value;

  friend bool operator==(const BitString&, const BitString&) = default;
};

/// An integer or real literal's number.
struct AbstractLiteral {
  struct Integer {
    std::uint64_t value = 0;
  };
  struct Real {
    double value = 0.0;
  };
  std::variant<Integer, Real> number;

  static AbstractLiteral integer(std::uint64_t v) { return AbstractLiteral{Integer{v}}; }
  static AbstractLiteral real(double v) { return AbstractLiteral{Real{v}}; }
  bool is_integer() const { return std::holds_alternative<Integer>(number); }
  bool is_real() const { return std::holds_alternative<Real>(number); }

  /// Equal when the same variant with the same number; reals compare by their bits, so a
  /// literal whose exponent overflowed (NaN, infinity) still equals itself.
  friend bool operator==(const AbstractLiteral& a, const AbstractLiteral& b);
};

/// The payload of a token. Each alternative is named after the variant it stands for.
struct IdentifierValue {
  Symbol symbol;
};
struct StringValue {
  Latin1String text;
  /// Written between percent signs, VHDL-1993's replacement for the quotes; the formatter
  /// writes it back so.
  bool percent = false;
};
struct BitStringValue {
  /// The literal as written, from its length or base through the closing quote.
  Latin1String text;
  BitString bit_string;
};
struct AbstractLiteralValue {
  /// The literal as written (reals: lower-cased digits, point and exponent).
  Latin1String text;
  AbstractLiteral literal;
};
struct CharacterValue {
  std::uint8_t byte = 0;
};
struct TextValue {
  Latin1String text;
};
struct NoValue {};

using Value =
    std::variant<IdentifierValue, StringValue, BitStringValue, AbstractLiteralValue, CharacterValue, TextValue, NoValue>;

/// The position of an alternative in `Value`.
template <typename V>
constexpr std::uint8_t value_index_of() {
  if constexpr (std::is_same_v<V, IdentifierValue>) return 0;
  else if constexpr (std::is_same_v<V, StringValue>) return 1;
  else if constexpr (std::is_same_v<V, BitStringValue>) return 2;
  else if constexpr (std::is_same_v<V, AbstractLiteralValue>) return 3;
  else if constexpr (std::is_same_v<V, CharacterValue>) return 4;
  else if constexpr (std::is_same_v<V, TextValue>) return 5;
  else return 6;
}

/// Value equality as tokens compare them: symbols by id, texts by bytes, literals by text
/// and number.
bool value_eq(const Value& a, const Value& b);

/// What the store keeps for a token with comments: the comments, and the value the token
/// would otherwise point at.
struct TokenExtra {
  const void* value = nullptr;
  TokenComments comments;
};

/// One token: 24 bytes, trivially copyable. What a token does not hold inline (a literal's
/// value, its comments) lives in the `TokenStore` of its file, and its source is the file's;
/// tokens point into the store, so they are valid while that store lives.
struct Token {
  Kind kind = Kind::SemiColon;
  /// Which `Value` alternative the token carries (6: none).
  std::uint8_t value_index = value_index_of<NoValue>();
  /// Set when `payload` is the token's `TokenExtra`: a token with comments.
  bool has_extra = false;
  /// The lines the token spans beyond its first (none of the language's tokens spans any).
  std::uint8_t extra_lines = 0;
  /// The first line and the characters from the first to just after the last.
  std::uint32_t line = 0;
  std::uint32_t start_character = 0;
  std::uint32_t end_character = 0;
  /// The interned `Symbol` of an identifier, else the stored alternative of `Value` that
  /// `value_index` names, or null for none; behind a `TokenExtra` when `has_extra`.
  const void* payload = nullptr;

  /// From the token's first character to just after its last.
  Range range() const {
    return Range{Position{line, start_character}, Position{line + extra_lines, end_character}};
  }
  void set_range(Range range);

  /// Whether the token has comments (their text is in the store).
  bool has_comments() const { return has_extra; }

  /// The stored value the token carries, past its comments.
  const void* value_payload() const {
    return has_extra ? static_cast<const TokenExtra*>(payload)->value : payload;
  }

  /// The symbol of an identifier token, or null.
  const Symbol* symbol() const {
    return value_index == value_index_of<IdentifierValue>() ? static_cast<const Symbol*>(value_payload()) : nullptr;
  }
  /// The payload when the token carries this alternative (not `IdentifierValue`: see `symbol`).
  template <typename V>
  const V* get_if() const {
    static_assert(!std::is_same_v<V, IdentifierValue>, "identifiers hold a symbol: use symbol()");
    if (value_index != value_index_of<V>()) return nullptr;
    return static_cast<const V*>(value_payload());
  }
  /// A copy of the value as a `Value` (tests and debug text).
  Value value() const;

  /// Kind and value equal; position and comments do not count (the format round trip).
  bool eq(const Token& other) const;

  /// The token's position in its file.
  SrcPos pos(const Source& source) const { return SrcPos(source, range()); }

  /// "Expected {kinds}" at the token's position in `source`.
  Diagnostic kinds_error(const Source& source, std::span<const Kind> kinds) const;
  Diagnostic kinds_error(const Source& source, std::initializer_list<Kind> kinds) const {
    return kinds_error(source, std::span<const Kind>(kinds.begin(), kinds.size()));
  }

  /// The identifier of an `Identifier` token, with its token id; else "Expected '{identifier}'".
  Result<Ident, Diagnostic> to_identifier_value(const Source& source, TokenId id) const;

  /// The operator named by a string literal used as a designator ("and", "+"); else
  /// "Expected '{string}'" or "Invalid operator symbol".
  Result<WithToken<Operator>, Diagnostic> to_operator_symbol(const Source& source, TokenId id) const;

  /// The one-line debug text: "Token { kind: SemiColon, value: None, ... }".
  std::string debug(const Source& source, const TokenComments* comments) const;
  /// The multi-line debug text, one field per indented line.
  std::string debug_pretty(const Source& source, const TokenComments* comments) const;
};
static_assert(sizeof(Token) == 24, "tokens are kept compact: the parser and the analysis read each many times");
static_assert(std::is_trivially_copyable_v<Token>);

/// An allocator that leaves the elements of a growing list as they were allocated, for lists
/// of plain records whose writer fills every element before anything reads it: growing such
/// a list (`resize`) then writes nothing. Any other construction is the usual one.
template <typename T>
struct FilledLaterAllocator : std::allocator<T> {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = FilledLaterAllocator<U>;
  };
  FilledLaterAllocator() = default;
  template <typename U>
  FilledLaterAllocator(const FilledLaterAllocator<U>&) noexcept {}

  template <typename U>
  void construct(U*) noexcept {
    // An aggregate that is trivially copyable and destructible begins its life in the storage
    // that holds it: there is nothing to run.
    static_assert(std::is_aggregate_v<U> && std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

/// The tokens of a file, in order.
using TokenList = std::vector<Token, FilledLaterAllocator<Token>>;

/// The values and comments of one file's tokens, at addresses that never change, so tokens
/// can point at them. One store per file; tokens made through it are valid while it lives.
class TokenStore {
 public:
  TokenStore() = default;
  TokenStore(const TokenStore&) = delete;
  TokenStore& operator=(const TokenStore&) = delete;

  /// A token of this kind and value; an identifier's symbol must be a symbol table's own
  /// record (`SymbolTable::find`), or it is copied into the store.
  Token make(Kind kind, Value&& value, Range range, std::optional<TokenComments> comments = std::nullopt);
  /// An identifier token over a symbol table's record (the tokenizer's fast path).
  static Token identifier(const Symbol* record, Range range) {
    Token token;
    token.kind = Kind::Identifier;
    token.value_index = value_index_of<IdentifierValue>();
    token.set_range(range);
    token.payload = record;
    return token;
  }
  /// Keeps a literal's value for a token to point at (the tokenizer's fast path, which
  /// writes its tokens itself).
  const AbstractLiteralValue* keep(AbstractLiteralValue&& value) { return &literals_.emplace_back(std::move(value)); }
  const StringValue* keep(StringValue&& value) { return &strings_.emplace_back(std::move(value)); }
  const BitStringValue* keep(BitStringValue&& value) { return &bit_strings_.emplace_back(std::move(value)); }
  /// The value a character literal's token points at: one shared value per byte.
  static const CharacterValue* character(std::uint8_t byte);
  /// Gives the token these comments.
  void attach(Token& token, TokenComments&& comments);
  /// The comments of a token made through this store, or null.
  const TokenComments* comments(const Token& token) const {
    return token.has_extra ? &static_cast<const TokenExtra*>(token.payload)->comments : nullptr;
  }
  /// The comments of a token made through this store, to change them, or null.
  TokenComments* comments_mut(const Token& token) {
    // The extra record is this store's own, made mutable.
    return token.has_extra ? &const_cast<TokenExtra*>(static_cast<const TokenExtra*>(token.payload))->comments
                           : nullptr;
  }
  /// The token's comments, made empty first when it has none.
  TokenComments& ensure_comments(Token& token);
  /// Takes the token's comments away; their room is reused when they were the last attached.
  void drop_comments(Token& token);

 private:
  // One store per alternative: a number takes the room of a number, not of the largest value.
  std::deque<StringValue> strings_;
  std::deque<BitStringValue> bit_strings_;
  std::deque<AbstractLiteralValue> literals_;
  std::deque<TextValue> texts_;
  std::deque<Symbol> symbols_;
  std::deque<TokenExtra> extras_;
};

/// A syntax error "Expected {kinds}" at the given position (taken over).
Diagnostic kinds_error(SrcPos pos, std::span<const Kind> kinds);
inline Diagnostic kinds_error(SrcPos pos, std::initializer_list<Kind> kinds) {
  return kinds_error(std::move(pos), std::span<const Kind>(kinds.begin(), kinds.size()));
}

/// A diagnostic at the token's position in `source`, with no related notes.
Diagnostic diagnostic_at(const Source& source, const Token& token, std::string message, ErrorCode code);

/// The shortest text that reads back as the same double, with at least one decimal
/// ("1.0") and exponent form at magnitudes of 1e16 and more or below 1e-4 ("1e16").
std::string debug_real(double value);

/// Debug texts of the parts of a token, compact or multi-line.
std::string debug_value(const Value& value, bool pretty);
std::string debug_comments(const TokenComments* comments, bool pretty);
std::string debug_src_pos(const SrcPos& pos, bool pretty);

}  // namespace zevrik

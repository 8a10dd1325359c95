/// @file token.h
/// @brief Tokens: kind, value, position and attached comments; literal value types; the
/// "Expected ..." diagnostics; token equality and the debug text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ast/operator.h"
#include "ast/token_span.h"
#include "data/diagnostic.h"
#include "data/latin_1.h"
#include "data/result.h"
#include "data/source.h"
#include "data/symbol.h"
#include "syntax/tokens/kind.h"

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

/// Value equality as tokens compare them: symbols by id, texts by bytes, literals by text
/// and number.
bool value_eq(const Value& a, const Value& b);

/// One token. Copying deep-copies the comments; the source is shared.
struct Token {
  Kind kind = Kind::SemiColon;
  Value value = NoValue{};
  SrcPos pos;
  std::unique_ptr<TokenComments> comments;

  Token(Kind kind, Value&& value, SrcPos pos, std::unique_ptr<TokenComments> comments = nullptr)
      : kind(kind), value(std::move(value)), pos(std::move(pos)), comments(std::move(comments)) {}
  Token(Kind kind, const Value& value, SrcPos pos, std::unique_ptr<TokenComments> comments = nullptr)
      : kind(kind), value(value), pos(std::move(pos)), comments(std::move(comments)) {}
  Token(const Token& other);
  Token& operator=(const Token& other);
  Token(Token&&) noexcept = default;
  Token& operator=(Token&&) noexcept = default;

  /// Kind and value equal; position and comments do not count (the format round trip).
  bool eq(const Token& other) const { return kind == other.kind && value_eq(value, other.value); }

  /// "Expected {kinds}" at a copy of this token's position.
  Diagnostic kinds_error(std::span<const Kind> kinds) const;
  Diagnostic kinds_error(std::initializer_list<Kind> kinds) const {
    return kinds_error(std::span<const Kind>(kinds.begin(), kinds.size()));
  }

  /// The identifier of an `Identifier` token, with its token id; else "Expected '{identifier}'".
  Result<Ident, Diagnostic> to_identifier_value(TokenId id) const;

  /// The operator named by a string literal used as a designator ("and", "+"); else
  /// "Expected '{string}'" or "Invalid operator symbol".
  Result<WithToken<Operator>, Diagnostic> to_operator_symbol(TokenId id) const;

  /// The symbol of an identifier token, or null.
  const Symbol* symbol() const {
    const auto* v = std::get_if<IdentifierValue>(&value);
    return v ? &v->symbol : nullptr;
  }

  /// The one-line debug text: "Token { kind: SemiColon, value: None, ... }".
  std::string debug() const;
  /// The multi-line debug text, one field per indented line.
  std::string debug_pretty() const;
};

/// A syntax error "Expected {kinds}" at the given position (taken over).
Diagnostic kinds_error(SrcPos pos, std::span<const Kind> kinds);
inline Diagnostic kinds_error(SrcPos pos, std::initializer_list<Kind> kinds) {
  return kinds_error(std::move(pos), std::span<const Kind>(kinds.begin(), kinds.size()));
}

/// A diagnostic at a copy of the token's position, with no related notes.
Diagnostic diagnostic_at(const Token& token, std::string message, ErrorCode code);

/// The shortest text that reads back as the same double, with at least one decimal
/// ("1.0") and exponent form at magnitudes of 1e16 and more or below 1e-4 ("1e16").
std::string debug_real(double value);

/// Debug texts of the parts of a token, compact or multi-line.
std::string debug_value(const Value& value, bool pretty);
std::string debug_comments(const TokenComments* comments, bool pretty);
std::string debug_src_pos(const SrcPos& pos, bool pretty);

}  // namespace zevrik

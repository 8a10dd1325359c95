/// @file tokenizer.cpp
/// @brief The lexical rules of VHDL: comments, identifiers, literals and delimiters.
#include "syntax/tokens/tokenizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/internal_error.h"
#include "syntax/tokens/ignored_regions.h"

namespace zevrik {
namespace {

constexpr bool is_ascii_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr int ascii_lower(int c) { return (c >= 'A' && c <= 'Z') ? c + 0x20 : c; }

// Identifier characters after the first letter.
constexpr auto kWordChar = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = is_ascii_letter(c) || is_digit(c) || c == '_';
  return table;
}();

// The end of the run of identifier characters from `q` on, at most `end`.
[[gnu::always_inline]] inline const char* word_end(const char* q, const char* end) {
#if defined(__SSE2__)
  // Sixteen bytes at a time: letters (either case), digits and underscores. Bytes from 0x80
  // up are negative as signed bytes, so they fall outside every range.
  while (end - q >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    const __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
    const __m128i digit =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
    const __m128i underscore = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_'));
    const auto word = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), underscore)));
    if (word != 0xFFFF) return q + std::countr_one(word);
    q += 16;
  }
#endif
  while (q != end && kWordChar[static_cast<std::uint8_t>(*q)]) ++q;
  return q;
}

// A word read from its first letter: where it ends, and its head for the symbol cache.
struct ScannedWord {
  const char* end;
  SymbolCache::Head head;
};

#if defined(__SSE2__)
// Entry n keeps the first n of sixteen bytes.
alignas(16) constexpr auto kPrefixMasks = [] {
  std::array<std::array<std::uint8_t, 16>, 17> masks{};
  for (std::size_t n = 0; n <= 16; ++n) {
    for (std::size_t i = 0; i < n; ++i) masks[n][i] = 0xFF;
  }
  return masks;
}();
#endif

// The word that starts at the letter `first`, at most `end`. Most words are shorter than
// sixteen bytes: one load finds both their end and their head.
[[gnu::always_inline]] inline ScannedWord scan_word(const char* first, const char* end) {
#if defined(__SSE2__)
  if (end - first >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    // Letters and digits by signed compares: the bias moves each range to the bottom of the
    // signed bytes, where every other byte (those from 0x80 up included) lies above it.
    const __m128i letter = _mm_cmplt_epi8(_mm_add_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8(0x80 - 'a')),
                                          _mm_set1_epi8(static_cast<char>(0x80 + 26)));
    const __m128i digit = _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(0x80 - '0')),
                                         _mm_set1_epi8(static_cast<char>(0x80 + 10)));
    const __m128i underscore = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_'));
    const auto word = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), underscore)));
    const auto n = static_cast<std::size_t>(std::countr_one(word));
    const __m128i key =
        _mm_and_si128(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(kPrefixMasks[n].data())));
    const SymbolCache::Head head{static_cast<std::uint64_t>(_mm_cvtsi128_si64(key)),
                                 static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(key, 8)))};
    return ScannedWord{n < 16 ? first + n : word_end(first + 16, end), head};
  }
#endif
  const char* const q = word_end(first + 1, end);
  return ScannedWord{q, SymbolCache::head_of(first, static_cast<std::size_t>(q - first), end)};
}

// The end of the run of spaces and tabs from `q` on, at most `end`.
[[gnu::always_inline]] inline const char* blank_end(const char* q, const char* end) {
  // Most tokens follow a delimiter or the blanks passed over after the previous token, and
  // most blanks between tokens are one space.
  const auto not_blank = [](char c) { return static_cast<std::uint8_t>(c) > ' ' || (c != ' ' && c != '\t'); };
  if (q == end || not_blank(*q)) return q;
  ++q;
  if (q == end || not_blank(*q)) return q;
#if defined(__SSE2__)
  // Indentation comes in long runs: sixteen bytes at a time.
  while (end - q >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i blank =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(blank));
    if (mask != 0xFFFF) return q + std::countr_one(mask);
    q += 16;
  }
#endif
  while (q != end && (*q == ' ' || *q == '\t')) ++q;
  return q;
}

// The end of the run of plain ASCII bytes from `q` on, at most `end`, that a literal closed by
// `delimiter` copies as they stand: it stops at the delimiter, a line feed or a byte from 0x80 up.
[[gnu::always_inline]] inline const char* literal_run_end(const char* q, const char* end, std::uint8_t delimiter) {
#if defined(__SSE2__)
  // Report texts run long: sixteen bytes at a time.
  const __m128i closing = _mm_set1_epi8(static_cast<char>(delimiter));
  while (end - q >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, closing), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                                      _mm_cmplt_epi8(bytes, _mm_setzero_si128()));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
    if (mask != 0) return q + std::countr_zero(mask);
    q += 16;
  }
#endif
  while (q != end) {
    const auto b = static_cast<std::uint8_t>(*q);
    if (b == delimiter || b == '\n' || b >= 0x80) break;
    ++q;
  }
  return q;
}

// Where the "--" comment at `dashes` ends (its line feed, or `end`) when a run that keeps only
// pragmas drops it; null when it may be a pragma, which the full reader then reads.
[[gnu::always_inline]] inline const char* dropped_comment_end(const char* dashes, const char* end) {
  const char* const text = dashes + 2;
  const auto* feed = static_cast<const char*>(std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
  const char* const stop = feed == nullptr ? end : feed;
  if (may_hold_pragma(std::string_view(text, static_cast<std::size_t>(stop - text)))) return nullptr;
  return stop;
}

// The kind of each character that is a whole delimiter by itself, whatever follows it, or
// kNotSingle. ("-" starts a comment only when doubled, which is seen before a token is read.)
constexpr Kind kNotSingle = static_cast<Kind>(0xFF);
constexpr auto kSingleDelimiter = [] {
  std::array<Kind, 256> table{};
  table.fill(kNotSingle);
  table['('] = Kind::LeftPar;
  table[')'] = Kind::RightPar;
  table['['] = Kind::LeftSquare;
  table[']'] = Kind::RightSquare;
  table[';'] = Kind::SemiColon;
  table[','] = Kind::Comma;
  table['.'] = Kind::Dot;
  table['&'] = Kind::Concat;
  table['@'] = Kind::CommAt;
  table['^'] = Kind::Circ;
  table['+'] = Kind::Plus;
  table['-'] = Kind::Minus;
  table['|'] = Kind::Bar;
  table['`'] = Kind::GraveAccent;
  table['{'] = Kind::LeftBrace;
  table['}'] = Kind::RightBrace;
  return table;
}();

// Whether the word at `first` (a letter) may be the base specifier of a bit-string literal: a
// quote (or a character beyond ASCII, which its reading must report) stands where the base
// specifier's quote may stand. Only then is it read as one.
[[gnu::always_inline]] inline bool may_start_bit_string(const char* first, const char* end) {
  const auto left = static_cast<std::size_t>(end - first);
  auto may_quote = [&](std::size_t i) {
    if (i >= left) return false;
    const auto c = static_cast<std::uint8_t>(first[i]);
    return c == '"' || c == '%' || c >= 0x80;
  };
  switch (ascii_lower(static_cast<std::uint8_t>(first[0]))) {
    case 'b': case 'o': case 'x': case 'd': return may_quote(1);
    case 's': case 'u': {
      if (left < 2) return false;
      const auto second = static_cast<std::uint8_t>(first[1]);
      if (second >= 0x80) return true;
      const int base = ascii_lower(second);
      return (base == 'b' || base == 'o' || base == 'x') && may_quote(2);
    }
    default: return false;
  }
}

// What a token's first character starts, for the batch loop: a word, a delimiter that the
// character alone makes, one that the next character may lengthen (or, for "-" and "/",
// turn into a comment), a number, a string, a tick or character literal, or anything else,
// which the full reader takes.
enum class Lead : std::uint8_t { Other, Word, Single, Pair, Literal, Tick };
constexpr auto kLead = [] {
  std::array<Lead, 256> table{};
  for (int c = 0; c < 256; ++c) {
    if (is_ascii_letter(c)) table[c] = Lead::Word;
    else if (is_digit(c)) table[c] = Lead::Literal;
    else if (kSingleDelimiter[c] != kNotSingle) table[c] = Lead::Single;
  }
  for (const char c : {'-', '/', ':', '=', '<', '>', '*'}) table[static_cast<std::uint8_t>(c)] = Lead::Pair;
  table['"'] = Lead::Literal;
  table['\''] = Lead::Tick;
  return table;
}();

// The characters that end a decimal integer without making it another literal: all but the
// word characters, "#" and ":" of based literals, the point of reals, and those beyond ASCII.
constexpr auto kEndsDecimal = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x80; ++c) table[c] = !kWordChar[c] && c != '#' && c != ':' && c != '.';
  return table;
}();

// Characters of the run that a real literal is read from (lower-cased): digits, ".", "_"
// and the hexadecimal letters but "e", which starts the exponent.
constexpr bool is_real_char(int lower) {
  return is_digit(lower) || lower == '.' || lower == '_' || (lower >= 'a' && lower <= 'd') || lower == 'f';
}

// After a name, "'" is the tick of an attribute or a qualified expression. After a character
// literal too: no literal follows another, but '1''a is the attribute a of '1'.
constexpr bool tick_follows(std::optional<Kind> before) {
  return before && (*before == Kind::Identifier || *before == Kind::RightPar || *before == Kind::RightSquare ||
                    *before == Kind::All || *before == Kind::Character);
}

// A run of decimal digits and its value, exact when the run is at most nineteen digits long
// (which always fit in 64 bits).
struct DecimalRun {
  const char* end;
  std::uint64_t value;
};
[[gnu::always_inline]] inline DecimalRun decimal_run(const char* first, const char* end) {
  std::uint64_t value = 0;
  const char* q = first;
  while (q != end && is_digit(static_cast<std::uint8_t>(*q))) {
    value = value * 10 + static_cast<std::uint64_t>(*q - '0');
    ++q;
  }
  return DecimalRun{q, value};
}

// Whether a run of at most nineteen digits ending at `q` is a whole decimal integer.
[[gnu::always_inline]] inline bool is_plain_integer(const char* first, const char* q, const char* end) {
  return q - first <= 19 && (q == end || kEndsDecimal[static_cast<std::uint8_t>(*q)]);
}

// The ASCII characters that end a real literal's digits with neither more of its run nor an
// exponent.
constexpr auto kEndsReal = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x80; ++c) table[c] = !is_real_char(ascii_lower(c)) && ascii_lower(c) != 'e';
  return table;
}();

// The base of a bit-string literal whose specifier (one or two letters, which
// `may_start_bit_string` has seen) is followed by a quote, and the specifier's length; a
// length of 0 when the quote is a percent sign or may lie above U+00FF, which the full reader
// takes.
struct BaseAndLength {
  BaseSpecifier base;
  std::size_t length;
};
[[gnu::always_inline]] inline BaseAndLength plain_base_specifier(const char* first) {
  const int lead = ascii_lower(static_cast<std::uint8_t>(first[0]));
  const auto of = [](int letter, BaseSpecifier b, BaseSpecifier o, BaseSpecifier x) {
    return letter == 'b' ? b : letter == 'o' ? o : x;
  };
  if (lead == 'b' || lead == 'o' || lead == 'x' || lead == 'd') {
    if (first[1] != '"') return BaseAndLength{BaseSpecifier::B, 0};
    const BaseSpecifier base = lead == 'd' ? BaseSpecifier::D : of(lead, BaseSpecifier::B, BaseSpecifier::O, BaseSpecifier::X);
    return BaseAndLength{base, 1};
  }
  // "s" or "u" and then "b", "o" or "x", or a character beyond ASCII.
  const auto second = static_cast<std::uint8_t>(first[1]);
  if (second >= 0x80 || first[2] != '"') return BaseAndLength{BaseSpecifier::B, 0};
  const BaseSpecifier base = lead == 's' ? of(ascii_lower(second), BaseSpecifier::SB, BaseSpecifier::SO, BaseSpecifier::SX)
                                         : of(ascii_lower(second), BaseSpecifier::UB, BaseSpecifier::UO, BaseSpecifier::UX);
  return BaseAndLength{base, 2};
}

// The closing quote of a string or bit-string literal whose text starts at `text`, when the
// text is plain ASCII on one line with no doubled quote in it; else null.
[[gnu::always_inline]] inline const char* plain_closing_quote(const char* text, const char* end) {
  const char* const q = literal_run_end(text, end, '"');
  if (q == end || *q != '"' || (q + 1 != end && q[1] == '"')) return nullptr;
  return q;
}

// The number at the digit `first` when it is a decimal integer of up to nineteen digits or a
// real of digits, a point and digits that is not out of range: where it ends and its value.
// A null end when the number is read in full.
struct PlainNumber {
  const char* end = nullptr;
  AbstractLiteral value = AbstractLiteral::integer(0);
};
PlainNumber plain_number(const char* first, const char* end) {
  const DecimalRun run = decimal_run(first, end);
  const char* const q = run.end;
  if (is_plain_integer(first, q, end)) return PlainNumber{q, AbstractLiteral::integer(run.value)};
  if (q == end || *q != '.') return {};
  const char* r = q + 1;
  while (r != end && is_digit(static_cast<std::uint8_t>(*r))) ++r;
  if (r == q + 1 || (r != end && !kEndsReal[static_cast<std::uint8_t>(*r)])) return {};
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(first, r, value, std::chars_format::fixed);
  if (ec != std::errc() || ptr != r) return {};
  return PlainNumber{r, AbstractLiteral::real(value)};
}

// The value each kind of token that the batch loop reads carries.
constexpr auto kValueIndexByKind = [] {
  std::array<std::uint8_t, kKindCount> table{};
  table.fill(value_index_of<NoValue>());
  table[static_cast<std::size_t>(Kind::Identifier)] = value_index_of<IdentifierValue>();
  table[static_cast<std::size_t>(Kind::AbstractLiteral)] = value_index_of<AbstractLiteralValue>();
  table[static_cast<std::size_t>(Kind::StringLiteral)] = value_index_of<StringValue>();
  table[static_cast<std::size_t>(Kind::BitString)] = value_index_of<BitStringValue>();
  table[static_cast<std::size_t>(Kind::Character)] = value_index_of<CharacterValue>();
  return table;
}();

// A literal the batch loop writes itself: where it ends (null when the full reader must take
// it), its kind and its stored value.
struct PlainLiteral {
  const char* end = nullptr;
  Kind kind = Kind::AbstractLiteral;
  const void* payload = nullptr;
};

// The literal at `first` (a digit, a quote, or the base specifier of a bit string) when it has
// a common form: a decimal integer of up to nineteen digits (which always fit in 64 bits), a
// real of digits, a point and digits, or a string or bit string on one line of plain ASCII
// without a doubled quote. It must also be followed, past blanks, by neither a "-" nor a
// character beyond ASCII, the two that may make the batch loop hand a token to the full
// reader, so a value stored here always belongs to a token. Out of line: the loop keeps its
// registers for words and delimiters.
[[gnu::noinline]] PlainLiteral read_plain_literal(TokenStore& store, const char* first, const char* end) {
  PlainLiteral literal;
  const char* last = nullptr;
  PlainNumber number;
  BaseAndLength base{BaseSpecifier::B, 0};
  const auto c = static_cast<std::uint8_t>(*first);
  if (is_digit(c)) {
    number = plain_number(first, end);
    last = number.end;
  } else if (c == '"') {
    const char* const close = plain_closing_quote(first + 1, end);
    literal.kind = Kind::StringLiteral;
    last = close == nullptr ? nullptr : close + 1;
  } else {
    base = plain_base_specifier(first);
    const char* const close = base.length == 0 ? nullptr : plain_closing_quote(first + base.length + 1, end);
    literal.kind = Kind::BitString;
    last = close == nullptr ? nullptr : close + 1;
  }
  if (last == nullptr) return literal;
  const char* const after = blank_end(last, end);
  if (after != end && (*after == '-' || static_cast<std::uint8_t>(*after) >= 0x80)) return literal;

  const std::string_view written(first, static_cast<std::size_t>(last - first));
  literal.end = last;
  if (literal.kind == Kind::StringLiteral) {
    literal.payload = store.keep(StringValue{Latin1String(written.substr(1, written.size() - 2)), false});
  } else if (literal.kind == Kind::BitString) {
    const std::string_view body = written.substr(base.length + 1, written.size() - base.length - 2);
    literal.payload =
        store.keep(BitStringValue{Latin1String(written), BitString{std::nullopt, base.base, Latin1String(body)}});
  } else {
    literal.payload = store.keep(AbstractLiteralValue{Latin1String(written), number.value});
  }
  return literal;
}

// What the bytes beyond ASCII from `from` to `to` take beyond their UTF-16 units: every
// continuation byte is one more byte than unit, and a four-byte character takes two units.
std::uint32_t skew_of(const char* from, const char* to) {
  std::uint32_t skew = 0;
  for (const char* q = from; q != to; ++q) {
    const auto b = static_cast<std::uint8_t>(*q);
    skew += (b & 0xC0) == 0x80;
    skew -= b >= 0xF0;
  }
  return skew;
}

Position shifted(Position p, std::uint32_t units) { return Position{p.line, p.character + units}; }

/// mantissa * base**exponent as a double: infinity or 0 beyond its range, never a trap.
double scale_by_base(std::uint64_t mantissa, std::uint64_t base, std::int64_t exponent) {
  if (mantissa == 0) return 0.0;
  const double m = static_cast<double>(mantissa);
  if (std::has_single_bit(base)) {
    // Powers of two scale exactly; the clamp keeps the shift an int and still over- or
    // underflows every double.
    const std::int64_t bits = exponent * std::countr_zero(base);
    return std::ldexp(m, static_cast<int>(std::clamp<std::int64_t>(bits, -100000, 100000)));
  }
  const auto b = static_cast<double>(base);
  if (exponent >= 0) return m * std::pow(b, static_cast<double>(exponent));
  // Dividing by an exact power rounds once; past the double range the product goes to 0.
  const double divisor = std::pow(b, static_cast<double>(-exponent));
  return std::isfinite(divisor) ? m / divisor : m * std::pow(b, static_cast<double>(exponent));
}

/// The value of a based real literal from its checked digits (underscores included). Digits
/// past the 64 bits of the mantissa cannot change the double: those of the integer part only
/// scale it, those of the fraction are dropped. So a literal of any length reads in one pass.
double based_real_value(std::string_view integer, std::string_view fraction, std::uint64_t base,
                        std::int32_t exponent) {
  std::uint64_t mantissa = 0;
  std::int64_t scale = exponent;
  bool full = false;
  auto take = [&](char c, bool in_fraction) {
    if (c == '_') return;
    const int lower = ascii_lower(static_cast<unsigned char>(c));
    const auto digit = static_cast<std::uint64_t>(is_digit(lower) ? lower - '0' : lower - 'a' + 10);
    if (!full && mantissa <= (UINT64_MAX - digit) / base) {
      mantissa = mantissa * base + digit;
      if (in_fraction) --scale;
      return;
    }
    full = true;
    if (!in_fraction) ++scale;
  };
  for (char c : integer) take(c, false);
  for (char c : fraction) take(c, true);
  return scale_by_base(mantissa, base, scale);
}

}  // namespace

// What the digit reader found; errors are reported by the caller in a fixed order.
struct Tokenizer::Digits {
  std::uint64_t value = 0;
  std::string text;
  bool overflow = false;
  Position start;
  Position stop;
  std::optional<std::pair<Position, std::uint8_t>> invalid;
  std::optional<std::pair<Position, std::uint8_t>> illegal;
  std::uint64_t base = 10;
  std::optional<TokenError> latin1;
};

Tokenizer::Tokenizer(std::shared_ptr<SymbolTable> symbols, Source source, const Contents& contents)
    : symbols_(std::move(symbols)),
      cache_(SymbolCache::shared_for_this_thread(symbols_)),
      source_(std::move(source)),
      contents_(&contents) {
  // The lines lie one after another in one buffer: the cursor walks it from the first line's
  // start to the last line's end.
  static constexpr char kEmpty[1] = {0};
  const std::size_t lines = contents.num_lines();
  p_ = lines == 0 ? kEmpty : contents.line(0).data();
  end_ = lines == 0 ? kEmpty : contents.line(lines - 1).data() + contents.line(lines - 1).size();
  line_start_ = p_;
  token_start_at_ = p_;
}

int Tokenizer::peek_slow() {
  const Utf8Char ch = decode_utf8(std::string_view(p_, static_cast<std::size_t>(end_ - p_)), 0);
  if (ch.code_point > 0xFF) {
    bad_char_ = Utf8ToLatin1Error{pos(), ch.code_point};
    return kBad;
  }
  return static_cast<int>(ch.code_point);
}

int Tokenizer::pop_slow() {
  const Utf8Char ch = decode_utf8(std::string_view(p_, static_cast<std::size_t>(end_ - p_)), 0);
  const Position at = pos();
  p_ += ch.length;
  skew_ += static_cast<std::uint32_t>(ch.length) - utf16_length(ch.code_point);
  if (ch.code_point > 0xFF) {
    bad_char_ = Utf8ToLatin1Error{at, ch.code_point};
    return kBad;
  }
  return static_cast<int>(ch.code_point);
}

void Tokenizer::move_to(const char* to) {
  // The last line feed passed starts the line the cursor lands on.
  const char* feed = nullptr;
  for (const char* q = p_; q != to; ++q) {
    if (*q == '\n') {
      ++line_no_;
      feed = q;
    }
  }
  if (feed != nullptr) {
    line_start_ = feed + 1;
    skew_ = skew_of(line_start_, to);
  } else {
    skew_ += skew_of(p_, to);
  }
  p_ = to;
}

TokenError Tokenizer::latin1_error() const {
  return TokenError{bad_char_.to_string(), Range{bad_char_.pos, shifted(bad_char_.pos, utf16_length(bad_char_.value))}};
}

TokenError Tokenizer::error(std::string message, Position start) const {
  return TokenError{std::move(message), Range{start, pos()}};
}

TokenError Tokenizer::error(std::string message, Position start, Position end) const {
  return TokenError{std::move(message), Range{start, end}};
}

[[gnu::always_inline]] inline void Tokenizer::skip_whitespace() {
  for (;;) {
    p_ = blank_end(p_, end_);
    if (p_ == end_ || *p_ != '\n') return;
    ++p_;
    new_line();
  }
}

// ---- Comments --------------------------------------------------------------------------

bool Tokenizer::keeps(std::string_view comment_text) const {
  return keep_comments_ || (may_hold_pragma(comment_text) && comment_pragma(comment_text) != Pragma::None);
}

std::string_view Tokenizer::skip_line_comment(Position& end) {
  // The cursor stands after the two dashes; the text runs to the line feed, which stays.
  const auto* feed = static_cast<const char*>(std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_)));
  const char* stop = feed == nullptr ? end_ : feed;
  const std::string_view text(p_, static_cast<std::size_t>(stop - p_));
  if (!contents_->line_is_ascii(line_no_)) skew_ += skew_of(p_, stop);
  p_ = stop;
  end = pos();
  return text;
}

Result<Comment, TokenError> Tokenizer::read_block_comment(Position slash) {
  const std::string_view rest(p_, static_cast<std::size_t>(end_ - p_));
  const std::size_t close = rest.find("*/");
  if (close == std::string_view::npos) {
    move_to(end_);
    return make_err(error("Incomplete multi-line comment", slash));
  }
  std::string value(rest.substr(0, close));
  move_to(p_ + close + 2);
  return Comment{std::move(value), Range{slash, pos()}, true};
}

// ---- Words and bit strings -------------------------------------------------------------

Result<std::optional<BaseSpecifier>, TokenError> Tokenizer::read_base_specifier() {
  using Found = std::optional<BaseSpecifier>;
  const int first = pop_char();
  if (first == kBad) return make_err(latin1_error());
  std::optional<BaseSpecifier> base;
  switch (first < 0 ? first : latin1_lowercase(static_cast<std::uint8_t>(first))) {
    case 'b': base = BaseSpecifier::B; break;
    case 'o': base = BaseSpecifier::O; break;
    case 'x': base = BaseSpecifier::X; break;
    case 'd': base = BaseSpecifier::D; break;
    case 's':
    case 'u': {
      const bool is_signed = ascii_lower(first) == 's';
      const int second = pop_char();
      if (second == kBad) return make_err(latin1_error());
      switch (second < 0 ? second : latin1_lowercase(static_cast<std::uint8_t>(second))) {
        case 'b': base = is_signed ? BaseSpecifier::SB : BaseSpecifier::UB; break;
        case 'o': base = is_signed ? BaseSpecifier::SO : BaseSpecifier::UO; break;
        case 'x': base = is_signed ? BaseSpecifier::SX : BaseSpecifier::UX; break;
        default: return Found();
      }
      break;
    }
    default: return Found();
  }
  const int quote = pop_char();
  if (quote == kBad) return make_err(latin1_error());
  if (quote != '"' && quote != '%') return Found();
  bit_string_delimiter_ = static_cast<std::uint8_t>(quote);
  return base;
}

Kind Tokenizer::read_bit_string(std::optional<std::uint32_t> length, BaseSpecifier base) {
  if (auto err = read_quoted(bit_string_delimiter_)) return fail(std::move(*err));
  // The literal as written, on one line (a literal over two lines is an error above).
  const std::string_view written(token_start_at_, static_cast<std::size_t>(p_ - token_start_at_));
  Latin1String text(written);
  if (skew_ != token_start_skew_) {
    auto latin1 = Latin1String::from_utf8(written);
    if (!latin1) internal_error("bit-string literal text holds a character above U+00FF");
    text = std::move(latin1).value();
  }
  return valued(Kind::BitString, BitStringValue{std::move(text), BitString{length, base, Latin1String(scratch_)}});
}

// Inlined into the token dispatch: most tokens are words.
[[gnu::always_inline]] inline Kind Tokenizer::read_word() {
  const char* const first = p_;
  if (may_start_bit_string(first, end_)) {
    const Cursor start = cursor();
    auto base = read_base_specifier();
    if (!base) return fail(std::move(base).error());
    if (base.value()) return read_bit_string(std::nullopt, *base.value());
    set_cursor(start);
  }
  const char* const q = word_end(first + 1, end_);
  p_ = q;
  if (q != end_ && static_cast<std::uint8_t>(*q) >= 0x80 && peek() == kBad) {
    // A character above U+00FF right after the word: reported once, the word is lost.
    pop_char();
    return fail(latin1_error());
  }
  const SymbolCache::Word word = cache_->intern_word(first, static_cast<std::size_t>(q - first), end_);
  if (word.keyword) return *word.keyword;
  symbol_ = word.symbol;
  return Kind::Identifier;
}

// ---- One call ----------------------------------------------------------------------------

[[gnu::always_inline]] inline Kind Tokenizer::read_token() {
  const auto c = static_cast<std::uint8_t>(*p_);
  switch (c) {
    case 'a' ... 'z':
    case 'A' ... 'Z':
      return read_word();
    case '0' ... '9':
      return read_number();
    default: break;
  }
  // Most delimiters are one character: no call for them.
  if (const Kind single = kSingleDelimiter[c]; single != kNotSingle) {
    ++p_;
    return single;
  }
  if (c >= 0x80) {
    // A Latin-1 character beyond ASCII starts no token; one above U+00FF is the Latin-1 error.
    if (pop_slow() == kBad) return fail(latin1_error());
    return fail(error("Illegal token", token_start_pos_));
  }
  ++p_;
  switch (c) {
    case '"':
    case '%': {
      // "%" is the replacement for the quotes; a "%" inside is then written twice.
      if (auto err = read_quoted(c)) return fail(std::move(*err));
      return valued(Kind::StringLiteral, StringValue{Latin1String(scratch_), c == '%'});
    }
    case '\\': {
      if (auto err = read_quoted('\\')) return fail(std::move(*err));
      symbol_ = &cache_->intern_extended(scratch_);
      return Kind::Identifier;
    }
    case '\'':
      return read_tick_or_character();
    default:
      return read_delimiter(c);
  }
}

Tokenizer::PopResult Tokenizer::pop() {
  // One result object for every path, so it is built in place and never moved.
  PopResult result{std::optional<Token>()};
  if (auto err = pop_into(result.value())) result = make_err(std::move(*err));
  return result;
}

[[gnu::noinline]] Tokenizer::Popped Tokenizer::pop_token(Token& out) {
  unread_blanks_ = 0;
  std::vector<Comment> pending;
  for (;;) {
    skip_whitespace();
    if (p_ == end_) {
      final_comments_ = std::move(pending);
      return Popped::End;
    }
    // Most tokens start with neither "-" nor "/": look before saving any state.
    const auto c = static_cast<std::uint8_t>(*p_);
    if (c != '-' && c != '/') {
      if (c >= 0x80 && peek_slow() == kBad) {
        pop_slow();
        return failed(latin1_error());
      }
      break;
    }
    const int second = p_ + 1 == end_ ? kEnd : static_cast<std::uint8_t>(p_[1]);
    if (second >= 0x80) {
      const Cursor before = cursor();
      ++p_;
      if (pop_slow() == kBad) return failed(latin1_error());
      set_cursor(before);
      break;
    }
    if (c == '-' && second == '-') {
      const Position start = pos();
      p_ += 2;
      Position end;
      const std::string_view text = skip_line_comment(end);
      if (keeps(text)) pending.push_back(Comment{std::string(text), Range{start, end}, false});
      continue;
    }
    if (c == '/' && second == '*') {
      const Position slash = pos();
      p_ += 2;
      auto comment = read_block_comment(slash);
      if (!comment) return failed(std::move(comment).error());
      if (keeps(comment.value().value)) pending.push_back(std::move(comment).value());
      continue;
    }
    break;
  }

  token_start_at_ = p_;
  token_start_skew_ = skew_;
  token_start_pos_ = pos();
  // Most tokens carry no value: the last one's is cleared only when there is one.
  if (!std::holds_alternative<NoValue>(value_)) value_.emplace<NoValue>();
  const Kind kind = read_token();
  if (kind == kFailed) return Popped::Error;
  const Position token_end = pos();

  // A "--" comment on the same line after the token, past spaces and tabs only. Without one,
  // the blanks are passed over but noted: a tool directive's rest of line starts with them.
  const char* const q = blank_end(p_, end_);
  const auto blanks = static_cast<std::uint32_t>(q - p_);
  bool trailing_dashes = false;
  // Only a dash, or a character beyond ASCII, needs the second look.
  if (q != end_ && (*q == '-' || static_cast<std::uint8_t>(*q) >= 0x80)) {
    const auto first = static_cast<std::uint8_t>(q[0]);
    const auto second = q + 1 != end_ ? static_cast<std::uint8_t>(q[1]) : std::uint8_t{0};
    if (first == '-' && second == '-') {
      trailing_dashes = true;
    } else if (first >= 0x80 || (first == '-' && second >= 0x80)) {
      // One of the two characters looked at may lie above U+00FF.
      const Cursor remembered = cursor();
      p_ = q;
      const int c1 = pop_char();
      if (c1 == kBad) return failed(latin1_error());
      if (c1 == '-' && pop_char() == kBad) return failed(latin1_error());
      set_cursor(remembered);
    }
  }

  previous_kind_ = kind;
  const bool identifier = kind == Kind::Identifier;
  if (token_end.line == token_start_pos_.line && (identifier || std::holds_alternative<NoValue>(value_))) {
    // Identifiers, reserved words and delimiters are written field by field into place: a
    // token built aside and copied in is read back wider than it was written, which stalls.
    out.kind = kind;
    out.value_index = identifier ? value_index_of<IdentifierValue>() : value_index_of<NoValue>();
    out.has_extra = false;
    out.extra_lines = 0;
    out.line = token_end.line;
    out.start_character = token_start_pos_.character;
    out.end_character = token_end.character;
    out.payload = identifier ? symbol_ : nullptr;
  } else if (identifier) {
    out = TokenStore::identifier(symbol_, Range{token_start_pos_, token_end});
  } else {
    out = store_->make(kind, std::move(value_), Range{token_start_pos_, token_end});
  }
  p_ = q;
  if (trailing_dashes) {
    const Position dash = pos();
    p_ += 2;
    Position end;
    const std::string_view text = skip_line_comment(end);
    if (keeps(text)) {
      store_->attach(out, TokenComments{std::move(pending), Comment{std::string(text), Range{dash, end}, false}});
    } else if (!pending.empty()) {
      store_->attach(out, TokenComments{std::move(pending), std::nullopt});
    }
  } else {
    unread_blanks_ = blanks;
    if (!pending.empty()) store_->attach(out, TokenComments{std::move(pending), std::nullopt});
  }
  return Popped::Token;
}

std::optional<TokenError> Tokenizer::pop_into(std::optional<Token>& out) {
  switch (pop_token(out.emplace())) {
    case Popped::Token: return std::nullopt;
    case Popped::End: out.reset(); return std::nullopt;
    case Popped::Error: break;
  }
  out.reset();
  return take_error();
}

std::optional<Diagnostic> Tokenizer::pop_batch_into(TokenList& tokens, std::optional<Token>& out,
                                                    const std::array<bool, kKindCount>& stops) {
  // Text waiting for the next token is attached on the way that handles every token.
  if (!carried_.empty()) return pop_outside_into(out);
  // Tokens are written in place at the end of the list, which grows a batch at a time and is
  // cut back to what was read: a token costs no capacity check and no second copy.
  // The last batch before the reserved room runs out fills just that room: a file whose tokens
  // fit the list then never makes it grow.
  std::size_t base = tokens.size();
  const auto room = [&] {
    const std::size_t spare = tokens.capacity() - base;
    return spare > 0 && spare < kBatch ? spare : kBatch;
  };
  std::size_t size = room();
  tokens.resize(base + size);
  Token* batch = tokens.data() + base;
  std::size_t n = 0;
  Popped popped = Popped::Token;
  // Words and delimiters on lines of plain ASCII, with no comment after them, are read here
  // with the cursor in locals, which the stores of the tokens cannot disturb; every other
  // token is read by pop_token from the cursor's place just before it.
  // A column is the distance from the line's start and its skew together.
  const char* const end = end_;
  const char* p = p_;
  std::uint32_t line = line_no_;
  const char* column_base = line_start_ + skew_;
  bool fast_stop = false;
  // Taken once: the stores of the tokens would make the loop load the pointer for every word.
  SymbolCache& cache = *cache_;
  TokenStore& store = *store_;
  // Each token is read from past the blanks before it: a plain one has passed over those after
  // it already.
  p = blank_end(p, end);
  for (;;) {
    Token& token = batch[n];
    while (p != end && *p == '\n') {
      ++p;
      ++line;
      line_start_ = p;
      skew_ = 0;
      column_base = p;
      p = blank_end(p, end);
    }
    const char* const first = p;
    Kind kind = Kind::Identifier;
    const void* payload = nullptr;
    bool plain = p != end;
    if (plain) {
      const auto c = static_cast<std::uint8_t>(*p);
      switch (kLead[c]) {
        case Lead::Word:
          if (!may_start_bit_string(p, end)) {
            const ScannedWord word = scan_word(p, end);
            const char* const q = word.end;
            if (q != end && static_cast<std::uint8_t>(*q) >= 0x80) {
              plain = false;
              break;
            }
            const SymbolCache::Entry& entry = cache.find_word(p, static_cast<std::size_t>(q - p), word.head);
            kind = entry.kind;
            if (!entry.keyword) payload = entry.symbol;
            p = q;
            break;
          }
          // A bit string's base letters lead it: read as any other literal.
          [[fallthrough]];
        case Lead::Literal: {
          const PlainLiteral literal = read_plain_literal(store, p, end);
          plain = literal.end != nullptr;
          kind = literal.kind;
          payload = literal.payload;
          p = plain ? literal.end : p;
          break;
        }
        case Lead::Tick: {
          kind = Kind::Tick;
          if (tick_follows(previous_kind_)) {
            ++p;
            break;
          }
          const int inner = p + 1 != end ? static_cast<std::uint8_t>(p[1]) : kEnd;
          const int close = p + 2 < end ? static_cast<std::uint8_t>(p[2]) : kEnd;
          if (inner >= 0x80 || inner == '\n' || close >= 0x80) {
            plain = false;
            break;
          }
          if (inner != kEnd && close == '\'') {
            kind = Kind::Character;
            payload = TokenStore::character(static_cast<std::uint8_t>(inner));
            p += 3;
            break;
          }
          ++p;
          break;
        }
        case Lead::Single:
          kind = kSingleDelimiter[c];
          ++p;
          break;
        case Lead::Pair: {
          const int next = p + 1 != end ? static_cast<std::uint8_t>(p[1]) : kEnd;
          // A second character beyond ASCII may lie above U+00FF, which the full reader reports.
          plain = next < 0x80;
          std::size_t length = 1;
          const auto pair = [&](Kind one, int second, Kind two) {
            if (next != second) return one;
            length = 2;
            return two;
          };
          switch (c) {
            case '-':
              if (next == '-' && !keep_comments_) {
                // A comment on a line of its own that a checking run drops: passed over up to
                // its line feed, which sets the column right again.
                if (const char* const stop = dropped_comment_end(p, end)) {
                  p = stop;
                  continue;
                }
              }
              kind = Kind::Minus;
              plain = plain && next != '-';
              break;
            case '/':
              kind = pair(Kind::Div, '=', Kind::NE);
              plain = plain && next != '*';
              break;
            case ':': kind = pair(Kind::Colon, '=', Kind::ColonEq); break;
            case '=': kind = pair(Kind::EQ, '>', Kind::RightArrow); break;
            case '*': kind = pair(Kind::Times, '*', Kind::Pow); break;
            case '<':
              kind = next == '>' ? pair(Kind::LT, '>', Kind::BOX)
                     : next == '=' ? pair(Kind::LT, '=', Kind::LTE)
                                   : pair(Kind::LT, '<', Kind::LtLt);
              break;
            default:  // '>'
              kind = next == '=' ? pair(Kind::GT, '=', Kind::GTE) : pair(Kind::GT, '>', Kind::GtGt);
              break;
          }
          p += length;
          break;
        }
        case Lead::Other: plain = false; break;
      }
    }
    std::uint32_t blanks = 0;
    const char* next = p;
    if (plain) {
      // A "--" comment may follow on the line, or a character that may lie above U+00FF:
      // the full reader takes the token then.
      const char* const q = blank_end(p, end);
      next = q;
      if (q != end && (*q == '-' || static_cast<std::uint8_t>(*q) >= 0x80)) {
        const auto second = q + 1 != end ? static_cast<std::uint8_t>(q[1]) : std::uint8_t{0};
        if (*q != '-' || second >= 0x80) {
          plain = false;
        } else if (second == '-') {
          // A trailing comment that a checking run drops: the token is plain, and the next is
          // read from the comment's end. (A stop keeps the full reader, which a directive's
          // rest of line relies on.)
          const char* const stop =
              keep_comments_ || stops[static_cast<std::size_t>(kind)] ? nullptr : dropped_comment_end(q, end);
          if (stop == nullptr) {
            plain = false;
          } else {
            next = stop;
          }
        }
      }
      blanks = static_cast<std::uint32_t>(q - p);
    }
    if (plain) {
      const auto column = [&](const char* at) { return static_cast<std::uint32_t>(at - column_base); };
      token.kind = kind;
      token.value_index = kValueIndexByKind[static_cast<std::size_t>(kind)];
      token.has_extra = false;
      token.extra_lines = 0;
      token.line = line;
      token.start_character = column(first);
      token.end_character = column(p);
      token.payload = payload;
      previous_kind_ = kind;
      p = next;
      if (stops[static_cast<std::size_t>(kind)]) {
        unread_blanks_ = blanks;
        fast_stop = true;
        break;
      }
    } else {
      p_ = first;
      line_no_ = line;
      popped = pop_token(token);
      if (popped != Popped::Token || token.has_comments() || stops[static_cast<std::size_t>(token.kind)]) break;
      p = blank_end(p_, end);
      line = line_no_;
      column_base = line_start_ + skew_;
    }
    if (++n == size) {
      base += size;
      size = room();
      tokens.resize(base + size);
      batch = tokens.data() + base;
      n = 0;
    }
  }
  if (fast_stop) {
    p_ = p;
    line_no_ = line;
  }
  // The last one read goes out as pop_outside_into hands it over.
  out.reset();
  if (popped == Popped::Token) out = batch[n];
  tokens.resize(base + n);
  if (popped == Popped::Error) return token_diagnostic(take_error());
  if (out && !out->has_comments()) return std::nullopt;
  return pop_regions_into(out);
}

std::optional<TokenError> Tokenizer::read_quoted(std::uint8_t delimiter) {
  const Position start = pos();
  const Position opening{start.line, start.character > 0 ? start.character - 1 : 0};
  scratch_.clear();
  if (delimiter == '\\') scratch_.push_back('\\');
  bool multi_line = false;
  for (;;) {
    // Plain ASCII runs are copied in one go.
    const char* q = literal_run_end(p_, end_, delimiter);
    scratch_.append(p_, q);
    p_ = q;

    const int c = pop_char();
    if (c == kEnd) return error("Reached EOF before end quote", opening);
    if (c == kBad) {
      TokenError err = latin1_error();
      // Resume after the broken literal: skip to just past its closing delimiter.
      for (;;) {
        const int d = pop_char();
        if (d == kEnd) break;
        if (d == delimiter) {
          if (peek() == delimiter) {
            pop_char();
            continue;
          }
          break;
        }
      }
      return err;
    }
    if (c == '\n') {
      multi_line = true;
      scratch_.push_back('\n');
      continue;
    }
    if (c == delimiter) {
      const int next = peek();
      if (next == delimiter) {
        pop_char();
        scratch_.push_back(static_cast<char>(delimiter));
        continue;
      }
      if (delimiter == '\\') scratch_.push_back('\\');
      break;
    }
    scratch_.push_back(static_cast<char>(c));
  }
  if (multi_line) return error("Multi line string", opening);
  return std::nullopt;
}

// ---- Ticks and character literals ----------------------------------------------------------

Kind Tokenizer::read_tick_or_character() {
  const Kind tick = Kind::Tick;
  if (tick_follows(previous_kind_)) return tick;
  const Cursor after_tick = cursor();
  const int c = pop_char();
  if (c == kBad) return fail(latin1_error());
  if (c == kEnd) return tick;
  const int close = pop_char();
  if (close == kBad) return fail(latin1_error());
  if (close == '\'') return valued(Kind::Character, CharacterValue{static_cast<std::uint8_t>(c)});
  set_cursor(after_tick);
  return tick;
}

// ---- Delimiters ------------------------------------------------------------------------------

Kind Tokenizer::read_delimiter(std::uint8_t first) {
  auto simple = [](Kind kind) { return kind; };
  // Consumes the next character when it is `c`; kBad when it is above U+00FF.
  auto next_is = [this](int c) __attribute__((always_inline)) -> int {
    const int n = peek();
    if (n == kBad) {
      pop_char();
      return kBad;
    }
    if (n == c) {
      pop_char();
      return 1;
    }
    return 0;
  };
#define ZEVRIK_NEXT(c, kind)                          \
  do {                                                \
    const int r = next_is(c);                         \
    if (r == kBad) return fail(latin1_error());   \
    if (r == 1) return simple(kind);                  \
  } while (false)

  switch (first) {
    case '(': return simple(Kind::LeftPar);
    case ')': return simple(Kind::RightPar);
    case '[': return simple(Kind::LeftSquare);
    case ']': return simple(Kind::RightSquare);
    case ';': return simple(Kind::SemiColon);
    case ',': return simple(Kind::Comma);
    case '.': return simple(Kind::Dot);
    case '&': return simple(Kind::Concat);
    case '@': return simple(Kind::CommAt);
    case '^': return simple(Kind::Circ);
    case '+': return simple(Kind::Plus);
    case '-': return simple(Kind::Minus);
    case '|': return simple(Kind::Bar);
    // The replacement for "|" keeps its text, so the formatter writes it back as it stands.
    case '!': return valued(Kind::Bar, TextValue{Latin1String("!")});
    case '`': return simple(Kind::GraveAccent);
    // The braces of PSL, which VHDL-2008 embeds.
    case '{': return simple(Kind::LeftBrace);
    case '}': return simple(Kind::RightBrace);
    case '*':
      ZEVRIK_NEXT('*', Kind::Pow);
      return simple(Kind::Times);
    case '/':
      ZEVRIK_NEXT('=', Kind::NE);
      return simple(Kind::Div);
    case ':':
      ZEVRIK_NEXT('=', Kind::ColonEq);
      return simple(Kind::Colon);
    case '=':
      ZEVRIK_NEXT('>', Kind::RightArrow);
      return simple(Kind::EQ);
    case '<':
      ZEVRIK_NEXT('<', Kind::LtLt);
      ZEVRIK_NEXT('>', Kind::BOX);
      ZEVRIK_NEXT('=', Kind::LTE);
      return simple(Kind::LT);
    case '>':
      ZEVRIK_NEXT('>', Kind::GtGt);
      ZEVRIK_NEXT('=', Kind::GTE);
      return simple(Kind::GT);
    case '?': {
      ZEVRIK_NEXT('?', Kind::QueQue);
      ZEVRIK_NEXT('=', Kind::QueEQ);
      int r = next_is('<');
      if (r == kBad) return fail(latin1_error());
      if (r == 1) {
        ZEVRIK_NEXT('=', Kind::QueLTE);
        return simple(Kind::QueLT);
      }
      r = next_is('>');
      if (r == kBad) return fail(latin1_error());
      if (r == 1) {
        ZEVRIK_NEXT('=', Kind::QueGTE);
        return simple(Kind::QueGT);
      }
      r = next_is('/');
      if (r == kBad) return fail(latin1_error());
      if (r == 1) {
        ZEVRIK_NEXT('=', Kind::QueNE);
        return fail(error("Illegal token", token_start_pos_));
      }
      return simple(Kind::Que);
    }
    default:
      return fail(error("Illegal token", token_start_pos_));
  }
#undef ZEVRIK_NEXT
}

// ---- Numbers -------------------------------------------------------------------------------

Tokenizer::Digits Tokenizer::read_digits(std::uint64_t base, bool decimal) {
  Digits d;
  d.base = base;
  d.start = pos();
  // Numbers never span lines, so one scan over the bytes finds the stop.
  const std::string_view bytes(p_, static_cast<std::size_t>(end_ - p_));
  std::size_t n = 0;
  for (; n < bytes.size(); ++n) {
    const auto c = static_cast<std::uint8_t>(bytes[n]);
    std::uint64_t digit = 0;
    bool invalid = false;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c == '_') {
      d.text.push_back('_');
      continue;
    } else if (is_ascii_letter(c)) {
      const int lower = ascii_lower(c);
      if (decimal && (lower == 'b' || lower == 'd' || lower == 'e' || lower == 'o' || lower == 's' ||
                      lower == 'u' || lower == 'x')) {
        break;
      }
      if (lower <= 'f') {
        digit = static_cast<std::uint64_t>(lower - 'a' + 10);
      } else {
        invalid = true;
      }
    } else {
      break;
    }
    const Position at = shifted(d.start, static_cast<std::uint32_t>(n));
    d.text.push_back(static_cast<char>(c));
    if (invalid) {
      d.invalid = std::pair(at, c);
      continue;
    }
    if (digit >= base) d.illegal = std::pair(at, c);
    if (!d.overflow) {
      std::uint64_t next = 0;
      if (__builtin_mul_overflow(d.value, base, &next) || __builtin_add_overflow(next, digit, &next)) {
        d.overflow = true;
      } else {
        d.value = next;
      }
    }
  }
  p_ += n;
  // A character from U+0080 up stops the number; above U+00FF it is the Latin-1 error.
  if (n < bytes.size() && static_cast<std::uint8_t>(bytes[n]) >= 0x80 && peek() == kBad) {
    pop_char();
    d.latin1 = latin1_error();
  }
  d.stop = pos();
  return d;
}

std::optional<TokenError> Tokenizer::digits_error(const Digits& d) const {
  if (d.latin1) return d.latin1;
  if (d.invalid) {
    return error(fmt::format("Invalid integer character '{}'", static_cast<char>(d.invalid->second)),
                 d.invalid->first, shifted(d.invalid->first, 1));
  }
  if (d.illegal) {
    return error(fmt::format("Illegal digit '{}' for base {}", static_cast<char>(d.illegal->second), d.base),
                 d.illegal->first, shifted(d.illegal->first, 1));
  }
  if (d.overflow) return error("Integer too large for 64-bit unsigned", d.start, d.stop);
  return std::nullopt;
}

Result<std::int32_t, TokenError> Tokenizer::read_optional_exponent(Latin1String& text) {
  const int e = peek();
  if (e == kBad) {
    pop_char();
    return make_err(latin1_error());
  }
  if (e != 'e' && e != 'E') return std::int32_t{0};
  pop_char();
  text.push_back(static_cast<std::uint8_t>(e));
  return read_exponent(text);
}

Result<std::int32_t, TokenError> Tokenizer::read_exponent(Latin1String& text) {
  const Position after_letter = pos();
  bool negative = false;
  const int sign = peek();
  if (sign == kBad) {
    pop_char();
    return make_err(latin1_error());
  }
  if (sign == '-' || sign == '+') {
    negative = sign == '-';
    pop_char();
    text.push_back(static_cast<std::uint8_t>(sign));
  }
  const Digits digits = read_digits(10, false);
  if (auto err = digits_error(digits)) return make_err(std::move(*err));
  for (char c : digits.text) text.push_back(static_cast<std::uint8_t>(c));
  const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
  if (digits.value > limit) return make_err(error("Exponent too large for 32-bits signed", after_letter));
  const auto magnitude = static_cast<std::int64_t>(digits.value);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

Kind Tokenizer::read_real() {
  // Back to the literal's first digit, on the same line: the digits read so far are ASCII.
  p_ = token_start_at_;
  scratch_.clear();
  Latin1String text;
  {
    const std::string_view bytes(p_, static_cast<std::size_t>(end_ - p_));
    std::size_t n = 0;
    while (n < bytes.size()) {
      const int lower = ascii_lower(static_cast<std::uint8_t>(bytes[n]));
      if (!is_real_char(lower)) break;
      text.push_back(static_cast<std::uint8_t>(lower));
      if (lower != '_') scratch_.push_back(static_cast<char>(lower));
      ++n;
    }
    p_ += n;
    if (n < bytes.size() && static_cast<std::uint8_t>(bytes[n]) >= 0x80 && peek() == kBad) {
      pop_char();
      return fail(latin1_error());
    }
  }
  double value = 0.0;
  const char* first = scratch_.data();
  const char* last = first + scratch_.size();
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range && ptr == last) {
    // Beyond the double range: infinity when the integer part is not zero, else zero.
    const std::string_view whole(scratch_);
    const std::string_view integer = whole.substr(0, whole.find('.'));
    value = integer.find_first_not_of('0') == std::string_view::npos ? 0.0 : HUGE_VAL;
  } else if (ec != std::errc() || ptr != last) {
    return fail(error("invalid float literal", token_start_pos_));
  }
  auto exponent = read_optional_exponent(text);
  if (!exponent) return fail(std::move(exponent).error());
  if (exponent.value() != 0) value *= std::pow(10.0, static_cast<double>(exponent.value()));
  return valued(Kind::AbstractLiteral, AbstractLiteralValue{std::move(text), AbstractLiteral::real(value)});
}

Kind Tokenizer::read_number() {
  // Most literals are a few decimal digits followed by a character that continues no literal:
  // they are read here in one pass; any other is read in full.
  const char* const first = p_;
  const DecimalRun run = decimal_run(first, end_);
  if (is_plain_integer(first, run.end, end_)) {
    p_ = run.end;
    return valued(Kind::AbstractLiteral,
                  AbstractLiteralValue{Latin1String(std::string_view(first, static_cast<std::size_t>(run.end - first))),
                                       AbstractLiteral::integer(run.value)});
  }
  return read_number_in_full();
}

Kind Tokenizer::read_number_in_full() {
  Digits digits = read_digits(10, true);
  if (digits.latin1) return fail(std::move(*digits.latin1));
  const int next = peek();
  if (next == kBad) {
    pop_char();
    return fail(latin1_error());
  }
  const int lower = next < 0 ? next : latin1_lowercase(static_cast<std::uint8_t>(next));
  switch (lower) {
    case 'b': case 'd': case 'o': case 's': case 'u': case 'x': {
      if (auto err = digits_error(digits)) return fail(std::move(*err));
      auto base = read_base_specifier();
      if (!base) return fail(std::move(base).error());
      if (!base.value()) return fail(error("Invalid bit string literal", token_start_pos_));
      return read_bit_string(static_cast<std::uint32_t>(digits.value), *base.value());
    }
    case ':':
      // ":" replaces both "#" of a based literal; one not followed by a digit is a delimiter.
      if (!is_based_digit_after_colon()) return decimal_integer(std::move(digits));
      [[fallthrough]];
    case '#': {
      if (auto err = digits_error(digits)) return fail(std::move(*err));
      const Position base_end = pos();
      const auto sharp = static_cast<char>(next);
      pop_char();
      const std::uint64_t base = digits.value;
      Digits based = read_digits(base, false);
      if (based.latin1) return fail(std::move(*based.latin1));
      int close = peek();
      // A point makes it a real literal: 16#F.F#.
      std::optional<Digits> fraction;
      if (close == '.') {
        pop_char();
        fraction = read_digits(base, false);
        if (fraction->latin1) return fail(std::move(*fraction->latin1));
        close = peek();
      }
      if (close == kBad) {
        pop_char();
        return fail(latin1_error());
      }
      if (close != sharp) return fail(error("Based integer did not end with #", token_start_pos_));
      pop_char();
      // A real's digits may run past 64 bits: they only lose precision there.
      if (fraction) based.overflow = fraction->overflow = false;
      if (auto err = digits_error(based)) return fail(std::move(*err));
      if (fraction) {
        if (auto err = digits_error(*fraction)) return fail(std::move(*err));
      }
      if (base < 2 || base > 16) {
        return fail(error(fmt::format("Base must be at least 2 and at most 16, got {}", base), token_start_pos_,
                              base_end));
      }
      Latin1String text(digits.text + sharp + based.text);
      if (fraction) {
        text.push_back('.');
        for (char c : fraction->text) text.push_back(static_cast<std::uint8_t>(c));
      }
      text.push_back(static_cast<std::uint8_t>(sharp));

      // The exponent counts powers of the base: 16#FF#E2 is 255 * 16**2.
      auto read = read_optional_exponent(text);
      if (!read) return fail(std::move(read).error());
      const std::int32_t exponent = read.value();

      if (fraction) {
        const double value = based_real_value(based.text, fraction->text, base, exponent);
        return valued(Kind::AbstractLiteral, AbstractLiteralValue{std::move(text), AbstractLiteral::real(value)});
      }
      if (exponent < 0) {
        return fail(error("Integer literals may not have negative exponent", token_start_pos_));
      }
      // As for decimal literals, a power of the base beyond 64 bits is too large whatever the
      // mantissa; the loop ends within 64 steps since the base is at least 2.
      std::uint64_t power = 1;
      bool overflow = false;
      for (std::int32_t i = 0; !overflow && i < exponent; ++i) overflow = __builtin_mul_overflow(power, base, &power);
      std::uint64_t value = 0;
      if (overflow || __builtin_mul_overflow(based.value, power, &value)) {
        return fail(error("Integer too large for 64-bit unsigned", token_start_pos_));
      }
      return valued(Kind::AbstractLiteral, AbstractLiteralValue{std::move(text), AbstractLiteral::integer(value)});
    }
    case '.':
      return read_real();
    case 'e': {
      if (auto err = digits_error(digits)) return fail(std::move(*err));
      Latin1String text(digits.text);
      text.push_back(static_cast<std::uint8_t>(next));
      pop_char();
      auto exponent = read_exponent(text);
      if (!exponent) return fail(std::move(exponent).error());
      if (exponent.value() < 0) {
        return fail(error("Integer literals may not have negative exponent", token_start_pos_));
      }
      std::uint64_t value = digits.value;
      bool overflow = exponent.value() > 19;
      for (std::int32_t i = 0; !overflow && i < exponent.value(); ++i) {
        overflow = __builtin_mul_overflow(value, std::uint64_t{10}, &value);
      }
      if (overflow) return fail(error("Integer too large for 64-bit unsigned", token_start_pos_));
      return valued(Kind::AbstractLiteral,
                                    AbstractLiteralValue{std::move(text), AbstractLiteral::integer(value)});
    }
    default:
      return decimal_integer(std::move(digits));
  }
}

Kind Tokenizer::decimal_integer(Digits digits) {
  if (auto err = digits_error(digits)) return fail(std::move(*err));
  return valued(Kind::AbstractLiteral,
                AbstractLiteralValue{Latin1String(std::move(digits.text)), AbstractLiteral::integer(digits.value)});
}

bool Tokenizer::is_based_digit_after_colon() const {
  if (end_ - p_ < 2) return false;
  const auto c = static_cast<std::uint8_t>(p_[1]);
  return is_digit(c) || is_ascii_letter(c);
}

}  // namespace zevrik

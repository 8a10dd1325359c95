/// @file latin_1.cpp
/// @brief Latin-1 <-> UTF-8 conversion, UTF-8 decoding and Latin-1 lower-casing.
#include "data/latin_1.h"

#include <cstring>

namespace zevrik {
namespace {

// Converts text between Latin-1 and UTF-8, escapes it for debug output and lower-cases it. A
// Latin-1 byte equals its code point, so only the encoding changes between the two forms.
// Malformed UTF-8 is decoded as U+FFFD with length 1, and the decoding loops advance by the
// returned length, so they move forward even over bad bytes. Copying ASCII runs and lower-casing
// handle eight bytes per step and finish the rest byte by byte.
constexpr std::uint64_t repeat_byte(std::uint8_t b) { return 0x0101010101010101ULL * b; }

constexpr std::uint64_t kHigh = repeat_byte(0x80);
constexpr std::uint64_t kLow7 = repeat_byte(0x7F);

// High bit of each byte set when its low seven bits lie in [lo, hi] (lo >= 1, hi <= 0x7F).
// Adding never carries between bytes because every operand byte stays below 0x80.
constexpr std::uint64_t in_range7(std::uint64_t low7, std::uint8_t lo, std::uint8_t hi) {
  // For lo = 0x41 the addend is 0x3F: 0x41 gives 0x80 and sets the high bit, 0x40 gives 0x7F and
  // does not.
  const std::uint64_t ge = (low7 + repeat_byte(static_cast<std::uint8_t>(0x80 - lo))) & kHigh;
  // For hi = 0x5A the addend is 0x25: 0x5A gives 0x7F, 0x5B gives 0x80, so the inverted high bit
  // marks values up to hi.
  const std::uint64_t le = ~(low7 + repeat_byte(static_cast<std::uint8_t>(0x7F - hi))) & kHigh;
  return ge & le;
}

// Lower-cases eight bytes at once with the same three ranges as latin1_lowercase.
constexpr std::uint64_t lowercase_word(std::uint64_t x) {
  const std::uint64_t high = x & kHigh;
  const std::uint64_t low7 = x & kLow7;
  // Without ~high, 0xC1 would pass as 'A', since its low seven bits are 0x41.
  const std::uint64_t ascii_upper = ~high & in_range7(low7, 0x41, 0x5A);
  // 0xC0..0xDE is 0x40..0x5E below the high bit; 0xD7 (0x57) is the multiplication sign.
  const std::uint64_t not_times = ((low7 ^ repeat_byte(0x57)) + kLow7) & kHigh;
  // not_times is clear only for low bits 0x57: the xor gives 0, and 0 + 0x7F stays below 0x80,
  // while any other value reaches it. A mark of 0x80 shifted right by two becomes 0x20, so 0xC0
  // turns into 0xE0.
  const std::uint64_t latin_upper = high & in_range7(low7, 0x40, 0x5E) & not_times;
  // Bit 0x20 is clear in every byte of both ranges, so or-ing it in adds 0x20.
  return x | ((ascii_upper | latin_upper) >> 2);
}

// memcpy allows an unaligned address. Byte order does not matter, because the word operations
// treat all bytes alike and store_word writes them back in the same order.
std::uint64_t load_word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

void store_word(char* p, std::uint64_t w) { std::memcpy(p, &w, 8); }

bool is_continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// Characters shown as \u{..} in debug texts: controls, format characters and separators
// other than the space (the ranges that matter for Latin-1 text and common punctuation).
bool is_unprintable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) return true;
  if (c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F)) return true;
  if ((c >= 0x205F && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0x3000 || c == 0xFEFF) return true;
  if (c >= 0xFFF9 && c <= 0xFFFB) return true;
  return false;
}

void append_escaped(std::string& out, char32_t c, char quote) {
  switch (c) {
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\n': out += "\\n"; return;
    case '\0': out += "\\0"; return;
    case '\\': out += "\\\\"; return;
    default: break;
  }
  if (c == static_cast<char32_t>(quote)) {
    out += '\\';
    out += quote;
  } else if (is_unprintable(c)) {
    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
  } else {
    append_utf8(out, c);
  }
}

}  // namespace

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  // Worst case: every byte becomes two. This also leaves room for the eight-byte stores below; the
  // excess is cut off at the end.
  out.resize(bytes.size() * 2);
  char* dst = out.data();
  const char* src = bytes.data();
  const char* end = src + bytes.size();
  while (src != end) {
    // Runs of ASCII are copied eight bytes at a time.
    if (end - src >= 8) {
      const std::uint64_t w = load_word(src);
      if ((w & kHigh) == 0) {
        store_word(dst, w);
        src += 8;
        dst += 8;
        continue;
      }
    }
    const auto b = static_cast<std::uint8_t>(*src++);
    // 0xA9 becomes C2 A9, and 0xE9 becomes C3 A9 because 0xE9 - 0x40 is 0xA9.
    if (b < 0x80) {
      *dst++ = static_cast<char>(b);
    } else {
      *dst++ = static_cast<char>(b < 0xC0 ? 0xC2 : 0xC3);
      *dst++ = static_cast<char>(b < 0xC0 ? b : b - 0x40);
    }
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
  return out;
}

// The index must be below text.size(), as the first byte is read without a check.
Utf8Char decode_utf8(std::string_view text, std::size_t index) {
  constexpr Utf8Char kInvalid{0xFFFD, 1};
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data()) + index;
  const std::size_t avail = text.size() - index;
  const std::uint8_t b0 = p[0];
  if (b0 < 0x80) return {b0, 1};
  // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms of
  // ASCII.
  if (b0 < 0xC2) return kInvalid;
  if (b0 < 0xE0) {
    if (avail < 2 || !is_continuation(p[1])) return kInvalid;
    return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F)), 2};
  }
  if (b0 < 0xF0) {
    if (avail < 3) return kInvalid;
    // After 0xE0 a lower second byte would be an overlong form; after 0xED a higher one would
    // encode a surrogate, 0xD800 to 0xDFFF.
    const std::uint8_t lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const std::uint8_t hi = b0 == 0xED ? 0x9F : 0xBF;
    if (p[1] < lo || p[1] > hi || !is_continuation(p[2])) return kInvalid;
    return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)), 3};
  }
  if (b0 < 0xF5) {
    if (avail < 4) return kInvalid;
    // After 0xF0 the bound rules out values below 0x10000, after 0xF4 those above 0x10FFFF.
    const std::uint8_t lo = b0 == 0xF0 ? 0x90 : 0x80;
    const std::uint8_t hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (p[1] < lo || p[1] > hi || !is_continuation(p[2]) || !is_continuation(p[3])) return kInvalid;
    return {static_cast<char32_t>(((b0 & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
                                  (p[3] & 0x3F)),
            4};
  }
  return kInvalid;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // For 0x20AC the three bytes are E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string utf8_lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    const Utf8Char ch = decode_utf8(text, i);
    // The length tells a bad byte from a genuine U+FFFD in the input, which takes three bytes and
    // is copied as it is. A cut-off E2 82 gives two replacement characters, one per byte.
    if (ch.code_point == 0xFFFD && ch.length == 1) {
      append_utf8(out, 0xFFFD);
    } else {
      out.append(text.substr(i, ch.length));
    }
    i += ch.length;
  }
  return out;
}

std::string debug_quoted(std::string_view utf8) {
  std::string out = "\"";
  out.reserve(utf8.size() + 2);
  std::size_t i = 0;
  while (i < utf8.size()) {
    const Utf8Char ch = decode_utf8(utf8, i);
    append_escaped(out, ch.code_point, '"');
    i += ch.length;
  }
  out += '"';
  return out;
}

std::string Utf8ToLatin1Error::to_string() const {
  std::string out = "Found invalid latin-1 character '";
  append_utf8(out, value);
  out += '\'';
  return out;
}

std::string Utf8ToLatin1Error::debug() const {
  std::string out = "Utf8ToLatin1Error { pos: " + pos.debug() + ", value: '";
  append_escaped(out, value, '\'');
  out += "' }";
  return out;
}

Result<Latin1String, Utf8ToLatin1Error> Latin1String::from_utf8(std::string_view utf8) {
  std::string bytes;
  bytes.reserve(utf8.size());
  Position pos;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const Utf8Char ch = decode_utf8(utf8, i);
    // Malformed UTF-8 also ends here, since its 0xFFFD lies above 0xFF.
    if (ch.code_point > 0xFF) return make_err(Utf8ToLatin1Error{pos, ch.code_point});
    bytes += static_cast<char>(ch.code_point);
    // Positions count characters, not UTF-8 bytes, and only '\n' starts a new line; '\r' counts as
    // a character.
    if (ch.code_point == '\n') {
      ++pos.line;
      pos.character = 0;
    } else {
      ++pos.character;
    }
    i += ch.length;
  }
  return Latin1String(std::move(bytes));
}

void Latin1String::append(Latin1String& other) {
  // Appending a string to itself would otherwise end with the clear below and lose the text.
  if (this == &other) return;
  bytes_ += other.bytes_;
  other.bytes_.clear();
}

void latin1_make_lowercase(char* data, std::size_t size) {
  std::size_t i = 0;
  // Each byte is converted independently, so where the text is split into words does not affect
  // the result.
  for (; i + 16 <= size; i += 16) {
    store_word(data + i, lowercase_word(load_word(data + i)));
    store_word(data + i + 8, lowercase_word(load_word(data + i + 8)));
  }
  for (; i + 8 <= size; i += 8) store_word(data + i, lowercase_word(load_word(data + i)));
  for (; i < size; ++i) data[i] = static_cast<char>(latin1_lowercase(static_cast<std::uint8_t>(data[i])));
}

void Latin1String::make_lowercase() { latin1_make_lowercase(bytes_.data(), bytes_.size()); }

Latin1String Latin1String::to_lowercase() const {
  Latin1String copy = *this;
  copy.make_lowercase();
  return copy;
}

// Only ASCII a to z is raised; an empty text or any other first byte is returned unchanged.
std::string capitalize(std::string_view text) {
  std::string out(text);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

}  // namespace zevrik

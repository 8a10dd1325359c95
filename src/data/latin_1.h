/// @file latin_1.h
/// @brief Latin-1 byte strings, their conversions to and from UTF-8, and Latin-1 lower-casing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "data/hash.h"
#include "data/position.h"
#include "data/result.h"

namespace zevrik {

/// Latin-1 lower-casing of one byte: "A".."Z", 0xC0..0xD6 and 0xD8..0xDE gain 0x20; every
/// other byte (0xD7 and 0xDF among them) is unchanged.
constexpr std::uint8_t latin1_lowercase(std::uint8_t byte) {
  const bool upper = (byte >= 0x41 && byte <= 0x5A) || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7);
  return upper ? static_cast<std::uint8_t>(byte + 0x20) : byte;
}

/// The UTF-8 text of Latin-1 bytes (each byte is the code point of its character).
std::string latin1_to_utf8(std::string_view bytes);

/// One character decoded from UTF-8: its code point and the number of bytes it took.
/// A byte that does not start a valid, complete sequence decodes as U+FFFD of length 1,
/// so decoding never reads past the end and always moves on.
struct Utf8Char {
  char32_t code_point;
  std::uint8_t length;
};

/// Decodes the character that starts at `text[index]`; `index` must be below the size.
Utf8Char decode_utf8(std::string_view text, std::size_t index);

/// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point);

/// Number of UTF-16 code units of a code point (2 above U+FFFF, else 1).
constexpr std::uint32_t utf16_length(char32_t code_point) { return code_point > 0xFFFF ? 2 : 1; }

/// The text with every invalid UTF-8 sequence replaced by U+FFFD (unchanged when valid).
std::string utf8_lossy(std::string_view text);

/// Debug form of a text: between double quotes, with escapes for backslash, double quote,
/// TAB, CR, LF, NUL and \u{..} for other characters that are not printable.
std::string debug_quoted(std::string_view utf8);

/// The error of turning UTF-8 text into Latin-1: where the first character above U+00FF
/// stands, and that character.
struct Utf8ToLatin1Error {
  Position pos;
  char32_t value = 0;

  friend bool operator==(const Utf8ToLatin1Error&, const Utf8ToLatin1Error&) = default;

  /// "Found invalid latin-1 character '{value}'".
  std::string to_string() const;
  /// "Utf8ToLatin1Error { pos: Position { .. }, value: '€' }", for internal-error reports.
  std::string debug() const;
};

/// An owned string of Latin-1 bytes, one byte per character. Equality is byte equality.
class Latin1String {
 public:
  Latin1String() = default;
  /// Takes the bytes as they are (each byte one Latin-1 character).
  explicit Latin1String(std::string bytes) : bytes_(std::move(bytes)) {}
  explicit Latin1String(std::string_view bytes) : bytes_(bytes) {}
  explicit Latin1String(const char* bytes) : bytes_(bytes) {}

  /// The Latin-1 form of UTF-8 text, or the error at its first character above U+00FF.
  /// An invalid UTF-8 byte reads as U+FFFD and so gives the error too.
  static Result<Latin1String, Utf8ToLatin1Error> from_utf8(std::string_view utf8);

  /// The raw bytes.
  std::string_view bytes() const { return bytes_; }
  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::uint8_t operator[](std::size_t i) const { return static_cast<std::uint8_t>(bytes_[i]); }

  void push_back(std::uint8_t byte) { bytes_.push_back(static_cast<char>(byte)); }
  /// Moves the bytes of `other` onto the end of this string; `other` is left empty.
  void append(Latin1String& other);
  void append(Latin1String&& other) { append(other); }

  /// Lower-cases in place by the Latin-1 rule of `latin1_lowercase`.
  void make_lowercase();
  /// A lower-cased copy.
  Latin1String to_lowercase() const;

  /// The UTF-8 text (the display form).
  std::string to_utf8() const { return latin1_to_utf8(bytes_); }
  /// The UTF-8 text in double quotes with the usual escapes.
  std::string debug() const { return debug_quoted(to_utf8()); }

  friend bool operator==(const Latin1String&, const Latin1String&) = default;
  friend auto operator<=>(const Latin1String&, const Latin1String&) = default;

 private:
  std::string bytes_;
};

/// Text hashing: the length as 8 bytes, then the bytes.
inline void hash_append(FnvHasher& hasher, const Latin1String& text) { hasher.write_text(text.bytes()); }

/// Lower-cases Latin-1 bytes in place: 16 bytes at a time, then 8, then byte by byte.
void latin1_make_lowercase(char* data, std::size_t size);

/// A copy of UTF-8 text whose first character is upper-cased when it is "a" to "z".
std::string capitalize(std::string_view text);

}  // namespace zevrik

/// Formats a Latin1String as its UTF-8 text.
template <>
struct fmt::formatter<zevrik::Latin1String> : fmt::formatter<std::string_view> {
  auto format(const zevrik::Latin1String& s, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(s.to_utf8(), ctx);
  }
};

/// Formats a Utf8ToLatin1Error as its message.
template <>
struct fmt::formatter<zevrik::Utf8ToLatin1Error> : fmt::formatter<std::string_view> {
  auto format(const zevrik::Utf8ToLatin1Error& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.to_string(), ctx);
  }
};

/// @file contents.h
/// @brief The lines of a source text, and the character reader that the tokenizer walks them with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/latin_1.h"
#include "data/position.h"
#include "data/result.h"

namespace zevrik {

/// The start offsets of a text's lines: 32 bits each while they fit, 64 bits once one does
/// not. Every source is held for the whole run, so its offsets are half the room this way.
class LineOffsets {
 public:
  std::size_t size() const { return wide_.empty() ? narrow_.size() : wide_.size(); }
  bool empty() const { return size() == 0; }
  std::size_t operator[](std::size_t i) const { return wide_.empty() ? narrow_[i] : wide_[i]; }
  std::size_t back() const { return (*this)[size() - 1]; }

  void reserve(std::size_t n) { narrow_.reserve(n); }
  void push_back(std::size_t offset) {
    if (wide_.empty() && offset <= kNarrowMax) {
      narrow_.push_back(static_cast<std::uint32_t>(offset));
    } else {
      push_wide(offset);
    }
  }
  void clear();
  /// Gives back the room that growing left, once every offset is in.
  void shrink_to_fit();

 private:
  static constexpr std::size_t kNarrowMax = 0xFFFF'FFFFu;
  void push_wide(std::size_t offset);

  std::vector<std::uint32_t> narrow_;
  // Every offset, once one is beyond 32 bits; then `narrow_` is empty.
  std::vector<std::size_t> wide_;
};

/// The lines of one source as UTF-8 text. Every line but possibly the last ends with exactly
/// one "\n"; no line holds a carriage return or another line feed; an empty text has no lines.
/// All lines live in one buffer, so building and reading them costs no allocation per line.
class Contents {
 public:
  Contents() = default;

  /// Splits UTF-8 text into lines: CR, LF and the pair CR LF each end one line, and a CR
  /// becomes "\n". Invalid UTF-8 sequences are replaced by U+FFFD first.
  static Contents from_str(std::string_view text);

  /// The lines of Latin-1 bytes (each byte one character), turned into UTF-8 and split as
  /// `from_str` does, in one pass.
  static Contents from_latin1(std::string_view bytes);

  /// Reads a file's bytes as Latin-1 text; an error from opening or reading is returned as is.
  static Result<Contents, std::error_code> read_latin1_file(std::string_view path);

  std::size_t num_lines() const { return line_starts_.empty() ? 0 : line_starts_.size() - 1; }

  /// Line `index` with its "\n"; `index` must be below num_lines().
  std::string_view line(std::size_t index) const {
    return std::string_view(text_).substr(line_starts_[index], line_starts_[index + 1] - line_starts_[index]);
  }

  /// Line `index`, or nothing past the last line.
  std::optional<std::string_view> get_line(std::size_t index) const {
    if (index >= num_lines()) return std::nullopt;
    return line(index);
  }

  /// True when line `index` holds only ASCII, so its UTF-16 offsets equal its byte offsets.
  bool line_is_ascii(std::size_t index) const {
    const std::size_t word = index / 64;
    return word >= non_ascii_.size() || ((non_ascii_[word] >> (index % 64)) & 1) == 0;
  }

  /// All lines, in order (for tests and tools; readers use line()).
  std::vector<std::string_view> lines() const;

  /// The position just after the last character: (0, 0) without lines, else the last line's
  /// index and its UTF-16 length, its final "\n" included.
  Position end() const;

 private:
  std::string text_;
  // Start offset of every line, plus the end of the text; empty when there are no lines.
  LineOffsets line_starts_;
  // One bit per line that holds a character beyond ASCII; lines past its end hold none, so
  // an ASCII text has no words at all.
  std::vector<std::uint64_t> non_ascii_;

  friend class ContentsBuilder;  // fills the three fields in one pass over the text
};

/// A file's bytes, unchanged, read into a caller's buffer, grown as needed and never shrunk,
/// for a reader that reuses one buffer from file to file; the view is valid until the
/// buffer's next use. An error from opening or reading is returned as is. Only regular files
/// and folders are read (a folder gives the system's own error).
Result<std::string_view, std::error_code> read_file_into(std::string_view path, std::vector<char>& buffer);

/// The reader's cursor: the position of the next character and its byte index in its line.
struct ReaderState {
  Position pos;
  std::size_t idx = 0;

  friend bool operator==(const ReaderState&, const ReaderState&) = default;
};

/// A cursor over one `Contents` that hands out characters as Latin-1 bytes. Each step costs
/// constant time and allocates nothing. The caller keeps the contents alive (and, for a
/// source, holds its read lock) while the reader is used.
class ContentReader {
 public:
  using Char = Result<std::optional<std::uint8_t>, Utf8ToLatin1Error>;

  explicit ContentReader(const Contents& contents);
  // The reader keeps a pointer, so it must never outlive a temporary.
  explicit ContentReader(const Contents&&) = delete;

  /// The byte of the character at the cursor, nothing at the end, or the error for a
  /// character above U+00FF. The cursor does not move.
  Char peek() const {
    if (state_.idx < line_.size()) {
      const auto b = static_cast<std::uint8_t>(line_[state_.idx]);
      if (b < 0x80) return std::optional<std::uint8_t>(b);
    }
    return peek_slow();
  }
  /// As peek, with the byte lower-cased by the Latin-1 rule.
  Char peek_lowercase() const;
  /// As peek, and moves past the character when there is one (also when it is the error).
  Char pop() {
    // ASCII is handled inline: this is the tokenizer's innermost step.
    if (state_.idx < line_.size()) {
      const auto b = static_cast<std::uint8_t>(line_[state_.idx]);
      if (b < 0x80 && b != '\n') {
        ++state_.idx;
        ++state_.pos.character;
        return std::optional<std::uint8_t>(b);
      }
    }
    return pop_slow();
  }
  /// Moves past the character at the cursor without converting it; nothing at the end.
  void skip() {
    if (state_.idx < line_.size()) {
      const auto b = static_cast<std::uint8_t>(line_[state_.idx]);
      if (b < 0x80 && b != '\n') {
        ++state_.idx;
        ++state_.pos.character;
        return;
      }
    }
    skip_slow();
  }
  /// Moves past the character when it is exactly `byte`; the error leaves the cursor.
  Result<bool, Utf8ToLatin1Error> skip_if(std::uint8_t byte);

  /// The text of line `line` from UTF-16 offset `start` up to `end` (the "\n" counts one
  /// unit); nothing for a missing line, an offset past the line, a cut surrogate pair or a
  /// character above U+00FF.
  std::optional<Latin1String> value_at(std::size_t line, std::uint32_t start, std::uint32_t end) const;

  ReaderState state() const { return state_; }
  void set_state(const ReaderState& state);
  Position pos() const { return state_.pos; }
  bool at_end() const { return state_.idx >= line_.size(); }

 private:
  Char peek_slow() const;
  Char pop_slow();
  void skip_slow();
  void load_line();
  void advance(std::uint32_t length, char32_t code_point);

  const Contents* contents_;
  ReaderState state_;
  std::string_view line_;  // the line that state_.pos names; empty past the last line
};

}  // namespace zevrik

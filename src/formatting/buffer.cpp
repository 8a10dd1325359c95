/// @file buffer.cpp
/// @brief The output buffer: tokens with their comments, spaces, line breaks, indentation.
#include "formatting/buffer.h"

#include <string_view>
#include <variant>

#include "data/latin_1.h"
#include "syntax/tokens/kind.h"

namespace zevrik {

namespace {

// The length of a White_Space character that ends `text`, or 0. Comment texts are UTF-8
// widened from Latin-1, but a few multi-byte spaces are cheap to recognise too.
std::size_t trailing_white_space_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto last = static_cast<unsigned char>(text.back());
  if (last == ' ' || (last >= 0x09 && last <= 0x0D)) return 1;
  if (text.size() >= 2) {
    const auto lead = static_cast<unsigned char>(text[text.size() - 2]);
    if (lead == 0xC2 && (last == 0x85 || last == 0xA0)) return 2;
  }
  if (text.size() >= 3) {
    const std::string_view tail = text.substr(text.size() - 3);
    static constexpr std::string_view kThreeByteSpaces[] = {
        "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
        "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
        "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (std::string_view space : kThreeByteSpaces) {
      if (tail == space) return 3;
    }
  }
  return 0;
}

std::string_view trim_end(std::string_view text) {
  while (const std::size_t n = trailing_white_space_length(text)) text.remove_suffix(n);
  return text;
}

// Appends comment text, which the lines hold as UTF-8, as the Latin-1 bytes it was read
// from. A character above U+00FF can only come from a text given as UTF-8 (never from a file)
// and keeps its UTF-8 bytes.
void append_as_latin1(std::string& out, std::string_view utf8) {
  std::size_t ascii = 0;
  while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
  out.append(utf8.substr(0, ascii));
  for (std::size_t i = ascii; i < utf8.size();) {
    const Utf8Char ch = decode_utf8(utf8, i);
    if (ch.code_point <= 0xFF) {
      out.push_back(static_cast<char>(ch.code_point));
    } else {
      out.append(utf8.substr(i, ch.length));
    }
    i += ch.length;
  }
}

}  // namespace

void OutputBuffer::push_newlines(std::size_t count) { text_.append(count, '\n'); }

void OutputBuffer::push_indentation() {
  text_.append(static_cast<std::size_t>(indentation_level_) * indentation_width_, indentation_char_);
}

void OutputBuffer::line_break() {
  pending_newline_ = false;
  text_.push_back('\n');
  push_indentation();
}

void OutputBuffer::push_space() {
  if (!pending_newline_) text_.push_back(' ');
}

void OutputBuffer::push_comment(const Comment& comment) {
  if (comment.verbatim) {
    // Text the tool does not read (pragma regions, directives) goes back as it stood.
    append_as_latin1(text_, comment.value);
  } else if (comment.multi_line) {
    text_ += "/*";
    append_as_latin1(text_, comment.value);
    text_ += "*/";
  } else {
    text_ += "--";
    append_as_latin1(text_, trim_end(comment.value));
  }
}

bool OutputBuffer::at_line_start() const {
  std::size_t i = text_.size();
  while (i > 0 && text_[i - 1] == indentation_char_) --i;
  return i == 0 || text_[i - 1] == '\n';
}

void OutputBuffer::push_leading_comments(const Token& token, const TokenComments* comments) {
  if (pending_newline_) line_break();
  if (comments != nullptr) {
    const auto& leading = comments->leading;
    // "?/" would read as the start of "?/=" and not as a "?" before a block comment.
    if (!leading.empty() && leading[0].multi_line && !text_.empty() && text_.back() == '?') text_.push_back(' ');
    const std::uint32_t token_line = token.range().start.line;
    if (leading.size() == 1 && leading[0].multi_line && leading[0].range.start.line == leading[0].range.end.line &&
        leading[0].range.start.line == token_line) {
      // A block comment standing before the token on its own line stays on that line.
      push_comment(leading[0]);
      text_.push_back(' ');
    } else {
      // A line comment after other text on the line would be read back as that text's
      // trailing comment; it starts a line of its own, as it did in the source.
      if (!leading.empty() && !(leading[0].multi_line && !leading[0].verbatim) && !at_line_start()) {
        while (!text_.empty() && text_.back() == ' ') text_.pop_back();
        line_break();
      }
      for (std::size_t i = 0; i < leading.size(); ++i) {
        push_comment(leading[i]);
        if (i + 1 < leading.size()) {
          const std::uint32_t end = leading[i].range.end.line;
          const std::uint32_t next = leading[i + 1].range.start.line;
          push_newlines(next > end ? next - end : 1);
        } else {
          push_newlines(1);
        }
        push_indentation();
      }
    }
  }
}

void OutputBuffer::push_trailing_comment(const TokenComments* comments) {
  if (comments != nullptr && comments->trailing) {
    text_.push_back(' ');
    push_comment(*comments->trailing);
    pending_newline_ = true;
  }
}

void OutputBuffer::push_token(const Token& token, const TokenComments* comments) {
  push_leading_comments(token, comments);
  push_token_text(token);
  push_trailing_comment(comments);
}

void OutputBuffer::push_source_text(const Token& first, const TokenComments* first_comments, std::string_view text,
                                    const TokenComments* last_comments) {
  push_leading_comments(first, first_comments);
  append_as_latin1(text_, text);
  push_trailing_comment(last_comments);
}

void OutputBuffer::push_identifier(std::string_view name) {
  // An extended identifier's symbol holds a backslash of its text once; the source writes
  // it twice, and a single one would end the identifier.
  if (name.size() < 2 || name.front() != '\\') {
    text_ += name;
    return;
  }
  text_.push_back('\\');
  for (const char byte : name.substr(1, name.size() - 2)) {
    if (byte == '\\') text_.push_back('\\');
    text_.push_back(byte);
  }
  text_.push_back('\\');
}

void OutputBuffer::push_token_text(const Token& token) {
  if (const Symbol* symbol = token.symbol()) {
    if (symbol->name) push_identifier(symbol->name->bytes());
    return;
  }
  if (token.payload == nullptr) {
    text_ += kind_str(token.kind);
    return;
  }
  std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, IdentifierValue>) {
          if (value.symbol.name) push_identifier(value.symbol.name->bytes());
        } else if constexpr (std::is_same_v<T, StringValue>) {
          const char quote = value.percent ? '%' : '"';
          text_.push_back(quote);
          for (const char byte : value.text.bytes()) {
            if (byte == quote) text_.push_back(quote);
            text_.push_back(byte);
          }
          text_.push_back(quote);
        } else if constexpr (std::is_same_v<T, BitStringValue> || std::is_same_v<T, AbstractLiteralValue> ||
                             std::is_same_v<T, TextValue>) {
          text_ += value.text.bytes();
        } else if constexpr (std::is_same_v<T, CharacterValue>) {
          text_.push_back('\'');
          text_.push_back(static_cast<char>(value.byte));
          text_.push_back('\'');
        } else {
          text_ += kind_str(token.kind);
        }
      },
      token.value());
}

}  // namespace zevrik

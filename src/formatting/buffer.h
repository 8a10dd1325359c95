/// @file buffer.h
/// @brief The formatter's output text with its indentation state, and the writing of one
/// token together with its comments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "syntax/tokens/token.h"

namespace zevrik {

/// The growing output of one formatted file, in the encoding the file was read in: Latin-1,
/// one byte per character, so that text outside spacing and layout keeps its bytes.
class OutputBuffer {
 public:
  OutputBuffer() = default;

  /// Writes one token with its leading comments before it and its trailing comment after it;
  /// a trailing comment makes the next token start on a new line.
  void push_token(const Token& token, const TokenComments* comments);
  /// Source text written back as it stands (UTF-8, written as Latin-1) in the place of the
  /// tokens from `first` to a last one: the first's leading and the last's trailing comments
  /// around it.
  void push_source_text(const Token& first, const TokenComments* first_comments, std::string_view text,
                        const TokenComments* last_comments);
  /// Writes one comment with its marks ("--" text without trailing white space, or "/*" text "*/").
  void push_comment(const Comment& comment);
  /// Clears the pending newline, writes one newline and the current indentation.
  void line_break();
  /// One separating space, unless a newline is pending.
  void push_space();
  /// `count` raw newline characters (no indentation).
  void push_newlines(std::size_t count);
  /// The indentation of the current level.
  void push_indentation();
  /// Forgets a pending newline without writing it.
  void clear_pending_newline() { pending_newline_ = false; }

  void increase_indent() { ++indentation_level_; }
  void decrease_indent() { --indentation_level_; }

  unsigned indentation_level() const { return indentation_level_; }
  bool newline_pending() const { return pending_newline_; }
  const std::string& text() const { return text_; }
  /// Hands the text over; the buffer is left empty.
  std::string take_text() { return std::move(text_); }

 private:
  /// True when the current output line holds nothing but indentation.
  bool at_line_start() const;
  void push_token_text(const Token& token);
  void push_leading_comments(const Token& token, const TokenComments* comments);
  void push_trailing_comment(const TokenComments* comments);
  /// An identifier as the source writes it: an extended one with its inner backslashes doubled.
  void push_identifier(std::string_view name);

  std::string text_;
  unsigned indentation_level_ = 0;
  unsigned indentation_width_ = 4;
  char indentation_char_ = ' ';
  bool pending_newline_ = false;
};

}  // namespace zevrik

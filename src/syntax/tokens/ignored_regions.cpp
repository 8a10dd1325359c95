/// @file ignored_regions.cpp
/// @brief Hiding the tokens between "morvane off" and "morvane on", reading the rest of a line
/// for tool directives, and the token loop of a design source that drops both.
#include "syntax/tokens/ignored_regions.h"

#include "data/latin_1.h"
#include "syntax/tokens/tokenizer.h"

namespace zevrik {
namespace {

// The Unicode White_Space property.
constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool has_pragma(const std::vector<Comment>& comments, Pragma pragma, std::size_t from = 0) {
  for (std::size_t i = from; i < comments.size(); ++i) {
    if (comment_pragma(comments[i]) == pragma) return true;
  }
  return false;
}

bool trailing_is_on(const TokenComments* comments) {
  return comments && comments->trailing && comment_pragma(*comments->trailing) == Pragma::On;
}

}  // namespace

Pragma comment_pragma(std::string_view text) {
  // Most comments are not pragmas: only trim those that mention the word at all.
  if (text.find("morvane o") == std::string_view::npos) return Pragma::None;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Utf8Char ch = decode_utf8(text, begin);
    if (!is_white_space(ch.code_point)) break;
    begin += ch.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    const Utf8Char ch = decode_utf8(text, start);
    if (start + ch.length != end || !is_white_space(ch.code_point)) break;
    end = start;
  }
  const std::string_view core = text.substr(begin, end - begin);
  if (core == "morvane off") return Pragma::Off;
  if (core == "morvane on") return Pragma::On;
  return Pragma::None;
}

Result<std::optional<Token>, Diagnostic> Tokenizer::pop_outside_ignored_regions() {
  Result<std::optional<Token>, Diagnostic> result{std::optional<Token>()};
  if (auto err = pop_outside_into(result.value())) result = make_err(std::move(*err));
  return result;
}

std::optional<Diagnostic> Tokenizer::pop_outside_into(std::optional<Token>& out) {
  for (;;) {
    if (auto err = pop_into(out)) {
      return Diagnostic(SrcPos(source_, err->range), std::move(err->message), ErrorCode::SyntaxError);
    }
    if (!out) {
      carry_into_final_comments();
      return std::nullopt;
    }
    TokenComments* comments = store_->comments_mut(*out);
    if (!comments) {
      attach_carried(*out);
      return std::nullopt;
    }

    std::vector<Comment>& leading = comments->leading;
    std::size_t off = 0;
    while (off < leading.size() && comment_pragma(leading[off]) != Pragma::Off) ++off;
    // No region, or one switched off and on again before the token: nothing is hidden.
    if (off == leading.size() || has_pragma(leading, Pragma::On, off + 1)) {
      attach_carried(*out);
      return std::nullopt;
    }
    // The hidden tokens are passed over, but their text is kept from the "off" comment on.
    const Position region_start = leading[off].range.start;
    carried_.insert(carried_.end(), std::make_move_iterator(leading.begin()),
                    std::make_move_iterator(leading.begin() + static_cast<std::ptrdiff_t>(off)));
    // The region is this token alone.
    if (trailing_is_on(comments)) {
      carried_.push_back(verbatim_text(region_start, comments->trailing->range.end));
      continue;
    }

    for (;;) {
      if (pop_into(out)) continue;  // errors inside a region are not reported
      if (!out) {
        // Never switched on again: the region runs to the end, final comments included.
        Comment rest = verbatim_text(region_start, contents_->end());
        while (!rest.value.empty() && rest.value.back() == '\n') rest.value.pop_back();
        carried_.push_back(std::move(rest));
        final_comments_ = std::move(carried_);
        carried_.clear();
        return std::nullopt;
      }
      TokenComments* inner_comments = store_->comments_mut(*out);
      if (!inner_comments) continue;
      if (trailing_is_on(inner_comments)) {
        carried_.push_back(verbatim_text(region_start, inner_comments->trailing->range.end));
        break;
      }
      std::vector<Comment>& inner = inner_comments->leading;
      std::size_t on = 0;
      while (on < inner.size() && comment_pragma(inner[on]) != Pragma::On) ++on;
      if (on < inner.size()) {
        carried_.push_back(verbatim_text(region_start, inner[on].range.end));
        inner.erase(inner.begin(), inner.begin() + static_cast<std::ptrdiff_t>(on) + 1);
        attach_carried(*out);
        return std::nullopt;
      }
    }
  }
}

Comment Tokenizer::verbatim_text(Position start, Position end) const {
  Comment comment;
  comment.range = Range{start, end};
  comment.verbatim = true;
  for (std::uint32_t line = start.line; line <= end.line && line < contents_->num_lines(); ++line) {
    const std::string_view text = contents_->line(line);
    // Columns count UTF-16 units; walk the UTF-8 bytes to find them.
    auto byte_at = [&](std::uint32_t column) {
      if (contents_->line_is_ascii(line)) return std::min<std::size_t>(column, text.size());
      std::size_t index = 0;
      std::uint32_t units = 0;
      while (index < text.size() && units < column) {
        const Utf8Char ch = decode_utf8(text, index);
        units += ch.code_point > 0xFFFF ? 2 : 1;
        index += ch.length;
      }
      return index;
    };
    const std::size_t from = line == start.line ? byte_at(start.character) : 0;
    const std::size_t to = line == end.line ? byte_at(end.character) : text.size();
    if (from < to) comment.value.append(text.substr(from, to - from));
  }
  return comment;
}

void Tokenizer::attach_carried(Token& token) {
  if (carried_.empty()) return;
  std::vector<Comment>& leading = store_->ensure_comments(token).leading;
  leading.insert(leading.begin(), std::make_move_iterator(carried_.begin()), std::make_move_iterator(carried_.end()));
  carried_.clear();
}

void Tokenizer::carry_into_final_comments() {
  if (carried_.empty()) return;
  if (final_comments_) {
    carried_.insert(carried_.end(), std::make_move_iterator(final_comments_->begin()),
                    std::make_move_iterator(final_comments_->end()));
  }
  final_comments_ = std::move(carried_);
  carried_.clear();
}

void Tokenizer::keep_directive_text(const Token& directive, Position end) {
  if (const TokenComments* comments = store_->comments(directive)) {
    carried_.insert(carried_.end(), comments->leading.begin(), comments->leading.end());
  }
  carried_.push_back(verbatim_text(directive.range().start, end));
}

Result<Token, Diagnostic> Tokenizer::rest_of_line() {
  scratch_.clear();
  const Position start = pos();
  for (;;) {
    const std::string_view bytes = rest();
    std::size_t n = 0;
    while (n < bytes.size() && bytes[n] != '\n' && static_cast<std::uint8_t>(bytes[n]) < 0x80) ++n;
    scratch_.append(bytes.substr(0, n));
    advance_ascii(n);
    const int c = peek();
    if (c == kEnd || c == '\n') break;
    if (c == kBad) {
      const TokenError err = latin1_error();
      return make_err(Diagnostic(SrcPos(source_, err.range), err.message, ErrorCode::SyntaxError));
    }
    scratch_.push_back(static_cast<char>(c));
    pop_char();
  }
  return store_->make(Kind::Text, TextValue{Latin1String(scratch_)}, Range{start, pos()});
}

std::vector<Token> read_design_source_tokens(Tokenizer& tokenizer, DiagnosticHandler& diagnostics,
                                             KeepComments keep) {
  std::vector<Token> tokens;
  // Library sources hold about four tokens a line; reserving spares most regrowth copies.
  tokens.reserve(tokenizer.line_count() * 4);
  for (;;) {
    auto next = tokenizer.pop_outside_ignored_regions();
    if (!next) {
      diagnostics.push(std::move(next).error());
      continue;
    }
    if (!next.value()) break;
    Token& token = *next.value();
    if (keep == KeepComments::No) tokenizer.drop_comments(token);
    if (token.kind != Kind::GraveAccent) {
      tokens.push_back(std::move(token));
      continue;
    }

    // A tool directive: the grave accent, its name and the rest of the line leave no token;
    // their text is kept with the next token's comments.
    const Token directive = std::move(token);
    auto name = tokenizer.pop_outside_ignored_regions();
    if (!name) {
      diagnostics.push(std::move(name).error());
    } else if (!name.value()) {
      diagnostics.push(Diagnostic(directive.pos(tokenizer.source()), "Expecting identifier", ErrorCode::SyntaxError));
      break;
    } else if (name.value()->kind != Kind::Identifier) {
      diagnostics.push(Diagnostic(name.value()->pos(tokenizer.source()), "Expecting identifier", ErrorCode::SyntaxError));
      if (auto rest = tokenizer.rest_of_line()) tokenizer.keep_directive_text(directive, rest->range().end);
      continue;
    }
    auto rest = tokenizer.rest_of_line();
    if (!rest) {
      diagnostics.push(std::move(rest).error());
    } else {
      tokenizer.keep_directive_text(directive, rest->range().end);
    }
  }
  return tokens;
}

std::shared_ptr<const TokenBuffer> read_token_buffer(Tokenizer& tokenizer, DiagnosticHandler& diagnostics,
                                                     KeepComments keep) {
  std::vector<Token> tokens = read_design_source_tokens(tokenizer, diagnostics, keep);
  return std::make_shared<const TokenBuffer>(TokenBuffer{tokenizer.source(), std::move(tokens), tokenizer.store(), {}, {}});
}

}  // namespace zevrik

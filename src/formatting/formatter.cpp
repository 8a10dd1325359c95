/// @file formatter.cpp
/// @brief The formatter's entry, the dispatch over design units and the primitives every
/// construct is written with.
#include "formatting/formatter.h"

#include <string>

#include "data/internal_error.h"
#include "data/latin_1.h"

namespace zevrik {

const Token& Formatter::token(TokenId id) const {
  if (id >= tokens_.size()) {
    internal_error("Token id " + std::to_string(id) + " is outside the unit's " + std::to_string(tokens_.size()) +
                   " tokens");
  }
  return tokens_[id];
}

// An id past the end gives false instead of an internal error, so callers can probe the token
// after a span even when the span ends the unit.
bool Formatter::token_is(TokenId id, Kind kind) const { return id < tokens_.size() && tokens_[id].kind == kind; }

// Comments travel with their token. A construct that skips a token also drops the comments
// attached to it, and one that writes a token twice hands them to the buffer twice, so each token
// of a node should be written once.
void Formatter::write_token(TokenId id, OutputBuffer& buffer) const {
  const Token& written = token(id);
  buffer.push_token(written, tokens_.comments(written));
}

void Formatter::write_token_run(TokenId first, TokenId last, OutputBuffer& buffer) const {
  for (TokenId id = first; id <= last; ++id) {
    write_token(id, buffer);
    if (id != last) buffer.push_space();
  }
}

void Formatter::write_end_run(TokenId first, TokenId last, OutputBuffer& buffer) const {
  // For end if ; the run writes end and if with a space between, and the semicolon attaches to
  // give end if;. When first equals last the run is skipped and the single token is written once.
  if (last > first) write_token_run(first, last - 1, buffer);
  write_token(last, buffer);
}

void Formatter::write_tight_run(TokenId first, TokenId last, OutputBuffer& buffer) const {
  for (TokenId id = first; id <= last; ++id) write_token(id, buffer);
}

void Formatter::write_source_text(TokenSpan span, OutputBuffer& buffer) const {
  const Token& first = token(span.start_token);
  const Token& last = token(span.end_token);
  const Range range{first.range().start, last.range().end};
  std::string text;
  {
    // The guard is held just while the lines are copied into text; it is released at the end of
    // this block, before the buffer is written to.
    const ContentsReadGuard contents = tokens_.source().contents();
    for (std::uint32_t line = range.start.line; line <= range.end.line && line < contents->num_lines(); ++line) {
      const std::string_view bytes = contents->line(line);
      // Columns count UTF-16 units; walk the UTF-8 bytes to find them.
      auto byte_at = [&](std::uint32_t column) {
        std::size_t index = 0;
        std::uint32_t units = 0;
        while (index < bytes.size() && units < column) {
          const Utf8Char ch = decode_utf8(bytes, index);
          // A code point above 0xFFFF takes two UTF-16 units. If a line starts with one that is
          // four bytes long, column 2 is reached after a single step and maps to byte 4. A column
          // past the end of the line gives the line's length.
          units += ch.code_point > 0xFFFF ? 2 : 1;
          index += ch.length;
        }
        return index;
      };
      const std::size_t from = line == range.start.line ? byte_at(range.start.character) : 0;
      // The start column applies to the first line and the end column to the last; lines between
      // are taken whole. A span on a single line uses both.
      std::size_t to = line == range.end.line ? byte_at(range.end.character) : bytes.size();
      // The line's end is written as one line feed, whatever the source used.
      if (line != range.end.line) {
        while (to > from && (bytes[to - 1] == '\n' || bytes[to - 1] == '\r')) --to;
      }
      if (from < to) text.append(bytes.substr(from, to - from));
      if (line != range.end.line) text.push_back('\n');
    }
  }
  buffer.push_source_text(first, tokens_.comments(first), text, tokens_.comments(last));
}

void Formatter::break_keeping_blank_lines(TokenId id, OutputBuffer& buffer) const {
  // A newline still pending in the buffer is dropped first, so that the count pushed below makes
  // up the whole break.
  buffer.clear_pending_newline();
  if (id + 1 >= tokens_.size()) {
    buffer.push_newlines(1);
  } else {
    const std::uint32_t end_line = token(id).range().end.line;
    const Token& next = tokens_[id + 1];
    std::uint32_t next_line = next.range().start.line;
    const TokenComments* comments = tokens_.comments(next);
    if (comments && !comments->leading.empty()) next_line = comments->leading.front().range.start.line;
    buffer.push_newlines(next_line > end_line ? next_line - end_line : 1);
  }
  buffer.push_indentation();
}

namespace {

TokenId ident_token(const WithDecl<Ident>& ident) { return ident.tree.token; }
TokenId ident_token(const WithRef<Ident>& ident) { return ident.item.token; }

template <typename Idents>
void write_idents(const Formatter& formatter, const Idents& idents, OutputBuffer& buffer) {
  for (const auto& ident : idents) {
    const TokenId id = ident_token(ident);
    formatter.write_token(id, buffer);
    // The comma is recognised by looking at the next token, so the list needs no separators of its
    // own and the last identifier is left without a trailing space.
    if (formatter.token_is(id + 1, Kind::Comma)) {
      formatter.write_token(id + 1, buffer);
      buffer.push_space();
    }
  }
}

}  // namespace

void Formatter::format_ident_list(const std::vector<WithDecl<Ident>>& idents, OutputBuffer& buffer) const {
  write_idents(*this, idents, buffer);
}

void Formatter::format_ident_list(const std::vector<WithRef<Ident>>& idents, OutputBuffer& buffer) const {
  write_idents(*this, idents, buffer);
}

void Formatter::format_any_design_unit(const AnyDesignUnit& unit, OutputBuffer& buffer, bool is_last) const {
  if (const AnyPrimaryUnit* primary = unit.as_primary()) {
    // The final else takes whichever alternative is left, so a new kind of primary unit needs a
    // branch of its own before it.
    std::visit(
        [&](const auto& u) {
          using T = std::decay_t<decltype(u)>;
          if constexpr (std::is_same_v<T, EntityDeclaration>) format_entity(u, buffer);
          else if constexpr (std::is_same_v<T, ConfigurationDeclaration>) format_configuration(u, buffer);
          else if constexpr (std::is_same_v<T, PackageDeclaration>) format_package_declaration(u, buffer);
          else if constexpr (std::is_same_v<T, PackageInstantiation>) format_package_instantiation(u, buffer);
          else format_context_declaration(u, buffer);
        },
        primary->value);
  } else {
    std::visit(
        [&](const auto& u) {
          using T = std::decay_t<decltype(u)>;
          if constexpr (std::is_same_v<T, ArchitectureBody>) format_architecture(u, buffer);
          else format_package_body(u, buffer);
        },
        unit.as_secondary()->value);
  }
  // The gap between units is fixed at two newlines, whatever the source had, unlike the breaks
  // inside a unit that keep its blank lines.
  if (!is_last) {
    buffer.clear_pending_newline();
    buffer.push_newlines(2);
    buffer.push_indentation();
  }
}

std::string format_design_file(const DesignFile& file) {
  OutputBuffer buffer;
  const std::size_t count = file.design_units.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto& [tokens, unit] = file.design_units[i];
    // Token ids count from the start of each unit's own list, so every unit gets a new Formatter,
    // while the buffer is shared and collects the whole text.
    Formatter(tokens).format_any_design_unit(unit, buffer, i + 1 == count);
  }
  // Comments after the last token belong to no unit; they end the text, with the blank
  // lines that stood before and between them.
  const auto& comments = file.final_comments;
  if (!comments.empty()) {
    buffer.clear_pending_newline();
    // Without a unit, or with one that has no tokens, there is no last line to measure from, and
    // the first comment follows without a break.
    if (count > 0 && !file.design_units.back().first.empty()) {
      const std::uint32_t last_line = file.design_units.back().first.back().range().end.line;
      const std::uint32_t first_line = comments.front().range.start.line;
      buffer.push_newlines(first_line > last_line ? first_line - last_line : 1);
    }
    for (std::size_t i = 0; i < comments.size(); ++i) {
      buffer.push_comment(comments[i]);
      if (i + 1 < comments.size()) {
        // The distance is measured from the line where a comment ends, so the inner lines of a
        // multi-line comment do not count as blank lines. Comments on the same line are put on
        // separate lines.
        const std::uint32_t end = comments[i].range.end.line;
        const std::uint32_t next = comments[i + 1].range.start.line;
        buffer.push_newlines(next > end ? next - end : 1);
      }
    }
  }
  return buffer.take_text();
}

}  // namespace zevrik

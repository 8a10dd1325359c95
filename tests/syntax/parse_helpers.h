/// @file parse_helpers.h
/// @brief Test helpers: parse a VHDL snippet with one parse function and look at the result,
/// the pushed diagnostics, the final cursor and positions within the snippet.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ast/display.h"
#include "data/diagnostic.h"
#include "data/source.h"
#include "project/config.h"
#include "syntax/parser.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik::test_helpers {

/// The outcome of running one parse function over a snippet.
template <typename T>
struct Parsed {
  /// The snippet as given.
  std::string code;
  /// What the parse function returned.
  std::optional<ParseResult<T>> result;
  /// Everything pushed while tokenizing and parsing, in push order.
  std::vector<Diagnostic> diagnostics;
  /// The stream's cursor after the parse (an index into `tokens`).
  std::size_t cursor = 0;
  /// All tokens of the snippet.
  UnitTokens tokens;
  /// Keeps the names of the tree's symbols alive after the parser is gone.
  std::shared_ptr<SymbolTable> symbols;

  bool ok() const { return result->ok(); }
  const T& value() const { return result->value(); }
  const Diagnostic& error() const { return result->error(); }

  /// True when every token was consumed.
  bool at_end() const { return cursor >= tokens.size(); }
  /// The source text of the token at the cursor ("" at the end): where parsing stopped.
  std::string cursor_text() const { return at_end() ? std::string() : text_of(tokens[cursor].range()); }
  /// The source text of a range on one line of the snippet.
  std::string text_of(const Range& range) const {
    std::size_t offset = 0;
    for (std::uint32_t line = 0; line < range.start.line && offset != std::string::npos; ++line) {
      offset = code.find('\n', offset);
      if (offset != std::string::npos) ++offset;
    }
    if (offset == std::string::npos || range.end.line != range.start.line) return std::string();
    return code.substr(offset + range.start.character, range.end.character - range.start.character);
  }
  /// The messages of the pushed diagnostics.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const Diagnostic& d : diagnostics) out.push_back(d.message);
    return out;
  }
  /// The VHDL text of the parsed node (the result must be a success).
  std::string vhdl() const { return to_vhdl(value()); }
};

/// The range of the `nth` (0-based) occurrence of `needle` in `code`; the snippet is ASCII,
/// so characters are bytes. A missing needle fails the test.
inline Range range_of(std::string_view code, std::string_view needle, std::size_t nth = 0) {
  std::size_t at = code.find(needle);
  for (std::size_t i = 0; i < nth && at != std::string_view::npos; ++i) at = code.find(needle, at + 1);
  EXPECT_NE(at, std::string_view::npos) << "'" << needle << "' not in: " << code;
  if (at == std::string_view::npos) return Range{};
  auto position = [&](std::size_t offset) {
    Position p;
    for (std::size_t i = 0; i < offset; ++i) {
      if (code[i] == '\n') {
        ++p.line;
        p.character = 0;
      } else {
        ++p.character;
      }
    }
    return p;
  };
  return Range{position(at), position(at + needle.size())};
}

/// The empty range right after the `nth` occurrence of `needle`: where errors at a token on a
/// later line go.
inline Range after(std::string_view code, std::string_view needle, std::size_t nth = 0) {
  const Range r = range_of(code, needle, nth);
  return Range{r.end, r.end};
}

/// The range from the start of one needle to the end of another (first occurrences).
inline Range range_between(std::string_view code, std::string_view first, std::string_view last) {
  return Range{range_of(code, first).start, range_of(code, last).end};
}

/// Tokenizes `code` for `standard` with the parse entry's token loop, runs `parse` on the
/// parsing context and collects everything a test looks at.
template <typename F>
auto parse_with(std::string_view code, F&& parse, VhdlStandard standard = VhdlStandard::VHDL2008) {
  using R = std::invoke_result_t<F&, ParsingContext&>;
  using T = std::decay_t<decltype(std::declval<R&>().value())>;
  Parsed<T> parsed;
  parsed.code = std::string(code);
  VhdlParser parser(standard);
  const Source source = Source::inline_source("snippet.vhd", code);
  DiagnosticList diagnostics;
  parser.with_parsing_context(source, diagnostics, [&](ParsingContext& ctx) {
    parsed.result.emplace(parse(ctx));
    parsed.cursor = ctx.stream.get_current_index();
    parsed.tokens = ctx.stream.all_tokens();
    parsed.symbols = ctx.stream.symbols();
    return 0;
  });
  parsed.diagnostics = diagnostics.take();
  return parsed;
}

/// A readable list of diagnostics for failure output.
inline std::string describe(const std::vector<Diagnostic>& diagnostics) {
  std::string out;
  for (const Diagnostic& d : diagnostics) out += d.message + " at " + d.pos.range.debug() + "\n";
  return out;
}

}  // namespace zevrik::test_helpers

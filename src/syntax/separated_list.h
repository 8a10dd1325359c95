/// @file separated_list.h
/// @brief The one parser of separator-delimited lists, with recovery from doubled and
/// missing separators and from broken elements.
#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

#include "ast/separated_list.h"
#include "data/trim_capacity.h"
#include "syntax/tokens/kind.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// When the current token is `kind`, consumes it and every directly following token of that
/// kind and pushes "Extraneous '{kind}'" over them; otherwise does nothing.
void report_extraneous(ParsingContext& ctx, Kind kind);

/// How many elements the list at the cursor seems to have: one more than the `separator`
/// tokens outside parentheses before the ")" that closes it or a ";" (unless ";" is the
/// separator), within a bounded look ahead. Only the room a list reserves rests on it: a vector grown one element at a time
/// moves its elements at every doubling.
std::size_t expected_list_length(const TokenStream& stream, Kind separator);

/// Elements read by `element` (a callable `ParseResult<T>(ParsingContext&)`, or one
/// `std::optional<Diagnostic>(ParsingContext&, T&)` that reads into a fresh element) between
/// `separator` tokens. With a `terminator`, a failing element is pushed and skipped up to
/// the next separator or terminator (end of tokens: "Unexpected EOF" is returned); without
/// one its error is returned. A token of kind `next_element` where a separator belongs is
/// reported as the missing separator and starts the next element. The terminator is never
/// consumed.
template <typename T, typename F>
ParseResult<SeparatedList<T>> parse_separated_list(ParsingContext& ctx, Kind separator,
                                                   std::optional<Kind> terminator, Kind next_element,
                                                   F&& element);

// ---- Implementation ----

template <typename T, typename F>
ParseResult<SeparatedList<T>> parse_separated_list(ParsingContext& ctx, Kind separator,
                                                   std::optional<Kind> terminator, Kind next_element,
                                                   F&& element) {
  TokenStream& stream = ctx.stream;
  SeparatedList<T> list;
  while (true) {
    const std::size_t element_start = stream.get_current_index();
    std::optional<Diagnostic> error;
    if constexpr (std::is_invocable_r_v<std::optional<Diagnostic>, F&, ParsingContext&, T&>) {
      // An element reader that fills a fresh element: it is read where it stays.
      error = element(ctx, list.items.emplace_back());
      if (error) list.items.pop_back();
    } else {
      ParseResult<T> item = element(ctx);
      if (item.ok()) list.items.push_back(std::move(item).value());
      else error = std::move(item).error();
    }
    if (!error) {
      // An element that consumed nothing could make the missing-separator branch spin.
      check(stream.get_current_index() > element_start, "list element parsed from no tokens");
    } else {
      if (!terminator) return make_err(std::move(*error));
      while (!stream.at_end() && !stream.next_kind_is(separator) && !stream.next_kind_is(*terminator)) {
        stream.skip();
      }
      if (stream.at_end()) return make_err(stream.eof_error());
      ctx.diagnostics.push(std::move(*error));
    }

    const Token* token = stream.peek();
    if (token == nullptr || (token->kind != separator && token->kind != next_element)) {
      trim_capacity(list.items);
      trim_capacity(list.tokens);
      return list;
    }
    if (token->kind == separator) {
      if (list.tokens.empty()) {
        // At the first separator: the room of the whole list, taken once.
        const std::size_t expected = expected_list_length(stream, separator);
        list.items.reserve(expected);
        list.tokens.reserve(expected - 1);
      }
      const TokenId separator_token = stream.get_current_token_id();
      stream.skip();
      report_extraneous(ctx, separator);
      list.tokens.push_back(separator_token);
    } else {
      ctx.diagnostics.push(kinds_error(stream.pos_after_previous(*token), {separator}));
    }
  }
}

}  // namespace zevrik

/// @file separated_list.cpp
/// @brief Reporting runs of extraneous separators, and the expected length of a list.
#include "syntax/separated_list.h"

#include <algorithm>
#include <string>

namespace zevrik {

void report_extraneous(ParsingContext& ctx, Kind kind) {
  TokenStream& stream = ctx.stream;
  if (!stream.next_kind_is(kind)) return;
  const TokenId first = stream.get_current_token_id();
  while (stream.next_kind_is(kind)) stream.skip();
  const TokenId last = stream.get_last_token_id();
  ctx.diagnostics.push(Diagnostic(ctx.get_span(first, last),
                                  "Extraneous '" + std::string(kind_str(kind)) + "'", ErrorCode::SyntaxError));
}

std::size_t expected_list_length(const TokenStream& stream, Kind separator) {
  // Bounded, so that lists nested in lists cost no more than a few looks at each token.
  constexpr std::size_t kLookahead = 512;
  const TokenList& tokens = stream.tokens();
  const std::size_t end = std::min(tokens.size(), stream.get_current_index() + kLookahead);
  std::size_t depth = 0;
  std::size_t count = 1;
  for (std::size_t i = stream.get_current_index(); i < end; ++i) {
    const Kind kind = tokens[i].kind;
    if (kind == Kind::LeftPar) {
      ++depth;
    } else if (kind == Kind::RightPar) {
      if (depth == 0) return count;
      --depth;
    } else if (kind == separator) {
      if (depth == 0) ++count;
    } else if (kind == Kind::SemiColon) {
      return count;
    }
  }
  return count;
}

}  // namespace zevrik

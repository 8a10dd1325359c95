/// @file separated_list.cpp
/// @brief Reporting runs of extraneous separators.
#include "syntax/separated_list.h"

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

}  // namespace zevrik

/// @file disconnection.cpp
/// @brief Disconnection specifications of guarded signals.
#include "syntax/disconnection.h"

#include <utility>
#include <vector>

#include "syntax/expression.h"
#include "syntax/names.h"

namespace zevrik {

// Reads a disconnection specification strictly left to right, filling one node as it goes: the
// signals, the colon, the type mark, "after" and the time expression. The first part that fails
// returns its error at once and the partly filled node is dropped. The span is built last, from
// "disconnect" to the last token read.
ParseResult<WithTokenSpan<DisconnectionSpecification>> parse_disconnection_specification(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto disconnect = stream.expect_kind(Kind::Disconnect);
  if (!disconnect) return make_err(std::move(disconnect).error());

  DisconnectionSpecification specification;
  if (stream.skip_if_kind(Kind::Others)) {
    specification.signals = DisconnectionSpecification::Others{};
  } else if (stream.skip_if_kind(Kind::All)) {
    specification.signals = DisconnectionSpecification::All{};
  } else {
    std::vector<WithTokenSpan<Name>> names;
    // At least one name is required, and a comma demands another: "a, b" gives two names, while
    // "a, :" makes parse_name run on the colon.
    do {
      auto name = parse_name(ctx);
      if (!name) return make_err(std::move(name).error());
      names.push_back(std::move(name).value());
    } while (stream.skip_if_kind(Kind::Comma));
    specification.signals = std::move(names);
  }
  auto colon = stream.expect_kind(Kind::Colon);
  if (!colon) return make_err(std::move(colon).error());
  specification.colon_token = *colon;
  auto type_mark = parse_type_mark(ctx);
  if (!type_mark) return make_err(std::move(type_mark).error());
  specification.type_mark = std::move(type_mark).value();
  auto after = stream.expect_kind(Kind::After);
  if (!after) return make_err(std::move(after).error());
  specification.after_token = *after;
  auto time = parse_expression(ctx);
  if (!time) return make_err(std::move(time).error());
  specification.after = std::move(time).value();
  ctx.expect_semicolon();
  return with_span(std::move(specification), TokenSpan(*disconnect, stream.get_last_token_id()));
}

}  // namespace zevrik

/// @file waveform.cpp
/// @brief Waveforms and delay mechanisms.
#include "syntax/waveform.h"

#include <utility>
#include <vector>

#include "syntax/expression.h"

namespace zevrik {

// Reads the two parts of a signal assignment that say when and what to drive: the optional delay
// mechanism, then the waveform. Both work on the caller's token stream and stop at the first token
// that does not continue them. A waveform has at least one element unless it is "unaffected".
ParseResult<Waveform> parse_waveform(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  if (auto unaffected = stream.pop_if_kind(Kind::Unaffected)) return Waveform(Waveform::Unaffected{*unaffected});

  std::vector<WaveformElement> elements;
  do {
    // Each element is read where it stays.
    WaveformElement& element = elements.emplace_back();
    if (auto error = parse_expression_into(ctx, element.value.item, element.value.span)) return make_err(std::move(*error));
    if (stream.skip_if_kind(Kind::After)) {
      // The optional is filled first so that the time is read in place; without "after" it stays
      // empty.
      WithTokenSpan<Expression>& after = element.after.emplace();
      if (auto error = parse_expression_into(ctx, after.item, after.span)) return make_err(std::move(*error));
    }
  } while (stream.skip_if_kind(Kind::Comma));
  return Waveform(std::move(elements));
}

// An empty result is a success and means that no mechanism was written, which callers must tell
// apart from an error.
ParseResult<std::optional<WithTokenSpan<DelayMechanism>>> parse_delay_mechanism(ParsingContext& ctx) {
  using Result = std::optional<WithTokenSpan<DelayMechanism>>;
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  const TokenId start = stream.get_current_token_id();
  switch (token->kind) {
    case Kind::Transport:
      stream.skip();
      return Result(with_span(DelayMechanism(DelayMechanism::Transport{}), TokenSpan::single(start)));
    case Kind::Inertial:
      stream.skip();
      return Result(with_span(DelayMechanism(DelayMechanism::Inertial{}), TokenSpan::single(start)));
    case Kind::Reject: {
      stream.skip();
      auto time = parse_expression(ctx);
      if (!time) return make_err(std::move(time).error());
      auto inertial = stream.expect_kind(Kind::Inertial);
      if (!inertial) return make_err(std::move(inertial).error());
      // Only this form stores a time, so plain "inertial" has none. The span runs from "reject"
      // through "inertial".
      return Result(
          with_span(DelayMechanism(DelayMechanism::Inertial{std::move(time).value()}), TokenSpan(start, *inertial)));
    }
    default:
      return Result();
  }
}

}  // namespace zevrik

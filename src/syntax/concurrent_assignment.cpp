/// @file concurrent_assignment.cpp
/// @brief Concurrent signal assignments and procedure calls.
#include "syntax/concurrent_assignment.h"

#include <memory>
#include <utility>

#include "syntax/aggregate.h"
#include "syntax/assignment.h"
#include "syntax/expression.h"
#include "syntax/names.h"
#include "syntax/waveform.h"

namespace zevrik {

// Decides on the one token after the target, and consumes it before handing the target on, because
// neither parser called here reads that token itself. In "a <= b;" the "<=" is taken and the
// cursor is left on "b".
ParseResult<ConcurrentStatement> parse_target_led_concurrent_statement(ParsingContext& ctx,
                                                                       WithTokenSpan<Target> target) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  switch (token->kind) {
    case Kind::LTE:
      stream.skip();
      return parse_concurrent_assignment(ctx, std::move(target));
    case Kind::SemiColon: {
      stream.skip();
      // Postponed statements do not come through this dispatch, so the flag is false here;
      // parse_postponed calls the same two parsers itself with true.
      auto call = parse_concurrent_procedure_call(ctx, std::move(target), false);
      if (!call) return make_err(std::move(call).error());
      return ConcurrentStatement(std::move(call).value());
    }
    default:
      // The offending token is only peeked at, so it is still current for the caller's recovery.
      return make_err(kinds_error(stream.pos_after_previous(*token), {Kind::LTE, Kind::SemiColon}));
  }
}

// Reads in the fixed order of the grammar: "guarded", then the delay mechanism, then the
// waveforms. Any failure returns before the node is built, and the target is dropped with it.
ParseResult<ConcurrentStatement> parse_concurrent_assignment(ParsingContext& ctx, WithTokenSpan<Target> target,
                                                             bool postponed) {
  // guarded: the drivers are switched off while the enclosing block's guard is false.
  const bool guarded = ctx.stream.skip_if_kind(Kind::Guarded);
  auto delay = parse_delay_mechanism(ctx);
  if (!delay) return make_err(std::move(delay).error());
  auto rhs = parse_conditional_waveforms(ctx);
  if (!rhs) return make_err(std::move(rhs).error());
  // Its parts move once, straight into the box that keeps them.
  auto assignment = std::make_unique<ConcurrentSignalAssignment>();
  assignment->postponed = postponed;
  assignment->guarded = guarded;
  assignment->target = std::move(target);
  assignment->delay_mechanism = std::move(delay).value();
  assignment->right_hand_side = std::move(rhs).value();
  return ConcurrentStatement(std::move(assignment));
}

ParseResult<ConcurrentProcedureCall> parse_concurrent_procedure_call(ParsingContext& ctx, WithTokenSpan<Target> target,
                                                                     bool postponed) {
  // One span serves the call and, when a plain name is wrapped, also the name inside it.
  const TokenSpan span = target.span;
  if (target.item.as_aggregate()) {
    return make_err(Diagnostic(ctx.get_span(span), "Expected procedure call, got aggregate", ErrorCode::SyntaxError));
  }
  // The aggregate case has to be gone by now: std::get throws when the variant holds another
  // alternative.
  Name& name = std::get<Name>(target.item.value);
  // "proc(a, b)" was read as a name of the call or indexed form, so that node is moved out of the
  // target and becomes the call. A bare "proc" has no such node and is wrapped below with an empty
  // parameter list.
  if (CallOrIndexed* call = name.as_call()) {
    return ConcurrentProcedureCall{postponed, with_span(std::move(*call), span)};
  }
  return ConcurrentProcedureCall{postponed, with_span(CallOrIndexed{with_span(std::move(name), span), {}}, span)};
}

// The selector comes before the target in the text, so it is held in a local until
// parse_selected_waveforms takes it over near the end.
ParseResult<ConcurrentSignalAssignment> parse_selected_signal_assignment(ParsingContext& ctx, bool postponed) {
  TokenStream& stream = ctx.stream;
  if (auto with = stream.expect_kind(Kind::With); !with) return make_err(std::move(with).error());
  auto selector = parse_expression(ctx);
  if (!selector) return make_err(std::move(selector).error());
  if (auto select = stream.expect_kind(Kind::Select); !select) return make_err(std::move(select).error());
  // The mark directly follows "select", long before the selection node exists, so the flag waits
  // here and is stored once the waveforms are read.
  const bool matching = stream.skip_if_kind(Kind::Que);

  WithTokenSpan<Target> target;
  if (stream.next_kind_is(Kind::LeftPar)) {
    auto aggregate = parse_aggregate(ctx);
    if (!aggregate) return make_err(std::move(aggregate).error());
    const TokenSpan span = aggregate->span;
    target = with_span(Target(std::move(aggregate->item)), span);
  } else {
    auto name = parse_name(ctx);
    if (!name) return make_err(std::move(name).error());
    const TokenSpan span = name->span;
    target = with_span(Target(std::move(name->item)), span);
  }

  if (auto arrow = stream.expect_kind(Kind::LTE); !arrow) return make_err(std::move(arrow).error());
  const bool guarded = stream.skip_if_kind(Kind::Guarded);
  auto delay = parse_delay_mechanism(ctx);
  if (!delay) return make_err(std::move(delay).error());
  auto selected = parse_selected_waveforms(ctx, std::move(selector).value());
  if (!selected) return make_err(std::move(selected).error());
  selected->matching = matching;
  return ConcurrentSignalAssignment{postponed, guarded, std::move(target), std::move(delay).value(),
                                    AssignmentForm<Waveform>(std::move(selected).value())};
}

}  // namespace zevrik

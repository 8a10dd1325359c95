/// @file assignment.cpp
/// @brief Sequential assignments and procedure calls.
#include "syntax/assignment.h"

#include <memory>
#include <utility>
#include <vector>

#include "syntax/aggregate.h"
#include "syntax/expression.h"
#include "syntax/names.h"
#include "syntax/waveform.h"

namespace zevrik {

namespace {

/// "Expected {kinds}" at the current token (after the previous one when it starts a later
/// line), or "Unexpected EOF".
Diagnostic expected_here(const TokenStream& stream, std::initializer_list<Kind> kinds) {
  const Token* token = stream.peek();
  if (token == nullptr) return stream.eof_error();
  return kinds_error(stream.pos_after_previous(*token), kinds);
}

// The pointer parameter is not read; its static type alone selects the overload, which lets the
// templates below pass a null `const T*` as a tag.
ParseResult<Waveform> parse_value(ParsingContext& ctx, const Waveform*) { return parse_waveform(ctx); }
ParseResult<WithTokenSpan<Expression>> parse_value(ParsingContext& ctx, const WithTokenSpan<Expression>*) {
  return parse_expression(ctx);
}

/// The conditional forms of both value kinds; `T` picks the value parser.
template <typename T>
ParseResult<AssignmentForm<T>> parse_conditional_values(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  const T* tag = nullptr;
  auto first = parse_value(ctx, tag);
  if (!first) return make_err(std::move(first).error());
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());

  // Anything but `when` after the first value makes this a simple form, which succeeds on each
  // path below even when its semicolon is absent.
  if (token->kind != Kind::When) {
    // A simple right-hand side survives a missing ";": the statement is complete already.
    if (token->kind == Kind::SemiColon) {
      stream.skip();
    } else if (token->kind == Kind::Colon) {
      // A colon standing where the semicolon belongs is reported and consumed, so the caller
      // resumes behind it.
      ctx.diagnostics.push(token->kinds_error(ctx.stream.source(), {Kind::SemiColon, Kind::When}));
      stream.skip();
    } else {
      // Any other token is left in place, because it may already start the next statement.
      ctx.diagnostics.push(kinds_error(stream.pos_after_previous(*token), {Kind::SemiColon, Kind::When}));
    }
    return AssignmentForm<T>(std::move(first).value());
  }

  // From here on a missing semicolon is an error result, not a pushed diagnostic, since the
  // statement can no longer be taken as complete.
  stream.skip();
  auto condition = parse_expression(ctx);
  if (!condition) return make_err(std::move(condition).error());
  ConditionalValues<T> values;
  values.branches.push_back(ConditionalBranch<T>{std::move(condition).value(), std::move(first).value()});

  // Each turn starts just after a condition. For `a when c1 else b when c2 else d;` the branch
  // {c1, a} exists already; the first turn adds {c2, b}, and the second finds the semicolon after
  // d and stores d as the else value.
  while (true) {
    token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    // Ending right after a condition leaves `else_value` unset.
    if (token->kind == Kind::SemiColon) {
      stream.skip();
      return AssignmentForm<T>(std::move(values));
    }
    if (token->kind != Kind::Else) return make_err(expected_here(stream, {Kind::SemiColon, Kind::Else}));
    // Taken before the skip, while the cursor still stands on `else`; it is kept if this turn
    // turns out to hold the final value.
    const TokenId else_token = stream.get_current_token_id();
    stream.skip();
    auto value = parse_value(ctx, tag);
    if (!value) return make_err(std::move(value).error());
    token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    // The value just read is moved only once the token behind it is known: `when` makes it a
    // branch, a semicolon makes it the else value.
    if (token->kind == Kind::When) {
      stream.skip();
      auto next_condition = parse_expression(ctx);
      if (!next_condition) return make_err(std::move(next_condition).error());
      values.branches.push_back(ConditionalBranch<T>{std::move(next_condition).value(), std::move(value).value()});
      continue;
    }
    if (token->kind == Kind::SemiColon) {
      stream.skip();
      values.else_value = ElseValue<T>{std::move(value).value(), else_token};
      return AssignmentForm<T>(std::move(values));
    }
    return make_err(expected_here(stream, {Kind::SemiColon, Kind::When}));
  }
}

/// The selected forms of both value kinds.
template <typename T>
ParseResult<SelectedValues<T>> parse_selected_values(ParsingContext& ctx, WithTokenSpan<Expression> selector) {
  TokenStream& stream = ctx.stream;
  const T* tag = nullptr;
  // The selector is taken over here and the alternatives start empty. The `matching` flag is not
  // set in this function; parse_selected_assignment fills it in afterwards.
  SelectedValues<T> selected{std::move(selector), {}};
  // The value is read before any terminator is looked for, so at least one alternative is required
  // and a comma commits to another one.
  while (true) {
    // Remembered before the value so that the alternative spans from its first token to the last
    // token of its choices. The separator is consumed after the span is built and stays outside
    // it.
    const TokenId start = stream.get_current_token_id();
    auto value = parse_value(ctx, tag);
    if (!value) return make_err(std::move(value).error());
    if (auto when = stream.expect_kind(Kind::When); !when) return make_err(std::move(when).error());
    auto choices = parse_choices(ctx);
    if (!choices) return make_err(std::move(choices).error());
    selected.alternatives.push_back(ChoiceAlternative<T>{std::move(choices).value(), std::move(value).value(),
                                                         TokenSpan(start, stream.get_last_token_id())});
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    if (token->kind == Kind::Comma) {
      stream.skip();
      continue;
    }
    if (token->kind == Kind::SemiColon) {
      stream.skip();
      return selected;
    }
    return make_err(expected_here(stream, {Kind::Comma, Kind::SemiColon}));
  }
}

/// The call a target followed by ";" stands for.
ParseResult<SequentialStatement> target_to_call(ParsingContext& ctx, WithTokenSpan<Target> target) {
  // Points into the by-value `target`, which this function owns, so the name or call can be moved
  // out of it below.
  Name* name = std::get_if<Name>(&target.item.value);
  if (name == nullptr) {
    return make_err(
        Diagnostic(ctx.get_span(target.span), "Expected procedure call, got aggregate", ErrorCode::SyntaxError));
  }
  // A name that already carries a call, as in `p(a);`, gives up that call unchanged.
  if (CallOrIndexed* call = name->as_call()) {
    CallOrIndexed taken = std::move(*call);
    return SequentialStatement(with_span(std::move(taken), target.span));
  }
  // A bare name such as `p;` becomes a call with no arguments. The name and the call around it
  // share the span of the target.
  CallOrIndexed call{with_span(std::move(*name), target.span), {}};
  return SequentialStatement(with_span(std::move(call), target.span));
}

}  // namespace

// The two templates are local to this source file; this function and the three after it are the
// instantiations that other code can call.
ParseResult<AssignmentForm<Waveform>> parse_conditional_waveforms(ParsingContext& ctx) {
  return parse_conditional_values<Waveform>(ctx);
}

ParseResult<AssignmentForm<WithTokenSpan<Expression>>> parse_conditional_expressions(ParsingContext& ctx) {
  return parse_conditional_values<WithTokenSpan<Expression>>(ctx);
}

ParseResult<SelectedValues<Waveform>> parse_selected_waveforms(ParsingContext& ctx,
                                                               WithTokenSpan<Expression> selector) {
  return parse_selected_values<Waveform>(ctx, std::move(selector));
}

ParseResult<SelectedValues<WithTokenSpan<Expression>>> parse_selected_expressions(ParsingContext& ctx,
                                                                                  WithTokenSpan<Expression> selector) {
  return parse_selected_values<WithTokenSpan<Expression>>(ctx, std::move(selector));
}

ParseResult<std::optional<ForceMode>> parse_force_mode(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  // Running out of tokens is an error, unlike meeting some other token, which means that no mode
  // was written.
  if (token == nullptr) return make_err(stream.eof_error());
  if (token->kind == Kind::In) {
    stream.skip();
    return std::optional<ForceMode>(ForceMode::In);
  }
  if (token->kind == Kind::Out) {
    stream.skip();
    return std::optional<ForceMode>(ForceMode::Out);
  }
  // The token was only peeked at, so the caller goes on to read it as the start of a value or as
  // the semicolon.
  return std::optional<ForceMode>();
}

ParseResult<SequentialStatement> parse_target_led_sequential_statement(ParsingContext& ctx,
                                                                       WithTokenSpan<Target> target) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());

  // Chooses the statement by the token behind the target. It is peeked at first and skipped inside
  // the matching case, so the error in the default case leaves the cursor on it.
  switch (token->kind) {
    case Kind::LTE: {
      stream.skip();
      // Force and release are recognised by the token after `<=`. Any other token is left
      // unconsumed for the delay mechanism and the waveforms.
      const Token* next = stream.peek();
      if (next == nullptr) return make_err(stream.eof_error());
      if (next->kind == Kind::Force) {
        stream.skip();
        auto mode = parse_force_mode(ctx);
        if (!mode) return make_err(std::move(mode).error());
        // A forced signal takes plain expressions instead of waveforms. This call also handles the
        // closing semicolon, which is why no semicolon check follows it.
        auto rhs = parse_conditional_expressions(ctx);
        if (!rhs) return make_err(std::move(rhs).error());
        return SequentialStatement(SignalForceAssignment{std::move(target), *mode, std::move(rhs).value()});
      }
      if (next->kind == Kind::Release) {
        stream.skip();
        auto mode = parse_force_mode(ctx);
        if (!mode) return make_err(std::move(mode).error());
        // Release has no values, so no right-hand side parser deals with the semicolon and it has
        // to be checked here. The span is taken afterwards, to end at the last token consumed, and
        // before the target is moved away.
        ctx.expect_semicolon();
        const TokenSpan span(target.span.start_token, stream.get_last_token_id());
        return SequentialStatement(SignalReleaseAssignment{std::move(target), *mode, span});
      }
      auto delay = parse_delay_mechanism(ctx);
      if (!delay) return make_err(std::move(delay).error());
      auto rhs = parse_conditional_waveforms(ctx);
      if (!rhs) return make_err(std::move(rhs).error());
      // Its parts move once, straight into the box that keeps them.
      auto assignment = std::make_unique<SignalAssignment>();
      assignment->target = std::move(target);
      assignment->delay_mechanism = std::move(delay).value();
      assignment->right_hand_side = std::move(rhs).value();
      return SequentialStatement(std::move(assignment));
    }
    case Kind::SemiColon:
      // Consumed before the conversion, so an aggregate target fails with the cursor already past
      // the statement.
      stream.skip();
      return target_to_call(ctx, std::move(target));
    case Kind::ColonEq: {
      stream.skip();
      auto rhs = parse_conditional_expressions(ctx);
      if (!rhs) return make_err(std::move(rhs).error());
      auto assignment = std::make_unique<VariableAssignment>();
      assignment->target = std::move(target);
      assignment->right_hand_side = std::move(rhs).value();
      return SequentialStatement(std::move(assignment));
    }
    default:
      return make_err(kinds_error(stream.pos_after_previous(*token), {Kind::ColonEq, Kind::LTE, Kind::SemiColon}));
  }
}

ParseResult<SequentialStatement> parse_selected_assignment(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  if (auto with = stream.expect_kind(Kind::With); !with) return make_err(std::move(with).error());
  auto selector = parse_expression(ctx);
  if (!selector) return make_err(std::move(selector).error());
  if (auto select = stream.expect_kind(Kind::Select); !select) return make_err(std::move(select).error());
  // Remembered until the right-hand side exists, because the flag is stored in the selected values
  // and each successful path below has to copy it there.
  const bool matching = stream.skip_if_kind(Kind::Que);

  // Filled by one of the two branches below. Their failures return at once, so the later
  // dereferences find a value.
  std::optional<WithTokenSpan<Target>> target;
  // A left parenthesis opens an aggregate target; anything else has to parse as a name.
  if (stream.next_kind_is(Kind::LeftPar)) {
    auto aggregate = parse_aggregate(ctx);
    if (!aggregate) return make_err(std::move(aggregate).error());
    target = with_span(Target(std::move(aggregate->item)), aggregate->span);
  } else {
    auto name = parse_name(ctx);
    if (!name) return make_err(std::move(name).error());
    target = with_span(Target(std::move(name->item)), name->span);
  }

  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  if (token->kind == Kind::LTE) {
    stream.skip();
    // Of the two keywords tested after `<=` in the target-led form, only force is tested here,
    // since each selected form needs values to choose from.
    if (stream.skip_if_kind(Kind::Force)) {
      auto mode = parse_force_mode(ctx);
      if (!mode) return make_err(std::move(mode).error());
      // The selector moves into the selected values. Just one of the three right-hand side paths
      // runs, so it is moved at most once.
      auto rhs = parse_selected_expressions(ctx, std::move(selector).value());
      if (!rhs) return make_err(std::move(rhs).error());
      rhs->matching = matching;
      return SequentialStatement(SignalForceAssignment{std::move(*target), *mode, std::move(rhs).value()});
    }
    auto delay = parse_delay_mechanism(ctx);
    if (!delay) return make_err(std::move(delay).error());
    auto rhs = parse_selected_waveforms(ctx, std::move(selector).value());
    if (!rhs) return make_err(std::move(rhs).error());
    rhs->matching = matching;
    return SequentialStatement(SignalAssignment{std::move(*target), std::move(delay).value(), std::move(rhs).value()});
  }
  if (token->kind == Kind::ColonEq) {
    stream.skip();
    auto rhs = parse_selected_expressions(ctx, std::move(selector).value());
    if (!rhs) return make_err(std::move(rhs).error());
    rhs->matching = matching;
    return SequentialStatement(VariableAssignment{std::move(*target), std::move(rhs).value()});
  }
  // A semicolon is not among the accepted tokens: a target introduced by `with` cannot become a
  // procedure call.
  return make_err(kinds_error(stream.pos_after_previous(*token), {Kind::ColonEq, Kind::LTE}));
}

}  // namespace zevrik

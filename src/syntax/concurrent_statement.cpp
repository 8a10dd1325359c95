/// @file concurrent_statement.cpp
/// @brief Concurrent statement lists and dispatch.
#include "syntax/concurrent_statement.h"

#include <utility>

#include "syntax/scratch_list.h"
#include "syntax/aggregate.h"
#include "syntax/assertion.h"
#include "syntax/block_process.h"
#include "syntax/concurrent_assignment.h"
#include "syntax/generate.h"
#include "syntax/instantiation.h"
#include "syntax/names.h"
#include "syntax/nesting.h"
#include "syntax/psl.h"

namespace zevrik {

namespace {

/// Whether a concurrent statement list stops in front of this token.
bool closes_statement_list(Kind kind) {
  // "end" closes any enclosing region, "else" and "elsif" the branches of an if generate, "when"
  // the alternatives of a case generate. If one of them were missing here, the token would reach
  // the statement dispatch and be reported as a broken statement.
  return kind == Kind::End || kind == Kind::Else || kind == Kind::Elsif || kind == Kind::When;
}

/// Where the list resumes after a broken statement (the reserved words stay current).
bool is_recovery_point(Kind kind) {
  // "when", "else" and "elsif" are left out although they close a list: a broken "a <= b when c
  // else d;" contains them, and stopping there would end the list in the middle of that statement.
  return kind == Kind::Block || kind == Kind::Process || kind == Kind::Assert || kind == Kind::End ||
         kind == Kind::SemiColon;
}

/// Wraps a statement parser's node as a concurrent statement.
template <typename T>
ParseResult<ConcurrentStatement> as_statement(ParseResult<T> statement) {
  // Lets the dispatch return any statement parser's result in one line: an error passes through
  // unchanged, and a value is moved into the common statement type.
  if (!statement) return make_err(std::move(statement).error());
  return ConcurrentStatement(std::move(statement).value());
}

// The assertion parser takes no postponed flag, so the flag is added here around the finished
// assertion.
ParseResult<ConcurrentStatement> as_assert(ParseResult<AssertStatement> statement, bool postponed) {
  if (!statement) return make_err(std::move(statement).error());
  return ConcurrentStatement(ConcurrentAssertStatement{postponed, std::move(statement).value()});
}

// Turns a name that is already read into a target, keeping its span, and leaves the choice between
// assignment and call to the next token.
ParseResult<ConcurrentStatement> name_target(ParsingContext& ctx, WithTokenSpan<Name> name) {
  const TokenSpan span = name.span;
  return parse_target_led_concurrent_statement(ctx, with_span(Target(std::move(name.item)), span));
}

/// What follows "postponed" (consumed).
ParseResult<ConcurrentStatement> parse_postponed(ParsingContext& ctx, const std::optional<Ident>& label,
                                                 TokenId start) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  switch (token->kind) {
    case Kind::Process:
      // The process span has to begin at "postponed", which is already consumed, so its token id
      // is handed down.
      return as_statement(parse_process_statement(ctx, label, true, start));
    case Kind::With:
      return as_statement(parse_selected_signal_assignment(ctx, true));
    case Kind::Assert:
      return as_assert(parse_assert_statement(ctx), true);
    case Kind::LeftPar: {
      // postponed (a, b) <= ...: an aggregate is only ever a target.
      auto aggregate = parse_aggregate(ctx);
      if (!aggregate) return make_err(std::move(aggregate).error());
      // "<=" is demanded here, so "postponed (a, b);" fails at the ";" and does not get as far as
      // the procedure call conversion.
      if (auto arrow = stream.expect_kind(Kind::LTE); !arrow) return make_err(std::move(arrow).error());
      const TokenSpan span = aggregate->span;
      return parse_concurrent_assignment(ctx, with_span(Target(std::move(aggregate->item)), span), true);
    }
    default: {
      // A postponed signal assignment, or else a postponed procedure call.
      auto name = parse_name(ctx);
      if (!name) return make_err(std::move(name).error());
      const TokenSpan span = name->span;
      WithTokenSpan<Target> target = with_span(Target(std::move(name->item)), span);
      // Only "<=" makes this an assignment. Whatever else follows the name, the statement is
      // treated as a call, and a ";" is expected before the conversion because
      // parse_concurrent_procedure_call reads no tokens.
      if (stream.skip_if_kind(Kind::LTE)) return parse_concurrent_assignment(ctx, std::move(target), true);
      ctx.expect_semicolon();
      return as_statement(parse_concurrent_procedure_call(ctx, std::move(target), true));
    }
  }
}

/// A labelled statement that starts with a name: a component instantiation without the
/// keyword, an assignment or a procedure call.
ParseResult<ConcurrentStatement> parse_name_led(ParsingContext& ctx, TokenId start) {
  TokenStream& stream = ctx.stream;
  // The first name cannot tell the three forms apart, so it is read before deciding. "u1 : cpu
  // port map (...)" shows "port" next and is an instantiation, while "u1 : cpu;" shows ";" and
  // becomes a procedure call without parameters.
  auto name = parse_name(ctx);
  if (!name) return make_err(std::move(name).error());
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  if (token->kind == Kind::Generic || token->kind == Kind::Port) {
    // A component can only be named by a simple or selected name, but parse_name also accepts
    // wider forms such as calls, so the name is checked before it is used as the unit.
    if (auto selected = expect_selected_name(*name, ctx); !selected) return make_err(std::move(selected).error());
    return as_statement(
        parse_instantiation_tail(ctx, start, InstantiatedUnit(InstantiatedUnit::Component{std::move(name).value()})));
  }
  return name_target(ctx, std::move(name).value());
}

}  // namespace

ParseResult<ConcurrentStatement> parse_concurrent_statement(ParsingContext& ctx, const std::optional<Ident>& label) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  // Taken before any keyword is skipped, so that instantiations and postponed processes can start
  // their spans at "component", "entity", "configuration" or "postponed".
  const TokenId start = stream.get_current_token_id();
  // Asked before the switch, which has no case of its own for these directives.
  if (starts_psl_directive(stream)) return ConcurrentStatement(std::move(parse_psl_directive(ctx).item));
  switch (token->kind) {
    case Kind::Block:
      return as_statement(parse_block_statement(ctx, label));
    case Kind::Process:
      return as_statement(parse_process_statement(ctx, label, false, start));
    case Kind::Postponed:
      stream.skip();
      return parse_postponed(ctx, label, start);
    case Kind::Assert:
      return as_assert(parse_assert_statement(ctx), false);
    case Kind::With:
      return as_statement(parse_selected_signal_assignment(ctx, false));
    case Kind::Component: {
      stream.skip();
      auto name = parse_selected_name(ctx);
      if (!name) return make_err(std::move(name).error());
      return as_statement(
          parse_instantiation_tail(ctx, start, InstantiatedUnit(InstantiatedUnit::Component{std::move(name).value()})));
    }
    // Only this form goes through parse_entity_instantiated_unit; components and configurations
    // are named by a selected name alone.
    case Kind::Entity: {
      stream.skip();
      auto unit = parse_entity_instantiated_unit(ctx);
      if (!unit) return make_err(std::move(unit).error());
      return as_statement(parse_instantiation_tail(ctx, start, std::move(unit).value()));
    }
    case Kind::Configuration: {
      stream.skip();
      auto name = parse_selected_name(ctx);
      if (!name) return make_err(std::move(name).error());
      return as_statement(parse_instantiation_tail(
          ctx, start, InstantiatedUnit(InstantiatedUnit::Configuration{std::move(name).value()})));
    }
    case Kind::For:
      return as_statement(parse_for_generate_statement(ctx, label));
    case Kind::If:
      return as_statement(parse_if_generate_statement(ctx, label));
    case Kind::Case:
      return as_statement(parse_case_generate_statement(ctx, label));
    case Kind::Identifier:
      return parse_name_led(ctx, start);
    // The shared dispatch also accepts ";" after the aggregate, which then gives the clearer error
    // that a procedure call was expected.
    case Kind::LeftPar: {
      auto aggregate = parse_aggregate(ctx);
      if (!aggregate) return make_err(std::move(aggregate).error());
      const TokenSpan span = aggregate->span;
      return parse_target_led_concurrent_statement(ctx, with_span(Target(std::move(aggregate->item)), span));
    }
    // An external name, as in "<< signal ... >> <= '1';", is accepted only as the target of an
    // assignment, so "<=" is required and no call is tried.
    case Kind::LtLt: {
      auto name = parse_name(ctx);
      if (!name) return make_err(std::move(name).error());
      if (auto arrow = stream.expect_kind(Kind::LTE); !arrow) return make_err(std::move(arrow).error());
      const TokenSpan span = name->span;
      return parse_concurrent_assignment(ctx, with_span(Target(std::move(name->item)), span));
    }
    default:
      return make_err(token->kinds_error(ctx.stream.source(), {Kind::Block, Kind::Process, Kind::Component, Kind::Configuration,
                                          Kind::Entity, Kind::For, Kind::If, Kind::Case, Kind::Assert,
                                          Kind::Postponed, Kind::With, Kind::Identifier, Kind::LtLt,
                                          Kind::LeftPar}));
  }
}

ParseResult<ConcurrentStatements> parse_concurrent_statements(ParsingContext& ctx) {
  // Blocks and generates nest through this list; the guard bounds that recursion.
  NestingGuard guard(ctx);
  // Returned instead of pushed and skipped, so the enclosing parser gets the error and this list
  // reads no further.
  if (guard.exceeded()) return make_err(guard.error());
  TokenStream& stream = ctx.stream;
  ScratchList<LabeledConcurrentStatement> statements;
  while (true) {
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    if (closes_statement_list(token->kind)) return statements.take();

    // Remembered to find out, after a failure, whether the statement consumed any token at all.
    const std::size_t begin_index = stream.get_current_index();
    TokenId start = stream.get_current_token_id();
    std::optional<Ident> label;
    // An identifier first is a label (before ":"), or the target or call that the
    // statement starts with.
    auto read_statement = [&]() -> ParseResult<ConcurrentStatement> {
      if (token->kind != Kind::Identifier) return parse_concurrent_statement(ctx, label);
      // Read into the target, which keeps the name unless a ":" makes it the label.
      WithTokenSpan<Target> target;
      // A reference into the target itself: filling the name here fills the target, so an
      // unlabelled "a <= b;" needs no conversion afterwards.
      Name& name = std::get<Name>(target.item.value);
      if (auto error = parse_name_into(ctx, name, target.span)) return make_err(std::move(*error));
      if (!stream.skip_if_kind(Kind::Colon)) return parse_target_led_concurrent_statement(ctx, std::move(target));
      // In "u1 : block" the name turns out to be a label and is moved back out of the target. A
      // label must be a simple name, so a form such as "u1(0) :" is an error.
      auto ident = expect_simple_name(ctx, WithTokenSpan<Name>{std::move(name), target.span});
      if (!ident) return make_err(std::move(ident).error());
      label = std::move(ident).value();
      // The statement's span starts after the label and its ":"; the label keeps its own position.
      // Without a label, the start stays at the first token.
      start = stream.get_current_token_id();
      return parse_concurrent_statement(ctx, label);
    };
    ParseResult<ConcurrentStatement> statement = read_statement();

    if (statement) {
      statements.emplace_back(std::move(label), Reference(),
                              with_span(std::move(statement).value(), TokenSpan(start, stream.get_last_token_id())));
      continue;
    }

    // The error is recorded and the list goes on. For "foo bar;" the name "foo" is read, "bar" is
    // neither "<=" nor ";", the loop below skips "bar", the ";" is consumed, and the next round
    // starts at the following statement.
    ctx.diagnostics.push(std::move(statement).error());
    // A statement that failed on its very first token must not be retried there.
    if (stream.get_current_index() == begin_index &&
        (stream.next_kind_is(Kind::Block) || stream.next_kind_is(Kind::Process) ||
         stream.next_kind_is(Kind::Assert))) {
      // These three kinds are recovery points, so the loop below would stop on the same token at
      // once and the list would never advance. Skipping it guarantees progress.
      stream.skip();
    }
    while (const Token* skipped = stream.peek()) {
      if (is_recovery_point(skipped->kind)) break;
      stream.skip();
    }
    // No closing token was found, so the list fails as well, in addition to the diagnostic already
    // pushed for the statement.
    if (stream.at_end()) return make_err(stream.eof_error());
    // A ";" belongs to the broken statement and is consumed. The other recovery points stay
    // current, because they begin the next statement or close the list.
    stream.skip_if_kind(Kind::SemiColon);
  }
}

}  // namespace zevrik

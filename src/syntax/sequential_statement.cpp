/// @file sequential_statement.cpp
/// @brief Sequential statement lists, dispatch and simple statements.
#include "syntax/sequential_statement.h"

#include <utility>

#include "syntax/scratch_list.h"
#include "syntax/aggregate.h"
#include "syntax/assertion.h"
#include "syntax/assignment.h"
#include "syntax/block_process.h"
#include "syntax/control_statement.h"
#include "syntax/expression.h"
#include "syntax/names.h"
#include "syntax/nesting.h"
#include "syntax/object_declaration.h"

namespace zevrik {

namespace {

/// Whether a statement list stops in front of this token.
bool closes_statement_list(Kind kind) {
  // The same four words end a list normally and stop the skipping after a failed statement, so
  // parse_sequential_statements returns a list only in front of one of them. "else" and "elsif"
  // close a branch of an if, "when" an alternative of a case.
  return kind == Kind::End || kind == Kind::Else || kind == Kind::Elsif || kind == Kind::When;
}

ParseResult<SequentialStatement> parse_wait_statement(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  if (auto wait = stream.expect_kind(Kind::Wait); !wait) return make_err(std::move(wait).error());
  WaitStatement statement;
  // Each clause may be absent, so "wait;" gives an empty statement, but the order on, until, for
  // is fixed: in "wait for 10 ns until x;" the "until" is met where the semicolon is expected.
  if (stream.skip_if_kind(Kind::On)) {
    auto names = parse_name_list(ctx);
    if (!names) return make_err(std::move(names).error());
    statement.sensitivity_clause = std::move(names).value();
  }
  auto until = parse_optional_clause(ctx, Kind::Until);
  if (!until) return make_err(std::move(until).error());
  statement.condition_clause = std::move(until).value();
  auto timeout = parse_optional_clause(ctx, Kind::For);
  if (!timeout) return make_err(std::move(timeout).error());
  statement.timeout_clause = std::move(timeout).value();
  // The outcome is not looked at here, so the statement is kept whatever stands in place of the
  // semicolon; the other simple statements do the same.
  ctx.expect_semicolon();
  return SequentialStatement(std::move(statement));
}

ParseResult<SequentialStatement> parse_report_statement(ParsingContext& ctx) {
  if (auto report = ctx.stream.expect_kind(Kind::Report); !report) return make_err(std::move(report).error());
  auto message = parse_expression(ctx);
  if (!message) return make_err(std::move(message).error());
  auto severity = parse_optional_clause(ctx, Kind::Severity);
  if (!severity) return make_err(std::move(severity).error());
  ctx.expect_semicolon();
  return SequentialStatement(ReportStatement{std::move(message).value(), std::move(severity).value()});
}

/// next and exit share their shape: [label] [when condition].
template <typename Statement>
ParseResult<SequentialStatement> parse_loop_control(ParsingContext& ctx, Kind keyword) {
  if (auto word = ctx.stream.expect_kind(keyword); !word) return make_err(std::move(word).error());
  Statement statement;
  // "when" is a keyword and not an identifier, so "exit when done;" has no label, while "next
  // outer when i = 3;" has the label outer and the condition i = 3.
  if (std::optional<Ident> label = ctx.stream.pop_optional_ident()) statement.loop_label = with_ref(std::move(*label));
  auto condition = parse_optional_clause(ctx, Kind::When);
  if (!condition) return make_err(std::move(condition).error());
  statement.condition = std::move(condition).value();
  ctx.expect_semicolon();
  return SequentialStatement(std::move(statement));
}

ParseResult<SequentialStatement> parse_return_statement(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  if (auto word = stream.expect_kind(Kind::Return); !word) return make_err(std::move(word).error());
  ReturnStatement statement;
  // A bare "return;" must be told apart first, since parse_expression needs an expression to read.
  if (!stream.next_kind_is(Kind::SemiColon)) {
    auto expr = parse_expression(ctx);
    if (!expr) return make_err(std::move(expr).error());
    statement.expression = std::move(expr).value();
    auto rest = parse_conditional_else(ctx);
    if (!rest) return make_err(std::move(rest).error());
    statement.else_values = std::move(rest).value();
  }
  ctx.expect_semicolon();
  return SequentialStatement(std::move(statement));
}

/// The target of a statement that starts with a name, then the rest of the statement.
ParseResult<SequentialStatement> parse_name_led_statement(ParsingContext& ctx) {
  auto name = parse_name(ctx);
  if (!name) return make_err(std::move(name).error());
  const TokenSpan span = name->span;
  return parse_target_led_sequential_statement(ctx, with_span(Target(std::move(name->item)), span));
}

}  // namespace

ParseResult<SequentialStatement> parse_sequential_statement(ParsingContext& ctx, const std::optional<Ident>& label) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  // The token is only peeked at, because the functions called here expect their own first keyword.
  // The label goes just to the compound statements, whose closing "end" may repeat it.
  switch (token->kind) {
    case Kind::Wait:
      return parse_wait_statement(ctx);
    case Kind::Assert: {
      auto statement = parse_assert_statement(ctx);
      if (!statement) return make_err(std::move(statement).error());
      return SequentialStatement(std::move(statement).value());
    }
    case Kind::Report:
      return parse_report_statement(ctx);
    case Kind::If:
      return parse_if_statement(ctx, label);
    case Kind::Case:
      return parse_case_statement(ctx, label);
    case Kind::Loop:
    case Kind::While:
    case Kind::For:
      return parse_loop_statement(ctx, label);
    case Kind::Next:
      return parse_loop_control<NextStatement>(ctx, Kind::Next);
    case Kind::Exit:
      return parse_loop_control<ExitStatement>(ctx, Kind::Exit);
    case Kind::Return:
      return parse_return_statement(ctx);
    case Kind::Null:
      stream.skip();
      ctx.expect_semicolon();
      return SequentialStatement(NullStatement{});
    case Kind::With:
      return parse_selected_assignment(ctx);
    case Kind::Block:
      // In other editions "block" falls out of the switch and gets the error below.
      if (ctx.standard == VhdlStandard::VHDL2019) return parse_sequential_block_statement(ctx, label);
      break;
    // An aggregate as target, as in "(a, b) := c;".
    case Kind::LeftPar: {
      auto aggregate = parse_aggregate(ctx);
      if (!aggregate) return make_err(std::move(aggregate).error());
      const TokenSpan span = aggregate->span;
      return parse_target_led_sequential_statement(ctx, with_span(Target(std::move(aggregate->item)), span));
    }
    case Kind::Identifier:
    // "<<" opens an external name, which can be a target like any other name.
    case Kind::LtLt:
      return parse_name_led_statement(ctx);
    case Kind::StringLiteral:
      // An expanded name inside function "+": "+".v := 0;
      if (stream.nth_kind_is(1, Kind::Dot)) return parse_name_led_statement(ctx);
      [[fallthrough]];
    default:
      break;
  }
  // Reached with nothing consumed, so `token` is still the current one and the error lies on it.
  return make_err(token->kinds_error(ctx.stream.source(), {Kind::Wait, Kind::Assert, Kind::Report, Kind::If, Kind::Case, Kind::For,
                                          Kind::Loop, Kind::While, Kind::Next, Kind::Exit, Kind::Return, Kind::Null,
                                          Kind::With, Kind::Identifier, Kind::LeftPar, Kind::LtLt}));
}

ParseResult<SequentialStatements> parse_sequential_statements(ParsingContext& ctx) {
  // Statement lists recurse through if, case and loop bodies. The guard lives as long as this
  // call, and too deep a nesting fails before any token is consumed.
  NestingGuard guard(ctx);
  if (guard.exceeded()) return make_err(guard.error());
  TokenStream& stream = ctx.stream;
  // Lists read inside a statement of this one use the same thread's stack above these elements,
  // and are gone again before the next element is added here. On an early error return the
  // destructor drops what was gathered.
  ScratchList<LabeledSequentialStatement> statements;
  while (true) {
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    if (closes_statement_list(token->kind)) return statements.take();

    // Not const: a label moves the start to the token after its colon.
    TokenId start = stream.get_current_token_id();
    std::optional<Ident> label;
    // Built by the one call that reads it, with no placeholder made first and replaced.
    ParseResult<SequentialStatement> statement = [&]() -> ParseResult<SequentialStatement> {
      // Only an identifier can be a label, so any other first token goes straight to the dispatch.
      if (token->kind != Kind::Identifier) return parse_sequential_statement(ctx, label);
      // A leading name is either a label (followed by ":") or the statement's target: it is
      // read into the target, which keeps it in the common case.
      WithTokenSpan<Target> target;
      // Relies on a default-constructed Target holding a Name; with another first alternative
      // std::get would throw.
      Name& name = std::get<Name>(target.item.value);
      if (auto error = parse_name_into(ctx, name, target.span)) return make_err(std::move(*error));
      // The assignment sign is a token of its own, so "a := b;" does not match here, while "lbl :
      // a := b;" does.
      if (stream.skip_if_kind(Kind::Colon)) {
        // A label is one identifier, so the name read as a possible target is narrowed here; a
        // selected name such as "a.b" before the colon is an error.
        auto ident = expect_simple_name(ctx, WithTokenSpan<Name>{std::move(name), target.span});
        if (!ident) return make_err(std::move(ident).error());
        label = std::move(ident).value();
        // Keeps the label out of the statement's span: with "lbl" as token 10 and the colon as
        // token 11, the span starts at 12.
        start = stream.get_current_token_id();
        return parse_sequential_statement(ctx, label);
      }
      // The name is already consumed, so the dispatch, which would read one again, is passed over
      // and the rest is read for this target.
      return parse_target_led_sequential_statement(ctx, std::move(target));
    }();

    if (statement) {
      // Added only once the whole statement is read, as ScratchList demands. The span ends at the
      // last token consumed, normally the semicolon.
      statements.emplace_back(std::move(label), Reference(),
                              with_span(std::move(statement).value(), TokenSpan(start, stream.get_last_token_id())));
      continue;
    }
    ctx.diagnostics.push(std::move(statement).error());
    // Skips to the next closing word, not to the next semicolon, so later statements of this list
    // are dropped too while those before the error are kept. The word stays current and the next
    // round returns the list; if the tokens run out instead, that round returns the end-of-file
    // error.
    while (const Token* skipped = stream.peek()) {
      if (closes_statement_list(skipped->kind)) break;
      stream.skip();
    }
  }
}

}  // namespace zevrik

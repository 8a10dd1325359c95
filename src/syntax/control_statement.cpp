/// @file control_statement.cpp
/// @brief If, case and loop statements.
#include "syntax/control_statement.h"

#include <utility>

#include "syntax/aggregate.h"
#include "syntax/end_names.h"
#include "syntax/expression.h"
#include "syntax/sequential_statement.h"
#include "syntax/subtype_indication.h"

namespace zevrik {

namespace {

// Reads if, case and loop statements by the same route: the header, a nested list from
// parse_sequential_statements, the closing keywords, then the end label and semicolon. The nested
// reader leaves the token it stopped at, and each statement decides here whether that token may
// follow: "elsif", "else" or "end" in an if, "when" or "end" in a case, "end" in a loop. Other
// tokens give an error placed just after the previous token, and running out of input gives the
// end-of-file error. The first error is returned and the partly built statement is dropped. The
// opening label comes in from the caller, as it stands before the keyword.
Diagnostic expected_here(const TokenStream& stream, std::initializer_list<Kind> kinds) {
  const Token* token = stream.peek();
  if (token == nullptr) return stream.eof_error();
  return kinds_error(stream.pos_after_previous(*token), kinds);
}

/// The optional label after the closing keywords, checked against the statement's label.
std::optional<TokenId> read_end_label(ParsingContext& ctx, const std::optional<Ident>& label) {
  // The identifier is taken even when the statement has no label, so check_end_label also sees an
  // end label that has nothing to match.
  const std::optional<Ident> end_label = ctx.stream.pop_optional_ident();
  return check_end_label(ctx, label, end_label);
}

}  // namespace

// The "if" and every "elsif" go through one loop, and "else" is stored apart. So "if a then x;
// elsif b then y; else z; end if;" gives two branches and an else value.
ParseResult<SequentialStatement> parse_if_statement(ParsingContext& ctx, const std::optional<Ident>& label) {
  TokenStream& stream = ctx.stream;
  if (auto if_token = stream.expect_kind(Kind::If); !if_token) return make_err(std::move(if_token).error());

  IfStatement statement;
  while (true) {
    // Each branch is read where it stays: its condition in place, its statements moved once.
    ConditionalBranch<SequentialStatements>& branch = statement.conditionals.branches.emplace_back();
    // `branch` refers into the vector, and the next emplace_back may move its elements. The
    // reference is therefore bound anew in each round and not used after the loop.
    if (auto error = parse_expression_into(ctx, branch.condition.item, branch.condition.span)) {
      return make_err(std::move(*error));
    }
    if (auto then = stream.expect_kind(Kind::Then); !then) return make_err(std::move(then).error());
    auto statements = parse_sequential_statements(ctx);
    if (!statements) return make_err(std::move(statements).error());
    if (stream.at_end()) return make_err(stream.eof_error());
    branch.value = std::move(statements).value();
    // "elsif" is consumed here, so the next round starts directly at its condition.
    if (!stream.skip_if_kind(Kind::Elsif)) break;
  }

  if (auto else_token = stream.pop_if_kind(Kind::Else)) {
    auto statements = parse_sequential_statements(ctx);
    if (!statements) return make_err(std::move(statements).error());
    if (stream.at_end()) return make_err(stream.eof_error());
    // After "else" nothing but "end" may follow, so a further "elsif" or "else" is reported here.
    if (!stream.next_kind_is(Kind::End)) return make_err(expected_here(stream, {Kind::End}));
    stream.skip();
    statement.conditionals.else_value = ElseValue<SequentialStatements>{std::move(statements).value(), *else_token};
  } else if (stream.next_kind_is(Kind::End)) {
    stream.skip();
  } else {
    // The branch's list stopped at a "when".
    return make_err(expected_here(stream, {Kind::Elsif, Kind::Else, Kind::End}));
  }
  // Both accepted paths above have consumed "end", which leaves the closing "if".
  if (auto if_token = stream.expect_kind(Kind::If); !if_token) return make_err(std::move(if_token).error());

  statement.end_label_pos = read_end_label(ctx, label);
  ctx.expect_semicolon();
  return SequentialStatement(std::move(statement));
}

ParseResult<SequentialStatement> parse_case_statement(ParsingContext& ctx, const std::optional<Ident>& label) {
  TokenStream& stream = ctx.stream;
  if (auto case_token = stream.expect_kind(Kind::Case); !case_token) return make_err(std::move(case_token).error());
  const bool matching = stream.skip_if_kind(Kind::Que);
  auto selector = parse_expression(ctx);
  if (!selector) return make_err(std::move(selector).error());
  if (auto is = stream.expect_kind(Kind::Is); !is) return make_err(std::move(is).error());
  // The first "when" is consumed here and later ones at the bottom of the loop, so each round
  // starts on the choices. It also means a case without alternatives is an error.
  if (auto when = stream.expect_kind(Kind::When); !when) return make_err(std::move(when).error());

  // The 0 holds the place of the end token, which is set before the one successful return.
  CaseStatement statement{matching, std::move(selector).value(), {}, 0, std::nullopt};
  while (true) {
    // The span of an alternative starts at its first choice, not at "when".
    const TokenId start = stream.get_current_token_id();
    auto choices = parse_choices(ctx);
    if (!choices) return make_err(std::move(choices).error());
    if (auto arrow = stream.expect_kind(Kind::RightArrow); !arrow) return make_err(std::move(arrow).error());
    auto statements = parse_sequential_statements(ctx);
    if (!statements) return make_err(std::move(statements).error());
    // The span is closed before the following "when" or "end" is consumed; otherwise it would take
    // in a token of what follows. With an empty statement list it ends at the arrow.
    ChoiceAlternative<SequentialStatements> alternative{std::move(choices).value(), std::move(statements).value(),
                                                        TokenSpan(start, stream.get_last_token_id())};
    if (stream.at_end()) return make_err(stream.eof_error());
    if (stream.skip_if_kind(Kind::When)) {
      statement.alternatives.push_back(std::move(alternative));
      continue;
    }
    if (!stream.next_kind_is(Kind::End)) return make_err(expected_here(stream, {Kind::When, Kind::End}));
    statement.end_token = stream.get_current_token_id();
    stream.skip();
    if (auto end_case = stream.expect_kind(Kind::Case); !end_case) return make_err(std::move(end_case).error());
    // "case?" must close with "end case?". For a plain case a "?" is not consumed here and so
    // meets the label and semicolon checks.
    if (matching) {
      if (auto que = stream.expect_kind(Kind::Que); !que) return make_err(std::move(que).error());
    }
    statement.end_label_pos = read_end_label(ctx, label);
    statement.alternatives.push_back(std::move(alternative));
    ctx.expect_semicolon();
    return SequentialStatement(std::move(statement));
  }
}

// A bare "loop" leaves the iteration scheme unset. A token that is none of "while", "for" and
// "loop" passes both tests and fails where "loop" is expected.
ParseResult<SequentialStatement> parse_loop_statement(ParsingContext& ctx, const std::optional<Ident>& label) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());

  LoopStatement statement;
  if (token->kind == Kind::While) {
    stream.skip();
    auto condition = parse_expression(ctx);
    if (!condition) return make_err(std::move(condition).error());
    statement.iteration_scheme = IterationScheme(IterationScheme::While{std::move(condition).value()});
  } else if (token->kind == Kind::For) {
    stream.skip();
    auto parameter = stream.expect_ident();
    if (!parameter) return make_err(std::move(parameter).error());
    if (auto in = stream.expect_kind(Kind::In); !in) return make_err(std::move(in).error());
    auto range = parse_discrete_range(ctx);
    if (!range) return make_err(std::move(range).error());
    // The parameter is wrapped as a declaration because the loop itself introduces the name.
    statement.iteration_scheme =
        IterationScheme(IterationScheme::For{with_decl(std::move(parameter).value()), std::move(range).value()});
  }
  auto loop = stream.expect_kind(Kind::Loop);
  if (!loop) return make_err(std::move(loop).error());
  statement.loop_token = *loop;

  auto statements = parse_sequential_statements(ctx);
  if (!statements) return make_err(std::move(statements).error());
  statement.statements = std::move(statements).value();
  if (stream.at_end()) return make_err(stream.eof_error());
  // The list may also stop at a token that suits another statement, such as "when", so "end" is
  // checked and not assumed.
  if (!stream.next_kind_is(Kind::End)) return make_err(expected_here(stream, {Kind::End}));
  statement.end_token = stream.get_current_token_id();
  stream.skip();
  if (auto end_loop = stream.expect_kind(Kind::Loop); !end_loop) return make_err(std::move(end_loop).error());

  statement.end_label_pos = read_end_label(ctx, label);
  ctx.expect_semicolon();
  return SequentialStatement(std::move(statement));
}

}  // namespace zevrik

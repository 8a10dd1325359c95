/// @file generate.cpp
/// @brief Generate statements and generate bodies.
#include "syntax/generate.h"

#include <utility>

#include "syntax/aggregate.h"
#include "syntax/association.h"
#include "syntax/concurrent_statement.h"
#include "syntax/declarative_part.h"
#include "syntax/end_names.h"
#include "syntax/expression.h"
#include "syntax/names.h"
#include "syntax/subtype_indication.h"

namespace zevrik {

namespace {

/// generate [label] ; after the statement's "end"; returns the end label's check.
ParseResult<std::optional<TokenId>> parse_generate_closing(ParsingContext& ctx, const std::optional<Ident>& label) {
  // The caller must already have consumed "end". A missing "generate" fails the whole statement,
  // while the outcome of the semicolon check is not looked at, so the statement is still built
  // without one.
  if (auto generate = ctx.stream.expect_kind(Kind::Generate); !generate) return make_err(std::move(generate).error());
  const std::optional<Ident> end_label = ctx.stream.pop_optional_ident();
  ctx.expect_semicolon();
  return check_end_label(ctx, label, end_label);
}

/// The condition of an if or elsif alternative, with the alternative label written before
/// it (alt : condition), if any.
struct GenerateCondition {
  std::optional<WithDecl<Ident>> alternative_label;
  WithTokenSpan<Expression> condition;
};

// A label and a condition can both open with an identifier, so an expression is read first and the
// token after it decides. In "a1 : x = 1 generate" the first read gives a1, the colon turns it
// into the label, and a second read gives x = 1. In "x = 1 generate" no colon follows, so the
// first read already is the condition.
ParseResult<GenerateCondition> parse_generate_condition(ParsingContext& ctx) {
  auto first = parse_expression(ctx);
  if (!first) return make_err(std::move(first).error());
  if (!ctx.stream.skip_if_kind(Kind::Colon)) return GenerateCondition{std::nullopt, std::move(first).value()};
  // What was read as an expression is narrowed to a name and then to a simple name. Either step
  // can fail, and then no condition is returned.
  auto name = expression_to_name(ctx, std::move(first).value());
  if (!name) return make_err(std::move(name).error());
  auto label = expect_simple_name(ctx, std::move(name).value());
  if (!label) return make_err(std::move(label).error());
  auto condition = parse_expression(ctx);
  if (!condition) return make_err(std::move(condition).error());
  return GenerateCondition{with_decl(std::move(label).value()), std::move(condition).value()};
}

}  // namespace

// Tells parse_generate_body whether to read declarations before the statements. A labelled
// statement starts with an identifier and so gives false. That is also why "for" can be listed: a
// for generate statement has its label in front, so a bare "for" here opens a configuration
// specification.
ParseResult<bool> check_declarative_part_start(const ParsingContext& ctx) {
  const Token* token = ctx.stream.peek();
  if (token == nullptr) return make_err(ctx.stream.eof_error());
  switch (token->kind) {
    case Kind::Package:
    case Kind::Use:
    case Kind::Component:
    case Kind::Attribute:
    // A lone "begin" counts too, so a body written as "begin statements" takes the declarative
    // branch, where that "begin" is consumed.
    case Kind::Begin:
    case Kind::For:
    case Kind::Signal:
    case Kind::Constant:
    case Kind::Variable:
    case Kind::File:
    case Kind::Alias:
    case Kind::Shared:
    case Kind::Type:
    case Kind::Subtype:
    case Kind::Pure:
    case Kind::Impure:
    case Kind::Function:
    case Kind::Procedure:
    case Kind::View:
      return true;
    default:
      return false;
  }
}

// Shared by the for, if and case statements. It reads one alternative and returns with the cursor
// on whatever follows it, so each caller decides for itself which of "end", "elsif", "else" or
// "when" may come next.
ParseResult<GenerateBody> parse_generate_body(ParsingContext& ctx, std::optional<WithDecl<Ident>> alternative_label) {
  TokenStream& stream = ctx.stream;
  GenerateBody body;
  auto has_declarations = check_declarative_part_start(ctx);
  if (!has_declarations) return make_err(std::move(has_declarations).error());
  // Once this branch is taken "begin" is mandatory, even after an empty set of declarations.
  // Otherwise body.declarations stays empty, which keeps a body without "begin" distinct from one
  // that has it.
  if (*has_declarations) {
    auto declarations = parse_declarative_part(ctx);
    if (!declarations) return make_err(std::move(declarations).error());
    auto begin = stream.expect_kind(Kind::Begin);
    if (!begin) return make_err(std::move(begin).error());
    body.declarations = GenerateDeclarativePart{std::move(declarations).value(), *begin};
  }
  auto statements = parse_concurrent_statements(ctx);
  if (!statements) return make_err(std::move(statements).error());
  body.statements = std::move(statements).value();

  // The alternative's own end: "end ;" or "end label ;", never "end generate".
  if (stream.next_kind_is(Kind::End)) {
    // The token after "end" is examined before anything is consumed. In "end ; end generate ;" the
    // first "end" closes the alternative and is taken here. With "end generate" neither branch
    // matches, and the caller finds the "end" untouched.
    if (stream.nth_kind_is(1, Kind::SemiColon)) {
      // The id has to be read before the skips, since it names the token under the cursor.
      body.end_token = stream.get_current_token_id();
      stream.skip();
      stream.skip();
    } else if (stream.nth_kind_is(1, Kind::Identifier)) {
      body.end_token = stream.get_current_token_id();
      stream.skip();
      auto end_label = stream.expect_ident();
      if (!end_label) return make_err(std::move(end_label).error());
      std::optional<Ident> label;
      // Copied rather than moved, because the body takes over alternative_label further down.
      // Without an alternative label the end label is checked against an empty one.
      if (alternative_label) label = alternative_label->tree;
      // Like every other end label: kept only when it repeats the alternative's label.
      body.end_label = check_end_label(ctx, label, std::move(end_label).value());
      ctx.expect_semicolon();
    }
  }
  // Moved only now, after the end label check has read it.
  body.alternative_label = std::move(alternative_label);
  return body;
}

// Unlike the other two statements there is exactly one body, so no loop is needed and the token
// after the body must be "end".
ParseResult<ForGenerateStatement> parse_for_generate_statement(ParsingContext& ctx,
                                                               const std::optional<Ident>& label) {
  TokenStream& stream = ctx.stream;
  auto for_token = stream.expect_kind(Kind::For);
  if (!for_token) return make_err(std::move(for_token).error());
  auto index = stream.expect_ident();
  if (!index) return make_err(std::move(index).error());
  if (auto in = stream.expect_kind(Kind::In); !in) return make_err(std::move(in).error());
  auto range = parse_discrete_range(ctx);
  if (!range) return make_err(std::move(range).error());
  auto generate = stream.expect_kind(Kind::Generate);
  if (!generate) return make_err(std::move(generate).error());
  // The body of a for generate has no alternative label to pass on.
  auto body = parse_generate_body(ctx, std::nullopt);
  if (!body) return make_err(std::move(body).error());
  auto end = stream.expect_kind(Kind::End);
  if (!end) return make_err(std::move(end).error());
  auto end_label_pos = parse_generate_closing(ctx, label);
  if (!end_label_pos) return make_err(std::move(end_label_pos).error());
  // The span is computed after parse_generate_closing, so that the last consumed token is the end
  // of the statement and not of its body.
  return ForGenerateStatement{with_decl(std::move(index).value()),
                              std::move(range).value(),
                              *generate,
                              std::move(body).value(),
                              *end,
                              *end_label_pos,
                              TokenSpan(*for_token, stream.get_last_token_id())};
}

// Each round of the loop reads condition, "generate" and body for "if" or one "elsif"; an "else"
// is handled after the loop. For "if a generate ... elsif b generate ... else generate ... end
// generate;" this gives two branches and an else value. On both ways out exactly one "end" is
// consumed before parse_generate_closing runs.
ParseResult<IfGenerateStatement> parse_if_generate_statement(ParsingContext& ctx, const std::optional<Ident>& label) {
  TokenStream& stream = ctx.stream;
  auto if_token = stream.expect_kind(Kind::If);
  if (!if_token) return make_err(std::move(if_token).error());

  IfGenerateStatement statement;
  bool has_else = false;
  while (true) {
    auto condition = parse_generate_condition(ctx);
    if (!condition) return make_err(std::move(condition).error());
    if (auto generate = stream.expect_kind(Kind::Generate); !generate) return make_err(std::move(generate).error());
    // The label goes to the body and the condition to the branch. They are separate members, so
    // moving one leaves the other intact for the push below.
    auto body = parse_generate_body(ctx, std::move(condition->alternative_label));
    if (!body) return make_err(std::move(body).error());
    statement.conditionals.branches.push_back(
        ConditionalBranch<GenerateBody>{std::move(condition->condition), std::move(body).value()});

    // The body has already taken an "end" of its own, so an "end" seen here belongs to the
    // statement.
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    if (token->kind == Kind::Elsif) {
      stream.skip();
      continue;
    }
    if (token->kind == Kind::Else) {
      // "else" is left unconsumed because its token id is still needed after the loop.
      has_else = true;
      break;
    }
    if (token->kind == Kind::End) {
      stream.skip();
      break;
    }
    return make_err(kinds_error(stream.pos_after_previous(*token), {Kind::End, Kind::Elsif, Kind::Else}));
  }

  if (has_else) {
    const TokenId else_token = stream.get_current_token_id();
    stream.skip();
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    std::optional<WithDecl<Ident>> alternative_label;
    // An else has no condition, so its first token is enough to decide: "generate" means no label,
    // and an identifier must be followed by ": generate".
    if (token->kind == Kind::Generate) {
      stream.skip();
    } else if (token->kind == Kind::Identifier) {
      // The token has only been peeked at, so the cursor still gives its id. The skip must come
      // after this.
      auto ident = token->to_identifier_value(ctx.stream.source(), stream.get_current_token_id());
      if (!ident) return make_err(std::move(ident).error());
      stream.skip();
      if (auto colon = stream.expect_kind(Kind::Colon); !colon) return make_err(std::move(colon).error());
      if (auto generate = stream.expect_kind(Kind::Generate); !generate) return make_err(std::move(generate).error());
      alternative_label = with_decl(std::move(ident).value());
    } else {
      return make_err(kinds_error(stream.pos_after_previous(*token), {Kind::Generate, Kind::Identifier}));
    }
    auto body = parse_generate_body(ctx, std::move(alternative_label));
    if (!body) return make_err(std::move(body).error());
    statement.conditionals.else_value = ElseValue<GenerateBody>{std::move(body).value(), else_token};
    // Without an else the loop consumed this "end" itself. Here it is still pending, and
    // parse_generate_closing expects to start on "generate".
    if (auto end = stream.expect_kind(Kind::End); !end) return make_err(std::move(end).error());
  }

  auto end_label_pos = parse_generate_closing(ctx, label);
  if (!end_label_pos) return make_err(std::move(end_label_pos).error());
  statement.end_label_pos = *end_label_pos;
  statement.span = TokenSpan(*if_token, stream.get_last_token_id());
  return statement;
}

// The first "when" is consumed before the loop and each later one at the bottom of it, so a round
// starts right after a "when". At least one alternative is therefore required.
ParseResult<CaseGenerateStatement> parse_case_generate_statement(ParsingContext& ctx,
                                                                 const std::optional<Ident>& label) {
  TokenStream& stream = ctx.stream;
  auto case_token = stream.expect_kind(Kind::Case);
  if (!case_token) return make_err(std::move(case_token).error());
  auto selector = parse_expression(ctx);
  if (!selector) return make_err(std::move(selector).error());
  if (auto generate = stream.expect_kind(Kind::Generate); !generate) return make_err(std::move(generate).error());
  if (auto when = stream.expect_kind(Kind::When); !when) return make_err(std::move(when).error());

  CaseGenerateStatement statement;
  statement.sels.expression = std::move(selector).value();
  while (true) {
    // Taken before the optional label, so the alternative's span includes it.
    const TokenId start = stream.get_current_token_id();
    std::optional<WithDecl<Ident>> alternative_label;
    // Two tokens of lookahead separate a label from a choice: "a1 : idle =>" has a colon in second
    // place, "idle =>" does not. Nothing is consumed until that is known, so a choice reaches
    // parse_choices whole.
    if (stream.next_kind_is(Kind::Identifier) && stream.nth_kind_is(1, Kind::Colon)) {
      auto ident = stream.expect_ident();
      if (!ident) return make_err(std::move(ident).error());
      stream.skip();
      alternative_label = with_decl(std::move(ident).value());
    }
    auto choices = parse_choices(ctx);
    if (!choices) return make_err(std::move(choices).error());
    if (auto arrow = stream.expect_kind(Kind::RightArrow); !arrow) return make_err(std::move(arrow).error());
    auto body = parse_generate_body(ctx, std::move(alternative_label));
    if (!body) return make_err(std::move(body).error());
    statement.sels.alternatives.push_back(ChoiceAlternative<GenerateBody>{
        std::move(choices).value(), std::move(body).value(), TokenSpan(start, stream.get_last_token_id())});

    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    if (token->kind == Kind::When) {
      stream.skip();
      continue;
    }
    if (token->kind == Kind::End) {
      // The "end" token is stored in the node, so its id is read before the cursor passes it.
      statement.end_token = stream.get_current_token_id();
      stream.skip();
      break;
    }
    return make_err(kinds_error(stream.pos_after_previous(*token), {Kind::End, Kind::When}));
  }

  auto end_label_pos = parse_generate_closing(ctx, label);
  if (!end_label_pos) return make_err(std::move(end_label_pos).error());
  statement.end_label_pos = *end_label_pos;
  statement.span = TokenSpan(*case_token, stream.get_last_token_id());
  return statement;
}

}  // namespace zevrik

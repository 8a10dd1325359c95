/// @file block_process.cpp
/// @brief Block and process statements.
#include "syntax/block_process.h"

#include <string>
#include <utility>
#include <vector>

#include "syntax/association.h"
#include "syntax/concurrent_statement.h"
#include "syntax/declarative_part.h"
#include "syntax/end_names.h"
#include "syntax/expression.h"
#include "syntax/interface_declaration.h"
#include "syntax/names.h"
#include "syntax/sequential_statement.h"

namespace zevrik {

namespace {

// Builds concurrent blocks, sequential blocks and processes by walking the shared token cursor
// from the opening keyword to the closing semicolon, handing declarations and statements to their
// own list parsers. Problems take two routes: a diagnostic pushed to the context lets parsing go
// on, while an error result returns at once and drops the partly built statement. Block headers
// are read in a loop that reports misplaced parts yet still parses them, so the cursor stays in
// step. The label before a statement is compared with the one after its `end` as the last step.
Diagnostic expected_here(const TokenStream& stream, std::initializer_list<Kind> kinds) {
  const Token* token = stream.peek();
  if (token == nullptr) return stream.eof_error();
  return kinds_error(stream.pos_after_previous(*token), kinds);
}

// For rule violations whose tokens still parse: the message is pushed and the caller carries on.
void report_at(ParsingContext& ctx, TokenId token, const char* message) {
  ctx.diagnostics.push(Diagnostic(ctx.get_pos(token), message, ErrorCode::SyntaxError));
}

/// ( association list ) ; after "generic map" or "port map"; spans the keyword to ")".
ParseResult<MapAspect> parse_header_map(ParsingContext& ctx, TokenId keyword) {
  auto left_par = ctx.stream.expect_kind(Kind::LeftPar);
  if (!left_par) return make_err(std::move(left_par).error());
  // The list parser consumes the closing parenthesis and returns its token, which ends the span
  // whether or not a semicolon follows.
  auto list = parse_association_list(ctx, *left_par);
  if (!list) return make_err(std::move(list).error());
  ctx.expect_semicolon();
  return MapAspect{TokenSpan(keyword, list->right_par), std::move(list->list)};
}

/// ( interface list ) ; after "generic" or "port"; spans the keyword to the ";".
ParseResult<InterfaceList> parse_header_clause(ParsingContext& ctx, InterfaceListKind kind, TokenId keyword) {
  auto list = parse_interface_list(ctx, kind);
  if (!list) return make_err(std::move(list).error());
  ctx.expect_semicolon();
  // Set after the semicolon check, because the last consumed token is the semicolon only from then
  // on; this replaces the span the interface list came with.
  list->span = TokenSpan(keyword, ctx.stream.get_last_token_id());
  return list;
}

/// Fills an empty slot; a later part of the same kind is dropped.
template <typename T>
void keep_first(std::optional<T>& slot, T value) {
  // The caller has already parsed the value, so dropping it loses the duplicate but not the cursor
  // position.
  if (!slot) slot = std::move(value);
}

/// The names of a sensitivity list after "(" up to and including ")"; a missing comma
/// between two names is accepted.
ParseResult<std::vector<WithTokenSpan<Name>>> parse_sensitivity_names(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  std::vector<WithTokenSpan<Name>> names;
  // At least one name is required, and a comma must be followed by another. In `(a b, c)` the
  // identifier b ends the first turn unconsumed and opens the second, giving three names.
  while (true) {
    auto name = parse_name(ctx);
    if (!name) return make_err(std::move(name).error());
    names.push_back(std::move(name).value());
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    switch (token->kind) {
      case Kind::Identifier:
        break;
      case Kind::Comma:
        stream.skip();
        break;
      case Kind::RightPar:
        // The parenthesis is the last token consumed on success, and parse_sensitivity_list relies
        // on this to end its span.
        stream.skip();
        return names;
      default:
        return make_err(
            kinds_error(stream.pos_after_previous(*token), {Kind::RightPar, Kind::Comma, Kind::Identifier}));
    }
  }
}

ParseResult<WithTokenSpan<SensitivityList>> parse_sensitivity_list(ParsingContext& ctx, TokenId left_par) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  switch (token->kind) {
    // `all` stands alone: the closing parenthesis must follow directly, so it cannot be mixed with
    // names.
    case Kind::All: {
      stream.skip();
      auto right = stream.expect_kind(Kind::RightPar);
      if (!right) return make_err(std::move(right).error());
      return with_span(SensitivityList(SensitivityList::All{}), TokenSpan(left_par, *right));
    }
    case Kind::RightPar: {
      stream.skip();
      const TokenId right = stream.get_last_token_id();
      // An empty pair of parentheses is reported but still yields a list with no names, which
      // keeps it distinct from a process written without parentheses.
      report_at(ctx, right, "Processes with sensitivity lists must contain at least one element.");
      return with_span(SensitivityList(std::vector<WithTokenSpan<Name>>()), TokenSpan(left_par, right));
    }
    case Kind::Identifier: {
      // The identifier was only peeked at, so the name parser starts on it.
      auto names = parse_sensitivity_names(ctx);
      if (!names) return make_err(std::move(names).error());
      return with_span(SensitivityList(std::move(names).value()), TokenSpan(left_par, stream.get_last_token_id()));
    }
    default:
      return make_err(kinds_error(stream.pos_after_previous(*token), {Kind::All, Kind::RightPar, Kind::Identifier}));
  }
}

}  // namespace

ParseResult<BlockHeader> parse_block_header(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  BlockHeader header;
  while (true) {
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    const bool is_generic = token->kind == Kind::Generic;
    // The first token that is neither `generic` nor `port` ends the header and stays unconsumed. A
    // block without a header therefore gets an empty one.
    if (!is_generic && token->kind != Kind::Port) return header;
    const TokenId keyword = stream.get_current_token_id();
    stream.skip();

    // `map` after the keyword separates a map aspect from an interface clause; both share the
    // keyword token as the start of their span.
    if (const std::optional<TokenId> map = stream.pop_if_kind(Kind::Map)) {
      if (is_generic) {
        // The chain reports at most one problem per part, with order tested first. A generic map
        // that follows a port clause is reported as misplaced even when no generic clause exists.
        if (header.port_clause || header.port_map) {
          report_at(ctx, *map, "Generic map must come before port clause and port map");
        } else if (!header.generic_clause) {
          report_at(ctx, *map, "Generic map declared without preceding generic clause");
        } else if (header.generic_map) {
          report_at(ctx, *map, "Duplicate generic map");
        }
      } else if (!header.port_clause) {
        report_at(ctx, *map, "Port map declared without preceeding port clause");
      } else if (header.port_map) {
        report_at(ctx, *map, "Duplicate port map");
      }
      auto aspect = parse_header_map(ctx, keyword);
      if (!aspect) return make_err(std::move(aspect).error());
      // Reported parts reach this point too. For two generic maps the first is kept and the second
      // dropped, while a misplaced part is kept if it is the first of its kind.
      keep_first(is_generic ? header.generic_map : header.port_map, std::move(aspect).value());
      continue;
    }

    if (is_generic) {
      // Order again comes before duplication: a second generic clause behind a generic map is
      // reported as misplaced.
      if (header.generic_map) {
        report_at(ctx, keyword, "Generic clause must come before generic map");
      } else if (header.generic_clause) {
        report_at(ctx, keyword, "Duplicate generic clause");
      }
    } else if (header.port_map) {
      report_at(ctx, keyword, "Port clause declared after port map");
    } else if (header.port_clause) {
      report_at(ctx, keyword, "Duplicate port clause");
    }
    auto clause = parse_header_clause(ctx, is_generic ? InterfaceListKind::Generic : InterfaceListKind::Port, keyword);
    if (!clause) return make_err(std::move(clause).error());
    keep_first(is_generic ? header.generic_clause : header.port_clause, std::move(clause).value());
  }
}

ParseResult<BlockStatement> parse_block_statement(ParsingContext& ctx, const std::optional<Ident>& label) {
  TokenStream& stream = ctx.stream;
  auto block = stream.expect_kind(Kind::Block);
  if (!block) return make_err(std::move(block).error());
  // Everything up to the declarations is optional, so input that stops right after `block` is
  // rejected here.
  if (stream.at_end()) return make_err(stream.eof_error());

  BlockStatement statement;
  if (stream.skip_if_kind(Kind::LeftPar)) {
    auto guard = parse_expression(ctx);
    if (!guard) return make_err(std::move(guard).error());
    statement.guard_condition = std::move(guard).value();
    // A missing ")" is not reported: the guard condition reads the same without it.
    stream.skip_if_kind(Kind::RightPar);
  }
  statement.is_token = stream.pop_if_kind(Kind::Is);

  // Must run before the declarative part, which continues at the token where the header stopped.
  auto header = parse_block_header(ctx);
  if (!header) return make_err(std::move(header).error());
  statement.header = std::move(header).value();
  auto declarations = parse_declarative_part(ctx);
  if (!declarations) return make_err(std::move(declarations).error());
  statement.declarations = std::move(declarations).value();
  auto begin = stream.expect_kind(Kind::Begin);
  if (!begin) return make_err(std::move(begin).error());
  statement.begin_token = *begin;
  auto statements = parse_concurrent_statements(ctx);
  if (!statements) return make_err(std::move(statements).error());
  statement.statements = std::move(statements).value();
  auto end = stream.expect_kind(Kind::End);
  if (!end) return make_err(std::move(end).error());
  statement.end_token = *end;
  // The word `block` is required after `end` here, whereas the sequential form accepts its
  // absence.
  if (auto word = stream.expect_kind(Kind::Block); !word) return make_err(std::move(word).error());

  const std::optional<Ident> end_label = stream.pop_optional_ident();
  ctx.expect_semicolon();
  // Computed after the semicolon check so that the span includes the semicolon when there is one.
  // It starts at `block`, leaving the label outside.
  statement.span = TokenSpan(*block, stream.get_last_token_id());
  statement.end_label_pos = check_end_label(ctx, label, end_label);
  return statement;
}

ParseResult<SequentialStatement> parse_sequential_block_statement(ParsingContext& ctx,
                                                                  const std::optional<Ident>& label) {
  TokenStream& stream = ctx.stream;
  auto block = stream.expect_kind(Kind::Block);
  if (!block) return make_err(std::move(block).error());
  // This form reads neither a guard condition nor a header; declarations follow the optional `is`
  // directly.
  SequentialBlockStatement statement;
  statement.is_token = stream.pop_if_kind(Kind::Is);
  auto declarations = parse_declarative_part(ctx);
  if (!declarations) return make_err(std::move(declarations).error());
  statement.declarations = std::move(declarations).value();
  if (stream.next_kind_is(Kind::End)) {
    // A block without begin ends here: one error, and the end keeps the enclosing list whole.
    ctx.diagnostics.push(expected_here(stream, {Kind::Begin}));
  } else {
    auto begin = stream.expect_kind(Kind::Begin);
    if (!begin) return make_err(std::move(begin).error());
    // Set on this path alone, so a block that goes straight from declarations to `end` keeps the
    // default `begin_token` and an empty statement list.
    statement.begin_token = *begin;
    auto statements = parse_sequential_statements(ctx);
    if (!statements) return make_err(std::move(statements).error());
    statement.statements = std::move(statements).value();
  }
  auto end = stream.expect_kind(Kind::End);
  if (!end) return make_err(std::move(end).error());
  statement.end_token = *end;
  stream.skip_if_kind(Kind::Block);
  const std::optional<Ident> end_label = stream.pop_optional_ident();
  ctx.expect_semicolon();
  // Compares the labels before the statement is moved into the result.
  statement.end_label_pos = check_end_label(ctx, label, end_label);
  return SequentialStatement(std::move(statement));
}

ParseResult<ProcessStatement> parse_process_statement(ParsingContext& ctx, const std::optional<Ident>& label,
                                                      bool postponed, TokenId start) {
  TokenStream& stream = ctx.stream;
  auto process = stream.expect_kind(Kind::Process);
  if (!process) return make_err(std::move(process).error());

  ProcessStatement statement;
  statement.postponed = postponed;
  // Without a parenthesis the sensitivity list stays unset, which differs from a list that is
  // present but empty.
  if (const std::optional<TokenId> left_par = stream.pop_if_kind(Kind::LeftPar)) {
    auto list = parse_sensitivity_list(ctx, *left_par);
    if (!list) return make_err(std::move(list).error());
    statement.sensitivity_list = std::move(list).value();
  }
  statement.is_token = stream.pop_if_kind(Kind::Is);

  auto declarations = parse_declarative_part(ctx);
  if (!declarations) return make_err(std::move(declarations).error());
  statement.declarations = std::move(declarations).value();
  auto begin = stream.expect_kind(Kind::Begin);
  if (!begin) return make_err(std::move(begin).error());
  statement.begin_token = *begin;
  auto statements = parse_sequential_statements(ctx);
  if (!statements) return make_err(std::move(statements).error());
  statement.statements = std::move(statements).value();
  auto end = stream.expect_kind(Kind::End);
  if (!end) return make_err(std::move(end).error());
  statement.end_token = *end;

  // The word is consumed in either case, so that `process` can be matched next. It is reported
  // only when the process was not introduced as postponed.
  if (const std::optional<TokenId> late = stream.pop_if_kind(Kind::Postponed); late && !postponed) {
    report_at(ctx, *late, "'postponed' at the end of non-postponed process.");
  }
  if (auto word = stream.expect_kind(Kind::Process); !word) return make_err(std::move(word).error());

  const std::optional<Ident> end_label = stream.pop_optional_ident();
  ctx.expect_semicolon();
  // `start` matters only for a postponed process, whose span begins there; otherwise the span
  // begins at `process` and `start` is ignored.
  statement.span = TokenSpan(postponed ? start : *process, stream.get_last_token_id());
  statement.end_label_pos = check_end_label(ctx, label, end_label);
  return statement;
}

}  // namespace zevrik

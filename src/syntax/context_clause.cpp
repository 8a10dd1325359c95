/// @file context_clause.cpp
/// @brief Context items: use and library clauses, context references and declarations.
#include "syntax/context_clause.h"

#include <utility>
#include <vector>

#include "syntax/end_names.h"
#include "syntax/names.h"

namespace zevrik {

// Reads library, use and context items into syntax nodes whose spans run from the opening keyword
// to the last token consumed. The readers share one pattern: keep the keyword's token, read the
// names, ask for the semicolon, then close the span. parse_context_declaration_or_reference reads
// one name before it can tell a declaration from a reference, and passes a declaration's body to
// parse_context_items. That loop dispatches to the use and library readers until it meets "end",
// which it leaves for its caller. Errors in names or keywords return at once and drop what was
// built so far.
ParseResult<WithTokenSpan<UseClause>> parse_use_clause(ParsingContext& ctx) {
  auto use = ctx.stream.expect_kind(Kind::Use);
  if (!use) return make_err(std::move(use).error());
  auto names = parse_name_list(ctx);
  if (!names) return make_err(std::move(names).error());
  ctx.expect_semicolon();
  return with_span(UseClause{std::move(names).value()}, TokenSpan(*use, ctx.stream.get_last_token_id()));
}

ParseResult<WithTokenSpan<LibraryClause>> parse_library_clause(ParsingContext& ctx) {
  auto library = ctx.stream.expect_kind(Kind::Library);
  if (!library) return make_err(std::move(library).error());
  auto idents = parse_identifier_list(ctx);
  if (!idents) return make_err(std::move(idents).error());
  ctx.expect_semicolon();
  LibraryClause clause;
  clause.name_list.reserve(idents->size());
  for (Ident& ident : *idents) clause.name_list.push_back(with_ref(std::move(ident)));
  return with_span(std::move(clause), TokenSpan(*library, ctx.stream.get_last_token_id()));
}

namespace {

/// The items of a context declaration up to its "end" (not consumed).
ParseResult<ContextClause> parse_context_items(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  ContextClause items;
  while (true) {
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    switch (token->kind) {
      case Kind::End:
        return items;
      case Kind::Library: {
        auto clause = parse_library_clause(ctx);
        if (!clause) return make_err(std::move(clause).error());
        items.emplace_back(std::move(clause).value());
        break;
      }
      case Kind::Use: {
        auto clause = parse_use_clause(ctx);
        if (!clause) return make_err(std::move(clause).error());
        items.emplace_back(std::move(clause).value());
        break;
      }
      case Kind::Context: {
        // The id is taken before the skip, so that the span includes "context" itself. Inside a
        // declaration the keyword can only open a reference, so "is" is not looked for here.
        const TokenId start = stream.get_current_token_id();
        stream.skip();
        auto names = parse_name_list(ctx);
        if (!names) return make_err(std::move(names).error());
        ctx.expect_semicolon();
        items.emplace_back(
            with_span(ContextReference{std::move(names).value()}, TokenSpan(start, stream.get_last_token_id())));
        break;
      }
      default:
        return make_err(token->kinds_error(ctx.stream.source(), {Kind::Library, Kind::Use, Kind::Context, Kind::End}));
    }
  }
}

}  // namespace

ParseResult<ContextDeclarationOrReference> parse_context_declaration_or_reference(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto context = stream.expect_kind(Kind::Context);
  if (!context) return make_err(std::move(context).error());
  auto name = parse_name(ctx);
  if (!name) return make_err(std::move(name).error());

  // The token after the first name decides: "context a.b, c;" takes this branch, while "context
  // a.b is" goes on as a declaration although a.b is not a simple name.
  if (!stream.skip_if_kind(Kind::Is)) {
    ContextReference reference;
    reference.name_list.push_back(std::move(name).value());
    while (stream.skip_if_kind(Kind::Comma)) {
      auto next = parse_name(ctx);
      if (!next) return make_err(std::move(next).error());
      reference.name_list.push_back(std::move(next).value());
    }
    ctx.expect_semicolon();
    return ContextDeclarationOrReference(
        with_span(std::move(reference), TokenSpan(*context, stream.get_last_token_id())));
  }

  auto items = parse_context_items(ctx);
  if (!items) return make_err(std::move(items).error());
  // parse_context_items succeeds only with the cursor on "end", so this id is that token's and the
  // skip needs no check of its kind.
  const TokenId end = stream.get_current_token_id();
  stream.skip();
  stream.skip_if_kind(Kind::Context);
  const std::optional<Ident> end_ident = stream.pop_optional_ident();
  ctx.expect_semicolon();
  // This comes after the closing tokens are consumed, so a bad name is returned with the cursor
  // already past the whole declaration.
  auto ident = expect_simple_name(ctx, std::move(name).value());
  if (!ident) return make_err(std::move(ident).error());
  // The end identifier is compared while `ident` still holds its value; the return below moves it
  // into the declaration.
  const std::optional<TokenId> end_ident_pos = check_end_identifier(ctx, *ident, end_ident);
  return ContextDeclarationOrReference(ContextDeclaration{with_decl(std::move(ident).value()), std::move(items).value(),
                                                          end, end_ident_pos,
                                                          TokenSpan(*context, stream.get_last_token_id())});
}

}  // namespace zevrik

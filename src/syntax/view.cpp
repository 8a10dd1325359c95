/// @file view.cpp
/// @brief Mode view declarations.
#include "syntax/view.h"

#include <optional>
#include <utility>

#include "syntax/end_names.h"
#include "syntax/interface_declaration.h"
#include "syntax/names.h"
#include "syntax/subtype_indication.h"

namespace zevrik {

namespace {

/// The mode of one element after its ":": a mode word, view name or view (name).
ParseResult<ElementMode> parse_element_mode(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  // An empty result means that the token is not a mode word, and then only "view" is accepted.
  if (std::optional<Mode> mode = mode_of(token->kind)) {
    const TokenId id = stream.get_current_token_id();
    stream.skip();
    return ElementMode(with_token(*mode, id));
  }
  if (auto view = stream.expect_kind(Kind::View); !view) return make_err(std::move(view).error());
  // The parentheses carry meaning: "view (v)" applies v to each element of an array, while "view
  // v" applies it to a record. The two are kept as different alternatives of ElementMode.
  if (stream.skip_if_kind(Kind::LeftPar)) {
    auto name = parse_name(ctx);
    if (!name) return make_err(std::move(name).error());
    if (auto right = stream.expect_kind(Kind::RightPar); !right) return make_err(std::move(right).error());
    return ElementMode(ElementMode::Array{std::move(name).value()});
  }
  auto name = parse_name(ctx);
  if (!name) return make_err(std::move(name).error());
  return ElementMode(ElementMode::Record{std::move(name).value()});
}

}  // namespace

// Reads the declaration from "view" through its final semicolon. The positions of "view", "is" and
// "end" are kept along the way because the result needs them. "end" directly after "is" skips the
// loop, so a view without elements is accepted here.
ParseResult<ModeViewDeclaration> parse_mode_view_declaration(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto view = stream.expect_kind(Kind::View);
  if (!view) return make_err(std::move(view).error());
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  if (auto of = stream.expect_kind(Kind::Of); !of) return make_err(std::move(of).error());
  auto typ = parse_subtype_indication(ctx);
  if (!typ) return make_err(std::move(typ).error());
  auto is = stream.expect_kind(Kind::Is);
  if (!is) return make_err(std::move(is).error());

  std::vector<ModeViewElement> elements;
  while (!stream.next_kind_is(Kind::End)) {
    // Noted before the names are read, so that the element's span starts at its first name and
    // runs to its semicolon.
    const TokenId start = stream.get_current_token_id();
    auto names = parse_identifier_list(ctx);
    if (!names) return make_err(std::move(names).error());
    auto colon = stream.expect_kind(Kind::Colon);
    if (!colon) return make_err(std::move(colon).error());
    auto mode = parse_element_mode(ctx);
    if (!mode) return make_err(std::move(mode).error());
    ctx.expect_semicolon();
    std::vector<WithRef<Ident>> refs;
    // The names refer to elements of the record and declare nothing new, hence with_ref. "a, b :
    // in" gives one view element with two references.
    for (Ident& name : *names) refs.push_back(with_ref(std::move(name)));
    elements.push_back(ModeViewElement{std::move(refs), *colon, std::move(mode).value(),
                                       TokenSpan(start, stream.get_last_token_id())});
  }

  // The loop is left only with the cursor on "end", apart from the error returns, so the skip
  // needs no check of its own.
  const TokenId end = stream.get_current_token_id();
  stream.skip();
  if (auto end_view = stream.expect_kind(Kind::View); !end_view) return make_err(std::move(end_view).error());
  const std::optional<Ident> end_ident = stream.pop_optional_ident();
  // Has to run while the declared name is still intact, as it is moved into the result below.
  const std::optional<TokenId> end_ident_pos = check_end_identifier(ctx, *ident, end_ident);
  ctx.expect_semicolon();
  return ModeViewDeclaration{TokenSpan(*view, stream.get_last_token_id()),
                             with_decl(std::move(ident).value()),
                             std::move(typ).value(),
                             *is,
                             std::move(elements),
                             end,
                             end_ident_pos};
}

}  // namespace zevrik

/// @file group.cpp
/// @brief Group template declarations and group declarations.
#include "syntax/group.h"

#include <utility>
#include <vector>

#include "syntax/names.h"
#include "syntax/object_declaration.h"

namespace zevrik {

namespace {

/// ")" ends a list, "," continues it; anything else is reported where it stands.
ParseResult<bool> list_continues(TokenStream& stream) {
  // The separator is consumed along with the answer: after true the cursor is on the next element,
  // after false it is past the ")". On an error nothing has been consumed.
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  if (token->kind == Kind::Comma) {
    stream.skip();
    return true;
  }
  if (token->kind == Kind::RightPar) {
    stream.skip();
    return false;
  }
  return make_err(kinds_error(stream.pos_after_previous(*token), {Kind::RightPar, Kind::Comma}));
}

}  // namespace

// This form and the group declaration both open with "group" and an identifier, and only the next
// token differs. The caller must have chosen between them, because here anything but "is" is an
// error.
ParseResult<WithTokenSpan<GroupTemplateDeclaration>> parse_group_template_declaration(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto group = stream.expect_kind(Kind::Group);
  if (!group) return make_err(std::move(group).error());
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  if (auto is = stream.expect_kind(Kind::Is); !is) return make_err(std::move(is).error());
  if (auto left = stream.expect_kind(Kind::LeftPar); !left) return make_err(std::move(left).error());

  std::vector<EntityClassEntry> entries;
  // An element is read before the list is tested for its end, so "()" hands the ")" to
  // parse_entity_class instead of giving an empty list. A trailing comma likewise leads to one
  // more element being read.
  while (true) {
    // parse_entity_class gives back the class without its position, so the token id is noted
    // before it moves the cursor.
    const TokenId class_token = stream.get_current_token_id();
    auto entity_class = parse_entity_class(stream);
    if (!entity_class) return make_err(std::move(entity_class).error());
    // <> lets the class stand for any number of constituents.
    entries.push_back(EntityClassEntry{WithToken<EntityClass>{*entity_class, class_token},
                                       stream.pop_if_kind(Kind::BOX)});
    auto more = list_continues(stream);
    if (!more) return make_err(std::move(more).error());
    if (!*more) break;
  }
  // The result is not tested, so a missing ";" does not discard the declaration.
  ctx.expect_semicolon();
  return with_span(GroupTemplateDeclaration{with_decl(std::move(ident).value()), std::move(entries)},
                   TokenSpan(*group, stream.get_last_token_id()));
}

// Differs from the template form in the ":" after the identifier, whose token the node keeps, and
// in its elements, which are names instead of entity classes.
ParseResult<WithTokenSpan<GroupDeclaration>> parse_group_declaration(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto group = stream.expect_kind(Kind::Group);
  if (!group) return make_err(std::move(group).error());
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  auto colon = stream.expect_kind(Kind::Colon);
  if (!colon) return make_err(std::move(colon).error());
  // A selected name: a full name would take the constituent list for its arguments.
  auto template_name = parse_selected_name(ctx);
  if (!template_name) return make_err(std::move(template_name).error());
  if (auto left = stream.expect_kind(Kind::LeftPar); !left) return make_err(std::move(left).error());

  std::vector<WithTokenSpan<Name>> constituents;
  // As in the template, the first name is read unconditionally, so the list of a successful
  // declaration has at least one constituent.
  while (true) {
    // A character literal is a name of its own (a designator) to the name parser.
    auto constituent = parse_name(ctx);
    if (!constituent) return make_err(std::move(constituent).error());
    constituents.push_back(std::move(constituent).value());
    auto more = list_continues(stream);
    if (!more) return make_err(std::move(more).error());
    if (!*more) break;
  }
  ctx.expect_semicolon();
  // The span is taken after the semicolon check, so it reaches to the last token consumed.
  return with_span(GroupDeclaration{with_decl(std::move(ident).value()), *colon, std::move(template_name).value(),
                                    std::move(constituents)},
                   TokenSpan(*group, stream.get_last_token_id()));
}

}  // namespace zevrik

/// @file object_declaration.cpp
/// @brief Object, alias, attribute and package-instantiation declarations.
#include "syntax/object_declaration.h"

#include <optional>
#include <utility>

#include "syntax/expression.h"
#include "syntax/map_aspect.h"
#include "syntax/names.h"
#include "syntax/signature.h"
#include "syntax/subtype_indication.h"

namespace zevrik {

namespace {

// Turns the tokens of object, alias, attribute and package-instantiation declarations into syntax
// tree nodes. The parsers share one stream cursor: each checks its leading keyword, reads the
// parts in source order and hands the first hard error straight back to its caller. The closing
// semicolon goes through the context instead, and its outcome does not decide whether the node is
// returned. Attribute specifications take the longest path, since one statement yields an item per
// entity name and the cursor is moved back to read the value again. Object declarations are filled
// in place inside the result they return.
Diagnostic expected_here(const TokenStream& stream, std::initializer_list<Kind> kinds) {
  const Token* token = stream.peek();
  if (token == nullptr) return stream.eof_error();
  return kinds_error(stream.pos_after_previous(*token), kinds);
}

/// The seventeen entity classes, in the order of their messages and variants.
constexpr Kind kEntityClassKinds[] = {Kind::Entity,   Kind::Architecture, Kind::Configuration, Kind::Procedure,
                                      Kind::Function, Kind::Package,      Kind::Type,          Kind::Subtype,
                                      Kind::Constant, Kind::Signal,       Kind::Variable,      Kind::Component,
                                      Kind::Label,    Kind::Literal,      Kind::Units,         Kind::File,
                                      Kind::Group};

/// Whether a token can start an entity designator.
bool starts_entity_designator(Kind kind) {
  // The name list tests this before it calls parse_entity_designator, whose last branch takes
  // whatever is neither an identifier nor a character as an operator symbol. A kind added here
  // needs a branch there too.
  return kind == Kind::Identifier || kind == Kind::StringLiteral || kind == Kind::Character;
}

/// One entity designator of an attribute specification: an identifier, a character literal
/// (an enumeration literal of the class literal), or a string literal that names an operator.
ParseResult<WithToken<WithRef<Designator>>> parse_entity_designator(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  // Taken before the token is skipped, because afterwards the current token is the next one.
  const TokenId id = stream.get_current_token_id();
  if (token->kind == Kind::Identifier) {
    // The conversion comes before the skip, so on failure the cursor still stands on the offending
    // token.
    auto ident = token->to_identifier_value(stream.source(), id);
    if (!ident) return make_err(std::move(ident).error());
    stream.skip();
    return with_token(with_ref(Designator(std::move(ident->item))), id);
  }
  if (token->kind == Kind::Character) {
    // parse_designator consumes the character itself, so unlike the other two branches this one
    // must not skip.
    auto character = parse_designator(ctx);
    if (!character) return make_err(std::move(character).error());
    return with_token(with_ref(std::move(character->item)), character->token);
  }
  auto op = token->to_operator_symbol(stream.source(), id);
  if (!op) return make_err(std::move(op).error());
  stream.skip();
  return with_token(with_ref(Designator(op->item)), id);
}

/// One specification item per entity name. The items need equal copies of the value, and
/// expressions are owned trees, so the value is read again from its first token for each
/// further name; those repeated reads report nothing.
ParseResult<std::vector<WithTokenSpan<AttributeItem>>> collect_attribute_specifications(
    ParsingContext& ctx, const Ident& ident, std::vector<EntityName> names, TokenId colon_token,
    EntityClass entity_class, WithTokenSpan<Expression> expr, std::size_t expr_index, TokenSpan span) {
  std::vector<WithTokenSpan<AttributeItem>> items;
  TokenStream& stream = ctx.stream;
  // The cursor already stands behind the whole specification here. The rereads below move it back,
  // so this index is what lets the caller go on with the next declaration.
  const std::size_t resume = stream.get_current_index();
  NullDiagnostics quiet;
  // Shares the stream with the outer context but drops diagnostics; otherwise a message from the
  // value would appear once more for each further name.
  ParsingContext reread(stream, quiet, ctx.standard);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::optional<WithTokenSpan<Expression>> value;
    // The last name takes the tree that was already parsed, so n names cost n - 1 rereads. For
    // "attribute a of x, y, z : signal is 1;" x and y get reread values and z gets the original.
    // With a single name nothing is reread. Moving the original any earlier would leave nothing
    // for the last item.
    if (i + 1 == names.size()) {
      value = std::move(expr);
    } else {
      stream.set_current_index(expr_index);
      auto again = parse_expression(reread);
      // The same tokens under the same standard have parsed before, so a failure here means a
      // broken parser and not bad input.
      check(again.ok(), "an attribute value parsed once fails to parse again");
      value = std::move(again).value();
    }
    items.push_back(with_span(AttributeItem(AttributeSpecification{with_ref(ident), std::move(names[i]), colon_token,
                                                                   entity_class, std::move(*value)}),
                              span));
  }
  stream.set_current_index(resume);
  return items;
}

}  // namespace

ParseResult<std::vector<ConditionalElse>> parse_conditional_else(ParsingContext& ctx) {
  std::vector<ConditionalElse> alternatives;
  // Returns before touching the stream, so in earlier editions a "when" stays at the cursor.
  if (ctx.standard != VhdlStandard::VHDL2019) return alternatives;
  TokenStream& stream = ctx.stream;
  while (stream.skip_if_kind(Kind::When)) {
    auto condition = parse_expression(ctx);
    if (!condition) return make_err(std::move(condition).error());
    if (auto word = stream.expect_kind(Kind::Else); !word) return make_err(std::move(word).error());
    auto value = parse_expression(ctx);
    if (!value) return make_err(std::move(value).error());
    // Each entry pairs a condition with the value after its "else", not the one before it. For "a
    // when c1 else b when c2 else d" the caller has already read a, and the entries are (c1, b)
    // and (c2, d). The last value, d, therefore applies when c2 is false.
    alternatives.push_back(ConditionalElse{std::move(condition).value(), std::move(value).value()});
  }
  return alternatives;
}

std::vector<WithDecl<Ident>> collect_declared_identifiers(std::vector<Ident> idents) {
  std::vector<WithDecl<Ident>> declared;
  declared.reserve(idents.size());
  // The identifiers are moved out one by one, which is why the list is taken by value; the order
  // of declaration is kept.
  for (Ident& ident : idents) declared.push_back(with_decl(std::move(ident)));
  return declared;
}

ParseResult<WithTokenSpan<ObjectDeclaration>> parse_object_declaration(ParsingContext& ctx, ObjectClass object_class) {
  TokenStream& stream = ctx.stream;
  const TokenId start = stream.get_current_token_id();
  // Every path returns this one result: the declaration is built where it is returned, its
  // subtype and value read in place.
  ParseResult<WithTokenSpan<ObjectDeclaration>> result(std::in_place);
  // Replaces the declaration under construction with the error. It returns false so that expect
  // can pass the failure on as its own answer.
  auto fail = [&](Diagnostic&& error) {
    result = make_err(std::move(error));
    return false;
  };
  auto expect = [&](Kind kind) {
    auto word = stream.expect_kind(kind);
    return word ? true : fail(std::move(word).error());
  };
  bool ok = true;
  // The caller has already chosen the class; the keyword is only checked against it, so a mismatch
  // is an error and does not change the class.
  switch (object_class) {
    // The && stops at the first missing word. Without it a second failure would overwrite the
    // first error.
    case ObjectClass::SharedVariable: ok = expect(Kind::Shared) && expect(Kind::Variable); break;
    case ObjectClass::Signal: ok = expect(Kind::Signal); break;
    case ObjectClass::Constant: ok = expect(Kind::Constant); break;
    case ObjectClass::Variable: ok = expect(Kind::Variable); break;
  }
  if (!ok) return result;
  // Refers into the result itself, so it is valid only while the result holds a declaration. After
  // fail has stored an error it must not be used, hence the immediate return after each failure
  // below.
  ObjectDeclaration& declaration = result->item;
  if (auto error = read_declared_identifiers(ctx, declaration.idents)) {
    fail(std::move(*error));
    return result;
  }
  auto colon = stream.expect_kind(Kind::Colon);
  if (!colon) {
    fail(std::move(colon).error());
    return result;
  }
  if (auto error = read_subtype_indication(ctx, declaration.subtype_indication)) {
    fail(std::move(*error));
    return result;
  }
  // A guarded signal: signal s : resolved_t register;
  if (object_class == ObjectClass::Signal) {
    // Tried for signals only. In "variable v : t bus;" the word stays in the stream, is no ":="
    // either, and so meets the semicolon check.
    if (auto word = stream.pop_if_kind(Kind::Register)) {
      declaration.signal_kind = WithToken<SignalKind>{SignalKind::Register, *word};
    } else if (auto bus = stream.pop_if_kind(Kind::Bus)) {
      declaration.signal_kind = WithToken<SignalKind>{SignalKind::Bus, *bus};
    }
  }
  if (stream.skip_if_kind(Kind::ColonEq)) {
    // The slot is created first so that the expression is read straight into it. If reading fails,
    // the half-filled value disappears with the declaration when the error replaces it.
    WithTokenSpan<Expression>& value = declaration.expression.emplace();
    if (auto error = parse_expression_into(ctx, value.item, value.span)) {
      fail(std::move(*error));
      return result;
    }
    // Must follow the first value directly, since the alternatives begin at the "when" behind it.
    // Without ":=" neither is looked for.
    auto rest = parse_conditional_else(ctx);
    if (!rest) {
      fail(std::move(rest).error());
      return result;
    }
    declaration.else_values = std::move(rest).value();
  }
  ctx.expect_semicolon();
  declaration.class_ = object_class;
  declaration.colon_token = *colon;
  // Computed after the semicolon check so that a consumed semicolon belongs to the span. For a
  // shared variable the span begins at "shared".
  result->span = TokenSpan(start, stream.get_last_token_id());
  return result;
}

ParseResult<WithTokenSpan<AliasDeclaration>> parse_alias_declaration(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto alias = stream.expect_kind(Kind::Alias);
  if (!alias) return make_err(std::move(alias).error());
  auto designator = parse_designator(ctx);
  if (!designator) return make_err(std::move(designator).error());
  std::optional<SubtypeIndication> subtype;
  // The subtype is optional: without a colon it stays empty and "is" must come next.
  if (stream.skip_if_kind(Kind::Colon)) {
    auto indication = parse_subtype_indication(ctx);
    if (!indication) return make_err(std::move(indication).error());
    subtype = std::move(indication).value();
  }
  auto is = stream.expect_kind(Kind::Is);
  if (!is) return make_err(std::move(is).error());
  auto name = parse_name(ctx);
  if (!name) return make_err(std::move(name).error());
  std::optional<WithTokenSpan<TypeMarkSignature>> signature;
  // parse_name keeps a signature only when a tick follows it, as in "f[integer]'attr". In "alias g
  // is f [integer];" it puts the cursor back on the bracket, so the signature is read here and
  // belongs to the alias.
  if (stream.next_kind_is(Kind::LeftSquare)) {
    auto parsed = parse_signature(ctx);
    if (!parsed) return make_err(std::move(parsed).error());
    signature = std::move(parsed).value();
  }
  ctx.expect_semicolon();
  return with_span(AliasDeclaration{with_decl(std::move(designator).value()), std::move(subtype), *is,
                                    std::move(name).value(), std::move(signature)},
                   TokenSpan(*alias, stream.get_last_token_id()));
}

ParseResult<std::vector<WithTokenSpan<AttributeItem>>> parse_attribute(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto attribute = stream.expect_kind(Kind::Attribute);
  if (!attribute) return make_err(std::move(attribute).error());
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());

  // The token after the identifier decides between the two forms: a colon declares the attribute,
  // "of" specifies its value for named entities. Nothing has been consumed past the identifier
  // yet, so the error below is placed right behind it.
  if (token->kind == Kind::Colon) {
    stream.skip();
    auto type_mark = parse_type_mark(ctx);
    if (!type_mark) return make_err(std::move(type_mark).error());
    ctx.expect_semicolon();
    std::vector<WithTokenSpan<AttributeItem>> items;
    items.push_back(with_span(
        AttributeItem(AttributeDeclaration{with_decl(std::move(ident).value()), std::move(type_mark).value()}),
        TokenSpan(*attribute, stream.get_last_token_id())));
    return items;
  }
  if (token->kind != Kind::Of) return make_err(expected_here(stream, {Kind::Colon, Kind::Of}));
  stream.skip();

  auto names = parse_entity_name_list(ctx);
  if (!names) return make_err(std::move(names).error());
  auto colon = stream.expect_kind(Kind::Colon);
  if (!colon) return make_err(std::move(colon).error());
  auto entity_class = parse_entity_class(stream);
  if (!entity_class) return make_err(std::move(entity_class).error());
  if (auto is = stream.expect_kind(Kind::Is); !is) return make_err(std::move(is).error());
  // Must be saved before the value is parsed; it is where the rereads for further names begin.
  const std::size_t expr_index = stream.get_current_index();
  // This first read uses the caller's context, so it is the one whose diagnostics are reported.
  auto expr = parse_expression(ctx);
  if (!expr) return make_err(std::move(expr).error());
  ctx.expect_semicolon();
  return collect_attribute_specifications(ctx, *ident, std::move(names).value(), *colon, *entity_class,
                                          std::move(expr).value(), expr_index,
                                          TokenSpan(*attribute, stream.get_last_token_id()));
}

ParseResult<std::vector<EntityName>> parse_entity_name_list(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  std::vector<EntityName> names;
  // These words form the whole list, so no comma is looked for after them. In "all, x" the comma
  // is left for the caller, which expects a colon there.
  if (token->kind == Kind::All || token->kind == Kind::Others) {
    stream.skip();
    if (token->kind == Kind::All)
      names.emplace_back(EntityName::All{});
    else
      names.emplace_back(EntityName::Others{});
    return names;
  }
  if (!starts_entity_designator(token->kind)) {
    return make_err(expected_here(stream, {Kind::Identifier, Kind::StringLiteral, Kind::Others, Kind::All}));
  }
  while (true) {
    auto designator = parse_entity_designator(ctx);
    if (!designator) return make_err(std::move(designator).error());
    std::optional<WithTokenSpan<TypeMarkSignature>> signature;
    // A signature belongs to the designator just before it, so in "f [integer], g" only f carries
    // one.
    if (stream.next_kind_is(Kind::LeftSquare)) {
      auto parsed = parse_signature(ctx);
      if (!parsed) return make_err(std::move(parsed).error());
      signature = std::move(parsed).value();
    }
    names.emplace_back(EntityTag{std::move(designator).value(), std::move(signature)});
    if (!stream.skip_if_kind(Kind::Comma)) return names;
    token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    // After a comma only another designator will do: "x, all" and a trailing comma are both
    // errors, although "all" alone is accepted at the start of the list.
    if (!starts_entity_designator(token->kind)) {
      return make_err(expected_here(stream, {Kind::Identifier, Kind::StringLiteral}));
    }
  }
}

ParseResult<EntityClass> parse_entity_class(TokenStream& stream) {
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  for (std::size_t i = 0; i < std::size(kEntityClassKinds); ++i) {
    if (token->kind == kEntityClassKinds[i]) {
      stream.skip();
      // The table index becomes the enum value, so the table and EntityClass must keep the same
      // order. "procedure" is found at index 3 and gives the class with value 3; inserting a kind
      // in only one of the two would shift the later classes without an error.
      return static_cast<EntityClass>(i);
    }
  }
  return make_err(kinds_error(stream.pos_after_previous(*token), std::span<const Kind>(kEntityClassKinds)));
}

ParseResult<PackageInstantiation> parse_package_instantiation(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto package = stream.expect_kind(Kind::Package);
  if (!package) return make_err(std::move(package).error());
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  if (auto is = stream.expect_kind(Kind::Is); !is) return make_err(std::move(is).error());
  if (auto is_new = stream.expect_kind(Kind::New); !is_new) return make_err(std::move(is_new).error());
  // Reads only dotted parts and stops before a parenthesis, bracket or tick, so anything of that
  // sort after the package name is not taken as part of it.
  auto name = parse_selected_name(ctx);
  if (!name) return make_err(std::move(name).error());
  auto generic_map = parse_map_aspect(ctx, Kind::Generic);
  if (!generic_map) return make_err(std::move(generic_map).error());
  ctx.expect_semicolon();
  return PackageInstantiation{ContextClause{}, with_decl(std::move(ident).value()), std::move(name).value(),
                              std::move(generic_map).value(), TokenSpan(*package, stream.get_last_token_id())};
}

}  // namespace zevrik

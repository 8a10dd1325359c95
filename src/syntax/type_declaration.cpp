/// @file type_declaration.cpp
/// @brief Type and subtype declarations and their definitions.
#include "syntax/type_declaration.h"

#include <utility>

#include "syntax/context_clause.h"
#include "syntax/declarative_part.h"
#include "syntax/end_names.h"
#include "syntax/interface_declaration.h"
#include "syntax/map_aspect.h"
#include "syntax/names.h"
#include "syntax/object_declaration.h"
#include "syntax/subprogram.h"
#include "syntax/subtype_indication.h"

namespace zevrik {

namespace {

// Turns the tokens of a type or subtype declaration into a TypeDeclaration by recursive descent
// over one shared token stream. parse_type_declaration reads the keyword and the name, then hands
// what follows "is" to parse_type_definition, which picks a reader by the next token. The readers
// start behind the token that selected them and leave the declaration's final semicolon to
// parse_type_declaration. Those whose syntax closes with "end" also return the optional closing
// name, which is compared with the declared one at the top. Failed expectations return at once
// through ParseResult, while the outcome of ctx.expect_semicolon is not looked at, so parsing goes
// on.
Diagnostic expected_here(const TokenStream& stream, std::initializer_list<Kind> kinds) {
  const Token* token = stream.peek();
  if (token == nullptr) return stream.eof_error();
  return kinds_error(stream.pos_after_previous(*token), kinds);
}

/// The number of an abstract literal token, which the tokenizer always pairs with its value.
ParseResult<AbstractLiteral> literal_value(const Source& source, const Token& token) {
  // The null test keeps the dereference below valid; a token without such a value becomes an error
  // that names its own kind.
  const auto* value = token.get_if<AbstractLiteralValue>();
  if (value == nullptr) return make_err(token.kinds_error(source, {token.kind}));
  return value->literal;
}

// Reads "= [literal] unit" for a secondary unit whose name the caller has already consumed, and
// leaves the semicolon to the caller. For "ms = 1000 us" the value holds 1000 and a reference to
// us, with a span from 1000 through us.
ParseResult<SecondaryUnitDeclaration> parse_secondary_unit(ParsingContext& ctx, Ident name) {
  TokenStream& stream = ctx.stream;
  if (auto eq = stream.expect_kind(Kind::EQ); !eq) return make_err(std::move(eq).error());
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  // Taken before either branch consumes a token, so the value's span begins at the literal or,
  // without one, at the unit itself.
  const TokenId start = stream.get_current_token_id();
  if (token->kind == Kind::Identifier) {
    // "us = ns;" multiplies the base unit by one.
    auto unit = stream.expect_ident();
    if (!unit) return make_err(std::move(unit).error());
    PhysicalLiteral value{AbstractLiteral::integer(1), with_ref(std::move(unit).value())};
    return SecondaryUnitDeclaration{with_decl(std::move(name)), with_span(std::move(value), TokenSpan::single(start))};
  }
  if (token->kind == Kind::AbstractLiteral) {
    auto number = literal_value(stream.source(), *token);
    if (!number) return make_err(std::move(number).error());
    stream.skip();
    auto unit = stream.expect_ident();
    if (!unit) return make_err(std::move(unit).error());
    // Saved first because the next statement moves the unit away, while the span still needs its
    // position.
    const TokenId unit_token = unit->token;
    PhysicalLiteral value{*number, with_ref(std::move(unit).value())};
    return SecondaryUnitDeclaration{with_decl(std::move(name)),
                                    with_span(std::move(value), TokenSpan(start, unit_token))};
  }
  return make_err(expected_here(stream, {Kind::AbstractLiteral, Kind::Identifier}));
}

/// protected body declarations end protected body [name], after "body".
ParseResult<EndNamedDefinition<ProtectedTypeBody>> parse_protected_body(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto declarations = parse_declarative_part(ctx);
  if (!declarations) return make_err(std::move(declarations).error());
  // The cursor must be on "end" once the declarative part has been read. The three words are
  // required in this order, unlike the optional word that may follow a record's "end".
  for (Kind kind : {Kind::End, Kind::Protected, Kind::Body}) {
    if (auto word = stream.expect_kind(kind); !word) return make_err(std::move(word).error());
  }
  return EndNamedDefinition<ProtectedTypeBody>{ProtectedTypeBody{std::move(declarations).value()},
                                               stream.pop_optional_ident()};
}

/// The definition after "is" with its optional end name.
ParseResult<EndNamedDefinition<TypeDefinition>> parse_type_definition(ParsingContext& ctx) {
  using Definition = EndNamedDefinition<TypeDefinition>;
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());

  // One token of lookahead selects the definition. Branches whose syntax has no closing "end"
  // return nullopt as the end name, so there is nothing to compare with the declared name later.
  switch (token->kind) {
    case Kind::Range: {
      stream.skip();
      auto range = parse_range(ctx);
      if (!range) return make_err(std::move(range).error());
      // The range alone does not settle the type: "range 0 to 10;" is numeric, while "range 0 to
      // 10 units" goes on as a physical type, so the token after the range decides.
      const Token* next = stream.peek();
      if (next == nullptr) return make_err(stream.eof_error());
      if (next->kind == Kind::Units) {
        // The position is noted before the skip because the physical type declaration stores it.
        const TokenId units = stream.get_current_token_id();
        stream.skip();
        auto physical = parse_physical_type_definition(ctx, std::move(range->item), units);
        if (!physical) return make_err(std::move(physical).error());
        return Definition{TypeDefinition(std::move(physical->definition)), std::move(physical->end_ident)};
      }
      // The semicolon is only looked at here. Consuming it would make parse_type_declaration miss
      // it, since that expects one after whatever definition it gets back.
      if (next->kind == Kind::SemiColon) {
        return Definition{TypeDefinition(TypeDefinition::Numeric{std::move(range->item)}), std::nullopt};
      }
      return make_err(expected_here(stream, {Kind::SemiColon, Kind::Units}));
    }
    case Kind::LeftPar: {
      stream.skip();
      auto enumeration = parse_enumeration_type_definition(stream);
      if (!enumeration) return make_err(std::move(enumeration).error());
      return Definition{std::move(enumeration).value(), std::nullopt};
    }
    case Kind::Record: {
      stream.skip();
      auto record = parse_record_type_definition(ctx);
      if (!record) return make_err(std::move(record).error());
      return Definition{TypeDefinition(TypeDefinition::Record{std::move(record->definition)}),
                        std::move(record->end_ident)};
    }
    case Kind::Access: {
      stream.skip();
      auto subtype = parse_subtype_indication(ctx);
      if (!subtype) return make_err(std::move(subtype).error());
      return Definition{TypeDefinition(TypeDefinition::Access{std::move(subtype).value()}), std::nullopt};
    }
    case Kind::File: {
      stream.skip();
      if (auto of = stream.expect_kind(Kind::Of); !of) return make_err(std::move(of).error());
      // A file type names its contents by a bare type mark, whereas an access type takes a full
      // subtype indication.
      auto type_mark = parse_type_mark(ctx);
      if (!type_mark) return make_err(std::move(type_mark).error());
      return Definition{TypeDefinition(TypeDefinition::File{std::move(type_mark).value()}), std::nullopt};
    }
    case Kind::Array: {
      stream.skip();
      auto array = parse_array_type_definition(ctx);
      if (!array) return make_err(std::move(array).error());
      return Definition{std::move(array).value(), std::nullopt};
    }
    case Kind::Protected: {
      stream.skip();
      // A protected type and its body share their first word. "body" is consumed only when it is
      // there, so the cursor is right for whichever reader runs next.
      if (stream.skip_if_kind(Kind::Body)) {
        auto body = parse_protected_body(ctx);
        if (!body) return make_err(std::move(body).error());
        return Definition{TypeDefinition(std::move(body->definition)), std::move(body->end_ident)};
      }
      auto protected_type = parse_protected_type_definition(ctx);
      if (!protected_type) return make_err(std::move(protected_type).error());
      return Definition{TypeDefinition(std::move(protected_type->definition)), std::move(protected_type->end_ident)};
    }
    default:
      return make_err(expected_here(
          stream, {Kind::Range, Kind::Access, Kind::Protected, Kind::File, Kind::Array, Kind::Record, Kind::LeftPar}));
  }
}

}  // namespace

// Reads one whole declaration in one of three shapes: a subtype, an incomplete type that is only a
// name, or a type with a definition. All of them come back as a TypeDeclaration, and the
// definition inside tells them apart. Only the last shape can carry an end name position.
ParseResult<TypeDeclaration> parse_type_declaration(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  const TokenId start = stream.get_current_token_id();

  if (stream.next_kind_is(Kind::Subtype)) {
    stream.skip();
    auto ident = stream.expect_ident();
    if (!ident) return make_err(std::move(ident).error());
    if (auto is = stream.expect_kind(Kind::Is); !is) return make_err(std::move(is).error());
    auto subtype = parse_subtype_indication(ctx);
    if (!subtype) return make_err(std::move(subtype).error());
    ctx.expect_semicolon();
    return TypeDeclaration{TokenSpan(start, stream.get_last_token_id()), with_decl(std::move(ident).value()),
                           TypeDefinition(TypeDefinition::Subtype{std::move(subtype).value()}), std::nullopt};
  }

  // Whatever is not "subtype" must be "type", so a stray first word fails against that one
  // keyword.
  if (auto type = stream.expect_kind(Kind::Type); !type) return make_err(std::move(type).error());
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  // "type t;" is complete at this point as an incomplete type, so the semicolon is consumed here
  // and the end name check is never reached.
  if (token->kind == Kind::SemiColon) {
    const TokenId semicolon = stream.get_current_token_id();
    stream.skip();
    return TypeDeclaration{TokenSpan(start, semicolon), with_decl(std::move(ident).value()),
                           TypeDefinition(TypeDefinition::Incomplete{}), std::nullopt};
  }
  if (token->kind != Kind::Is) return make_err(expected_here(stream, {Kind::Is, Kind::SemiColon}));
  stream.skip();

  auto definition = parse_type_definition(ctx);
  if (!definition) return make_err(std::move(definition).error());
  // The comparison needs the declared name intact, so it has to come before the identifier is
  // moved into the result. A wrong end name does not stop the parse; the optional position that
  // comes back is simply stored.
  const std::optional<TokenId> end_ident_pos = check_end_identifier(ctx, *ident, definition->end_ident);
  ctx.expect_semicolon();
  // The last token is asked for after the semicolon has been handled, so that the span takes it
  // in.
  return TypeDeclaration{TokenSpan(start, stream.get_last_token_id()), with_decl(std::move(ident).value()),
                         std::move(definition->definition), end_ident_pos};
}

// Collects the literals in source order and consumes the closing parenthesis. Every round of the
// loop starts by demanding a literal, so the empty list "()" is an error, and so is a trailing
// comma as in "(a, )".
ParseResult<TypeDefinition> parse_enumeration_type_definition(TokenStream& stream) {
  TypeDefinition::Enumeration enumeration;
  while (true) {
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    // The id must be read before the skip below, or the literal would be recorded at the position
    // of the token after it.
    const TokenId id = stream.get_current_token_id();
    // A symbol is asked for only on identifiers. Any other token leaves the pointer null and falls
    // through to the character test, then to the error.
    if (const Symbol* symbol = token->kind == Kind::Identifier ? token->symbol() : nullptr) {
      enumeration.literals.push_back(with_decl(with_token(EnumerationLiteral(*symbol), id)));
    } else if (const auto* character = token->get_if<CharacterValue>();
               character != nullptr && token->kind == Kind::Character) {
      enumeration.literals.push_back(with_decl(with_token(EnumerationLiteral::character(character->byte), id)));
    } else {
      return make_err(expected_here(stream, {Kind::Identifier, Kind::Character}));
    }
    stream.skip();

    // The pointer still refers to the literal, so it is fetched again. After a literal only a
    // comma or the closing parenthesis may follow.
    token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    if (token->kind == Kind::Comma) {
      stream.skip();
      continue;
    }
    if (token->kind == Kind::RightPar) {
      stream.skip();
      return TypeDefinition(std::move(enumeration));
    }
    return make_err(expected_here(stream, {Kind::RightPar, Kind::Comma}));
  }
}

// Reads the indexes, "of" and the element subtype, and needs at least one index. "(0 to 1, 0 to 1)
// of bit" gives two entries in source order with bit as the element, and the position of "of" is
// kept as well.
ParseResult<TypeDefinition> parse_array_type_definition(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  if (auto left = stream.expect_kind(Kind::LeftPar); !left) return make_err(std::move(left).error());
  std::vector<ArrayIndex> indexes;
  while (true) {
    auto index = parse_array_index_constraint(ctx);
    if (!index) return make_err(std::move(index).error());
    indexes.push_back(std::move(index).value());
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    if (token->kind == Kind::Comma) {
      stream.skip();
      continue;
    }
    if (token->kind == Kind::RightPar) {
      stream.skip();
      break;
    }
    return make_err(expected_here(stream, {Kind::RightPar, Kind::Comma}));
  }
  auto of = stream.expect_kind(Kind::Of);
  if (!of) return make_err(std::move(of).error());
  auto element = parse_subtype_indication(ctx);
  if (!element) return make_err(std::move(element).error());
  return TypeDefinition(TypeDefinition::Array{std::move(indexes), *of, std::move(element).value()});
}

// Adds one entry per element declaration, so "p, q : bit;" becomes a single entry with two names
// and one subtype. "end" is tested before an element is read, which means a record without
// elements is accepted here. On the first error the entries read so far are dropped.
ParseResult<EndNamedDefinition<std::vector<WithTokenSpan<ElementDeclaration>>>> parse_record_type_definition(
    ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  std::vector<WithTokenSpan<ElementDeclaration>> elements;
  while (true) {
    if (stream.skip_if_kind(Kind::End)) {
      // The result is ignored because the word is optional: "end", "end record" and "end record t"
      // all close the definition.
      stream.skip_if_kind(Kind::Record);
      return EndNamedDefinition<std::vector<WithTokenSpan<ElementDeclaration>>>{std::move(elements),
                                                                                stream.pop_optional_ident()};
    }
    const TokenId start = stream.get_current_token_id();
    // Read in place: a record's elements are many, and each move walks a subtype whole.
    WithTokenSpan<ElementDeclaration>& element = elements.emplace_back();
    // The element refers into the vector, so nothing may be added to the vector until this round
    // is done, or a reallocation would leave the reference dangling. The read functions used here
    // report the other way round from a ParseResult: a returned value means failure.
    if (auto error = read_declared_identifiers(ctx, element.item.idents)) return make_err(std::move(*error));
    auto colon = stream.expect_kind(Kind::Colon);
    if (!colon) return make_err(std::move(colon).error());
    element.item.colon_token = *colon;
    if (auto error = read_subtype_indication(ctx, element.item.subtype)) return make_err(std::move(*error));
    ctx.expect_semicolon();
    // Set last, since the end of the element is known only after its semicolon has been handled.
    element.span = TokenSpan(start, stream.get_last_token_id());
  }
}

// Sorts the items into separate lists until "end protected". Plain subprogram specifications go to
// items, use clauses to use_clauses, and subprogram instances, attribute specifications and
// private variables to declarations. Source order is therefore kept within a list but not between
// the lists, where only the spans still show it.
ParseResult<EndNamedDefinition<ProtectedTypeDeclaration>> parse_protected_type_definition(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  ProtectedTypeDeclaration declaration;
  auto generics = parse_generic_clause(ctx);
  if (!generics) return make_err(std::move(generics).error());
  // The header is created only when a generic clause was read, and a generic map is looked for
  // only then, because it is stored in that header.
  if (*generics) {
    declaration.header = std::make_unique<ProtectedTypeHeader>(ProtectedTypeHeader{std::move(**generics), {}});
    if (stream.next_kind_is(Kind::Generic)) {
      auto map = parse_map_aspect(ctx, Kind::Generic);
      if (!map) return make_err(std::move(map).error());
      declaration.header->generic_map = std::move(map).value();
      ctx.expect_semicolon();
    }
  }
  while (true) {
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    switch (token->kind) {
      case Kind::Function:
      case Kind::Procedure:
        // Counting from the keyword as 0, "function f is new g" has "is" at 2 and "new" at 3,
        // which marks an instantiation. Without both, the token falls through and is read as a
        // plain specification, as "pure" and "impure" are directly.
        if (stream.nth_kind_is(2, Kind::Is) && stream.nth_kind_is(3, Kind::New)) {
          const TokenId start = stream.get_current_token_id();
          // No expect_semicolon follows, unlike in the specification branch, so the closing
          // semicolon is left to parse_subprogram.
          auto instance = parse_subprogram(ctx);
          if (!instance) return make_err(std::move(instance).error());
          declaration.declarations.push_back(
              with_span(std::move(instance).value(), TokenSpan(start, stream.get_last_token_id())));
          break;
        }
        [[fallthrough]];
      case Kind::Pure:
      case Kind::Impure: {
        const TokenId start = stream.get_current_token_id();
        auto specification = parse_subprogram_specification(ctx);
        if (!specification) return make_err(std::move(specification).error());
        ctx.expect_semicolon();
        declaration.items.push_back(with_span(SubprogramDeclaration{std::move(specification).value()},
                                              TokenSpan(start, stream.get_last_token_id())));
        break;
      }
      case Kind::Use: {
        auto use = parse_use_clause(ctx);
        if (!use) return make_err(std::move(use).error());
        declaration.use_clauses.push_back(std::move(use).value());
        break;
      }
      case Kind::Attribute: {
        auto items = parse_attribute(ctx);
        if (!items) return make_err(std::move(items).error());
        // One attribute statement can give several items, and each is stored with its own span. An
        // attribute declaration among them ends the parse with an error, because only
        // specifications are accepted in this place.
        for (WithTokenSpan<AttributeItem>& item : *items) {
          if (std::holds_alternative<AttributeDeclaration>(item.item.value)) {
            return make_err(Diagnostic(ctx.get_span(item.span), "Expected attribute specification",
                                       ErrorCode::SyntaxError));
          }
          declaration.declarations.push_back(with_span(Declaration(std::move(item.item)), item.span));
        }
        break;
      }
      case Kind::Private: {
        // private variable v : t; the variable's span starts after the word.
        stream.skip();
        // The word is checked but not consumed, as parse_object_declaration is to start on it.
        if (!stream.next_kind_is(Kind::Variable)) return make_err(expected_here(stream, {Kind::Variable}));
        auto variable = parse_object_declaration(ctx, ObjectClass::Variable);
        if (!variable) return make_err(std::move(variable).error());
        const TokenSpan span = variable->span;
        declaration.declarations.push_back(with_span(Declaration(std::move(variable->item)), span));
        break;
      }
      case Kind::End: {
        stream.skip();
        if (auto word = stream.expect_kind(Kind::Protected); !word) return make_err(std::move(word).error());
        return EndNamedDefinition<ProtectedTypeDeclaration>{std::move(declaration), stream.pop_optional_ident()};
      }
      default:
        return make_err(token->kinds_error(
            ctx.stream.source(), {Kind::Pure, Kind::Impure, Kind::Function, Kind::Procedure, Kind::Attribute, Kind::Use,
                                  Kind::End}));
    }
  }
}

// Carries on after "units" with the range its caller has read, which is moved into the result.
// "fs; ps = 1000 fs; end units" gives the primary unit fs and one secondary unit, ps. The list of
// secondary units may stay empty, but the primary unit is required.
ParseResult<EndNamedDefinition<PhysicalTypeDeclaration>> parse_physical_type_definition(ParsingContext& ctx,
                                                                                        RangeExpression range,
                                                                                        TokenId units_token) {
  TokenStream& stream = ctx.stream;
  auto primary = stream.expect_ident();
  if (!primary) return make_err(std::move(primary).error());
  ctx.expect_semicolon();
  PhysicalTypeDeclaration declaration{std::move(range), units_token, with_decl(std::move(primary).value()), {}};

  while (true) {
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    if (token->kind == Kind::End) {
      stream.skip();
      if (auto units = stream.expect_kind(Kind::Units); !units) return make_err(std::move(units).error());
      return EndNamedDefinition<PhysicalTypeDeclaration>{std::move(declaration), stream.pop_optional_ident()};
    }
    // Tested by hand so that the error can name both "end" and an identifier; expect_ident would
    // know only about the latter.
    if (token->kind != Kind::Identifier) return make_err(expected_here(stream, {Kind::End, Kind::Identifier}));
    auto name = stream.expect_ident();
    if (!name) return make_err(std::move(name).error());
    auto unit = parse_secondary_unit(ctx, std::move(name).value());
    if (!unit) return make_err(std::move(unit).error());
    declaration.secondary_units.push_back(std::move(unit).value());
    ctx.expect_semicolon();
  }
}

}  // namespace zevrik

/// @file subprogram.cpp
/// @brief Subprogram specifications, declarations, bodies and instantiations.
#include "syntax/subprogram.h"

#include <optional>
#include <utility>

#include "ast/statements.h"
#include "syntax/declarative_part.h"
#include "syntax/end_names.h"
#include "syntax/interface_declaration.h"
#include "syntax/map_aspect.h"
#include "syntax/names.h"
#include "syntax/sequential_statement.h"
#include "syntax/signature.h"

namespace zevrik {

namespace {

// Only builds the error for the token at the cursor, and neither consumes nor reports anything. At
// the end of input there is no token to point at, so the end-of-file error takes its place.
Diagnostic expected_here(const TokenStream& stream, std::initializer_list<Kind> kinds) {
  const Token* token = stream.peek();
  if (token == nullptr) return stream.eof_error();
  return kinds_error(stream.pos_after_previous(*token), kinds);
}

/// function|procedure name is new name [signature] [generic map] ; after the four-token test.
ParseResult<Declaration> parse_subprogram_instantiation(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  const TokenId start = stream.get_current_token_id();
  // Read before the keyword is skipped. Anything but "function" counts as a procedure, which holds
  // because parse_subprogram has already matched one of the two keywords.
  const SubprogramKind kind =
      stream.next_kind_is(Kind::Function) ? SubprogramKind::Function : SubprogramKind::Procedure;
  stream.skip();
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  if (auto is = stream.expect_kind(Kind::Is); !is) return make_err(std::move(is).error());
  if (auto is_new = stream.expect_kind(Kind::New); !is_new) return make_err(std::move(is_new).error());
  auto name = parse_name(ctx);
  if (!name) return make_err(std::move(name).error());
  std::optional<WithTokenSpan<TypeMarkSignature>> signature;
  // The signature is optional, and parse_signature returns an error when no "[" is there, so the
  // bracket is tested first.
  if (stream.next_kind_is(Kind::LeftSquare)) {
    auto parsed = parse_signature(ctx);
    if (!parsed) return make_err(std::move(parsed).error());
    signature = std::move(parsed).value();
  }
  auto generic_map = parse_map_aspect(ctx, Kind::Generic);
  if (!generic_map) return make_err(std::move(generic_map).error());
  // No result is tested here, so a missing ";" does not stop the declaration from being built. The
  // span below is computed after this call and therefore takes in the ";" when there is one.
  ctx.expect_semicolon();
  return Declaration(SubprogramInstantiation{TokenSpan(start, stream.get_last_token_id()), kind,
                                             with_decl(std::move(ident).value()), std::move(name).value(),
                                             std::move(signature), std::move(generic_map).value()});
}

/// is declarations begin statements end [kind] [designator] ; after the specification.
ParseResult<Declaration> parse_subprogram_body(ParsingContext& ctx, SubprogramSpecification specification,
                                               TokenId start) {
  TokenStream& stream = ctx.stream;
  // parse_subprogram has seen this token but left it unread, so it is skipped without another
  // test.
  stream.skip();  // is
  auto declarations = parse_declarative_part(ctx);
  if (!declarations) return make_err(std::move(declarations).error());
  auto begin = stream.expect_kind(Kind::Begin);
  if (!begin) return make_err(std::move(begin).error());
  auto statements = parse_sequential_statements(ctx);
  if (!statements) return make_err(std::move(statements).error());
  // The statements must stop with "end" still unread, because its token id is kept in the body.
  if (!stream.next_kind_is(Kind::End)) return make_err(expected_here(stream, {Kind::End}));
  const TokenId end = stream.get_current_token_id();
  stream.skip();

  // Only the keyword of the subprogram's own kind may follow; the other one is left.
  stream.skip_if_kind(specification.as_function() != nullptr ? Kind::Function : Kind::Procedure);
  std::optional<WithToken<SubprogramDesignator>> end_designator;
  // The designator after "end" is optional, and parse_subprogram_designator would return an error
  // on the ";" of a plain "end;". After "end procedure p;" closing a function, the cursor still
  // stands on "procedure", so no designator is read and the semicolon check meets that keyword.
  if (stream.next_kind_is(Kind::Identifier) || stream.next_kind_is(Kind::StringLiteral)) {
    auto designator = parse_subprogram_designator(stream);
    if (!designator) return make_err(std::move(designator).error());
    end_designator = std::move(designator).value();
  }
  ctx.expect_semicolon();
  // Must come before the return below, which moves the specification, and the designator compared
  // here with it, into the body.
  const std::optional<TokenId> end_ident_pos =
      check_end_designator(ctx, specification.designator().tree, end_designator);
  return Declaration(SubprogramBody(TokenSpan(start, stream.get_last_token_id()), std::move(specification),
                                    std::move(declarations).value(), *begin, std::move(statements).value(), end,
                                    end_ident_pos));
}

}  // namespace

// The token is skipped only once its value has been converted, so on an error the cursor still
// stands on it. The id is taken before the skip and marks the designator's place in the result.
ParseResult<WithToken<SubprogramDesignator>> parse_subprogram_designator(TokenStream& stream) {
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  const TokenId id = stream.get_current_token_id();
  if (token->kind == Kind::Identifier) {
    auto ident = token->to_identifier_value(stream.source(), id);
    if (!ident) return make_err(std::move(ident).error());
    stream.skip();
    return with_token(SubprogramDesignator(std::move(ident->item)), id);
  }
  if (token->kind == Kind::StringLiteral) {
    auto op = token->to_operator_symbol(stream.source(), id);
    if (!op) return make_err(std::move(op).error());
    stream.skip();
    return with_token(SubprogramDesignator(op->item), id);
  }
  return make_err(expected_here(stream, {Kind::Identifier, Kind::StringLiteral}));
}

ParseResult<SubprogramSpecification> parse_subprogram_specification(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  // Taken before any keyword is consumed, so that a leading "pure" or "impure" belongs to the span
  // of the specification.
  const TokenId start = stream.get_current_token_id();

  // The defaults describe a plain "function": without a purity keyword it is pure, and only
  // "impure" clears the flag. A procedure clears is_function and never uses the purity.
  bool is_function = true;
  bool pure = true;
  switch (token->kind) {
    case Kind::Pure:
    case Kind::Impure:
      pure = token->kind == Kind::Pure;
      stream.skip();
      // A purity keyword commits to a function, so "pure procedure p" fails here.
      if (auto function = stream.expect_kind(Kind::Function); !function) return make_err(std::move(function).error());
      break;
    case Kind::Function:
      stream.skip();
      break;
    case Kind::Procedure:
      stream.skip();
      is_function = false;
      break;
    default:
      return make_err(expected_here(stream, {Kind::Procedure, Kind::Function, Kind::Impure, Kind::Pure}));
  }

  auto designator = parse_subprogram_designator(stream);
  if (!designator) return make_err(std::move(designator).error());

  // Stays empty without a "generic" keyword. A generic map is looked for only after a generic
  // list, so one standing directly behind the designator is not read as part of a header.
  std::optional<SubprogramHeader> header;
  if (const std::optional<TokenId> generic = stream.pop_if_kind(Kind::Generic)) {
    auto generics = parse_interface_list(ctx, InterfaceListKind::Generic);
    if (!generics) return make_err(std::move(generics).error());
    // The keyword was consumed before the list was read, so the start of the list's span is moved
    // back to cover it.
    generics->span.start_token = *generic;
    auto map = parse_map_aspect(ctx, Kind::Generic);
    if (!map) return make_err(std::move(map).error());
    header = SubprogramHeader{std::move(generics).value(), std::move(map).value()};
  }

  // "parameter" without a list after it is dropped without a word.
  const std::optional<TokenId> parameter = stream.pop_if_kind(Kind::Parameter);
  std::optional<InterfaceList> parameters;
  // Without a "(" the parameters stay unset, which keeps "procedure p" free of any list node.
  if (stream.next_kind_is(Kind::LeftPar)) {
    auto list = parse_interface_list(ctx, InterfaceListKind::Parameter);
    if (!list) return make_err(std::move(list).error());
    // The span is widened only when the keyword was written; otherwise the list keeps the start it
    // was read with.
    if (parameter) list->span.start_token = *parameter;
    parameters = std::move(list).value();
  }

  // A procedure is complete here. A "return" behind it stays unread, and parse_subprogram rejects
  // it because it expects "is" or ";". With no lists the span ends at the designator.
  if (!is_function) {
    return SubprogramSpecification(ProcedureSpecification{with_decl(std::move(designator).value()), std::move(header),
                                                          std::move(parameters),
                                                          TokenSpan(start, stream.get_last_token_id())});
  }
  if (auto ret = stream.expect_kind(Kind::Return); !ret) return make_err(std::move(ret).error());
  std::optional<WithDecl<Ident>> return_identifier;
  // Two tokens are needed to decide, since an identifier after "return" may already be the type
  // mark. "return r of t" names the result r, while "return t" has no "of" and falls through.
  // Under another standard r is read as the type mark and the "of" is left for the caller to
  // reject.
  if (ctx.standard == VhdlStandard::VHDL2019 && stream.next_kinds_are({Kind::Identifier, Kind::Of})) {
    auto ident = stream.expect_ident();
    if (!ident) return make_err(std::move(ident).error());
    return_identifier = with_decl(std::move(ident).value());
    stream.skip();  // of
  }
  auto name = parse_selected_name(ctx);
  if (!name) return make_err(std::move(name).error());
  auto type_mark = parse_type_mark_starting_with_name(ctx, std::move(name).value());
  if (!type_mark) return make_err(std::move(type_mark).error());
  // Ends at the type mark, so the ";" or "is" that follows is outside the specification. It is
  // computed before type_mark is moved into the node below.
  const TokenSpan span(start, type_mark->span.end_token);
  return SubprogramSpecification(FunctionSpecification{pure, with_decl(std::move(designator).value()),
                                                       std::move(header), std::move(parameters),
                                                       std::move(type_mark).value(), span,
                                                       std::move(return_identifier)});
}

ParseResult<Declaration> parse_subprogram(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  // All four tokens are needed: "procedure p is new q" and the body "procedure p is begin" differ
  // only in the fourth. The test consumes nothing, so the specification can still be read from its
  // first token.
  if (stream.next_kinds_are({Kind::Function, Kind::Identifier, Kind::Is, Kind::New}) ||
      stream.next_kinds_are({Kind::Procedure, Kind::Identifier, Kind::Is, Kind::New})) {
    return parse_subprogram_instantiation(ctx);
  }
  // Kept for the body, whose span runs from the first token of its specification to the last token
  // behind "end".
  const TokenId start = stream.get_current_token_id();
  auto specification = parse_subprogram_specification(ctx);
  if (!specification) return make_err(std::move(specification).error());
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  // A declaration and a body share the whole specification, so only the token after it tells them
  // apart. The ";" is consumed here, while "is" is left for parse_subprogram_body to skip.
  if (token->kind == Kind::SemiColon) {
    stream.skip();
    return Declaration(SubprogramDeclaration{std::move(specification).value()});
  }
  if (token->kind == Kind::Is) return parse_subprogram_body(ctx, std::move(specification).value(), start);
  return make_err(expected_here(stream, {Kind::Is, Kind::SemiColon}));
}

}  // namespace zevrik

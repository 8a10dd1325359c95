/// @file declarative_part.cpp
/// @brief Declarative parts, their recovery and file declarations.
#include "syntax/declarative_part.h"

#include <utility>
#include <vector>

#include "syntax/scratch_list.h"
#include "syntax/configuration.h"
#include "syntax/context_clause.h"
#include "syntax/design_unit.h"
#include "syntax/disconnection.h"
#include "syntax/expression.h"
#include "syntax/group.h"
#include "syntax/interface_declaration.h"
#include "syntax/names.h"
#include "syntax/nesting.h"
#include "syntax/object_declaration.h"
#include "syntax/psl.h"
#include "syntax/subprogram.h"
#include "syntax/subtype_indication.h"
#include "syntax/type_declaration.h"
#include "syntax/view.h"

namespace zevrik {

namespace {

/// The kinds the recovery stops at: exactly those the dispatch acts on.
bool starts_declaration(Kind kind) {
  // "begin" and "end" count although they declare nothing: recovery has to stop there, or it would
  // run past the end of the part into what follows.
  switch (kind) {
    case Kind::Package:
    case Kind::Use:
    case Kind::Component:
    case Kind::Attribute:
    case Kind::Begin:
    case Kind::For:
    case Kind::End:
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
    case Kind::Disconnect:
    case Kind::Group:
    case Kind::Property:
    case Kind::Sequence:
      return true;
    default:
      return false;
  }
}

/// The error for a token that starts no declaration, with the kinds of the edition.
Diagnostic no_declaration_error(const ParsingContext& ctx, const Token& token) {
  // View must stay last, because the count below drops it by shortening the list.
  static constexpr Kind kinds[] = {Kind::Type,     Kind::Subtype,   Kind::Component, Kind::Impure,   Kind::Pure,
                                   Kind::Function, Kind::Procedure, Kind::Package,   Kind::For,      Kind::File,
                                   Kind::Shared,   Kind::Constant,  Kind::Signal,    Kind::Variable, Kind::Attribute,
                                   Kind::Use,      Kind::Alias,     Kind::View};
  // All 18 kinds are named for VHDL-2019; for other editions the first 17 are, which leaves out
  // View.
  const std::size_t count = ctx.standard == VhdlStandard::VHDL2019 ? 18 : 17;
  return token.kinds_error(ctx.stream.source(), std::span<const Kind>(kinds, count));
}

/// One declaration whose errors end the part, as an entry spanning what it consumed.
template <typename T>
ParseResult<WithTokenSpan<Declaration>> whole_part_entry(ParsingContext& ctx,
                                                         ParseResult<T> (*parse)(ParsingContext&)) {
  // Taken before the call because the parser consumes the first token, and its result is not
  // relied on for a span.
  const TokenId start = ctx.stream.get_current_token_id();
  auto declaration = parse(ctx);
  if (!declaration) return make_err(std::move(declaration).error());
  return with_span(Declaration(std::move(declaration).value()), TokenSpan(start, ctx.stream.get_last_token_id()));
}

/// The entries of a declaration whose errors are pushed, or its error.
using Entries = ParseResult<std::vector<WithTokenSpan<Declaration>>>;

// Turns one spanned node into a one-element list, so that its caller can treat it like the
// declarations that yield several entries. The span moves to the entry and the node is stored
// without it.
template <typename T>
Entries single_entry(ParseResult<WithTokenSpan<T>> declaration) {
  if (!declaration) return make_err(std::move(declaration).error());
  std::vector<WithTokenSpan<Declaration>> entries;
  const TokenSpan span = declaration->span;
  entries.push_back(with_span(Declaration(std::move(declaration->item)), span));
  return entries;
}

// Parses one declaration of the given kind, with the cursor on its first keyword. An error is
// handed back and not pushed, since parse_declarative_part skips ahead before it reports.
Entries recoverable_entries(ParsingContext& ctx, Kind kind) {
  switch (kind) {
    case Kind::File:
      return single_entry(parse_file_declaration(ctx));
    case Kind::Signal:
      return single_entry(parse_object_declaration(ctx, ObjectClass::Signal));
    case Kind::Constant:
      return single_entry(parse_object_declaration(ctx, ObjectClass::Constant));
    case Kind::Variable:
      return single_entry(parse_object_declaration(ctx, ObjectClass::Variable));
    case Kind::Shared:
      return single_entry(parse_object_declaration(ctx, ObjectClass::SharedVariable));
    case Kind::Use: {
      // The use clause keeps its own span inside the entry as well.
      auto use = parse_use_clause(ctx);
      if (!use) return make_err(std::move(use).error());
      std::vector<WithTokenSpan<Declaration>> entries;
      // Copied first because the next statement moves the whole clause, its span included.
      const TokenSpan span = use->span;
      entries.push_back(with_span(Declaration(std::move(use).value()), span));
      return entries;
    }
    case Kind::Alias:
      return single_entry(parse_alias_declaration(ctx));
    case Kind::Disconnect:
      return single_entry(parse_disconnection_specification(ctx));
    case Kind::Group:
      // group t is (...) declares a template, group g : t (...) a group of it.
      if (ctx.stream.nth_kind_is(2, Kind::Is)) return single_entry(parse_group_template_declaration(ctx));
      return single_entry(parse_group_declaration(ctx));
    case Kind::View: {
      const TokenId start = ctx.stream.get_current_token_id();
      auto view = parse_mode_view_declaration(ctx);
      if (!view) return make_err(std::move(view).error());
      std::vector<WithTokenSpan<Declaration>> entries;
      entries.push_back(
          with_span(Declaration(std::move(view).value()), TokenSpan(start, ctx.stream.get_last_token_id())));
      return entries;
    }
    case Kind::Attribute: {
      auto items = parse_attribute(ctx);
      if (!items) return make_err(std::move(items).error());
      std::vector<WithTokenSpan<Declaration>> entries;
      // One attribute construct can yield several items, and each becomes an entry with its own
      // span.
      for (WithTokenSpan<AttributeItem>& item : *items) {
        entries.push_back(with_span(Declaration(std::move(item.item)), item.span));
      }
      return entries;
    }
    default:
      // The cases of this switch must match the group of cases in parse_declarative_part that
      // calls it. A kind added there alone would end up here.
      internal_error("recoverable_entries called for a kind it does not parse");
  }
}

}  // namespace

// Leaves the cursor on the token it stops at, and skips nothing if the cursor is already on one.
// Returns no value when such a token is found, and the end-of-file error when the input runs out
// first.
std::optional<Diagnostic> skip_to_declaration_start(TokenStream& stream) {
  while (const Token* token = stream.peek()) {
    if (starts_declaration(token->kind)) return std::nullopt;
    stream.skip();
  }
  return stream.eof_error();
}

// Collects declarations until "begin" or "end" under two error policies. Types, components,
// subprograms, packages and configuration specifications end the part with their first error, and
// the entries read so far are lost. The object-like kinds have their error pushed to the
// diagnostics, and reading resumes at the next declaration.
ParseResult<DeclarativePart> parse_declarative_part(ParsingContext& ctx) {
  // The guard is a named local, so it lasts for the whole call, including declarations that come
  // back into this function. It is tested before a token is read.
  NestingGuard guard(ctx);
  if (guard.exceeded()) return make_err(guard.error());
  TokenStream& stream = ctx.stream;
  ScratchList<WithTokenSpan<Declaration>> declarations;
  while (const Token* token = stream.peek()) {
    // Set by each case that breaks; no placeholder error is built for the many that go on.
    std::optional<ParseResult<WithTokenSpan<Declaration>>> entry;
    switch (token->kind) {
      case Kind::Begin:
      case Kind::End:
        // The closing token is not consumed; the caller has to tell "begin" from "end" itself.
        return declarations.take();

      case Kind::Type:
      case Kind::Subtype:
        entry = whole_part_entry(ctx, &parse_type_declaration);
        break;
      case Kind::Component:
        entry = whole_part_entry(ctx, &parse_component_declaration);
        break;
      case Kind::Pure:
      case Kind::Impure:
      case Kind::Function:
      case Kind::Procedure:
        entry = whole_part_entry(ctx, &parse_subprogram);
        break;
      case Kind::Package:
        // As at the level of the design file: a body, an instance (is new), or a declaration.
        if (stream.nth_kind_is(1, Kind::Body)) {
          entry = whole_part_entry(ctx, &parse_package_body);
        } else if (stream.nth_kind_is(1, Kind::Identifier) && stream.nth_kind_is(2, Kind::Is) &&
                   stream.nth_kind_is(3, Kind::New)) {
          entry = whole_part_entry(ctx, &parse_package_instantiation);
        } else {
          entry = whole_part_entry(ctx, &parse_package_declaration);
        }
        break;
      case Kind::For:
        entry = whole_part_entry(ctx, &parse_configuration_specification);
        break;
      case Kind::Property:
      case Kind::Sequence:
      case Kind::Default:
        // These keywords alone do not settle the matter, so the tokens are examined first.
        // parse_psl_declaration returns a plain value and not a result, so there is no error to
        // handle here.
        if (starts_psl_declaration(stream)) {
          WithTokenSpan<PslDeclaration> psl = parse_psl_declaration(ctx);
          declarations.push_back(with_span(Declaration(std::move(psl.item)), psl.span));
          continue;
        }
        // Reported before the skip, while `token` is still the current one.
        ctx.diagnostics.push(no_declaration_error(ctx, *token));
        if (std::optional<Diagnostic> eof = skip_to_declaration_start(stream)) return make_err(std::move(*eof));
        continue;

      case Kind::File:
      case Kind::Signal:
      case Kind::Constant:
      case Kind::Variable:
      case Kind::Shared:
      case Kind::Attribute:
      case Kind::Use:
      case Kind::Alias:
      case Kind::View:
      case Kind::Disconnect:
      case Kind::Group: {
        auto entries = recoverable_entries(ctx, token->kind);
        if (entries) {
          for (WithTokenSpan<Declaration>& e : *entries) declarations.push_back(std::move(e));
          continue;
        }
        // The skip runs before the push, but the declaration's own error is still listed ahead of
        // the end-of-file error. In "file f is "x"; signal s : bit;" the file declaration fails at
        // "is", where a colon is due, and reading resumes at "signal".
        const std::optional<Diagnostic> eof = skip_to_declaration_start(stream);
        ctx.diagnostics.push(std::move(entries).error());
        // Here the end of the input is pushed and not returned: the loop then finds no token, and
        // the entries collected so far are returned as a success. The cases for tokens that start
        // no declaration return it as an error instead.
        if (eof) ctx.diagnostics.push(*eof);
        continue;
      }

      default: {
        // One diagnostic covers the whole run of tokens skipped: "foo bar ; signal" reports foo
        // and continues at "signal".
        ctx.diagnostics.push(no_declaration_error(ctx, *token));
        if (std::optional<Diagnostic> eof = skip_to_declaration_start(stream)) return make_err(std::move(*eof));
        continue;
      }
    }
    // Guards against a case that breaks without setting `entry`; the recovering cases all use
    // continue and do not get here.
    if (!entry) return make_err(stream.eof_error());
    if (!*entry) return make_err(std::move(*entry).error());
    declarations.push_back(std::move(*entry).value());
  }
  // Reached when the input ends between declarations. That is no error at this point; the missing
  // "begin" or "end" is left for the caller to notice.
  return declarations.take();
}

// The two optional parts are read in a fixed order, "open" before "is", as in "file f : t open
// read_mode is "a.txt";".
ParseResult<WithTokenSpan<FileDeclaration>> parse_file_declaration(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto file = stream.expect_kind(Kind::File);
  if (!file) return make_err(std::move(file).error());
  auto idents = parse_identifier_list(ctx);
  if (!idents) return make_err(std::move(idents).error());
  // Saved now because the list is moved into the declaration below, and the final check still
  // needs a position to report.
  const TokenId first_ident = idents->front().token;
  auto colon = stream.expect_kind(Kind::Colon);
  if (!colon) return make_err(std::move(colon).error());
  auto subtype = parse_subtype_indication(ctx);
  if (!subtype) return make_err(std::move(subtype).error());

  FileDeclaration declaration{collect_declared_identifiers(std::move(idents).value()), *colon,
                              std::move(subtype).value(), std::nullopt, std::nullopt};
  if (auto open = stream.pop_if_kind(Kind::Open)) {
    auto kind = parse_expression(ctx);
    if (!kind) return make_err(std::move(kind).error());
    declaration.open_info = FileOpenInformation{*open, std::move(kind).value()};
  }
  if (auto is = stream.pop_if_kind(Kind::Is)) {
    auto name = parse_expression(ctx);
    if (!name) return make_err(std::move(name).error());
    declaration.file_name = FileLogicalName{*is, std::move(name).value()};
  }
  ctx.expect_semicolon();
  // A name without a mode is accepted, and so is leaving out both, but "file f : t open k;" is an
  // error. The check follows the semicolon so that the declaration is already consumed when the
  // error is returned, and recovery starts from what comes after it.
  if (declaration.open_info && !declaration.file_name) {
    return make_err(Diagnostic(ctx.get_pos(first_ident),
                               "file_declaration must have a file name specified if the file open expression is "
                               "specified as well",
                               ErrorCode::SyntaxError));
  }
  return with_span(std::move(declaration), TokenSpan(*file, stream.get_last_token_id()));
}

}  // namespace zevrik

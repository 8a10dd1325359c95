/// @file design_unit.cpp
/// @brief The file-level loop over context items and design units, and the parsers of
/// entities, architectures, packages and package bodies.
#include "syntax/design_unit.h"

#include <optional>
#include <string>
#include <utility>

#include "syntax/concurrent_statement.h"
#include "syntax/configuration.h"
#include "syntax/context_clause.h"
#include "syntax/declarative_part.h"
#include "syntax/end_names.h"
#include "syntax/interface_declaration.h"
#include "syntax/map_aspect.h"
#include "syntax/object_declaration.h"
#include "syntax/psl.h"

namespace zevrik {

namespace {

/// The closing of a unit: an optional repeated keyword, the optional name and the ";".
/// Returns the name read after "end".
std::optional<Ident> parse_unit_end(ParsingContext& ctx, Kind keyword) {
  // The repeated keyword is optional, so "end;", "end entity;", "end e;" and "end entity e;" all
  // pass for an entity. The caller has already consumed "end" and checks the returned name itself.
  ctx.stream.skip_if_kind(keyword);
  std::optional<Ident> end_ident = ctx.stream.pop_optional_ident();
  ctx.expect_semicolon();
  return end_ident;
}

/// The three spellings of one kind of context item, by the clause's variant.
struct ContextItemWords {
  // Attached as a related message to each pending item when a context declaration follows it.
  const char* before_context_declaration;
  // Used for each item still pending when the tokens run out.
  const char* unassociated;
};

// Tests for a use clause, then for a library clause; whatever is neither gets the context
// reference wording, so a new kind of context item would silently take those words unless a branch
// is added.
ContextItemWords context_item_words(const ContextItem& item) {
  if (item.as_use()) {
    return {"Use clause may not come before context declaration", "Use clause not associated with any design unit"};
  }
  if (item.as_library()) {
    return {"Library clause may not come before context declaration",
            "Library clause not associated with any design unit"};
  }
  return {"Context reference may not come before context declaration",
          "Context reference not associated with any design unit"};
}

/// A unit parser's result as a design unit.
template <typename T>
ParseResult<AnyDesignUnit> as_unit(ParseResult<T> unit) {
  // An error passes through unchanged, so the file loop can handle the different unit types with
  // one check.
  if (!unit) return make_err(std::move(unit).error());
  return AnyDesignUnit(std::move(unit).value());
}

}  // namespace

ParseResult<EntityDeclaration> parse_entity_declaration(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto entity = stream.expect_kind(Kind::Entity);
  if (!entity) return make_err(std::move(entity).error());
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  if (auto is = stream.expect_kind(Kind::Is); !is) return make_err(std::move(is).error());
  auto generics = parse_generic_clause(ctx);
  if (!generics) return make_err(std::move(generics).error());
  auto ports = parse_generic_and_port_clauses(ctx);
  if (!ports) return make_err(std::move(ports).error());
  auto declarations = parse_declarative_part(ctx);
  if (!declarations) return make_err(std::move(declarations).error());

  EntityDeclaration unit;
  // The statement part is optional: with no "begin", begin_token and statements keep their initial
  // state and "end" must come next.
  if (std::optional<TokenId> begin = stream.pop_if_kind(Kind::Begin)) {
    unit.begin_token = begin;
    auto statements = parse_concurrent_statements(ctx);
    if (!statements) return make_err(std::move(statements).error());
    unit.statements = std::move(statements).value();
  }
  auto end = stream.expect_kind(Kind::End);
  if (!end) return make_err(std::move(end).error());
  const std::optional<Ident> end_ident = parse_unit_end(ctx, Kind::Entity);

  // The check reads ident, which the next line moves from, so it has to stay ahead of that move.
  unit.end_ident_pos = check_end_identifier(ctx, *ident, end_ident);
  unit.ident = with_decl(std::move(ident).value());
  unit.generic_clause = std::move(generics).value();
  unit.port_clause = std::move(ports).value();
  unit.declarations = std::move(declarations).value();
  unit.end_token = *end;
  // The last token is asked for after parse_unit_end has run, so the span reaches past "end" to
  // the closing tokens. Taken any earlier, it would cut them off.
  unit.span = TokenSpan(*entity, stream.get_last_token_id());
  return unit;
}

ParseResult<ArchitectureBody> parse_architecture_body(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto architecture = stream.expect_kind(Kind::Architecture);
  if (!architecture) return make_err(std::move(architecture).error());
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  if (auto of = stream.expect_kind(Kind::Of); !of) return make_err(std::move(of).error());
  auto entity_name = stream.expect_ident();
  if (!entity_name) return make_err(std::move(entity_name).error());
  if (auto is = stream.expect_kind(Kind::Is); !is) return make_err(std::move(is).error());
  auto declarations = parse_declarative_part(ctx);
  if (!declarations) return make_err(std::move(declarations).error());
  // Unlike in an entity, "begin" is required here: "architecture a of e is end;" fails at this
  // point.
  auto begin = stream.expect_kind(Kind::Begin);
  if (!begin) return make_err(std::move(begin).error());
  auto statements = parse_concurrent_statements(ctx);
  if (!statements) return make_err(std::move(statements).error());
  auto end = stream.expect_kind(Kind::End);
  if (!end) return make_err(std::move(end).error());
  const std::optional<Ident> end_ident = parse_unit_end(ctx, Kind::Architecture);

  ArchitectureBody unit;
  // Needs the declarations and statements together and still in place, so it runs before either
  // list is moved into the unit below.
  mark_named_psl_directives(*declarations, *statements);
  unit.end_ident_pos = check_end_identifier(ctx, *ident, end_ident);
  unit.ident = with_decl(std::move(ident).value());
  // The architecture's own name is wrapped as a declaration, while the entity's name is wrapped as
  // a reference to something declared elsewhere.
  unit.entity_name = with_ref(std::move(entity_name).value());
  unit.declarations = std::move(declarations).value();
  unit.begin_token = *begin;
  unit.statements = std::move(statements).value();
  unit.end_token = *end;
  unit.span = TokenSpan(*architecture, stream.get_last_token_id());
  return unit;
}

// Expects a plain name after "package". Package bodies and instantiations open with the same
// keyword, so the caller must sort them out by lookahead first.
ParseResult<PackageDeclaration> parse_package_declaration(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto package = stream.expect_kind(Kind::Package);
  if (!package) return make_err(std::move(package).error());
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  if (auto is = stream.expect_kind(Kind::Is); !is) return make_err(std::move(is).error());
  auto generics = parse_generic_clause(ctx);
  if (!generics) return make_err(std::move(generics).error());
  std::optional<MapAspect> generic_map;
  // A generic map is looked for only after a generic clause, as in "generic (...); generic map
  // (...);". With no clause before it, a "generic" token is left to the declarative part.
  if (*generics && stream.next_kind_is(Kind::Generic)) {
    auto map = parse_map_aspect(ctx, Kind::Generic);
    if (!map) return make_err(std::move(map).error());
    generic_map = std::move(map).value();
    // The map aspect is read without its ";", which therefore has to be taken here before
    // declarations start.
    ctx.expect_semicolon();
  }
  auto declarations = parse_declarative_part(ctx);
  if (!declarations) return make_err(std::move(declarations).error());
  auto end = stream.expect_kind(Kind::End);
  if (!end) return make_err(std::move(end).error());
  const std::optional<Ident> end_ident = parse_unit_end(ctx, Kind::Package);

  PackageDeclaration unit;
  unit.end_ident_pos = check_end_identifier(ctx, *ident, end_ident);
  unit.ident = with_decl(std::move(ident).value());
  unit.generic_clause = std::move(generics).value();
  unit.generic_map = std::move(generic_map);
  unit.declarations = std::move(declarations).value();
  unit.end_token = *end;
  unit.span = TokenSpan(*package, stream.get_last_token_id());
  return unit;
}

ParseResult<PackageBody> parse_package_body(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto package = stream.expect_kind(Kind::Package);
  if (!package) return make_err(std::move(package).error());
  if (auto body = stream.expect_kind(Kind::Body); !body) return make_err(std::move(body).error());
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  if (auto is = stream.expect_kind(Kind::Is); !is) return make_err(std::move(is).error());
  auto declarations = parse_declarative_part(ctx);
  if (!declarations) return make_err(std::move(declarations).error());
  auto end = stream.expect_kind(Kind::End);
  if (!end) return make_err(std::move(end).error());
  // The repeated keyword is two words, which parse_unit_end cannot take, so the closing is spelled
  // out here. Once "package" is read, "body" must follow: "end p;" and "end package body p;" pass,
  // "end package p;" fails.
  if (stream.skip_if_kind(Kind::Package)) {
    if (auto body = stream.expect_kind(Kind::Body); !body) return make_err(std::move(body).error());
  }
  const std::optional<Ident> end_ident = stream.pop_optional_ident();
  ctx.expect_semicolon();

  PackageBody unit;
  unit.end_ident_pos = check_end_identifier(ctx, *ident, end_ident);
  unit.ident = with_decl(std::move(ident).value());
  unit.declarations = std::move(declarations).value();
  unit.end_token = *end;
  unit.span = TokenSpan(*package, stream.get_last_token_id());
  return unit;
}

// Each round looks at one token and hands over to the matching parser. Context items go to pending
// and start the next round at once; a design unit leaves the switch, takes the pending items if it
// has a context clause, and is stored with its tokens.
ParseResult<std::vector<DesignUnitWithTokens>> parse_design_file_units(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  std::vector<DesignUnitWithTokens> units;
  // Context items read since the last unit that took them, in source order.
  ContextClause pending;

  while (const Token* token = stream.peek()) {
    // A placeholder so the result has a value before the switch; each case that reaches the check
    // below has replaced it.
    ParseResult<AnyDesignUnit> unit = make_err(stream.eof_error());
    switch (token->kind) {
      case Kind::Entity:
        unit = as_unit(parse_entity_declaration(ctx));
        break;
      case Kind::Architecture:
        unit = as_unit(parse_architecture_body(ctx));
        break;
      case Kind::Package:
        // Three forms share "package", so up to three tokens after it are examined without
        // consuming them. "package body" is a body, "package p is new" an instantiation, and the
        // rest, such as "package p is generic", goes to the declaration parser.
        if (stream.nth_kind_is(1, Kind::Body)) {
          unit = as_unit(parse_package_body(ctx));
        } else if (stream.nth_kind_is(1, Kind::Identifier) && stream.nth_kind_is(2, Kind::Is) &&
                   stream.nth_kind_is(3, Kind::New)) {
          unit = as_unit(parse_package_instantiation(ctx));
        } else {
          unit = as_unit(parse_package_declaration(ctx));
        }
        break;
      case Kind::Configuration:
        unit = as_unit(parse_configuration_declaration(ctx));
        break;
      case Kind::Context: {
        // One parser reads both forms, since both start with "context"; the variant it returns
        // tells which was found.
        auto context = parse_context_declaration_or_reference(ctx);
        if (!context) {
          ctx.diagnostics.push(std::move(context).error());
          continue;
        }
        // A reference is only a context item: continuing here skips the token slice below, so its
        // tokens stay in the run of the next stored unit.
        if (auto* reference = std::get_if<WithTokenSpan<ContextReference>>(&context.value())) {
          pending.emplace_back(std::move(*reference));
          continue;
        }
        ContextDeclaration& declaration = std::get<ContextDeclaration>(context.value());
        // With "library a; use a.b;" before the declaration, one error is pushed at the declared
        // name with two related messages, one per item. The declaration itself is still kept as a
        // unit.
        if (!pending.empty()) {
          // A context declaration has no context clause of its own; what stood before it
          // is reported and dropped.
          Diagnostic error(ctx.get_pos(declaration.ident.tree.token),
                           "Context declaration may not be preceded by a context clause", ErrorCode::SyntaxError);
          for (const ContextItem& item : pending) {
            error.add_related(ctx.get_span(item.span()), context_item_words(item).before_context_declaration);
          }
          ctx.diagnostics.push(std::move(error));
          // Without this the same items would be handed to the next unit or reported a second time
          // at the end.
          pending.clear();
        }
        unit = AnyDesignUnit(std::move(declaration));
        break;
      }
      case Kind::Library: {
        auto clause = parse_library_clause(ctx);
        // A broken clause is left out, but items read before it stay pending.
        if (clause) pending.emplace_back(std::move(clause).value());
        else ctx.diagnostics.push(std::move(clause).error());
        continue;
      }
      case Kind::Use: {
        auto clause = parse_use_clause(ctx);
        if (clause) pending.emplace_back(std::move(clause).value());
        else ctx.diagnostics.push(std::move(clause).error());
        continue;
      }
      default:
        // Also reached when a failed unit left the cursor on a token that starts nothing at file
        // level. Diagnostics pushed earlier remain in the context, but the check for leftover
        // context items is not run.
        return make_err(token->kinds_error(ctx.stream.source(), {Kind::Library, Kind::Use, Kind::Context, Kind::Entity,
                                            Kind::Architecture, Kind::Configuration, Kind::Package}));
    }

    if (!unit) {
      // The pending context clause waits for the next unit that parses.
      ctx.diagnostics.push(std::move(unit).error());
      continue;
    }
    // A unit without a context clause of its own gives null here, and pending is left as it is.
    if (ContextClause* clause = unit->context_clause()) {
      *clause = std::move(pending);
      // Moving from a container does not promise to leave it empty; clearing makes sure the next
      // unit starts with no items.
      pending.clear();
    }
    // The slice is taken only for a unit that parsed, so tokens of context items and of failed
    // units before it fall into its run.
    units.emplace_back(stream.slice_tokens(), std::move(unit).value());
  }

  // Runs only when the tokens ran out. Each leftover item gets a diagnostic of its own, at its own
  // span.
  for (const ContextItem& item : pending) {
    ctx.diagnostics.push(
        Diagnostic(ctx.get_span(item.span()), context_item_words(item).unassociated, ErrorCode::UnassociatedContext));
  }
  return units;
}

}  // namespace zevrik

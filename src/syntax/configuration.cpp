/// @file configuration.cpp
/// @brief Configuration declarations, configuration specifications and their parts.
#include "syntax/configuration.h"

#include <utility>

#include "syntax/context_clause.h"
#include "syntax/end_names.h"
#include "syntax/instantiation.h"
#include "syntax/names.h"
#include "syntax/nesting.h"

namespace zevrik {

namespace {

/// "Expected {kinds}" at the current token, placed after the previous token when the
/// current one starts a later line.
Diagnostic expected_here(const TokenStream& stream, const Token& token, std::initializer_list<Kind> kinds) {
  return kinds_error(stream.pos_after_previous(token), kinds);
}

}  // namespace

// Reads what follows "use" in a binding, with that word already consumed. The first token alone
// selects the form, and on an unexpected one nothing is consumed.
ParseResult<EntityAspect> parse_entity_aspect(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto token = stream.peek_expect();
  if (!token) return make_err(std::move(token).error());
  switch ((*token)->kind) {
    case Kind::Entity: {
      stream.skip();
      auto name = parse_selected_name(ctx);
      if (!name) return make_err(std::move(name).error());
      EntityAspect::Entity entity{std::move(name).value(), std::nullopt};
      // The architecture is optional: "entity work.cpu(rtl)" gives the name work.cpu with the
      // architecture rtl, while "entity work.cpu" leaves it empty. Once "(" is read, one
      // identifier and ")" must follow.
      if (stream.skip_if_kind(Kind::LeftPar)) {
        auto architecture = stream.expect_ident();
        if (!architecture) return make_err(std::move(architecture).error());
        if (auto right = stream.expect_kind(Kind::RightPar); !right) return make_err(std::move(right).error());
        entity.architecture = std::move(architecture).value();
      }
      return EntityAspect(std::move(entity));
    }
    case Kind::Configuration: {
      stream.skip();
      auto name = parse_selected_name(ctx);
      if (!name) return make_err(std::move(name).error());
      return EntityAspect(EntityAspect::Configuration{std::move(name).value()});
    }
    case Kind::Open:
      stream.skip();
      return EntityAspect(EntityAspect::Open{});
    default:
      return make_err(expected_here(stream, **token, {Kind::Open, Kind::Configuration, Kind::Entity}));
  }
}

// Reads the map aspects and the closing ";" and joins them to an aspect the caller has already
// parsed, or to none when the binding consists of maps alone. The caller passes the start because
// "use" is consumed before this runs; the span ends at the last token read.
ParseResult<BindingIndication> parse_binding_indication(ParsingContext& ctx, std::optional<EntityAspect> entity_aspect,
                                                        TokenId start) {
  auto maps = parse_map_aspects(ctx);
  if (!maps) return make_err(std::move(maps).error());
  ctx.expect_semicolon();
  return BindingIndication{std::move(entity_aspect), std::move(maps->generic_map), std::move(maps->port_map),
                           TokenSpan(start, ctx.stream.get_last_token_id())};
}

// Reads what follows a "for" that is already consumed. The same place can hold a component
// specification, as in "for u1, u2 : cpu", or just the name of a block, as in "for rtl", so the
// result is a variant and the caller decides which forms it accepts. A block name is returned as
// soon as it is read, with nothing after it consumed.
ParseResult<std::variant<ComponentSpecification, WithTokenSpan<Name>>> parse_component_specification(
    ParsingContext& ctx, TokenId for_token) {
  using Spec = std::variant<ComponentSpecification, WithTokenSpan<Name>>;
  TokenStream& stream = ctx.stream;
  auto token = stream.peek_expect();
  if (!token) return make_err(std::move(token).error());

  InstantiationList list;
  switch ((*token)->kind) {
    case Kind::All:
      stream.skip();
      list = InstantiationList(InstantiationList::All{});
      break;
    case Kind::Others:
      stream.skip();
      list = InstantiationList(InstantiationList::Others{});
      break;
    case Kind::Identifier: {
      // Read as a full name and not as an identifier, since a block name may carry an index, as in
      // "gen(3)".
      auto name = parse_name(ctx);
      if (!name) return make_err(std::move(name).error());
      // Only ":" or "," after the name marks a list of instance labels; with anything else the
      // name stands for a block.
      if (!stream.next_kind_is(Kind::Colon) && !stream.next_kind_is(Kind::Comma)) {
        return Spec(std::move(name).value());
      }
      // From here on the name is a label, so it must be a plain identifier; an indexed name in
      // front of ":" or "," is an error.
      auto first = expect_simple_name(ctx, std::move(name).value());
      if (!first) return make_err(std::move(first).error());
      std::vector<Ident> labels{std::move(first).value()};
      // For "u1, u2 : cpu" the first round sees "," and adds u2, and the second sees ":" and
      // stops. The ":" stays current because the "all" and "others" forms also need it read after
      // the switch.
      while (true) {
        auto next = stream.peek_expect();
        if (!next) return make_err(std::move(next).error());
        if ((*next)->kind == Kind::Colon) break;
        if ((*next)->kind != Kind::Comma) return make_err(expected_here(stream, **next, {Kind::Comma, Kind::Colon}));
        stream.skip();
        auto label = stream.expect_ident();
        if (!label) return make_err(std::move(label).error());
        labels.push_back(std::move(label).value());
      }
      list = InstantiationList(std::move(labels));
      break;
    }
    default:
      return make_err(expected_here(stream, **token, {Kind::All, Kind::Others, Kind::Identifier}));
  }

  auto colon = stream.expect_kind(Kind::Colon);
  if (!colon) return make_err(std::move(colon).error());
  auto component = parse_selected_name(ctx);
  if (!component) return make_err(std::move(component).error());
  // Covers "for" up to the component name only; the binding that may follow has its own span.
  const TokenSpan span(for_token, component->span.end_token);
  return Spec(ComponentSpecification{std::move(list), *colon, std::move(component).value(), span});
}

// Reads one or more bindings of the form "use vunit a, b;" with the first "use" already consumed,
// its token passed in and the cursor on "vunit". On success the result is never empty. For "use
// vunit a, b; use vunit c;" it holds two bindings, the first with a and b, the second with c.
ParseResult<std::vector<VUnitBindingIndication>> parse_vunit_binding_indications(ParsingContext& ctx,
                                                                                  TokenId use_token) {
  TokenStream& stream = ctx.stream;
  std::vector<VUnitBindingIndication> bindings;
  TokenId start = use_token;
  while (true) {
    if (auto vunit = stream.expect_kind(Kind::Vunit); !vunit) return make_err(std::move(vunit).error());
    VUnitBindingIndication binding;
    while (true) {
      auto name = parse_name(ctx);
      if (!name) return make_err(std::move(name).error());
      binding.vunit_list.push_back(std::move(name).value());
      auto next = stream.peek_expect();
      if (!next) return make_err(std::move(next).error());
      if ((*next)->kind == Kind::Comma) {
        stream.skip();
        continue;
      }
      if ((*next)->kind != Kind::SemiColon) {
        return make_err(expected_here(stream, **next, {Kind::Comma, Kind::SemiColon}));
      }
      // The ";" is consumed before the span is taken, so that the span of each binding includes
      // it.
      stream.skip();
      break;
    }
    binding.span = TokenSpan(start, stream.get_last_token_id());
    bindings.push_back(std::move(binding));
    // The next "use" is consumed before it is known what follows it. After one verification unit
    // binding each directly following "use" must therefore be another, and a use clause at that
    // place fails on the expected "vunit".
    const std::optional<TokenId> use = stream.pop_if_kind(Kind::Use);
    if (!use) return bindings;
    start = *use;
  }
}

// Reads the items of a block configuration up to and including its "end for ;", with "for" and the
// block name already consumed. Items are nested block configurations or component configurations,
// and the latter can contain a block configuration again, so the functions recurse into each
// other.
ParseResult<BlockConfiguration> parse_block_configuration(ParsingContext& ctx, WithTokenSpan<Name> name,
                                                          TokenId for_token) {
  // Both ways of nesting pass through this function, directly or by way of a component
  // configuration, so a guard here bounds the depth for both.
  NestingGuard guard(ctx);
  if (guard.exceeded()) return make_err(guard.error());
  TokenStream& stream = ctx.stream;
  BlockConfiguration block{std::move(name), {}, {}, TokenSpan()};
  while (true) {
    auto token = stream.peek_expect();
    if (!token) return make_err(std::move(token).error());
    switch ((*token)->kind) {
      case Kind::For: {
        // The id is taken before the skip because the nested item's span must start at its own
        // "for".
        const TokenId inner_for = stream.get_current_token_id();
        stream.skip();
        auto spec = parse_component_specification(ctx, inner_for);
        if (!spec) return make_err(std::move(spec).error());
        // The same "for" introduces both kinds of item. "for gen" yields a name and opens a nested
        // block, while "for u1 : cpu" yields a specification and opens a component configuration.
        if (auto* block_name = std::get_if<WithTokenSpan<Name>>(&spec.value())) {
          auto nested = parse_block_configuration(ctx, std::move(*block_name), inner_for);
          if (!nested) return make_err(std::move(nested).error());
          block.items.emplace_back(std::move(nested).value());
        } else {
          auto component =
              parse_component_configuration(ctx, std::move(std::get<ComponentSpecification>(spec.value())));
          if (!component) return make_err(std::move(component).error());
          block.items.emplace_back(std::move(component).value());
        }
        break;
      }
      // Nested items consume their own "end for ;", so an "end" seen in this loop closes this
      // block.
      case Kind::End: {
        stream.skip();
        if (auto word = stream.expect_kind(Kind::For); !word) return make_err(std::move(word).error());
        ctx.expect_semicolon();
        block.span = TokenSpan(for_token, stream.get_last_token_id());
        return block;
      }
      default:
        return make_err(expected_here(stream, **token, {Kind::End, Kind::For}));
    }
  }
}

// For places where only a block can follow "for": the name is read directly, without the choice
// that parse_component_specification has to make.
ParseResult<BlockConfiguration> parse_block_specification(ParsingContext& ctx, TokenId for_token) {
  auto name = parse_name(ctx);
  if (!name) return make_err(std::move(name).error());
  return parse_block_configuration(ctx, std::move(name).value(), for_token);
}

// The verification unit bindings that may follow a component's binding indication: none
// when no second `use` follows.
static ParseResult<std::vector<VUnitBindingIndication>> parse_vunit_bindings_after(ParsingContext& ctx) {
  if (const std::optional<TokenId> next_use = ctx.stream.pop_if_kind(Kind::Use))
    return parse_vunit_binding_indications(ctx, *next_use);
  return std::vector<VUnitBindingIndication>();
}

// Reads the rest of a component configuration after its specification in two optional steps, first
// a binding, then one block configuration, followed by the closing "end for ;". Each step looks at
// the current token again, so "for u1 : cpu end for;" passes through both without reading either.
ParseResult<ComponentConfiguration> parse_component_configuration(ParsingContext& ctx, ComponentSpecification spec) {
  TokenStream& stream = ctx.stream;
  ComponentConfiguration config;
  // Read before the specification is moved away; the span of the whole configuration starts at the
  // same "for".
  const TokenId for_token = spec.span.start_token;
  config.spec = std::move(spec);

  auto token = stream.peek_expect();
  if (!token) return make_err(std::move(token).error());
  switch ((*token)->kind) {
    case Kind::Use: {
      const TokenId use = stream.get_current_token_id();
      stream.skip();
      // "use vunit" directly after the specification means there is no binding indication, so
      // bind_ind stays unset. The "use" has to be consumed to see this, which is why its id is
      // kept for whichever binding follows.
      if (stream.next_kind_is(Kind::Vunit)) {
        auto vunits = parse_vunit_binding_indications(ctx, use);
        if (!vunits) return make_err(std::move(vunits).error());
        config.vunit_bind_inds = std::move(vunits).value();
        break;
      }
      auto aspect = parse_entity_aspect(ctx);
      if (!aspect) return make_err(std::move(aspect).error());
      auto binding = parse_binding_indication(ctx, std::move(aspect).value(), use);
      if (!binding) return make_err(std::move(binding).error());
      config.bind_ind = std::move(binding).value();
      auto vunits = parse_vunit_bindings_after(ctx);
      if (!vunits) return make_err(std::move(vunits).error());
      config.vunit_bind_inds = std::move(vunits).value();
      break;
    }
    case Kind::Generic:
    case Kind::Port: {
      // Incremental binding: the maps alone, for an instance bound elsewhere.
      const TokenId start = stream.get_current_token_id();
      auto binding = parse_binding_indication(ctx, std::nullopt, start);
      if (!binding) return make_err(std::move(binding).error());
      config.bind_ind = std::move(binding).value();
      auto vunits = parse_vunit_bindings_after(ctx);
      if (!vunits) return make_err(std::move(vunits).error());
      config.vunit_bind_inds = std::move(vunits).value();
      break;
    }
    // Neither token starts a binding. Both are left current for the second switch, which handles
    // them.
    case Kind::For:
    case Kind::End:
      break;
    default:
      return make_err(expected_here(stream, **token, {Kind::End, Kind::For, Kind::Use, Kind::Generic, Kind::Port}));
  }

  // The first switch may have consumed a whole binding, so the token it looked at can be out of
  // date.
  token = stream.peek_expect();
  if (!token) return make_err(std::move(token).error());
  switch ((*token)->kind) {
    case Kind::For: {
      const TokenId inner_for = stream.get_current_token_id();
      stream.skip();
      auto block = parse_block_specification(ctx, inner_for);
      if (!block) return make_err(std::move(block).error());
      config.block_config = std::move(block).value();
      // The inner block configuration has already consumed its own "end for ;", so this "end"
      // belongs to the component configuration. In "for u1 : cpu for rtl end for; end for;" it is
      // the second one.
      if (auto end = stream.expect_kind(Kind::End); !end) return make_err(std::move(end).error());
      break;
    }
    case Kind::End:
      stream.skip();
      break;
    default:
      return make_err(expected_here(stream, **token, {Kind::End, Kind::For}));
  }

  // Both branches above stop right after "end", so the "for" and the ";" are read once here.
  if (auto word = stream.expect_kind(Kind::For); !word) return make_err(std::move(word).error());
  ctx.expect_semicolon();
  config.span = TokenSpan(for_token, stream.get_last_token_id());
  return config;
}

// Reads from "configuration" to the final ";". The parts are collected in locals and in the unit,
// which is returned only when every required part has been read; the end name is optional and is
// compared with the declared name.
ParseResult<ConfigurationDeclaration> parse_configuration_declaration(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto configuration = stream.expect_kind(Kind::Configuration);
  if (!configuration) return make_err(std::move(configuration).error());
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  if (auto of = stream.expect_kind(Kind::Of); !of) return make_err(std::move(of).error());
  auto entity_name = parse_selected_name(ctx);
  if (!entity_name) return make_err(std::move(entity_name).error());
  if (auto is = stream.expect_kind(Kind::Is); !is) return make_err(std::move(is).error());

  ConfigurationDeclaration unit;
  while (stream.next_kind_is(Kind::Use)) {
    // The token after "use" is checked without consuming anything, because parse_use_clause still
    // needs the cursor on "use".
    if (stream.nth_kind_is(1, Kind::Vunit)) {
      const TokenId use = stream.get_current_token_id();
      stream.skip();
      auto vunits = parse_vunit_binding_indications(ctx, use);
      if (!vunits) return make_err(std::move(vunits).error());
      unit.vunit_bind_inds = std::move(vunits).value();
      // The call has taken all directly following verification unit bindings, so the only thing
      // that can come next is the "for" of the block configuration.
      break;
    }
    auto use = parse_use_clause(ctx);
    if (!use) return make_err(std::move(use).error());
    // Copied first, because the use clause is moved into the declaration in the next statement.
    const TokenSpan span = use->span;
    unit.declarations.push_back(with_span(Declaration(std::move(use).value()), span));
  }

  auto for_token = stream.expect_kind(Kind::For);
  if (!for_token) return make_err(std::move(for_token).error());
  auto block = parse_block_specification(ctx, *for_token);
  if (!block) return make_err(std::move(block).error());
  // The block configuration ended with its own "end for ;", so this "end" closes the whole
  // declaration.
  auto end = stream.expect_kind(Kind::End);
  if (!end) return make_err(std::move(end).error());
  stream.skip_if_kind(Kind::Configuration);
  const std::optional<Ident> end_ident = stream.pop_optional_ident();
  ctx.expect_semicolon();

  // Has to run while ident still holds the declared name; the next statement moves it into the
  // unit.
  unit.end_ident_pos = check_end_identifier(ctx, *ident, end_ident);
  unit.ident = with_decl(std::move(ident).value());
  unit.entity_name = std::move(entity_name).value();
  unit.block_config = std::move(block).value();
  unit.end_token = *end;
  unit.span = TokenSpan(*configuration, stream.get_last_token_id());
  return unit;
}

// Reads a specification such as "for all : cpu use entity work.cpu(rtl);". Unlike the items of a
// block configuration, the closing "end for ;" is optional here, and end_token stays empty when it
// is not written.
ParseResult<ConfigurationSpecification> parse_configuration_specification(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto for_token = stream.expect_kind(Kind::For);
  if (!for_token) return make_err(std::move(for_token).error());
  auto spec = parse_component_specification(ctx, *for_token);
  if (!spec) return make_err(std::move(spec).error());
  // The shared parser also accepts a lone block name, as in "for rtl", which has no meaning in a
  // specification. The error marks that name.
  if (const auto* name = std::get_if<WithTokenSpan<Name>>(&spec.value())) {
    return make_err(Diagnostic(ctx.get_span(name->span), "Expected component specification", ErrorCode::SyntaxError));
  }

  std::optional<EntityAspect> aspect;
  // Taken before "use" is tried, so the binding's span starts at "use" when it is present and
  // otherwise at the first token after the component name.
  const TokenId binding_start = stream.get_current_token_id();
  if (stream.skip_if_kind(Kind::Use)) {
    auto read = parse_entity_aspect(ctx);
    if (!read) return make_err(std::move(read).error());
    aspect = std::move(read).value();
  }
  auto binding = parse_binding_indication(ctx, std::move(aspect), binding_start);
  if (!binding) return make_err(std::move(binding).error());

  ConfigurationSpecification specification{std::move(std::get<ComponentSpecification>(spec.value())),
                                           std::move(binding).value(),
                                           {},
                                           std::nullopt,
                                           TokenSpan()};
  // Two tokens are needed to decide, and nothing is consumed until both match, so an ordinary use
  // clause is left untouched for the declaration parser.
  if (stream.next_kind_is(Kind::Use) && stream.nth_kind_is(1, Kind::Vunit)) {
    // The compound form: verification-unit bindings, closed by end for ; A use clause
    // that follows the simple form is the next declaration and stays.
    const TokenId use = stream.get_current_token_id();
    stream.skip();
    auto vunits = parse_vunit_binding_indications(ctx, use);
    if (!vunits) return make_err(std::move(vunits).error());
    specification.vunit_bind_inds = std::move(vunits).value();
    auto end = stream.expect_kind(Kind::End);
    if (!end) return make_err(std::move(end).error());
    specification.end_token = *end;
    if (auto word = stream.expect_kind(Kind::For); !word) return make_err(std::move(word).error());
    ctx.expect_semicolon();
  } else if (const std::optional<TokenId> end = stream.pop_if_kind(Kind::End)) {
    // The closing words are also accepted without verification unit bindings. An "end" directly
    // after the binding is always taken as part of this specification and must be followed by
    // "for".
    specification.end_token = *end;
    if (auto word = stream.expect_kind(Kind::For); !word) return make_err(std::move(word).error());
    ctx.expect_semicolon();
  }
  // Taken last, so that the span covers "end for ;" when it is present and otherwise ends with the
  // binding.
  specification.span = TokenSpan(*for_token, stream.get_last_token_id());
  return specification;
}

}  // namespace zevrik

/// @file instantiation.cpp
/// @brief Instantiation statements and map aspects.
#include "syntax/instantiation.h"

#include <utility>

#include "syntax/map_aspect.h"
#include "syntax/names.h"

namespace zevrik {

// An absent aspect is an empty optional, not an error. With only "port map (...)" the first call
// yields nothing and the second reads the map.
ParseResult<MapAspects> parse_map_aspects(ParsingContext& ctx) {
  auto generic_map = parse_map_aspect(ctx, Kind::Generic);
  if (!generic_map) return make_err(std::move(generic_map).error());
  auto port_map = parse_map_aspect(ctx, Kind::Port);
  if (!port_map) return make_err(std::move(port_map).error());
  return MapAspects{std::move(generic_map).value(), std::move(port_map).value()};
}

ParseResult<InstantiationStatement> parse_instantiation_tail(ParsingContext& ctx, TokenId start,
                                                             InstantiatedUnit unit) {
  auto maps = parse_map_aspects(ctx);
  if (!maps) return make_err(std::move(maps).error());
  ctx.expect_semicolon();
  // Evaluated after the semicolon check, so the span runs from the statement's first token to the
  // last one consumed.
  return InstantiationStatement{std::move(unit), std::move(maps->generic_map), std::move(maps->port_map),
                                TokenSpan(start, ctx.stream.get_last_token_id())};
}

ParseResult<InstantiatedUnit> parse_entity_instantiated_unit(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  // A selected name stops before "(". In "lib.e(rtl)" a full name would take "(rtl)" for
  // arguments, and the architecture would be lost.
  auto name = parse_selected_name(ctx);
  if (!name) return make_err(std::move(name).error());
  InstantiatedUnit::Entity entity{std::move(name).value(), std::nullopt};
  if (stream.skip_if_kind(Kind::LeftPar)) {
    auto architecture = stream.expect_ident();
    if (!architecture) return make_err(std::move(architecture).error());
    if (auto right = stream.expect_kind(Kind::RightPar); !right) return make_err(std::move(right).error());
    entity.architecture = with_ref(std::move(architecture).value());
  }
  return InstantiatedUnit(std::move(entity));
}

// Walks the prefixes from the outside in without copying. For "lib.pkg.all" it steps from the
// "all" to "lib.pkg", then to "lib", a designator, and accepts. A call or other form at any depth,
// as in "f(1).x", is refused.
ParseResult<std::monostate> expect_selected_name(const WithTokenSpan<Name>& name, const TokenAccess& access) {
  const Name* current = &name.item;
  while (true) {
    if (current->as_designator()) return std::monostate();
    if (const SelectedName* selected = current->as_selected()) {
      current = &selected->prefix.item;
    } else if (const SelectedAllName* all = current->as_selected_all()) {
      current = &all->prefix->item;
    } else {
      return make_err(Diagnostic(access.get_span(name.span), "Expected selected name", ErrorCode::SyntaxError));
    }
  }
}

}  // namespace zevrik

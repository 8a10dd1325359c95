/// @file instantiation.h
/// @brief Component, entity and configuration instantiations, and the pair of map aspects
/// they share with binding indications.
#pragma once

#include <optional>
#include <variant>

#include "ast/expression.h"
#include "ast/statements.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// The optional generic map and port map of an instantiation or binding indication.
struct MapAspects {
  std::optional<MapAspect> generic_map;
  std::optional<MapAspect> port_map;
};

/// [generic map (...)] [port map (...)] in this order; a generic map after the port map is
/// left for the caller.
ParseResult<MapAspects> parse_map_aspects(ParsingContext& ctx);

/// The map aspects and the ";" of an instantiation whose unit the dispatcher has read;
/// `start` is the statement's first token. A missing ";" is reported, not failed.
ParseResult<InstantiationStatement> parse_instantiation_tail(ParsingContext& ctx, TokenId start,
                                                             InstantiatedUnit unit);

/// entity lib.e [( arch )] with the cursor after "entity".
ParseResult<InstantiatedUnit> parse_entity_instantiated_unit(ParsingContext& ctx);

/// Accepts simple and selected names (prefix.designator, prefix.all down to a simple name);
/// anything else is "Expected selected name" over the whole name.
ParseResult<std::monostate> expect_selected_name(const WithTokenSpan<Name>& name, const TokenAccess& access);

}  // namespace zevrik

/// @file map_aspect.h
/// @brief Generic map and port map aspects.
#pragma once

#include <optional>

#include "ast/expression.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// `keyword` (Generic or Port) map ( association list ); none, with nothing consumed, when
/// the current token is not `keyword`. The span runs from the keyword to the ")".
ParseResult<std::optional<MapAspect>> parse_map_aspect(ParsingContext& ctx, Kind keyword);

}  // namespace zevrik

/// @file map_aspect.cpp
/// @brief Generic map and port map aspects.
#include "syntax/map_aspect.h"

#include "syntax/association.h"

namespace zevrik {

// Consumes the keyword, "map" and "(" itself, then hands the "(" token to parse_association_list,
// whose result supplies the ")"; no error path here moves the cursor back.
ParseResult<std::optional<MapAspect>> parse_map_aspect(ParsingContext& ctx, Kind keyword) {
  TokenStream& stream = ctx.stream;
  const std::optional<TokenId> keyword_token = stream.pop_if_kind(keyword);
  if (!keyword_token) return std::optional<MapAspect>();
  // The keyword is already consumed, so a missing "map" is an error, not an absent aspect.
  if (auto map = stream.expect_kind(Kind::Map); !map) return make_err(std::move(map).error());
  auto left_par = stream.expect_kind(Kind::LeftPar);
  if (!left_par) return make_err(std::move(left_par).error());
  auto list = parse_association_list(ctx, *left_par);
  if (!list) return make_err(std::move(list).error());
  return std::optional<MapAspect>(MapAspect{TokenSpan(*keyword_token, list->right_par), std::move(list->list)});
}

}  // namespace zevrik

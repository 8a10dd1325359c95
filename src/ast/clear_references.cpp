/// @file clear_references.cpp
/// @brief The one instantiation of the walk with the clearing searcher.
#include "ast/clear_references.h"

#include "ast/search_walker.h"

namespace zevrik {

void clear_references(AnyDesignUnit& unit, const TokenAccess& ctx) {
  ClearReferences searcher;
  search_walker(unit, ctx, searcher);
}

}  // namespace zevrik

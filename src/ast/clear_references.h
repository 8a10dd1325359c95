/// @file clear_references.h
/// @brief Empties every reference and declaration slot of a design unit, before the unit is
/// analysed again, so that no entity id of a discarded arena survives in its tree.
#pragma once

#include "ast/any_design_unit.h"
#include "ast/search.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// The searcher of `clear_references`: writes none into every slot it is shown and never
/// answers found, so the walk covers the whole unit.
struct ClearReferences {
  SearchState visit_node(const TokenAccess&, const SearchNode& node) {
    node.decl.clear();
    return SearchState::NotFinished;
  }
  SearchState visit_reference(const TokenAccess&, SearchPos, Reference& slot) {
    slot.clear();
    return SearchState::NotFinished;
  }
  SearchState visit_position(const TokenAccess&, SearchPos) { return SearchState::NotFinished; }
};

/// Walks the unit with `ClearReferences`. The caller holds the unit's write lock.
void clear_references(AnyDesignUnit& unit, const TokenAccess& ctx);

}  // namespace zevrik

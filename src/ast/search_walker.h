/// @file search_walker.h
/// @brief The entries of the search walk: a whole design unit, or one sequential statement.
///
///     struct CountRefs : SearcherBase {
///       int n = 0;
///       SearchState visit_reference(const TokenAccess&, SearchPos, const Reference&) {
///         ++n;
///         return SearchState::NotFinished;
///       }
///     };
///     CountRefs counter;
///     search_walker(std::as_const(unit), tokens, counter);
///
/// A const tree hands the searcher `const Reference` slots, a mutable one writable slots; a
/// searcher that only reads (`const Reference&`, `ConstSearchNode`) walks either.
#pragma once

#include "ast/search.h"
#include "ast/search_names.h"
#include "ast/search_statements.h"
#include "ast/search_units.h"

namespace zevrik {

/// Walks a design unit: its context clause, the unit, its interfaces, declarations and
/// statements. Found as soon as the searcher answered found anywhere, else not found.
template <typename S, typename U>
  requires NodeOf<U, AnyDesignUnit> && SearcherFor<S, SlotFor<U>>
SearchResult search_walker(U& unit, const TokenAccess& ctx, S& searcher) {
  return walk_design_unit(unit, ctx, searcher);
}

/// Walks one sequential statement and everything inside it.
template <typename S, typename T>
  requires NodeOf<T, LabeledSequentialStatement> && SearcherFor<S, SlotFor<T>>
SearchResult search_walker(T& statement, const TokenAccess& ctx, S& searcher) {
  return walk_sequential_statement(statement, ctx, searcher);
}

/// The unit walk of the unused-declaration lint.
template <typename S>
  requires SearcherFor<S, const Reference>
SearchResult search_unit_references(const AnyDesignUnit& unit, const TokenAccess& ctx, S& searcher) {
  return search_walker(unit, ctx, searcher);
}

/// The unit walk of the sensitivity-list lint.
template <typename S>
  requires SearcherFor<S, const Reference>
SearchResult search_unit_sensitivity(const AnyDesignUnit& unit, const TokenAccess& ctx, S& searcher) {
  return search_walker(unit, ctx, searcher);
}

/// The walk of one statement of a process, for the signals it reads.
template <typename S>
  requires SearcherFor<S, const Reference>
SearchResult search_sequential_statement(const LabeledSequentialStatement& statement, const TokenAccess& ctx,
                                         S& searcher) {
  return search_walker(statement, ctx, searcher);
}

}  // namespace zevrik

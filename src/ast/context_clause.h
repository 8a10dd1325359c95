/// @file context_clause.h
/// @brief Context clauses: use clauses, library clauses and context references.
#pragma once

#include <variant>
#include <vector>

#include "ast/expression.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

/// use name, name; (stored with the span from use to the semicolon).
struct UseClause {
  std::vector<WithTokenSpan<Name>> name_list;
};

/// library a, b; each name resolves to the library's entity.
struct LibraryClause {
  std::vector<WithRef<Ident>> name_list;
};

/// context lib.ctx, lib.ctx2; (names of context declarations).
struct ContextReference {
  std::vector<WithTokenSpan<Name>> name_list;
};

/// One item of a context clause, spanning the whole clause up to its semicolon. Variants in
/// order: Use, Library, Context.
struct ContextItem {
  std::variant<WithTokenSpan<UseClause>, WithTokenSpan<LibraryClause>, WithTokenSpan<ContextReference>> value;

  ContextItem() = default;
  ContextItem(WithTokenSpan<UseClause> use) : value(std::move(use)) {}
  ContextItem(WithTokenSpan<LibraryClause> library) : value(std::move(library)) {}
  ContextItem(WithTokenSpan<ContextReference> context) : value(std::move(context)) {}

  /// The span of the clause.
  TokenSpan span() const {
    return std::visit([](const auto& clause) { return clause.span; }, value);
  }
  const WithTokenSpan<UseClause>* as_use() const { return std::get_if<WithTokenSpan<UseClause>>(&value); }
  const WithTokenSpan<LibraryClause>* as_library() const { return std::get_if<WithTokenSpan<LibraryClause>>(&value); }
  const WithTokenSpan<ContextReference>* as_context() const {
    return std::get_if<WithTokenSpan<ContextReference>>(&value);
  }
};

/// The context items written before a unit, in source order.
using ContextClause = std::vector<ContextItem>;

}  // namespace zevrik

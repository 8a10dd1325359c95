/// @file dependencies.h
/// @brief The types of the design root's dependency maps (who uses which unit, which missing
/// unit, which whole library), the error of a use that closes a cycle, and the walk to all
/// transitive users of a set of units.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data/hash.h"
#include "data/source.h"
#include "data/symbol.h"
#include "data/unit_id.h"

namespace zevrik {

/// A set of units; only ever tested for membership, never iterated into output.
using UnitIdSet = std::unordered_set<UnitId, FnvHash>;

/// For each used unit, the units whose analysis used it.
using UnitUsers = std::unordered_map<UnitId, UnitIdSet, FnvHash>;

/// For each unit that was looked for and not found, the units that looked for it.
using MissingUnitUsers = std::unordered_map<MissingUnitKey, UnitIdSet, FnvHash>;

/// For each library made visible as a whole, the units that did so.
using LibraryUsers = std::unordered_map<Symbol, UnitIdSet, FnvHash>;

/// The one error that stops a unit's analysis: a use of a unit that already (transitively)
/// uses the unit under analysis. `reference` is the position of that use, when known.
struct CircularDependencyError {
  std::optional<SrcPos> reference;

  /// "CircularDependencyError { reference: Some(..) }" or "... reference: None }", for
  /// internal-error reports.
  std::string debug() const {
    return "CircularDependencyError { reference: " + (reference ? "Some(" + reference->debug() + ")" : "None") +
           " }";
  }
};

/// The start units together with every unit that uses one of them, directly or through other
/// users. Each unit is expanded once, so cycles in `users` end the walk.
inline UnitIdSet collect_transitive_users(const UnitUsers& users, UnitIdSet start) {
  UnitIdSet result;
  std::vector<UnitId> pending(start.begin(), start.end());
  for (const UnitId& id : pending) result.insert(id);
  while (!pending.empty()) {
    std::vector<UnitId> next;
    for (const UnitId& id : pending) {
      auto entry = users.find(id);
      if (entry == users.end()) continue;
      for (const UnitId& user : entry->second) {
        if (result.insert(user).second) next.push_back(user);
      }
    }
    pending = std::move(next);
  }
  return result;
}

}  // namespace zevrik

/// @file unused_declarations.h
/// @brief The unused-declaration lint: declarations that nothing references, found per group
/// of a primary unit with its secondary units, cached per group across analyses.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "analysis/design_root.h"
#include "ast/search.h"
#include "data/diagnostic.h"
#include "data/hash.h"
#include "data/symbol.h"
#include "data/unit_id.h"
#include "lint/lint_support.h"
#include "named_entity/any_ent.h"

namespace zevrik {

/// A primary unit with all secondary units of it in the same library: a port of an entity is
/// used in its architectures, a package item in its body.
struct UnusedGroupKey {
  Symbol library_name;
  Symbol primary_name;
  friend bool operator==(const UnusedGroupKey&, const UnusedGroupKey&) = default;
};

inline void hash_append(FnvHasher& hasher, const UnusedGroupKey& key) {
  hash_append(hasher, key.library_name);
  hash_append(hasher, key.primary_name);
}

/// The searcher of one unit: what it declares and what it references.
class UnusedDeclarationsVisitor : public SearcherBase {
 public:
  /// Declared entities are looked up among `arenas`: those of the root, or a unit's own
  /// result's, which link every arena its analysis read. With `home` arenas (the unit's own
  /// and its primary unit's), the findings keep only the references into them: a unit's
  /// declarations are made in its own arena, so no other reference can use a declaration of
  /// its group, and most references go elsewhere. `declares_away_from_home` tells when the
  /// unit declares or completes an entity outside them, whose uses the findings would miss.
  explicit UnusedDeclarationsVisitor(const LinkedArenas& arenas, std::span<const ArenaId> home = {});
  // It holds words of its own set.
  UnusedDeclarationsVisitor(const UnusedDeclarationsVisitor&) = delete;
  UnusedDeclarationsVisitor& operator=(const UnusedDeclarationsVisitor&) = delete;

  /// What the walk of one unit found, kept when its tree is not.
  struct UnitFindings {
    /// The declared entities, each once, in the order first seen.
    std::vector<const AnyEnt*> declared;
    /// Every referenced entity that may be a declaration of the unit's group.
    CompactIdSet used;
  };

  SearchState visit_node(const TokenAccess&, const ConstSearchNode& node) {
    record_declaration_reference(node);
    return SearchState::NotFinished;
  }
  SearchState visit_reference(const TokenAccess&, SearchPos, const Reference& reference) {
    record_reference(reference);
    return SearchState::NotFinished;
  }

  /// Records a use of the referenced entity.
  void record_reference(const Reference& reference) {
    // Only the id: looking at the entity of every reference would read most of the arenas.
    const std::uint64_t raw = reference.raw();
    if (raw == Reference::kEmpty) return;
    const EntityId id{raw};
    if (home_count_ == 0) {
      used_.insert(id);
      return;
    }
    const ArenaId arena = id.arena();
    std::vector<std::uint64_t>* words = nullptr;
    if (arena == home_[0]) words = home_used_[0];
    else if (home_count_ > 1 && arena == home_[1]) words = home_used_[1];
    else return;
    const std::uint32_t local = id.local().value;
    if (local >= EntityIdBits::kMaxLocal) [[unlikely]] {
      used_.insert(id);
      return;
    }
    const std::size_t word = local / 64;
    if (word >= words->size()) words->resize(std::max(word + 1, 2 * words->size()), 0);
    (*words)[word] |= std::uint64_t{1} << (local % 64);
  }
  /// Records the entity of the node's declaration slot as declared.
  void record_declaration_reference(const ConstSearchNode& node);
  /// What the walk found, leaving the visitor empty.
  UnitFindings take_findings();
  /// Whether an entity the walk found declared, or one it completes, lies outside the home
  /// arenas.
  bool declares_away_from_home() const;

 private:
  // A unit has two home arenas at most: its own and its primary unit's.
  static constexpr std::size_t kMaxHome = 2;

  void hold_home_words();
  bool at_home(EntityId id) const {
    if (home_count_ == 0) return true;
    const ArenaId arena = id.arena();
    return arena == home_[0] || (home_count_ > 1 && arena == home_[1]);
  }

  EntityFinder entities_;
  std::array<ArenaId, kMaxHome> home_{};
  std::size_t home_count_ = 0;
  std::vector<const AnyEnt*> declared_;
  EntityIdBits declared_ids_;
  // Each referenced id into the home arenas.
  EntityIdBits used_;
  // The words of `used_` for each home arena, set here directly: a reference is the walk's
  // commonest step, and its arena is then two compares rather than a search. No other arena
  // enters `used_` while they are held, so the words stay where they are.
  std::array<std::vector<std::uint64_t>*, kMaxHome> home_used_{};
};

/// The declarations of a group that no unit of it uses, from what the walk of each unit (the
/// primary first) found, in the order first declared. A used completion (a body, a full
/// constant) uses the declaration it completes.
std::vector<const AnyEnt*> unused_in_group(std::span<const UnusedDeclarationsVisitor::UnitFindings* const> units);

/// Whether an unreferenced entity of this kind and place is reported.
bool can_be_unused(const AnyEnt& ent);

/// "Unused declaration of {description}" at the entity's declaration; none without one.
std::optional<Diagnostic> unused_declaration_diagnostic(const AnyEnt& ent);

/// The diagnostics of the entities that give one, in the given order.
std::vector<Diagnostic> collect_unused_declarations(std::span<const AnyEnt* const> unused);

/// The diagnostics of the group of `unit` in `library`: the primary unit and then its
/// secondary units are walked, each under its lock taken exclusively. A unit that was never
/// analysed has empty slots and adds nothing.
std::vector<Diagnostic> find_unused_declarations(const DesignRoot& root, const Library& library, const UnitId& unit);

/// The lint with its cache of results per group.
class UnusedDeclarationsLint {
 public:
  /// Drops the results of groups that no longer exist or hold a unit analysed in this run,
  /// recomputes those of the analysed units, and pushes every cached result of a configured
  /// library that is not third-party: library by library in the root's order, each
  /// library's findings by position.
  void lint(const DesignRoot& root, const LibraryConfigs& libraries, std::span<const UnitId> analyzed,
            DiagnosticHandler& diagnostics);

  /// Walks one unit right after its analysis, on the analysing thread, looking entities up
  /// in its own result's arenas; the next `lint` takes what was found instead of walking the
  /// unit again, so its tree may be freed in between. Units of libraries whose findings are
  /// never shown are left alone. Safe to call for several units at once.
  void record_analysed_unit(const DesignRoot& root, const LibraryConfigs& libraries, const LibraryUnit& unit,
                            const AnyDesignUnit& tree, const TokenAccess& tokens, const LinkedArenas& arenas);

  /// The number of cached groups.
  std::size_t cached_groups() const { return cache_.size(); }

 private:
  std::unordered_map<UnusedGroupKey, std::vector<Diagnostic>, FnvHash> cache_;
  // What `record_analysed_unit` found since the last `lint`; units may end on any thread.
  std::mutex recorded_lock_;
  std::unordered_map<LibraryUnitKey, UnusedDeclarationsVisitor::UnitFindings, FnvHash> recorded_;
};

}  // namespace zevrik

/// @file scope.cpp
/// @brief Scope cells, the shared lookup cache and the visibility rules of lookup.
#include "analysis/scope.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "analysis/shared_answers.h"
#include "data/internal_error.h"
#include "named_entity/any_ent.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

namespace {

/// A table keyed by designators that carry their hash: open addressing with linear probing
/// in one array, at most half full. Every lookup probes a few of these on its way through a
/// scope's cache, and a node-based map paid a division and a pointer chase for each probe.
/// Iteration order is the slots' order, which only the cache's own folding sees.
template <typename V>
class DesignatorTable {
 public:
  struct Entry {
    HashedDesignator key;
    V value;
  };

  bool empty() const { return size_ == 0; }

  V* find(const HashedDesignator& key) {
    const std::size_t slot = position(key);
    return slot == kNone ? nullptr : &slots_[slot]->value;
  }
  const V* find(const HashedDesignator& key) const { return const_cast<DesignatorTable&>(*this).find(key); }
  bool contains(const HashedDesignator& key) const { return position(key) != kNone; }

  /// Stores `value` under an absent key; false (and nothing changes) when it is present.
  bool try_emplace(const HashedDesignator& key, V value) {
    if (position(key) != kNone) return false;
    append(key, std::move(value));
    return true;
  }
  void insert_or_assign(const HashedDesignator& key, V value) {
    if (V* present = find(key)) {
      *present = std::move(value);
      return;
    }
    append(key, std::move(value));
  }

  void erase(const HashedDesignator& key) {
    std::size_t hole = position(key);
    if (hole == kNone) return;
    slots_[hole].reset();
    --size_;
    // Pull later members of the probe run back over the hole, so no probe stops early.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t next = (hole + 1) & mask; slots_[next]; next = (next + 1) & mask) {
      const std::size_t home = slots_[next]->key.hash & mask;
      // The member may move to the hole when the hole lies on its way from its home slot.
      if (((next - home) & mask) >= ((next - hole) & mask)) {
        slots_[hole] = std::move(slots_[next]);
        slots_[next].reset();
        hole = next;
      }
    }
  }

  void clear() {
    slots_.clear();
    size_ = 0;
  }

  template <typename F>
  void for_each(F&& f) {
    for (std::optional<Entry>& slot : slots_) {
      if (slot) f(slot->key, slot->value);
    }
  }
  template <typename F>
  void for_each(F&& f) const {
    for (const std::optional<Entry>& slot : slots_) {
      if (slot) f(slot->key, slot->value);
    }
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t position(const HashedDesignator& key) const {
    if (size_ == 0) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
      const std::optional<Entry>& slot = slots_[i];
      if (!slot) return kNone;
      if (slot->key == key) return i;
    }
  }

  void append(const HashedDesignator& key, V value) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = key.hash & mask;
    while (slots_[i]) i = (i + 1) & mask;
    slots_[i].emplace(Entry{key, std::move(value)});
    ++size_;
  }

  void grow() {
    std::vector<std::optional<Entry>> old = std::move(slots_);
    slots_ = std::vector<std::optional<Entry>>(old.empty() ? 16 : old.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    for (std::optional<Entry>& entry : old) {
      if (!entry) continue;
      std::size_t i = entry->key.hash & mask;
      while (slots_[i]) i = (i + 1) & mask;
      slots_[i] = std::move(entry);
    }
  }

  std::vector<std::optional<Entry>> slots_;
  std::size_t size_ = 0;
};

/// The answers of lookups on one scope, by designator.
///
/// A nested scope starts with a copy of its parent's answers. Copying the whole map for every
/// nested scope (every process, subprogram and loop) would cost the size of the parent's
/// cache each time, so the copy is shared instead: answers that a scope shares with scopes
/// nested in it sit in an immutable snapshot, and changes after the snapshot go to a small
/// map of its own and a set of dropped designators. A snapshot is never changed while
/// another scope shares it, so every scope sees exactly the answers it would have copied.
///
/// A scope whose snapshot is still shared when it nests again (a subprogram body of a large
/// package body nesting a loop) lays its changes over that snapshot as a new layer instead of
/// copying it, so a snapshot is a short chain of layers, each holding what changed since the
/// one below.
class LookupCache {
 public:
  using Map = DesignatorTable<NamedEntities>;
  using Set = DesignatorTable<std::monostate>;

  const NamedEntities* find(const HashedDesignator& designator) const {
    if (const NamedEntities* own = own_.find(designator)) return own;
    if (!shared_ || dropped_.contains(designator)) return nullptr;
    return shared_->find(designator);
  }

  /// Stores an answer for a designator that `find` just missed; false when this scope's own
  /// answers hold one after all.
  bool insert(const HashedDesignator& designator, const NamedEntities& answer) {
    return own_.try_emplace(designator, answer);
  }

  void erase(const HashedDesignator& designator) {
    own_.erase(designator);
    if (shared_ && shared_->find(designator)) dropped_.try_emplace(designator, std::monostate());
  }

  void clear() {
    shared_.reset();
    own_.clear();
    dropped_.clear();
  }

  /// The cache of a new nested scope: the same answers, shared.
  LookupCache share() {
    if (!own_.empty() || !dropped_.empty()) {
      // Fold the changes into the snapshot; in place when no other scope shares it.
      if (!shared_) {
        shared_ = std::make_shared<Layer>();
      } else if (shared_.use_count() > 1) {
        shared_ = shared_->depth + 1 < kMaxDepth ? std::make_shared<Layer>(shared_) : shared_->flattened();
      }
      Layer& top = *shared_;
      dropped_.for_each([&](const HashedDesignator& designator, std::monostate) {
        top.answers.erase(designator);
        if (top.base && !own_.contains(designator) && top.base->find(designator)) {
          top.dropped.try_emplace(designator, std::monostate());
        }
      });
      if (top.answers.empty()) {
        // A new layer takes the table whole: filing its answers one by one again cost a probe,
        // a move and the growth of the table for each.
        top.answers = std::move(own_);
      } else {
        own_.for_each([&](const HashedDesignator& designator, NamedEntities& answer) {
          top.answers.insert_or_assign(designator, std::move(answer));
        });
      }
      own_.clear();
      dropped_.clear();
    }
    LookupCache copy;
    copy.shared_ = shared_;
    return copy;
  }

 private:
  // Deeper chains are folded into one layer, so a lookup probes a bounded number of maps.
  static constexpr std::size_t kMaxDepth = 8;

  // One layer of a snapshot: its answers, the answers of the layers below that it drops, and
  // those layers.
  struct Layer {
    Layer() = default;
    explicit Layer(std::shared_ptr<const Layer> below) : base(std::move(below)), depth(base->depth + 1) {}

    const NamedEntities* find(const HashedDesignator& designator) const {
      for (const Layer* layer = this; layer != nullptr; layer = layer->base.get()) {
        if (const NamedEntities* answer = layer->answers.find(designator)) return answer;
        if (layer->dropped.contains(designator)) return nullptr;
      }
      return nullptr;
    }

    /// One layer with the answers of the whole chain.
    std::shared_ptr<Layer> flattened() const {
      auto flat = std::make_shared<Layer>();
      Set hidden;
      for (const Layer* layer = this; layer != nullptr; layer = layer->base.get()) {
        layer->answers.for_each([&](const HashedDesignator& designator, const NamedEntities& answer) {
          if (!hidden.contains(designator)) flat->answers.try_emplace(designator, answer);
        });
        layer->dropped.for_each([&](const HashedDesignator& designator, std::monostate) {
          hidden.try_emplace(designator, std::monostate());
        });
      }
      return flat;
    }

    Map answers;
    Set dropped;
    std::shared_ptr<const Layer> base;
    std::size_t depth = 0;
  };

  // Shared with nested scopes once `share` handed it out; never changed while shared.
  std::shared_ptr<Layer> shared_;
  Map own_;
  Set dropped_;
};

}  // namespace

/// What the use clauses of a scope and of those enclosing it make visible under a designator.
using VisibleAnswer = Result<std::optional<NamedEntities>, VisibilityConflict>;

struct Scope::Cell {
  Region region;
  // Mutable: folding the cache for a nested scope changes its form, not its answers.
  mutable LookupCache cache;
  // The use-visible answers, kept by a scope with use clauses of its own (or the outermost)
  // for every scope nested in it that has none: the subprograms of a package body each ask
  // for the same operators, and gathering them from every used package is the costly part
  // of a lookup. Mutable for the same reason as `cache`.
  mutable std::unordered_map<HashedDesignator, VisibleAnswer, CarriedHash> visible_answers;
  std::optional<Scope> parent;
  // The answers shared across units, handed down to nested scopes.
  SharedAnswers* shared = nullptr;
  // The entities whose region this is (an architecture's scope continues its entity's).
  std::vector<EntityId> owners;
  std::uint64_t anon_idx = 0;
  // Re-entrancy guard of the one thread that uses the scope: readers, or one writer.
  std::uint32_t readers = 0;
  bool writing = false;
};

namespace {

class ReadAccess {
 public:
  // The counters are bookkeeping of the guard, not part of the scope's value.
  explicit ReadAccess(const Scope::Cell& cell) : cell_(const_cast<Scope::Cell&>(cell)) {
    if (cell_.writing) internal_error("Scope read while it is being written");
    ++cell_.readers;
  }
  ~ReadAccess() { --cell_.readers; }
  ReadAccess(const ReadAccess&) = delete;
  ReadAccess& operator=(const ReadAccess&) = delete;

 private:
  Scope::Cell& cell_;
};

class WriteAccess {
 public:
  explicit WriteAccess(Scope::Cell& cell) : cell_(cell) {
    if (cell_.writing || cell_.readers != 0) internal_error("Scope written while it is in use");
    cell_.writing = true;
  }
  ~WriteAccess() { cell_.writing = false; }
  WriteAccess(const WriteAccess&) = delete;
  WriteAccess& operator=(const WriteAccess&) = delete;

 private:
  Scope::Cell& cell_;
};

// The two walks over the chain of enclosing scopes, each holding read access to a scope
// while it works on that scope and on the ones enclosing it.
struct ScopeWalk {
  /// The declared-names walk: an inner single entity hides everything further out; an
  /// inner overloaded set merges with outer sets up to the first single entity outward.
  static std::optional<NamedEntities> declared(const Scope::Cell& cell, const HashedDesignator& designator,
                                               const Scope::Cell* (*parent_of)(const Scope::Cell&)) {
    const NamedEntities* own = cell.region.lookup_immediate(designator);
    if (own && own->is_single()) return *own;
    std::optional<NamedEntities> outer;
    if (const Scope::Cell* parent = parent_of(cell)) {
      ReadAccess access(*parent);
      outer = declared(*parent, designator, parent_of);
    }
    if (!own) return outer;
    if (outer && outer->as_overloaded()) {
      return NamedEntities(OverloadedName::merge(*own->as_overloaded(), *outer->as_overloaded()));
    }
    return *own;
  }

  /// What the use clauses of this scope and the enclosing ones make visible: the answer of
  /// the nearest scope outward that has use clauses of its own (or of the outermost), which
  /// keeps it. The scopes in between add no candidate, so their answer is the same.
  static VisibleAnswer visible(const Scope::Cell& cell, const HashedDesignator& designator,
                               const Scope::Cell* (*parent_of)(const Scope::Cell&)) {
    const Scope::Cell* owner = &cell;
    while (owner->region.visibility().empty()) {
      const Scope::Cell* parent = parent_of(*owner);
      if (parent == nullptr) break;
      owner = parent;
    }
    if (auto found = owner->visible_answers.find(designator); found != owner->visible_answers.end()) {
      return found->second;
    }
    const auto gather = [&]() {
      VisibilityCandidates candidates;
      collect(*owner, designator, candidates, parent_of);
      return Visibility::resolve(std::move(candidates), designator.designator);
    };
    std::optional<VisibleAnswer> made;
    {
      std::optional<ReadAccess> access;
      if (owner != &cell) access.emplace(*owner);
      // Units with the same use clauses ask for the same operators, and merging the sets of
      // every used package anew in each unit was most of the cost of a lookup.
      std::vector<const OverloadedName*> sources;
      const AnyEnt* single = nullptr;
      const Offered offered = shared_sources(*owner, designator, sources, single, parent_of);
      if (offered == Offered::Nothing) {
        // The walk asked every used region and found the name nowhere: gathering would ask
        // them all again for the same empty answer.
        made.emplace(std::optional<NamedEntities>());
      } else if (offered == Offered::OneSingle) {
        // One candidate, and not overloaded: gathering would resolve it to itself.
        made.emplace(std::optional<NamedEntities>(NamedEntities::single(*single)));
      } else if (offered == Offered::WholeRegionSets && cell.shared != nullptr) {
        OverloadedName set = cell.shared->visible_set(sources, [&]() {
          VisibleAnswer merged = gather();
          if (!merged.ok() || !merged.value() || !merged.value()->as_overloaded()) {
            internal_error("Visible overloaded sets did not merge into one");
          }
          return std::move(*merged.value()->as_overloaded());
        });
        made.emplace(std::optional<NamedEntities>(NamedEntities(std::move(set))));
      } else {
        made.emplace(gather());
      }
    }
    VisibleAnswer answer = std::move(*made);
    // Like the lookup cache, only what was found is kept: a failure is looked for again.
    if (answer.ok() && answer.value()) owner->visible_answers.emplace(designator, answer);
    return answer;
  }

  /// What the use clauses of this scope and the enclosing ones offer under a designator.
  enum class Offered : std::uint8_t {
    /// Nothing at all: no used region declares it and no use clause names it.
    Nothing,
    /// Only overloaded sets of whole visible regions (at least one).
    WholeRegionSets,
    /// One entity that is not overloaded, from one whole visible region, and nothing else.
    OneSingle,
    /// Several entities not all overloaded, or something made visible by name.
    Other,
  };

  /// What the use clauses of this scope and the enclosing ones offer under `designator`;
  /// for WholeRegionSets the sets are in `sources` in offer order, for OneSingle the entity
  /// is `single`.
  static Offered shared_sources(const Scope::Cell& cell, const HashedDesignator& designator,
                                std::vector<const OverloadedName*>& sources, const AnyEnt*& single,
                                const Scope::Cell* (*parent_of)(const Scope::Cell&)) {
    const Visibility& visibility = cell.region.visibility();
    for (const VisibleRegion& visible : visibility.all_in_regions()) {
      const NamedEntities* named = visible.region->lookup_immediate(designator);
      if (named == nullptr) continue;
      if (single != nullptr) return Offered::Other;
      if (const OverloadedName* set = named->as_overloaded()) {
        sources.push_back(set);
        continue;
      }
      const AnyEnt* ent = named->as_single();
      if (!sources.empty() || ent->is_overloaded()) return Offered::Other;
      single = ent;
    }
    if (visibility.makes_visible(designator)) return Offered::Other;
    if (const Scope::Cell* parent = parent_of(cell)) {
      ReadAccess access(*parent);
      return shared_sources(*parent, designator, sources, single, parent_of);
    }
    if (single != nullptr) return Offered::OneSingle;
    return sources.empty() ? Offered::Nothing : Offered::WholeRegionSets;
  }

  /// Offers the potentially visible entities of this scope, then of each enclosing scope,
  /// so the innermost use clause that reaches an entity is the one remembered.
  static void collect(const Scope::Cell& cell, const HashedDesignator& designator, VisibilityCandidates& candidates,
                      const Scope::Cell* (*parent_of)(const Scope::Cell&)) {
    cell.region.visibility().lookup_into(designator, candidates);
    if (const Scope::Cell* parent = parent_of(cell)) {
      ReadAccess access(*parent);
      collect(*parent, designator, candidates, parent_of);
    }
  }
};

}  // namespace

Scope::Scope() : cell_(std::make_shared<Cell>()) {}

Scope Scope::nested() const {
  ReadAccess access(*cell_);
  auto child = std::make_shared<Cell>();
  child->cache = cell_->cache.share();
  child->shared = cell_->shared;
  child->parent = *this;
  return Scope(std::move(child));
}

Scope Scope::extend(const Region& region, std::optional<Scope> parent) {
  auto cell = std::make_shared<Cell>();
  cell->region = region;
  cell->region.set_kind(region.kind() == RegionKind::PackageDeclaration ? RegionKind::PackageBody : RegionKind::Other);
  if (parent) cell->shared = parent->cell_->shared;
  cell->parent = std::move(parent);
  return Scope(std::move(cell));
}

std::shared_ptr<Scope::Cell> Scope::take_unique(Scope scope) {
  if (scope.cell_.use_count() != 1) internal_error("Expect no child regions");
  return std::move(scope.cell_);
}

Scope Scope::in_package_declaration(Scope scope) {
  std::shared_ptr<Cell> cell = take_unique(std::move(scope));
  cell->region.set_kind(RegionKind::PackageDeclaration);
  return Scope(std::move(cell));
}

Region Scope::into_region(Scope scope) { return std::move(take_unique(std::move(scope))->region); }

Visibility Scope::into_visibility(Scope scope) { return std::move(take_unique(std::move(scope))->region.visibility()); }

void Scope::add(const AnyEnt& ent, DiagnosticHandler& diagnostics) {
  WriteAccess access(*cell_);
  const HashedDesignator designator(ent.designator);
  cell_->cache.erase(designator);
  cell_->region.add(ent, designator, diagnostics);
}

void Scope::forget(const Designator& designator) {
  WriteAccess access(*cell_);
  cell_->cache.erase(HashedDesignator(designator));
}

namespace {

/// Drops the answers that making `ent` visible can change: its own designator and those of
/// the implicit declarations that come along with it (a type's operators).
void drop_visible_answers(LookupCache& cache, const Designator& designator, const AnyEnt& ent) {
  cache.erase(HashedDesignator(designator));
  for (const AnyEnt* implicit : ent.unaliased().implicits) drop_visible_answers(cache, implicit->designator, *implicit);
}

}  // namespace

void Scope::make_potentially_visible(std::optional<SrcPos> visible_pos, const AnyEnt& ent) {
  WriteAccess access(*cell_);
  drop_visible_answers(cell_->cache, ent.designator, ent);
  cell_->visible_answers.clear();
  cell_->region.visibility().make_potentially_visible(std::move(visible_pos), ent.designator, ent);
}

void Scope::make_potentially_visible_with_name(std::optional<SrcPos> visible_pos, const Designator& designator,
                                               const AnyEnt& ent) {
  WriteAccess access(*cell_);
  drop_visible_answers(cell_->cache, designator, ent);
  cell_->visible_answers.clear();
  cell_->region.visibility().make_potentially_visible(std::move(visible_pos), designator, ent);
}

void Scope::make_all_potentially_visible(std::optional<SrcPos> visible_pos, const Region& region) {
  WriteAccess access(*cell_);
  cell_->cache.clear();
  cell_->visible_answers.clear();
  cell_->region.visibility().make_all_potentially_visible(std::move(visible_pos), region);
}

void Scope::add_context_visibility(std::optional<SrcPos> visible_pos, const Visibility& visibility) {
  WriteAccess access(*cell_);
  cell_->cache.clear();
  cell_->visible_answers.clear();
  cell_->region.visibility().add_context_visibility(std::move(visible_pos), visibility);
}

void Scope::use_library_whole(const Symbol& library) {
  WriteAccess access(*cell_);
  // No answer changes: such names are only looked for where a lookup found nothing.
  cell_->region.visibility().use_library_whole(library);
}

bool Scope::uses_library_whole(const Symbol& library) const {
  for (const Cell* cell = cell_.get(); cell != nullptr; cell = cell->parent ? cell->parent->cell_.get() : nullptr) {
    ReadAccess access(*cell);
    if (cell->region.visibility().uses_library_whole(library)) return true;
  }
  return false;
}

void Scope::share_answers(SharedAnswers& answers) {
  WriteAccess access(*cell_);
  cell_->shared = &answers;
}

void Scope::add_owner(EntityId owner) {
  WriteAccess access(*cell_);
  cell_->owners.push_back(owner);
}

Designator Scope::anonymous_designator() {
  WriteAccess access(*cell_);
  return Designator::anonymous(cell_->anon_idx++);
}

Result<NamedEntities, LookupError> Scope::lookup(const Designator& designator) {
  return lookup(HashedDesignator(designator));
}

Result<NamedEntities, LookupError> Scope::lookup(const HashedDesignator& designator) {
  WriteAccess access(*cell_);
  Cell& cell = *cell_;
  if (const NamedEntities* cached = cell.cache.find(designator)) return *cached;

  // A scope that neither declares the name nor has use clauses of its own answers as the
  // enclosing scope does. Asked there, the answer is kept for every sibling: the subprogram
  // bodies of a package body all ask for the same operators, and merging their overloads
  // anew in each body was most of the cost of a lookup.
  if (cell.parent && cell.region.visibility().empty() && !cell.region.lookup_immediate(designator)) {
    auto answer = cell.parent->lookup(designator);
    if (answer.ok() && !cell.cache.insert(designator, answer.value())) {
      internal_error("Cache miss cannot be followed by occupied entry");
    }
    return answer;
  }

  auto parent_of = [](const Cell& c) -> const Cell* { return c.parent ? c.parent->cell_.get() : nullptr; };
  auto visible = [&]() { return ScopeWalk::visible(cell, designator, parent_of); };

  std::optional<NamedEntities> result = ScopeWalk::declared(cell, designator, parent_of);
  if (result && !result->is_single()) {
    // Declared overloaded names combine with use-visible overloaded ones; a conflict or a
    // single visible entity is moot here.
    auto seen = visible();
    if (seen.ok() && seen.value() && seen.value()->as_overloaded()) {
      result = NamedEntities(OverloadedName::merge(*result->as_overloaded(), *seen.value()->as_overloaded()));
    }
  } else if (!result) {
    auto seen = visible();
    // Failures are not cached: they are computed again at the next lookup.
    if (!seen.ok()) return make_err(LookupError{LookupError::Conflict{std::move(seen).error()}});
    if (!seen.value()) return make_err(LookupError{LookupError::NotFound{designator.designator}});
    result = std::move(*seen.value());
  }

  if (!cell.cache.insert(designator, *result)) internal_error("Cache miss cannot be followed by occupied entry");
  return std::move(*result);
}

std::optional<NamedEntities> Scope::lookup_immediate(const Designator& designator) const {
  ReadAccess access(*cell_);
  if (const NamedEntities* found = cell_->region.lookup_immediate(designator)) return *found;
  return std::nullopt;
}

std::vector<const AnyEnt*> Scope::declared_entities() const {
  ReadAccess access(*cell_);
  std::vector<const AnyEnt*> declared;
  for (const auto& [designator, entities] : cell_->region.entities()) {
    if (const AnyEnt* single = entities.as_single()) {
      declared.push_back(single);
      continue;
    }
    for (const auto& entry : *entities.as_overloaded()) declared.push_back(&entry.second.ent());
  }
  return declared;
}

std::optional<std::optional<NamedEntities>> Scope::lookup_in_owner(EntityId owner,
                                                                  const Designator& designator) const {
  for (const Cell* cell = cell_.get(); cell != nullptr; cell = cell->parent ? cell->parent->cell_.get() : nullptr) {
    ReadAccess access(*cell);
    if (std::find(cell->owners.begin(), cell->owners.end(), owner) == cell->owners.end()) continue;
    if (const NamedEntities* found = cell->region.lookup_immediate(designator)) {
      return std::optional<NamedEntities>(*found);
    }
    return std::optional<NamedEntities>();
  }
  return std::nullopt;
}

void Scope::close(DiagnosticHandler& diagnostics) const {
  ReadAccess access(*cell_);
  cell_->region.close(diagnostics);
}

// ---------------------------------------------------------------------------------------
// Diagnostics of failed lookups

namespace {

Diagnostic not_found_at(const Designator& designator, SrcPos pos) {
  std::string message;
  switch (designator.variant()) {
    case Designator::Variant::Identifier:
      message = "No declaration of '" + designator.to_string() + "'";
      break;
    case Designator::Variant::Character:
      message = "No declaration of " + designator.to_string();
      break;
    case Designator::Variant::OperatorSymbol:
      message = "No declaration of operator '" + std::string(operator_text(*designator.as_operator())) + "'";
      break;
    case Designator::Variant::Anonymous:
      message = "No declaration of <anonymous>";
      break;
  }
  return Diagnostic(std::move(pos), std::move(message), ErrorCode::Unresolved);
}

}  // namespace

Diagnostic no_declaration_at_span(const LookupError& error, const TokenAccess& tokens, TokenSpan span) {
  if (const auto* conflict = error.as_conflict()) return Visibility::conflict_error(conflict->conflict, tokens, span);
  return not_found_at(error.as_not_found()->designator, tokens.get_span(span));
}

Diagnostic no_declaration(const LookupError& error, const TokenAccess& tokens, TokenId token) {
  if (const auto* conflict = error.as_conflict()) {
    return Visibility::conflict_error(conflict->conflict, tokens, TokenSpan::single(token));
  }
  return not_found_at(error.as_not_found()->designator, tokens.get_pos(token));
}

}  // namespace zevrik

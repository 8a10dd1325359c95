/// @file visibility.h
/// @brief Potential visibility through use clauses and context clauses, with the positions
/// that made each entity or region visible, and the conflicts between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ast/designator.h"
#include "data/copy_box.h"
#include "data/diagnostic.h"
#include "data/entity_id.h"
#include "data/result.h"
#include "data/source.h"
#include "named_entity/named_entities.h"
#include "named_entity/ordered_map.h"
#include "named_entity/signature_key.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

class AnyEnt;
class Region;
class TokenAccess;

/// The hash of a designator in the maps of name look-up: its variant number and payload
/// (a symbol's id, an operator's code, a character's byte, an anonymous counter) mixed in a
/// few instructions. Every look-up hashes its designator, and byte-wise FNV-1a over the
/// variant number and the payload cost more than the probe it serves.
inline std::size_t designator_hash(const Designator& designator) {
  std::uint64_t payload = 0;
  switch (designator.value.index()) {
    case 0: payload = std::get_if<Symbol>(&designator.value)->id; break;
    case 1: payload = static_cast<std::uint64_t>(*std::get_if<Operator>(&designator.value)); break;
    case 2: payload = std::get_if<Designator::Character>(&designator.value)->byte; break;
    case 3: payload = std::get_if<Designator::Anonymous>(&designator.value)->counter; break;
    default: break;
  }
  // The variant number goes into the top bits, which no payload reaches; the fold brings
  // the product's well-mixed high half down to the low bits that pick a slot.
  const std::uint64_t mixed = (payload ^ (static_cast<std::uint64_t>(designator.value.index()) << 60)) *
                              0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(mixed ^ (mixed >> 32));
}

/// The `Hash` of maps keyed by a `Designator` that name look-up probes with a carried hash.
struct DesignatorHash {
  std::size_t operator()(const Designator& designator) const noexcept { return designator_hash(designator); }
};

/// A designator with its hash, made once by a lookup for all the maps it probes on its way
/// out through the enclosing scopes, regions and use clauses.
struct HashedDesignator {
  explicit HashedDesignator(const Designator& d) : designator(d), hash(designator_hash(d)) {}

  Designator designator;
  std::size_t hash;

  friend bool operator==(const HashedDesignator& a, const HashedDesignator& b) {
    return a.hash == b.hash && a.designator == b.designator;
  }
};

/// The `Hash` of maps keyed by a `HashedDesignator`: the hash it carries.
struct CarriedHash {
  std::size_t operator()(const HashedDesignator& key) const noexcept { return key.hash; }
};

/// The positions through which something became visible: first the use clause (none for
/// implicit visibility), then each context reference that carried it further.
using VisiblePos = std::vector<std::optional<SrcPos>>;

/// A region all of whose declarations are potentially visible (a use clause with .all).
struct VisibleRegion {
  VisiblePos visible_pos;
  /// Lives inside an entity of some arena, which outlives the visibility.
  const Region* region;
};

/// A single entity made potentially visible (it may be an alias).
struct VisibleDeclaration {
  VisiblePos visible_pos;
  const AnyEnt* entity;
};

/// One candidate of a lookup: it points into the visibilities and regions it was found in,
/// which stay unchanged while the lookup that gathers and resolves the candidates runs.
struct VisibleCandidate {
  const VisiblePos* visible_pos;
  const AnyEnt* entity;
  /// The key an overloaded set of a region files the entity under, when it came from one.
  const SignatureKey* key = nullptr;
};

/// The candidates of one lookup, keyed by the id of the end of each entity's alias chain,
/// so an entity and its aliases count once. Kept in the order they were offered.
using VisibilityCandidates = OrderedMap<EntityId, VisibleCandidate>;

/// One related note of a conflict: a position through which a candidate became visible, or
/// (is_declaration) where it was declared.
struct ConflictNote {
  SrcPos pos;
  bool is_declaration;
};

/// Several different entities are potentially visible by one designator and not all are
/// overloaded: none of them is visible.
struct VisibilityConflict {
  Designator designator;
  std::vector<ConflictNote> notes;
};

/// What the use clauses and context clauses of one region made potentially visible.
class Visibility {
 public:
  using DeclarationMap = OrderedMap<EntityId, VisibleDeclaration>;

  /// Every declaration of `region` becomes potentially visible.
  void make_all_potentially_visible(std::optional<SrcPos> visible_pos, const Region& region);
  /// `ent` becomes potentially visible under `designator`, together with the implicit
  /// declarations of what it names (each under its own designator).
  void make_potentially_visible(std::optional<SrcPos> visible_pos, const Designator& designator, const AnyEnt& ent);
  /// Takes over everything `other` made visible, appending `visible_pos` to every chain.
  void add_context_visibility(std::optional<SrcPos> visible_pos, const Visibility& other);

  /// Offers every entity potentially visible here by `designator` to `candidates`: first
  /// the .all regions in order, then the single entities.
  void lookup_into(const HashedDesignator& designator, VisibilityCandidates& candidates) const;
  void lookup_into(const Designator& designator, VisibilityCandidates& candidates) const {
    lookup_into(HashedDesignator(designator), candidates);
  }

  /// No candidate: none. All overloaded: their set. One: it. Otherwise a conflict with its
  /// notes ordered by the line of each candidate's outermost visibility position.
  static Result<std::optional<NamedEntities>, VisibilityConflict> resolve(VisibilityCandidates candidates,
                                                                          const Designator& designator);

  /// "Name '{designator}' is hidden by conflicting use clause" at the looked-up name, with
  /// one related note per conflict note.
  static Diagnostic conflict_error(const VisibilityConflict& conflict, const TokenAccess& tokens, TokenSpan span);

  /// Records a `use lib.all` of a library whose units are found by name, not made visible
  /// one by one (the unit's own library).
  void use_library_whole(const Symbol& library);
  /// Whether such a use of `library` stands here.
  bool uses_library_whole(const Symbol& library) const;

  const std::vector<VisibleRegion>& all_in_regions() const { return data().all_in_regions; }
  /// Nothing was made visible here.
  bool empty() const { return data_.get() == nullptr; }
  const OrderedMap<Designator, DeclarationMap, DesignatorHash>& visible() const { return data().visible; }
  /// Whether a single entity was made visible under the designator.
  bool makes_visible(const HashedDesignator& designator) const {
    return data_.get() != nullptr && data_.get()->visible.find_hashed(designator.designator, designator.hash);
  }

 private:
  void insert(const Designator& designator, VisibleDeclaration declaration);

  struct Data {
    std::vector<VisibleRegion> all_in_regions;
    OrderedMap<Designator, DeclarationMap, DesignatorHash> visible;
    std::vector<Symbol> whole_libraries;
  };
  const Data& data() const;

  // Most regions make nothing visible: the contents sit behind one pointer, made by the
  // first use clause.
  CopyBox<Data> data_;
};

}  // namespace zevrik

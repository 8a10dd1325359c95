/// @file scope.h
/// @brief Nested scopes of one unit's analysis, with the visibility rules of lookup and a
/// cache of lookup results by designator.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "ast/designator.h"
#include "data/diagnostic.h"
#include "data/entity_id.h"
#include "data/result.h"
#include "data/source.h"
#include "named_entity/named_entities.h"
#include "named_entity/region.h"
#include "named_entity/visibility.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

class AnyEnt;
class SharedAnswers;
class TokenAccess;

/// Why a lookup found nothing usable.
struct LookupError {
  /// Neither declared nor potentially visible.
  struct NotFound {
    Designator designator;
  };
  /// Only potentially visible, and in conflict.
  struct Conflict {
    VisibilityConflict conflict;
  };

  std::variant<NotFound, Conflict> value;

  const NotFound* as_not_found() const { return std::get_if<NotFound>(&value); }
  const Conflict* as_conflict() const { return std::get_if<Conflict>(&value); }
};

/// A shared handle to one scope: a region being filled, its enclosing scope and a lookup
/// cache. Used by the one thread that analyses the unit; copies of the handle share the
/// scope, and an enclosed scope keeps its parent alive.
class Scope {
 public:
  /// An empty root scope: a region of kind Other, no parent.
  Scope();

  /// A child: an empty region of kind Other, this scope as parent, and a copy of this
  /// scope's cache.
  Scope nested() const;
  /// A scope continuing a finished region (a package body its package, an architecture its
  /// entity): a copy of its visibility and entities, kind PackageBody for a package
  /// declaration and Other otherwise, an empty cache.
  static Scope extend(const Region& region, std::optional<Scope> parent);
  /// The same scope with its region marked as a package declaration. The scope must not be
  /// held elsewhere.
  static Scope in_package_declaration(Scope scope);
  /// The finished region; the scope must not be held elsewhere ("Expect no child regions").
  static Region into_region(Scope scope);
  /// Only the region's visibility; the scope must not be held elsewhere.
  static Visibility into_visibility(Scope scope);

  /// Declares `ent` (drops the cache entry of its designator).
  void add(const AnyEnt& ent, DiagnosticHandler& diagnostics);
  /// Drops the kept answer for `designator`: an enclosing scope declared it anew after this
  /// scope was nested (a subprogram is declared after its body's scope is made).
  void forget(const Designator& designator);
  /// Makes `ent` potentially visible under its own designator, with the implicit declarations
  /// of what it names (their cached answers are dropped too).
  void make_potentially_visible(std::optional<SrcPos> visible_pos, const AnyEnt& ent);
  /// Makes `ent` potentially visible under another designator (the work library as work).
  void make_potentially_visible_with_name(std::optional<SrcPos> visible_pos, const Designator& designator,
                                          const AnyEnt& ent);
  /// Makes every declaration of `region` potentially visible (empties the cache).
  void make_all_potentially_visible(std::optional<SrcPos> visible_pos, const Region& region);
  /// Takes over another visibility (a context reference; empties the cache).
  void add_context_visibility(std::optional<SrcPos> visible_pos, const Visibility& visibility);
  /// Lets this scope and those nested in it afterwards take what use clauses make visible
  /// from the answers all units share (a root scope of a unit).
  void share_answers(SharedAnswers& answers);
  /// Marks this scope as the region of `owner` (a unit, a labelled statement), so that
  /// expanded names with that prefix find what the region declares.
  void add_owner(EntityId owner);
  /// Records `use lib.all` of a library whose units are found by name (the own library).
  void use_library_whole(const Symbol& library);
  /// Whether this scope or one enclosing it uses `library` as a whole that way.
  bool uses_library_whole(const Symbol& library) const;
  /// The next anonymous designator of this scope (names for unlabelled statements).
  Designator anonymous_designator();

  /// What `designator` denotes here: declared names of this scope and the enclosing ones
  /// first (a single entity hides everything further out, overloaded sets merge outward),
  /// then the potentially visible ones. Successful answers are cached.
  Result<NamedEntities, LookupError> lookup(const Designator& designator);
  /// What this scope's own region declares under `designator`.
  std::optional<NamedEntities> lookup_immediate(const Designator& designator) const;
  /// Every entity this scope's own region declares, overloads one by one, in the order of
  /// their designators' first declaration.
  std::vector<const AnyEnt*> declared_entities() const;
  /// The answer of an expanded name `owner.designator` whose prefix is this scope or one
  /// enclosing it: what that region declares under the designator (empty when nothing);
  /// none when no enclosing scope belongs to `owner`.
  std::optional<std::optional<NamedEntities>> lookup_in_owner(EntityId owner, const Designator& designator) const;
  /// Region::close on this scope's region.
  void close(DiagnosticHandler& diagnostics) const;

  /// The shared state behind the handle (opaque outside the scope's own code).
  struct Cell;

 private:
  explicit Scope(std::shared_ptr<Cell> cell) : cell_(std::move(cell)) {}
  // The lookup itself, with the designator hashed once for every scope it asks.
  Result<NamedEntities, LookupError> lookup(const HashedDesignator& designator);
  static std::shared_ptr<Cell> take_unique(Scope scope);

  std::shared_ptr<Cell> cell_;
};

/// The diagnostic of a failed lookup at one token: "No declaration of '{name}'", of
/// operator '{op}' or of <anonymous>, or the conflict diagnostic.
Diagnostic no_declaration(const LookupError& error, const TokenAccess& tokens, TokenId token);
/// The same at a span of tokens.
Diagnostic no_declaration_at_span(const LookupError& error, const TokenAccess& tokens, TokenSpan span);

}  // namespace zevrik

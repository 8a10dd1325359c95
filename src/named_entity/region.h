/// @file region.h
/// @brief Declarative regions: what a region declares, by designator, with the homograph rules
/// of adding an entity and the checks made when the region is closed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ast/designator.h"
#include "data/copy_box.h"
#include "data/diagnostic.h"
#include "named_entity/formal_region.h"
#include "named_entity/named_entities.h"
#include "named_entity/ordered_map.h"
#include "named_entity/views.h"
#include "named_entity/visibility.h"

namespace zevrik {

/// Decides the deferred-constant rules of a region.
enum class RegionKind : std::uint8_t {
  /// A package declaration (also a package instance's region while it is built).
  PackageDeclaration,
  /// A package body: a copy of its package's region, continued.
  PackageBody,
  /// Every other region.
  Other,
};

/// What one declarative region declares, with the use-clause visibility of that region.
/// A plain value: copies share the entities, which live in arenas.
class Region {
 public:
  using EntityMap = OrderedMap<Designator, NamedEntities, DesignatorHash>;

  Region() = default;
  explicit Region(RegionKind kind) : kind_(kind) {}

  RegionKind kind() const { return kind_; }
  void set_kind(RegionKind kind) { kind_ = kind; }
  const Visibility& visibility() const { return data_.get() ? data_.get()->visibility : empty_data().visibility; }
  Visibility& visibility() { return data_.ensure().visibility; }
  /// Declared entities by designator, in the order the designators were first declared.
  const EntityMap& entities() const { return data_.get() ? data_.get()->entities : empty_data().entities; }

  /// Files `ent` under its designator by the homograph rules; a rejected entity is left out
  /// and, when it has a declaration position, reported.
  void add(const AnyEnt& ent, DiagnosticHandler& diagnostics);
  /// The same with the entity's designator hashed by the caller.
  void add(const AnyEnt& ent, const HashedDesignator& designator, DiagnosticHandler& diagnostics);
  /// Reports deferred constants without a full declaration (package regions) and protected
  /// types without a body, in declaration order.
  void close(DiagnosticHandler& diagnostics) const;
  /// What this region alone declares under `designator`.
  const NamedEntities* lookup_immediate(const Designator& designator) const {
    const Data* data = data_.get();
    return data ? data->entities.find(designator) : nullptr;
  }
  /// The same with the designator's hash made by the caller.
  const NamedEntities* lookup_immediate(const HashedDesignator& designator) const {
    const Data* data = data_.get();
    return data ? data->entities.find_hashed(designator.designator, designator.hash) : nullptr;
  }

  /// The interface elements of an entity's or component's region: (generics, ports), each
  /// in declaration order. Interface signals are ports; every other element is a generic.
  std::pair<std::vector<InterfaceEnt>, std::vector<InterfaceEnt>> split_generics_and_ports() const;
  /// The generics of an uninstantiated package's region, and every other entity, each in
  /// declaration order.
  std::pair<FormalRegion, std::vector<const AnyEnt*>> split_package_generics() const;

 private:
  struct Data {
    Visibility visibility;
    EntityMap entities;
  };
  static const Data& empty_data();

  // Every subprogram, label, component and design unit holds a region, most of them empty:
  // the contents sit behind one pointer, made on the first declaration or use clause.
  CopyBox<Data> data_;
  RegionKind kind_ = RegionKind::Other;
};

}  // namespace zevrik

/// @file design.h
/// @brief The payload of design-unit entities: entities, architectures, packages and their kin.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "named_entity/region.h"
#include "named_entity/views.h"
#include "named_entity/visibility.h"

namespace zevrik {

/// What kind of design unit an entity of kind Design is, with its regions.
struct Design {
  struct Entity {
    Visibility visibility;
    Region region;
  };
  struct Architecture {
    Visibility visibility;
    Region region;
    /// The entity it implements.
    DesignEnt entity;
  };
  struct Configuration {};
  struct Package {
    Visibility visibility;
    Region region;
  };
  struct PackageBody {
    Visibility visibility;
    Region region;
  };
  /// A package with a generic list.
  struct UninstPackage {
    Visibility visibility;
    Region region;
  };
  /// A package instantiated by a declaration.
  struct PackageInstance {
    Region region;
  };
  /// A formal generic package.
  struct InterfacePackage {
    Region region;
  };
  /// A context declaration's items.
  struct Context {
    Region region;
  };

  /// Variant numbers, in the fixed order.
  enum class Variant : std::uint8_t {
    Entity,
    Architecture,
    Configuration,
    Package,
    PackageBody,
    UninstPackage,
    PackageInstance,
    InterfacePackage,
    Context,
  };

  std::variant<Entity, Architecture, Configuration, Package, PackageBody, UninstPackage, PackageInstance,
               InterfacePackage, Context>
      value;

  Variant variant() const { return static_cast<Variant>(value.index()); }
  template <typename T>
  const T* as() const {
    return std::get_if<T>(&value);
  }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
  /// The word for messages: "entity", "package body", "uninstantiated package", ...
  std::string_view describe() const;
};

}  // namespace zevrik

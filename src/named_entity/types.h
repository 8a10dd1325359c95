/// @file types.h
/// @brief The kinds of type entities, and queries over sets of types.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "ast/designator.h"
#include "named_entity/ordered_map.h"
#include "named_entity/ordered_set.h"
#include "named_entity/region.h"
#include "named_entity/views.h"

namespace zevrik {

/// The two universal types.
enum class UniversalType : std::uint8_t { Real, Integer };

/// A set of types keyed by entity id, iterated in insertion order.
using TypeSet = OrderedSet<TypeEnt>;

/// What kind of type a type entity is, with the data that kind needs.
struct Type {
  /// An array type, constrained or not.
  struct Array {
    /// One optional index base type per dimension.
    std::vector<std::optional<TypeEnt>> indexes;
    /// The element subtype's type mark.
    TypeEnt elem_type;
    /// Some index is declared with a box (`natural range <>`).
    bool unbounded = false;
  };
  /// An enumeration type with the designators of its literals.
  struct Enum {
    OrderedSet<Designator> literals;
  };
  struct Integer {};
  struct Real {};
  struct Physical {};
  /// An access type with its designated subtype's type mark.
  struct Access {
    TypeEnt designated;
  };
  /// A record type with its element entities (kind ElementDeclaration) in order.
  struct Record {
    std::vector<const AnyEnt*> elements;
  };
  /// An incomplete type declaration before its full declaration.
  struct Incomplete {};
  /// A subtype of the type mark it constrains.
  struct Subtype {
    explicit Subtype(TypeEnt mark);
    TypeEnt type_mark;
    /// The base type, found once when the subtype is made (see `kept_base`).
    const AnyEnt* base;
  };
  /// A protected type declaration (is_body false) or body, with its declarations.
  struct Protected {
    Region region;
    bool is_body = false;
  };
  struct File {};
  /// A formal generic type. `has_class` when it is declared with a class other than
  /// private (range <>, (<>), array ..., access ...): the class implies operations that are
  /// not declared for it, so checks that need them accept it.
  struct Interface {
    bool has_class = false;
  };
  /// An alias of a type.
  struct Alias {
    explicit Alias(TypeEnt type);
    TypeEnt aliased;
    /// The base type, found once when the alias is made (see `kept_base`).
    const AnyEnt* base;
  };
  struct Universal {
    UniversalType type;
  };

  /// Variant numbers, in the fixed order.
  enum class Variant : std::uint8_t {
    Array,
    Enum,
    Integer,
    Real,
    Physical,
    Access,
    Record,
    Incomplete,
    Subtype,
    Protected,
    File,
    Interface,
    Alias,
    Universal,
  };

  std::variant<Array, Enum, Integer, Real, Physical, Access, Record, Incomplete, Subtype, Protected, File, Interface,
               Alias, Universal>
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
  /// An enumeration, integer, real, physical or universal type (this kind itself).
  bool is_scalar_kind() const;
  /// The word for messages: "array type", "integer type", "subtype", "universal_integer", ...
  std::string_view describe() const;
};

/// Whether some type of the set is universal_real or a real type.
bool any_real_type(const TypeSet& types);
/// Whether some type of the set is universal_integer or an integer type.
bool any_integer_type(const TypeSet& types);
/// The types of the set whose own kind is scalar.
TypeSet scalar_types(const TypeSet& types);
/// For each type t of the set: t when it is `other`, `other` when t accepts it as universal,
/// t when `other` accepts t as universal; else nothing.
TypeSet common_types_with(const TypeSet& types, TypeEnt other);

namespace detail {
EntityId entity_id_of(const AnyEnt& ent);
/// The base type of a record element's subtype; any other kind is an internal error.
TypeEnt element_base_type(const AnyEnt& element);
}  // namespace detail

/// Whether the entity's id is a key of `map` (a map or set keyed by entity id).
template <typename Map>
bool contains_type(const Map& map, const AnyEnt& ent) {
  return map.contains(detail::entity_id_of(ent));
}

/// The base types of the subtypes of the record elements that `associated` (keyed by
/// entity id) does not hold.
template <typename Map>
TypeSet remaining_element_types(const std::vector<const AnyEnt*>& elements, const Map& associated) {
  TypeSet remaining;
  for (const AnyEnt* element : elements) {
    if (!contains_type(associated, *element)) remaining.insert(detail::element_base_type(*element));
  }
  return remaining;
}

}  // namespace zevrik

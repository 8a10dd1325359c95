/// @file views.h
/// @brief Typed views of named entities: small handles that refer to an entity of one kind.
///
/// Entities, their kinds, regions and visibilities refer to each other in a cycle (a
/// protected type holds a region, a region holds entities), so the views are declared here
/// on an incomplete AnyEnt and their queries are defined with the kind they serve.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ast/designator.h"
#include "data/diagnostic.h"
#include "data/entity_id.h"
#include "data/hash.h"
#include "data/result.h"
#include "named_entity/signature_key.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

class AnyEnt;
class NamedEntities;
class OverloadedName;
class Region;
class TokenAccess;
struct Design;
struct Object;
struct Overloaded;
struct Signature;
struct Type;

/// A view of an entity of kind Type (type aliases are views of kind Alias).
class TypeEnt {
 public:
  /// The view of a type entity; any other kind is the internal error "Must be a type".
  static TypeEnt create(const AnyEnt& ent);
  /// The view when the entity is a type, else none.
  static std::optional<TypeEnt> from_any(const AnyEnt& ent);

  const AnyEnt& ent() const { return *ent_; }
  const AnyEnt* operator->() const { return ent_; }
  inline EntityId id() const;
  const Designator& designator() const;
  /// The payload of the type itself (no alias or subtype is followed).
  inline const Type& kind() const;

  /// Through subtypes and type aliases, and from a protected type body to its declaration.
  /// Inline (in any_ent.h): asked several times of nearly every expression's type.
  inline TypeEnt base_type() const;
  /// The designated type when the base type is an access type.
  std::optional<TypeEnt> accessed_type() const;
  /// The index base types and element type of the array behind this type (through access types).
  std::optional<std::pair<const std::vector<std::optional<TypeEnt>>*, TypeEnt>> array_type() const;
  /// This type (or, for an access type, its designated type) when its base type is an array.
  std::optional<TypeEnt> array_of() const;
  /// The base type is an enumeration, integer, real, physical or universal type.
  bool is_scalar() const;
  /// This type itself is universal_integer or an integer type.
  bool is_universal_or_integer() const;
  /// This type itself is universal_real or a real type.
  bool is_universal_or_real() const;
  /// This type itself is a one-dimensional array whose element base type is an enumeration.
  bool is_string_like() const;
  /// This is universal_integer and `other` an integer type, or universal_real and `other` a real type.
  bool accepts_universal(TypeEnt other) const;
  /// Closely related for type conversion; callers pass base types.
  bool is_closely_related(TypeEnt other) const;
  /// A record element, or the methods of a protected type, selected by `suffix`; else the
  /// diagnostic that says why nothing can be selected.
  Result<std::variant<const AnyEnt*, OverloadedName>, Diagnostic> selected(const TokenAccess& tokens,
                                                                           TokenSpan prefix_span,
                                                                           const WithToken<Designator>& suffix) const;
  /// "integer type 'INTEGER'", "type universal_integer".
  std::string describe() const;

  friend bool operator==(TypeEnt a, TypeEnt b) { return a.ent_ == b.ent_; }

 private:
  explicit TypeEnt(const AnyEnt* ent) : ent_(ent) {}
  /// `base_type` where the kept base does not answer: a chain through an incomplete type,
  /// or a protected type body.
  TypeEnt base_type_walk() const;
  const AnyEnt* ent_;
};

/// Sets of types are keyed by entity id.
void hash_append(FnvHasher& hasher, TypeEnt type);

/// A view of a subprogram, an enumeration literal, or an alias of either. It refers to the
/// entity itself; the queries answer for the end of its alias chain.
class OverloadedEnt {
 public:
  /// The view when the entity's alias chain ends in an overloaded entity that is no alias.
  static std::optional<OverloadedEnt> from_any(const AnyEnt& ent);
  /// The view; anything else is an internal error.
  static OverloadedEnt create(const AnyEnt& ent);

  const AnyEnt& ent() const { return *ent_; }
  const AnyEnt* operator->() const { return ent_; }
  inline EntityId id() const;
  const Designator& designator() const;
  /// The end of the alias chain.
  const AnyEnt& unaliased() const;
  /// The payload at the end of the alias chain.
  const Overloaded& overloaded() const;

  inline const Signature& signature() const;
  std::optional<TypeEnt> return_type() const;
  bool is_procedure() const;
  bool is_function() const;
  /// The base type of formal `i`, none when there are not that many formals.
  std::optional<TypeEnt> formal_type_at(std::size_t i) const;
  /// The key among homographs: base types of the end of the chain, and whether this very
  /// entity is uninstantiated.
  SignatureKey signature_key() const;
  /// "function f[INTEGER return BIT]", "operator \"+\"[...]", "'0'[return BIT]".
  std::string describe() const;

  friend bool operator==(OverloadedEnt a, OverloadedEnt b) { return a.ent_ == b.ent_; }

 private:
  explicit OverloadedEnt(const AnyEnt* ent) : ent_(ent) {}
  /// `signature` of an alias or of a kind that holds it elsewhere.
  const Signature& signature_slow() const;
  const AnyEnt* ent_;
};

/// A view of an entity whose alias chain ends in an object (signal, constant, variable,
/// shared variable, interface object).
class ObjectEnt {
 public:
  static std::optional<ObjectEnt> from_any(const AnyEnt& ent);
  /// The view; anything else is the internal error "Must be object".
  static ObjectEnt create(const AnyEnt& ent);

  const AnyEnt& ent() const { return *ent_; }
  const AnyEnt* operator->() const { return ent_; }
  inline EntityId id() const;
  /// The object at the end of the alias chain.
  inline const Object& object() const;
  /// The type mark of the object's subtype.
  inline TypeEnt type_mark() const;
  /// "port 'clk' : in", "signal 'data' : inout", "generic 'g'", "variable 'count'".
  std::string describe() const;

  friend bool operator==(ObjectEnt a, ObjectEnt b) { return a.ent_ == b.ent_; }

 private:
  explicit ObjectEnt(const AnyEnt* ent) : ent_(ent) {}
  const AnyEnt* ent_;
};

/// A view of a design-unit entity (entity, architecture, package, ...).
class DesignEnt {
 public:
  /// The view; any other kind is the internal error "Must be a design".
  static DesignEnt from_any(const AnyEnt& ent);

  const AnyEnt& ent() const { return *ent_; }
  const AnyEnt* operator->() const { return ent_; }
  EntityId id() const;
  const Design& design() const;
  /// What `suffix` denotes in a package or package instance, or why it cannot be selected.
  Result<NamedEntities, Diagnostic> selected(const TokenAccess& tokens, TokenSpan prefix_span,
                                             const WithToken<Designator>& suffix) const;

  friend bool operator==(DesignEnt a, DesignEnt b) { return a.ent_ == b.ent_; }

 private:
  explicit DesignEnt(const AnyEnt* ent) : ent_(ent) {}
  const AnyEnt* ent_;
};

/// A view of a mode view (or an alias of one).
class ViewEnt {
 public:
  static std::optional<ViewEnt> from_any(const AnyEnt& ent);
  /// The view; anything else is the internal error "ViewEnt type invariant broken".
  static ViewEnt create(const AnyEnt& ent);

  const AnyEnt& ent() const { return *ent_; }
  const AnyEnt* operator->() const { return ent_; }
  EntityId id() const;
  const Designator& designator() const;
  /// The type mark of the view's subtype, at the end of the alias chain.
  TypeEnt unaliased() const;

  friend bool operator==(ViewEnt a, ViewEnt b) { return a.ent_ == b.ent_; }

 private:
  explicit ViewEnt(const AnyEnt* ent) : ent_(ent) {}
  const AnyEnt* ent_;
};

/// A view of an attribute declaration (or an alias of one).
class AttributeEnt {
 public:
  static std::optional<AttributeEnt> from_any(const AnyEnt& ent);

  const AnyEnt& ent() const { return *ent_; }
  const AnyEnt* operator->() const { return ent_; }
  EntityId id() const;
  /// The attribute's type, through aliases.
  TypeEnt typ() const;
  /// "AttributeEnt { ent: ... }".
  std::string debug() const;

  friend bool operator==(AttributeEnt a, AttributeEnt b) { return a.ent_ == b.ent_; }

 private:
  explicit AttributeEnt(const AnyEnt* ent) : ent_(ent) {}
  const AnyEnt* ent_;
};

/// One element of an interface list, classified.
class InterfaceEnt {
 public:
  /// The classes, in their fixed order.
  enum class Kind : std::uint8_t { Type, Object, File, Subprogram, Package };

  /// The classification of the entity itself (aliases are no interface elements).
  static std::optional<InterfaceEnt> from_any(const AnyEnt& ent);

  Kind kind() const { return kind_; }
  const AnyEnt& ent() const { return *ent_; }
  const AnyEnt* operator->() const { return ent_; }
  EntityId id() const;

  /// The subtype's type mark of an interface object, the type of an interface file.
  std::optional<TypeEnt> type_mark() const;
  /// The base type of the type mark, for a parameter.
  TypeEnt base_type() const;
  /// An interface signal of mode out or inout.
  bool is_output_signal() const;
  /// `resolved_type` (the type the formal part denotes), or "Invalid formal" at the
  /// element's declaration.
  Result<TypeEnt, Diagnostic> formal_type(std::optional<TypeEnt> resolved_type) const;

  friend bool operator==(const InterfaceEnt& a, const InterfaceEnt& b) {
    return a.kind_ == b.kind_ && a.ent_ == b.ent_;
  }

 private:
  InterfaceEnt(Kind kind, const AnyEnt* ent) : kind_(kind), ent_(ent) {}
  friend class GenericEnt;
  Kind kind_;
  const AnyEnt* ent_;
};

/// One element of a generic list, classified.
class GenericEnt {
 public:
  /// The classes, in their fixed order.
  enum class Kind : std::uint8_t { Type, Object, Subprogram, Package };

  /// The classification of the end of the entity's alias chain.
  static std::optional<GenericEnt> from_any(const AnyEnt& ent);

  Kind kind() const { return kind_; }
  const AnyEnt& ent() const { return *ent_; }
  EntityId id() const;
  /// The same element as an interface element.
  InterfaceEnt to_interface() const;

  friend bool operator==(const GenericEnt& a, const GenericEnt& b) { return a.kind_ == b.kind_ && a.ent_ == b.ent_; }

 private:
  GenericEnt(Kind kind, const AnyEnt* ent) : kind_(kind), ent_(ent) {}
  Kind kind_;
  const AnyEnt* ent_;
};

}  // namespace zevrik

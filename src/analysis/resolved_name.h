/// @file resolved_name.h
/// @brief What a name denotes once resolved (library, unit, type, overloaded set, object,
/// value, other entity), the object names among them, and their texts in messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "analysis/analysis_error.h"
#include "ast/designator.h"
#include "ast/expression.h"
#include "data/diagnostic.h"
#include "data/result.h"
#include "data/source.h"
#include "data/symbol.h"
#include "named_entity/any_ent.h"

namespace zevrik {

/// The class an external name is written with: signal for signals, constant for
/// constants, variable for variables and shared variables.
ExternalObjectClass external_object_class(ObjectClass object_class);
/// The object class that an external name of this class denotes.
ObjectClass object_class_of(ExternalObjectClass object_class);

/// The type of a value that is not an object: one type, or the return types of the
/// functions that remain possible.
struct TypeCandidates {
  struct Unambiguous {
    TypeEnt type;
  };
  /// Keyed by entity id; kept in insertion order so that messages listing them are stable.
  struct Ambiguous {
    TypeSet types;
  };

  std::variant<Unambiguous, Ambiguous> value;

  static TypeCandidates unambiguous(TypeEnt type) { return TypeCandidates{Unambiguous{type}}; }
  static TypeCandidates ambiguous(TypeSet types) { return TypeCandidates{Ambiguous{std::move(types)}}; }

  const TypeEnt* as_unambiguous() const {
    const auto* u = std::get_if<Unambiguous>(&value);
    return u ? &u->type : nullptr;
  }
  const TypeSet* as_ambiguous() const {
    const auto* a = std::get_if<Ambiguous>(&value);
    return a ? &a->types : nullptr;
  }
};

/// The object (or alias, deferred constant, external name) that an object name starts from.
/// Entities are borrowed from the analysis's arena; pointers are never null.
struct ObjectBase {
  struct Object {
    ObjectEnt object;
  };
  struct ObjectAlias {
    /// The aliased object.
    ObjectEnt object;
    /// The alias declaration itself.
    const AnyEnt* alias;
  };
  struct DeferredConstant {
    const AnyEnt* ent;
  };
  struct ExternalName {
    ExternalObjectClass object_class;
  };

  /// Variant numbers, in the fixed order.
  enum class Variant : std::uint8_t { Object, ObjectAlias, DeferredConstant, ExternalName };

  std::variant<Object, ObjectAlias, DeferredConstant, ExternalName> value;

  Variant variant() const { return static_cast<Variant>(value.index()); }
  template <typename T>
  const T* as() const {
    return std::get_if<T>(&value);
  }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
};

/// An object, or a part of one: the base it starts from, and the subtype of the part that a
/// selection, index or slice picked out of it.
struct ObjectName {
  ObjectBase base;
  /// The subtype of the denoted part. Absent only for a whole object of base Object, whose
  /// own subtype applies; aliases, deferred constants and external names always carry one.
  std::optional<TypeEnt> part_type_mark;

  /// `part_type_mark`, else the subtype of the base object; a missing one on any other base
  /// is an internal error.
  TypeEnt type_mark() const;
  /// The class of the (aliased) object; constant for a deferred constant; for an external
  /// name the class it is written with.
  ObjectClass object_class() const;
  /// Whether the name may be the target of an assignment: no constant, and no interface
  /// object of mode in (generics included).
  bool is_writable() const;
  /// "signal 'clk'", "alias 'a' of signal", "deferred constant 'c'", "external name".
  std::string describe() const;
  /// The type mark's description for a part; "{describe()} of {subtype}" for a whole object.
  std::string describe_type() const;
  /// "interface signal 'clk' of mode in", "interface constant 'g'" for interface objects
  /// (directly or through an alias); `describe()` for everything else.
  std::string describe_interface() const;
};

/// Why an entity that a lookup found cannot stand as a name here; the caller places the
/// diagnostic at the name.
struct ResolvedNameError {
  std::string message;
  ErrorCode code;
};

/// What a name denotes once its prefixes, selections, indexes, slices, attributes and calls
/// are taken into account. Entities are borrowed from the analysis's arena; pointers are
/// never null.
struct ResolvedName {
  struct Library {
    Symbol name;
  };
  struct Design {
    DesignEnt ent;
  };
  struct Type {
    TypeEnt type;
  };
  /// The subprograms and enumeration literals of a designator, not yet narrowed down: calls
  /// and values choose from them later.
  struct Overloaded {
    /// As written, with the place where it was written.
    Designator designator;
    SrcPos pos;
    OverloadedName names;
  };
  /// A value that is not an object.
  struct Expression {
    TypeCandidates types;
  };
  /// Any other entity (a label, a component, a file, a physical unit, a mode view, ...): it
  /// can be referred to, but not selected, indexed, sliced or called.
  struct OtherEntity {
    const AnyEnt* ent;
  };

  /// Variant numbers, in the fixed order.
  enum class Variant : std::uint8_t { Library, Design, Type, Overloaded, ObjectName, Expression, OtherEntity };

  std::variant<Library, Design, Type, Overloaded, zevrik::ObjectName, Expression, OtherEntity> value;

  template <typename T>
  requires(!std::is_same_v<std::decay_t<T>, ResolvedName>) ResolvedName(T alternative)
      : value(std::move(alternative)) {}

  Variant variant() const { return static_cast<Variant>(value.index()); }
  template <typename T>
  const T* as() const {
    return std::get_if<T>(&value);
  }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }

  /// The denotation of an entity that a simple name found in the current scope.
  /// Overloaded entities are handled as sets by the caller and never come here.
  static Result<ResolvedName, ResolvedNameError> from_scope_entity(const AnyEnt& ent);
  /// Whether the entity denotes the same wherever it is found (objects, types, units, ...);
  /// then `common_value` is its denotation, never a failure.
  static bool has_common_value(const AnyEnt& ent);
  /// That denotation built in the result the caller keeps: nearly every simple name comes
  /// this way, and moving it from one result into the next costs more than making it.
  static ExprResult<ResolvedName> common_value(const AnyEnt& ent);
  /// The denotation of an entity selected from inside a design unit (lib.pkg.name).
  static Result<ResolvedName, ResolvedNameError> from_design_entity(const AnyEnt& ent);

  /// The text of the name in messages about kinds ("cannot be called").
  std::string describe() const;
  /// The text of the name in messages about types ("cannot be indexed"): objects and
  /// values with their types.
  std::string describe_type() const;
  /// The declaration position of the denoted entity, for "Defined here" notes; none for
  /// libraries, values, other entities, external names and sets of several candidates.
  std::optional<SrcPos> decl_pos() const;
};

/// The members of an overloaded set, in the set's iteration order.
std::vector<OverloadedEnt> collect_overload_candidates(const OverloadedName& names);

/// The return types of the functions among `candidates` (through aliases; procedures
/// contribute nothing); none when no candidate is a function.
std::optional<TypeSet> overloaded_return_types(const std::vector<OverloadedEnt>& candidates);

}  // namespace zevrik

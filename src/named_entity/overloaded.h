/// @file overloaded.h
/// @brief Subprograms, enumeration literals and their aliases: forms, signatures, and queries
/// over groups of overload candidates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "named_entity/formal_region.h"
#include "named_entity/named_entities.h"
#include "named_entity/region.h"
#include "named_entity/signature_key.h"
#include "named_entity/types.h"
#include "named_entity/views.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

class Arena;

/// The parameters and optional return type of a subprogram or enumeration literal.
struct Signature {
  /// Parameters only (interface files and interface objects), in declaration order.
  FormalRegion formals;
  /// The return type mark; none for procedures.
  std::optional<TypeEnt> return_type;

  /// "[INTEGER, BIT return BOOLEAN]", with the type marks as written.
  std::string describe() const;
  /// The base types of the formals and of the return type (the uninstantiated flag is false).
  SignatureKey key_types() const;
  /// Whether a call with one actual of type `t` fits: at least one formal, every formal
  /// after the first an object with a default, and the first formal of t's base type.
  bool can_be_called_with_one_actual(TypeEnt t) const;
};

/// The base type of a formal's type (an interface file's file type, an interface object's
/// type mark); any other formal is an internal error.
TypeEnt formal_base_type(const InterfaceEnt& formal);

/// "[INTEGER, BIT return BOOLEAN]" of a key: its base types, fetched from `arena`.
std::string describe_signature_key(const SignatureKey& key, const Arena& arena);

/// The key with every type found in `mapping` replaced by the base type of the mapped type
/// (the generics of an instantiated subprogram or package mapped to their actuals).
SignatureKey map_types(const SignatureKey& key, const std::unordered_map<EntityId, TypeEnt, FnvHash>& mapping);

/// The key of a generic subprogram with each type of its own generic list standing as its
/// place in that list: a body and the declaration it completes have generic types of their
/// own, so only this key can match them. `uninstantiated` is set.
SignatureKey uninstantiated_key(const Signature& signature, const Region& generics);

/// The forms of an overloaded entity, with their signatures.
struct Overloaded {
  /// A subprogram declaration; also every implicit operation of a type.
  struct SubprogramDecl {
    Signature signature;
  };
  /// A subprogram body.
  struct Subprogram {
    Signature signature;
  };
  /// The declaration of a generic subprogram.
  struct UninstSubprogramDecl {
    Signature signature;
    Region generics;
  };
  /// The body of a generic subprogram.
  struct UninstSubprogram {
    Signature signature;
    Region generics;
  };
  /// A formal generic subprogram.
  struct InterfaceSubprogram {
    /// What a generic map that leaves the subprogram out gives it: nothing, the subprogram
    /// named by `is name`, or by `is <>` the one of that designator visible at the instantiation.
    enum class Default : std::uint8_t { None, Name, Box };
    Signature signature;
    Default default_ = Default::None;
  };
  /// An enumeration literal: no formals, the enumeration type as return type.
  struct EnumLiteral {
    Signature signature;
  };
  /// An alias of a subprogram or enumeration literal.
  struct Alias {
    OverloadedEnt aliased;
  };

  /// Variant numbers, in the fixed order.
  enum class Variant : std::uint8_t {
    SubprogramDecl,
    Subprogram,
    UninstSubprogramDecl,
    UninstSubprogram,
    InterfaceSubprogram,
    EnumLiteral,
    Alias,
  };

  std::variant<SubprogramDecl, Subprogram, UninstSubprogramDecl, UninstSubprogram, InterfaceSubprogram, EnumLiteral,
               Alias>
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
  /// Its own signature, or that of the end of the alias chain.
  const Signature& signature() const;
  /// A generic subprogram declaration or body (this form itself, no alias followed).
  bool is_uninstantiated() const {
    return variant() == Variant::UninstSubprogramDecl || variant() == Variant::UninstSubprogram;
  }
  /// The word for messages: "function", "procedure", "enum literal" or "alias".
  std::string_view describe() const;
};

/// The base types of the candidates' return types; a procedure among them is an internal error.
TypeSet return_types_of(const std::vector<OverloadedEnt>& candidates);
TypeSet return_types_of(const OverloadedName& candidates);
/// The base types of the candidates' return types, procedures skipped.
TypeSet return_types_of_functions(const std::vector<OverloadedEnt>& candidates);
TypeSet return_types_of_functions(const OverloadedName& candidates);
/// The base types of the first formals of the candidates that have one.
TypeSet first_formal_types_of(const std::vector<OverloadedEnt>& candidates);
TypeSet first_formal_types_of(const OverloadedName& candidates);
/// The first candidate, in order, that is a function with exactly `arity` formals.
std::optional<OverloadedEnt> find_function_with_arity(const std::vector<OverloadedEnt>& candidates, std::size_t arity);
std::optional<OverloadedEnt> find_function_with_arity(const OverloadedName& candidates, std::size_t arity);

/// Writes the entity's id into `reference` when `named` denotes exactly one entity (a single
/// entity or a set of one); otherwise leaves it alone.
void set_unique_reference(Reference& reference, const NamedEntities& named);

}  // namespace zevrik

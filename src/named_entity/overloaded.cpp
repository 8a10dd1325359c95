/// @file overloaded.cpp
/// @brief Signatures, signature keys and descriptions of overloaded entities, and candidate queries.
#include "named_entity/overloaded.h"

#include "data/internal_error.h"
#include "named_entity/any_ent.h"
#include "named_entity/arena.h"

namespace zevrik {

namespace {

/// The type mark of a formal as written: an interface file's file type, an interface
/// object's subtype type mark.
TypeEnt formal_type_mark(const InterfaceEnt& formal) {
  // A formal of any other kind, or one for which type_mark() gives nothing, falls through to the
  // internal error, so callers may only pass formals that can stand in a parameter list.
  if (formal.kind() == InterfaceEnt::Kind::File || formal.kind() == InterfaceEnt::Kind::Object) {
    if (std::optional<TypeEnt> mark = formal.type_mark()) return *mark;
  }
  internal_error("unexpected type " + formal.ent().kind.describe());
}

/// The end of a candidate's alias chain, which must be an overloaded entity that is no alias.
const Overloaded& unaliased_overloaded(OverloadedEnt candidate) {
  // unaliased() must have followed the whole chain: stopping at another Alias is as much an
  // internal error as ending at a payload that is not overloaded. Callers can therefore read the
  // returned form's own signature without a further hop.
  const auto* ov = candidate.unaliased().kind.as<Overloaded>();
  if (!ov || ov->is<Overloaded::Alias>()) internal_error("Alias of an overloaded entity must end in one");
  return *ov;
}

}  // namespace

// Subtypes collapse here, so formals declared as NATURAL and as INTEGER count as the same type in
// keys and type sets. Only the texts built by Signature::describe() keep the mark as written.
TypeEnt formal_base_type(const InterfaceEnt& formal) { return formal_type_mark(formal).base_type(); }

// ---------------------------------------------------------------------------------------
// Signature

std::string Signature::describe() const {
  std::string text = "[";
  for (std::size_t i = 0; i < formals.size(); ++i) {
    if (i > 0) text += ", ";
    text += formal_type_mark(formals[i]).designator().to_string();
  }
  if (return_type) {
    // The space only parts the formals from the return type: a function without formals gives
    // "[return BOOLEAN]", and a procedure without formals gives "[]".
    if (!formals.empty()) text += " ";
    text += "return " + return_type->designator().to_string();
  }
  text += "]";
  return text;
}

SignatureKey Signature::key_types() const {
  // The key is created with its final number of places, which the loop then fills through the span
  // in declaration order. Writing base types is what lets keys be compared by id alone.
  SignatureKey key = SignatureKey::with_room(formals.size(), return_type.has_value());
  std::span<EntityId> types = key.formal_types_mut();
  for (std::size_t i = 0; i < formals.size(); ++i) types[i] = formal_base_type(formals[i]).id();
  if (return_type) key.set_return_type(return_type->base_type().id());
  return key;
}

// With the generics `type T; constant N; type U` and the formals T, U and INTEGER, the key becomes
// place 0, place 2 and the base type id of INTEGER. Another subprogram whose generic types stand
// at the same places gets the same key, although its generic types have other ids.
SignatureKey uninstantiated_key(const Signature& signature, const Region& generics) {
  SignatureKey key = signature.key_types();
  key.set_uninstantiated(true);
  // No arena has this id: the places cannot meet a real type.
  constexpr ArenaId kGenericPlaces{0xFFFFFFFFU};
  std::uint32_t place = 0;
  for (const auto& [designator, named] : generics.entities()) {
    const AnyEnt* generic = named.as_single();
    // The place advances before the test below, so generics that are no types use up a number too.
    // Counting only the types would give a type the same place in lists of different shape.
    const std::uint32_t at = place++;
    if (generic == nullptr || generic->kind.as<Type>() == nullptr) continue;
    const EntityId stand_in = EntityId::create(kGenericPlaces, LocalId{at});
    for (EntityId& id : key.formal_types_mut()) {
      if (id == generic->id) id = stand_in;
    }
    // For a procedure the empty optional compares unequal to any id, so no return type is added.
    if (key.return_type() == generic->id) key.set_return_type(stand_in);
  }
  return key;
}

bool Signature::can_be_called_with_one_actual(TypeEnt t) const {
  if (formals.empty()) return false;
  // The scan starts at 1 because the single actual goes to the first formal, with or without a
  // default. An interface file is no Object, so one in a later place rules the call out.
  for (std::size_t i = 1; i < formals.size(); ++i) {
    const auto* object = formals[i].ent().kind.as<Object>();
    if (!object || !object->has_default) return false;
  }
  // Both sides are reduced to base types: an actual of type NATURAL fits a first formal of type
  // INTEGER.
  return formal_base_type(formals[0]) == t.base_type();
}

std::string describe_signature_key(const SignatureKey& key, const Arena& arena) {
  std::string text = "[";
  const std::span<const EntityId> formal_types = key.formal_types();
  for (std::size_t i = 0; i < formal_types.size(); ++i) {
    if (i > 0) text += ", ";
    text += arena.get(formal_types[i]).designator.to_string();
  }
  if (const std::optional<EntityId> return_type = key.return_type()) {
    if (!formal_types.empty()) text += " ";
    text += "return " + arena.get(*return_type).designator.to_string();
  }
  text += "]";
  return text;
}

SignatureKey map_types(const SignatureKey& key, const std::unordered_map<EntityId, TypeEnt, FnvHash>& mapping) {
  // Each id is looked up once and the result is not mapped again: with A mapped to B and B to C, A
  // becomes B. Taking the base type of the target keeps the rule that keys hold base types only.
  auto map_one = [&](EntityId id) {
    auto it = mapping.find(id);
    return it == mapping.end() ? id : it->second.base_type().id();
  };
  // Working on a copy carries over the uninstantiated flag and the ids that have no mapping.
  SignatureKey mapped = key;
  for (EntityId& id : mapped.formal_types_mut()) id = map_one(id);
  if (const std::optional<EntityId> return_type = mapped.return_type()) mapped.set_return_type(map_one(*return_type));
  return mapped;
}

// ---------------------------------------------------------------------------------------
// Overloaded

const Signature& Overloaded::signature() const {
  // The explicit return type matters: a lambda with a deduced one would return a copy, and the
  // reference handed to the caller would dangle.
  return std::visit(
      [](const auto& form) -> const Signature& {
        // Alias has no signature member, so the choice must be made at compile time. The aliased
        // entity answers in its place, which also works when that is an alias itself.
        if constexpr (std::is_same_v<std::decay_t<decltype(form)>, Alias>) {
          return form.aliased.signature();
        } else {
          return form.signature;
        }
      },
      value);
}

std::string_view Overloaded::describe() const {
  switch (variant()) {
    case Variant::EnumLiteral:
      return "enum literal";
    case Variant::Alias:
      return "alias";
    default:
      // Whether there is a return type is all that tells the words apart, so declarations, bodies,
      // generic and interface subprograms share them.
      return signature().return_type ? "function" : "procedure";
  }
}

// ---------------------------------------------------------------------------------------
// OverloadedEnt

std::optional<OverloadedEnt> OverloadedEnt::from_any(const AnyEnt& ent) {
  if (!ent.is_overloaded()) return std::nullopt;
  return OverloadedEnt(&ent);
}

OverloadedEnt OverloadedEnt::create(const AnyEnt& ent) {
  // Unlike from_any(), which lets the caller test an entity, this is for callers that already know
  // it is overloaded; anything else stops with an internal error.
  if (!ent.is_overloaded()) internal_error("Expected an overloaded entity, got " + ent.kind.describe());
  return OverloadedEnt(&ent);
}

// An alias keeps its own designator, while the signature, and with it the return type and formals,
// comes from the end of its chain.
const Designator& OverloadedEnt::designator() const { return ent_->designator; }
const AnyEnt& OverloadedEnt::unaliased() const { return ent_->unaliased(); }
const Overloaded& OverloadedEnt::overloaded() const { return unaliased_overloaded(*this); }
const Signature& OverloadedEnt::signature_slow() const { return overloaded().signature(); }
std::optional<TypeEnt> OverloadedEnt::return_type() const { return signature().return_type; }
bool OverloadedEnt::is_procedure() const { return !signature().return_type.has_value(); }
bool OverloadedEnt::is_function() const { return signature().return_type.has_value(); }

std::optional<TypeEnt> OverloadedEnt::formal_type_at(std::size_t i) const {
  const FormalRegion& formals = signature().formals;
  if (i >= formals.size()) return std::nullopt;
  return formal_base_type(formals[i]);
}

SignatureKey OverloadedEnt::signature_key() const {
  SignatureKey key = signature().key_types();
  // The flag comes from this entity's own form, not from the end of the chain, so the key of an
  // alias has it false even when a generic subprogram is aliased.
  const auto* own = ent_->kind.as<Overloaded>();
  key.set_uninstantiated(own && own->is_uninstantiated());
  return key;
}

std::string OverloadedEnt::describe() const {
  const Overloaded& end = overloaded();
  std::string text;
  // An enumeration literal gets no leading word. For an alias the word follows the form at the end
  // of the chain but the name is the alias's own, and the signature follows without a space, as in
  // "function f[INTEGER return BIT]".
  if (!end.is<Overloaded::EnumLiteral>()) {
    if (ent_->designator.as_operator()) {
      text = "operator ";
    } else {
      text = end.signature().return_type ? "function " : "procedure ";
    }
  }
  text += ent_->designator.to_string();
  text += end.signature().describe();
  return text;
}

// ---------------------------------------------------------------------------------------
// Groups of candidates

namespace {

template <typename Candidates>
TypeSet return_types(const Candidates& candidates, bool skip_procedures) {
  TypeSet types;
  for (OverloadedEnt candidate : candidates) {
    const Signature& signature = unaliased_overloaded(candidate).signature();
    if (!signature.return_type) {
      // With skip_procedures false the caller promises that all candidates are functions, and a
      // procedure stops with an internal error instead of being left out silently.
      if (skip_procedures) continue;
      internal_error("Expected a function, got " + candidate.describe());
    }
    // Candidates returning NATURAL and INTEGER add one member, as both have the same base type.
    types.insert(signature.return_type->base_type());
  }
  return types;
}

template <typename Candidates>
TypeSet first_formal_types(const Candidates& candidates) {
  TypeSet types;
  for (OverloadedEnt candidate : candidates) {
    const Signature& signature = unaliased_overloaded(candidate).signature();
    // Candidates without formals add nothing, so the result can be empty although there are
    // candidates.
    if (!signature.formals.empty()) types.insert(formal_base_type(signature.formals[0]));
  }
  return types;
}

template <typename Candidates>
std::optional<OverloadedEnt> function_with_arity(const Candidates& candidates, std::size_t arity) {
  for (OverloadedEnt candidate : candidates) {
    const Signature& signature = unaliased_overloaded(candidate).signature();
    // Formals with defaults count too: a function with two formals, one of them with a default, is
    // found for arity 2 but not for 1. The candidate itself is returned, so an alias stays an
    // alias.
    if (signature.formals.size() == arity && signature.return_type) return candidate;
  }
  return std::nullopt;
}

}  // namespace

TypeSet return_types_of(const std::vector<OverloadedEnt>& candidates) { return return_types(candidates, false); }
TypeSet return_types_of(const OverloadedName& candidates) { return return_types(candidates.entities(), false); }
TypeSet return_types_of_functions(const std::vector<OverloadedEnt>& candidates) {
  return return_types(candidates, true);
}
TypeSet return_types_of_functions(const OverloadedName& candidates) {
  return return_types(candidates.entities(), true);
}
TypeSet first_formal_types_of(const std::vector<OverloadedEnt>& candidates) { return first_formal_types(candidates); }
TypeSet first_formal_types_of(const OverloadedName& candidates) { return first_formal_types(candidates.entities()); }
std::optional<OverloadedEnt> find_function_with_arity(const std::vector<OverloadedEnt>& candidates, std::size_t arity) {
  return function_with_arity(candidates, arity);
}
std::optional<OverloadedEnt> find_function_with_arity(const OverloadedName& candidates, std::size_t arity) {
  return function_with_arity(candidates.entities(), arity);
}

void set_unique_reference(Reference& reference, const NamedEntities& named) {
  if (const AnyEnt* unique = named.as_unique()) reference.set(unique->id);
}

}  // namespace zevrik

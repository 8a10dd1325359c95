/// @file resolved_name.cpp
/// @brief Resolved names from looked-up entities, object names, and their descriptions.
#include "analysis/resolved_name.h"

#include <algorithm>

#include "data/internal_error.h"

namespace zevrik {

// Turns an entity that a lookup found into the value describing what its name denotes, and answers
// questions about that value: its type, object class, writability, message text and declaration
// position. Entities that mean the same in a scope and in a design unit go through one shared
// path, while the two entry points each decide the remaining kinds and report failure as a message
// with an error code. Object names answer from the base they start from, with an optional part
// subtype that takes precedence over the base's own. The last functions flatten an overloaded set
// and gather the return types of its functions.
ExternalObjectClass external_object_class(ObjectClass object_class) {
  switch (object_class) {
    case ObjectClass::Signal:
      return ExternalObjectClass::Signal;
    case ObjectClass::Constant:
      return ExternalObjectClass::Constant;
    case ObjectClass::Variable:
    case ObjectClass::SharedVariable:
      break;
  }
  return ExternalObjectClass::Variable;
}

// Not a full inverse of external_object_class: a shared variable maps to the external class
// variable, which comes back here as a plain variable.
ObjectClass object_class_of(ExternalObjectClass object_class) {
  switch (object_class) {
    case ExternalObjectClass::Constant:
      return ObjectClass::Constant;
    case ExternalObjectClass::Signal:
      return ObjectClass::Signal;
    case ExternalObjectClass::Variable:
      break;
  }
  return ObjectClass::Variable;
}

// ---------------------------------------------------------------------------------------
// ObjectName

namespace {

/// The object behind bases Object and ObjectAlias.
std::optional<ObjectEnt> object_of(const ObjectBase& base) {
  if (const auto* object = base.as<ObjectBase::Object>()) return object->object;
  if (const auto* alias = base.as<ObjectBase::ObjectAlias>()) return alias->object;
  // Deferred constants and external names hold no ObjectEnt, so callers must deal with those two
  // bases themselves when they get nullopt.
  return std::nullopt;
}

}  // namespace

// The part subtype has to be tested first. For an element picked out of an array object, the base
// is still the whole array, and its type mark would be the array's instead of the element's.
TypeEnt ObjectName::type_mark() const {
  if (part_type_mark) return *part_type_mark;
  const auto* object = base.as<ObjectBase::Object>();
  if (!object) internal_error("No type mark implies object base");
  return object->object.type_mark();
}

// An alias takes the class of the object it stands for, so an alias of a constant is itself
// constant.
ObjectClass ObjectName::object_class() const {
  if (std::optional<ObjectEnt> object = object_of(base)) return object->object().object_class;
  if (base.is<ObjectBase::DeferredConstant>()) return ObjectClass::Constant;
  // The pointer is dereferenced unchecked because the earlier tests have ruled out the other three
  // bases, leaving ExternalName. A new kind of base needs its own test above this line.
  return object_class_of(base.as<ObjectBase::ExternalName>()->object_class);
}

bool ObjectName::is_writable() const {
  // This also settles deferred constants, whose class is constant, before the object lookup below,
  // which would find no object for them.
  if (object_class() == ObjectClass::Constant) return false;
  std::optional<ObjectEnt> object = object_of(base);
  // Only external names remain: their class alone decides.
  if (!object) return true;
  std::optional<InterfaceMode> mode = object->object().mode();
  // An object without an interface mode, such as an ordinary signal or variable, has no direction
  // to restrict writing.
  if (!mode) return true;
  const Mode* simple = mode->as_simple();
  // A mode that is not a simple one counts as writable here; among simple modes, in alone forbids
  // writing. A signal of mode out gives true, one of mode in gives false.
  return !simple || *simple != Mode::In;
}

std::string ObjectName::describe() const {
  switch (base.variant()) {
    case ObjectBase::Variant::Object: {
      const ObjectEnt& object = base.as<ObjectBase::Object>()->object;
      return std::string(object.object().describe()) + " '" + object->designator.to_string() + "'";
    }
    case ObjectBase::Variant::ObjectAlias: {
      const auto& alias = *base.as<ObjectBase::ObjectAlias>();
      // Names the alias by its own designator but takes the class text from the aliased object,
      // whose own name does not appear in the message.
      return "alias '" + alias.alias->designator.to_string() + "' of " + std::string(alias.object.object().describe());
    }
    case ObjectBase::Variant::DeferredConstant:
      return "deferred constant '" + base.as<ObjectBase::DeferredConstant>()->ent->designator.to_string() + "'";
    case ObjectBase::Variant::ExternalName:
      break;
  }
  return "external name";
}

std::string ObjectName::describe_type() const {
  // For a part, the text is its type alone, since the base's description would name the whole
  // object. Aliases, deferred constants and external names carry a part subtype too, so they also
  // end here, and only a whole object reaches the longer form.
  if (part_type_mark) return part_type_mark->describe();
  return describe() + " of " + type_mark().describe();
}

std::string ObjectName::describe_interface() const {
  std::optional<ObjectEnt> object = object_of(base);
  if (!object) return describe();
  const Object& payload = object->object();
  if (!payload.is_interface()) return describe();
  // Interface constants are described without a mode. Returning here also means the mode is
  // dereferenced below only for interface objects of the other classes.
  if (payload.object_class == ObjectClass::Constant) return "interface " + describe();
  return "interface " + describe() + " of mode " + payload.mode()->to_string();
}

// ---------------------------------------------------------------------------------------
// ResolvedName from entities

namespace {

// The text in what follows the kind's description directly, so it must begin with a space.
ResolvedNameError error_of(const AnyEnt& ent, std::string_view what, ErrorCode code) {
  return ResolvedNameError{ent.kind.describe() + std::string(what), code};
}

/// The kinds that denote the same thing wherever they were found: objects, types, units,
/// and entities that can only be referred to. The kinds where scope and design unit differ
/// have none.
bool has_common_denotation(const AnyEnt& ent) {
  // This list and the switch in common_denotation must agree. A kind added here without a case
  // there becomes an OtherEntity through that switch's default.
  switch (ent.kind.variant()) {
    case AnyEntKind::Variant::ExternalAlias:
    case AnyEntKind::Variant::ObjectAlias:
    case AnyEntKind::Variant::Object:
    case AnyEntKind::Variant::DeferredConstant:
    case AnyEntKind::Variant::Type:
    case AnyEntKind::Variant::Design:
    case AnyEntKind::Variant::File:
    case AnyEntKind::Variant::InterfaceFile:
    case AnyEntKind::Variant::Component:
    case AnyEntKind::Variant::PhysicalLiteral:
    case AnyEntKind::Variant::View:
    case AnyEntKind::Variant::GroupTemplate:
    case AnyEntKind::Variant::Group:
      return true;
    default:
      return false;
  }
}

/// That denotation, built where the result is kept: nearly every name comes this way, and
/// moving a denotation from one result into the next costs more than making it.
template <typename E>
Result<ResolvedName, E> common_denotation(const AnyEnt& ent) {
  using Denotation = Result<ResolvedName, E>;
  // Call this only for kinds that has_common_denotation accepts. The default does not reject
  // others: a library passed in would come out as an OtherEntity instead of a Library.
  switch (ent.kind.variant()) {
    case AnyEntKind::Variant::ExternalAlias: {
      const auto& alias = *ent.kind.as<AnyEntKind::ExternalAlias>();
      // The entity records an ObjectClass while the base stores the external one, hence the
      // conversion. The alias's type mark is passed as the part subtype because this base has no
      // object to take a type from.
      return Denotation(std::in_place, ObjectName{ObjectBase{ObjectBase::ExternalName{external_object_class(
                                                                alias.object_class)}},
                                                            alias.type_mark});
    }
    case AnyEntKind::Variant::ObjectAlias: {
      const auto& alias = *ent.kind.as<AnyEntKind::ObjectAlias>();
      // Keeps both entities: the base object supplies class and mode, while the alias entity
      // supplies the designator and declaration position.
      return Denotation(std::in_place,
                        ObjectName{ObjectBase{ObjectBase::ObjectAlias{alias.base_object, &ent}}, alias.type_mark});
    }
    case AnyEntKind::Variant::Object:
      // The part subtype stays empty because the name denotes the whole object, so type_mark falls
      // back to the object's own.
      return Denotation(std::in_place, ObjectName{ObjectBase{ObjectBase::Object{ObjectEnt::create(ent)}}, std::nullopt});
    case AnyEntKind::Variant::DeferredConstant:
      return Denotation(std::in_place, ObjectName{ObjectBase{ObjectBase::DeferredConstant{&ent}},
                                                  ent.kind.as<AnyEntKind::DeferredConstant>()->subtype});
    case AnyEntKind::Variant::Type:
      return Denotation(std::in_place, ResolvedName::Type{TypeEnt::create(ent)});
    case AnyEntKind::Variant::Design:
      return Denotation(std::in_place, ResolvedName::Design{DesignEnt::from_any(ent)});
    default:
      return Denotation(std::in_place, ResolvedName::OtherEntity{&ent});
  }
}

}  // namespace

bool ResolvedName::has_common_value(const AnyEnt& ent) { return has_common_denotation(ent); }

// Has no failure path of its own, so the caller must have checked has_common_value on the same
// entity first.
ExprResult<ResolvedName> ResolvedName::common_value(const AnyEnt& ent) { return common_denotation<AnalysisError>(ent); }

Result<ResolvedName, ResolvedNameError> ResolvedName::from_scope_entity(const AnyEnt& ent) {
  // Tested first so that the switch below handles just the kinds whose meaning depends on where
  // they were found.
  if (has_common_denotation(ent)) return common_denotation<ResolvedNameError>(ent);
  switch (ent.kind.variant()) {
    case AnyEntKind::Variant::Library: {
      const Symbol* name = ent.designator.as_identifier();
      if (!name) internal_error("Library designator must be an identifier, got " + ent.designator.debug());
      return ResolvedName(Library{*name});
    }
    case AnyEntKind::Variant::Concurrent:
    case AnyEntKind::Variant::Sequential:
    case AnyEntKind::Variant::LoopParameter:
      // Labels and loop parameters can be referred to from the current scope, whereas
      // from_design_entity rejects the same kinds.
      return ResolvedName(OtherEntity{&ent});
    case AnyEntKind::Variant::Attribute:
    case AnyEntKind::Variant::ElementDeclaration:
      // Returned as an error value with the Internal code, so the caller can still report it at
      // the name, unlike the internal_error calls in this function.
      return make_err(error_of(ent, " should never be looked up from the current scope", ErrorCode::Internal));
    case AnyEntKind::Variant::Overloaded:
      return make_err(ResolvedNameError{
          "Internal error. Unreachable as overloaded is handled outside this function", ErrorCode::Internal});
    default:
      break;
  }
  internal_error("Entity kind without a denotation: " + ent.kind.describe());
}

Result<ResolvedName, ResolvedNameError> ResolvedName::from_design_entity(const AnyEnt& ent) {
  if (has_common_denotation(ent)) return common_denotation<ResolvedNameError>(ent);
  // The qualification is needed: inside a member of ResolvedName, plain Overloaded would mean the
  // nested struct, not the entity kind.
  if (ent.kind.is<zevrik::Overloaded>()) {
    return make_err(
        ResolvedNameError{"Internal error. Unreachable as overloaded is handled outside", ErrorCode::Internal});
  }
  // Libraries, labels, loop parameters, attributes and record elements are never declared
  // inside a design unit's region, so a selection that finds one is a kind mismatch.
  return make_err(error_of(ent, " cannot be selected from design unit", ErrorCode::MismatchedKinds));
}

// ---------------------------------------------------------------------------------------
// Descriptions and positions

std::string ResolvedName::describe() const {
  switch (variant()) {
    case Variant::Library:
      return "library " + as<Library>()->name.to_string();
    case Variant::Design:
      return as<Design>()->ent->describe();
    case Variant::Type:
      return as<Type>()->type.describe();
    case Variant::Overloaded: {
      const Overloaded& overloaded = *as<Overloaded>();
      // A set with one member is described as that subprogram or literal. With several, no single
      // signature fits, so the designator is used as it was written.
      if (std::optional<OverloadedEnt> unique = overloaded.names.as_unique()) return unique->describe();
      return "Overloaded name " + overloaded.designator.to_string();
    }
    case Variant::ObjectName:
      return as<zevrik::ObjectName>()->describe();
    case Variant::Expression:
      return as<Expression>()->types.as_unambiguous() ? "Expression" : "Ambiguous expression";
    case Variant::OtherEntity:
      break;
  }
  return as<OtherEntity>()->ent->describe();
}

std::string ResolvedName::describe_type() const {
  if (const auto* object = as<zevrik::ObjectName>()) return object->describe_type();
  if (const auto* expression = as<Expression>()) {
    // An expression with several possible types has no single type to show and falls through to
    // describe, giving "Ambiguous expression".
    if (const TypeEnt* type = expression->types.as_unambiguous()) return "Expression of " + type->describe();
  }
  return describe();
}

std::optional<SrcPos> ResolvedName::decl_pos() const {
  switch (variant()) {
    case Variant::Design:
      return as<Design>()->ent->decl_pos;
    case Variant::Type:
      return as<Type>()->type->decl_pos;
    case Variant::Overloaded:
      // A "Defined here" note needs one place to point at, so a set of several candidates yields
      // none.
      if (std::optional<OverloadedEnt> unique = as<Overloaded>()->names.as_unique()) return (*unique)->decl_pos;
      return std::nullopt;
    case Variant::ObjectName: {
      const ObjectBase& base = as<zevrik::ObjectName>()->base;
      switch (base.variant()) {
        case ObjectBase::Variant::Object:
          return base.as<ObjectBase::Object>()->object->decl_pos;
        case ObjectBase::Variant::ObjectAlias:
          // Points at the alias declaration, which is the name the user wrote, and not at the
          // object behind it.
          return base.as<ObjectBase::ObjectAlias>()->alias->decl_pos;
        case ObjectBase::Variant::DeferredConstant:
          return base.as<ObjectBase::DeferredConstant>()->ent->decl_pos;
        case ObjectBase::Variant::ExternalName:
          return std::nullopt;
      }
      return std::nullopt;
    }
    case Variant::Library:
    case Variant::Expression:
    case Variant::OtherEntity:
      break;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Overloaded sets

std::vector<OverloadedEnt> collect_overload_candidates(const OverloadedName& names) {
  std::vector<OverloadedEnt> candidates;
  // Most sets are small; four covers the common operator and literal sets without growing.
  candidates.reserve(std::max<std::size_t>(4, names.size()));
  for (const auto& [key, ent] : names) candidates.push_back(ent);
  return candidates;
}

std::optional<TypeSet> overloaded_return_types(const std::vector<OverloadedEnt>& candidates) {
  TypeSet types;
  for (const OverloadedEnt& candidate : candidates) {
    // Procedures have no return type and are skipped. As the set is keyed by type, two functions
    // returning the same type plus one procedure give a set of one.
    if (std::optional<TypeEnt> type = candidate.return_type()) types.insert(*type);
  }
  // Callers get nullopt instead of an empty set, so a returned set holds at least one type.
  if (types.empty()) return std::nullopt;
  return types;
}

}  // namespace zevrik

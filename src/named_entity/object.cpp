/// @file object.cpp
/// @brief Object, view, attribute and interface views and their descriptions.
#include "named_entity/object.h"

#include <memory>
#include <utility>

#include "ast/display.h"
#include "data/internal_error.h"
#include "named_entity/any_ent.h"

namespace zevrik {

// Implements objects and the checked handles for objects, views, attributes, interface elements
// and generics. An Object packs its subtype and mode tightly: word_ holds either the subtype
// itself or a pointer to an owned box with subtype and view, and viewed_ tells which.
// Constructors, swap and destructor must keep the two in step. The handles keep the entity they
// were given, often after testing the kind at the end of its alias chain, so an alias keeps its
// own name.
std::string_view Object::describe() const { return vhdl_word(object_class); }

std::string InterfaceMode::to_string() const {
  // A mode is either simple or a view, so as_view() may be dereferenced once as_simple() gives
  // null.
  if (const Mode* mode = as_simple()) return std::string(vhdl_word(*mode));
  return "view " + as_view()->designator().to_string();
}

InterfaceMode ObjectInterface::mode() const {
  if (const auto* port = std::get_if<Port>(&value)) return port->mode;
  if (const auto* param = std::get_if<Parameter>(&value)) return param->mode;
  // Generics store no mode and read as In, the same answer Object::mode() gives for them.
  return InterfaceMode(Mode::In);
}

Object::Object(std::optional<ObjectInterface> iface, TypeEnt subtype, bool has_default, ObjectClass object_class,
               bool guarded)
    : word_(subtype), has_default(has_default), object_class(object_class), guarded(guarded) {
  if (!iface) return;
  const auto set_mode = [this, subtype](const InterfaceMode& mode) {
    if (const Mode* simple = mode.as_simple()) {
      mode_ = *simple;
    } else {
      // Storing the box overwrites the subtype in word_, so the box takes it from the constructor
      // argument. viewed_ is set only once the allocation has succeeded.
      word_.viewed = std::make_unique<Viewed>(Viewed{subtype, &mode.as_view()->ent()}).release();
      viewed_ = true;
    }
  };
  if (iface->is_generic()) {
    role_ = Role::Generic;
  } else if (const auto* port = std::get_if<ObjectInterface::Port>(&iface->value)) {
    role_ = Role::Port;
    set_mode(port->mode);
  } else {
    role_ = Role::Parameter;
    set_mode(std::get<ObjectInterface::Parameter>(iface->value).mode);
  }
}

Object::Object(const Object& other)
    : word_(other.word_),
      has_default(other.has_default),
      object_class(other.object_class),
      guarded(other.guarded),
      role_(other.role_),
      mode_(other.mode_),
      viewed_(other.viewed_) {
  // Until this line word_ still points at the box of the other object. If the allocation throws,
  // the destructor of this unfinished object does not run, so that box is not freed twice.
  if (viewed_) word_.viewed = std::make_unique<Viewed>(*other.word_.viewed).release();
}

Object& Object::operator=(const Object& other) {
  // Copying first means a failed allocation leaves the target untouched; the old box goes away
  // with the temporary.
  Object copy(other);
  swap(copy);
  return *this;
}

Object::Object(Object&& other) noexcept
    : word_(other.word_),
      has_default(other.has_default),
      object_class(other.object_class),
      guarded(other.guarded),
      role_(other.role_),
      mode_(other.mode_),
      viewed_(std::exchange(other.viewed_, false)) {
  // The moved-from object keeps a subtype to read, and no longer owns the box.
  if (viewed_) other.word_.subtype = word_.viewed->subtype;
}

Object& Object::operator=(Object&& other) noexcept {
  // Going through a temporary frees the old box and lets self-assignment end with the original
  // value.
  Object moved(std::move(other));
  swap(moved);
  return *this;
}

// word_ and viewed_ must be swapped together, or one side would free a subtype as a box and the
// other would leak its box.
void Object::swap(Object& other) noexcept {
  std::swap(word_, other.word_);
  std::swap(has_default, other.has_default);
  std::swap(object_class, other.object_class);
  std::swap(guarded, other.guarded);
  std::swap(role_, other.role_);
  std::swap(mode_, other.mode_);
  std::swap(viewed_, other.viewed_);
}

Object::~Object() {
  if (viewed_) std::unique_ptr<Viewed>(word_.viewed).reset();
}

void Object::set_subtype(TypeEnt subtype) {
  // Writing word_.subtype while a box is owned would overwrite its pointer, so the subtype inside
  // the box changes instead.
  if (viewed_) {
    word_.viewed->subtype = subtype;
  } else {
    word_.subtype = subtype;
  }
}

std::optional<InterfaceMode> Object::mode() const {
  switch (role_) {
    case Role::None:
      return std::nullopt;
    case Role::Generic:
      return InterfaceMode(Mode::In);
    case Role::Port:
    case Role::Parameter:
      break;
  }
  // The box stores only the view's entity, so the handle is rebuilt, and its kind checked, on each
  // call.
  return viewed_ ? InterfaceMode(ViewEnt::create(*word_.viewed->view)) : InterfaceMode(mode_);
}

std::optional<ObjectInterface> Object::iface() const {
  switch (role_) {
    case Role::None:
      return std::nullopt;
    case Role::Generic:
      return ObjectInterface::generic();
    case Role::Port:
      // mode() is empty only for Role::None, which has returned already, so the dereference holds
      // here and for parameters below.
      return ObjectInterface::port(*mode());
    case Role::Parameter:
      break;
  }
  return ObjectInterface::parameter(*mode());
}

// ---------------------------------------------------------------------------------------
// ObjectEnt

std::optional<ObjectEnt> ObjectEnt::from_any(const AnyEnt& ent) {
  // The test follows aliases but the handle keeps ent, so an alias of an object is accepted under
  // its own designator.
  if (!ent.unaliased().kind.is<Object>()) return std::nullopt;
  return ObjectEnt(&ent);
}

ObjectEnt ObjectEnt::create(const AnyEnt& ent) {
  if (!ent.unaliased().kind.is<Object>()) internal_error("Must be object");
  return ObjectEnt(&ent);
}

void detail::not_an_object() { internal_error("Must be object"); }

std::string ObjectEnt::describe() const {
  const Object& obj = object();
  const std::string name = ent_->designator.to_string();
  const std::string class_word(obj.describe());
  const std::optional<ObjectInterface> iface = obj.iface();
  if (!iface) return class_word + " '" + name + "'";
  if (iface->is_generic()) return "generic '" + name + "'";
  const std::string mode = iface->mode().to_string();
  if (iface->is_port()) return "port '" + name + "' : " + mode;
  // Constant parameters can only have mode in, so the message leaves it out. A signal parameter
  // shows its class and mode, and a port such as clk reads "port 'clk' : " and then the mode.
  if (obj.object_class == ObjectClass::Constant) return "parameter '" + name + "'";
  return class_word + " '" + name + "' : " + mode;
}

// ---------------------------------------------------------------------------------------
// ViewEnt and AttributeEnt

std::optional<ViewEnt> ViewEnt::from_any(const AnyEnt& ent) {
  if (!ent.unaliased().kind.is<AnyEntKind::View>()) return std::nullopt;
  return ViewEnt(&ent);
}

ViewEnt ViewEnt::create(const AnyEnt& ent) {
  if (!ent.unaliased().kind.is<AnyEntKind::View>()) internal_error("ViewEnt type invariant broken");
  return ViewEnt(&ent);
}

EntityId ViewEnt::id() const { return ent_->id; }
const Designator& ViewEnt::designator() const { return ent_->designator; }

// Follows the aliases to the view and yields the subtype stored there, not another view handle.
TypeEnt ViewEnt::unaliased() const {
  const auto* view = ent_->unaliased().kind.as<AnyEntKind::View>();
  if (!view) internal_error("ViewEnt type invariant broken");
  return view->subtype;
}

std::optional<AttributeEnt> AttributeEnt::from_any(const AnyEnt& ent) {
  if (!ent.unaliased().kind.is<AnyEntKind::Attribute>()) return std::nullopt;
  return AttributeEnt(&ent);
}

EntityId AttributeEnt::id() const { return ent_->id; }

TypeEnt AttributeEnt::typ() const {
  const auto* attribute = ent_->unaliased().kind.as<AnyEntKind::Attribute>();
  if (!attribute) internal_error("AttributeEnt type invariant broken");
  return attribute->type;
}

std::string AttributeEnt::debug() const { return "AttributeEnt { ent: " + ent_->debug() + " }"; }

// ---------------------------------------------------------------------------------------
// InterfaceEnt and GenericEnt

std::optional<InterfaceEnt> InterfaceEnt::from_any(const AnyEnt& ent) {
  // Looks at the entity's own kind and does not follow aliases, unlike GenericEnt::from_any.
  switch (ent.kind.variant()) {
    case AnyEntKind::Variant::InterfaceFile:
      return InterfaceEnt(Kind::File, &ent);
    case AnyEntKind::Variant::Overloaded:
      if (ent.kind.as<Overloaded>()->is<Overloaded::InterfaceSubprogram>()) return InterfaceEnt(Kind::Subprogram, &ent);
      return std::nullopt;
    case AnyEntKind::Variant::Type:
      if (ent.kind.as<Type>()->is<Type::Interface>()) return InterfaceEnt(Kind::Type, &ent);
      return std::nullopt;
    case AnyEntKind::Variant::Object:
      if (ent.kind.as<Object>()->is_interface()) return InterfaceEnt(Kind::Object, &ent);
      return std::nullopt;
    case AnyEntKind::Variant::Design:
      if (ent.kind.as<Design>()->is<Design::InterfacePackage>()) return InterfaceEnt(Kind::Package, &ent);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

EntityId InterfaceEnt::id() const { return ent_->id; }

std::optional<TypeEnt> InterfaceEnt::type_mark() const {
  switch (kind_) {
    case Kind::Object: {
      const Object* object = ent_->kind.as<Object>();
      // GenericEnt::to_interface can pass on an alias of an object, whose own kind is not Object;
      // the object is then found at the end of the chain.
      if (!object) object = ent_->unaliased().kind.as<Object>();
      if (!object) internal_error("ObjectEnt type invariant broken");
      return object->subtype();
    }
    case Kind::File:
      if (const auto* file = ent_->kind.as<AnyEntKind::File>()) return file->subtype;
      if (const auto* file = ent_->kind.as<AnyEntKind::InterfaceFile>()) return file->file_type;
      internal_error("Interface file must be a file, got " + ent_->kind.describe());
    default:
      return std::nullopt;
  }
}

TypeEnt InterfaceEnt::base_type() const {
  std::optional<TypeEnt> mark = type_mark();
  // Only objects and files have a type mark, so calling this on a type, subprogram or package
  // element is an internal error.
  if (!mark) internal_error("assertion failed: ParameterEnt::is_parameter(ent)");
  return mark->base_type();
}

bool InterfaceEnt::is_output_signal() const {
  if (kind_ != Kind::Object) return false;
  const Object* object = ent_->unaliased().kind.as<Object>();
  if (!object || object->object_class != ObjectClass::Signal) return false;
  std::optional<InterfaceMode> mode = object->mode();
  if (!mode) return false;
  const Mode* simple = mode->as_simple();
  // A view mode does not count as output here, whatever directions its elements have; generics
  // read as In and fail as well.
  return simple && (*simple == Mode::Out || *simple == Mode::InOut);
}

Result<TypeEnt, Diagnostic> InterfaceEnt::formal_type(std::optional<TypeEnt> resolved_type) const {
  // A type already resolved by the caller is passed through. Without one, the error is placed at
  // the formal's own declaration, which must therefore have a position.
  if (resolved_type) return *resolved_type;
  if (!ent_->decl_pos) internal_error("InterfaceEnt must have a declaration position");
  return make_err(Diagnostic(*ent_->decl_pos, "Invalid formal", ErrorCode::InvalidFormal));
}

std::optional<GenericEnt> GenericEnt::from_any(const AnyEnt& ent) {
  // The end of the alias chain decides the kind, but the handle keeps ent. Types and packages must
  // also have that kind themselves; objects and subprograms may be reached through an alias.
  const AnyEnt& end = ent.unaliased();
  switch (end.kind.variant()) {
    case AnyEntKind::Variant::Overloaded:
      if (end.kind.as<Overloaded>()->is<Overloaded::InterfaceSubprogram>()) return GenericEnt(Kind::Subprogram, &ent);
      return std::nullopt;
    case AnyEntKind::Variant::Type:
      if (end.kind.as<Type>()->is<Type::Interface>()) {
        if (!ent.kind.is<Type>()) internal_error("Must be a type");
        return GenericEnt(Kind::Type, &ent);
      }
      return std::nullopt;
    case AnyEntKind::Variant::Object: {
      const Object& object = *end.kind.as<Object>();
      // Ports and parameters are refused here, though InterfaceEnt::from_any takes them.
      if (object.is_generic()) return GenericEnt(Kind::Object, &ent);
      return std::nullopt;
    }
    case AnyEntKind::Variant::Design:
      if (end.kind.as<Design>()->is<Design::InterfacePackage>()) {
        if (!ent.kind.is<Design>()) internal_error("Must be a design");
        return GenericEnt(Kind::Package, &ent);
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

EntityId GenericEnt::id() const { return ent_->id; }

// Maps each kind to its counterpart without checking the entity again, so aliases accepted by
// from_any carry over.
InterfaceEnt GenericEnt::to_interface() const {
  switch (kind_) {
    case Kind::Type:
      return InterfaceEnt(InterfaceEnt::Kind::Type, ent_);
    case Kind::Object:
      return InterfaceEnt(InterfaceEnt::Kind::Object, ent_);
    case Kind::Subprogram:
      return InterfaceEnt(InterfaceEnt::Kind::Subprogram, ent_);
    case Kind::Package:
      break;
  }
  return InterfaceEnt(InterfaceEnt::Kind::Package, ent_);
}

}  // namespace zevrik

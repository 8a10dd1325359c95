/// @file object.h
/// @brief Object entities (signals, constants, variables, shared variables, interface objects)
/// and the modes of interface objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ast/declarations.h"
#include "named_entity/views.h"

namespace zevrik {

/// The mode of an interface object: a simple mode or a mode view.
struct InterfaceMode {
  std::variant<Mode, ViewEnt> value;

  InterfaceMode(Mode mode) : value(mode) {}
  InterfaceMode(ViewEnt view) : value(view) {}

  const Mode* as_simple() const { return std::get_if<Mode>(&value); }
  const ViewEnt* as_view() const { return std::get_if<ViewEnt>(&value); }
  /// "in", "inout", ..., or "view " and the view's designator.
  std::string to_string() const;

  friend bool operator==(const InterfaceMode&, const InterfaceMode&) = default;
};

/// What makes an object an interface object, in the fixed order Generic, Port, Parameter.
struct ObjectInterface {
  struct Generic {
    friend bool operator==(const Generic&, const Generic&) = default;
  };
  struct Port {
    InterfaceMode mode;
    friend bool operator==(const Port&, const Port&) = default;
  };
  struct Parameter {
    InterfaceMode mode;
    friend bool operator==(const Parameter&, const Parameter&) = default;
  };

  std::variant<Generic, Port, Parameter> value;

  static ObjectInterface generic() { return ObjectInterface{Generic{}}; }
  static ObjectInterface port(InterfaceMode mode) { return ObjectInterface{Port{mode}}; }
  static ObjectInterface parameter(InterfaceMode mode) { return ObjectInterface{Parameter{mode}}; }

  bool is_generic() const { return std::holds_alternative<Generic>(value); }
  bool is_port() const { return std::holds_alternative<Port>(value); }
  bool is_parameter() const { return std::holds_alternative<Parameter>(value); }
  /// The mode; a generic constant counts as mode in.
  InterfaceMode mode() const;
};

/// The payload of an object entity.
///
/// Two thirds of all entities are objects, most of them parameters, and the largest payload
/// sets the size of every entity: the interface part is kept as a role and a mode rather than
/// as nested variants, and the mode view of a port or parameter, which few objects have, out
/// of line with its subtype, so an object takes 16 bytes instead of 48.
struct Object {
  Object(std::optional<ObjectInterface> iface, TypeEnt subtype, bool has_default, ObjectClass object_class,
         bool guarded = false);
  Object(const Object& other);
  Object& operator=(const Object& other);
  Object(Object&& other) noexcept;
  Object& operator=(Object&& other) noexcept;
  ~Object();

  /// The type mark of the object's subtype.
  TypeEnt subtype() const { return viewed_ ? word_.viewed->subtype : word_.subtype; }
  void set_subtype(TypeEnt subtype);
  /// None for objects declared in a declarative part.
  std::optional<ObjectInterface> iface() const;
  /// An interface object (generic, port or parameter).
  bool is_interface() const { return role_ != Role::None; }
  bool is_generic() const { return role_ == Role::Generic; }
  /// The interface mode, none for objects that are no interface objects.
  std::optional<InterfaceMode> mode() const;
  /// The word of the class: "signal", "constant", "variable", "shared variable".
  std::string_view describe() const;

 private:
  enum class Role : std::uint8_t { None, Generic, Port, Parameter };
  struct Viewed {
    TypeEnt subtype;
    const AnyEnt* view;
  };
  // The subtype, or with `viewed_` the owned box of the subtype and the mode view.
  union Word {
    explicit Word(TypeEnt subtype) : subtype(subtype) {}
    TypeEnt subtype;
    Viewed* viewed;
  };
  Word word_;

  void swap(Object& other) noexcept;

 public:
  /// The declaration gives a default (initial) value.
  bool has_default = false;
  ObjectClass object_class;
  /// A guarded signal (declared with register or bus): null transactions may drive it.
  bool guarded = false;

 private:
  Role role_ = Role::None;
  // The simple mode of a port or parameter without a view.
  Mode mode_ = Mode::In;
  bool viewed_ = false;
};

}  // namespace zevrik

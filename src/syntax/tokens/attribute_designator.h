/// @file attribute_designator.h
/// @brief Attribute designators, their words, and the predefined attribute names of each edition.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "data/symbol.h"
#include "data/vhdl_standard.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

/// Type attributes: t'subtype, t'element.
enum class TypeAttribute : std::uint8_t { Subtype, Element };

/// Range attributes: a'range, a'reverse_range.
enum class RangeAttribute : std::uint8_t { Range, ReverseRange };

/// Signal attributes, in their fixed order.
enum class SignalAttribute : std::uint8_t {
  Delayed,
  Stable,
  Quiet,
  Transaction,
  Event,
  Active,
  LastEvent,
  LastActive,
  LastValue,
  Driving,
  DrivingValue,
};

/// The predefined attributes that carry no sub-kind.
enum class PlainAttribute : std::uint8_t {
  Ascending,
  Left,
  Right,
  High,
  Low,
  Length,
  Image,
  Value,
  Pos,
  Val,
  Succ,
  Pred,
  LeftOf,
  RightOf,
  SimpleName,
  InstanceName,
  PathName,
  Converse,
};

/// An attribute designator: a type, range, plain or signal attribute, or a user-defined
/// attribute (`Ident`) whose reference the analysis resolves to its declaration.
struct AttributeDesignator {
  /// The 22 variants in their fixed order.
  enum class Tag : std::uint8_t {
    Type,
    Range,
    Ident,
    Ascending,
    Left,
    Right,
    High,
    Low,
    Length,
    Image,
    Value,
    Pos,
    Val,
    Succ,
    Pred,
    LeftOf,
    RightOf,
    Signal,
    SimpleName,
    InstanceName,
    PathName,
    Converse,
  };

  std::variant<TypeAttribute, RangeAttribute, WithRef<Symbol>, PlainAttribute, SignalAttribute> value;

  AttributeDesignator() = default;
  AttributeDesignator(TypeAttribute a) : value(a) {}
  AttributeDesignator(RangeAttribute a) : value(a) {}
  AttributeDesignator(PlainAttribute a) : value(a) {}
  AttributeDesignator(SignalAttribute a) : value(a) {}
  AttributeDesignator(WithRef<Symbol> user) : value(std::move(user)) {}
  /// A user-defined attribute with an empty reference.
  static AttributeDesignator user(Symbol name) { return AttributeDesignator(WithRef<Symbol>{std::move(name), {}}); }

  /// The variant in the fixed order of the 22.
  Tag tag() const;

  /// The user-defined attribute, else null.
  const WithRef<Symbol>* as_ident() const { return std::get_if<WithRef<Symbol>>(&value); }
  WithRef<Symbol>* as_ident() { return std::get_if<WithRef<Symbol>>(&value); }
  const TypeAttribute* as_type() const { return std::get_if<TypeAttribute>(&value); }
  const RangeAttribute* as_range() const { return std::get_if<RangeAttribute>(&value); }
  const SignalAttribute* as_signal() const { return std::get_if<SignalAttribute>(&value); }
  const PlainAttribute* as_plain() const { return std::get_if<PlainAttribute>(&value); }

  /// The VHDL text: the predefined attribute's lower-case word, or the user attribute's name.
  std::string to_string() const;

  friend bool operator==(const AttributeDesignator&, const AttributeDesignator&) = default;
};

/// The word of a type attribute ("subtype", "element").
std::string_view attribute_text(TypeAttribute a);
/// The word of a range attribute ("range", "reverse_range").
std::string_view attribute_text(RangeAttribute a);
/// The word of a signal attribute ("delayed" .. "driving_value").
std::string_view attribute_text(SignalAttribute a);
/// The word of a plain attribute ("ascending" .. "converse").
std::string_view attribute_text(PlainAttribute a);

/// One predefined attribute of an edition: its name and its designator.
struct PredefinedAttribute {
  std::string_view name;
  AttributeDesignator designator;
};

/// The edition's predefined attributes in interning order (30 for 1993, 32 for 2008, 33 for
/// 2019). The symbol table interns the names in this order right after the reserved words.
const std::vector<PredefinedAttribute>& predefined_attributes(VhdlStandard standard);

}  // namespace zevrik

/// Formats an AttributeDesignator as its VHDL text.
template <>
struct fmt::formatter<zevrik::AttributeDesignator> : fmt::formatter<std::string_view> {
  auto format(const zevrik::AttributeDesignator& d, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(d.to_string(), ctx);
  }
};

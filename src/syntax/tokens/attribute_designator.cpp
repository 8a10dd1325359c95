/// @file attribute_designator.cpp
/// @brief Attribute words and the predefined attribute lists of each edition.
#include "syntax/tokens/attribute_designator.h"

#include <array>

#include "data/internal_error.h"

namespace zevrik {

namespace {

// Maps attribute enums to their VHDL words and back, and lists the attributes each edition
// predefines. Each word table is in the order of its enum, so a word's index is the enumerator's
// value: word() goes from value to text, designator_of() from text to value. The edition lists are
// built through that reverse look-up, so names and designators come from the same tables. A new
// attribute needs its enumerator and its word at the same position, and then a place in the list
// of each edition that has it.
constexpr std::array<std::string_view, 2> kTypeWords = {"subtype", "element"};
constexpr std::array<std::string_view, 2> kRangeWords = {"range", "reverse_range"};
constexpr std::array<std::string_view, 11> kSignalWords = {
    "delayed", "stable", "quiet", "transaction", "event", "active",
    "last_event", "last_active", "last_value", "driving", "driving_value",
};
// The plain words line up with both PlainAttribute and kPlainTags: "simple_name" is at 14 here, as
// SimpleName is in the enum and in the tags. Inserting a word in one of the three alone shifts all
// that follow it.
constexpr std::array<std::string_view, 18> kPlainWords = {
    "ascending", "left", "right", "high", "low", "length", "image", "value", "pos",
    "val", "succ", "pred", "leftof", "rightof", "simple_name", "instance_name", "path_name", "converse",
};

// N comes from the table passed in, so one template serves the four enums.
// SignalAttribute::DrivingValue is 10, for example, and selects the last of the 11 signal words.
template <std::size_t N, typename E>
std::string_view word(const std::array<std::string_view, N>& words, E e) {
  const auto index = static_cast<std::size_t>(e);
  // An enum can hold a number that names no enumerator, for instance after a cast, and that would
  // index past the table.
  check(index < N, "attribute code out of range");
  return words[index];
}

// Tag of each plain attribute, in PlainAttribute order.
constexpr std::array<AttributeDesignator::Tag, 18> kPlainTags = {
    AttributeDesignator::Tag::Ascending, AttributeDesignator::Tag::Left,     AttributeDesignator::Tag::Right,
    AttributeDesignator::Tag::High,      AttributeDesignator::Tag::Low,      AttributeDesignator::Tag::Length,
    AttributeDesignator::Tag::Image,     AttributeDesignator::Tag::Value,    AttributeDesignator::Tag::Pos,
    AttributeDesignator::Tag::Val,       AttributeDesignator::Tag::Succ,     AttributeDesignator::Tag::Pred,
    AttributeDesignator::Tag::LeftOf,    AttributeDesignator::Tag::RightOf,  AttributeDesignator::Tag::SimpleName,
    AttributeDesignator::Tag::InstanceName, AttributeDesignator::Tag::PathName, AttributeDesignator::Tag::Converse,
};

// Looks a predefined name up among all attribute words; only called while building the lists.
AttributeDesignator designator_of(std::string_view name) {
  // The tables share no word, so the order of the four searches does not affect the result.
  // "leftof" misses the first three and is found at index 12 of the plain words, which is
  // PlainAttribute::LeftOf.
  for (std::size_t i = 0; i < kTypeWords.size(); ++i)
    if (kTypeWords[i] == name) return AttributeDesignator(static_cast<TypeAttribute>(i));
  for (std::size_t i = 0; i < kRangeWords.size(); ++i)
    if (kRangeWords[i] == name) return AttributeDesignator(static_cast<RangeAttribute>(i));
  for (std::size_t i = 0; i < kSignalWords.size(); ++i)
    if (kSignalWords[i] == name) return AttributeDesignator(static_cast<SignalAttribute>(i));
  for (std::size_t i = 0; i < kPlainWords.size(); ++i)
    if (kPlainWords[i] == name) return AttributeDesignator(static_cast<PlainAttribute>(i));
  // Reached when a name in an edition list is in none of the tables, such as a misspelt one.
  internal_error("unknown predefined attribute name");
}

// The entries keep the names as views, so the names must outlive the list. The callers pass string
// literals, which last for the whole program.
std::vector<PredefinedAttribute> build(std::initializer_list<std::string_view> names) {
  std::vector<PredefinedAttribute> list;
  list.reserve(names.size());
  for (std::string_view name : names) list.push_back(PredefinedAttribute{name, designator_of(name)});
  return list;
}

}  // namespace

// The case numbers are positions in the variant's list of alternatives, so reordering that list
// means renumbering here and in to_string().
AttributeDesignator::Tag AttributeDesignator::tag() const {
  switch (value.index()) {
    case 0: return Tag::Type;
    case 1: return Tag::Range;
    case 2: return Tag::Ident;
    // A table is needed because Tag::Signal sits between RightOf and SimpleName. Adding a fixed
    // offset of 3 works up to RightOf (13 to 16), but would turn SimpleName (14) into 17, which is
    // Signal.
    case 3: return kPlainTags[static_cast<std::size_t>(std::get<PlainAttribute>(value))];
    default: return Tag::Signal;
  }
}

// A default-constructed designator holds the first alternative with value zero, so it prints as
// "subtype".
std::string AttributeDesignator::to_string() const {
  switch (value.index()) {
    case 0: return std::string(attribute_text(std::get<TypeAttribute>(value)));
    case 1: return std::string(attribute_text(std::get<RangeAttribute>(value)));
    case 2: return std::get<WithRef<Symbol>>(value).item.to_string();
    case 3: return std::string(attribute_text(std::get<PlainAttribute>(value)));
    default: return std::string(attribute_text(std::get<SignalAttribute>(value)));
  }
}

std::string_view attribute_text(TypeAttribute a) { return word(kTypeWords, a); }
std::string_view attribute_text(RangeAttribute a) { return word(kRangeWords, a); }
std::string_view attribute_text(SignalAttribute a) { return word(kSignalWords, a); }
std::string_view attribute_text(PlainAttribute a) { return word(kPlainWords, a); }

const std::vector<PredefinedAttribute>& predefined_attributes(VhdlStandard standard) {
  // The three lists are built together on the first call, whichever edition is asked for, and are
  // then shared by reference. Their order differs between editions: "length" is at 15 here, at 16
  // for 2008 and at 5 for 2019, so a position found in one list means nothing in another.
  static const std::vector<PredefinedAttribute> k1993 = build({
      "left", "right", "high", "low", "ascending", "image", "value", "pos", "val", "succ",
      "pred", "leftof", "rightof", "range", "reverse_range", "length", "delayed", "stable", "quiet", "transaction",
      "event", "active", "last_event", "last_active", "last_value", "driving", "driving_value", "simple_name",
      "instance_name", "path_name",
  });
  static const std::vector<PredefinedAttribute> k2008 = build({
      "left", "right", "high", "low", "ascending", "image", "value", "pos", "val", "succ",
      "pred", "leftof", "rightof", "subtype", "range", "reverse_range", "length", "element", "delayed", "stable",
      "quiet", "transaction", "event", "active", "last_event", "last_active", "last_value", "driving",
      "driving_value", "simple_name", "instance_name", "path_name",
  });
  static const std::vector<PredefinedAttribute> k2019 = build({
      "left", "right", "high", "low", "ascending", "length", "range", "reverse_range", "subtype", "image",
      "pos", "succ", "pred", "leftof", "rightof", "value", "val", "element", "delayed", "stable",
      "quiet", "transaction", "event", "active", "last_event", "last_active", "last_value", "driving",
      "driving_value", "simple_name", "instance_name", "path_name", "converse",
  });
  switch (standard) {
    case VhdlStandard::VHDL1993: return k1993;
    case VhdlStandard::VHDL2008: return k2008;
    case VhdlStandard::VHDL2019: return k2019;
  }
  internal_error("unknown VHDL standard");
}

}  // namespace zevrik

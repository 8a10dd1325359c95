/// @file designator.cpp
/// @brief Texts and hashing of designators.
#include "ast/designator.h"

#include "data/latin_1.h"

namespace zevrik {

namespace {

// Builds the display, message and debug texts of designators and feeds designators to a hasher.
// The texts and the hash branch on the variant number and then read the matching alternative, so
// the Variant enum and the alternatives of value must keep the same order. Character bytes are
// converted from Latin-1 to UTF-8 for display, and subprogram designators borrow the text of the
// plain designator they convert to.
std::string character_text(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  return latin1_to_utf8(std::string_view(&c, 1));
}

}  // namespace

std::string Designator::to_string() const {
  switch (variant()) {
    case Variant::Identifier: return std::get<Symbol>(value).to_string();
    case Variant::OperatorSymbol:
      return "\"" + std::string(operator_text(std::get<Operator>(value))) + "\"";
    case Variant::Character: return "'" + character_text(std::get<Character>(value).byte) + "'";
    case Variant::Anonymous: return "<anonymous " + std::to_string(std::get<Anonymous>(value).counter) + ">";
  }
  // A variant that holds no value has index npos, which the cast in variant() turns into 255; no
  // case matches and the text is empty.
  return {};
}

std::string Designator::describe() const {
  switch (variant()) {
    case Variant::Identifier: return "'" + std::get<Symbol>(value).to_string() + "'";
    case Variant::OperatorSymbol:
      return "operator \"" + std::string(operator_text(std::get<Operator>(value))) + "\"";
    case Variant::Character: return "'" + character_text(std::get<Character>(value).byte) + "'";
    case Variant::Anonymous: return "<anonymous>";
  }
  return {};
}

std::string Designator::debug() const {
  switch (variant()) {
    case Variant::Identifier: return "Identifier(" + std::get<Symbol>(value).debug() + ")";
    case Variant::OperatorSymbol:
      return "OperatorSymbol(" + std::string(operator_name(std::get<Operator>(value))) + ")";
    // The byte is printed as a number, so '0' gives Character(48).
    case Variant::Character: return "Character(" + std::to_string(std::get<Character>(value).byte) + ")";
    case Variant::Anonymous: return "Anonymous(" + std::to_string(std::get<Anonymous>(value).counter) + ")";
  }
  return {};
}

void hash_append(FnvHasher& hasher, const Designator& designator) {
  // The variant number goes first so that equal payloads of different kinds, such as byte 5 and
  // counter 5, feed different input.
  hasher.write_variant(designator.value.index());
  switch (designator.variant()) {
    case Designator::Variant::Identifier: hash_append(hasher, std::get<Symbol>(designator.value)); break;
    case Designator::Variant::OperatorSymbol: hash_append(hasher, std::get<Operator>(designator.value)); break;
    case Designator::Variant::Character: hasher.write_byte(std::get<Designator::Character>(designator.value).byte); break;
    case Designator::Variant::Anonymous: hasher.write_u64(std::get<Designator::Anonymous>(designator.value).counter); break;
  }
}

Designator SubprogramDesignator::to_designator() const {
  if (const Symbol* symbol = as_identifier()) return Designator(*symbol);
  return Designator(std::get<Operator>(value));
}

std::string SubprogramDesignator::to_string() const { return to_designator().to_string(); }

}  // namespace zevrik

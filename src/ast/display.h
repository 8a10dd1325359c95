/// @file display.h
/// @brief The VHDL text of names, expressions, subtype indications, signatures and small vocabularies.
///
/// The text is regenerated, not the source as written: spacing, keyword case and
/// parentheses follow fixed rules (operators get the parentheses their precedence needs).
/// Every printer appends to a string; `to_vhdl` returns the text of one node.
#pragma once

#include <string>
#include <string_view>

#include "ast/declarations.h"
#include "ast/designator.h"
#include "ast/expression.h"
#include "syntax/tokens/attribute_designator.h"
#include "syntax/tokens/operator.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

/// Words of the small vocabularies, lower case.
std::string_view vhdl_word(Direction direction);
std::string_view vhdl_word(Mode mode);
std::string_view vhdl_word(ObjectClass object_class);
std::string_view vhdl_word(ExternalObjectClass object_class);
std::string_view vhdl_word(EntityClass entity_class);
std::string_view vhdl_word(SignalKind signal_kind);
std::string_view vhdl_word(BaseSpecifier base);

// Vocabularies and designators.
void display(std::string& out, Operator op);
void display(std::string& out, Direction direction);
void display(std::string& out, Mode mode);
void display(std::string& out, ObjectClass object_class);
void display(std::string& out, ExternalObjectClass object_class);
void display(std::string& out, EntityClass entity_class);
void display(std::string& out, BaseSpecifier base);
void display(std::string& out, TypeAttribute attribute);
void display(std::string& out, RangeAttribute attribute);
void display(std::string& out, SignalAttribute attribute);
void display(std::string& out, const AttributeDesignator& designator);
void display(std::string& out, const Designator& designator);
void display(std::string& out, const SubprogramDesignator& designator);
void display(std::string& out, const Symbol& symbol);

// Literals.
void display(std::string& out, const AbstractLiteral& literal);
void display(std::string& out, const BitString& bits);
void display(std::string& out, const PhysicalLiteral& literal);
void display(std::string& out, const Literal& literal);

// Names, expressions and what they hold.
void display(std::string& out, const Name& name);
void display(std::string& out, const Expression& expr);
void display(std::string& out, const AttributeName& name);
void display(std::string& out, const CallOrIndexed& call);
void display(std::string& out, const ExternalName& name);
void display(std::string& out, const ExternalPath& path);
void display(std::string& out, const AssociationElement& element);
void display(std::string& out, const ActualPart& actual);
void display(std::string& out, const ElementAssociation& element);
void display(std::string& out, const Choice& choice);
void display(std::string& out, const QualifiedExpression& qualified);
void display(std::string& out, const Allocator& allocator);

// Ranges, constraints and subtype indications.
void display(std::string& out, const RangeConstraint& range);
void display(std::string& out, const RangeExpression& range);
void display(std::string& out, const DiscreteRange& range);
void display(std::string& out, const SubtypeConstraint& constraint);
void display(std::string& out, const ResolutionIndication& resolution);
void display(std::string& out, const SubtypeIndication& subtype);
void display(std::string& out, const TypeMarkSignature& signature);

/// A wrapped node prints as the node it wraps.
template <typename T>
void display(std::string& out, const WithTokenSpan<T>& node) {
  display(out, node.item);
}
template <typename T>
void display(std::string& out, const WithToken<T>& node) {
  display(out, node.item);
}
template <typename T>
void display(std::string& out, const WithRef<T>& node) {
  display(out, node.item);
}
template <typename T>
void display(std::string& out, const WithDecl<T>& node) {
  display(out, node.tree);
}

/// The VHDL text of one node.
template <typename T>
std::string to_vhdl(const T& node) {
  std::string out;
  display(out, node);
  return out;
}

}  // namespace zevrik

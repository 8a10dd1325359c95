/// @file display.cpp
/// @brief The VHDL text of names, expressions and their parts.
#include "ast/display.h"

#include <array>
#include <charconv>
#include <vector>

#include "data/internal_error.h"
#include "data/latin_1.h"

namespace zevrik {

namespace {

// Appends the VHDL text of syntax tree nodes to a caller's string: words, literals, names,
// expressions, ranges and subtype indications. The display overloads call one another down the
// tree, with a node adding its own punctuation and leaving the rest to its children. Brackets
// appear where the tree has a bracket node or where operator precedence would otherwise change the
// grouping. Operator chains and name prefixes are collected in a vector and printed from the
// inside out, while other nesting recurses. Vocabulary words come from tables indexed by
// enumerator.
template <std::size_t N, typename E>
std::string_view word_of(const std::array<std::string_view, N>& words, E value) {
  const auto index = static_cast<std::size_t>(value);
  // A negative value becomes a huge index in the cast above, so this one comparison covers both
  // ends of the table.
  check(index < N, "vocabulary value out of range");
  return words[index];
}

// Stored bytes are Latin-1 while the output is UTF-8, so one byte can become two: 0xE9 is written
// as 0xC3 0xA9.
void append_latin1(std::string& out, std::string_view bytes) { out += latin1_to_utf8(bytes); }

void append_character(std::string& out, std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  append_latin1(out, std::string_view(&c, 1));
}

// Separators go only between items: three items get two, and an empty list adds nothing. Callers
// that want other text for an empty list must test for it first.
template <typename T>
void display_list(std::string& out, const std::vector<T>& items, std::string_view separator) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    display(out, items[i]);
  }
}

const Expression& child(const std::unique_ptr<WithTokenSpan<Expression>>& expr) {
  check(expr != nullptr, "expression node without its operand");
  return expr->item;
}

// A higher number binds tighter. The lookup has no value for an operator without a binary form, so
// the check comes before the dereference.
std::uint8_t binary_prec_of(const BinaryExpression& binary) {
  const auto prec = binary_precedence(binary.op.item.item);
  check(prec.has_value(), "binary expression with an operator that is not binary");
  return *prec;
}

std::uint8_t unary_prec_of(const UnaryExpression& unary) {
  const auto prec = unary_precedence(unary.op.item.item);
  check(prec.has_value(), "unary expression with an operator that is not unary");
  return *prec;
}

void display_parenthesized(std::string& out, const Expression& expr) {
  out += '(';
  display(out, expr);
  out += ')';
}

// The left operand is bracketed when it binds looser than the operator; equal precedence
// groups to the left and prints bare.
void display_left_operand(std::string& out, const BinaryExpression& binary) {
  const Expression& left = child(binary.left);
  const std::uint8_t prec = binary_prec_of(binary);
  // (a + b) * c needs its brackets since + binds looser than *, while a - b - c needs none. A
  // unary operand is compared in the same way. A bracket node from the source is neither binary
  // nor unary, so it reaches the last branch and gets no second pair.
  if (const BinaryExpression* inner = left.as_binary(); inner && binary_prec_of(*inner) < prec) {
    display_parenthesized(out, left);
  } else if (const UnaryExpression* unary = left.as_unary(); unary && unary_prec_of(*unary) < prec) {
    display_parenthesized(out, left);
  } else {
    display(out, left);
  }
}

// The right operand keeps its brackets at equal precedence: a - (b - c).
void display_right_operand(std::string& out, const BinaryExpression& binary) {
  const Expression& right = child(binary.right);
  // Equal precedence counts here because bare text groups to the left: 9 - (5 - 2) is 6, but 9 - 5
  // - 2 is 2. A tighter operand, such as b * c in a + b * c, stays bare.
  if (const BinaryExpression* inner = right.as_binary(); inner && binary_prec_of(*inner) <= binary_prec_of(binary)) {
    display_parenthesized(out, right);
  } else {
    display(out, right);
  }
}

// Parsers build operator chains left-deep and as long as the source makes them, so the left
// spine is printed by a loop rather than by recursion.
void display_binary(std::string& out, const BinaryExpression& top) {
  std::vector<const BinaryExpression*> spine;
  const BinaryExpression* node = &top;
  for (;;) {
    spine.push_back(node);
    const BinaryExpression* left = child(node->left).as_binary();
    // The walk stops at a left operand that is not binary or that binds looser. The looser one
    // needs brackets, which display_left_operand adds, so it must not join the spine.
    if (left == nullptr || binary_prec_of(*left) < binary_prec_of(*node)) break;
    node = left;
  }
  display_left_operand(out, *spine.back());
  // For a - b - c the spine holds the outer node, then the inner one. The call above prints a;
  // this loop runs from the inner node outwards and adds - b, then - c.
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
    out += ' ';
    out += operator_text((*it)->op.item.item);
    out += ' ';
    display_right_operand(out, **it);
  }
}

void display_unary(std::string& out, const UnaryExpression& unary) {
  const Operator op = unary.op.item.item;
  const std::uint8_t prec = unary_prec_of(unary);
  out += operator_text(op);
  // Word operators need the space to stay apart from the operand, as in not a; signs attach
  // directly, as in -a.
  if (op != Operator::Minus && op != Operator::Plus) out += ' ';
  const Expression& operand = child(unary.operand);
  if (operand.as_binary() != nullptr) {
    display_parenthesized(out, operand);
  } else if (const UnaryExpression* inner = operand.as_unary(); inner && unary_prec_of(*inner) == prec) {
    // The brackets in -(-a) are needed: two adjacent minus signs would start a VHDL comment and
    // swallow the rest of the line.
    display_parenthesized(out, operand);
  } else {
    display(out, operand);
  }
}

void display_aggregate(std::string& out, const Aggregate& aggregate) {
  // An aggregate without elements adds nothing, not even a pair of brackets.
  if (aggregate.empty()) return;
  out += '(';
  display_list(out, aggregate, ", ");
  out += ')';
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Vocabularies

std::string_view vhdl_word(Direction direction) {
  // Entry i must be the word of the enumerator with value i, here and in the tables below, so
  // adding or moving an enumerator means changing its table too. The returned view points to a
  // string literal and stays valid for the whole run.
  static constexpr std::array<std::string_view, 2> kWords = {"to", "downto"};
  return word_of(kWords, direction);
}

std::string_view vhdl_word(Mode mode) {
  static constexpr std::array<std::string_view, 5> kWords = {"in", "out", "inout", "buffer", "linkage"};
  return word_of(kWords, mode);
}

std::string_view vhdl_word(ObjectClass object_class) {
  static constexpr std::array<std::string_view, 4> kWords = {"signal", "constant", "variable", "shared variable"};
  return word_of(kWords, object_class);
}

std::string_view vhdl_word(ExternalObjectClass object_class) {
  // The order differs from the ObjectClass table: index 0 is constant here and signal there, so
  // the two cannot share one table.
  static constexpr std::array<std::string_view, 3> kWords = {"constant", "signal", "variable"};
  return word_of(kWords, object_class);
}

std::string_view vhdl_word(EntityClass entity_class) {
  static constexpr std::array<std::string_view, 17> kWords = {
      "entity",   "architecture", "configuration", "procedure", "function", "package", "type",  "subtype", "constant",
      "signal",   "variable",     "component",     "label",     "literal",  "units",   "file",  "group",
  };
  return word_of(kWords, entity_class);
}

std::string_view vhdl_word(SignalKind signal_kind) {
  static constexpr std::array<std::string_view, 2> kWords = {"register", "bus"};
  return word_of(kWords, signal_kind);
}

std::string_view vhdl_word(BaseSpecifier base) {
  static constexpr std::array<std::string_view, 10> kWords = {"b", "o", "x", "ub", "uo", "ux", "sb", "so", "sx", "d"};
  return word_of(kWords, base);
}

void display(std::string& out, Operator op) { out += operator_text(op); }
void display(std::string& out, Direction direction) { out += vhdl_word(direction); }
void display(std::string& out, Mode mode) { out += vhdl_word(mode); }
void display(std::string& out, ObjectClass object_class) { out += vhdl_word(object_class); }
void display(std::string& out, ExternalObjectClass object_class) { out += vhdl_word(object_class); }
void display(std::string& out, EntityClass entity_class) { out += vhdl_word(entity_class); }
void display(std::string& out, BaseSpecifier base) { out += vhdl_word(base); }
void display(std::string& out, TypeAttribute attribute) { out += attribute_text(attribute); }
void display(std::string& out, RangeAttribute attribute) { out += attribute_text(attribute); }
void display(std::string& out, SignalAttribute attribute) { out += attribute_text(attribute); }
void display(std::string& out, const AttributeDesignator& designator) { out += designator.to_string(); }
void display(std::string& out, const Designator& designator) { out += designator.to_string(); }
void display(std::string& out, const SubprogramDesignator& designator) { out += designator.to_string(); }
void display(std::string& out, const Symbol& symbol) { out += symbol.to_string(); }

// ---------------------------------------------------------------------------------------
// Literals

void display(std::string& out, const AbstractLiteral& literal) {
  if (const auto* integer = std::get_if<AbstractLiteral::Integer>(&literal.number)) {
    out += std::to_string(integer->value);
    return;
  }
  // Fixed notation with the fewest digits that read back as the same double; a whole
  // value has no fractional part (2.0 prints 2).
  std::array<char, 400> buffer{};
  const double value = std::get<AbstractLiteral::Real>(literal.number).value;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  // Fixed notation can be long: the largest double has 309 digits and the smallest positive one
  // takes 326 characters, so 400 leaves room.
  check(result.ec == std::errc(), "real literal does not fit the print buffer");
  out.append(buffer.data(), result.ptr);
}

// The length is optional and the digits are printed as stored, not expanded: length 8, base x and
// value 1F give 8x"1F", and without the length x"1F".
void display(std::string& out, const BitString& bits) {
  if (bits.length) out += std::to_string(*bits.length);
  out += vhdl_word(bits.base);
  out += '"';
  append_latin1(out, bits.value.bytes());
  out += '"';
}

void display(std::string& out, const PhysicalLiteral& literal) {
  display(out, literal.value);
  out += ' ';
  display(out, literal.unit.item.item);
}

void display(std::string& out, const Literal& literal) {
  // The case numbers are positions in the variant, so reordering its alternatives means
  // renumbering here. The null literal has no number of its own and falls to the default.
  switch (literal.value.index()) {
    case 0:
      out += '"';
      append_latin1(out, std::get<Latin1String>(literal.value).bytes());
      out += '"';
      return;
    case 1: display(out, *literal.as_bit_string()); return;
    case 2:
      out += '\'';
      append_character(out, std::get<Literal::Character>(literal.value).byte);
      out += '\'';
      return;
    case 3: display(out, std::get<AbstractLiteral>(literal.value)); return;
    case 4: display(out, *literal.as_physical()); return;
    default: out += "null"; return;
  }
}

// ---------------------------------------------------------------------------------------
// Names

namespace {

// The positioned prefix of a name that has one, else null.
const WithTokenSpan<Name>* prefix_of(const Name& name) {
  // Cases 1 to 5 are the forms with a prefix, and display_name_suffix must use the same numbers.
  // Null marks the innermost part, a designator or an external name, and ends the walk in display.
  switch (name.value.index()) {
    case 1: return &name.as_selected()->prefix;
    case 2: return std::get<SelectedAllName>(name.value).prefix.get();
    case 3: return std::get<SliceName>(name.value).prefix.get();
    case 4: return &name.as_attribute()->name;
    case 5: return &name.as_call()->name;
    default: return nullptr;
  }
}

void display_attribute_suffix(std::string& out, const AttributeName& name) {
  // The signature stands between the prefix and the apostrophe, and the optional expression comes
  // last: f[bit return bit]'a(1).
  if (name.signature) display(out, *name.signature);
  out += '\'';
  display(out, name.attr.item);
  if (name.expr) {
    out += '(';
    display(out, *name.expr);
    out += ')';
  }
}

void display_call_suffix(std::string& out, const CallOrIndexed& call) {
  // VHDL has no empty parameter list, so a call without parameters prints as the bare name.
  if (call.parameters.items.empty()) return;
  out += '(';
  display_list(out, call.parameters.items, ", ");
  out += ')';
}

// What a name prints after its prefix.
void display_name_suffix(std::string& out, const Name& name) {
  switch (name.value.index()) {
    case 1:
      out += '.';
      display(out, name.as_selected()->suffix.item.item);
      return;
    case 2: out += ".all"; return;
    case 3:
      out += '(';
      display(out, *std::get<SliceName>(name.value).range);
      out += ')';
      return;
    case 4: display_attribute_suffix(out, *name.as_attribute()); return;
    case 5: display_call_suffix(out, *name.as_call()); return;
    default: return;
  }
}

}  // namespace

// Names nest through their prefixes as deep as the source writes them (a.b.c..., a(1)(2)...),
// so the prefixes are printed by a loop, innermost first, rather than by recursion.
void display(std::string& out, const Name& name) {
  std::vector<const Name*> spine;
  const Name* innermost = &name;
  // For a.b(1) the spine holds the whole call, then a.b, and the walk ends at a. The text is a,
  // then .b and (1), as the last loop runs backwards over the spine.
  while (const WithTokenSpan<Name>* prefix = prefix_of(*innermost)) {
    spine.push_back(innermost);
    innermost = &prefix->item;
  }
  if (const auto* designator = innermost->as_designator()) {
    display(out, designator->item);
  } else {
    display(out, *innermost->as_external());
  }
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) display_name_suffix(out, **it);
}

void display(std::string& out, const AttributeName& name) {
  display(out, name.name);
  display_attribute_suffix(out, name);
}

void display(std::string& out, const CallOrIndexed& call) {
  display(out, call.name);
  display_call_suffix(out, call);
}

// A package path starts with @ and an absolute one with a dot. A relative path gets one ^. per
// level up, so up_levels 2 with a.b gives ^.^.a.b, and 0 gives a.b.
void display(std::string& out, const ExternalPath& path) {
  if (const auto* package = std::get_if<ExternalPath::Package>(&path.value)) {
    out += '@';
    display(out, package->name);
  } else if (const auto* absolute = std::get_if<ExternalPath::Absolute>(&path.value)) {
    out += '.';
    display(out, absolute->name);
  } else {
    const auto& relative = std::get<ExternalPath::Relative>(path.value);
    for (std::uint32_t i = 0; i < relative.up_levels; ++i) out += "^.";
    display(out, relative.name);
  }
}

void display(std::string& out, const ExternalName& name) {
  out += "<< ";
  out += vhdl_word(name.class_);
  out += ' ';
  display(out, name.path);
  out += " : ";
  display(out, name.subtype);
  out += " >>";
}

void display(std::string& out, const AssociationElement& element) {
  if (element.formal) {
    display(out, *element.formal);
    out += " => ";
  }
  display(out, element.actual);
}

void display(std::string& out, const ActualPart& actual) {
  if (actual.is_inertial()) out += "inertial ";
  if (const Expression* expr = actual.as_expression()) {
    display(out, *expr);
  } else {
    out += "open";
  }
}

// ---------------------------------------------------------------------------------------
// Expressions

void display(std::string& out, const Expression& expr) {
  // The case numbers follow the order of the alternatives in Expression. The default is the
  // bracket node, which prints its brackets whatever the precedence inside.
  switch (expr.value.index()) {
    case 0: display_binary(out, std::get<BinaryExpression>(expr.value)); return;
    case 1: display_unary(out, std::get<UnaryExpression>(expr.value)); return;
    case 2: display_aggregate(out, std::get<Aggregate>(expr.value)); return;
    case 3: display(out, *expr.as_qualified()); return;
    case 4: display(out, *expr.as_name()); return;
    case 5: display(out, std::get<Literal>(expr.value)); return;
    case 6:
      // The word new is written here, so displaying an Allocator by itself leaves it out.
      out += "new ";
      display(out, *std::get<std::unique_ptr<WithTokenSpan<Allocator>>>(expr.value));
      return;
    default: display_parenthesized(out, child(std::get<ParenthesizedExpression>(expr.value).expr)); return;
  }
}

void display(std::string& out, const ElementAssociation& element) {
  if (const auto* named = element.as_named()) {
    display_list(out, named->choices, " | ");
    out += " => ";
    display(out, named->expr);
  } else {
    display(out, *element.as_positional());
  }
}

void display(std::string& out, const Choice& choice) {
  if (const auto* expr = std::get_if<Expression>(&choice.value)) {
    display(out, *expr);
  } else if (const auto* range = std::get_if<DiscreteRange>(&choice.value)) {
    display(out, *range);
  } else {
    out += "others";
  }
}

// No brackets are added here: an aggregate or bracket node in expr brings its own, so t'(a, b) has
// one pair.
void display(std::string& out, const QualifiedExpression& qualified) {
  display(out, qualified.type_mark);
  out += '\'';
  display(out, qualified.expr);
}

void display(std::string& out, const Allocator& allocator) {
  if (const auto* qualified = std::get_if<QualifiedExpression>(&allocator.value)) {
    display(out, *qualified);
  } else {
    display(out, std::get<SubtypeIndication>(allocator.value));
  }
}

// ---------------------------------------------------------------------------------------
// Ranges, constraints and subtype indications

void display(std::string& out, const RangeConstraint& range) {
  display(out, child(range.left_expr));
  out += ' ';
  out += vhdl_word(range.direction);
  out += ' ';
  display(out, child(range.right_expr));
}

void display(std::string& out, const RangeExpression& range) {
  if (const RangeConstraint* constraint = range.as_range()) {
    display(out, *constraint);
  } else {
    display(out, *range.as_attribute());
  }
}

void display(std::string& out, const DiscreteRange& range) {
  if (const DiscreteSubtype* discrete = range.as_discrete()) {
    display(out, discrete->type_mark);
    if (discrete->range) {
      out += " range ";
      display(out, *discrete->range);
    }
  } else {
    display(out, *range.as_range());
  }
}

void display(std::string& out, const SubtypeConstraint& constraint) {
  if (const RangeExpression* range = constraint.as_range()) {
    // The leading space belongs to the constraint, since the display of a SubtypeIndication puts
    // none after the type mark: integer range 0 to 7, but bit_vector(7 downto 0) with the bracket
    // attached.
    out += " range ";
    display(out, *range);
  } else if (const auto* array = constraint.as_array()) {
    out += '(';
    if (array->ranges.empty()) {
      out += "open";
    } else {
      display_list(out, array->ranges, ", ");
    }
    out += ')';
    // The element constraint follows directly, and recursion handles arrays of arrays: (0 to 3)(7
    // downto 0).
    if (array->element_constraint) display(out, *array->element_constraint);
  } else {
    const auto& record = *constraint.as_record();
    out += '(';
    for (std::size_t i = 0; i < record.elements.size(); ++i) {
      if (i > 0) out += ", ";
      display(out, record.elements[i].ident.item);
      if (record.elements[i].constraint) display(out, *record.elements[i].constraint);
    }
    out += ')';
  }
}

void display(std::string& out, const ResolutionIndication& resolution) {
  if (const auto* function = get_node_if<ResolutionIndication::FunctionName>(&resolution.value)) {
    display(out, function->name);
  } else if (const auto* element = get_node_if<ResolutionIndication::ArrayElement>(&resolution.value)) {
    out += '(';
    // Each array level adds a pair of brackets: a function f for the elements prints (f), and the
    // same indication nested once more prints ((f)). The name is read only when nothing is nested.
    if (element->nested) {
      display(out, *element->nested);
    } else {
      display(out, element->name);
    }
    out += ')';
  } else if (const auto* record = get_node_if<ResolutionIndication::Record>(&resolution.value)) {
    if (record->elements.empty()) return;
    out += '(';
    for (std::size_t i = 0; i < record->elements.size(); ++i) {
      if (i > 0) out += ", ";
      const RecordElementResolution& e = record->elements[i];
      display(out, e.ident.item);
      out += ' ';
      if (e.resolution) display(out, *e.resolution);
    }
    out += ')';
  }
}

void display(std::string& out, const SubtypeIndication& subtype) {
  // The test keeps out a stray leading space: with a resolution function f the text is f bit,
  // without one it is bit.
  if (!subtype.resolution.is_unresolved()) {
    display(out, subtype.resolution);
    out += ' ';
  }
  display(out, subtype.type_mark);
  if (subtype.constraint) display(out, *subtype.constraint);
}

void display(std::string& out, const TypeMarkSignature& signature) {
  out += '[';
  display_list(out, signature.type_marks(), ", ");
  if (const WithTokenSpan<Name>* return_mark = signature.return_mark()) {
    // Without type marks, return follows the bracket directly and needs no space: [return bit]
    // against [bit, bit return boolean]. With neither type marks nor a return mark the text is [].
    out += signature.type_marks().empty() ? "return " : " return ";
    display(out, *return_mark);
  }
  out += ']';
}

}  // namespace zevrik

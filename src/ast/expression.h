/// @file expression.h
/// @brief Names and expressions with everything inside them: literals, aggregates, ranges, subtypes.
///
/// Names hold expressions and expressions hold names, so the family is declared together.
/// Every node is owned data; recursive children sit behind `std::unique_ptr`. The variant
/// orders are fixed: the printer and the walks dispatch on them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ast/boxed.h"
#include "ast/designator.h"
#include "ast/separated_list.h"
#include "data/entity_id.h"
#include "data/latin_1.h"
#include "data/symbol.h"
#include "syntax/tokens/attribute_designator.h"
#include "syntax/tokens/operator.h"
#include "syntax/tokens/token.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

struct Name;
struct Expression;
struct AttributeName;
struct CallOrIndexed;
struct ExternalName;
struct DiscreteRange;
struct QualifiedExpression;
struct Allocator;
struct ElementAssociation;

// ---------------------------------------------------------------------------------------
// Literals

/// A number with a unit (10 ns); the unit resolves to the unit's entity.
struct PhysicalLiteral {
  AbstractLiteral value;
  WithRef<Ident> unit;
};

/// A literal. Variants in order: String, BitString, Character, AbstractLiteral, Physical, Null.
/// The two large variants are boxed so that an expression stays small.
struct Literal {
  struct Character {
    std::uint8_t byte = 0;
  };
  struct Null {};

  std::variant<Latin1String, std::unique_ptr<BitString>, Character, AbstractLiteral,
               std::unique_ptr<PhysicalLiteral>, Null>
      value;

  Literal() = default;
  Literal(Latin1String string) : value(std::move(string)) {}
  Literal(BitString bits) : value(std::make_unique<BitString>(std::move(bits))) {}
  Literal(Character c) : value(c) {}
  Literal(AbstractLiteral number) : value(number) {}
  Literal(PhysicalLiteral physical) : value(std::make_unique<PhysicalLiteral>(std::move(physical))) {}
  Literal(Null n) : value(n) {}

  static Literal string(Latin1String text) { return Literal(std::move(text)); }
  static Literal character(std::uint8_t byte) { return Literal(Character{byte}); }
  static Literal integer(std::uint64_t v) { return Literal(AbstractLiteral::integer(v)); }
  static Literal real(double v) { return Literal(AbstractLiteral::real(v)); }
  static Literal null() { return Literal(Null{}); }

  const Latin1String* as_string() const { return std::get_if<Latin1String>(&value); }
  const BitString* as_bit_string() const {
    const auto* p = std::get_if<std::unique_ptr<BitString>>(&value);
    return p ? p->get() : nullptr;
  }
  const AbstractLiteral* as_abstract() const { return std::get_if<AbstractLiteral>(&value); }
  const PhysicalLiteral* as_physical() const {
    const auto* p = std::get_if<std::unique_ptr<PhysicalLiteral>>(&value);
    return p ? p->get() : nullptr;
  }
  PhysicalLiteral* as_physical() {
    auto* p = std::get_if<std::unique_ptr<PhysicalLiteral>>(&value);
    return p ? p->get() : nullptr;
  }
};

// ---------------------------------------------------------------------------------------
// Names

struct SelectedName;

/// prefix.all
struct SelectedAllName {
  std::unique_ptr<WithTokenSpan<Name>> prefix;
};

/// prefix(discrete range)
struct SliceName {
  std::unique_ptr<WithTokenSpan<Name>> prefix;
  std::unique_ptr<DiscreteRange> range;
};

/// A name. Variants in order: Designator (a simple name, an operator symbol or a character
/// literal used as a name), Selected, SelectedAll, Slice, Attribute, CallOrIndexed, External.
/// Destroying a name recurses through a few levels of the tree only, never once per level of
/// a deep one. A selected name is boxed whole, prefix and suffix in one allocation, so that a
/// name is no larger than a simple name and fits inline in an expression.
struct Name {
  using Variant = std::variant<WithRef<Designator>, std::unique_ptr<SelectedName>, SelectedAllName, SliceName,
                               std::unique_ptr<AttributeName>, std::unique_ptr<CallOrIndexed>,
                               std::unique_ptr<ExternalName>>;
  // In a union, so that the destructor alone decides what runs at a node's end: a node that
  // owns nothing (a leaf, a moved-from husk, a node whose children are gone) ends without
  // the variant's own dispatch, which nearly every name destroyed would otherwise pay.
  union {
    Variant value;
  };

  /// A simple name of an empty symbol, to be filled in.
  Name() : value(WithRef<Designator>{Designator(Symbol()), Reference()}) {}
  template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, Name> && std::is_constructible_v<Variant, T &&>)
  Name(T&& alternative) : value(std::forward<T>(alternative)) {}
  /// A simple name, operator symbol or character name with an empty reference.
  Name(Designator designator) : value(WithRef<Designator>{std::move(designator), Reference()}) {}
  Name(Symbol symbol) : Name(Designator(std::move(symbol))) {}

  // Nodes defined further down are taken by factories, not constructors: a constructor
  // parameter of an incomplete type would break the copyability checks of the variants.
  /// An attribute name.
  static Name attribute(AttributeName attribute);
  /// A call or indexed name.
  static Name call(CallOrIndexed call);
  /// An external name.
  static Name external(ExternalName external);

  Name(Name&& other) noexcept;
  Name& operator=(Name&& other) noexcept;
  ~Name();

  /// prefix.suffix with an empty suffix reference.
  static Name selected(WithTokenSpan<Name> prefix, WithToken<Designator> suffix);
  /// prefix.all
  static Name selected_all(WithTokenSpan<Name> prefix);
  /// prefix(range)
  static Name slice(WithTokenSpan<Name> prefix, DiscreteRange range);

  /// The designator of a simple name, else null.
  const WithRef<Designator>* as_designator() const { return std::get_if<WithRef<Designator>>(&value); }
  WithRef<Designator>* as_designator() { return std::get_if<WithRef<Designator>>(&value); }
  const SelectedName* as_selected() const;
  SelectedName* as_selected();
  const SelectedAllName* as_selected_all() const { return std::get_if<SelectedAllName>(&value); }
  const SliceName* as_slice() const { return std::get_if<SliceName>(&value); }
  const AttributeName* as_attribute() const;
  const CallOrIndexed* as_call() const;
  CallOrIndexed* as_call();
  const ExternalName* as_external() const;

  /// The entity of the designator that ends the name: a simple name's own, a selected
  /// name's suffix's, through slices and calls to their prefix; none for .all, attribute
  /// and external names and for an empty slot.
  std::optional<EntityId> suffix_reference() const;

 private:
  friend struct Expression;
  /// Whether the node owns anything: a box, a child, memory.
  bool has_children() const;
  /// Frees everything the node owns and leaves it of its kind, owning nothing.
  void destroy_children();
  /// The boxes and children of the node freed, each through its own destructor.
  void release_children();
};

/// prefix.suffix; the suffix is the designator after the dot, with its token and reference.
struct SelectedName {
  WithTokenSpan<Name> prefix;
  WithToken<WithRef<Designator>> suffix;
};

// ---------------------------------------------------------------------------------------
// Expressions

/// The element associations of an aggregate, in source order.
using Aggregate = std::vector<WithTokenSpan<ElementAssociation>>;

/// An operator occurrence: the operator, its token, and the operator function analysis chose.
using OperatorRef = WithToken<WithRef<Operator>>;

/// left op right
struct BinaryExpression {
  OperatorRef op;
  std::unique_ptr<WithTokenSpan<Expression>> left;
  std::unique_ptr<WithTokenSpan<Expression>> right;
};

/// op operand
struct UnaryExpression {
  OperatorRef op;
  std::unique_ptr<WithTokenSpan<Expression>> operand;
};

/// (expression): the parentheses of the source stay a node of their own.
struct ParenthesizedExpression {
  std::unique_ptr<WithTokenSpan<Expression>> expr;
};

/// An expression. Variants in order: Binary, Unary, Aggregate, Qualified, Name, Literal,
/// New, Parenthesized. Destroying an expression recurses through a few levels of the tree
/// only, never once per level of a deep one, so a left-deep operator chain of any length is
/// destroyed with a small stack. A name, the most common operand, sits inline: it is no
/// larger than the other alternatives.
struct Expression {
  using Variant = std::variant<BinaryExpression, UnaryExpression, Aggregate, std::unique_ptr<QualifiedExpression>,
                               Name, Literal, std::unique_ptr<WithTokenSpan<Allocator>>,
                               ParenthesizedExpression>;
  // In a union for the reason given at `Name`.
  union {
    Variant value;
  };

  /// The literal null, to be filled in.
  Expression();
  template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, Expression> && std::is_constructible_v<Variant, T &&>)
  Expression(T&& alternative) : value(std::forward<T>(alternative)) {}
  /// A name used as an expression, moved straight into place.
  Expression(Name&& name);
  /// type_mark'(expr)
  static Expression qualified(QualifiedExpression qualified);
  /// new allocator
  static Expression allocator(WithTokenSpan<Allocator> allocator);

  Expression(Expression&& other) noexcept;
  Expression& operator=(Expression&& other) noexcept;
  ~Expression();

  /// left op right, with an empty operator reference.
  static Expression binary(WithToken<Operator> op, WithTokenSpan<Expression> left, WithTokenSpan<Expression> right);
  /// op operand, with an empty operator reference.
  static Expression unary(WithToken<Operator> op, WithTokenSpan<Expression> operand);
  /// (inner)
  static Expression parenthesized(WithTokenSpan<Expression> inner);

  const BinaryExpression* as_binary() const;
  const UnaryExpression* as_unary() const;
  const Aggregate* as_aggregate() const;
  const Literal* as_literal() const;
  /// The name of a name expression, else null.
  const Name* as_name() const;
  Name* as_name();
  const QualifiedExpression* as_qualified() const;

  /// Puts `T` in the slot, built from `args`. A slot still the null literal it was made as
  /// holds nothing to destroy, so the new node is built over it without the variant's
  /// destructor dispatch, which the parser would otherwise pay for nearly every operand.
  template <typename T, typename... Args>
  T& emplace(Args&&... args);

 private:
  /// Whether the node owns anything: a box, a child, memory.
  bool has_children() const;
  /// Frees everything the node owns and leaves it of its kind, owning nothing.
  void destroy_children();
  /// The boxes and children of the node freed, each through its own destructor.
  void release_children();
};

// ---------------------------------------------------------------------------------------
// Ranges

/// to or downto.
enum class Direction : std::uint8_t { Ascending, Descending };

/// left to right, left downto right.
struct RangeConstraint {
  Direction direction = Direction::Ascending;
  std::unique_ptr<WithTokenSpan<Expression>> left_expr;
  std::unique_ptr<WithTokenSpan<Expression>> right_expr;

  static RangeConstraint create(Direction direction, WithTokenSpan<Expression> left, WithTokenSpan<Expression> right);
};

/// A range in the tree: a simple range (Range) or a range attribute name such as a'range
/// (Attribute), in this order.
struct RangeExpression {
  std::variant<RangeConstraint, std::unique_ptr<AttributeName>> value;

  RangeExpression() = default;
  RangeExpression(RangeConstraint&& range) : value(std::move(range)) {}
  RangeExpression(std::unique_ptr<AttributeName> attribute) : value(std::move(attribute)) {}
  /// A range attribute name such as a'range.
  static RangeExpression attribute(AttributeName attribute);

  const RangeConstraint* as_range() const { return std::get_if<RangeConstraint>(&value); }
  const AttributeName* as_attribute() const {
    const auto* p = std::get_if<std::unique_ptr<AttributeName>>(&value);
    return p ? p->get() : nullptr;
  }
};

/// A type mark alone, or a type mark followed by range and a range.
struct DiscreteSubtype {
  WithTokenSpan<Name> type_mark;
  std::optional<RangeExpression> range;
};

/// A discrete range: Discrete (a type mark with an optional range) or Range, in this order.
struct DiscreteRange {
  std::variant<DiscreteSubtype, RangeExpression> value;

  DiscreteRange() = default;
  // Taken as rvalues: a node passed by value would move once more on its way in.
  DiscreteRange(DiscreteSubtype&& discrete) : value(std::move(discrete)) {}
  DiscreteRange(RangeExpression&& range) : value(std::move(range)) {}
  DiscreteRange(RangeConstraint&& range) : value(std::in_place_type<RangeExpression>, std::move(range)) {}

  const DiscreteSubtype* as_discrete() const { return std::get_if<DiscreteSubtype>(&value); }
  const RangeExpression* as_range() const { return std::get_if<RangeExpression>(&value); }
};

// ---------------------------------------------------------------------------------------
// Aggregates, choices and association lists

/// A choice: an expression, a discrete range or others, in this order.
struct Choice {
  struct Others {};
  std::variant<Expression, DiscreteRange, Others> value;

  Choice() = default;
  Choice(Expression&& expr);
  Choice(DiscreteRange range);
  Choice(Others others);
  static Choice others() { return Choice(Others{}); }

  bool is_others() const { return std::holds_alternative<Others>(value); }
};

/// An element of an aggregate: Positional (an expression) or Named (choices => expression).
struct ElementAssociation {
  struct Named {
    std::vector<WithTokenSpan<Choice>> choices;
    WithTokenSpan<Expression> expr;
  };
  std::variant<WithTokenSpan<Expression>, Named> value;

  ElementAssociation() = default;
  ElementAssociation(WithTokenSpan<Expression>&& positional);
  ElementAssociation(Named named);

  const WithTokenSpan<Expression>* as_positional() const { return std::get_if<WithTokenSpan<Expression>>(&value); }
  const Named* as_named() const { return std::get_if<Named>(&value); }
};

/// The actual of an association: an expression or open, in this order.
struct ActualPart {
  struct Open {};
  /// inertial expression (a port's actual); the span is the expression's, the keyword the
  /// token before it. Boxed, so the rare form costs no room in every actual.
  struct Inertial {
    std::unique_ptr<Expression> expr;
  };
  std::variant<Expression, Open, Inertial> value;

  ActualPart() = default;
  ActualPart(Expression&& expr);
  ActualPart(Open open);
  static ActualPart open() { return ActualPart(Open{}); }
  static ActualPart inertial(Expression expr);

  bool is_open() const { return std::holds_alternative<Open>(value); }
  bool is_inertial() const { return std::holds_alternative<Inertial>(value); }
  /// The expression, also of an inertial actual; null for open.
  const Expression* as_expression() const {
    if (const auto* expr = std::get_if<Expression>(&value)) return expr;
    if (const auto* inertial = std::get_if<Inertial>(&value)) return inertial->expr.get();
    return nullptr;
  }
  Expression* as_expression() {
    return const_cast<Expression*>(static_cast<const ActualPart&>(*this).as_expression());
  }
};

/// [formal =>] actual
struct AssociationElement {
  // Boxed: most actuals of calls and indexes are positional.
  std::unique_ptr<WithTokenSpan<Name>> formal;
  WithTokenSpan<ActualPart> actual;
};

/// A function call, procedure call, indexed name or type conversion: the analysis decides.
/// A call written without parentheses has an empty parameter list.
struct CallOrIndexed {
  WithTokenSpan<Name> name;
  SeparatedList<AssociationElement> parameters;
};

/// A generic map or port map: the list, and the span from the keyword (generic or port) to
/// the closing parenthesis.
struct MapAspect {
  TokenSpan span;
  SeparatedList<AssociationElement> list;

  /// The token of generic or port.
  TokenId keyword_token() const { return span.start_token; }
  /// The token of the closing parenthesis.
  TokenId closing_token() const { return span.end_token; }
};

// ---------------------------------------------------------------------------------------
// Signatures and attribute names

/// A signature as written, [T1, T2 return R]: Function or Procedure, in this order.
struct TypeMarkSignature {
  struct Function {
    std::vector<WithTokenSpan<Name>> type_marks;
    WithTokenSpan<Name> return_mark;
  };
  struct Procedure {
    std::vector<WithTokenSpan<Name>> type_marks;
  };
  std::variant<Function, Procedure> value;

  TypeMarkSignature() = default;
  TypeMarkSignature(Function f) : value(std::move(f)) {}
  TypeMarkSignature(Procedure p) : value(std::move(p)) {}

  /// The parameter type marks of either form.
  const std::vector<WithTokenSpan<Name>>& type_marks() const;
  /// The return type mark of a function signature, else null.
  const WithTokenSpan<Name>* return_mark() const {
    const auto* f = std::get_if<Function>(&value);
    return f ? &f->return_mark : nullptr;
  }
};

/// prefix[signature]'designator(expression)
struct AttributeName {
  WithTokenSpan<Name> name;
  /// Null when absent; boxed, since a signature is rare and larger than the rest.
  std::unique_ptr<WithTokenSpan<TypeMarkSignature>> signature;
  WithToken<AttributeDesignator> attr;
  /// The parenthesised argument; null when absent.
  std::unique_ptr<WithTokenSpan<Expression>> expr;
};

// ---------------------------------------------------------------------------------------
// Subtype indications

struct ResolutionIndication;

/// One element of a record resolution: (element resolution, ...).
struct RecordElementResolution {
  Ident ident;
  std::unique_ptr<ResolutionIndication> resolution;
};

/// The resolution of a subtype indication. Variants in order: FunctionName (a function name
/// before the type mark), ArrayElement (an element resolution in parentheses), Record,
/// Unresolved (the default).
struct ResolutionIndication {
  struct FunctionName {
    WithTokenSpan<Name> name;
  };
  /// (f): f resolves each element; ((f)) or ((a f, b g)): the element resolution is itself
  /// in parentheses and resolves the elements of the elements.
  struct ArrayElement {
    /// The function of (f); unused when `nested` is set.
    WithTokenSpan<Name> name;
    /// The element resolution of the nested form, else null.
    std::unique_ptr<ResolutionIndication> nested = nullptr;
    /// From the opening to the closing parenthesis.
    TokenSpan span = {};
  };
  struct Record {
    std::vector<RecordElementResolution> elements;
    /// From the opening to the closing parenthesis.
    TokenSpan span;
  };
  struct Unresolved {};
  // Boxed: the forms with parts; most subtype indications are unresolved, and every one
  // carries this variant.
  std::variant<std::unique_ptr<FunctionName>, std::unique_ptr<ArrayElement>, std::unique_ptr<Record>, Unresolved> value;

  ResolutionIndication() : value(Unresolved{}) {}
  ResolutionIndication(FunctionName f) : value(std::make_unique<FunctionName>(std::move(f))) {}
  ResolutionIndication(ArrayElement a) : value(std::make_unique<ArrayElement>(std::move(a))) {}
  ResolutionIndication(Record r) : value(std::make_unique<Record>(std::move(r))) {}
  ResolutionIndication(Unresolved u) : value(u) {}

  bool is_unresolved() const { return std::holds_alternative<Unresolved>(value); }
};

struct SubtypeConstraint;

/// One element of a record constraint: the element's name and its constraint.
struct ElementConstraint {
  Ident ident;
  std::unique_ptr<WithTokenSpan<SubtypeConstraint>> constraint;
};

/// A constraint. Variants in order: Range, Array (index constraint, empty when open, with an
/// optional element constraint), Record.
struct SubtypeConstraint {
  struct Array {
    std::vector<WithTokenSpan<DiscreteRange>> ranges;
    /// The constraint of the element; null when absent.
    std::unique_ptr<WithTokenSpan<SubtypeConstraint>> element_constraint;
  };
  struct Record {
    std::vector<ElementConstraint> elements;
  };
  std::variant<RangeExpression, Array, Record> value;

  SubtypeConstraint() = default;
  SubtypeConstraint(RangeExpression&& range) : value(std::move(range)) {}
  SubtypeConstraint(Array&& array) : value(std::move(array)) {}
  SubtypeConstraint(Record&& record) : value(std::move(record)) {}

  const RangeExpression* as_range() const { return std::get_if<RangeExpression>(&value); }
  const Array* as_array() const { return std::get_if<Array>(&value); }
  const Record* as_record() const { return std::get_if<Record>(&value); }
};

/// [resolution] type_mark [constraint]. It has no span of its own.
struct SubtypeIndication {
  ResolutionIndication resolution;
  WithTokenSpan<Name> type_mark;
  // Boxed: most subtype indications are a bare type mark, and every declaration carries one.
  std::unique_ptr<WithTokenSpan<SubtypeConstraint>> constraint;

  /// An unresolved, unconstrained subtype indication of a type mark.
  static SubtypeIndication of(WithTokenSpan<Name> type_mark) {
    return SubtypeIndication{ResolutionIndication(), std::move(type_mark), nullptr};
  }
};

// ---------------------------------------------------------------------------------------
// External names

/// The class written in an external name.
enum class ExternalObjectClass : std::uint8_t { Constant, Signal, Variable };

/// The path of an external name: Package (after @), Absolute (after a leading dot) or
/// Relative (after a number of ^. steps), in this order.
struct ExternalPath {
  struct Package {
    WithTokenSpan<Name> name;
  };
  struct Absolute {
    WithTokenSpan<Name> name;
  };
  struct Relative {
    WithTokenSpan<Name> name;
    std::uint32_t up_levels = 0;
  };
  std::variant<Package, Absolute, Relative> value;

  ExternalPath() = default;
  ExternalPath(Package p) : value(std::move(p)) {}
  ExternalPath(Absolute a) : value(std::move(a)) {}
  ExternalPath(Relative r) : value(std::move(r)) {}

  /// The name of any path form.
  const WithTokenSpan<Name>& name() const;
};

/// << class path : subtype >>
struct ExternalName {
  ExternalObjectClass class_ = ExternalObjectClass::Signal;
  WithTokenSpan<ExternalPath> path;
  TokenId colon_token = 0;
  SubtypeIndication subtype;
};

// ---------------------------------------------------------------------------------------
// Qualified expressions and allocators

/// type_mark'(expr) or type_mark'aggregate; the expression keeps its own parentheses.
struct QualifiedExpression {
  WithTokenSpan<Name> type_mark;
  WithTokenSpan<Expression> expr;
};

/// new qualified_expression or new subtype_indication, in this order.
struct Allocator {
  std::variant<QualifiedExpression, SubtypeIndication> value;

  Allocator() = default;
  Allocator(QualifiedExpression q) : value(std::move(q)) {}
  Allocator(SubtypeIndication s) : value(std::move(s)) {}
};

// ---------------------------------------------------------------------------------------
// Definitions that need the complete types above.

inline Name Name::attribute(AttributeName attribute) { return Name(std::make_unique<AttributeName>(std::move(attribute))); }
inline Name Name::call(CallOrIndexed call) { return Name(std::make_unique<CallOrIndexed>(std::move(call))); }
inline Name Name::external(ExternalName external) { return Name(std::make_unique<ExternalName>(std::move(external))); }

inline const SelectedName* Name::as_selected() const {
  const auto* p = std::get_if<std::unique_ptr<SelectedName>>(&value);
  return p ? p->get() : nullptr;
}
inline SelectedName* Name::as_selected() {
  auto* p = std::get_if<std::unique_ptr<SelectedName>>(&value);
  return p ? p->get() : nullptr;
}
inline const AttributeName* Name::as_attribute() const {
  const auto* p = std::get_if<std::unique_ptr<AttributeName>>(&value);
  return p ? p->get() : nullptr;
}
inline const CallOrIndexed* Name::as_call() const {
  const auto* p = std::get_if<std::unique_ptr<CallOrIndexed>>(&value);
  return p ? p->get() : nullptr;
}
inline CallOrIndexed* Name::as_call() {
  auto* p = std::get_if<std::unique_ptr<CallOrIndexed>>(&value);
  return p ? p->get() : nullptr;
}
inline const ExternalName* Name::as_external() const {
  const auto* p = std::get_if<std::unique_ptr<ExternalName>>(&value);
  return p ? p->get() : nullptr;
}

// Defined here rather than in the class: naming the variant there would instantiate the
// wrappers of types that are still incomplete.
inline const BinaryExpression* Expression::as_binary() const { return std::get_if<BinaryExpression>(&value); }
inline const UnaryExpression* Expression::as_unary() const { return std::get_if<UnaryExpression>(&value); }
inline const Aggregate* Expression::as_aggregate() const { return std::get_if<Aggregate>(&value); }
inline const Literal* Expression::as_literal() const { return std::get_if<Literal>(&value); }
inline const Name* Expression::as_name() const { return std::get_if<Name>(&value); }
inline Name* Expression::as_name() { return std::get_if<Name>(&value); }
inline const QualifiedExpression* Expression::as_qualified() const {
  const auto* p = std::get_if<std::unique_ptr<QualifiedExpression>>(&value);
  return p ? p->get() : nullptr;
}

// Inline: most names and expressions destroyed are leaves or moved-from husks, and they
// should cost no call. Only a node with children goes to the iterative teardown.
inline bool Name::has_children() const {
  switch (value.index()) {
    case 0: return false;
    case 1: return *std::get_if<std::unique_ptr<SelectedName>>(&value) != nullptr;
    case 2: return std::get_if<SelectedAllName>(&value)->prefix != nullptr;
    case 3: {
      const auto* slice = std::get_if<SliceName>(&value);
      return slice->prefix != nullptr || slice->range != nullptr;
    }
    case 4: return *std::get_if<std::unique_ptr<AttributeName>>(&value) != nullptr;
    case 5: return *std::get_if<std::unique_ptr<CallOrIndexed>>(&value) != nullptr;
    default: return *std::get_if<std::unique_ptr<ExternalName>>(&value) != nullptr;
  }
}

// A childless alternative owns nothing, so ending a node that owns nothing without the
// variant's destructor has no effect to miss.
static_assert(std::is_trivially_destructible_v<WithRef<Designator>>);

inline Name::~Name() {
  if (has_children()) destroy_children();
}

// Moving the variant instantiates its alternatives' moves, which need them complete.
inline Name::Name(Name&& other) noexcept : value(std::move(other.value)) {}
inline Name& Name::operator=(Name&& other) noexcept {
  value = std::move(other.value);
  return *this;
}

inline bool Expression::has_children() const {
  switch (value.index()) {
    case 0: {
      const auto* binary = std::get_if<BinaryExpression>(&value);
      return binary->left != nullptr || binary->right != nullptr;
    }
    case 1: return std::get_if<UnaryExpression>(&value)->operand != nullptr;
    // A list emptied in place may still hold its buffer.
    case 2: return std::get_if<Aggregate>(&value)->capacity() != 0;
    case 3: return *std::get_if<std::unique_ptr<QualifiedExpression>>(&value) != nullptr;
    case 4: return std::get_if<Name>(&value)->has_children();
    case 5: {
      // A string or a boxed literal owns memory; a character, number or null nothing.
      const std::size_t literal = std::get_if<Literal>(&value)->value.index();
      return literal == 0 || literal == 1 || literal == 4;
    }
    case 6: return *std::get_if<std::unique_ptr<WithTokenSpan<Allocator>>>(&value) != nullptr;
    default: return std::get_if<ParenthesizedExpression>(&value)->expr != nullptr;
  }
}

static_assert(std::is_trivially_destructible_v<OperatorRef>);

inline Expression::~Expression() {
  if (has_children()) destroy_children();
}

inline Expression::Expression(Expression&& other) noexcept : value(std::move(other.value)) {}
inline Expression& Expression::operator=(Expression&& other) noexcept {
  value = std::move(other.value);
  return *this;
}

// The constructors that build the variant sit here too: building it instantiates its
// destructor, which needs every alternative complete.
inline Expression::Expression() : value(Literal(Literal::Null{})) {}
inline Expression::Expression(Name&& name) : value(std::move(name)) {}

template <typename T, typename... Args>
T& Expression::emplace(Args&&... args) {
  const Literal* literal = std::get_if<Literal>(&value);
  if (literal != nullptr && std::holds_alternative<Literal::Null>(literal->value)) {
    // Reusing the storage of an object whose destructor has no effect is allowed without
    // running that destructor.
    std::construct_at(&value, std::in_place_type<T>, std::forward<Args>(args)...);
    return *std::get_if<T>(&value);
  }
  return value.emplace<T>(std::forward<Args>(args)...);
}

inline Expression Expression::qualified(QualifiedExpression qualified) {
  return Expression(std::make_unique<QualifiedExpression>(std::move(qualified)));
}
inline Expression Expression::allocator(WithTokenSpan<Allocator> allocator) {
  return Expression(std::make_unique<WithTokenSpan<Allocator>>(std::move(allocator)));
}

inline Choice::Choice(Expression&& expr) : value(std::move(expr)) {}
inline Choice::Choice(DiscreteRange range) : value(std::move(range)) {}
inline Choice::Choice(Others others) : value(others) {}
inline ElementAssociation::ElementAssociation(WithTokenSpan<Expression>&& positional) : value(std::move(positional)) {}
inline ElementAssociation::ElementAssociation(Named named) : value(std::move(named)) {}
inline ActualPart::ActualPart(Expression&& expr) : value(std::move(expr)) {}
inline ActualPart::ActualPart(Open open) : value(open) {}
inline ActualPart ActualPart::inertial(Expression expr) {
  ActualPart actual;
  actual.value = Inertial{std::make_unique<Expression>(std::move(expr))};
  return actual;
}

inline RangeExpression RangeExpression::attribute(AttributeName attribute) {
  return RangeExpression(std::make_unique<AttributeName>(std::move(attribute)));
}

}  // namespace zevrik

/// @file declarations.h
/// @brief Declarations of declarative parts, type definitions, subprograms and interface lists.
///
/// A field named `span` is a `TokenSpan`; a field whose name ends in `_token` is a `TokenId`.
/// Every declared identifier is a `WithDecl` whose slot the analysis fills.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "ast/boxed.h"
#include "ast/configuration.h"
#include "ast/context_clause.h"
#include "ast/designator.h"
#include "ast/expression.h"
#include "ast/psl.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

struct Declaration;
struct InterfaceDeclaration;
struct LabeledSequentialStatement;

/// A declarative part: declarations in source order, each spanning its first keyword to its
/// semicolon (or to the last token consumed when the semicolon is missing).
using DeclarativePart = std::vector<WithTokenSpan<Declaration>>;

/// The class of an object, in this order; shared with the object entities.
enum class ObjectClass : std::uint8_t { Signal, Constant, Variable, SharedVariable };

/// The simple interface modes, in this order.
enum class Mode : std::uint8_t { In, Out, InOut, Buffer, Linkage };

/// Which interface list: port, generic or parameter list, in this order.
enum class InterfaceListKind : std::uint8_t { Port, Generic, Parameter };

/// The entity classes of attribute specifications and group templates, in this order.
enum class EntityClass : std::uint8_t {
  Entity,
  Architecture,
  Configuration,
  Procedure,
  Function,
  Package,
  Type,
  Subtype,
  Constant,
  Signal,
  Variable,
  Component,
  Label,
  Literal,
  Units,
  File,
  Group,
};

/// The kind of a guarded signal: register or bus, in this order.
enum class SignalKind : std::uint8_t { Register, Bus };

/// function or procedure.
enum class SubprogramKind : std::uint8_t { Function, Procedure };

// ---------------------------------------------------------------------------------------
// Interface lists

/// A generic, port or parameter list. The list parser spans ( to ); a generic or port clause
/// spans its keyword to its semicolon; a subprogram's generic list spans generic to ).
struct InterfaceList {
  InterfaceListKind interface_type = InterfaceListKind::Port;
  std::vector<InterfaceDeclaration> items;
  TokenSpan span;
};

/// generic (...) [generic map (...)] of a subprogram.
struct SubprogramHeader {
  InterfaceList generic_list;
  std::optional<MapAspect> map_aspect;
};

/// procedure designator [header] [(parameters)]
struct ProcedureSpecification {
  WithDecl<WithToken<SubprogramDesignator>> designator;
  std::optional<SubprogramHeader> header;
  std::optional<InterfaceList> parameter_list;
  /// From the first keyword to the last token of the specification.
  TokenSpan span;
};

/// [pure | impure] function designator [header] [(parameters)] return type_mark
struct FunctionSpecification {
  /// False only when written impure.
  bool pure = true;
  WithDecl<WithToken<SubprogramDesignator>> designator;
  std::optional<SubprogramHeader> header;
  std::optional<InterfaceList> parameter_list;
  WithTokenSpan<Name> return_type;
  TokenSpan span;
  /// return rv of t (VHDL-2019): rv names, inside the body, the subtype of the returned value.
  std::optional<WithDecl<Ident>> return_identifier = std::nullopt;
};

/// A subprogram specification: Procedure or Function, in this order.
struct SubprogramSpecification {
  std::variant<ProcedureSpecification, FunctionSpecification> value;

  SubprogramSpecification() = default;
  SubprogramSpecification(ProcedureSpecification p);
  SubprogramSpecification(FunctionSpecification f);

  const ProcedureSpecification* as_procedure() const { return std::get_if<ProcedureSpecification>(&value); }
  const FunctionSpecification* as_function() const { return std::get_if<FunctionSpecification>(&value); }
  /// The designator with its token and declaration slot.
  const WithDecl<WithToken<SubprogramDesignator>>& designator() const;
  WithDecl<WithToken<SubprogramDesignator>>& designator();
  const std::optional<SubprogramHeader>& header() const;
  const std::optional<InterfaceList>& parameter_list() const;
  TokenSpan span() const;
};

/// The mode part of an interface object without a view.
struct SimpleModeIndication {
  /// Absent when no mode word was written.
  std::optional<WithToken<Mode>> mode;
  /// As written, or the default the interface-list parser derives.
  ObjectClass class_ = ObjectClass::Signal;
  /// The reserved word bus was written.
  bool bus = false;
  SubtypeIndication subtype_indication;
  /// The default after :=, null when absent. Boxed: ports and parameters mostly have none,
  /// and interface lists are the longest lists of a package.
  std::unique_ptr<WithTokenSpan<Expression>> expression;
};

/// view (v) or view v.
enum class ModeViewIndicationKind : std::uint8_t { Array, Record };

/// view v [of T] or view (v) [of T].
struct ModeViewIndication {
  TokenId view_token = 0;
  ModeViewIndicationKind kind = ModeViewIndicationKind::Record;
  WithTokenSpan<Name> name;
  /// The token of of, when a subtype follows.
  std::optional<TokenId> of_token;
  std::optional<SubtypeIndication> subtype_indication;
  TokenSpan span;
};

/// The mode of an interface object: Simple or View, in this order.
struct ModeIndication {
  // Boxed: the view form, rarer and with a subtype of its own.
  std::variant<SimpleModeIndication, std::unique_ptr<ModeViewIndication>> value;

  ModeIndication() = default;
  ModeIndication(SimpleModeIndication s) : value(std::move(s)) {}
  ModeIndication(ModeViewIndication v) : value(std::make_unique<ModeViewIndication>(std::move(v))) {}

  const SimpleModeIndication* as_simple() const { return std::get_if<SimpleModeIndication>(&value); }
  const ModeViewIndication* as_view() const { return get_node_if<ModeViewIndication>(&value); }
};

/// [class] a, b : mode ... (from the class word, or the first identifier, to the last token).
struct InterfaceObjectDeclaration {
  InterfaceListKind list_type = InterfaceListKind::Port;
  std::vector<WithDecl<Ident>> idents;
  TokenId colon_token = 0;
  ModeIndication mode;
  TokenSpan span;
};

/// file a, b : subtype (from file to the last token).
struct InterfaceFileDeclaration {
  std::vector<WithDecl<Ident>> idents;
  TokenId colon_token = 0;
  SubtypeIndication subtype_indication;
  TokenSpan span;
};

/// The default of an interface subprogram: is name, or is <>, in this order.
struct SubprogramDefault {
  struct Box {};
  std::variant<WithTokenSpan<Name>, Box> value;

  SubprogramDefault() = default;
  SubprogramDefault(WithTokenSpan<Name> name) : value(std::move(name)) {}
  SubprogramDefault(Box b) : value(b) {}
};

/// A generic subprogram: its specification and optional default.
struct InterfaceSubprogramDeclaration {
  SubprogramSpecification specification;
  std::optional<SubprogramDefault> default_;
  TokenSpan span;
};

/// The generic map of an interface package: a list of associations, (<>) or (default), in
/// this order.
struct InterfacePackageGenericMap {
  struct Box {};
  struct Default {};
  std::variant<SeparatedList<AssociationElement>, Box, Default> value;

  InterfacePackageGenericMap() = default;
  InterfacePackageGenericMap(SeparatedList<AssociationElement> map) : value(std::move(map)) {}
  InterfacePackageGenericMap(Box b) : value(b) {}
  InterfacePackageGenericMap(Default d) : value(d) {}

  const SeparatedList<AssociationElement>* as_map() const {
    return std::get_if<SeparatedList<AssociationElement>>(&value);
  }
};

/// package p is new lib.q generic map (...)
struct InterfacePackageDeclaration {
  WithDecl<Ident> ident;
  WithTokenSpan<Name> package_name;
  /// Spans the generic map part from generic to its closing parenthesis.
  WithTokenSpan<InterfacePackageGenericMap> generic_map;
  TokenSpan span;
};

/// type name [is class]: a generic type. The class of VHDL-2019 is not kept, only whether
/// there is one other than private ((<>), range <>, units <>, array ..., access ..., file
/// of ...): such a type has operations beyond = and /=.
struct InterfaceTypeDeclaration {
  WithDecl<Ident> ident;
  bool has_class = false;
};

/// One element of an interface list. Variants in order: Object, File, Type (a generic
/// type), Subprogram, Package.
struct InterfaceDeclaration {
  // Boxed: the file, subprogram and package forms, rare next to the objects of port and
  // parameter lists.
  std::variant<InterfaceObjectDeclaration, std::unique_ptr<InterfaceFileDeclaration>, InterfaceTypeDeclaration,
               std::unique_ptr<InterfaceSubprogramDeclaration>, std::unique_ptr<InterfacePackageDeclaration>>
      value;

  InterfaceDeclaration() = default;
  InterfaceDeclaration(InterfaceObjectDeclaration o) : value(std::move(o)) {}
  InterfaceDeclaration(InterfaceFileDeclaration f) : value(std::make_unique<InterfaceFileDeclaration>(std::move(f))) {}
  InterfaceDeclaration(InterfaceTypeDeclaration type) : value(std::move(type)) {}
  InterfaceDeclaration(InterfaceSubprogramDeclaration s)
      : value(std::make_unique<InterfaceSubprogramDeclaration>(std::move(s))) {}
  InterfaceDeclaration(InterfacePackageDeclaration p)
      : value(std::make_unique<InterfacePackageDeclaration>(std::move(p))) {}
};

// ---------------------------------------------------------------------------------------
// Object, file, component, attribute and alias declarations

/// One "when condition else value" of a VHDL-2019 conditional expression, after its first
/// value: v1 when c1 else v2 when c2 else v3 holds (c1, v2) and (c2, v3).
struct ConditionalElse {
  WithTokenSpan<Expression> condition;
  WithTokenSpan<Expression> value;
};

/// signal | constant | variable | shared variable a, b : subtype [register | bus] [:= expression];
struct ObjectDeclaration {
  ObjectClass class_ = ObjectClass::Signal;
  std::vector<WithDecl<Ident>> idents;
  TokenId colon_token = 0;
  SubtypeIndication subtype_indication;
  /// The initial value after :=.
  std::optional<WithTokenSpan<Expression>> expression;
  /// register or bus of a guarded signal, with its token.
  std::optional<WithToken<SignalKind>> signal_kind = std::nullopt;
  /// The rest of a conditional initial value (VHDL-2019).
  std::vector<ConditionalElse> else_values = {};
};

/// disconnect signals : type_mark after time; the signals are names, others or all.
struct DisconnectionSpecification {
  struct Others {};
  struct All {};
  /// Names, Others or All, in this order.
  std::variant<std::vector<WithTokenSpan<Name>>, Others, All> signals;
  TokenId colon_token = 0;
  WithTokenSpan<Name> type_mark;
  TokenId after_token = 0;
  WithTokenSpan<Expression> after;
};

/// entity_class [<>] in the list of a group template.
struct EntityClassEntry {
  WithToken<EntityClass> entity_class;
  /// The <> that lets the class repeat.
  std::optional<TokenId> box_token;
};

/// group t is (entity_class [<>], ...);
struct GroupTemplateDeclaration {
  WithDecl<Ident> ident;
  std::vector<EntityClassEntry> entries;
};

/// group g : template (constituent, ...); a constituent is a name or a character literal.
struct GroupDeclaration {
  WithDecl<Ident> ident;
  TokenId colon_token = 0;
  WithTokenSpan<Name> template_name;
  std::vector<WithTokenSpan<Name>> constituents;
};

/// open kind_expression of a file declaration.
struct FileOpenInformation {
  TokenId open_token = 0;
  WithTokenSpan<Expression> expr;
};

/// is logical_name of a file declaration.
struct FileLogicalName {
  TokenId is_token = 0;
  WithTokenSpan<Expression> expr;
};

/// file a, b : subtype [open kind] [is name];
struct FileDeclaration {
  std::vector<WithDecl<Ident>> idents;
  TokenId colon_token = 0;
  SubtypeIndication subtype_indication;
  std::optional<FileOpenInformation> open_info;
  std::optional<FileLogicalName> file_name;
};

/// component c [is] [generic (...);] [port (...);] end component [c]; (component to ;)
struct ComponentDeclaration {
  TokenSpan span;
  WithDecl<Ident> ident;
  std::optional<TokenId> is_token;
  std::optional<InterfaceList> generic_list;
  std::optional<InterfaceList> port_list;
  TokenId end_token = 0;
  /// The repeated name after end, when it matches.
  std::optional<TokenId> end_ident_pos;
};

/// attribute a : type_mark;
struct AttributeDeclaration {
  WithDecl<Ident> ident;
  WithTokenSpan<Name> type_mark;
};

/// The named item of an attribute specification, with an optional signature.
struct EntityTag {
  WithToken<WithRef<Designator>> designator;
  std::optional<WithTokenSpan<TypeMarkSignature>> signature;
};

/// The entity name list of an attribute specification: a name, all or others, in this order.
struct EntityName {
  struct All {};
  struct Others {};
  std::variant<EntityTag, All, Others> value;

  EntityName() = default;
  EntityName(EntityTag tag) : value(std::move(tag)) {}
  EntityName(All a) : value(a) {}
  EntityName(Others o) : value(o) {}

  const EntityTag* as_tag() const { return std::get_if<EntityTag>(&value); }
};

/// attribute a of entity_name : entity_class is expression;
struct AttributeSpecification {
  WithRef<Ident> ident;
  EntityName entity_name;
  TokenId colon_token = 0;
  EntityClass entity_class = EntityClass::Entity;
  WithTokenSpan<Expression> expr;
};

/// An attribute specification or declaration, in this order.
struct AttributeItem {
  std::variant<AttributeSpecification, AttributeDeclaration> value;

  AttributeItem() = default;
  AttributeItem(AttributeSpecification s) : value(std::move(s)) {}
  AttributeItem(AttributeDeclaration d) : value(std::move(d)) {}
};

/// alias designator [: subtype] is name [signature];
struct AliasDeclaration {
  WithDecl<WithToken<Designator>> designator;
  std::optional<SubtypeIndication> subtype_indication;
  TokenId is_token = 0;
  WithTokenSpan<Name> name;
  std::optional<WithTokenSpan<TypeMarkSignature>> signature;
};

// ---------------------------------------------------------------------------------------
// Type declarations

/// An enumeration literal: an identifier or a character literal, in this order.
struct EnumerationLiteral {
  std::variant<Symbol, Designator::Character> value;

  EnumerationLiteral() = default;
  EnumerationLiteral(Symbol s) : value(std::move(s)) {}
  EnumerationLiteral(Designator::Character c) : value(c) {}
  static EnumerationLiteral character(std::uint8_t byte) { return EnumerationLiteral(Designator::Character{byte}); }

  /// The designator the literal declares.
  Designator to_designator() const;
};

/// One secondary unit: us = 1000 ns; (without a literal the value is the integer 1 and the
/// span covers the unit name alone).
struct SecondaryUnitDeclaration {
  WithDecl<Ident> ident;
  WithTokenSpan<PhysicalLiteral> value;
};

/// range ... units primary; secondary units end units
struct PhysicalTypeDeclaration {
  RangeExpression range;
  TokenId units_token = 0;
  WithDecl<Ident> primary_unit;
  std::vector<SecondaryUnitDeclaration> secondary_units;
};

/// One index of an array type: IndexSubtypeDefinition (type_mark range <>, unbounded) or
/// Discrete (constrained), in this order.
struct ArrayIndex {
  std::variant<WithTokenSpan<Name>, WithTokenSpan<DiscreteRange>> value;

  ArrayIndex() = default;
  ArrayIndex(WithTokenSpan<Name>&& type_mark) : value(std::move(type_mark)) {}
  ArrayIndex(WithTokenSpan<DiscreteRange>&& range) : value(std::move(range)) {}

  const WithTokenSpan<Name>* as_index_subtype() const { return std::get_if<WithTokenSpan<Name>>(&value); }
  const WithTokenSpan<DiscreteRange>* as_discrete() const { return std::get_if<WithTokenSpan<DiscreteRange>>(&value); }
};

/// a, b : subtype; of a record (span from the first identifier to the semicolon).
struct ElementDeclaration {
  std::vector<WithDecl<Ident>> idents;
  TokenId colon_token = 0;
  SubtypeIndication subtype;
};

/// The subprogram specification of a protected type's interface (span: first token of the
/// specification to its semicolon).
struct SubprogramDeclaration {
  SubprogramSpecification specification;
};

/// The generics of a protected type.
struct ProtectedTypeHeader {
  InterfaceList generic_clause;
  std::optional<MapAspect> generic_map;
};

/// protected ... end protected
struct ProtectedTypeDeclaration {
  std::vector<WithTokenSpan<SubprogramDeclaration>> items;
  /// The use clauses among the items, in order; with their spans they interleave with the
  /// items as the source has them.
  std::vector<WithTokenSpan<UseClause>> use_clauses = {};
  /// The other declarations among the items, interleaved the same way: attribute
  /// specifications, subprogram instantiations and private variables (the word private is
  /// the token before such a declaration's span).
  DeclarativePart declarations;
  /// generic (...); [generic map (...);] after the word protected. Boxed: it is rare.
  std::unique_ptr<ProtectedTypeHeader> header = nullptr;
};

/// protected body ... end protected body
struct ProtectedTypeBody {
  DeclarativePart declarations;
};

/// A type definition. Variants in order: Enumeration, Numeric, Physical, Array, Record,
/// Access, Incomplete, File, Protected, ProtectedBody, Subtype.
struct TypeDefinition {
  struct Enumeration {
    std::vector<WithDecl<WithToken<EnumerationLiteral>>> literals;
  };
  /// Integer and floating-point definitions alike: a range.
  struct Numeric {
    RangeExpression range;
  };
  struct Array {
    std::vector<ArrayIndex> indexes;
    TokenId of_token = 0;
    SubtypeIndication elem_indication;
  };
  struct Record {
    std::vector<WithTokenSpan<ElementDeclaration>> elements;
  };
  struct Access {
    SubtypeIndication subtype_indication;
  };
  /// type t; without a definition; the analysis fills the slot.
  struct Incomplete {
    Reference reference;
  };
  struct File {
    WithTokenSpan<Name> type_mark;
  };
  /// A subtype declaration's subtype indication.
  struct Subtype {
    SubtypeIndication subtype_indication;
  };

  std::variant<Enumeration, Numeric, PhysicalTypeDeclaration, Array, Record, Access, Incomplete, File,
               ProtectedTypeDeclaration, ProtectedTypeBody, Subtype>
      value;

  TypeDefinition() = default;
  template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, TypeDefinition> &&
             std::is_constructible_v<decltype(value), T &&>)
  TypeDefinition(T&& definition) : value(std::forward<T>(definition)) {}
};

/// type or subtype declaration (subtype declarations carry a Subtype definition).
struct TypeDeclaration {
  /// From type or subtype to the semicolon, or to the last token consumed.
  TokenSpan span;
  WithDecl<Ident> ident;
  TypeDefinition def;
  /// The name repeated after end record, end units, end protected [body], when it matches.
  std::optional<TokenId> end_ident_pos;
};

// ---------------------------------------------------------------------------------------
// Subprograms, packages, configurations and views

/// specification is declarations begin statements end [designator];
/// Its statements are of the statement family; the special members live in the source file
/// so that this header does not need the statement types.
struct SubprogramBody {
  TokenSpan span;
  SubprogramSpecification specification;
  DeclarativePart declarations;
  TokenId begin_token = 0;
  std::vector<LabeledSequentialStatement> statements;
  TokenId end_token = 0;
  /// The designator repeated after end, when it matches.
  std::optional<TokenId> end_ident_pos;

  SubprogramBody();
  SubprogramBody(TokenSpan span, SubprogramSpecification specification);
  SubprogramBody(TokenSpan span, SubprogramSpecification specification, DeclarativePart declarations,
                 TokenId begin_token, std::vector<LabeledSequentialStatement> statements, TokenId end_token,
                 std::optional<TokenId> end_ident_pos);
  SubprogramBody(SubprogramBody&&) noexcept;
  SubprogramBody& operator=(SubprogramBody&&) noexcept;
  ~SubprogramBody();
};

/// function | procedure name is new uninstantiated [signature] [generic map];
struct SubprogramInstantiation {
  TokenSpan span;
  SubprogramKind kind = SubprogramKind::Function;
  WithDecl<Ident> ident;
  WithTokenSpan<Name> subprogram_name;
  std::optional<WithTokenSpan<TypeMarkSignature>> signature;
  std::optional<MapAspect> generic_map;
};

/// package p is new lib.q [generic map]; as a design unit or as a declaration (then with an
/// empty context clause).
struct PackageInstantiation {
  ContextClause context_clause;
  WithDecl<Ident> ident;
  /// The uninstantiated package, a selected name.
  WithTokenSpan<Name> package_name;
  std::optional<MapAspect> generic_map;
  /// From package to the semicolon, or to the last token consumed.
  TokenSpan span;
};

/// for component_specification binding_indication; [vunit bindings end for;]
struct ConfigurationSpecification {
  ComponentSpecification spec;
  BindingIndication bind_ind;
  std::vector<VUnitBindingIndication> vunit_bind_inds;
  /// The closing end of the compound form.
  std::optional<TokenId> end_token;
  TokenSpan span;
};

/// The mode of one mode-view element: Simple (a mode), Record (view v) or Array (view (v)),
/// in this order.
struct ElementMode {
  struct Record {
    WithTokenSpan<Name> name;
  };
  struct Array {
    WithTokenSpan<Name> name;
  };
  std::variant<WithToken<Mode>, Record, Array> value;

  ElementMode() = default;
  ElementMode(WithToken<Mode> mode) : value(mode) {}
  ElementMode(Record r) : value(std::move(r)) {}
  ElementMode(Array a) : value(std::move(a)) {}
};

/// a, b : mode; inside a mode view (span: first name to the semicolon).
struct ModeViewElement {
  std::vector<WithRef<Ident>> names;
  TokenId colon_token = 0;
  ElementMode mode;
  TokenSpan span;
};

/// view v of record_type is elements end view [v]; (2019)
struct ModeViewDeclaration {
  TokenSpan span;
  WithDecl<Ident> ident;
  SubtypeIndication typ;
  TokenId is_token = 0;
  std::vector<ModeViewElement> elements;
  TokenId end_token = 0;
  std::optional<TokenId> end_ident_pos;
};

// ---------------------------------------------------------------------------------------
// Packages: design units, and declarations inside declarative parts

/// package p is [generics] declarations end [package] [p]; inside a declarative part its
/// context clause is empty.
struct PackageDeclaration {
  ContextClause context_clause;
  WithDecl<Ident> ident;
  std::optional<InterfaceList> generic_clause;
  /// generic map (...); after the generic clause: the package is its own instance.
  std::optional<MapAspect> generic_map;
  DeclarativePart declarations;
  TokenId end_token = 0;
  std::optional<TokenId> end_ident_pos;
  TokenSpan span;
};

/// package body p is declarations end [package body] [p];
struct PackageBody {
  ContextClause context_clause;
  /// The package's name.
  WithDecl<Ident> ident;
  DeclarativePart declarations;
  TokenId end_token = 0;
  std::optional<TokenId> end_ident_pos;
  TokenSpan span;
};

// ---------------------------------------------------------------------------------------
// Declaration

/// One declaration of a declarative part. Variants in order: Object, File, Type, Component,
/// Attribute, Alias, SubprogramDeclaration, SubprogramInstantiation, SubprogramBody, Use,
/// PackageInstance, Configuration, View, Disconnection, GroupTemplate, Group, Package,
/// PackageBody, Psl.
struct Declaration {
  // Boxed: all but the use clause and the group template, which are small; the rest would
  // make every slot of a declarative part as large as the largest of them.
  using Variant =
      std::variant<std::unique_ptr<ObjectDeclaration>, std::unique_ptr<FileDeclaration>,
                   std::unique_ptr<TypeDeclaration>, std::unique_ptr<ComponentDeclaration>,
                   std::unique_ptr<AttributeItem>, std::unique_ptr<AliasDeclaration>,
                   std::unique_ptr<SubprogramDeclaration>, std::unique_ptr<SubprogramInstantiation>,
                   std::unique_ptr<SubprogramBody>, WithTokenSpan<UseClause>, std::unique_ptr<PackageInstantiation>,
                   std::unique_ptr<ConfigurationSpecification>, std::unique_ptr<ModeViewDeclaration>,
                   std::unique_ptr<DisconnectionSpecification>, GroupTemplateDeclaration,
                   std::unique_ptr<GroupDeclaration>, std::unique_ptr<PackageDeclaration>,
                   std::unique_ptr<PackageBody>, PslDeclaration>;
  Variant value;

  /// An empty object declaration, as the unboxed variant's default was.
  Declaration() : value(std::make_unique<ObjectDeclaration>()) {}
  /// From a node (boxed here when the variant boxes it) or from a box.
  template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, Declaration> &&
             (std::is_constructible_v<Variant, T &&> || is_boxed_in_v<Variant, std::remove_cvref_t<T>>))
  Declaration(T&& declaration) : value(make_node_variant<Variant>(std::forward<T>(declaration))) {}
};

// ---------------------------------------------------------------------------------------

// Out of the class: building the variant instantiates the destructors of the interface
// lists, which need InterfaceDeclaration complete.
inline SubprogramSpecification::SubprogramSpecification(ProcedureSpecification p) : value(std::move(p)) {}
inline SubprogramSpecification::SubprogramSpecification(FunctionSpecification f) : value(std::move(f)) {}

inline const WithDecl<WithToken<SubprogramDesignator>>& SubprogramSpecification::designator() const {
  return std::visit([](const auto& s) -> const WithDecl<WithToken<SubprogramDesignator>>& { return s.designator; },
                    value);
}
inline WithDecl<WithToken<SubprogramDesignator>>& SubprogramSpecification::designator() {
  return std::visit([](auto& s) -> WithDecl<WithToken<SubprogramDesignator>>& { return s.designator; }, value);
}
inline const std::optional<SubprogramHeader>& SubprogramSpecification::header() const {
  return std::visit([](const auto& s) -> const std::optional<SubprogramHeader>& { return s.header; }, value);
}
inline const std::optional<InterfaceList>& SubprogramSpecification::parameter_list() const {
  return std::visit([](const auto& s) -> const std::optional<InterfaceList>& { return s.parameter_list; }, value);
}
inline TokenSpan SubprogramSpecification::span() const {
  return std::visit([](const auto& s) { return s.span; }, value);
}

}  // namespace zevrik

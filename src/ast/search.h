/// @file search.h
/// @brief The search protocol: what a searcher is shown while a design unit is walked, and
/// what it answers; the shared helpers and the declarations of the walk steps.
///
/// The walk is written once, generic over the searcher type, so every call of a searcher
/// inlines. It walks a mutable tree (the clearing searcher writes slots) or a const one (the
/// lints), and hands out slots of the matching constness. Positions are handed out as
/// `SearchPos` (token ids); a searcher that wants a `SrcPos` asks `TokenAccess` for it, so a
/// searcher that ignores positions pays nothing for them.
///
/// Include "ast/search_walker.h" to walk; this header only holds the protocol.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include "ast/any_design_unit.h"
#include "ast/declarations.h"
#include "ast/expression.h"
#include "ast/statements.h"
#include "data/source.h"
#include "syntax/tokens/token_span.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// A searcher's answer at one point of the walk, in this order: found (the search is over),
/// not found (done with this node, nothing found; the walk still enters its children), not
/// finished.
enum class SearchState : std::uint8_t { Found, NotFound, NotFinished };

/// The answer of a walk step and of every entry: found or not found, in this order.
enum class SearchResult : std::uint8_t { Found, NotFound };

/// The kinds of declaring nodes a searcher is shown, in their fixed order.
enum class SearchNodeKind : std::uint8_t {
  ObjectDecl,
  ElementDecl,
  EnumLiteralDecl,
  InterfaceObjectDecl,
  InterfaceFileDecl,
  FileDecl,
  TypeDecl,
  InterfaceTypeDecl,
  InterfacePackageDecl,
  PrimaryUnitDecl,
  SecondaryUnitDecl,
  ComponentDecl,
  AttributeDecl,
  AliasDecl,
  SubprogramDecl,
  SubprogramBodyDecl,
  SubprogramInstanceDecl,
  PackageDecl,
  PackageBodyDecl,
  PackageInstanceDecl,
  ConfigurationDecl,
  EntityDecl,
  ArchitectureDecl,
  ContextDecl,
  LoopParameterDecl,
  GenerateIndexDecl,
  GenerateAlternativeDecl,
  ConcurrentStatementDecl,
  SequentialStatementDecl,
  ViewDecl,
  GroupTemplateDecl,
  GroupDecl,
  /// The return identifier of a function (VHDL-2019 return rv of t).
  ReturnSubtypeDecl,
};

/// The number of `SearchNodeKind` values.
inline constexpr std::size_t kSearchNodeKindCount = 33;

/// Where something sits: a token span, or one token. Turned into a `SrcPos` only when the
/// searcher asks, with the token access it was given.
class SearchPos {
 public:
  /// The position covering a span (`TokenAccess::get_span`).
  static constexpr SearchPos of_span(TokenSpan span) { return SearchPos(span, false); }
  /// The position of one token (`TokenAccess::get_pos`).
  static constexpr SearchPos of_token(TokenId token) { return SearchPos(TokenSpan::single(token), true); }

  /// The tokens covered (start equals end for one token).
  constexpr TokenSpan span() const { return span_; }
  /// True when this is the position of one token of its own.
  constexpr bool is_token() const { return token_; }

  /// The source position.
  SrcPos get(const TokenAccess& ctx) const { return token_ ? ctx.get_pos(span_.start_token) : ctx.get_span(span_); }

  friend constexpr bool operator==(const SearchPos&, const SearchPos&) = default;

 private:
  constexpr SearchPos(TokenSpan span, bool token) : span_(span), token_(token) {}

  TokenSpan span_;
  bool token_;
};

/// A read-only view of a node a searcher is shown; which alternative is set follows from
/// the node kind. Empty for an absent node (the label of an unlabelled for-generate).
using SearchNodeRef =
    std::variant<std::monostate, const Ident*, const WithToken<EnumerationLiteral>*,
                 const WithTokenSpan<PhysicalLiteral>*, const DiscreteRange*, const ObjectDeclaration*,
                 const ElementDeclaration*, const InterfaceObjectDeclaration*, const InterfaceFileDeclaration*,
                 const FileDeclaration*, const TypeDeclaration*, const InterfacePackageDeclaration*,
                 const ComponentDeclaration*, const AttributeDeclaration*, const AliasDeclaration*,
                 const SubprogramDeclaration*, const InterfaceSubprogramDeclaration*, const SubprogramBody*,
                 const SubprogramInstantiation*, const PackageDeclaration*, const PackageBody*,
                 const PackageInstantiation*, const ConfigurationDeclaration*, const EntityDeclaration*,
                 const ArchitectureBody*, const ContextDeclaration*, const ForGenerateStatement*,
                 const LabeledConcurrentStatement*, const LabeledSequentialStatement*, const ModeViewDeclaration*,
                 const GroupTemplateDeclaration*, const GroupDeclaration*>;

/// A declaring node shown to `visit_node`: its kind, the node, an optional second node and
/// the slot in which the analysis records the declared entity. `Slot` is `Reference` on a
/// mutable walk and `const Reference` on a read-only one.
template <typename Slot>
struct BasicSearchNode {
  SearchNodeKind kind;
  SearchNodeRef node;
  SearchNodeRef second;
  Slot& decl;

  BasicSearchNode(SearchNodeKind kind, SearchNodeRef node, SearchNodeRef second, Slot& decl)
      : kind(kind), node(node), second(second), decl(decl) {}
  /// A writable node seen read-only, so a read-only searcher can walk a mutable tree.
  template <typename Other>
    requires std::is_same_v<Slot, const Other>
  BasicSearchNode(const BasicSearchNode<Other>& other)
      : kind(other.kind), node(other.node), second(other.second), decl(other.decl) {}

  /// The node as a T, or null when it is absent or of another type.
  template <typename T>
  const T* get() const {
    const auto* p = std::get_if<const T*>(&node);
    return p ? *p : nullptr;
  }
  /// The second node as a T, or null.
  template <typename T>
  const T* get_second() const {
    const auto* p = std::get_if<const T*>(&second);
    return p ? *p : nullptr;
  }
};

/// The node of a walk over a mutable tree: its declaration slot is writable.
using SearchNode = BasicSearchNode<Reference>;
/// The node of a walk over a const tree.
using ConstSearchNode = BasicSearchNode<const Reference>;

/// What the walk calls on a searcher; `Slot` is `Reference` for a mutable walk and
/// `const Reference` for a read-only one. Each call gets the unit's token access first.
template <typename S, typename Slot>
concept SearcherFor = requires(S& s, const TokenAccess& ctx, const BasicSearchNode<Slot>& node, SearchPos pos,
                               Slot& slot) {
  { s.visit_node(ctx, node) } -> std::same_as<SearchState>;
  { s.visit_reference(ctx, pos, slot) } -> std::same_as<SearchState>;
  { s.visit_position(ctx, pos) } -> std::same_as<SearchState>;
};

/// A searcher that answers not finished everywhere. Derive from it and define the
/// operations you need; the others keep these.
struct SearcherBase {
  template <typename Slot>
  SearchState visit_node(const TokenAccess&, const BasicSearchNode<Slot>&) {
    return SearchState::NotFinished;
  }
  template <typename Slot>
  SearchState visit_reference(const TokenAccess&, SearchPos, Slot&) {
    return SearchState::NotFinished;
  }
  SearchState visit_position(const TokenAccess&, SearchPos) { return SearchState::NotFinished; }
};

/// T with the constness of `Like`: a node reached from a const node is const.
template <typename Like, typename T>
using CopyConst = std::conditional_t<std::is_const_v<Like>, const T, T>;

/// A node of type T, const or not.
template <typename N, typename T>
concept NodeOf = std::same_as<std::remove_const_t<N>, T>;

/// The slot type a walk over N hands out.
template <typename N>
using SlotFor = CopyConst<N, Reference>;

/// The child owned by `p`, with the constness of the owner `Like` (a `unique_ptr` does not
/// pass it on by itself).
template <typename Like, typename T>
CopyConst<Like, T>& owned(const std::unique_ptr<T>& p) {
  return *p;
}

/// Ends the enclosing walk step with found as soon as a call or child answered found.
#define ZEVRIK_SEARCH(step)                                                         \
  do {                                                                              \
    if ((step) == ::zevrik::SearchResult::Found) return ::zevrik::SearchResult::Found; \
  } while (0)

/// Shows a declaring node to the searcher.
template <typename S, typename Slot>
SearchResult offer_node(S& s, const TokenAccess& ctx, SearchNodeKind kind, SearchNodeRef node, SearchNodeRef second,
                        Slot& decl) {
  const BasicSearchNode<Slot> search_node{kind, node, second, decl};
  return s.visit_node(ctx, search_node) == SearchState::Found ? SearchResult::Found : SearchResult::NotFound;
}

/// Shows a reference slot, with the position of the referring text.
template <typename S, typename Slot>
SearchResult offer_reference(S& s, const TokenAccess& ctx, SearchPos pos, Slot& slot) {
  return s.visit_reference(ctx, pos, slot) == SearchState::Found ? SearchResult::Found : SearchResult::NotFound;
}

/// Shows the position of a construct.
template <typename S>
SearchResult offer_position(S& s, const TokenAccess& ctx, SearchPos pos) {
  return s.visit_position(ctx, pos) == SearchState::Found ? SearchResult::Found : SearchResult::NotFound;
}

/// The nodes passed on the way down a chain (an operator chain's left spine, a name's
/// prefixes), to finish them on the way back up without recursing once per level. Chains of
/// ordinary depth stay in the inline buffer, so the walk allocates nothing for them.
template <typename T>
class SpineStack {
 public:
  void push(T* node) {
    if (size_ < inline_.size()) inline_[size_] = node;
    else overflow_.push_back(node);
    ++size_;
  }
  T* pop() {
    --size_;
    if (size_ < inline_.size()) return inline_[size_];
    T* node = overflow_.back();
    overflow_.pop_back();
    return node;
  }
  bool empty() const { return size_ == 0; }

 private:
  // Left uninitialised: only the entries below size_ are ever read, and the walk makes one
  // of these per prefixed name and per operator chain.
  std::array<T*, 16> inline_;
  std::size_t size_ = 0;
  std::vector<T*> overflow_;
};

// ---------------------------------------------------------------------------------------
// Walk steps (node, [position,] token access, searcher). Defined in search_names.h,
// search_statements.h and search_units.h; declared here so the families can call each other.

// Names, expressions and subtype indications.
template <typename S, typename N>
  requires NodeOf<N, WithTokenSpan<Name>>
SearchResult walk_positioned_name(N& name, const TokenAccess& ctx, S& s);
template <typename S, typename N>
  requires NodeOf<N, Name>
SearchResult walk_name(N& name, SearchPos pos, const TokenAccess& ctx, S& s);
template <typename S, typename E>
  requires NodeOf<E, WithTokenSpan<Expression>>
SearchResult walk_positioned_expression(E& expr, const TokenAccess& ctx, S& s);
template <typename S, typename E>
  requires NodeOf<E, Expression>
SearchResult walk_expression(E& expr, SearchPos pos, const TokenAccess& ctx, S& s);
template <typename S, typename A>
  requires NodeOf<A, WithTokenSpan<ElementAssociation>>
SearchResult walk_element_association(A& association, const TokenAccess& ctx, S& s);
template <typename S, typename C>
  requires NodeOf<C, WithTokenSpan<Choice>>
SearchResult walk_choice(C& choice, const TokenAccess& ctx, S& s);
template <typename S, typename R>
  requires NodeOf<R, DiscreteRange>
SearchResult walk_discrete_range(R& range, const TokenAccess& ctx, S& s);
template <typename S, typename R>
  requires NodeOf<R, RangeExpression>
SearchResult walk_range(R& range, const TokenAccess& ctx, S& s);
template <typename S, typename T>
  requires NodeOf<T, SubtypeIndication>
SearchResult walk_subtype_indication(T& subtype, const TokenAccess& ctx, S& s);
template <typename S, typename C>
  requires NodeOf<C, WithTokenSpan<SubtypeConstraint>>
SearchResult walk_constraint(C& constraint, const TokenAccess& ctx, S& s);
template <typename S, typename L>
  requires NodeOf<L, SeparatedList<AssociationElement>>
SearchResult walk_association_list(L& list, const TokenAccess& ctx, S& s);
template <typename S, typename T>
  requires NodeOf<T, TypeMarkSignature>
SearchResult walk_signature(T& signature, const TokenAccess& ctx, S& s);

// Design units, context items, interfaces and declarations.
template <typename S, typename U>
  requires NodeOf<U, AnyDesignUnit>
SearchResult walk_design_unit(U& unit, const TokenAccess& ctx, S& s);
template <typename S, typename C>
  requires NodeOf<C, ContextItem>
SearchResult walk_context_item(C& item, const TokenAccess& ctx, S& s);
template <typename S, typename I>
  requires NodeOf<I, InterfaceDeclaration>
SearchResult walk_interface_declaration(I& interface, const TokenAccess& ctx, S& s);
template <typename S, typename L>
  requires NodeOf<L, InterfaceList>
SearchResult walk_interface_list(L& list, const TokenAccess& ctx, S& s);
template <typename S, typename D>
  requires NodeOf<D, WithTokenSpan<Declaration>>
SearchResult walk_declaration(D& declaration, const TokenAccess& ctx, S& s);
template <typename S, typename D>
  requires NodeOf<D, DeclarativePart>
SearchResult walk_declarations(D& declarations, const TokenAccess& ctx, S& s);
template <typename S, typename T>
  requires NodeOf<T, SubprogramSpecification>
SearchResult walk_subprogram_specification(T& specification, const TokenAccess& ctx, S& s);

// Statements.
template <typename S, typename T>
  requires NodeOf<T, LabeledConcurrentStatement>
SearchResult walk_concurrent_statement(T& statement, const TokenAccess& ctx, S& s);
template <typename S, typename T>
  requires NodeOf<T, ConcurrentStatements>
SearchResult walk_concurrent_statements(T& statements, const TokenAccess& ctx, S& s);
template <typename S, typename T>
  requires NodeOf<T, LabeledSequentialStatement>
SearchResult walk_sequential_statement(T& statement, const TokenAccess& ctx, S& s);
template <typename S, typename T>
  requires NodeOf<T, SequentialStatements>
SearchResult walk_sequential_statements(T& statements, const TokenAccess& ctx, S& s);

}  // namespace zevrik

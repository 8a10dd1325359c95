/// @file search_units.h
/// @brief The walk of design units, context items, interface lists, declarations, type
/// definitions, subprogram specifications and the records of configurations.
///
/// A unit's context clause comes before the unit's node (an architecture's entity name
/// too); a context declaration is offered before its items. Declarations of several
/// identifiers offer one node per identifier before any of their other parts.
#pragma once

#include <limits>
#include <variant>

#include "ast/search.h"
#include "ast/search_names.h"
#include "ast/search_statements.h"

namespace zevrik {

// Offers the clause as a whole before the names inside it, so a searcher sees the enclosing span
// first and the narrower name positions after it. The constness of the item passed in is kept
// through the auto& parameters, so one template can serve both read-only and changing searches.
template <typename S, typename C>
  requires NodeOf<C, ContextItem>
SearchResult walk_context_item(C& item, const TokenAccess& ctx, S& s) {
  ZEVRIK_SEARCH(offer_position(s, ctx, SearchPos::of_span(item.span())));
  return std::visit(
      [&](auto& clause) -> SearchResult {
        using V = std::remove_cvref_t<decltype(clause)>;
        // A library clause holds bare identifiers, each with a token and a reference, so they are
        // offered directly. The other clauses hold full names, which may have prefixes and
        // suffixes and need the name walk. The else branch has no static_assert, so a new clause
        // type compiles here if it has item.name_list with walkable names.
        if constexpr (std::is_same_v<V, WithTokenSpan<LibraryClause>>) {
          for (auto& name : clause.item.name_list) {
            ZEVRIK_SEARCH(offer_reference(s, ctx, SearchPos::of_token(name.item.token), name.reference));
          }
        } else {
          for (auto& name : clause.item.name_list) ZEVRIK_SEARCH(walk_positioned_name(name, ctx, s));
        }
        return SearchResult::NotFound;
      },
      item.value);
}

// Walks the items in stored order. An empty clause gives NotFound at once, which lets the package
// walks below call this without first testing whether there is a context clause.
template <typename S, typename C>
  requires NodeOf<C, ContextClause>
SearchResult walk_context_clause(C& clause, const TokenAccess& ctx, S& s) {
  for (auto& item : clause) ZEVRIK_SEARCH(walk_context_item(item, ctx, s));
  return SearchResult::NotFound;
}

/// One node per identifier, all with the same node and kind, each with its own slot.
template <typename S, typename Idents>
SearchResult offer_identifier_nodes(SearchNodeKind kind, SearchNodeRef node, Idents& idents, const TokenAccess& ctx,
                                    S& s) {
  // For "a, b, c" this makes three offers with the same kind and node pointer; ident.decl is the
  // one argument that differs. A searcher that needs to know which identifier was hit must
  // therefore use the slot, not the node.
  for (auto& ident : idents) ZEVRIK_SEARCH(offer_node(s, ctx, kind, node, {}, ident.decl));
  return SearchResult::NotFound;
}

// Handles one entry of a generic, port or parameter list. The branches compare V with plain node
// types, so the lambda must receive the node itself rather than a holder of it, which is why
// visit_deref is used here instead of std::visit.
template <typename S, typename I>
  requires NodeOf<I, InterfaceDeclaration>
SearchResult walk_interface_declaration(I& interface, const TokenAccess& ctx, S& s) {
  return visit_deref(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, InterfaceObjectDeclaration>) {
          ZEVRIK_SEARCH(offer_identifier_nodes(SearchNodeKind::InterfaceObjectDecl, &v, v.idents, ctx, s));
          // An object's mode has two forms: a subtype with an optional default expression, or a
          // mode view with an optional subtype. This branch returns on all paths, so the code
          // after it may take the view form for granted.
          if (auto* simple = std::get_if<SimpleModeIndication>(&v.mode.value)) {
            ZEVRIK_SEARCH(walk_subtype_indication(simple->subtype_indication, ctx, s));
            if (simple->expression) return walk_positioned_expression(*simple->expression, ctx, s);
            return SearchResult::NotFound;
          }
          // The view name goes before the subtype, in the order in which "view v of t" is written.
          auto& view = get_node<ModeViewIndication>(v.mode.value);
          ZEVRIK_SEARCH(walk_positioned_name(view.name, ctx, s));
          if (view.subtype_indication) return walk_subtype_indication(*view.subtype_indication, ctx, s);
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, InterfaceFileDeclaration>) {
          ZEVRIK_SEARCH(offer_identifier_nodes(SearchNodeKind::InterfaceFileDecl, &v, v.idents, ctx, s));
          return walk_subtype_indication(v.subtype_indication, ctx, s);
        } else if constexpr (std::is_same_v<V, InterfaceTypeDeclaration>) {
          // The node offered is the identifier's tree, not the declaration v, unlike the sibling
          // branches. A searcher that handles InterfaceTypeDecl must expect an identifier behind
          // the node reference. There are no further parts to walk.
          return offer_node(s, ctx, SearchNodeKind::InterfaceTypeDecl, &v.ident.tree, {}, v.ident.decl);
        } else if constexpr (std::is_same_v<V, InterfaceSubprogramDeclaration>) {
          ZEVRIK_SEARCH(
              offer_node(s, ctx, SearchNodeKind::SubprogramDecl, &v, {}, v.specification.designator().decl));
          // The default is walked before the parameters and return type, although VHDL writes it
          // after them. Code that depends on the order of offers must not assume source order
          // here. A default that is not a name has nothing to offer.
          if (v.default_) {
            if (auto* name = std::get_if<WithTokenSpan<Name>>(&v.default_->value)) {
              ZEVRIK_SEARCH(walk_positioned_name(*name, ctx, s));
            }
          }
          return walk_subprogram_specification(v.specification, ctx, s);
        } else {
          static_assert(std::is_same_v<V, InterfacePackageDeclaration>);
          ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::InterfacePackageDecl, &v, {}, v.ident.decl));
          ZEVRIK_SEARCH(walk_positioned_name(v.package_name, ctx, s));
          // The generic map is a variant, and the association list is the one form walked. With
          // another form the walk ends after the package name.
          if (auto* map = std::get_if<SeparatedList<AssociationElement>>(&v.generic_map.item.value)) {
            return walk_association_list(*map, ctx, s);
          }
          return SearchResult::NotFound;
        }
      },
      interface.value);
}

// Serves generic, port and parameter lists alike; the list's own kind is not passed on to the
// searcher. Entries are walked in stored order, and an empty list gives NotFound.
template <typename S, typename L>
  requires NodeOf<L, InterfaceList>
SearchResult walk_interface_list(L& list, const TokenAccess& ctx, S& s) {
  for (auto& item : list.items) ZEVRIK_SEARCH(walk_interface_declaration(item, ctx, s));
  return SearchResult::NotFound;
}

// Offers no node for the subprogram itself. Callers first offer their own kind, such as
// SubprogramDecl or SubprogramBodyDecl, and then call this for the parts. A new caller has to do
// the same, or the subprogram's declaration is not offered.
template <typename S, typename T>
  requires NodeOf<T, SubprogramSpecification>
SearchResult walk_subprogram_specification(T& specification, const TokenAccess& ctx, S& s) {
  return std::visit(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        // The header and parameter list are read before the test on V, so both specification types
        // must have these members. Generics go first because parameter types and the return type
        // may refer to them.
        if (v.header) {
          ZEVRIK_SEARCH(walk_interface_list(v.header->generic_list, ctx, s));
          if (v.header->map_aspect) ZEVRIK_SEARCH(walk_association_list(v.header->map_aspect->list, ctx, s));
        }
        if (v.parameter_list) ZEVRIK_SEARCH(walk_interface_list(*v.parameter_list, ctx, s));
        if constexpr (std::is_same_v<V, FunctionSpecification>) {
          // The return identifier declares a name for the result's subtype, so it is offered as a
          // node of its own, with the identifier's tree as the node. The return type that follows
          // is a plain use of a name. Procedures skip this block and end with NotFound.
          if (v.return_identifier) {
            ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::ReturnSubtypeDecl, &v.return_identifier->tree, {},
                                     v.return_identifier->decl));
          }
          return walk_positioned_name(v.return_type, ctx, s);
        }
        return SearchResult::NotFound;
      },
      specification.value);
}

/// use clause in a declarative part: its position, then its names.
template <typename S, typename U>
  requires NodeOf<U, WithTokenSpan<UseClause>>
SearchResult walk_use_clause(U& use, const TokenAccess& ctx, S& s) {
  // The span covers the whole clause and is offered first, as walk_context_item does for use
  // clauses in a context clause. Both paths thus give the same sequence: clause position, then
  // names from left to right.
  ZEVRIK_SEARCH(offer_position(s, ctx, SearchPos::of_span(use.span)));
  for (auto& name : use.item.name_list) ZEVRIK_SEARCH(walk_positioned_name(name, ctx, s));
  return SearchResult::NotFound;
}

/// What follows the node of a type declaration.
template <typename S, typename T>
  requires NodeOf<T, TypeDeclaration>
SearchResult walk_type_definition(T& type, const TokenAccess& ctx, S& s) {
  // Taken outside the visit because the alternatives hold the definition and not the type's name.
  // The pointer leads into the tree, so it stays usable after this call for as long as the tree is
  // neither moved nor destroyed.
  const Ident* type_ident = &type.ident.tree;
  return std::visit(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        // All literals share the type's identifier as their node, and the literal's own tree is
        // passed as the extra argument. For "type t is (a, b)" the offers are (t, a) and (t, b),
        // which lets a searcher find the type from a literal.
        if constexpr (std::is_same_v<V, TypeDefinition::Enumeration>) {
          for (auto& literal : v.literals) {
            ZEVRIK_SEARCH(
                offer_node(s, ctx, SearchNodeKind::EnumLiteralDecl, type_ident, &literal.tree, literal.decl));
          }
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, TypeDefinition::Numeric>) {
          // A numeric type declares nothing beyond its name, which the caller has already offered,
          // so the range is all that is left.
          return walk_range(v.range, ctx, s);
        } else if constexpr (std::is_same_v<V, PhysicalTypeDeclaration>) {
          // The range comes first, then the primary unit, then the secondary units, as in the
          // source. The primary unit has no value to pass along, so its extra argument is empty.
          ZEVRIK_SEARCH(walk_range(v.range, ctx, s));
          ZEVRIK_SEARCH(
              offer_node(s, ctx, SearchNodeKind::PrimaryUnitDecl, &v.primary_unit.tree, {}, v.primary_unit.decl));
          for (auto& unit : v.secondary_units) {
            // A secondary unit is a declaration and a use in one. For "us = 1000 ns" the node for
            // us is offered first, with the value "1000 ns" as the extra argument, and then ns is
            // offered as a reference to the unit it multiplies.
            ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::SecondaryUnitDecl, &unit.ident.tree, &unit.value,
                                     unit.ident.decl));
            auto& multiplied = unit.value.item.unit;
            ZEVRIK_SEARCH(offer_reference(s, ctx, SearchPos::of_token(multiplied.item.token), multiplied.reference));
          }
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, TypeDefinition::Array>) {
          for (auto& index : v.indexes) {
            // An index is either a type mark, as in "natural range <>", or a discrete range, as in
            // "0 to 7". The std::get in the else branch relies on there being no third form; it
            // would throw if one were added.
            if (auto* type_mark = std::get_if<WithTokenSpan<Name>>(&index.value)) {
              ZEVRIK_SEARCH(walk_positioned_name(*type_mark, ctx, s));
            } else {
              ZEVRIK_SEARCH(walk_discrete_range(std::get<WithTokenSpan<DiscreteRange>>(index.value).item, ctx, s));
            }
          }
          return walk_subtype_indication(v.elem_indication, ctx, s);
        } else if constexpr (std::is_same_v<V, TypeDefinition::Record>) {
          // For an element declaration "x, y : bit" both identifiers are offered with the same
          // element node, and the shared subtype is walked once after them.
          for (auto& element : v.elements) {
            ZEVRIK_SEARCH(
                offer_identifier_nodes(SearchNodeKind::ElementDecl, &element.item, element.item.idents, ctx, s));
            ZEVRIK_SEARCH(walk_subtype_indication(element.item.subtype, ctx, s));
          }
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, TypeDefinition::Access>) {
          return walk_subtype_indication(v.subtype_indication, ctx, s);
        } else if constexpr (std::is_same_v<V, TypeDefinition::Incomplete>) {
          // An incomplete type has no parts, but it holds a reference. That reference is offered
          // at the token of the type's own identifier, so the same token is offered twice: as the
          // TypeDecl node by the caller, and as a reference here.
          return offer_reference(s, ctx, SearchPos::of_token(type.ident.tree.token), v.reference);
        } else if constexpr (std::is_same_v<V, TypeDefinition::File>) {
          return walk_positioned_name(v.type_mark, ctx, s);
        } else if constexpr (std::is_same_v<V, ProtectedTypeDeclaration>) {
          if (v.header) {
            // The type of v is passed with its const, if any, since remove_reference_t strips just
            // the reference. The header is optional, so owned is reached only after the test
            // above.
            auto& header = owned<std::remove_reference_t<decltype(v)>>(v.header);
            ZEVRIK_SEARCH(walk_interface_list(header.generic_clause, ctx, s));
            if (header.generic_map) ZEVRIK_SEARCH(walk_association_list(header.generic_map->list, ctx, s));
          }
          // Items, use clauses and the other declarations in source order.
          std::size_t next_use = 0;
          // Subprograms, use clauses and other declarations are stored in three separate lists, so
          // they must be merged again by start token. The two indexes are captured by reference
          // and keep their place between calls of others_before. The merge works only if each list
          // is itself in source order.
          std::size_t next_declaration = 0;
          // Walks the use clauses and declarations not yet visited that start before limit. With
          // subprograms at tokens 10 and 30, a declaration at 15 and 40 and a use clause at 20,
          // the call for 10 does nothing, the call for 30 walks 15 and then 20, and the final call
          // walks 40.
          auto others_before = [&](TokenId limit) -> SearchResult {
            while (true) {
              const bool use = next_use < v.use_clauses.size() && v.use_clauses[next_use].span.start_token < limit;
              const bool declaration = next_declaration < v.declarations.size() &&
                                       v.declarations[next_declaration].span.start_token < limit;
              // The test of declaration must come before the comparison: when it is false,
              // next_declaration may be past the end and must not be used as an index. If both
              // start tokens were equal, the declaration would go first, because the comparison is
              // strict.
              if (use && (!declaration || v.use_clauses[next_use].span.start_token <
                                              v.declarations[next_declaration].span.start_token)) {
                // The index is advanced inside the macro argument, so this relies on ZEVRIK_SEARCH
                // evaluating its argument exactly once. The same holds for the declaration below.
                ZEVRIK_SEARCH(walk_use_clause(v.use_clauses[next_use++], ctx, s));
              } else if (declaration) {
                // This leads back into the declaration walk defined further down, so types and
                // subprograms nested among these declarations are covered by the same code.
                ZEVRIK_SEARCH(walk_declaration(v.declarations[next_declaration++], ctx, s));
              } else {
                return SearchResult::NotFound;
              }
            }
          };
          // Only the subprograms drive the loop; what stands between them is caught up first, so
          // the offers come out in source order.
          for (auto& item : v.items) {
            ZEVRIK_SEARCH(others_before(item.span.start_token));
            auto& specification = item.item.specification;
            ZEVRIK_SEARCH(
                offer_node(s, ctx, SearchNodeKind::SubprogramDecl, &item.item, {}, specification.designator().decl));
            ZEVRIK_SEARCH(walk_subprogram_specification(specification, ctx, s));
          }
          // The largest token id as the limit flushes what follows the last subprogram. It also
          // covers a type with no subprograms, where this is the one call made.
          return others_before(std::numeric_limits<TokenId>::max());
        } else if constexpr (std::is_same_v<V, ProtectedTypeBody>) {
          // The body keeps its contents in a single declarative part, already in one sequence, so
          // no merge is needed as it is for the protected type's declaration.
          return walk_declarations(v.declarations, ctx, s);
        } else {
          // Turns a missing branch into a compile error: a new kind of type definition has to be
          // handled above before the code builds again. The other visits that end in a
          // static_assert work the same way.
          static_assert(std::is_same_v<V, TypeDefinition::Subtype>);
          return walk_subtype_indication(v.subtype_indication, ctx, s);
        }
      },
      type.def.value);
}

/// A package instantiation, as a design unit or as a declaration: the generic map comes
/// before the package name.
template <typename S, typename P>
  requires NodeOf<P, PackageInstantiation>
SearchResult walk_package_instantiation(P& package, const TokenAccess& ctx, S& s) {
  ZEVRIK_SEARCH(walk_context_clause(package.context_clause, ctx, s));
  ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::PackageInstanceDecl, &package, {}, package.ident.decl));
  // This order differs from the source, where the package name stands before its generic map. The
  // instantiation of a subprogram in walk_declaration takes the name first.
  if (package.generic_map) ZEVRIK_SEARCH(walk_association_list(package.generic_map->list, ctx, s));
  return walk_positioned_name(package.package_name, ctx, s);
}

/// A package declaration, as a design unit or inside a declarative part.
template <typename S, typename P>
  requires NodeOf<P, PackageDeclaration>
SearchResult walk_package_declaration(P& package, const TokenAccess& ctx, S& s) {
  // Also runs for a package nested in a declarative part, since both callers share this function;
  // an empty clause then adds no offers.
  ZEVRIK_SEARCH(walk_context_clause(package.context_clause, ctx, s));
  ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::PackageDecl, &package, {}, package.ident.decl));
  // Generics, then the generic map, then the declarations, which may refer to both. The map can be
  // present only as its own optional part, so it is tested apart from the generic clause.
  if (package.generic_clause) ZEVRIK_SEARCH(walk_interface_list(*package.generic_clause, ctx, s));
  if (package.generic_map) ZEVRIK_SEARCH(walk_association_list(package.generic_map->list, ctx, s));
  return walk_declarations(package.declarations, ctx, s);
}

/// A package body, as a design unit or inside a declarative part.
template <typename S, typename P>
  requires NodeOf<P, PackageBody>
SearchResult walk_package_body(P& body, const TokenAccess& ctx, S& s) {
  ZEVRIK_SEARCH(walk_context_clause(body.context_clause, ctx, s));
  ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::PackageBodyDecl, &body, {}, body.ident.decl));
  return walk_declarations(body.declarations, ctx, s);
}

// ---------------------------------------------------------------------------------------
// Configurations: component specifications, binding indications, block configurations

template <typename S, typename B>
  requires NodeOf<B, BindingIndication>
SearchResult walk_binding_indication(B& binding, const TokenAccess& ctx, S& s) {
  if (binding.entity_aspect) {
    ZEVRIK_SEARCH(std::visit(
        [&](auto& aspect) -> SearchResult {
          using V = std::remove_cvref_t<decltype(aspect)>;
          // An open aspect has no name to walk. The else has to belong to the if constexpr, so
          // that aspect.name is not compiled for the Open alternative.
          if constexpr (std::is_same_v<V, EntityAspect::Open>) return SearchResult::NotFound;
          else return walk_positioned_name(aspect.name, ctx, s);
        },
        binding.entity_aspect->value));
  }
  if (binding.generic_map) ZEVRIK_SEARCH(walk_association_list(binding.generic_map->list, ctx, s));
  if (binding.port_map) ZEVRIK_SEARCH(walk_association_list(binding.port_map->list, ctx, s));
  return SearchResult::NotFound;
}

// Takes the whole vector and flattens it: the names of the first binding, then those of the next.
// No position is offered for a binding as such.
template <typename S, typename V>
  requires NodeOf<V, std::vector<VUnitBindingIndication>>
SearchResult walk_vunit_bindings(V& bindings, const TokenAccess& ctx, S& s) {
  for (auto& binding : bindings) {
    for (auto& name : binding.vunit_list) ZEVRIK_SEARCH(walk_positioned_name(name, ctx, s));
  }
  return SearchResult::NotFound;
}

// Offers no node, since a block configuration declares nothing; what a searcher sees are the
// names, use clauses and bindings inside it. The depth of the recursion follows the nesting of the
// configuration in the source.
template <typename S, typename B>
  requires NodeOf<B, BlockConfiguration>
SearchResult walk_block_configuration(B& block, const TokenAccess& ctx, S& s) {
  ZEVRIK_SEARCH(walk_positioned_name(block.block_spec, ctx, s));
  for (auto& use : block.use_clauses) ZEVRIK_SEARCH(walk_use_clause(use, ctx, s));
  for (auto& item : block.items) {
    // Blocks can nest in two ways: directly as an item, handled here, or within a component
    // configuration, handled at the end of the loop body.
    if (auto* nested = std::get_if<BlockConfiguration>(&item.value)) {
      ZEVRIK_SEARCH(walk_block_configuration(*nested, ctx, s));
      continue;
    }
    // Relies on an item being one of exactly two forms. Unlike the static_assert chains, a third
    // form would not be caught by the compiler here; std::get would throw at run time.
    auto& component = std::get<ComponentConfiguration>(item.value);
    ZEVRIK_SEARCH(walk_positioned_name(component.spec.component_name, ctx, s));
    if (component.bind_ind) ZEVRIK_SEARCH(walk_binding_indication(*component.bind_ind, ctx, s));
    ZEVRIK_SEARCH(walk_vunit_bindings(component.vunit_bind_inds, ctx, s));
    // The inner block comes last because it configures the inside of the entity that the binding
    // above has chosen.
    if (component.block_config) ZEVRIK_SEARCH(walk_block_configuration(*component.block_config, ctx, s));
  }
  return SearchResult::NotFound;
}

// ---------------------------------------------------------------------------------------
// Declarations

template <typename S, typename D>
  requires NodeOf<D, WithTokenSpan<Declaration>>
SearchResult walk_declaration(D& declaration, const TokenAccess& ctx, S& s) {
  return visit_deref(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, ObjectDeclaration>) {
          ZEVRIK_SEARCH(offer_identifier_nodes(SearchNodeKind::ObjectDecl, &v, v.idents, ctx, s));
          ZEVRIK_SEARCH(walk_subtype_indication(v.subtype_indication, ctx, s));
          if (v.expression) ZEVRIK_SEARCH(walk_positioned_expression(*v.expression, ctx, s));
          // The further values of a conditional initial value are stored as pairs. With the first
          // expression a and one pair of condition c and value b, the walk goes a, c, b, matching
          // "a when c else b".
          for (auto& alternative : v.else_values) {
            ZEVRIK_SEARCH(walk_positioned_expression(alternative.condition, ctx, s));
            ZEVRIK_SEARCH(walk_positioned_expression(alternative.value, ctx, s));
          }
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, FileDeclaration>) {
          ZEVRIK_SEARCH(offer_identifier_nodes(SearchNodeKind::FileDecl, &v, v.idents, ctx, s));
          ZEVRIK_SEARCH(walk_subtype_indication(v.subtype_indication, ctx, s));
          // The open mode is walked before the file name, as written in "file f : t open m is n".
          // Either can be absent without the other.
          if (v.open_info) ZEVRIK_SEARCH(walk_positioned_expression(v.open_info->expr, ctx, s));
          if (v.file_name) return walk_positioned_expression(v.file_name->expr, ctx, s);
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, TypeDeclaration>) {
          // The node has to be offered here, because walk_type_definition begins with what comes
          // after it and offers no TypeDecl itself.
          ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::TypeDecl, &v, {}, v.ident.decl));
          return walk_type_definition(v, ctx, s);
        } else if constexpr (std::is_same_v<V, ComponentDeclaration>) {
          ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::ComponentDecl, &v, {}, v.ident.decl));
          if (v.generic_list) ZEVRIK_SEARCH(walk_interface_list(*v.generic_list, ctx, s));
          if (v.port_list) return walk_interface_list(*v.port_list, ctx, s);
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, AttributeItem>) {
          // One item type covers two constructs. An attribute declaration introduces a name and
          // gets a node, while an attribute specification gives a value to something that exists
          // and so yields only references.
          if (auto* attribute = std::get_if<AttributeDeclaration>(&v.value)) {
            ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::AttributeDecl, attribute, {}, attribute->ident.decl));
            return walk_positioned_name(attribute->type_mark, ctx, s);
          }
          auto& specification = std::get<AttributeSpecification>(v.value);
          ZEVRIK_SEARCH(offer_reference(s, ctx, SearchPos::of_token(specification.ident.item.token),
                                        specification.ident.reference));
          // The entity name is a variant, and the tag is the form that carries a reference. For
          // the other forms the walk moves on to the value expression. The signature, when
          // present, tells overloaded subprograms or literals apart, so it follows the designator
          // it belongs to.
          if (auto* tag = std::get_if<EntityTag>(&specification.entity_name.value)) {
            ZEVRIK_SEARCH(offer_reference(s, ctx, SearchPos::of_token(tag->designator.token),
                                          tag->designator.item.reference));
            if (tag->signature) ZEVRIK_SEARCH(walk_signature(tag->signature->item, ctx, s));
          }
          return walk_positioned_expression(specification.expr, ctx, s);
        } else if constexpr (std::is_same_v<V, AliasDeclaration>) {
          ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::AliasDecl, &v, {}, v.designator.decl));
          if (v.subtype_indication) ZEVRIK_SEARCH(walk_subtype_indication(*v.subtype_indication, ctx, s));
          // The aliased name goes before its signature, since the signature selects among the
          // overloads of that name.
          ZEVRIK_SEARCH(walk_positioned_name(v.name, ctx, s));
          if (v.signature) return walk_signature(v.signature->item, ctx, s);
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, SubprogramDeclaration>) {
          ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::SubprogramDecl, &v, {}, v.specification.designator().decl));
          return walk_subprogram_specification(v.specification, ctx, s);
        } else if constexpr (std::is_same_v<V, SubprogramInstantiation>) {
          ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::SubprogramInstanceDecl, &v, {}, v.ident.decl));
          ZEVRIK_SEARCH(walk_positioned_name(v.subprogram_name, ctx, s));
          if (v.signature) ZEVRIK_SEARCH(walk_signature(v.signature->item, ctx, s));
          if (v.generic_map) return walk_association_list(v.generic_map->list, ctx, s);
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, SubprogramBody>) {
          // The body has its own node kind, so a searcher can tell it from the SubprogramDecl of a
          // separate declaration. The specification, local declarations and statements then follow
          // in source order.
          ZEVRIK_SEARCH(
              offer_node(s, ctx, SearchNodeKind::SubprogramBodyDecl, &v, {}, v.specification.designator().decl));
          ZEVRIK_SEARCH(walk_subprogram_specification(v.specification, ctx, s));
          ZEVRIK_SEARCH(walk_declarations(v.declarations, ctx, s));
          return walk_sequential_statements(v.statements, ctx, s);
        } else if constexpr (std::is_same_v<V, WithTokenSpan<UseClause>>) {
          return walk_use_clause(v, ctx, s);
        } else if constexpr (std::is_same_v<V, PackageInstantiation>) {
          return walk_package_instantiation(v, ctx, s);
        } else if constexpr (std::is_same_v<V, ConfigurationSpecification>) {
          // No node: a configuration specification declares nothing.
          ZEVRIK_SEARCH(walk_positioned_name(v.spec.component_name, ctx, s));
          ZEVRIK_SEARCH(walk_binding_indication(v.bind_ind, ctx, s));
          return walk_vunit_bindings(v.vunit_bind_inds, ctx, s);
        } else if constexpr (std::is_same_v<V, DisconnectionSpecification>) {
          // No node: a disconnection specification declares nothing.
          if (auto* names = std::get_if<std::vector<WithTokenSpan<Name>>>(&v.signals)) {
            for (auto& name : *names) ZEVRIK_SEARCH(walk_positioned_name(name, ctx, s));
          }
          ZEVRIK_SEARCH(walk_positioned_name(v.type_mark, ctx, s));
          return walk_positioned_expression(v.after, ctx, s);
        } else if constexpr (std::is_same_v<V, GroupTemplateDeclaration>) {
          // A group template is fully covered by its own node. The classes of entity it lists are
          // not offered.
          return offer_node(s, ctx, SearchNodeKind::GroupTemplateDecl, &v, {}, v.ident.decl);
        } else if constexpr (std::is_same_v<V, GroupDeclaration>) {
          ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::GroupDecl, &v, {}, v.ident.decl));
          ZEVRIK_SEARCH(walk_positioned_name(v.template_name, ctx, s));
          for (auto& constituent : v.constituents) ZEVRIK_SEARCH(walk_positioned_name(constituent, ctx, s));
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, PackageDeclaration>) {
          return walk_package_declaration(v, ctx, s);
        } else if constexpr (std::is_same_v<V, PackageBody>) {
          return walk_package_body(v, ctx, s);
        } else if constexpr (std::is_same_v<V, PslDeclaration>) {
          // PSL is kept as text: it declares nothing the analysis knows, its names refer.
          for (auto& name : v.names) {
            ZEVRIK_SEARCH(offer_reference(s, ctx, SearchPos::of_token(name.item.token), name.reference));
          }
          return SearchResult::NotFound;
        } else {
          static_assert(std::is_same_v<V, ModeViewDeclaration>);
          ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::ViewDecl, &v, {}, v.ident.decl));
          ZEVRIK_SEARCH(walk_subtype_indication(v.typ, ctx, s));
          // The element names on the left refer to elements of the record type, so they are
          // offered as references and get no nodes. One entry can list several names that share a
          // mode.
          for (auto& element : v.elements) {
            for (auto& name : element.names) {
              ZEVRIK_SEARCH(offer_reference(s, ctx, SearchPos::of_token(name.item.token), name.reference));
            }
            // Only the record and array modes carry a name to walk. For an element with another
            // mode, such as a plain direction, its names above are all there is.
            if (auto* record = std::get_if<ElementMode::Record>(&element.mode.value)) {
              ZEVRIK_SEARCH(walk_positioned_name(record->name, ctx, s));
            } else if (auto* array = std::get_if<ElementMode::Array>(&element.mode.value)) {
              ZEVRIK_SEARCH(walk_positioned_name(array->name, ctx, s));
            }
          }
          return SearchResult::NotFound;
        }
      },
      declaration.item.value);
}

// Shared by design units, packages, subprogram bodies and protected bodies, so a declaration kind
// added to walk_declaration is reached from all of them.
template <typename S, typename D>
  requires NodeOf<D, DeclarativePart>
SearchResult walk_declarations(D& declarations, const TokenAccess& ctx, S& s) {
  for (auto& declaration : declarations) ZEVRIK_SEARCH(walk_declaration(declaration, ctx, s));
  return SearchResult::NotFound;
}

// ---------------------------------------------------------------------------------------
// Design units

template <typename S, typename U>
  requires NodeOf<U, AnyDesignUnit>
SearchResult walk_design_unit(U& unit, const TokenAccess& ctx, S& s) {
  // Kept as a named generic lambda because it is passed to the inner of two visits below. One
  // chain of branches serves all unit kinds, whichever inner variant they come from.
  auto walk = [&](auto& v) -> SearchResult {
    using V = std::remove_cvref_t<decltype(v)>;
    if constexpr (std::is_same_v<V, EntityDeclaration>) {
      ZEVRIK_SEARCH(walk_context_clause(v.context_clause, ctx, s));
      ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::EntityDecl, &v, {}, v.ident.decl));
      if (v.generic_clause) ZEVRIK_SEARCH(walk_interface_list(*v.generic_clause, ctx, s));
      // Generics go before ports because port types may depend on them, for instance in the bounds
      // of a vector.
      if (v.port_clause) ZEVRIK_SEARCH(walk_interface_list(*v.port_clause, ctx, s));
      ZEVRIK_SEARCH(walk_declarations(v.declarations, ctx, s));
      return walk_concurrent_statements(v.statements, ctx, s);
    } else if constexpr (std::is_same_v<V, ArchitectureBody>) {
      ZEVRIK_SEARCH(walk_context_clause(v.context_clause, ctx, s));
      ZEVRIK_SEARCH(offer_reference(s, ctx, SearchPos::of_token(v.entity_name.item.token), v.entity_name.reference));
      ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::ArchitectureDecl, &v, {}, v.ident.decl));
      ZEVRIK_SEARCH(walk_declarations(v.declarations, ctx, s));
      return walk_concurrent_statements(v.statements, ctx, s);
    } else if constexpr (std::is_same_v<V, PackageDeclaration>) {
      return walk_package_declaration(v, ctx, s);
    } else if constexpr (std::is_same_v<V, PackageBody>) {
      return walk_package_body(v, ctx, s);
    } else if constexpr (std::is_same_v<V, PackageInstantiation>) {
      return walk_package_instantiation(v, ctx, s);
    } else if constexpr (std::is_same_v<V, ConfigurationDeclaration>) {
      ZEVRIK_SEARCH(walk_context_clause(v.context_clause, ctx, s));
      ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::ConfigurationDecl, &v, {}, v.ident.decl));
      // The entity name is walked after the node here, whereas an architecture's is offered before
      // it. A searcher that keeps the current unit from the last node must allow for this
      // difference.
      ZEVRIK_SEARCH(walk_positioned_name(v.entity_name, ctx, s));
      ZEVRIK_SEARCH(walk_declarations(v.declarations, ctx, s));
      ZEVRIK_SEARCH(walk_vunit_bindings(v.vunit_bind_inds, ctx, s));
      return walk_block_configuration(v.block_config, ctx, s);
    } else {
      static_assert(std::is_same_v<V, ContextDeclaration>);
      // A context declaration holds its items in the same form as the context clause of a unit, so
      // the same walk serves both, except that here the node comes first.
      ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::ContextDecl, &v, {}, v.ident.decl));
      return walk_context_clause(v.items, ctx, s);
    }
  };
  // The unit is a variant of variants: the outer visit picks the group and the inner one the
  // concrete unit, which is then passed to walk. The lambda takes kind by auto& so that the unit's
  // constness carries through to v.
  return std::visit([&](auto& kind) { return std::visit(walk, kind.value); }, unit.value);
}

}  // namespace zevrik

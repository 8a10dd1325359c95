/// @file search_names.h
/// @brief The walk of names, expressions, aggregates, choices, ranges, subtype indications,
/// constraints, signatures and association lists.
///
/// Most reference slots live here. A simple name's reference is offered with the position
/// of the nearest enclosing positioned node, handed down as `pos`; references that own a
/// token (a suffix, an operator, an attribute, a physical unit) are offered at that token.
/// Operator chains and name prefixes are walked along their spine with an explicit stack,
/// so a chain of any length walks on a small machine stack.
#pragma once

#include <variant>

#include "ast/search.h"

namespace zevrik {

// Offers the span of the whole name as a position first, then walks the name with that same span.
// The span becomes the `pos` at which a simple name's reference is offered. Callers that must not
// offer the position, such as walk_target and the formals in walk_association_list, call walk_name
// directly instead.
template <typename S, typename N>
  requires NodeOf<N, WithTokenSpan<Name>>
SearchResult walk_positioned_name(N& name, const TokenAccess& ctx, S& s) {
  const SearchPos pos = SearchPos::of_span(name.span);
  ZEVRIK_SEARCH(offer_position(s, ctx, pos));
  return walk_name(name.item, pos, ctx, s);
}

// Unlike walk_positioned_name, this makes no offer of its own: the span is only turned into the
// `pos` that a simple name inside the expression will use for its reference.
template <typename S, typename E>
  requires NodeOf<E, WithTokenSpan<Expression>>
SearchResult walk_positioned_expression(E& expr, const TokenAccess& ctx, S& s) {
  return walk_expression(expr.item, SearchPos::of_span(expr.span), ctx, s);
}

/// The positioned prefix of a name that has one, else null.
template <typename N>
  requires NodeOf<N, Name>
CopyConst<N, WithTokenSpan<Name>>* name_prefix(N& name) {
  using Prefix = CopyConst<N, WithTokenSpan<Name>>;
  // The lambda needs its explicit return type because std::visit demands one type from every
  // alternative, and a bare nullptr would deduce a different one. Prefix follows the constness of
  // N, so one template serves const and mutable trees.
  return std::visit(
      [](auto& v) -> Prefix* {
        using V = std::remove_cvref_t<decltype(v)>;
        // SelectedName is held through a unique_ptr and its prefix lies inside it, so the owner is
        // unwrapped and the member's address taken. In the next branch the name part is held by
        // value and the prefix itself is what is owned.
        if constexpr (std::is_same_v<V, std::unique_ptr<SelectedName>>) {
          return &owned<N>(v).prefix;
        } else if constexpr (std::is_same_v<V, SelectedAllName> || std::is_same_v<V, SliceName>) {
          return &owned<N>(v.prefix);
        } else if constexpr (std::is_same_v<V, std::unique_ptr<AttributeName>> ||
                             std::is_same_v<V, std::unique_ptr<CallOrIndexed>>) {
          return &owned<N>(v).name;
        } else {
          // Null tells walk_name that the spine ends here. The alternatives named above must match
          // those that walk_name_rest handles: one that has a prefix but falls through to this
          // branch would be treated as an innermost name and its prefix would not be walked.
          return nullptr;
        }
      },
      name.value);
}

/// The parts of an attribute name after its prefix: the user-defined attribute's
/// reference, the argument, then the signature.
template <typename S, typename A>
  requires NodeOf<A, AttributeName>
SearchResult walk_attribute_rest(A& attribute, const TokenAccess& ctx, S& s) {
  // Only a user-defined attribute carries a reference; other attributes skip straight to the
  // argument. The reference is offered at the attribute's own token, not at the span of the whole
  // name.
  if (auto* user = std::get_if<WithRef<Symbol>>(&attribute.attr.item.value)) {
    ZEVRIK_SEARCH(offer_reference(s, ctx, SearchPos::of_token(attribute.attr.token), user->reference));
  }
  // Argument and signature are both optional and independent of each other. walk_range relies on
  // this function too, so a change here affects range attributes as well as attribute names.
  if (attribute.expr) ZEVRIK_SEARCH(walk_positioned_expression(owned<A>(attribute.expr), ctx, s));
  if (attribute.signature) ZEVRIK_SEARCH(walk_signature(attribute.signature->item, ctx, s));
  return SearchResult::NotFound;
}

/// The parts of a name that follow its prefix (the prefix itself is walked by the caller).
template <typename S, typename N>
  requires NodeOf<N, Name>
SearchResult walk_name_rest(N& name, const TokenAccess& ctx, S& s) {
  return std::visit(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::unique_ptr<SelectedName>>) {
          auto& selected = owned<N>(v);
          // The suffix has its own token, so its reference is offered there. In `a.b`, `b` is
          // therefore offered at the token `b`, not at the span of `a.b`.
          return offer_reference(s, ctx, SearchPos::of_token(selected.suffix.token), selected.suffix.item.reference);
        } else if constexpr (std::is_same_v<V, SliceName>) {
          return walk_discrete_range(owned<N>(v.range), ctx, s);
        } else if constexpr (std::is_same_v<V, std::unique_ptr<AttributeName>>) {
          return walk_attribute_rest(owned<N>(v), ctx, s);
        } else if constexpr (std::is_same_v<V, std::unique_ptr<CallOrIndexed>>) {
          return walk_association_list(owned<N>(v).parameters, ctx, s);
        } else {
          // Designators and external names have nothing after a prefix. walk_name pushes only
          // names that have a prefix onto its spine, so it does not reach this branch.
          return SearchResult::NotFound;
        }
      },
      name.value);
}

/// A name without a prefix: a designator or an external name.
template <typename S, typename N>
  requires NodeOf<N, Name>
SearchResult walk_innermost_name(N& name, SearchPos pos, const TokenAccess& ctx, S& s) {
  // A simple name has no token of its own in the tree, so its reference is offered at `pos`, the
  // span handed down by the caller.
  if (auto* designator = std::get_if<WithRef<Designator>>(&name.value)) {
    return offer_reference(s, ctx, pos, designator->reference);
  }
  if (auto* external = std::get_if<std::unique_ptr<ExternalName>>(&name.value)) {
    // The subtype is walked before the path, although an external name writes its path first.
    // Every path alternative has a `name` member, so one generic lambda covers them, and `pos` is
    // not used here because that name brings its own span.
    auto& ext = owned<N>(*external);
    ZEVRIK_SEARCH(walk_subtype_indication(ext.subtype, ctx, s));
    return std::visit([&](auto& path) { return walk_positioned_name(path.name, ctx, s); }, ext.path.item.value);
  }
  return SearchResult::NotFound;
}

// Walks a name in three steps: down through the prefixes, offering the position of each, then the
// innermost name, then back up through what follows each prefix. For `a.b.c` it offers the
// positions of `a.b` and `a`, then the references of `a`, `b` and `c`, so the references come in
// text order. The position of the full name is left to the caller.
template <typename S, typename N>
  requires NodeOf<N, Name>
SearchResult walk_name(N& name, SearchPos pos, const TokenAccess& ctx, S& s) {
  auto* prefix = name_prefix(name);
  if (prefix == nullptr) return walk_innermost_name(name, pos, ctx, s);

  // Down the prefixes: each is a positioned name, offered before it is walked.
  SpineStack<N> spine;
  N* current = &name;
  // A do-while is enough because the null prefix was handled above, so at least one level exists.
  // `prefix` is always the prefix of `current` at the top of the body.
  do {
    spine.push(current);
    // `pos` is overwritten at each level so that, when the loop ends, it holds the span of the
    // innermost name. Without this the reference of `a` in `a.b.c` would be offered at the span of
    // the whole name.
    pos = SearchPos::of_span(prefix->span);
    ZEVRIK_SEARCH(offer_position(s, ctx, pos));
    current = &prefix->item;
    prefix = name_prefix(*current);
  } while (prefix != nullptr);
  ZEVRIK_SEARCH(walk_innermost_name(*current, pos, ctx, s));
  // Back up: what each level holds after its prefix.
  while (!spine.empty()) ZEVRIK_SEARCH(walk_name_rest(*spine.pop(), ctx, s));
  return SearchResult::NotFound;
}

/// An expression that is not a binary operation.
template <typename S, typename E>
  requires NodeOf<E, Expression>
SearchResult walk_expression_operand(E& expr, SearchPos pos, const TokenAccess& ctx, S& s) {
  return std::visit(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        // walk_expression sends only non-binary expressions here, so this branch does not loop
        // back and forth with it. It keeps the function correct for any expression and lets the
        // final static_assert hold.
        if constexpr (std::is_same_v<V, BinaryExpression>) {
          return walk_expression(expr, pos, ctx, s);
        } else if constexpr (std::is_same_v<V, UnaryExpression>) {
          // The operator's reference comes before the operand, matching the operator-first order
          // that walk_expression uses for binary operations.
          ZEVRIK_SEARCH(offer_reference(s, ctx, SearchPos::of_token(v.op.token), v.op.item.reference));
          return walk_positioned_expression(owned<E>(v.operand), ctx, s);
        } else if constexpr (std::is_same_v<V, Aggregate>) {
          for (auto& element : v) ZEVRIK_SEARCH(walk_element_association(element, ctx, s));
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, std::unique_ptr<QualifiedExpression>>) {
          auto& qualified = owned<E>(v);
          ZEVRIK_SEARCH(walk_positioned_name(qualified.type_mark, ctx, s));
          return walk_positioned_expression(qualified.expr, ctx, s);
        } else if constexpr (std::is_same_v<V, Name>) {
          // The name shares the span of the expression that holds it, so `pos` is passed on
          // unchanged and no separate position is offered.
          return walk_name(v, pos, ctx, s);
        } else if constexpr (std::is_same_v<V, Literal>) {
          // Among literals only a physical one holds a reference, that of its unit. In `10 ns` it
          // is offered at the token `ns`, and the number offers nothing.
          if (auto* physical = std::get_if<std::unique_ptr<PhysicalLiteral>>(&v.value)) {
            auto& literal = owned<E>(*physical);
            return offer_reference(s, ctx, SearchPos::of_token(literal.unit.item.token), literal.unit.reference);
          }
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, std::unique_ptr<WithTokenSpan<Allocator>>>) {
          auto& allocator = owned<E>(v);
          // The allocator is a positioned node of its own, so its span is offered before its
          // contents. Its two forms are then told apart: a qualified expression, or a plain
          // subtype indication, for which std::get throws if the variant holds something else.
          ZEVRIK_SEARCH(offer_position(s, ctx, SearchPos::of_span(allocator.span)));
          if (auto* qualified = std::get_if<QualifiedExpression>(&allocator.item.value)) {
            ZEVRIK_SEARCH(walk_positioned_name(qualified->type_mark, ctx, s));
            return walk_positioned_expression(qualified->expr, ctx, s);
          }
          return walk_subtype_indication(std::get<SubtypeIndication>(allocator.item.value), ctx, s);
        } else {
          // An expression alternative added later fails to compile here until it gets a branch of
          // its own, so it cannot be left out of the walk unnoticed.
          static_assert(std::is_same_v<V, ParenthesizedExpression>);
          return walk_positioned_expression(owned<E>(v.expr), ctx, s);
        }
      },
      expr.value);
}

// Walks a chain of binary operations without recursing into left operands. For `a + b - c`, parsed
// as `(a + b) - c`, it offers `-`, then `+`, then walks `a`, `b` and `c`. Right operands go
// through walk_positioned_expression, so nesting on the right side does recurse and uses machine
// stack.
template <typename S, typename E>
  requires NodeOf<E, Expression>
SearchResult walk_expression(E& expr, SearchPos pos, const TokenAccess& ctx, S& s) {
  using Binary = CopyConst<E, BinaryExpression>;
  auto* binary = std::get_if<BinaryExpression>(&expr.value);
  if (binary == nullptr) return walk_expression_operand(expr, pos, ctx, s);

  // A binary operation offers its operator, then its left operand, then its right one.
  // Down the left spine: the operators, outermost first, then the leftmost operand.
  SpineStack<Binary> spine;
  // Each turn offers one operator and pushes its node, so `binary` is non-null at the top. The
  // loop ends once the left operand is not binary, and that operand is walked with its own span
  // rather than the chain's.
  while (true) {
    ZEVRIK_SEARCH(offer_reference(s, ctx, SearchPos::of_token(binary->op.token), binary->op.item.reference));
    spine.push(binary);
    auto& left = owned<E>(binary->left);
    binary = std::get_if<BinaryExpression>(&left.item.value);
    if (binary == nullptr) {
      ZEVRIK_SEARCH(walk_expression_operand(left.item, SearchPos::of_span(left.span), ctx, s));
      break;
    }
  }
  // Back up: the right operands, innermost first.
  while (!spine.empty()) ZEVRIK_SEARCH(walk_positioned_expression(owned<E>(spine.pop()->right), ctx, s));
  return SearchResult::NotFound;
}

template <typename S, typename A>
  requires NodeOf<A, WithTokenSpan<ElementAssociation>>
SearchResult walk_element_association(A& association, const TokenAccess& ctx, S& s) {
  // A named association has its choices walked before its value, as in `x => 1`. A positional one
  // is just a positioned expression.
  return std::visit(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, ElementAssociation::Named>) {
          for (auto& choice : v.choices) ZEVRIK_SEARCH(walk_choice(choice, ctx, s));
          return walk_positioned_expression(v.expr, ctx, s);
        } else {
          return walk_positioned_expression(v, ctx, s);
        }
      },
      association.item.value);
}

template <typename S, typename C>
  requires NodeOf<C, WithTokenSpan<Choice>>
SearchResult walk_choice(C& choice, const TokenAccess& ctx, S& s) {
  // The same span serves twice: as the position offered for the choice and as the `pos` of an
  // expression choice. An expression choice therefore needs no further position of its own.
  const SearchPos pos = SearchPos::of_span(choice.span);
  ZEVRIK_SEARCH(offer_position(s, ctx, pos));
  return std::visit(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Expression>) {
          return walk_expression(v, pos, ctx, s);
        } else if constexpr (std::is_same_v<V, DiscreteRange>) {
          return walk_discrete_range(v, ctx, s);
        } else {
          // A choice that is neither an expression nor a range, such as `others`, has only its
          // position to offer.
          return SearchResult::NotFound;
        }
      },
      choice.item.value);
}

template <typename S, typename R>
  requires NodeOf<R, DiscreteRange>
SearchResult walk_discrete_range(R& range, const TokenAccess& ctx, S& s) {
  return std::visit(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        // A discrete subtype is a type mark with an optional range, as in `integer range 0 to 7`;
        // the mark is walked first. The other form is a bare range and goes straight to
        // walk_range.
        if constexpr (std::is_same_v<V, DiscreteSubtype>) {
          ZEVRIK_SEARCH(walk_positioned_name(v.type_mark, ctx, s));
          if (v.range) return walk_range(*v.range, ctx, s);
          return SearchResult::NotFound;
        } else {
          return walk_range(v, ctx, s);
        }
      },
      range.value);
}

template <typename S, typename R>
  requires NodeOf<R, RangeExpression>
SearchResult walk_range(R& range, const TokenAccess& ctx, S& s) {
  return std::visit(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        // The bounds are walked in the order left, right, whichever direction the range has.
        if constexpr (std::is_same_v<V, RangeConstraint>) {
          ZEVRIK_SEARCH(walk_positioned_expression(owned<R>(v.left_expr), ctx, s));
          return walk_positioned_expression(owned<R>(v.right_expr), ctx, s);
        } else {
          // A range attribute: its prefix, then what an attribute name holds after it.
          auto& attribute = owned<R>(v);
          ZEVRIK_SEARCH(walk_positioned_name(attribute.name, ctx, s));
          return walk_attribute_rest(attribute, ctx, s);
        }
      },
      range.value);
}

/// A resolution indication: function and element resolution names, and each element
/// resolution of a record resolution.
template <typename S, typename R>
  requires NodeOf<R, ResolutionIndication>
SearchResult walk_resolution(R& resolution, const TokenAccess& ctx, S& s) {
  // visit_deref stands in for std::visit here, and the branches below compare plain types, with no
  // unique_ptr among them.
  return visit_deref(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, ResolutionIndication::FunctionName>) {
          return walk_positioned_name(v.name, ctx, s);
        } else if constexpr (std::is_same_v<V, ResolutionIndication::ArrayElement>) {
          // A nested resolution takes the place of the name: when it is present, `v.name` is not
          // walked. The recursion ends at an element without a nested resolution.
          if (v.nested) return walk_resolution(owned<R>(v.nested), ctx, s);
          return walk_positioned_name(v.name, ctx, s);
        } else if constexpr (std::is_same_v<V, ResolutionIndication::Record>) {
          for (auto& element : v.elements) ZEVRIK_SEARCH(walk_resolution(owned<R>(element.resolution), ctx, s));
          return SearchResult::NotFound;
        } else {
          return SearchResult::NotFound;
        }
      },
      resolution.value);
}

template <typename S, typename T>
  requires NodeOf<T, SubtypeIndication>
SearchResult walk_subtype_indication(T& subtype, const TokenAccess& ctx, S& s) {
  // The resolution is walked last, after type mark and constraint, even though the source text
  // writes it before the type mark. Code that depends on the order of offers must not assume text
  // order here.
  ZEVRIK_SEARCH(walk_positioned_name(subtype.type_mark, ctx, s));
  if (subtype.constraint) ZEVRIK_SEARCH(walk_constraint(*subtype.constraint, ctx, s));
  return walk_resolution(subtype.resolution, ctx, s);
}

template <typename S, typename C>
  requires NodeOf<C, WithTokenSpan<SubtypeConstraint>>
SearchResult walk_constraint(C& constraint, const TokenAccess& ctx, S& s) {
  // Nested constraints come through this function again, so the constraint of each array element
  // or record element also has its own position offered.
  ZEVRIK_SEARCH(offer_position(s, ctx, SearchPos::of_span(constraint.span)));
  return std::visit(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, RangeExpression>) {
          return walk_range(v, ctx, s);
        } else if constexpr (std::is_same_v<V, SubtypeConstraint::Array>) {
          // Index ranges come first, then the optional element constraint, as in an array of
          // arrays constrained by `(0 to 3)(7 downto 0)`.
          for (auto& range : v.ranges) ZEVRIK_SEARCH(walk_discrete_range(range.item, ctx, s));
          if (v.element_constraint) return walk_constraint(owned<C>(v.element_constraint), ctx, s);
          return SearchResult::NotFound;
        } else {
          // For a record only the constraint of each element is walked; nothing else of the
          // element is offered.
          for (auto& element : v.elements) ZEVRIK_SEARCH(walk_constraint(owned<C>(element.constraint), ctx, s));
          return SearchResult::NotFound;
        }
      },
      constraint.item.value);
}

template <typename S, typename L>
  requires NodeOf<L, SeparatedList<AssociationElement>>
SearchResult walk_association_list(L& list, const TokenAccess& ctx, S& s) {
  for (auto& element : list.items) {
    // A positional association has no formal. When there is one, it goes to walk_name directly, so
    // its whole span is not offered as a position, though the prefixes inside it are.
    if (element.formal) {
      ZEVRIK_SEARCH(walk_name(element.formal->item, SearchPos::of_span(element.formal->span), ctx, s));
    }
    // An actual that is not an expression yields null and is skipped. For `a => b` the reference
    // of `a` is offered before that of `b`.
    if (auto* actual = element.actual.item.as_expression()) {
      ZEVRIK_SEARCH(walk_expression(*actual, SearchPos::of_span(element.actual.span), ctx, s));
    }
  }
  return SearchResult::NotFound;
}

template <typename S, typename T>
  requires NodeOf<T, TypeMarkSignature>
SearchResult walk_signature(T& signature, const TokenAccess& ctx, S& s) {
  return std::visit(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        // Parameter type marks come first, then the return mark, which only the function form has.
        // Both forms share the loop, since each holds `type_marks`.
        for (auto& type_mark : v.type_marks) ZEVRIK_SEARCH(walk_positioned_name(type_mark, ctx, s));
        if constexpr (std::is_same_v<V, TypeMarkSignature::Function>) {
          return walk_positioned_name(v.return_mark, ctx, s);
        } else {
          return SearchResult::NotFound;
        }
      },
      signature.value);
}

}  // namespace zevrik

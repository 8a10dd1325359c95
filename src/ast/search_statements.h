/// @file search_statements.h
/// @brief The walk of concurrent and sequential statements, generate bodies, waveforms,
/// targets and the three forms of an assignment's right-hand side.
///
/// Every statement, labelled or not, is offered as a node before its parts; a statement
/// that repeats its label after end offers that label, with the statement's own label
/// slot, after all its other parts.
#pragma once

#include <variant>

#include "ast/search.h"
#include "ast/search_names.h"

namespace zevrik {

/// The target of an assignment: a name (offered with the target's span, without a
/// position of its own) or the elements of an aggregate.
template <typename S, typename T>
  requires NodeOf<T, WithTokenSpan<Target>>
SearchResult walk_target(T& target, const TokenAccess& ctx, S& s) {
  // A target holds either a name or an aggregate. std::get below relies on this and throws if the
  // variant holds anything else.
  if (auto* name = std::get_if<Name>(&target.item.value)) {
    return walk_name(*name, SearchPos::of_span(target.span), ctx, s);
  }
  for (auto& element : std::get<Aggregate>(target.item.value)) ZEVRIK_SEARCH(walk_element_association(element, ctx, s));
  return SearchResult::NotFound;
}

/// Each element's value, then its after expression; unaffected holds nothing.
template <typename S, typename W>
  requires NodeOf<W, Waveform>
SearchResult walk_waveform(W& waveform, const TokenAccess& ctx, S& s) {
  // When the waveform is not a list of elements, get_if gives null and the walk reports NotFound.
  // For `'1' after 5 ns, '0' after 10 ns` the order is value, delay, value, delay.
  if (auto* elements = std::get_if<std::vector<WaveformElement>>(&waveform.value)) {
    for (auto& element : *elements) {
      ZEVRIK_SEARCH(walk_positioned_expression(element.value, ctx, s));
      if (element.after) ZEVRIK_SEARCH(walk_positioned_expression(*element.after, ctx, s));
    }
  }
  return SearchResult::NotFound;
}

/// One item of a right-hand side: a waveform or a positioned expression.
template <typename S, typename T>
SearchResult walk_assignment_item(T& item, const TokenAccess& ctx, S& s) {
  // The choice is made at compile time from the item's type. This lets walk_right_hand_side serve
  // signal assignments, which carry waveforms, and variable assignments, which carry expressions,
  // with one body.
  if constexpr (NodeOf<T, Waveform>) return walk_waveform(item, ctx, s);
  else return walk_positioned_expression(item, ctx, s);
}

/// A right-hand side together with its target. In an assignment each item comes before its
/// condition or choices, as the text writes them.
template <typename S, typename T, typename R>
SearchResult walk_right_hand_side(T& target, R& rhs, const TokenAccess& ctx, S& s) {
  // The target is passed in and walked inside each branch, because its place differs: it leads in
  // the simple and conditional forms but follows the selector expression in the selected form.
  // Callers must not walk the target themselves, or it would be offered twice.
  return std::visit(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        using Item = std::remove_cvref_t<decltype(rhs.value)>;
        // The alternatives are told apart by their index in the variant, since their types change
        // with the item type. The order is therefore fixed: plain item at 0, conditional at 1,
        // selected last. Reordering the variant would send values to the wrong branch.
        if constexpr (std::is_same_v<V, std::variant_alternative_t<0, Item>>) {
          ZEVRIK_SEARCH(walk_target(target, ctx, s));
          return walk_assignment_item(v, ctx, s);
        } else if constexpr (std::is_same_v<V, std::variant_alternative_t<1, Item>>) {
          ZEVRIK_SEARCH(walk_target(target, ctx, s));
          // For `y <= a when c else b` the walk goes `y`, `a`, `c`, `b`. The final else value has
          // no condition and may be missing.
          for (auto& branch : v.branches) {
            ZEVRIK_SEARCH(walk_assignment_item(branch.value, ctx, s));
            ZEVRIK_SEARCH(walk_positioned_expression(branch.condition, ctx, s));
          }
          if (v.else_value) return walk_assignment_item(v.else_value->value, ctx, s);
          return SearchResult::NotFound;
        } else {
          // For `with sel select y <= a when p, b when q` the walk goes `sel`, `y`, `a`, `p`, `b`,
          // `q`.
          ZEVRIK_SEARCH(walk_positioned_expression(v.expression, ctx, s));
          ZEVRIK_SEARCH(walk_target(target, ctx, s));
          for (auto& alternative : v.alternatives) {
            ZEVRIK_SEARCH(walk_assignment_item(alternative.value, ctx, s));
            for (auto& choice : alternative.choices) ZEVRIK_SEARCH(walk_choice(choice, ctx, s));
          }
          return SearchResult::NotFound;
        }
      },
      rhs.value);
}

/// The reject time of an inertial delay mechanism.
template <typename S, typename D>
  requires NodeOf<D, std::optional<WithTokenSpan<DelayMechanism>>>
SearchResult walk_delay_mechanism(D& delay, const TokenAccess& ctx, S& s) {
  // Three cases end here or below with nothing to walk: no mechanism at all, one that is not
  // inertial, and an inertial one without a reject time. Both callers run this after the
  // right-hand side, although the text writes the mechanism before the waveform.
  if (!delay) return SearchResult::NotFound;
  if (auto* inertial = std::get_if<DelayMechanism::Inertial>(&delay->item.value); inertial && inertial->reject) {
    return walk_positioned_expression(*inertial->reject, ctx, s);
  }
  return SearchResult::NotFound;
}

/// A procedure call statement: its position, the called name, its parameters.
template <typename S, typename C>
  requires NodeOf<C, WithTokenSpan<CallOrIndexed>>
SearchResult walk_procedure_call(C& call, const TokenAccess& ctx, S& s) {
  // Two positions are offered at the start: the span of the whole call here, then the span of the
  // called name in walk_positioned_name. The outer one has to come first to keep the order of
  // enclosing before enclosed.
  ZEVRIK_SEARCH(offer_position(s, ctx, SearchPos::of_span(call.span)));
  ZEVRIK_SEARCH(walk_positioned_name(call.item.name, ctx, s));
  return walk_association_list(call.item.parameters, ctx, s);
}

/// The reference of a repeated end label, offered with the statement's own label slot.
template <typename S, typename Slot>
SearchResult walk_end_label(const std::optional<TokenId>& end_label, Slot& decl, const TokenAccess& ctx, S& s) {
  // `decl` must be the same slot that was offered with the statement's node. The label after end
  // then leads to the same declaration as the label at the start.
  if (!end_label) return SearchResult::NotFound;
  return offer_reference(s, ctx, SearchPos::of_token(*end_label), decl);
}

template <typename S, typename B>
  requires NodeOf<B, GenerateBody>
SearchResult walk_generate_body(B& body, const TokenAccess& ctx, S& s) {
  // The alternative label is a declaration of its own, separate from the label of the generate
  // statement around it. It is offered as a node before the declarations and statements it covers.
  if (body.alternative_label) {
    auto& label = *body.alternative_label;
    ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::GenerateAlternativeDecl, &label.tree, {}, label.decl));
  }
  if (body.declarations) ZEVRIK_SEARCH(walk_declarations(body.declarations->declarations, ctx, s));
  ZEVRIK_SEARCH(walk_concurrent_statements(body.statements, ctx, s));
  // The end label is offered with the slot of the alternative label, so both must be present. An
  // end label alone has no slot to be offered with and is passed over.
  if (body.alternative_label && body.end_label) {
    return offer_reference(s, ctx, SearchPos::of_token(*body.end_label), body.alternative_label->decl);
  }
  return SearchResult::NotFound;
}

/// The generics and ports of a block header, in the order they are written.
template <typename S, typename H>
  requires NodeOf<H, BlockHeader>
SearchResult walk_block_header(H& header, const TokenAccess& ctx, S& s) {
  // Each of the four parts may be absent. Clauses hold declarations and go through
  // walk_interface_list, while maps hold associations and go through walk_association_list.
  if (header.generic_clause) ZEVRIK_SEARCH(walk_interface_list(*header.generic_clause, ctx, s));
  if (header.generic_map) ZEVRIK_SEARCH(walk_association_list(header.generic_map->list, ctx, s));
  if (header.port_clause) ZEVRIK_SEARCH(walk_interface_list(*header.port_clause, ctx, s));
  if (header.port_map) ZEVRIK_SEARCH(walk_association_list(header.port_map->list, ctx, s));
  return SearchResult::NotFound;
}

/// The parts of a concurrent statement after its node, its end label included.
template <typename S, typename T>
  requires NodeOf<T, LabeledConcurrentStatement>
SearchResult walk_concurrent_statement_parts(T& labeled, const TokenAccess& ctx, S& s) {
  // Bound here so that the visitor can hand it to walk_end_label. It is the slot
  // walk_concurrent_statement offered with the node, and it lives in the labeled wrapper, not in
  // the statement alternatives.
  auto& decl = labeled.decl;
  return visit_deref(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, ConcurrentProcedureCall>) {
          return walk_procedure_call(v.call, ctx, s);
        } else if constexpr (std::is_same_v<V, BlockStatement>) {
          // Guard condition and header are walked after the body, although the text writes them
          // before it. The end label still comes last.
          ZEVRIK_SEARCH(walk_declarations(v.declarations, ctx, s));
          ZEVRIK_SEARCH(walk_concurrent_statements(v.statements, ctx, s));
          if (v.guard_condition) ZEVRIK_SEARCH(walk_positioned_expression(*v.guard_condition, ctx, s));
          ZEVRIK_SEARCH(walk_block_header(v.header, ctx, s));
          return walk_end_label(v.end_label_pos, decl, ctx, s);
        } else if constexpr (std::is_same_v<V, ProcessStatement>) {
          if (v.sensitivity_list) {
            // Only an explicit list of names has something to walk. With any other form of
            // sensitivity list, get_if gives null and the walk goes on to the declarations.
            if (auto* names = std::get_if<std::vector<WithTokenSpan<Name>>>(&v.sensitivity_list->item.value)) {
              for (auto& name : *names) ZEVRIK_SEARCH(walk_positioned_name(name, ctx, s));
            }
          }
          ZEVRIK_SEARCH(walk_declarations(v.declarations, ctx, s));
          ZEVRIK_SEARCH(walk_sequential_statements(v.statements, ctx, s));
          return walk_end_label(v.end_label_pos, decl, ctx, s);
        } else if constexpr (std::is_same_v<V, ConcurrentAssertStatement>) {
          ZEVRIK_SEARCH(walk_positioned_expression(v.statement.condition, ctx, s));
          if (v.statement.report) ZEVRIK_SEARCH(walk_positioned_expression(*v.statement.report, ctx, s));
          if (v.statement.severity) ZEVRIK_SEARCH(walk_positioned_expression(*v.statement.severity, ctx, s));
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, ConcurrentSignalAssignment>) {
          // This also walks the target, so only the delay mechanism is left to do here.
          ZEVRIK_SEARCH(walk_right_hand_side(v.target, v.right_hand_side, ctx, s));
          return walk_delay_mechanism(v.delay_mechanism, ctx, s);
        } else if constexpr (std::is_same_v<V, InstantiationStatement>) {
          // A return inside this inner lambda leaves only the lambda. Its result must go through
          // ZEVRIK_SEARCH so that a hit ends the outer walk too, while NotFound lets it go on to
          // the maps.
          ZEVRIK_SEARCH(std::visit(
              [&](auto& unit) -> SearchResult {
                using U = std::remove_cvref_t<decltype(unit)>;
                ZEVRIK_SEARCH(walk_positioned_name(unit.name, ctx, s));
                // Only the entity form can name an architecture. In `entity work.e(rtl)` the name
                // `work.e` is walked first, then `rtl` is offered at its own token, since it is a
                // plain identifier and not a positioned name.
                if constexpr (std::is_same_v<U, InstantiatedUnit::Entity>) {
                  if (unit.architecture) {
                    auto& architecture = *unit.architecture;
                    const SearchPos pos = SearchPos::of_token(architecture.item.token);
                    return offer_reference(s, ctx, pos, architecture.reference);
                  }
                }
                return SearchResult::NotFound;
              },
              v.unit.value));
          if (v.generic_map) ZEVRIK_SEARCH(walk_association_list(v.generic_map->list, ctx, s));
          if (v.port_map) ZEVRIK_SEARCH(walk_association_list(v.port_map->list, ctx, s));
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, ForGenerateStatement>) {
          // The label is optional. With one, the index is offered with the address of the label as
          // its node; without one, `node` stays default-constructed. The address points into the
          // tree, so it is valid only as long as the statement is.
          const Ident* label = labeled.label ? &*labeled.label : nullptr;
          SearchNodeRef node;
          if (label != nullptr) node = label;
          // The generate index is a declaration of its own, offered after the statement's node and
          // before the range and the body. `&v` passes the statement along with it.
          ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::GenerateIndexDecl, node, &v, v.index_name.decl));
          ZEVRIK_SEARCH(walk_discrete_range(v.discrete_range, ctx, s));
          ZEVRIK_SEARCH(walk_generate_body(v.body, ctx, s));
          return walk_end_label(v.end_label_pos, decl, ctx, s);
        } else if constexpr (std::is_same_v<V, IfGenerateStatement>) {
          // Each branch is walked whole, condition then body, before the next. The bodies handle
          // their own alternative labels, so the label at the end belongs to the whole statement.
          for (auto& branch : v.conditionals.branches) {
            ZEVRIK_SEARCH(walk_positioned_expression(branch.condition, ctx, s));
            ZEVRIK_SEARCH(walk_generate_body(branch.value, ctx, s));
          }
          if (v.conditionals.else_value) ZEVRIK_SEARCH(walk_generate_body(v.conditionals.else_value->value, ctx, s));
          return walk_end_label(v.end_label_pos, decl, ctx, s);
        } else if constexpr (std::is_same_v<V, PslDirective>) {
          // The directive is reduced to a flat list of names here. Each is offered at its own
          // token, without a position or a prefix walk.
          for (auto& name : v.names) {
            ZEVRIK_SEARCH(offer_reference(s, ctx, SearchPos::of_token(name.item.token), name.reference));
          }
          return SearchResult::NotFound;
        } else {
          // A concurrent statement type added later fails to compile here until it has its own
          // branch, so it cannot be mistaken for a case generate.
          static_assert(std::is_same_v<V, CaseGenerateStatement>);
          ZEVRIK_SEARCH(walk_positioned_expression(v.sels.expression, ctx, s));
          for (auto& alternative : v.sels.alternatives) {
            // The choices of an alternative come before its body, as the text has them. This is
            // the reverse of the selected assignment in walk_right_hand_side, where the value is
            // written first.
            for (auto& choice : alternative.choices) ZEVRIK_SEARCH(walk_choice(choice, ctx, s));
            ZEVRIK_SEARCH(walk_generate_body(alternative.value, ctx, s));
          }
          return walk_end_label(v.end_label_pos, decl, ctx, s);
        }
      },
      labeled.statement.item.value);
}

template <typename S, typename T>
  requires NodeOf<T, LabeledConcurrentStatement>
SearchResult walk_concurrent_statement(T& statement, const TokenAccess& ctx, S& s) {
  // The node is offered before any of its parts, so a searcher meets a statement before what is
  // nested in it. An empty label does not matter here: the slot `decl` is passed either way.
  ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::ConcurrentStatementDecl, &statement, {}, statement.decl));
  return walk_concurrent_statement_parts(statement, ctx, s);
}

template <typename S, typename T>
  requires NodeOf<T, ConcurrentStatements>
SearchResult walk_concurrent_statements(T& statements, const TokenAccess& ctx, S& s) {
  // Statements are walked in list order, and an empty list gives NotFound. Blocks and generate
  // bodies come back through here, so the machine stack grows with the depth of nesting.
  for (auto& statement : statements) ZEVRIK_SEARCH(walk_concurrent_statement(statement, ctx, s));
  return SearchResult::NotFound;
}

/// The parts of a sequential statement after its node, its end label included.
template <typename S, typename T>
  requires NodeOf<T, LabeledSequentialStatement>
SearchResult walk_sequential_statement_parts(T& labeled, const TokenAccess& ctx, S& s) {
  // As in the concurrent walk, this is the slot offered with the statement's node, kept for the
  // end label of compound statements.
  auto& decl = labeled.decl;
  return visit_deref(
      [&](auto& v) -> SearchResult {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, WaitStatement>) {
          // The three clauses are independent, and a bare `wait;` has none. They are walked in the
          // order they are written: `on`, `until`, `for`.
          if (v.sensitivity_clause) {
            for (auto& name : *v.sensitivity_clause) ZEVRIK_SEARCH(walk_positioned_name(name, ctx, s));
          }
          if (v.condition_clause) ZEVRIK_SEARCH(walk_positioned_expression(*v.condition_clause, ctx, s));
          if (v.timeout_clause) ZEVRIK_SEARCH(walk_positioned_expression(*v.timeout_clause, ctx, s));
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, AssertStatement>) {
          ZEVRIK_SEARCH(walk_positioned_expression(v.condition, ctx, s));
          if (v.report) ZEVRIK_SEARCH(walk_positioned_expression(*v.report, ctx, s));
          if (v.severity) ZEVRIK_SEARCH(walk_positioned_expression(*v.severity, ctx, s));
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, ReportStatement>) {
          ZEVRIK_SEARCH(walk_positioned_expression(v.report, ctx, s));
          if (v.severity) ZEVRIK_SEARCH(walk_positioned_expression(*v.severity, ctx, s));
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, VariableAssignment> || std::is_same_v<V, SignalForceAssignment>) {
          // Variable and force assignments share this branch because neither has a delay mechanism
          // to walk. A signal assignment differs only in that extra step.
          return walk_right_hand_side(v.target, v.right_hand_side, ctx, s);
        } else if constexpr (std::is_same_v<V, SignalAssignment>) {
          ZEVRIK_SEARCH(walk_right_hand_side(v.target, v.right_hand_side, ctx, s));
          return walk_delay_mechanism(v.delay_mechanism, ctx, s);
        } else if constexpr (std::is_same_v<V, SignalReleaseAssignment>) {
          // A release has no right-hand side, so the target is walked directly instead of through
          // walk_right_hand_side.
          return walk_target(v.target, ctx, s);
        } else if constexpr (std::is_same_v<V, WithTokenSpan<CallOrIndexed>>) {
          return walk_procedure_call(v, ctx, s);
        } else if constexpr (std::is_same_v<V, IfStatement>) {
          // For `if c1 then s1 elsif c2 then s2 else s3` the order is `c1`, `s1`, `c2`, `s2`,
          // `s3`. The end label follows after every branch.
          for (auto& branch : v.conditionals.branches) {
            ZEVRIK_SEARCH(walk_positioned_expression(branch.condition, ctx, s));
            ZEVRIK_SEARCH(walk_sequential_statements(branch.value, ctx, s));
          }
          if (v.conditionals.else_value) {
            ZEVRIK_SEARCH(walk_sequential_statements(v.conditionals.else_value->value, ctx, s));
          }
          return walk_end_label(v.end_label_pos, decl, ctx, s);
        } else if constexpr (std::is_same_v<V, CaseStatement>) {
          // The selector comes first, then for each alternative its choices and its statements.
          // For a choice of `others` only a position is offered.
          ZEVRIK_SEARCH(walk_positioned_expression(v.expression, ctx, s));
          for (auto& alternative : v.alternatives) {
            for (auto& choice : alternative.choices) ZEVRIK_SEARCH(walk_choice(choice, ctx, s));
            ZEVRIK_SEARCH(walk_sequential_statements(alternative.value, ctx, s));
          }
          return walk_end_label(v.end_label_pos, decl, ctx, s);
        } else if constexpr (std::is_same_v<V, LoopStatement>) {
          // A plain `loop` has no iteration scheme and goes straight to its statements.
          if (v.iteration_scheme) {
            if (auto* w = std::get_if<IterationScheme::While>(&v.iteration_scheme->value)) {
              ZEVRIK_SEARCH(walk_positioned_expression(w->condition, ctx, s));
            } else {
              // The scheme is either While or For, so a failed get_if leaves For; std::get would
              // throw on anything else.
              auto& f = std::get<IterationScheme::For>(v.iteration_scheme->value);
              // The loop parameter is declared by the loop itself, so it is offered as a node of
              // its own before the range and the body that may use it. The range's address goes
              // along with it.
              ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::LoopParameterDecl, &f.parameter.tree, &f.range,
                                       f.parameter.decl));
              ZEVRIK_SEARCH(walk_discrete_range(f.range, ctx, s));
            }
          }
          ZEVRIK_SEARCH(walk_sequential_statements(v.statements, ctx, s));
          return walk_end_label(v.end_label_pos, decl, ctx, s);
        } else if constexpr (std::is_same_v<V, NextStatement> || std::is_same_v<V, ExitStatement>) {
          // The label here refers to an enclosing loop, so it is offered as a reference with its
          // own slot and not with `decl`. Label and condition are both optional: `next;` offers
          // nothing beyond its node.
          if (v.loop_label) {
            auto& label = *v.loop_label;
            ZEVRIK_SEARCH(offer_reference(s, ctx, SearchPos::of_token(label.item.token), label.reference));
          }
          if (v.condition) return walk_positioned_expression(*v.condition, ctx, s);
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, ReturnStatement>) {
          if (v.expression) ZEVRIK_SEARCH(walk_positioned_expression(*v.expression, ctx, s));
          // Within each alternative the condition is walked before the value, unlike the branches
          // in walk_right_hand_side, which take the value first.
          for (auto& alternative : v.else_values) {
            ZEVRIK_SEARCH(walk_positioned_expression(alternative.condition, ctx, s));
            ZEVRIK_SEARCH(walk_positioned_expression(alternative.value, ctx, s));
          }
          return SearchResult::NotFound;
        } else if constexpr (std::is_same_v<V, SequentialBlockStatement>) {
          // Declarations precede the statements that can use them, the same order the process
          // branch of the concurrent walk follows.
          ZEVRIK_SEARCH(walk_declarations(v.declarations, ctx, s));
          ZEVRIK_SEARCH(walk_sequential_statements(v.statements, ctx, s));
          return walk_end_label(v.end_label_pos, decl, ctx, s);
        } else {
          // Only the null statement may reach this branch. A new sequential statement type stops
          // the build here until it is given a branch that walks its parts.
          static_assert(std::is_same_v<V, NullStatement>);
          return SearchResult::NotFound;
        }
      },
      labeled.statement.item.value);
}

template <typename S, typename T>
  requires NodeOf<T, LabeledSequentialStatement>
SearchResult walk_sequential_statement(T& statement, const TokenAccess& ctx, S& s) {
  // Offers the statement itself first; the parts, and last of all any repeated end label, follow
  // in the call below.
  ZEVRIK_SEARCH(offer_node(s, ctx, SearchNodeKind::SequentialStatementDecl, &statement, {}, statement.decl));
  return walk_sequential_statement_parts(statement, ctx, s);
}

template <typename S, typename T>
  requires NodeOf<T, SequentialStatements>
SearchResult walk_sequential_statements(T& statements, const TokenAccess& ctx, S& s) {
  // Bodies of if, case, loop and block statements come back through here, so nested statements are
  // walked depth first, each one completely before its next sibling.
  for (auto& statement : statements) ZEVRIK_SEARCH(walk_sequential_statement(statement, ctx, s));
  return SearchResult::NotFound;
}

}  // namespace zevrik

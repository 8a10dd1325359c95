/// @file sequential.cpp
/// @brief Sequential statements.
#include "analysis/sequential.h"

#include <fmt/format.h>

#include "analysis/assignment.h"
#include "analysis/condition.h"
#include "analysis/declarative.h"
#include "analysis/expression.h"
#include "analysis/names.h"
#include "analysis/overload.h"
#include "analysis/range.h"
#include "analysis/standard.h"
#include "analysis/type_marks.h"
#include "data/latin_1.h"

namespace zevrik {

namespace {

// Sequential statements are checked in two passes over the same tree. `define_sequential_labels`
// allocates an entity for each labelled statement and each if, case and loop, and stores its id in
// `decl`; `analyze_sequential_part` reads that id back to choose the owner it hands to
// `analyze_statement`. The chain of parents from that owner is what next and exit climb, so the
// label pass must run first, or loops are missing from the chain. Ordinary mistakes go to
// `diagnostics` and the walk goes on, while a fatal (circular) error is returned at once and ends
// it.
std::optional<SequentialKind> statement_kind(const SequentialStatement& statement) {
  if (std::holds_alternative<IfStatement>(statement.value)) return SequentialKind::If;
  if (std::holds_alternative<CaseStatement>(statement.value)) return SequentialKind::Case;
  // A loop is held through a `unique_ptr` in the variant, so the pointer type must be named here;
  // `get_node_if<LoopStatement>` is used where the node itself is wanted.
  if (std::holds_alternative<std::unique_ptr<LoopStatement>>(statement.value)) return SequentialKind::Loop;
  // With no kind, an unlabelled statement gets no entity at all, and a labelled one is recorded as
  // `SequentialKind::Other`.
  return std::nullopt;
}

// False for a process or subprogram as well as for an if or case, because only `Sequential`
// entities carry a statement kind.
bool is_loop(const AnyEnt& ent) {
  const auto* sequential = ent.kind.as<AnyEntKind::Sequential>();
  return sequential != nullptr && sequential->kind == SequentialKind::Loop;
}

// Dereferences `standard_types` without a test. That holds because `analyze_sequential_part`
// returns before looking at a statement when there is no standard package; a new caller has to
// keep that condition.
TypeEnt severity_level_type(const AnalyzeContext& ctx) {
  return ctx.arena.get_type(ctx.root.standard_types->severity_level);
}

StepResult with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target, WithTokenSpan<Expression>& expression,
                       DiagnosticHandler& diagnostics) {
  return analyze_expression_with_target(ctx, scope, target, expression.span, expression.item, diagnostics);
}

// Fallback for a call whose name gives no usable subprogram: each actual is typed on its own, with
// no formal to compare it with, so mistakes inside the actuals can still be reported. The
// resulting types are dropped, actuals that are not expressions are skipped, and only a fatal
// error stops the walk.
StepResult type_actuals(AnalyzeContext& ctx, Scope& scope, CallOrIndexed& call, DiagnosticHandler& diagnostics) {
  for (AssociationElement& element : call.parameters.items) {
    if (Expression* actual = element.actual.item.as_expression()) {
      ZEVRIK_TRY_FATAL(expression_type(ctx, scope, element.actual.span, *actual, diagnostics));
    }
  }
  return step_ok();
}

// Works in two steps: the label is looked up in `scope` and must be a loop, then that loop must
// enclose the statement. Both are needed, since labels of one body share a scope and a loop that
// has already ended is still found by name.
void resolve_loop_label(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, WithRef<Ident>& label,
                        DiagnosticHandler& diagnostics) {
  const SrcPos pos = ctx.pos(label.item.token);
  auto found = scope.lookup(Designator(label.item.item));
  if (!found.ok()) {
    // A failed lookup is reported only if `lookup_failure_is_known` accepts it; otherwise the
    // label is left unresolved without a message.
    if (lookup_failure_is_known(ctx, found.error())) {
      diagnostics.push(no_declaration(found.error(), ctx.token_access, label.item.token));
    }
    return;
  }
  const AnyEnt* ent = found.value().as_single();
  if (ent == nullptr) {
    diagnostics.push(Diagnostic(pos,
                                fmt::format("Expected loop label, got overloaded name {}", label.item.item.to_string()),
                                ErrorCode::MismatchedKinds));
    return;
  }
  // The reference is set before the kind is checked, so a label naming something other than a loop
  // is still linked to the entity it names.
  label.reference.set(ent->id);
  if (!is_loop(*ent)) {
    diagnostics.push(
        Diagnostic(pos, fmt::format("Expected loop label, got {}", ent->describe()), ErrorCode::MismatchedKinds));
    return;
  }
  // Climbs while the entities are `Sequential`, so it ends at the process or subprogram. For `exit
  // outer` inside loop `inner` inside loop `outer`, it passes `inner`, whose name differs, and
  // returns at `outer`. Names are compared by symbol id, and an entity whose designator is no
  // identifier cannot match.
  for (const AnyEnt* at = &parent; at != nullptr && at->kind.is<AnyEntKind::Sequential>(); at = at->parent) {
    const Symbol* name = at->designator.as_identifier();
    if (is_loop(*at) && name != nullptr && name->id == label.item.item.id) return;
  }
  diagnostics.push(Diagnostic(pos, fmt::format("Cannot be used outside of loop '{}'", ent->designator.to_string()),
                              ErrorCode::InvalidLoopLabel));
}

// Shared by next and exit; `is_next` only selects the message and error code. A bad label or a
// misplaced statement is reported without returning, so the condition is checked in either case.
StepResult analyze_loop_exit(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                             std::optional<WithRef<Ident>>& label, std::optional<WithTokenSpan<Expression>>& condition,
                             bool is_next, DiagnosticHandler& diagnostics) {
  if (label) {
    resolve_loop_label(ctx, scope, parent, *label, diagnostics);
  } else {
    bool inside = false;
    // If and case entities are climbed through, because they are `Sequential` too. For an
    // unlabelled `exit` in an if within a loop, the walk starts at the if, moves to the loop and
    // stops there.
    for (const AnyEnt* at = &parent; at != nullptr && at->kind.is<AnyEntKind::Sequential>(); at = at->parent) {
      if (is_loop(*at)) {
        inside = true;
        break;
      }
    }
    if (!inside) {
      diagnostics.push(
          is_next ? Diagnostic(ctx.pos(span), "Next can only be used inside a loop", ErrorCode::NextOutsideLoop)
                  : Diagnostic(ctx.pos(span), "Exit can only be used inside a loop", ErrorCode::ExitOutsideLoop));
    }
  }
  if (condition) return analyze_condition(ctx, scope, *condition, diagnostics);
  return step_ok();
}

// `parent` can be the entity of an enclosing if or loop rather than the subprogram itself, so this
// relies on `kind_class()` to answer for the body around it. Placement errors are reported and end
// with an ok result, so the following statements are still analysed.
StepResult analyze_return(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                          ReturnStatement& statement, DiagnosticHandler& diagnostics) {
  const KindClass owner = parent.kind_class();
  const SrcPos pos = ctx.pos(span);
  switch (owner.kind) {
    case KindClass::Kind::Other:
      diagnostics.push(Diagnostic(pos, "Cannot return from a process", ErrorCode::IllegalReturn));
      return step_ok();
    case KindClass::Kind::Procedure:
      // The value is reported but not analysed, as there is no return type to check it against.
      if (statement.expression) {
        diagnostics.push(Diagnostic(pos, "Procedures cannot return a value", ErrorCode::NonVoidReturn));
      }
      return step_ok();
    case KindClass::Kind::Function:
      if (!statement.expression) {
        diagnostics.push(Diagnostic(pos, "Functions cannot return without a value", ErrorCode::VoidReturn));
        return step_ok();
      }
      // Without a known return type, neither the value nor its alternatives are checked, and
      // nothing is reported here.
      if (!owner.return_type) return step_ok();
      ZEVRIK_TRY_STEP(with_target(ctx, scope, *owner.return_type, *statement.expression, diagnostics));
      // In a conditional return, each further value must fit the same return type as the first
      // one, and each condition is checked just before its value.
      for (ConditionalElse& alternative : statement.else_values) {
        ZEVRIK_TRY_STEP(analyze_condition(ctx, scope, alternative.condition, diagnostics));
        ZEVRIK_TRY_STEP(with_target(ctx, scope, *owner.return_type, alternative.value, diagnostics));
      }
      return step_ok();
  }
  return step_ok();
}

// `loop` becomes the parent of the statements in the body, which is how a nested next or exit
// finds it. A plain loop and a while loop keep the surrounding scope; only a for loop opens a new
// one, for its parameter.
StepResult analyze_loop(AnalyzeContext& ctx, Scope& scope, const AnyEnt& loop, LoopStatement& statement,
                        DiagnosticHandler& diagnostics) {
  if (!statement.iteration_scheme) return analyze_sequential_part(ctx, scope, loop, statement.statements, diagnostics);
  if (auto* while_loop = std::get_if<IterationScheme::While>(&statement.iteration_scheme->value)) {
    ZEVRIK_TRY_STEP(analyze_condition(ctx, scope, while_loop->condition, diagnostics));
    return analyze_sequential_part(ctx, scope, loop, statement.statements, diagnostics);
  }
  // `std::get` throws on the wrong alternative, so this depends on `While` having been handled
  // above and `For` being what remains.
  auto& for_loop = std::get<IterationScheme::For>(statement.iteration_scheme->value);
  std::optional<TypeEnt> type;
  // The range is analysed in the outer scope, before the parameter exists, so a name in the range
  // cannot refer to the parameter being declared.
  ExprResult<TypeEnt> range = discrete_range_type(ctx, scope, for_loop.range, diagnostics);
  if (range.ok()) {
    // The parameter takes the base type of the range. If the range fails without being fatal,
    // `type` stays empty and the parameter is declared all the same, so the body does not add
    // errors about an undeclared name.
    type = range.value().base_type();
  } else if (range.error().is_fatal()) {
    return make_err(range.error().circular());
  }
  // The nested scope ends with this call, so the parameter is not visible after the loop and may
  // hide an outer name within it.
  Scope body = scope.nested();
  // `loop` is the loop's own entity only if the label pass gave it one. Otherwise it is the parent
  // passed down, which may be a process or subprogram and is then not added as an owner.
  if (loop.kind.is<AnyEntKind::Sequential>()) body.add_owner(loop.id);
  const Ident& name = for_loop.parameter.tree;
  const AnyEnt& parameter =
      ctx.arena.alloc(Designator(name.item), &loop, Relation::none(), AnyEntKind(AnyEntKind::LoopParameter{type}),
                      ctx.pos(name.token), TokenSpan::single(name.token), ctx.source);
  for_loop.parameter.decl.set(parameter.id);
  body.add(parameter, diagnostics);
  return analyze_sequential_part(ctx, body, loop, statement.statements, diagnostics);
}

// Tries the statement kinds one after another, and each branch returns. `owner` is the statement's
// own entity if it has one, else the enclosing parent, and is passed on to nested statements so
// that the parent chain follows the nesting.
StepResult analyze_statement(AnalyzeContext& ctx, Scope& scope, const AnyEnt& owner, TokenSpan span,
                             SequentialStatement& statement, DiagnosticHandler& diagnostics) {
  SequentialStatement::Variant& value = statement.value;
  if (auto* wait = get_node_if<WaitStatement>(&value)) {
    if (wait->sensitivity_clause)
      ZEVRIK_TRY_STEP(analyze_sensitivity_list(ctx, scope, *wait->sensitivity_clause, diagnostics));
    if (wait->condition_clause) ZEVRIK_TRY_STEP(analyze_condition(ctx, scope, *wait->condition_clause, diagnostics));
    if (wait->timeout_clause) {
      ZEVRIK_TRY_STEP(with_target(ctx, scope, standard_type_time(ctx), *wait->timeout_clause, diagnostics));
    }
    return step_ok();
  }
  if (auto* assertion = get_node_if<AssertStatement>(&value)) {
    ZEVRIK_TRY_STEP(analyze_condition(ctx, scope, assertion->condition, diagnostics));
    if (assertion->report)
      ZEVRIK_TRY_STEP(with_target(ctx, scope, standard_type_string(ctx), *assertion->report, diagnostics));
    if (assertion->severity) {
      ZEVRIK_TRY_STEP(with_target(ctx, scope, severity_level_type(ctx), *assertion->severity, diagnostics));
    }
    return step_ok();
  }
  if (auto* report = std::get_if<ReportStatement>(&value)) {
    ZEVRIK_TRY_STEP(with_target(ctx, scope, standard_type_string(ctx), report->report, diagnostics));
    if (report->severity)
      ZEVRIK_TRY_STEP(with_target(ctx, scope, severity_level_type(ctx), *report->severity, diagnostics));
    return step_ok();
  }
  if (auto* assignment = get_node_if<VariableAssignment>(&value)) {
    return analyze_variable_assignment(ctx, scope, assignment->target, ObjectClass::Variable,
                                       assignment->right_hand_side, diagnostics);
  }
  if (auto* assignment = get_node_if<SignalAssignment>(&value)) {
    return analyze_signal_assignment(ctx, scope, assignment->target, assignment->right_hand_side, diagnostics);
  }
  // Uses the routine for variable assignments, since the right-hand side has the same form, but
  // with `ObjectClass::Signal`, so the target is checked as a signal.
  if (auto* force = get_node_if<SignalForceAssignment>(&value)) {
    return analyze_variable_assignment(ctx, scope, force->target, ObjectClass::Signal, force->right_hand_side,
                                       diagnostics);
  }
  // A release has no right-hand side, so the target is all there is to check. Its type is dropped
  // and only a fatal error is passed on.
  if (auto* release = std::get_if<SignalReleaseAssignment>(&value)) {
    ExprResult<std::optional<TypeEnt>> target =
        check_assignment_target(ctx, scope, release->target, ObjectClass::Signal, diagnostics);
    if (!target.ok() && target.error().is_fatal()) return make_err(target.error().circular());
    return step_ok();
  }
  if (auto* call = std::get_if<WithTokenSpan<CallOrIndexed>>(&value))
    return analyze_procedure_call(ctx, scope, *call, diagnostics);
  // The branches share the surrounding scope; an if opens no region of its own. Conditions and
  // bodies are analysed in source order.
  if (auto* if_statement = std::get_if<IfStatement>(&value)) {
    for (ConditionalBranch<SequentialStatements>& branch : if_statement->conditionals.branches) {
      ZEVRIK_TRY_STEP(analyze_condition(ctx, scope, branch.condition, diagnostics));
      ZEVRIK_TRY_STEP(analyze_sequential_part(ctx, scope, owner, branch.value, diagnostics));
    }
    if (if_statement->conditionals.else_value) {
      ZEVRIK_TRY_STEP(
          analyze_sequential_part(ctx, scope, owner, if_statement->conditionals.else_value->value, diagnostics));
    }
    return step_ok();
  }
  if (auto* case_statement = std::get_if<CaseStatement>(&value)) {
    // Stays empty when the selector fails without being fatal. The alternatives are still walked:
    // their choices are then analysed with no expected type, and their bodies as usual.
    std::optional<TypeEnt> type;
    ExprResult<TypeEnt> selector = unambiguous_expression_type(ctx, scope, case_statement->expression.span,
                                                               case_statement->expression.item, diagnostics);
    if (selector.ok()) {
      type = selector.value();
    } else if (selector.error().is_fatal()) {
      return make_err(selector.error().circular());
    }
    for (ChoiceAlternative<SequentialStatements>& alternative : case_statement->alternatives) {
      ZEVRIK_TRY_STEP(analyze_choices(ctx, scope, type, alternative.choices, diagnostics));
      ZEVRIK_TRY_STEP(analyze_sequential_part(ctx, scope, owner, alternative.value, diagnostics));
    }
    return step_ok();
  }
  if (auto* loop = get_node_if<LoopStatement>(&value)) return analyze_loop(ctx, scope, owner, *loop, diagnostics);
  if (auto* next = std::get_if<NextStatement>(&value)) {
    return analyze_loop_exit(ctx, scope, owner, span, next->loop_label, next->condition, true, diagnostics);
  }
  if (auto* exit = std::get_if<ExitStatement>(&value)) {
    return analyze_loop_exit(ctx, scope, owner, span, exit->loop_label, exit->condition, false, diagnostics);
  }
  if (auto* ret = std::get_if<ReturnStatement>(&value))
    return analyze_return(ctx, scope, owner, span, *ret, diagnostics);
  if (auto* block = get_node_if<SequentialBlockStatement>(&value)) {
    // Its own region: its declarations and the labels inside it are not seen after it.
    Scope inner = scope.nested();
    // The outer label pass does not descend into blocks, so their labels are declared here, in
    // `inner`, before the declarations and statements are analysed. An unlabelled block has no
    // entity and `owner` is then the enclosing parent; either way an exit in the block can still
    // reach a loop around it.
    define_sequential_labels(ctx, inner, owner, block->statements, diagnostics);
    ZEVRIK_TRY_STEP(analyze_declarative_part(ctx, inner, owner, block->declarations, diagnostics));
    return analyze_sequential_part(ctx, inner, owner, block->statements, diagnostics);
  }
  // Reached by statement kinds with no branch above, which pass without a check.
  return step_ok();
}

}  // namespace

// Labels of nested statements all go into the one `scope`, while their entities are nested through
// `parent`. For a loop `a` holding an if with a labelled assignment `b`, both names are in the
// same scope, but the parent of `b` is the if, whose parent is `a`. Sequential blocks are not
// entered; `analyze_statement` does their labels in a scope of their own.
void define_sequential_labels(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, SequentialStatements& statements,
                              DiagnosticHandler& diagnostics) {
  for (LabeledSequentialStatement& labeled : statements) {
    SequentialStatement& statement = labeled.statement.item;
    const std::optional<SequentialKind> kind = statement_kind(statement);
    const AnyEnt* owner = &parent;
    if (labeled.label) {
      // A label gives any statement an entity, even a simple assignment. Its span runs from the
      // label to the end of the statement, not from the statement's first token.
      const AnyEnt& ent = ctx.arena.alloc(
          Designator(labeled.label->item), &parent, Relation::none(),
          AnyEntKind(AnyEntKind::Sequential{kind.value_or(SequentialKind::Other)}), ctx.pos(labeled.label->token),
          TokenSpan(labeled.label->token, labeled.statement.span.end_token), ctx.source);
      labeled.decl.set(ent.id);
      scope.add(ent, diagnostics);
      owner = &ent;
    } else if (kind) {
      // The anonymous entity is a link in the parent chain: without it an exit in an unlabelled
      // loop would find no loop. It has no position and is not added to `scope`, as no name in the
      // source can refer to it.
      const AnyEnt& ent =
          ctx.arena.alloc(scope.anonymous_designator(), &parent, Relation::none(),
                          AnyEntKind(AnyEntKind::Sequential{*kind}), std::nullopt, labeled.statement.span, ctx.source);
      labeled.decl.set(ent.id);
      owner = &ent;
    }
    // Nested statements get `*owner`, which is the entity just made, since each of the three kinds
    // entered here has one with or without a label.
    if (auto* if_statement = std::get_if<IfStatement>(&statement.value)) {
      for (ConditionalBranch<SequentialStatements>& branch : if_statement->conditionals.branches) {
        define_sequential_labels(ctx, scope, *owner, branch.value, diagnostics);
      }
      if (if_statement->conditionals.else_value) {
        define_sequential_labels(ctx, scope, *owner, if_statement->conditionals.else_value->value, diagnostics);
      }
    } else if (auto* case_statement = std::get_if<CaseStatement>(&statement.value)) {
      for (ChoiceAlternative<SequentialStatements>& alternative : case_statement->alternatives) {
        define_sequential_labels(ctx, scope, *owner, alternative.value, diagnostics);
      }
    } else if (auto* loop = get_node_if<LoopStatement>(&statement.value)) {
      define_sequential_labels(ctx, scope, *owner, loop->statements, diagnostics);
    }
  }
}

StepResult analyze_sequential_part(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                                   SequentialStatements& statements, DiagnosticHandler& diagnostics) {
  // Without a standard package no condition, report or time has a type to be checked
  // against; that package's absence was reported once.
  if (!ctx.root.standard_types) return step_ok();
  for (LabeledSequentialStatement& labeled : statements) {
    const std::optional<EntityId> id = labeled.decl.get();
    // A statement without an entity is analysed under its parent, so an unlabelled `exit` or
    // `return` starts its climb at the construct that holds it.
    const AnyEnt& owner = id ? ctx.arena.get(*id) : parent;
    ZEVRIK_TRY_STEP(analyze_statement(ctx, scope, owner, labeled.statement.span, labeled.statement.item, diagnostics));
  }
  return step_ok();
}

// The name is resolved first, and what it denotes decides the rest: an overloaded name goes
// through overload resolution and must end at a procedure, a component is accepted, and anything
// else is an error. Paths that give up before resolution still type the actuals through
// `type_actuals`.
StepResult analyze_procedure_call(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<CallOrIndexed>& call,
                                  DiagnosticHandler& diagnostics) {
  WithTokenSpan<Name>& name = call.item.name;
  ExprResult<ResolvedName> resolved = resolve_name(ctx, scope, name.span, name.item, std::nullopt, false, diagnostics);
  if (!resolved.ok()) {
    if (resolved.error().is_fatal()) return make_err(resolved.error().circular());
    return type_actuals(ctx, scope, call.item, diagnostics);
  }
  const SrcPos pos = ctx.pos(name.span);
  if (const auto* overloaded = resolved.value().as<ResolvedName::Overloaded>()) {
    // If some overloads may not have been analysed yet, choosing among the known ones could give a
    // wrong answer or a false error, so no choice is made and only the actuals are typed.
    if (overloads_may_be_unanalysed(ctx, overloaded->designator))
      return type_actuals(ctx, scope, call.item, diagnostics);
    // The object returned by `call_candidates` is a temporary that lives until the end of this
    // full expression, so the pointer from `get()` must not be kept beyond the call.
    ExprResult<OverloadResolution> chosen = resolve_overloaded_call(
        ctx, scope, ctx.pos(call.span), overloaded->designator, overloaded->pos, call.item.parameters.items, true,
        std::nullopt, call_candidates(ctx, overloaded->names).get(), diagnostics);
    if (!chosen.ok()) {
      if (chosen.error().is_fatal()) return make_err(chosen.error().circular());
      return step_ok();
    }
    if (const std::vector<OverloadedEnt>* several = chosen.value().as_ambiguous()) {
      diagnostics.push(ambiguous_call(overloaded->pos, overloaded->designator, *several));
      return step_ok();
    }
    // The dereference relies on the failed and ambiguous outcomes having returned above, which
    // leaves the unique one.
    const OverloadedEnt called = *chosen.value().as_unique();
    // The reference is set before the checks below, so the name is linked even when the subprogram
    // found is then rejected as a function or as uninstantiated.
    if (Reference* slot = designator_slot(name.item)) slot->set(called.id());
    if (called.is_procedure()) {
      const auto* own = called->kind.as<Overloaded>();
      if (own != nullptr && own->is<Overloaded::UninstSubprogram>()) {
        diagnostics.push(Diagnostic(pos, fmt::format("uninstantiated {} cannot be called", called.describe()),
                                    ErrorCode::InvalidCall));
      }
      return step_ok();
    }
    Diagnostic diagnostic(pos, "Invalid procedure call", ErrorCode::InvalidCall);
    for (const OverloadedEnt& member : overloaded->names.sorted()) {
      diagnostic.opt_related(member->decl_pos, fmt::format("{} is not a procedure", member.describe()));
    }
    diagnostics.push(std::move(diagnostic));
    return step_ok();
  }
  if (const auto* other = resolved.value().as<ResolvedName::OtherEntity>();
      other != nullptr && other->ent->kind.is<AnyEntKind::Component>()) {
    // A component instantiated without maps: its maps come with the analysis of instances.
    if (Reference* slot = designator_slot(name.item)) slot->set(other->ent->id);
    return step_ok();
  }
  diagnostics.push(Diagnostic(pos, fmt::format("{} is not a procedure", capitalize(resolved.value().describe_type())),
                              ErrorCode::MismatchedKinds));
  return type_actuals(ctx, scope, call.item, diagnostics);
}

// `type` is empty when the type of the case expression could not be found; choices are then
// analysed on their own so that their names still resolve. A choice that is neither an expression
// nor a range passes unchecked, and an ordinary error in one choice does not keep the next from
// being analysed.
StepResult analyze_choices(AnalyzeContext& ctx, Scope& scope, const std::optional<TypeEnt>& type,
                           std::vector<WithTokenSpan<Choice>>& choices, DiagnosticHandler& diagnostics) {
  for (WithTokenSpan<Choice>& choice : choices) {
    if (auto* expression = std::get_if<Expression>(&choice.item.value)) {
      // A plain name is handled apart from other expressions because it may denote a type: a
      // subtype name used as a choice stands for its values and is compared as a type, not
      // evaluated as a value.
      if (Name* name = expression->as_name()) {
        ExprResult<ResolvedName> resolved =
            resolve_name(ctx, scope, choice.span, *name, std::nullopt, false, diagnostics);
        if (!resolved.ok()) {
          if (resolved.error().is_fatal()) return make_err(resolved.error().circular());
          continue;
        }
        // Resolving the name is all that can be done without a type to match it against.
        if (!type) continue;
        if (const auto* named_type = resolved.value().as<ResolvedName::Type>()) {
          check_type_match(ctx, named_type->type, *type, choice.span, diagnostics);
        } else {
          resolve_name_with_target(ctx, choice.span, resolved.value(), *type, *name, diagnostics);
        }
        continue;
      }
      if (type) {
        ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, *type, choice.span, *expression, diagnostics));
      } else {
        ZEVRIK_TRY_FATAL(expression_type(ctx, scope, choice.span, *expression, diagnostics));
      }
    } else if (auto* range = std::get_if<DiscreteRange>(&choice.item.value)) {
      if (type) {
        ZEVRIK_TRY_STEP(analyze_discrete_range_with_target(ctx, scope, *type, *range, diagnostics));
      } else {
        ZEVRIK_TRY_FATAL(discrete_range_type(ctx, scope, *range, diagnostics));
      }
    }
  }
  return step_ok();
}

// Each name is judged separately, so one bad name does not hide errors in the next. It must denote
// an object, that object must be of class signal, and a signal parameter must not have mode out.
StepResult analyze_sensitivity_list(AnalyzeContext& ctx, Scope& scope, std::vector<WithTokenSpan<Name>>& names,
                                    DiagnosticHandler& diagnostics) {
  for (WithTokenSpan<Name>& name : names) {
    ExprResult<ObjectName> object =
        resolve_object_name(ctx, scope, name.span, name.item, "is not a signal and cannot be in a sensitivity list",
                            ErrorCode::DisallowedInSensitivityList, diagnostics);
    if (!object.ok()) {
      if (object.error().is_fatal()) return make_err(object.error().circular());
      continue;
    }
    const SrcPos pos = ctx.pos(name.span);
    const ObjectName& signal = object.value();
    if (signal.object_class() != ObjectClass::Signal) {
      diagnostics.push(Diagnostic(
          pos, fmt::format("{} is not a signal and cannot be in a sensitivity list", signal.describe_interface()),
          ErrorCode::DisallowedInSensitivityList));
      continue;
    }
    // Stays null when the base is neither an object nor an alias of one; such a signal is
    // accepted, as there is no interface mode to look at.
    const ObjectEnt* ent = nullptr;
    if (const auto* base = signal.base.as<ObjectBase::Object>()) ent = &base->object;
    if (const auto* alias = signal.base.as<ObjectBase::ObjectAlias>()) ent = &alias->object;
    if (ent == nullptr) continue;
    const std::optional<ObjectInterface> iface = ent->object().iface();
    // Only subprogram parameters are tested for their mode: a signal parameter of mode out is
    // rejected, while one of mode in passes. Signals without an interface, and interface objects
    // that are not parameters, skip the test.
    if (iface && iface->is_parameter()) {
      // Kept in a named local because `as_simple` returns a pointer that may point into it, and
      // the pointer is read in the condition below.
      const InterfaceMode mode = iface->mode();
      if (const Mode* simple = mode.as_simple(); simple != nullptr && *simple == Mode::Out) {
        diagnostics.push(Diagnostic(pos, fmt::format("{} cannot be in a sensitivity list", signal.describe_interface()),
                                    ErrorCode::DisallowedInSensitivityList));
      }
    }
  }
  return step_ok();
}

}  // namespace zevrik

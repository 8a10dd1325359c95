/// @file concurrent.cpp
/// @brief The analysis of concurrent statements.
#include "analysis/concurrent.h"

#include "analysis/attribute.h"

#include <fmt/format.h>

#include "analysis/analyze.h"
#include "analysis/assignment.h"
#include "analysis/association.h"
#include "analysis/attribute.h"
#include "analysis/condition.h"
#include "analysis/declarative.h"
#include "analysis/expression.h"
#include "analysis/names.h"
#include "analysis/range.h"
#include "analysis/sequential.h"
#include "analysis/standard.h"
#include "analysis/subprogram.h"

namespace zevrik {

namespace {

// The kind of a statement's label entity; none for statements that get no anonymous one.
std::pair<ConcurrentKind, bool> label_kind(const ConcurrentStatement& statement) {
  // The cases are positions in the variant's list of alternatives, so reordering or inserting an
  // alternative there silently changes which kind a statement gets. The flag matters only for a
  // statement without a written label: an unlabelled process still gets an entity, while an index
  // outside these cases gets none. A labelled statement takes the kind either way, Other included.
  switch (statement.value.index()) {
    case 1:
      return {ConcurrentKind::Block, true};
    case 2:
      return {ConcurrentKind::Process, true};
    case 5:
      return {ConcurrentKind::Instance, true};
    case 6:
    case 7:
    case 8:
      return {ConcurrentKind::Generate, true};
    default:
      break;
  }
  return {ConcurrentKind::Other, false};
}

// The label entity takes the statement's region once the statement is analysed.
void complete_label(AnalyzeContext& ctx, const AnyEnt& label, Scope scope, ConcurrentKind kind) {
  // The label was allocated with an empty region, and this replaces that kind with one holding
  // what the nested scope gathered. The scope is consumed, so this has to be the last use of it,
  // after the declarations and statements have been analysed.
  complete_keeping_attributes(ctx, label,
                              AnyEntKind(AnyEntKind::Concurrent{Scope::into_region(std::move(scope)), kind}));
}

// Types the actuals on their own, without pairing them with formals or checking them against a
// formal's type. It serves the maps for which no formal list is consulted here: block headers and
// configuration instances. An absent map succeeds at once.
StepResult type_map_actuals(AnalyzeContext& ctx, Scope& scope, std::optional<MapAspect>& map,
                            DiagnosticHandler& diagnostics) {
  if (!map) return step_ok();
  for (AssociationElement& element : map->list.items) {
    // An actual that is not an expression has nothing to type and is passed over.
    if (Expression* actual = element.actual.item.as_expression()) {
      ZEVRIK_TRY_FATAL(expression_type(ctx, scope, element.actual.span, *actual, diagnostics));
    }
  }
  return step_ok();
}

// Matches both maps of an instance against the generics and ports declared in the region of its
// component or entity. A failure that is not fatal in either map is dropped here, so the caller
// sees an error only for a circular dependency.
StepResult analyze_map_aspects(AnalyzeContext& ctx, Scope& scope, std::optional<MapAspect>& generic_map,
                               std::optional<MapAspect>& port_map, const WithTokenSpan<Name>& unit,
                               const Region& region, DiagnosticHandler& diagnostics) {
  auto [generics, ports] = region.split_generics_and_ports();
  const FormalRegion generic_list(InterfaceListKind::Generic, std::move(generics));
  const FormalRegion port_list(InterfaceListKind::Port, std::move(ports));
  const SrcPos pos = ctx.pos(unit.span);
  // One mapping is handed to both calls, generics first, so the port pass works with whatever the
  // generic pass left in it. Swapping the calls or giving each its own mapping would break that
  // link.
  InstanceMapping mapping;
  // Stands in for a map that was not written, so the formals still go through the association
  // analysis, with no elements to match them.
  std::vector<AssociationElement> none;
  ExprResult<std::monostate> generics_done = analyze_association_list(
      ctx, pos, generic_list, mapping, scope, generic_map ? generic_map->list.items : none, diagnostics);
  // Only a circular dependency stops here; after any other failure in the generic map the port map
  // is still analysed, so one pass can report on both.
  if (!generics_done.ok() && generics_done.error().is_fatal()) return make_err(generics_done.error().circular());
  ExprResult<std::monostate> ports_done = analyze_association_list(ctx, pos, port_list, mapping, scope,
                                                                   port_map ? port_map->list.items : none, diagnostics);
  if (!ports_done.ok() && ports_done.error().is_fatal()) return make_err(ports_done.error().circular());
  return step_ok();
}

// Climbs the parent chain from the entity's parent, never testing the entity itself, and yields
// null when no library is met. A library counts only if its designator is an identifier, which is
// what lets the caller dereference that identifier without a further test.
const AnyEnt* library_of(const AnyEnt& ent) {
  for (const AnyEnt* at = ent.parent; at != nullptr; at = at->parent) {
    if (at->kind.is<AnyEntKind::Library>() && at->designator.as_identifier() != nullptr) return at;
  }
  return nullptr;
}

// Resolves the unit's name once, then goes by the form that was written (component, entity or
// configuration) and checks that the name denotes that kind. A name of the wrong kind is reported
// and ends the work on this instance with success, so the statements after it are still analysed.
StepResult analyze_instantiation(AnalyzeContext& ctx, Scope& scope, InstantiationStatement& instance,
                                 DiagnosticHandler& diagnostics) {
  InstantiatedUnit& unit = instance.unit;
  // Each alternative of the unit variant has a `name` member, so one generic visitor can return a
  // reference to it whichever form was written. The reference points into the syntax tree, not to
  // a copy.
  WithTokenSpan<Name>& name = std::visit([](auto& u) -> WithTokenSpan<Name>& { return u.name; }, unit.value);
  ExprResult<ResolvedName> resolved = resolve_name(ctx, scope, name.span, name.item, std::nullopt, false, diagnostics);
  if (!resolved.ok()) {
    // Without a resolved unit there are no formals to match, so a failure that is not fatal leaves
    // the maps unvisited and lets analysis go on.
    if (resolved.error().is_fatal()) return make_err(resolved.error().circular());
    return step_ok();
  }
  const ResolvedName& denoted = resolved.value();
  const SrcPos at = ctx.pos(name_position(name));
  if (std::holds_alternative<InstantiatedUnit::Component>(unit.value)) {
    const auto* other = denoted.as<ResolvedName::OtherEntity>();
    // A null result covers two cases at once: the name denotes something other than a plain
    // entity, or that entity is no component. Both get the same report.
    const auto* component = other ? other->ent->kind.as<AnyEntKind::Component>() : nullptr;
    if (component == nullptr) {
      diagnostics.push(mismatched_kinds(denoted, at, "component"));
      return step_ok();
    }
    return analyze_map_aspects(ctx, scope, instance.generic_map, instance.port_map, name, component->region,
                               diagnostics);
  }
  const auto* design = denoted.as<ResolvedName::Design>();
  if (auto* entity_unit = std::get_if<InstantiatedUnit::Entity>(&unit.value)) {
    const auto* entity = design ? design->ent.design().as<Design::Entity>() : nullptr;
    if (entity == nullptr) {
      diagnostics.push(mismatched_kinds(denoted, at, "entity"));
      return step_ok();
    }
    const AnyEnt& ent = design->ent.ent();
    const Symbol* entity_name = ent.designator.as_identifier();
    const AnyEnt* library = library_of(ent);
    // The architecture is looked up by library name, entity name and its own identifier, so all
    // three must be at hand; otherwise its reference stays unset.
    if (entity_name != nullptr && library != nullptr && entity_unit->architecture) {
      WithRef<Ident>& architecture = *entity_unit->architecture;
      ExprResult<const AnyEnt*> found =
          ctx.get_architecture(ctx.pos(architecture.item.token), *library->designator.as_identifier(), *entity_name,
                               architecture.item.item, diagnostics);
      // A failed lookup that is not fatal does not end the analysis: the generics and ports come
      // from the entity, so the maps can be checked without knowing the architecture.
      if (found.ok()) {
        architecture.reference.set(found.value()->id);
      } else if (found.error().is_fatal()) {
        return make_err(found.error().circular());
      }
    }
    return analyze_map_aspects(ctx, scope, instance.generic_map, instance.port_map, name, entity->region, diagnostics);
  }
  // Component and entity have returned by now, so a configuration is the form left. A design unit
  // of another kind, such as an entity named here, is reported just like a name that is no design
  // unit.
  if (design == nullptr || !design->ent.design().is<Design::Configuration>()) {
    diagnostics.push(mismatched_kinds(denoted, at, "configuration"));
    return step_ok();
  }
  // The formals of the configured entity are not looked up on this path, so the actuals are merely
  // typed, generics before ports.
  ZEVRIK_TRY_STEP(type_map_actuals(ctx, scope, instance.generic_map, diagnostics));
  return type_map_actuals(ctx, scope, instance.port_map, diagnostics);
}

// Analyses one generate body in a scope the caller has already nested for it. The for, if and case
// forms all come through here, and the caller decides what becomes of the scope afterwards.
StepResult analyze_generate_body(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, GenerateBody& body,
                                 TokenSpan span, DiagnosticHandler& diagnostics) {
  const AnyEnt* alternative = nullptr;
  // An alternative label gets its own entity, which then acts as the parent when the body's
  // statements are analysed. Its region stays empty, since nothing in this function completes it.
  if (body.alternative_label) {
    WithDecl<Ident>& label = *body.alternative_label;
    const AnyEnt& ent = ctx.arena.alloc(Designator(label.tree.item), &parent, Relation::none(),
                                        AnyEntKind(AnyEntKind::Concurrent{Region(), ConcurrentKind::Generate}),
                                        ctx.pos(label.tree.token), span, ctx.source);
    label.decl.set(ent.id);
    scope.add(ent, diagnostics);
    alternative = &ent;
  }
  // Labels come before the declarations because a declarative part may name them, as a
  // configuration specification names the instances it applies to.
  define_concurrent_labels(ctx, scope, parent, body.statements, diagnostics);
  if (body.declarations) {
    ZEVRIK_TRY_STEP(analyze_declarative_part(ctx, scope, parent, body.declarations->declarations, diagnostics));
  }
  return analyze_concurrent_part(ctx, scope, alternative ? *alternative : parent, body.statements, diagnostics);
}

// Tries the statement forms one after another; each branch returns, and what passes them all is
// taken to be a case generate. Conditions, ranges, map actuals and choices are analysed in the
// outer scope, while declarations and inner statements go into a nested one.
StepResult analyze_statement(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, const AnyEnt* label,
                             ConcurrentStatement& statement, DiagnosticHandler& diagnostics) {
  // A statement without a label entity hands its parent on as the owner of what it declares.
  const AnyEnt& owner = label ? *label : parent;
  ConcurrentStatement::Variant& value = statement.value;
  if (auto* call = get_node_if<ConcurrentProcedureCall>(&value)) {
    return analyze_procedure_call(ctx, scope, call->call, diagnostics);
  }
  if (auto* block = get_node_if<BlockStatement>(&value)) {
    // The condition is analysed in the outer scope before GUARD exists, so a GUARD named inside it
    // means that of an enclosing block, not the one about to be declared.
    if (block->guard_condition) ZEVRIK_TRY_STEP(analyze_condition(ctx, scope, *block->guard_condition, diagnostics));
    Scope nested = scope.nested();
    if (label) nested.add_owner(label->id);
    if (block->guard_condition) {
      // A guarded block declares the signal GUARD, the value of its guard condition.
      const AnyEnt& guard = ctx.arena.alloc(
          Designator(ctx.root.symbols()->insert_utf8("GUARD")), &owner, Relation::none(),
          AnyEntKind(Object{std::nullopt, standard_type_boolean(ctx), true, ObjectClass::Signal}), std::nullopt,
          block->guard_condition->span, ctx.source);
      // Added before the generics, ports and declarations, so that everything inside the block can
      // see it.
      nested.add(guard, diagnostics);
    }
    BlockHeader& header = block->header;
    if (header.generic_clause) {
      Result<FormalRegion, CircularDependencyError> list =
          analyze_interface_list(ctx, nested, owner, *header.generic_clause, diagnostics);
      if (!list.ok()) return make_err(std::move(list).error());
    }
    // The actuals are typed in the outer scope, not the nested one: they are written from the
    // surroundings' point of view and must not pick up the block's own generics. The generic
    // clause comes before the port clause because port types may depend on generics, such as a
    // width.
    ZEVRIK_TRY_STEP(type_map_actuals(ctx, scope, header.generic_map, diagnostics));
    if (header.port_clause) {
      Result<FormalRegion, CircularDependencyError> list =
          analyze_interface_list(ctx, nested, owner, *header.port_clause, diagnostics);
      if (!list.ok()) return make_err(std::move(list).error());
    }
    ZEVRIK_TRY_STEP(type_map_actuals(ctx, scope, header.port_map, diagnostics));
    define_concurrent_labels(ctx, nested, owner, block->statements, diagnostics);
    ZEVRIK_TRY_STEP(analyze_declarative_part(ctx, nested, owner, block->declarations, diagnostics));
    ZEVRIK_TRY_STEP(analyze_concurrent_part(ctx, nested, owner, block->statements, diagnostics));
    // Without a label entity there is nowhere to keep the region, and the nested scope is simply
    // dropped.
    if (label) complete_label(ctx, *label, std::move(nested), ConcurrentKind::Block);
    return step_ok();
  }
  if (auto* process = get_node_if<ProcessStatement>(&value)) {
    if (process->sensitivity_list) {
      // Only the form that lists names has something to resolve; the other form of sensitivity
      // list is passed over. The names belong to the outer scope, as the process's own
      // declarations are not visible there.
      if (auto* names = std::get_if<std::vector<WithTokenSpan<Name>>>(&process->sensitivity_list->item.value)) {
        ZEVRIK_TRY_STEP(analyze_sensitivity_list(ctx, scope, *names, diagnostics));
      }
    }
    Scope nested = scope.nested();
    if (label) nested.add_owner(label->id);
    define_sequential_labels(ctx, nested, owner, process->statements, diagnostics);
    ZEVRIK_TRY_STEP(analyze_declarative_part(ctx, nested, owner, process->declarations, diagnostics));
    ZEVRIK_TRY_STEP(analyze_sequential_part(ctx, nested, owner, process->statements, diagnostics));
    if (label) complete_label(ctx, *label, std::move(nested), ConcurrentKind::Process);
    return step_ok();
  }
  if (auto* assertion = get_node_if<ConcurrentAssertStatement>(&value)) {
    AssertStatement& a = assertion->statement;
    ZEVRIK_TRY_STEP(analyze_condition(ctx, scope, a.condition, diagnostics));
    if (a.report) {
      ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, standard_type_string(ctx), a.report->span,
                                                     a.report->item, diagnostics));
    }
    if (a.severity) {
      // The standard types are dereferenced without a test here; analyze_concurrent_part returns
      // early when they are missing, so this function must not be reached by a way that skips that
      // check.
      ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope,
                                                     ctx.arena.get_type(ctx.root.standard_types->severity_level),
                                                     a.severity->span, a.severity->item, diagnostics));
    }
    return step_ok();
  }
  if (auto* assignment = get_node_if<ConcurrentSignalAssignment>(&value)) {
    return analyze_signal_assignment(ctx, scope, assignment->target, assignment->right_hand_side, diagnostics);
  }
  if (auto* instance = get_node_if<InstantiationStatement>(&value)) {
    return analyze_instantiation(ctx, scope, *instance, diagnostics);
  }
  if (auto* for_generate = get_node_if<ForGenerateStatement>(&value)) {
    // Stays empty if the range fails without a circular dependency. The parameter is declared all
    // the same, so the body's uses of it still find a declaration.
    std::optional<TypeEnt> type;
    ExprResult<TypeEnt> range = discrete_range_type(ctx, scope, for_generate->discrete_range, diagnostics);
    if (range.ok()) {
      // The parameter takes the base type rather than the range's subtype: a range typed as
      // natural gives an integer parameter.
      type = range.value().base_type();
    } else if (range.error().is_fatal()) {
      return make_err(range.error().circular());
    }
    Scope nested = scope.nested();
    if (label) nested.add_owner(label->id);
    const Ident& index = for_generate->index_name.tree;
    const AnyEnt& parameter =
        ctx.arena.alloc(Designator(index.item), &owner, Relation::none(), AnyEntKind(AnyEntKind::LoopParameter{type}),
                        ctx.pos(index.token), for_generate->span, ctx.source);
    for_generate->index_name.decl.set(parameter.id);
    nested.add(parameter, diagnostics);
    ZEVRIK_TRY_STEP(analyze_generate_body(ctx, nested, owner, for_generate->body, for_generate->span, diagnostics));
    if (label) complete_label(ctx, *label, std::move(nested), ConcurrentKind::Generate);
    return step_ok();
  }
  if (auto* if_generate = get_node_if<IfGenerateStatement>(&value)) {
    // Each branch has a scope of its own, so two branches may declare the same name without
    // clashing. With several scopes and one label, no single region can be given to the label,
    // which keeps its empty one.
    for (ConditionalBranch<GenerateBody>& branch : if_generate->conditionals.branches) {
      ZEVRIK_TRY_STEP(analyze_condition(ctx, scope, branch.condition, diagnostics));
      Scope nested = scope.nested();
      if (label) nested.add_owner(label->id);
      ZEVRIK_TRY_STEP(analyze_generate_body(ctx, nested, owner, branch.value, if_generate->span, diagnostics));
    }
    if (if_generate->conditionals.else_value) {
      Scope nested = scope.nested();
      if (label) nested.add_owner(label->id);
      ZEVRIK_TRY_STEP(analyze_generate_body(ctx, nested, owner, if_generate->conditionals.else_value->value,
                                            if_generate->span, diagnostics));
    }
    return step_ok();
  }
  // PSL is not checked; the names it uses are resolved where they can be.
  if (auto* psl = get_node_if<PslDirective>(&value)) {
    resolve_psl_names(scope, psl->names);
    return step_ok();
  }
  // Unconditional access: a new statement form needs its own branch above this point, or it would
  // be treated as a case generate.
  auto& case_generate = get_node<CaseGenerateStatement>(value);
  std::optional<TypeEnt> type;
  ExprResult<TypeEnt> selector = unambiguous_expression_type(ctx, scope, case_generate.sels.expression.span,
                                                             case_generate.sels.expression.item, diagnostics);
  if (selector.ok()) {
    // If the selector cannot be typed, the choices and bodies are still analysed, with no type to
    // hold the choices against.
    type = selector.value();
  } else if (selector.error().is_fatal()) {
    return make_err(selector.error().circular());
  }
  for (ChoiceAlternative<GenerateBody>& alternative : case_generate.sels.alternatives) {
    ZEVRIK_TRY_STEP(analyze_choices(ctx, scope, type, alternative.choices, diagnostics));
    Scope nested = scope.nested();
    if (label) nested.add_owner(label->id);
    ZEVRIK_TRY_STEP(analyze_generate_body(ctx, nested, owner, alternative.value, case_generate.span, diagnostics));
  }
  return step_ok();
}

}  // namespace

// Creates the label entities with empty regions and records their ids in the tree, where
// analyze_concurrent_part later picks them up. It must therefore run first on the same statements.
void define_concurrent_labels(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, ConcurrentStatements& statements,
                              DiagnosticHandler& diagnostics) {
  for (LabeledConcurrentStatement& labeled : statements) {
    const auto [kind, anonymous] = label_kind(labeled.statement.item);
    if (labeled.label) {
      const AnyEnt& ent =
          ctx.arena.alloc(Designator(labeled.label->item), &parent, Relation::none(),
                          AnyEntKind(AnyEntKind::Concurrent{Region(), kind}), ctx.pos(labeled.label->token),
                          TokenSpan(labeled.label->token, labeled.statement.span.end_token), ctx.source);
      // The id is recorded before the scope sees the entity, so the statement keeps its own entity
      // whatever the scope makes of a duplicate label.
      labeled.decl.set(ent.id);
      scope.add(ent, diagnostics);
    } else if (anonymous) {
      // An anonymous entity is not added to the scope, so no name lookup there finds it; it is
      // reached through the recorded id and serves as the owner of what the statement declares. It
      // has no position, as no label was written.
      const AnyEnt& ent = ctx.arena.alloc(scope.anonymous_designator(), &parent, Relation::none(),
                                          AnyEntKind(AnyEntKind::Concurrent{Region(), kind}), std::nullopt,
                                          labeled.statement.span, ctx.source);
      labeled.decl.set(ent.id);
    }
  }
}

StepResult analyze_concurrent_part(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                                   ConcurrentStatements& statements, DiagnosticHandler& diagnostics) {
  // Without a standard package nothing in a statement has a type to be checked against;
  // that package's absence was reported once.
  if (!ctx.root.standard_types) return step_ok();
  for (LabeledConcurrentStatement& labeled : statements) {
    // Empty for an unlabelled statement of a kind that gets no anonymous entity, such as a signal
    // assignment; its parent then acts as the owner.
    const std::optional<EntityId> id = labeled.decl.get();
    const AnyEnt* label = id ? &ctx.arena.get(*id) : nullptr;
    ZEVRIK_TRY_STEP(analyze_statement(ctx, scope, parent, label, labeled.statement.item, diagnostics));
  }
  return step_ok();
}

}  // namespace zevrik

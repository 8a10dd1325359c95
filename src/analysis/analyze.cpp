/// @file analyze.cpp
/// @brief Design units and context clauses: the unit entity, its scopes and the order in
/// which its parts are analysed; library clauses, use clauses and context references.
#include "analysis/analyze.h"

#include <fmt/format.h>

#include "analysis/attribute.h"
#include "analysis/concurrent.h"
#include "analysis/declarative.h"
#include "analysis/expression.h"
#include "analysis/names.h"
#include "analysis/package_instance.h"
#include "analysis/subprogram.h"
#include "ast/display.h"
#include "data/internal_error.h"
#include "data/latin_1.h"
#include "named_entity/entity_diagnostics.h"

namespace zevrik {

namespace {

// ---- Units ---------------------------------------------------------------------------------

// The unit entity of a design unit: named by its identifier, in the unit's arena.
const AnyEnt& define_unit(AnalyzeContext& ctx, WithDecl<Ident>& ident, const AnyEnt* parent, Relation related,
                          AnyEntKind kind, TokenSpan span) {
  // The kind given here is often provisional: an entity, package, architecture or package body
  // needs its own entity before its parts can be analysed, so it starts with empty contents and
  // complete_unit fills them in at the end.
  const AnyEnt& ent = ctx.arena.alloc(Designator(ident.tree.item), parent, related, std::move(kind),
                                      ctx.pos(ident.tree.token), span, ctx.source);
  // The tree gets the id before the unit's contents are analysed. It stays right afterwards
  // because completion replaces the kind and not the entity.
  ident.decl.set(ent.id);
  return ent;
}

// Completes a unit entity in place, under the same id, with its final kind.
void complete_unit(AnalyzeContext& ctx, const AnyEnt& ent, Design design) {
  // Callers come here last, since the design is built from regions and visibilities that their
  // scopes give up for good.
  complete_keeping_attributes(ctx, ent, AnyEntKind(std::move(design)));
}

// A root scope that starts from what a primary unit's context made visible.
Scope scope_with_visibility(AnalyzeContext& ctx, const Visibility& visibility) {
  // The region is only a carrier: it declares nothing and brings the visibility into a scope with
  // no parent. The implicit context clause is not added again, because the primary unit's root
  // already had it when its visibility was stored.
  Region region;
  region.visibility() = visibility;
  Scope root = Scope::extend(region, std::nullopt);
  root.share_answers(ctx.root.shared_answers());
  return root;
}

// Two scopes are built. The root holds what the context clause makes visible plus the entity's own
// name, and the nested one holds generics, ports and declarations. They are stored apart, as
// visibility and region, because analyze_architecture resumes from each of them separately.
StepResult analyze_entity(AnalyzeContext& ctx, EntityDeclaration& entity, DiagnosticHandler& diagnostics) {
  const AnyEnt& library = ctx.work_library_entity();
  const AnyEnt& ent = define_unit(ctx, entity.ident, &library, Relation::none(),
                                  AnyEntKind(Design{Design::Entity{}}), entity.span);
  Scope root;
  ctx.add_implicit_context_clause(root);
  ZEVRIK_TRY_STEP(analyze_context_clause(ctx, root, entity.context_clause, diagnostics));
  // The name is added after the context clause has been analysed, so the clause is resolved
  // without the unit's own name in the scope.
  root.add(ent, diagnostics);
  Scope scope = root.nested();
  scope.add_owner(ent.id);
  // Generics come before ports because a port's type may use them, as in a port of type
  // bit_vector(N - 1 downto 0) where N is a generic.
  if (entity.generic_clause) {
    ZEVRIK_TRY_STEP(analyze_interface_list(ctx, scope, ent, *entity.generic_clause, diagnostics));
  }
  if (entity.port_clause) ZEVRIK_TRY_STEP(analyze_interface_list(ctx, scope, ent, *entity.port_clause, diagnostics));
  // Labels are entered before the declarations although the statements follow them in the source:
  // a declarative part may already name a label, for instance in an attribute specification.
  define_concurrent_labels(ctx, scope, ent, entity.statements, diagnostics);
  ZEVRIK_TRY_STEP(analyze_declarative_part(ctx, scope, ent, entity.declarations, diagnostics));
  ZEVRIK_TRY_STEP(analyze_concurrent_part(ctx, scope, ent, entity.statements, diagnostics));
  // The inner scope is given up before the root it is nested in. It is not closed here:
  // analyze_architecture extends the stored region and closes that scope.
  Region region = Scope::into_region(std::move(scope));
  complete_unit(ctx, ent, Design{Design::Entity{Scope::into_visibility(std::move(root)), std::move(region)}});
  return step_ok();
}

// Whether the package's library holds its body: then the checks of an unfinished region
// wait for the end of the body.
bool has_package_body(AnalyzeContext& ctx, const Symbol& package) {
  // A library that is not found gives false, in the lookup just below as well as in the last line.
  const Library* library = ctx.root.get_library(ctx.current_unit.library_name);
  // A body is filed with the package's name as both the primary and the secondary name.
  const LibraryUnit* body = library ? library->get_unit(UnitKey::secondary(package, package)) : nullptr;
  // The key alone does not prove a body: an architecture foo of an entity foo would be filed under
  // the same pair, (foo, foo). The kind tells them apart.
  if (body != nullptr) return body->unit_id().kind == AnyKind(SecondaryKind::PackageBody);
  // A body that is known but not yet parsed counts as present too, so the package's scope is left
  // open for it.
  return library != nullptr && library->has_unparsed_body(package);
}

// Handles plain packages, generic packages, and packages that map their own generics. They share
// one path and differ in the design kind chosen at the end, which decides how use clauses and
// instantiations treat the package.
StepResult analyze_package(AnalyzeContext& ctx, PackageDeclaration& package, DiagnosticHandler& diagnostics) {
  const AnyEnt& library = ctx.work_library_entity();
  const AnyEnt& ent = define_unit(ctx, package.ident, &library, Relation::none(),
                                  AnyEntKind(Design{Design::Package{}}), package.span);
  Scope root;
  ctx.add_implicit_context_clause(root);
  ZEVRIK_TRY_STEP(analyze_context_clause(ctx, root, package.context_clause, diagnostics));
  root.add(ent, diagnostics);
  Scope scope = Scope::in_package_declaration(root.nested());
  scope.add_owner(ent.id);
  if (package.generic_clause) {
    ZEVRIK_TRY_STEP(analyze_interface_list(ctx, scope, ent, *package.generic_clause, diagnostics));
  }
  if (package.generic_map) {
    // The actuals are only resolved for what they refer to: the generics keep their
    // interface types inside the package, so nothing can be checked against them here.
    NullDiagnostics unchecked;
    for (AssociationElement& element : package.generic_map->list.items) {
      // An actual that is not an expression is skipped.
      if (Expression* actual = element.actual.item.as_expression()) {
        // Ordinary errors in an actual vanish into the null handler, but a circular dependency
        // still ends the unit.
        ZEVRIK_TRY_FATAL(expression_type(ctx, scope, element.actual.span, *actual, unchecked));
      }
    }
  }
  ZEVRIK_TRY_STEP(analyze_declarative_part(ctx, scope, ent, package.declarations, diagnostics));
  // When there is a body, analyze_package_body extends the region stored below and closes the
  // scope itself, once the declarations of both parts are known.
  if (!has_package_body(ctx, package.ident.tree.item)) scope.close(diagnostics);
  Region region = Scope::into_region(std::move(scope));
  Visibility visibility = Scope::into_visibility(std::move(root));
  // Generics without a map give an UninstPackage, which resolve_uninstantiated_package accepts and
  // a use clause with .all rejects. Generics with a map, or no generics, give a Package, for which
  // it is the other way round.
  if (package.generic_clause && !package.generic_map) {
    complete_unit(ctx, ent, Design{Design::UninstPackage{std::move(visibility), std::move(region)}});
  } else {
    complete_unit(ctx, ent, Design{Design::Package{std::move(visibility), std::move(region)}});
  }
  return step_ok();
}

// The contents come from analyze_package_instance, which returns a finished region, so no nested
// scope is built here. The root serves to resolve the names in the instantiation.
StepResult analyze_package_instance_unit(AnalyzeContext& ctx, PackageInstantiation& instance,
                                         DiagnosticHandler& diagnostics) {
  const AnyEnt& library = ctx.work_library_entity();
  const AnyEnt& ent = define_unit(ctx, instance.ident, &library, Relation::none(),
                                  AnyEntKind(Design{Design::PackageInstance{}}), instance.span);
  Scope root;
  ctx.add_implicit_context_clause(root);
  ZEVRIK_TRY_STEP(analyze_context_clause(ctx, root, instance.context_clause, diagnostics));
  ExprResult<Region> region = analyze_package_instance(ctx, root, ent, instance, diagnostics);
  // When the failure was already reported, neither branch runs: the entity keeps the empty
  // instance it was defined with and the step succeeds, so users of the unit still find an entity.
  if (region.ok()) {
    complete_unit(ctx, ent, Design{Design::PackageInstance{std::move(region).value()}});
  } else if (region.error().is_fatal()) {
    return make_err(region.error().circular());
  }
  return step_ok();
}

// Here the entity is defined last, with its final kind, because nothing in the items needs its id.
// If a circular dependency stops the items, no entity is defined and the declaration's id stays
// unset.
StepResult analyze_context_declaration(AnalyzeContext& ctx, ContextDeclaration& context,
                                       DiagnosticHandler& diagnostics) {
  Scope root;
  ctx.add_implicit_context_clause(root);
  // The items go into a nested scope, so the region kept for the context is taken from that scope
  // and not from the root, which received the implicit context clause.
  Scope scope = root.nested();
  ZEVRIK_TRY_STEP(analyze_context_clause(ctx, scope, context.items, diagnostics));
  const AnyEnt& library = ctx.work_library_entity();
  Region region = Scope::into_region(std::move(scope));
  define_unit(ctx, context.ident, &library, Relation::none(), AnyEntKind(Design{Design::Context{std::move(region)}}),
              context.span);
  return step_ok();
}

// The entity a configuration names after `of`, or none when it is not found (reported).
Result<const AnyEnt*, CircularDependencyError> configured_entity(AnalyzeContext& ctx, Scope& root,
                                                                 WithTokenSpan<Name>& name,
                                                                 DiagnosticHandler& diagnostics) {
  const Symbol& own_library = ctx.current_unit.library_name;
  // Folds three outcomes into two levels: a pointer when found, a null pointer when the problem
  // was reported, and an error only for a circular dependency. The caller can then go on without
  // an entity but must stop on a cycle.
  const auto found_or_stop = [](ExprResult<const AnyEnt*> found) -> Result<const AnyEnt*, CircularDependencyError> {
    if (found.ok()) return found.value();
    if (found.error().is_fatal()) return make_err(found.error().circular());
    return static_cast<const AnyEnt*>(nullptr);
  };
  // A simple name, as in "configuration cfg of ent", is looked up straight in the unit's own
  // library. The scope is not consulted, so no use clause is needed to name the entity.
  if (WithRef<Designator>* simple = name.item.as_designator()) {
    auto found = found_or_stop(ctx.get_primary_unit(ctx.pos(name.span), own_library, simple->item, diagnostics));
    if (found.ok() && found.value() != nullptr) simple->reference.set(found.value()->id);
    return found;
  }
  auto* selected = name.item.as_selected();
  if (selected == nullptr) {
    diagnostics.push(Diagnostic(ctx.pos(name.span), "Expected selected name", ErrorCode::MismatchedKinds));
    return static_cast<const AnyEnt*>(nullptr);
  }
  WithTokenSpan<Name>& prefix = selected->prefix;
  // For a selected name such as lib.ent the prefix is resolved in the scope first, since it has to
  // turn out to be a library.
  ExprResult<ResolvedName> resolved = resolve_name(ctx, root, prefix.span, prefix.item, std::nullopt, false,
                                                   diagnostics);
  if (!resolved.ok()) {
    if (resolved.error().is_fatal()) return make_err(resolved.error().circular());
    return static_cast<const AnyEnt*>(nullptr);
  }
  const auto* library_name = resolved.value().as<ResolvedName::Library>();
  const Symbol* library = library_name ? &library_name->name : nullptr;
  // Covers any prefix that resolves to something other than a library, such as a package.
  if (library == nullptr) {
    diagnostics.push(mismatched_kinds(resolved.value(), ctx.pos(prefix.span), "library"));
    return static_cast<const AnyEnt*>(nullptr);
  }
  // A configuration in lib_a that names lib_b.ent is reported here, and the lookup ends with null
  // instead of searching lib_b.
  if (*library != own_library) {
    diagnostics.push(Diagnostic(
        ctx.pos(prefix.span),
        fmt::format("Configuration must be within the same library '{}' as the corresponding entity", own_library),
        ErrorCode::ConfigNotInSameLibrary));
    return static_cast<const AnyEnt*>(nullptr);
  }
  const SrcPos suffix_pos = ctx.pos(selected->suffix.token);
  // Searching the own library is the same as searching the prefix's library, because the check
  // above has just made them equal.
  auto found = found_or_stop(ctx.get_primary_unit(suffix_pos, own_library, selected->suffix.item.item, diagnostics));
  if (!found.ok() || found.value() == nullptr) return found;
  const AnyEnt& unit = *found.value();
  // The reference is set before the kind is checked, so the name still leads to the unit that was
  // found when that unit is not an entity.
  selected->suffix.item.reference.set(unit.id);
  const auto* design = unit.kind.as<Design>();
  if (design == nullptr || !design->is<Design::Entity>()) {
    diagnostics.push(Diagnostic(suffix_pos, fmt::format("{} does not denote an entity", unit.describe()),
                                ErrorCode::MismatchedKinds));
    return static_cast<const AnyEnt*>(nullptr);
  }
  return &unit;
}

bool starts_after(const SrcPos& later, const SrcPos& earlier) {
  const Position a = later.start();
  const Position b = earlier.start();
  return a.line > b.line || (a.line == b.line && a.character > b.character);
}

// Only the context clause and the configured entity's name are analysed, and the root scope is
// dropped at the end. The stored design therefore carries no visibility or region.
StepResult analyze_configuration(AnalyzeContext& ctx, ConfigurationDeclaration& configuration,
                                 DiagnosticHandler& diagnostics) {
  Scope root;
  ctx.add_implicit_context_clause(root);
  ZEVRIK_TRY_STEP(analyze_context_clause(ctx, root, configuration.context_clause, diagnostics));
  auto entity = configured_entity(ctx, root, configuration.entity_name, diagnostics);
  // Only a circular dependency leaves here. A null entity goes on, and the configuration is still
  // defined below.
  if (!entity.ok()) return make_err(std::move(entity).error());
  const SrcPos ident_pos = ctx.pos(configuration.ident.tree.token);
  // Positions are comparable only within one source, so the order is left unchecked when the
  // entity has no position or comes from another file.
  if (const AnyEnt* found = entity.value(); found != nullptr && found->decl_pos &&
                                            found->decl_pos->source == ident_pos.source &&
                                            starts_after(*found->decl_pos, ident_pos)) {
    diagnostics.push(Diagnostic(ident_pos,
                                capitalize(fmt::format("{} declared before {}",
                                                       describe_design_unit(ctx.current_unit), found->describe())),
                                ErrorCode::DeclaredBefore));
  }
  const AnyEnt& library = ctx.work_library_entity();
  define_unit(ctx, configuration.ident, &library, Relation::none(), AnyEntKind(Design{Design::Configuration{}}),
              configuration.span);
  return step_ok();
}

// "Expected an entity" or "Expected a package", with the unit that was found.
void report_wrong_primary(const AnyEnt& found, const SrcPos& pos, std::string_view expected,
                          DiagnosticHandler& diagnostics) {
  diagnostics.push(Diagnostic(pos, std::string(expected), ErrorCode::MismatchedKinds)
                       .opt_related(found.decl_pos, fmt::format("Found {}", found.describe())));
}

// An architecture continues its entity: the entity is fetched first, then its stored visibility
// becomes the root and its stored region is extended with the architecture's own declarations. An
// entity that is not found, or a primary unit of another kind, is reported and leaves the
// architecture without a unit entity, while the step itself succeeds.
StepResult analyze_architecture(AnalyzeContext& ctx, ArchitectureBody& architecture, DiagnosticHandler& diagnostics) {
  const SrcPos entity_pos = ctx.pos(architecture.entity_name.item.token);
  ExprResult<const AnyEnt*> found = ctx.get_primary_unit(entity_pos, ctx.current_unit.library_name,
                                                         Designator(architecture.entity_name.item.item), diagnostics);
  if (!found.ok()) {
    if (found.error().is_fatal()) return make_err(found.error().circular());
    return step_ok();
  }
  const AnyEnt& entity = *found.value();
  // Set before the kind check, so the name refers to the unit found even if that is, say, a
  // package.
  architecture.entity_name.reference.set(entity.id);
  const SrcPos ident_pos = ctx.pos(architecture.ident.tree.token);
  check_declared_before(ctx, entity, ident_pos, diagnostics);
  // The first dereference relies on a primary unit's kind being a Design. The result points into
  // the entity's own kind and is read again below, when the region is extended.
  const Design::Entity* stored = entity.kind.as<Design>()->as<Design::Entity>();
  if (stored == nullptr) {
    report_wrong_primary(entity, ident_pos, "Expected an entity", diagnostics);
    return step_ok();
  }
  Scope root = scope_with_visibility(ctx, stored->visibility);
  ZEVRIK_TRY_STEP(analyze_context_clause(ctx, root, architecture.context_clause, diagnostics));
  // The same view goes into the provisional and the final kind, so the link to the entity exists
  // while the architecture's contents are being analysed.
  const DesignEnt entity_view = DesignEnt::from_any(entity);
  const AnyEnt& ent = define_unit(ctx, architecture.ident, &entity, Relation::none(),
                                  AnyEntKind(Design{Design::Architecture{{}, {}, entity_view}}), architecture.span);
  root.add(ent, diagnostics);
  // The entity's name is declared around its architecture, as it is around the entity
  // itself: no use-visible homograph (a component of that name) can hide it.
  Scope unit = root.nested();
  unit.add(entity, diagnostics);
  // The entity's generics, ports and declarations become part of this scope, and the
  // architecture's declarations join them in one region. The stored region is only read, so
  // another architecture of the same entity starts from the same state.
  Scope scope = Scope::extend(stored->region, unit);
  // Both ids are registered because the extended region mixes declarations made in the entity with
  // those made in the architecture.
  scope.add_owner(entity.id);
  scope.add_owner(ent.id);
  define_concurrent_labels(ctx, scope, ent, architecture.statements, diagnostics);
  ZEVRIK_TRY_STEP(analyze_declarative_part(ctx, scope, ent, architecture.declarations, diagnostics));
  ZEVRIK_TRY_STEP(analyze_concurrent_part(ctx, scope, ent, architecture.statements, diagnostics));
  scope.close(diagnostics);
  Region region = Scope::into_region(std::move(scope));
  // The middle scope, nested in the root, is released before the root is turned into a visibility
  // below. Together with the line above, this takes the three scopes apart from the inside out.
  unit = Scope();
  complete_unit(ctx, ent,
                Design{Design::Architecture{Scope::into_visibility(std::move(root)), std::move(region), entity_view}});
  return step_ok();
}

// Works like analyze_architecture, with the package in the entity's place: fetch the package,
// start from its visibility, extend its region. An unsuitable primary unit is reported before any
// entity is defined for the body.
StepResult analyze_package_body(AnalyzeContext& ctx, PackageBody& body, DiagnosticHandler& diagnostics) {
  const SrcPos name_pos = ctx.pos(body.ident.tree.token);
  ExprResult<const AnyEnt*> found =
      ctx.get_primary_unit(name_pos, ctx.current_unit.library_name, Designator(body.ident.tree.item), diagnostics);
  if (!found.ok()) {
    if (found.error().is_fatal()) return make_err(found.error().circular());
    return step_ok();
  }
  const AnyEnt& package = *found.value();
  const Design& design = *package.kind.as<Design>();
  // A plain and a generic package store the same two parts in different kinds. Picking out
  // pointers here lets the rest of the function treat both alike. Other designs, such as a package
  // instance, have no body and are reported.
  const Visibility* visibility = nullptr;
  const Region* region = nullptr;
  if (const auto* plain = design.as<Design::Package>()) {
    visibility = &plain->visibility;
    region = &plain->region;
  } else if (const auto* generic = design.as<Design::UninstPackage>()) {
    visibility = &generic->visibility;
    region = &generic->region;
  } else {
    report_wrong_primary(package, name_pos, "Expected a package", diagnostics);
    return step_ok();
  }
  const AnyEnt& library = ctx.work_library_entity();
  // The body's parent is the library, as for the package itself. The link between the two is the
  // relation.
  const AnyEnt& ent = define_unit(ctx, body.ident, &library, Relation::declared_by(package),
                                  AnyEntKind(Design{Design::PackageBody{}}), body.span);
  check_declared_before(ctx, package, name_pos, diagnostics);
  Scope root = scope_with_visibility(ctx, *visibility);
  ZEVRIK_TRY_STEP(analyze_context_clause(ctx, root, body.context_clause, diagnostics));
  Scope unit = root.nested();
  // As in analyze_architecture, the package's name gets its own level between the context clause
  // and the declarations.
  unit.add(package, diagnostics);
  // The body continues the package's region, so a declaration made in the package and its
  // completion in the body meet in the same region.
  Scope scope = Scope::extend(*region, unit);
  scope.add_owner(package.id);
  ZEVRIK_TRY_STEP(analyze_declarative_part(ctx, scope, ent, body.declarations, diagnostics));
  // Runs the checks that analyze_package left out when it saw that this body exists.
  scope.close(diagnostics);
  Region own_region = Scope::into_region(std::move(scope));
  unit = Scope();
  complete_unit(ctx, ent,
                Design{Design::PackageBody{Scope::into_visibility(std::move(root)), std::move(own_region)}});
  return step_ok();
}

// ---- Context items ------------------------------------------------------------------------

StepResult analyze_library_clause(AnalyzeContext& ctx, Scope& scope, LibraryClause& clause,
                                  DiagnosticHandler& diagnostics) {
  for (WithRef<Ident>& name : clause.name_list) {
    const SrcPos pos = ctx.pos(name.item.token);
    // The working library gets its reference and a diagnostic, but nothing is added to the scope.
    if (name.item.item == ctx.work_sym) {
      name.reference.set(ctx.work_library_entity().id);
      diagnostics.push(Diagnostic(pos, "Library clause not necessary for current working library",
                                  ErrorCode::UnnecessaryWorkLibrary));
    } else if (const AnyEnt* library = ctx.library_entity(name.item.item)) {
      name.reference.set(library->id);
      scope.make_potentially_visible(pos, *library);
    } else {
      // An unknown library does not end the clause: in "library a, nolib, b" only nolib is
      // reported, and a and b still become visible.
      diagnostics.push(Diagnostic(pos, fmt::format("No such library '{}'", name.item.item), ErrorCode::Unresolved));
    }
  }
  return step_ok();
}

// Each name must denote a context declaration, whose visibility is then merged into the given
// scope. A bad name is reported and skipped, and only a circular dependency ends the list early.
StepResult analyze_context_reference(AnalyzeContext& ctx, Scope& scope, ContextReference& reference,
                                     DiagnosticHandler& diagnostics) {
  for (WithTokenSpan<Name>& name : reference.name_list) {
    auto* selected = name.item.as_selected();
    if (selected == nullptr) {
      diagnostics.push(Diagnostic(ctx.pos(name.span), "Context reference must be a selected name",
                                  ErrorCode::MismatchedKinds));
      continue;
    }
    ExprResult<ContextItemTarget> target = resolve_context_item_name(ctx, diagnostics, scope, name);
    if (!target.ok()) {
      if (target.error().is_fatal()) return make_err(target.error().circular());
      continue;
    }
    const NamedEntities* entities = target.value().as_entities();
    if (entities == nullptr) continue;
    // If the name is overloaded, its first meaning stands for the whole set. That is enough here,
    // because an overloaded name is no context declaration and only has to be described in the
    // message.
    const AnyEnt& ent = entities->first();
    const auto* design = ent.kind.as<Design>();
    if (design != nullptr && design->is<Design::Context>()) {
      // What is passed on is what the context made visible through its own clauses, not the
      // context's name.
      scope.add_context_visibility(ctx.pos(name.span), design->as<Design::Context>()->region.visibility());
    } else {
      diagnostics.push(Diagnostic(ctx.pos(selected->suffix.token),
                                  fmt::format("{} does not denote a context declaration", ent.describe()),
                                  ErrorCode::MismatchedKinds));
    }
  }
  return step_ok();
}

// `.all` of a library other than the unit's own: every primary unit of it becomes visible,
// each analysed first.
StepResult use_all_of_library(AnalyzeContext& ctx, Scope& scope, const AnyEnt& library, const SrcPos& pos) {
  if (library.id == ctx.work_library_entity().id) {
    // Analysing every unit of the own library first would make each unit depend on all
    // the others: its units are found by name when a lookup finds nothing else.
    scope.use_library_whole(ctx.current_unit.library_name);
    return step_ok();
  }
  const Symbol& name = *library.designator.as_identifier();
  const Library* units = ctx.root.get_library(name);
  // A library entity without a library behind it has no units to offer and is no error at this
  // point.
  if (units == nullptr) return step_ok();
  // Filing order: the order in which names become visible does not depend on hashing.
  for (const auto& [key, unit] : units->units()) {
    // Architectures and package bodies are left out: they are reached through their primary unit,
    // not by a name of their own in the library.
    if (!key.is_primary()) continue;
    auto analysis = ctx.get_analysis(pos, *unit);
    // If a unit of that library depends on the one being analysed, the cycle shows up here and
    // stops the whole clause.
    if (!analysis.ok()) return make_err(std::move(analysis).error());
    // A unit whose analysis ended without defining an entity has nothing to make visible and is
    // passed over.
    if (const std::optional<EntityId> id = analysis.value().result()->unit_entity) {
      scope.make_potentially_visible(pos, ctx.arena.get(*id));
    }
  }
  ctx.make_use_of_library(name);
  return step_ok();
}

}  // namespace

// The final branch takes context declarations by elimination. A new alternative in the variant
// would land there too, so it needs its own branch above.
StepResult analyze_primary_unit(AnalyzeContext& ctx, AnyPrimaryUnit& unit, DiagnosticHandler& diagnostics) {
  return std::visit(
      [&](auto& tree) -> StepResult {
        using T = std::decay_t<decltype(tree)>;
        if constexpr (std::is_same_v<T, EntityDeclaration>) {
          return analyze_entity(ctx, tree, diagnostics);
        } else if constexpr (std::is_same_v<T, ConfigurationDeclaration>) {
          return analyze_configuration(ctx, tree, diagnostics);
        } else if constexpr (std::is_same_v<T, PackageDeclaration>) {
          return analyze_package(ctx, tree, diagnostics);
        } else if constexpr (std::is_same_v<T, PackageInstantiation>) {
          return analyze_package_instance_unit(ctx, tree, diagnostics);
        } else {
          return analyze_context_declaration(ctx, tree, diagnostics);
        }
      },
      unit.value);
}

StepResult analyze_secondary_unit(AnalyzeContext& ctx, AnySecondaryUnit& unit, DiagnosticHandler& diagnostics) {
  if (auto* architecture = std::get_if<ArchitectureBody>(&unit.value)) {
    return analyze_architecture(ctx, *architecture, diagnostics);
  }
  // With two alternatives, what is not an architecture is a package body. If a third were added,
  // std::get would throw here.
  return analyze_package_body(ctx, std::get<PackageBody>(unit.value), diagnostics);
}

// The items share one scope and run in source order, so each sees what the earlier ones made
// visible: "library ieee;" has to come before "use ieee.numeric_std.all;". The function is used
// both for a unit's own clause and for the items of a context declaration.
StepResult analyze_context_clause(AnalyzeContext& ctx, Scope& scope, ContextClause& items,
                                  DiagnosticHandler& diagnostics) {
  for (ContextItem& item : items) {
    StepResult result = std::visit(
        [&](auto& clause) -> StepResult {
          using T = std::decay_t<decltype(clause)>;
          if constexpr (std::is_same_v<T, WithTokenSpan<UseClause>>) {
            return analyze_use_clause(ctx, scope, clause.item, diagnostics);
          } else if constexpr (std::is_same_v<T, WithTokenSpan<LibraryClause>>) {
            return analyze_library_clause(ctx, scope, clause.item, diagnostics);
          } else {
            return analyze_context_reference(ctx, scope, clause.item, diagnostics);
          }
        },
        item.value);
    // Only a circular dependency arrives here as a failure. Names that could not be resolved were
    // reported inside the item and do not stop the following ones.
    ZEVRIK_TRY_STEP(std::move(result));
  }
  return step_ok();
}

StepResult analyze_use_clause(AnalyzeContext& ctx, Scope& scope, UseClause& use, DiagnosticHandler& diagnostics) {
  for (WithTokenSpan<Name>& name : use.name_list) {
    // Both forms count as selected: one with a suffix, such as lib.pkg.item, and one ending in
    // .all, which is a separate alternative of the name.
    const bool is_selected = name.item.as_selected() != nullptr ||
                             std::holds_alternative<SelectedAllName>(name.item.value);
    const SrcPos pos = ctx.pos(name.span);
    if (!is_selected) {
      diagnostics.push(Diagnostic(pos, "Use clause must be a selected name", ErrorCode::MismatchedKinds));
      // Only fills the references inside the name; what it finds, even a cycle, is dropped.
      NullDiagnostics ignored;
      static_cast<void>(resolve_name(ctx, scope, name.span, name.item, std::nullopt, false, ignored));
      continue;
    }
    ExprResult<ContextItemTarget> target = resolve_context_item_name(ctx, diagnostics, scope, name);
    if (!target.ok()) {
      if (target.error().is_fatal()) return make_err(target.error().circular());
      continue;
    }
    if (const NamedEntities* entities = target.value().as_entities()) {
      // An overloaded name brings in every member: if pkg declares three functions f, "use
      // work.pkg.f" makes all three potentially visible, and overload resolution can choose later.
      if (const AnyEnt* single = entities->as_single()) {
        scope.make_potentially_visible(pos, *single);
      } else {
        for (const OverloadedEnt& member : entities->as_overloaded()->entities()) {
          scope.make_potentially_visible(pos, member.ent());
        }
      }
      continue;
    }
    // A target holds either entities or an .all prefix, so once the entities are ruled out this
    // pointer can be dereferenced.
    const ContextItemTarget::AllOf& all_of = *target.value().as_all_of();
    const AnyEnt& ent = *all_of.entity;
    const auto* design = ent.kind.as<Design>();
    if (ent.kind.is<AnyEntKind::Library>()) {
      ZEVRIK_TRY_STEP(use_all_of_library(ctx, scope, ent, pos));
    } else if (design != nullptr && design->is<Design::Package>()) {
      scope.make_all_potentially_visible(pos, design->as<Design::Package>()->region);
    } else if (design != nullptr && design->is<Design::PackageInstance>()) {
      scope.make_all_potentially_visible(pos, design->as<Design::PackageInstance>()->region);
    } else if (design != nullptr && design->is<Design::InterfacePackage>()) {
      scope.make_all_potentially_visible(pos, design->as<Design::InterfacePackage>()->region);
    } else if (design != nullptr && design->is<Design::UninstPackage>()) {
      // A generic package that has not been instantiated gets a diagnostic of its own kind, at the
      // prefix and not at the whole name, since the prefix is what is wrong.
      diagnostics.push(invalid_selected_prefix(ent, all_of.prefix_pos));
    } else {
      diagnostics.push(Diagnostic(all_of.prefix_pos, "Invalid prefix for selected name", ErrorCode::MismatchedKinds));
    }
  }
  return step_ok();
}

namespace {

// The type whose elements or methods a selected name through an object reaches.
std::optional<TypeEnt> selectable_type(const AnyEnt& prefix) {
  // An empty result means the prefix is not an object-like entity, and the caller goes on to try
  // it as a library or a design unit.
  if (const auto* alias = prefix.kind.as<AnyEntKind::ExternalAlias>()) return alias->type_mark;
  if (const auto* element = prefix.kind.as<AnyEntKind::ElementDeclaration>()) return element->subtype;
  if (prefix.kind.is<Object>()) return ObjectEnt::create(prefix).type_mark();
  return std::nullopt;
}

NamedEntities to_named_entities(std::variant<const AnyEnt*, OverloadedName> selected) {
  // std::get_if returns a pointer to the stored pointer, hence the two dereferences. The stored
  // pointer must not be null.
  if (const AnyEnt* const* single = std::get_if<const AnyEnt*>(&selected)) return NamedEntities::single(**single);
  return NamedEntities(std::get<OverloadedName>(std::move(selected)));
}

}  // namespace

// Works from the outside in, calling itself through resolve_context_item_prefix. For
// ieee.numeric_std.all the .all form asks for its prefix, that prefix asks for ieee, ieee is
// looked up in the scope, numeric_std is fetched from that library, and the result is AllOf with
// the package. References in the tree are filled on the way back.
ExprResult<ContextItemTarget> resolve_context_item_name(AnalyzeContext& ctx, DiagnosticHandler& diagnostics,
                                                        Scope& scope, WithTokenSpan<Name>& name) {
  if (WithRef<Designator>* simple = name.item.as_designator()) {
    std::optional<NamedEntities> found = lookup_or_report(ctx, scope, simple->item, name.span, diagnostics);
    if (!found) return reported();
    // The reference is set while the entities are still here, because the next line moves them
    // into the result.
    set_unique_reference(simple->reference, *found);
    return ContextItemTarget{std::move(*found)};
  }
  if (auto* selected = name.item.as_selected()) {
    WithTokenSpan<Name>& prefix_name = selected->prefix;
    ExprResult<const AnyEnt*> resolved = resolve_context_item_prefix(ctx, diagnostics, scope, prefix_name);
    if (!resolved.ok()) return make_err(std::move(resolved).error());
    // Aliases are followed first, so the kind tests below see the entity that the prefix stands
    // for.
    const AnyEnt& prefix = resolved.value()->unaliased();
    const SrcPos prefix_pos = ctx.pos(prefix_name.span);
    const WithToken<Designator> suffix{selected->suffix.item.item, selected->suffix.token};
    Reference& suffix_reference = selected->suffix.item.reference;

    // The kind of the prefix decides where the suffix is looked up: in the type of an object,
    // among a library's primary units, or in the region of a design unit. A prefix that fits none
    // of these is reported at the end of the branch.
    if (std::optional<TypeEnt> type = selectable_type(prefix)) {
      auto found = type->selected(ctx.token_access, prefix_name.span, suffix);
      if (!found.ok()) {
        diagnostics.push(std::move(found).error());
        return reported();
      }
      NamedEntities entities = to_named_entities(std::move(found).value());
      set_unique_reference(suffix_reference, entities);
      return ContextItemTarget{std::move(entities)};
    }
    if (prefix.kind.is<AnyEntKind::Library>()) {
      // A circular dependency met while fetching the unit is handed on unchanged, so the caller
      // can still tell it from a reported error.
      ExprResult<const AnyEnt*> unit = ctx.get_primary_unit(ctx.pos(suffix.token), *prefix.designator.as_identifier(),
                                                            suffix.item, diagnostics);
      if (!unit.ok()) return make_err(std::move(unit).error());
      suffix_reference.set(unit.value()->id);
      return ContextItemTarget{NamedEntities::single(*unit.value())};
    }
    if (prefix.kind.is<Design>()) {
      auto found = DesignEnt::from_any(prefix).selected(ctx.token_access, prefix_name.span, suffix);
      if (!found.ok()) {
        // Nested packages are only in their own region: their absence proves nothing.
        const bool missing = found.error().code == ErrorCode::Unresolved;
        // The diagnostic is held back only when the name was not found and may be declared
        // somewhere not yet analysed. Other errors are pushed. Either way the caller gets
        // reported() and skips the item.
        if (!missing || !may_declare_unanalysed(ctx.root, suffix.item)) {
          diagnostics.push(std::move(found).error());
        }
        return reported();
      }
      set_unique_reference(suffix_reference, found.value());
      return ContextItemTarget{std::move(found).value()};
    }
    diagnostics.push(invalid_selected_prefix(prefix, prefix_pos));
    return reported();
  }
  if (auto* all = std::get_if<SelectedAllName>(&name.item.value)) {
    WithTokenSpan<Name>& prefix_name = *all->prefix;
    ExprResult<const AnyEnt*> resolved = resolve_context_item_prefix(ctx, diagnostics, scope, prefix_name);
    if (!resolved.ok()) return make_err(std::move(resolved).error());
    // The prefix's position travels with the entity, so that analyze_use_clause can place its
    // errors on the prefix after the name has been taken apart.
    return ContextItemTarget{ContextItemTarget::AllOf{resolved.value(), ctx.pos(prefix_name.span)}};
  }
  // Names of any other form end here, since only simple, selected and .all names can denote a
  // context item.
  diagnostics.push(Diagnostic(ctx.pos(name.span), "Invalid selected name", ErrorCode::MismatchedKinds));
  return reported();
}

// Narrows the result of resolve_context_item_name to exactly one entity, which is what a further
// selection needs. The two functions call each other, each call handling a shorter prefix, until a
// simple name ends the recursion.
ExprResult<const AnyEnt*> resolve_context_item_prefix(AnalyzeContext& ctx, DiagnosticHandler& diagnostics,
                                                      Scope& scope, WithTokenSpan<Name>& name) {
  ExprResult<ContextItemTarget> target = resolve_context_item_name(ctx, diagnostics, scope, name);
  if (!target.ok()) return make_err(std::move(target).error());
  const SrcPos pos = ctx.pos(name.span);
  // Rejects a name such as lib.pkg.all.x, where .all stands before the last suffix.
  if (target.value().as_all_of() != nullptr) {
    diagnostics.push(Diagnostic(pos, "'.all' may not be the prefix of a selected name", ErrorCode::MismatchedKinds));
    return reported();
  }
  const NamedEntities& entities = *target.value().as_entities();
  // An overloaded name offers several entities and no rule here for choosing among them, so it
  // cannot be a prefix.
  if (entities.as_single() == nullptr) {
    diagnostics.push(Diagnostic(pos, "Invalid prefix of a selected name", ErrorCode::MismatchedKinds));
    return reported();
  }
  return entities.as_single();
}

void check_declared_before(AnalyzeContext& ctx, const AnyEnt& referenced, const SrcPos& pos,
                           DiagnosticHandler& diagnostics) {
  // Without a position, or across different sources, there is no order to check. This also meets
  // the precondition of starts_after.
  if (!referenced.decl_pos || referenced.decl_pos->source != pos.source) return;
  if (!starts_after(*referenced.decl_pos, pos)) return;
  diagnostics.push(Diagnostic(pos,
                              fmt::format("{} declared before {}", capitalize(describe_design_unit(ctx.current_unit)),
                                          referenced.describe()),
                              ErrorCode::DeclaredBefore));
}

// Returns the generic package's region by value, so the caller works on its own copy and the
// package stays as it was analysed. The result is a region and not the entity, which means the
// caller learns nothing else about the package.
ExprResult<Region> resolve_uninstantiated_package(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Name>& name,
                                                  DiagnosticHandler& diagnostics) {
  ExprResult<ResolvedName> resolved = resolve_name(ctx, scope, name.span, name.item, std::nullopt, false, diagnostics);
  if (!resolved.ok()) return make_err(std::move(resolved).error());
  if (const auto* design = resolved.value().as<ResolvedName::Design>()) {
    // A design of another kind, such as a plain package, falls through to the same diagnostic as a
    // name that is no design at all.
    if (const auto* generic = design->ent.design().as<Design::UninstPackage>()) return generic->region;
  }
  diagnostics.push(Diagnostic(ctx.pos(name.span),
                              fmt::format("'{}' is not an uninstantiated generic package", to_vhdl(name.item)),
                              ErrorCode::MismatchedKinds));
  return reported();
}

// Only builds the diagnostic; the caller pushes it. The expected text is inserted as given, so
// passing "library" yields a message that starts with "Expected library, got".
Diagnostic mismatched_kinds(const ResolvedName& name, const SrcPos& pos, std::string_view expected) {
  return Diagnostic(pos, fmt::format("Expected {}, got {}", expected, name.describe()), ErrorCode::MismatchedKinds)
      .opt_related(name.decl_pos(), "Defined here");
}

}  // namespace zevrik

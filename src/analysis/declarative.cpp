/// @file declarative.cpp
/// @brief Declarative parts: region rules, incomplete types, and the dispatch of declarations.
#include "analysis/declarative.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include <fmt/format.h>

#include "analysis/alias.h"
#include "analysis/analyze.h"
#include "analysis/attribute.h"
#include "analysis/condition.h"
#include "analysis/package_instance.h"
#include "analysis/expression.h"
#include "analysis/group.h"
#include "analysis/names.h"
#include "analysis/standard.h"
#include "analysis/subprogram.h"
#include "analysis/subprogram_instance.h"
#include "analysis/subtype_indication.h"
#include "analysis/type_marks.h"
#include "analysis/types.h"
#include "analysis/view.h"
#include "data/latin_1.h"

namespace zevrik {

namespace {

// Which declarations a region takes, decided by the kind of the region's owner.
enum class RegionRule : std::uint8_t { Entity, NoPlainVariables, Package, Configuration, Body, Any };

// Tests the owner's kind from design unit to concurrent statement to the remaining owners. An
// owner that matches no case gets Any, which refuses nothing, so a new kind of owner stays
// unrestricted until it is given a rule here.
RegionRule rule_of(const AnyEnt& parent) {
  if (const auto* design = parent.kind.as<Design>()) {
    switch (design->variant()) {
      case Design::Variant::Entity: return RegionRule::Entity;
      case Design::Variant::Architecture: return RegionRule::NoPlainVariables;
      case Design::Variant::Package: return RegionRule::Package;
      case Design::Variant::Configuration: return RegionRule::Configuration;
      case Design::Variant::PackageBody: return RegionRule::Body;
      default: return RegionRule::Any;
    }
  }
  if (const auto* concurrent = parent.kind.as<AnyEntKind::Concurrent>()) {
    switch (concurrent->kind) {
      case ConcurrentKind::Block:
      case ConcurrentKind::Generate: return RegionRule::NoPlainVariables;
      case ConcurrentKind::Process: return RegionRule::Body;
      default: return RegionRule::Any;
    }
  }
  // A label owns declarations only as a sequential block, which takes what a process takes.
  if (parent.kind.is<Overloaded>() || parent.kind.is<AnyEntKind::Sequential>()) return RegionRule::Body;
  // A protected type follows the same rule as a subprogram or a process. Other types fall through
  // to Any.
  if (const auto* type = parent.kind.as<Type>(); type != nullptr && type->is<Type::Protected>()) {
    return RegionRule::Body;
  }
  return RegionRule::Any;
}

// The kinds of declaration the rules tell apart.
enum class DeclKind : std::uint8_t {
  Signal,
  Constant,
  Variable,
  SharedVariable,
  File,
  Type,
  Subtype,
  Component,
  AttributeDeclaration,
  AttributeSpecification,
  Alias,
  Subprogram,
  SubprogramInstantiation,
  SubprogramBody,
  Use,
  PackageInstantiation,
  Configuration,
  View,
  // Declarations that no rule mentions. They are accepted in every region and have no word for a
  // message.
  Other,
};

// The alternative is chosen at compile time from the node type held by the variant. A node type
// without a branch becomes Other and is therefore allowed everywhere, so a new declaration that
// needs a restriction must get a branch here as well as a case in allows and word_of.
DeclKind kind_of(const Declaration& declaration) {
  return visit_deref(
      [](const auto& d) -> DeclKind {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, ObjectDeclaration>) {
          // The switch has no default, which lets a compiler warn when an object class is added.
          // The return behind it covers a value outside the enumeration.
          switch (d.class_) {
            case ObjectClass::Signal: return DeclKind::Signal;
            case ObjectClass::Constant: return DeclKind::Constant;
            case ObjectClass::Variable: return DeclKind::Variable;
            case ObjectClass::SharedVariable: return DeclKind::SharedVariable;
          }
          return DeclKind::Other;
        } else if constexpr (std::is_same_v<T, FileDeclaration>) {
          return DeclKind::File;
        } else if constexpr (std::is_same_v<T, TypeDeclaration>) {
          // Subtypes share the node of type declarations and differ only in their definition. They
          // get a kind of their own here, yet as_type_declaration still returns them.
          return std::holds_alternative<TypeDefinition::Subtype>(d.def.value) ? DeclKind::Subtype : DeclKind::Type;
        } else if constexpr (std::is_same_v<T, ComponentDeclaration>) {
          return DeclKind::Component;
        } else if constexpr (std::is_same_v<T, AttributeItem>) {
          return std::holds_alternative<AttributeDeclaration>(d.value) ? DeclKind::AttributeDeclaration
                                                                         : DeclKind::AttributeSpecification;
        } else if constexpr (std::is_same_v<T, AliasDeclaration>) {
          return DeclKind::Alias;
        } else if constexpr (std::is_same_v<T, SubprogramDeclaration>) {
          return DeclKind::Subprogram;
        } else if constexpr (std::is_same_v<T, SubprogramInstantiation>) {
          return DeclKind::SubprogramInstantiation;
        } else if constexpr (std::is_same_v<T, SubprogramBody>) {
          return DeclKind::SubprogramBody;
        } else if constexpr (std::is_same_v<T, WithTokenSpan<UseClause>>) {
          return DeclKind::Use;
        } else if constexpr (std::is_same_v<T, PackageInstantiation>) {
          return DeclKind::PackageInstantiation;
        } else if constexpr (std::is_same_v<T, ConfigurationSpecification>) {
          return DeclKind::Configuration;
        } else if constexpr (std::is_same_v<T, ModeViewDeclaration>) {
          return DeclKind::View;
        } else {
          return DeclKind::Other;
        }
      },
      declaration.value);
}

// The rules for Entity, Package, Body and NoPlainVariables list what is refused, while
// Configuration lists what is accepted. A new kind is therefore allowed in the first four and
// refused in a configuration unless it is added here. For example, a signal owned by a process has
// the rule Body and is refused, while the same signal in an architecture has NoPlainVariables and
// passes.
bool allows(RegionRule rule, DeclKind kind) {
  if (kind == DeclKind::Other || rule == RegionRule::Any) return true;
  switch (rule) {
    case RegionRule::Entity: return kind != DeclKind::Component && kind != DeclKind::Configuration;
    case RegionRule::Package:
      return kind != DeclKind::SubprogramBody && kind != DeclKind::Configuration;
    case RegionRule::Body:
      return kind != DeclKind::Signal && kind != DeclKind::Component && kind != DeclKind::Configuration &&
             kind != DeclKind::View;
    // Only the plain variable is refused; SharedVariable is a separate kind and passes.
    case RegionRule::NoPlainVariables: return kind != DeclKind::Variable;
    case RegionRule::Configuration: return kind == DeclKind::AttributeSpecification || kind == DeclKind::Use;
    case RegionRule::Any: return true;
  }
  return true;
}

// The words are completed by the caller, as in "signal declaration not allowed here". The empty
// word of Other reaches no message: allows accepts that kind, and declaration_word returns before
// asking for it.
std::string_view word_of(DeclKind kind) {
  switch (kind) {
    case DeclKind::Signal: return "signal";
    case DeclKind::Constant: return "constant";
    case DeclKind::Variable: return "variable";
    case DeclKind::SharedVariable: return "shared variable";
    case DeclKind::File: return "file";
    case DeclKind::Type: return "type";
    case DeclKind::Subtype: return "subtype";
    case DeclKind::Component: return "component";
    case DeclKind::AttributeDeclaration: return "attribute";
    case DeclKind::AttributeSpecification: return "attribute specification";
    case DeclKind::Alias: return "alias";
    case DeclKind::Subprogram: return "subprogram";
    case DeclKind::SubprogramInstantiation: return "subprogram instantiation";
    case DeclKind::SubprogramBody: return "subprogram body";
    case DeclKind::Use: return "use";
    case DeclKind::PackageInstantiation: return "package instantiation";
    case DeclKind::Configuration: return "configuration";
    case DeclKind::View: return "view";
    case DeclKind::Other: return "";
  }
  return "";
}

// Null for every other declaration. The pointer is mutable because analysis writes the reference
// of an incomplete type back into the tree.
TypeDeclaration* as_type_declaration(Declaration& declaration) {
  return get_node_if<TypeDeclaration>(&declaration.value);
}

bool is_incomplete(const TypeDeclaration& type) {
  return std::holds_alternative<TypeDefinition::Incomplete>(type.def.value);
}

// An incomplete type's entity, and where its first incomplete declaration names it.
struct IncompleteType {
  // Passed on as `existing` when the full declaration is reached, so that it can be tied to the
  // entity that earlier uses already refer to.
  EntityId id;
  // The related position shown when the same name is declared incomplete a second time.
  SrcPos first_pos;
};

}  // namespace

// Returns nullopt rather than an empty word for a declaration that the rules do not tell apart.
std::optional<std::string_view> declaration_word(const Declaration& declaration) {
  const DeclKind kind = kind_of(declaration);
  if (kind == DeclKind::Other) return std::nullopt;
  return word_of(kind);
}

// Applies the same test as analyze_declarative_part to a single declaration, without reporting or
// analysing anything.
bool is_allowed_in(const AnyEnt& parent, const Declaration& declaration) {
  return allows(rule_of(parent), kind_of(declaration));
}

// Works through the declarations in source order, so each one sees the names that earlier ones
// added to the scope. A declaration the region does not take is reported but still analysed, which
// keeps later uses of its names from failing too. Type declarations are handled in this loop
// because completing an incomplete type needs knowledge of the whole part.
StepResult analyze_declarative_part(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                                    DeclarativePart& declarations, DiagnosticHandler& diagnostics) {
  const RegionRule rule = rule_of(parent);
  // Lives for one call, so an incomplete type can be completed only by a declaration of the same
  // declarative part, not by one in a nested region.
  std::unordered_map<Symbol, IncompleteType, FnvHash> incomplete_types;
  for (std::size_t n = 0; n < declarations.size(); ++n) {
    WithTokenSpan<Declaration>& declaration = declarations[n];
    const DeclKind kind = kind_of(declaration.item);
    if (!allows(rule, kind)) {
      diagnostics.push(Diagnostic(ctx.pos(declaration.span),
                                  fmt::format("{} declaration not allowed here", word_of(kind)),
                                  ErrorCode::DeclarationNotAllowed));
    }
    TypeDeclaration* type = as_type_declaration(declaration.item);
    if (type == nullptr) {
      ZEVRIK_TRY_STEP(analyze_declaration(ctx, scope, parent, declaration, diagnostics));
      continue;
    }
    const Symbol& name = type->ident.tree.item;
    const SrcPos ident_pos = ctx.pos(type->ident.tree.token);
    // A full type takes over the id of an incomplete type of the same name seen earlier in this
    // part. Without one, `existing` stays empty. Subtype declarations come this way as well.
    if (!is_incomplete(*type)) {
      std::optional<EntityId> existing;
      if (auto found = incomplete_types.find(name); found != incomplete_types.end()) existing = found->second.id;
      ZEVRIK_TRY_STEP(analyze_type_declaration(ctx, scope, parent, *type, existing, diagnostics));
      continue;
    }
    // A repeated incomplete declaration creates no entity, and its own reference stays unset. The
    // first one keeps standing for the name.
    if (auto first = incomplete_types.find(name); first != incomplete_types.end()) {
      diagnostics.push(Diagnostic(ident_pos, fmt::format("Duplicate declaration of '{}'", name), ErrorCode::Duplicate)
                           .add_related(first->second.first_pos, "Previously defined here"));
      continue;
    }
    // Looks ahead for the first full declaration of the same name; the loop condition ends the
    // search once it is found. With `type T;` at 0, `type P is access T;` at 1 and the full T at
    // 2, the entity is made at n = 0 with the position of declaration 2, P refers to it at n = 1,
    // and at n = 2 its id is passed on as `existing`.
    const TypeDeclaration* full = nullptr;
    for (std::size_t later = n + 1; later < declarations.size() && full == nullptr; ++later) {
      const TypeDeclaration* candidate = as_type_declaration(declarations[later].item);
      if (candidate != nullptr && candidate->ident.tree.item == name && !is_incomplete(*candidate)) full = candidate;
    }
    // The entity is still created after this report, at the incomplete declaration's own position,
    // so uses of the type resolve and do not add errors of their own.
    if (full == nullptr) {
      diagnostics.push(Diagnostic(ident_pos, fmt::format("Missing full type declaration of incomplete type '{}'", name),
                                  ErrorCode::MissingFullTypeDeclaration)
                           .add_related(ident_pos,
                                        "The full type declaration shall occur immediately within the same "
                                        "declarative part"));
    }
    const AnyEnt& ent =
        ctx.arena.alloc(Designator(name), &parent, Relation::none(), AnyEntKind(Type{Type::Incomplete{}}),
                        full ? ctx.pos(full->ident.tree.token) : ident_pos, full ? full->span : type->span, ctx.source);
    // Stores the entity's id in the tree, so the incomplete declaration leads to the entity that
    // carries the position of the full one.
    std::get<TypeDefinition::Incomplete>(type->def.value).reference.set(ent.id);
    incomplete_types.emplace(name, IncompleteType{ent.id, ident_pos});
    // Must happen now and not at the full declaration, because the declarations in between are the
    // ones that need the name.
    scope.add(ent, diagnostics);
  }
  return step_ok();
}

namespace {

// The deferred constant that a constant with a value completes: the one entity already
// declared under its name in this very region, when it is a deferred constant.
const AnyEnt* completed_deferred_constant(const Scope& scope, const Symbol& name) {
  // Only the immediate region is searched: a deferred constant of an enclosing region is hidden by
  // the new constant, not completed by it. An overloaded name gives no single entity and so counts
  // as no match.
  std::optional<NamedEntities> existing = scope.lookup_immediate(Designator(name));
  if (!existing) return nullptr;
  const AnyEnt* single = existing->as_single();
  return single != nullptr && single->kind.is<AnyEntKind::DeferredConstant>() ? single : nullptr;
}

// Analyses the subtype, then the values, and only then adds the names to the scope. In `constant c
// : integer := c;` the c in the value is therefore not the constant being declared. If the subtype
// is unknown, the values are still visited but no entity is created.
StepResult analyze_object_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                                      ObjectDeclaration& object, DiagnosticHandler& diagnostics) {
  ExprResult<TypeEnt> subtype = analyze_subtype_indication(ctx, scope, object.subtype_indication, diagnostics);
  // Shared by the first value and those of the alternatives, so all of them are checked against
  // the same subtype.
  auto analyze_value = [&](WithTokenSpan<Expression>& value) -> StepResult {
    if (subtype.ok()) {
      ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, subtype.value(), value.span, value.item, diagnostics));
    } else {
      // Without a type the value's names are still resolved and their errors reported.
      ZEVRIK_TRY_FATAL(expression_type(ctx, scope, value.span, value.item, diagnostics));
    }
    return step_ok();
  };
  if (object.expression) ZEVRIK_TRY_STEP(analyze_value(*object.expression));
  for (ConditionalElse& alternative : object.else_values) {
    ZEVRIK_TRY_STEP(analyze_condition(ctx, scope, alternative.condition, diagnostics));
    ZEVRIK_TRY_STEP(analyze_value(alternative.value));
  }
  // The subtype's error is looked at only after the values were visited, so their diagnostics are
  // not lost to a bad subtype.
  if (!subtype.ok()) {
    if (subtype.error().is_fatal()) return make_err(subtype.error().circular());
    return step_ok();
  }
  const bool has_value = object.expression.has_value();
  // The subtype and the value are analysed once, but each identifier gets its own entity: `signal
  // a, b : bit;` yields two that share one span.
  for (WithDecl<Ident>& ident : object.idents) {
    const Symbol& name = ident.tree.item;
    // Only a constant can be deferred. A signal or variable without a value is an ordinary object
    // that has_value marks as uninitialised.
    const bool deferred = object.class_ == ObjectClass::Constant && !has_value;
    Relation relation = Relation::none();
    if (object.class_ == ObjectClass::Constant && has_value) {
      // Links the full constant to the deferred one it completes. The lookup has to come before
      // scope.add below, which puts the new constant under the same name.
      if (const AnyEnt* completed = completed_deferred_constant(scope, name)) relation = Relation::declared_by(*completed);
    }
    AnyEntKind kind = deferred ? AnyEntKind(AnyEntKind::DeferredConstant{subtype.value()})
                               : AnyEntKind(Object{std::nullopt, subtype.value(), has_value, object.class_,
                                                                  object.signal_kind.has_value()});
    const AnyEnt& ent = ctx.arena.alloc(Designator(name), &parent, relation, std::move(kind),
                                        ctx.pos(ident.tree.token), span, ctx.source);
    ident.decl.set(ent.id);
    scope.add(ent, diagnostics);
  }
  return step_ok();
}

// Unlike an object declaration, this one returns a fatal subtype error at once. After any other
// subtype error the open kind and the file name are still resolved, but no file entity is
// declared.
StepResult analyze_file_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                                    FileDeclaration& file, DiagnosticHandler& diagnostics) {
  ExprResult<TypeEnt> subtype = analyze_subtype_indication(ctx, scope, file.subtype_indication, diagnostics);
  if (is_fatal(subtype)) return make_err(subtype.error().circular());
  // Neither is checked against FILE_OPEN_KIND or STRING here, but their names are resolved
  // whether or not the subtype is known.
  if (file.open_info) {
    WithTokenSpan<Expression>& kind = file.open_info->expr;
    ZEVRIK_TRY_FATAL(expression_type(ctx, scope, kind.span, kind.item, diagnostics));
  }
  if (file.file_name) {
    WithTokenSpan<Expression>& name = file.file_name->expr;
    ZEVRIK_TRY_FATAL(expression_type(ctx, scope, name.span, name.item, diagnostics));
  }
  if (!subtype.ok()) return step_ok();
  for (WithDecl<Ident>& ident : file.idents) {
    const AnyEnt& ent = ctx.arena.alloc_with(ctx.token_access, ident, &parent,
                                             AnyEntKind(AnyEntKind::File{subtype.value()}), span, ctx.source);
    scope.add(ent, diagnostics);
  }
  return step_ok();
}

// The entity is made in two steps. It exists first with an empty region, because the generics and
// ports need it as their parent, and is then updated under the same id with the region they
// filled. It enters the scope only when complete, so an early return leaves the component
// undeclared.
StepResult analyze_component_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                                         ComponentDeclaration& component, DiagnosticHandler& diagnostics) {
  Scope nested = scope.nested();
  const AnyEnt& ent = ctx.arena.alloc_with(ctx.token_access, component.ident, &parent,
                                           AnyEntKind(AnyEntKind::Component{Region()}), span, ctx.source);
  // Both lists go into one nested scope, generics first, so a port's subtype can use a generic, as
  // in a vector whose bounds depend on a width.
  for (std::optional<InterfaceList>* list : {&component.generic_list, &component.port_list}) {
    if (!*list) continue;
    Result<FormalRegion, CircularDependencyError> formals =
        analyze_interface_list(ctx, nested, ent, **list, diagnostics);
    if (!formals.ok()) return make_err(std::move(formals).error());
  }
  // The nested scope is moved from here and must not be used afterwards.
  Region region = Scope::into_region(std::move(nested));
  const AnyEnt& completed =
      ctx.arena.update(ent.id, ent.designator, &parent, Relation::none(),
                       AnyEntKind(AnyEntKind::Component{std::move(region)}), ent.decl_pos, span, ctx.source);
  scope.add(completed, diagnostics);
  return step_ok();
}

// A package nested in a declarative part is declared like a library package: its region is
// reached by selection and use clauses. Its checks of completions wait for its body.
StepResult analyze_nested_package(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, PackageDeclaration& package,
                                  DiagnosticHandler& diagnostics) {
  // Created with an empty region so that the declarations inside have a parent; the update below
  // fills the region in under the same id.
  const AnyEnt& ent = ctx.arena.alloc_with(ctx.token_access, package.ident, &parent,
                                           AnyEntKind(Design{Design::Package{}}), package.span, ctx.source);
  Scope inner = Scope::in_package_declaration(scope.nested());
  if (package.generic_clause) {
    // The generics come before the declarations, which may refer to them.
    ZEVRIK_TRY_STEP(analyze_interface_list(ctx, inner, ent, *package.generic_clause, diagnostics));
  }
  ZEVRIK_TRY_STEP(analyze_declarative_part(ctx, inner, ent, package.declarations, diagnostics));
  Region region = Scope::into_region(std::move(inner));
  // The presence of a generic clause alone decides between an uninstantiated and a plain package.
  // Only one branch runs, so the region is moved once.
  Design design = package.generic_clause ? Design{Design::UninstPackage{Visibility(), std::move(region)}}
                                         : Design{Design::Package{Visibility(), std::move(region)}};
  const AnyEnt& completed = ctx.arena.update(ent.id, ent.designator, ent.parent, ent.related(),
                                             AnyEntKind(std::move(design)), ent.decl_pos, ent.src_span, ent.source());
  // Added last, so other declarations of the enclosing part see the package only with its region
  // filled.
  scope.add(completed, diagnostics);
  return step_ok();
}

// The body of a nested package continues the package's region; a body without its package in
// the same declarative part is left alone.
StepResult analyze_nested_package_body(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, PackageBody& body,
                                       DiagnosticHandler& diagnostics) {
  // Only the enclosing part itself is searched, so a package of the same name further out is not
  // taken for the one this body completes.
  const std::optional<NamedEntities> found = scope.lookup_immediate(Designator(body.ident.tree.item));
  const AnyEnt* package = found ? found->as_single() : nullptr;
  const Design* design = package != nullptr ? package->kind.as<Design>() : nullptr;
  const Region* region = nullptr;
  if (design != nullptr) {
    if (const auto* plain = design->as<Design::Package>()) region = &plain->region;
    if (const auto* generic = design->as<Design::UninstPackage>()) region = &generic->region;
  }
  // Reached when the name is missing, is overloaded, or is something other than a plain or generic
  // package, such as a package instance. The body's declarations are then not analysed.
  if (region == nullptr) return step_ok();
  const AnyEnt& ent = ctx.arena.alloc(Designator(body.ident.tree.item), &parent, Relation::declared_by(*package),
                                      AnyEntKind(Design{Design::PackageBody{}}), ctx.pos(body.ident.tree.token),
                                      body.span, ctx.source);
  body.ident.decl.set(ent.id);
  // Starting from the package's region makes its declarations immediate ones here. This is what
  // lets completed_deferred_constant find a constant deferred in the package when the body gives
  // it a value.
  Scope inner = Scope::extend(*region, scope);
  ZEVRIK_TRY_STEP(analyze_declarative_part(ctx, inner, ent, body.declarations, diagnostics));
  // Closes the scope while it still holds its contents, since into_region moves it away. The
  // nested package's own declaration makes no such call.
  inner.close(diagnostics);
  Region own_region = Scope::into_region(std::move(inner));
  // The body is updated but not added to the enclosing scope, where the name goes on denoting the
  // package.
  ctx.arena.update(ent.id, ent.designator, ent.parent, ent.related(),
                   AnyEntKind(Design{Design::PackageBody{Visibility(), std::move(own_region)}}), ent.decl_pos,
                   ent.src_span, ent.source());
  return step_ok();
}

// A disconnection specification names signals declared before it, a type mark and a time;
// whether each is a guarded signal of that type is left unchecked.
StepResult analyze_disconnection_specification(AnalyzeContext& ctx, Scope& scope,
                                               DisconnectionSpecification& disconnection,
                                               DiagnosticHandler& diagnostics) {
  // Only a list of names has anything to resolve; the other forms of the signal part are skipped.
  if (auto* names = std::get_if<std::vector<WithTokenSpan<Name>>>(&disconnection.signals)) {
    for (WithTokenSpan<Name>& name : *names) {
      ExprResult<ResolvedName> resolved =
          resolve_name(ctx, scope, name.span, name.item, std::nullopt, false, diagnostics);
      // A name that fails to resolve does not stop the others. Only a fatal error does.
      if (!resolved.ok() && resolved.error().is_fatal()) return make_err(resolved.error().circular());
    }
  }
  ExprResult<TypeEnt> type =
      resolve_type_mark(ctx, scope, disconnection.type_mark.span, disconnection.type_mark.item, diagnostics);
  if (!type.ok() && type.error().is_fatal()) return make_err(type.error().circular());
  // Runs even when the type mark failed without a fatal error, so a faulty delay is reported as
  // well.
  return analyze_expression_with_target(ctx, scope, standard_type_time(ctx), disconnection.after.span,
                                        disconnection.after.item, diagnostics);
}

}  // namespace

// Hands the declaration to the analysis of the one node type it holds. Type declarations have no
// branch here: analyze_declarative_part deals with them itself because it keeps the incomplete
// types, and passing one to this function does nothing.
StepResult analyze_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                               WithTokenSpan<Declaration>& declaration, DiagnosticHandler& diagnostics) {
  Declaration::Variant& value = declaration.item.value;
  if (auto* object = get_node_if<ObjectDeclaration>(&value)) {
    return analyze_object_declaration(ctx, scope, parent, declaration.span, *object, diagnostics);
  }
  if (auto* file = get_node_if<FileDeclaration>(&value)) {
    return analyze_file_declaration(ctx, scope, parent, declaration.span, *file, diagnostics);
  }
  if (auto* alias = get_node_if<AliasDeclaration>(&value)) {
    return analyze_alias_declaration(ctx, scope, parent, declaration.span, *alias, diagnostics);
  }
  if (auto* attribute = get_node_if<AttributeItem>(&value)) {
    if (auto* specification = std::get_if<AttributeSpecification>(&attribute->value)) {
      return analyze_attribute_specification(ctx, scope, parent, *specification, diagnostics);
    }
    return analyze_attribute_declaration(ctx, scope, parent, declaration.span,
                                         std::get<AttributeDeclaration>(attribute->value), diagnostics);
  }
  if (auto* view = get_node_if<ModeViewDeclaration>(&value)) {
    return analyze_mode_view_declaration(ctx, scope, parent, *view, diagnostics);
  }
  if (auto* component = get_node_if<ComponentDeclaration>(&value)) {
    return analyze_component_declaration(ctx, scope, parent, declaration.span, *component, diagnostics);
  }
  if (auto* subprogram = get_node_if<SubprogramDeclaration>(&value)) {
    return analyze_subprogram_declaration(ctx, scope, parent, declaration.span, *subprogram, diagnostics);
  }
  if (auto* body = get_node_if<SubprogramBody>(&value)) {
    return analyze_subprogram_body(ctx, scope, parent, *body, diagnostics);
  }
  if (auto* instance = get_node_if<SubprogramInstantiation>(&value)) {
    return analyze_subprogram_instantiation(ctx, scope, parent, declaration.span, *instance, diagnostics);
  }
  if (auto* use = get_node_if<WithTokenSpan<UseClause>>(&value)) {
    return analyze_use_clause(ctx, scope, use->item, diagnostics);
  }
  // The entity comes first because the instance's region needs an owner. If the instance fails
  // without a fatal error, the entity is not added to the scope, so the name is not declared by
  // it. Otherwise the same id is updated with the region and then made visible.
  if (auto* instance = get_node_if<PackageInstantiation>(&value)) {
    const AnyEnt& ent = ctx.arena.alloc_with(ctx.token_access, instance->ident, &parent,
                                             AnyEntKind(Design{Design::PackageInstance{}}), declaration.span,
                                             ctx.source);
    ExprResult<Region> region = analyze_package_instance(ctx, scope, ent, *instance, diagnostics);
    if (!region.ok()) {
      if (region.error().is_fatal()) return make_err(region.error().circular());
      return step_ok();
    }
    const AnyEnt& completed =
        ctx.arena.update(ent.id, ent.designator, ent.parent, ent.related(),
                         AnyEntKind(Design{Design::PackageInstance{std::move(region).value()}}), ent.decl_pos,
                         ent.src_span, ent.source());
    scope.add(completed, diagnostics);
    return step_ok();
  }
  if (auto* package = get_node_if<PackageDeclaration>(&value)) {
    return analyze_nested_package(ctx, scope, parent, *package, diagnostics);
  }
  if (auto* body = get_node_if<PackageBody>(&value)) {
    return analyze_nested_package_body(ctx, scope, parent, *body, diagnostics);
  }
  if (auto* disconnection = get_node_if<DisconnectionSpecification>(&value)) {
    return analyze_disconnection_specification(ctx, scope, *disconnection, diagnostics);
  }
  if (auto* psl = std::get_if<PslDeclaration>(&value)) {
    resolve_psl_names(scope, psl->names);
    return step_ok();
  }
  if (auto* group_template = get_node_if<GroupTemplateDeclaration>(&value)) {
    return analyze_group_template_declaration(ctx, scope, parent, declaration.span, *group_template, diagnostics);
  }
  if (auto* group = get_node_if<GroupDeclaration>(&value)) {
    return analyze_group_declaration(ctx, scope, parent, declaration.span, *group, diagnostics);
  }
  // Reached by declarations without a branch above, such as a configuration specification. They
  // are accepted without a diagnostic and without an entity.
  return step_ok();
}

// Resolution is best effort: a name that is not found keeps its reference unset, and nothing is
// reported, as the function takes no diagnostic handler.
void resolve_psl_names(Scope& scope, std::vector<WithRef<Ident>>& names) {
  for (WithRef<Ident>& name : names) {
    auto found = scope.lookup(Designator(name.item.item));
    if (!found.ok()) continue;
    if (const AnyEnt* ent = found.value().as_single()) {
      name.reference.set(ent->id);
    } else if (const OverloadedName* overloaded = found.value().as_overloaded()) {
      // A reference holds one entity, so an overloaded name is represented by its first one,
      // without any choice by signature.
      name.reference.set(overloaded->first().id());
    }
  }
}

// True only for identifiers. An operator symbol or another designator that is not an identifier
// gives false.
bool may_declare_unanalysed(const DesignRoot& root, const Designator& designator) {
  const Symbol* name = designator.as_identifier();
  return name != nullptr && root.may_be_declared_unanalysed(*name);
}

// Decides whether a failed lookup may be reported. A conflict is certain. A missing identifier is
// certain only if nothing unanalysed could still declare it. A missing designator that is not an
// identifier gives false, so this is not simply the negation of may_declare_unanalysed, which
// gives false for it too.
bool lookup_failure_is_known(const AnalyzeContext& ctx, const LookupError& error) {
  if (error.as_conflict() != nullptr) return true;
  // The dereference relies on a lookup error being either a conflict or a not-found error; the
  // conflict has already returned.
  const Symbol* name = error.as_not_found()->designator.as_identifier();
  return name != nullptr && !ctx.root.may_be_declared_unanalysed(*name);
}

bool overloads_may_be_unanalysed(AnalyzeContext& ctx, const Designator& designator) {
  return may_declare_unanalysed(ctx.root, designator);
}

namespace {

// What a failed lookup finds among library names: `work`, which a use-visible homograph
// never hides, and the units of the own library once it is used as a whole.
std::optional<NamedEntities> library_name_fallback(AnalyzeContext& ctx, const Scope& scope, const LookupError& error,
                                                   TokenSpan span) {
  // Of all conflicts, only one over the name `work` can be settled here, in favour of the working
  // library. Any other is left for the caller to report.
  if (const auto* conflict = error.as_conflict()) {
    const Symbol* name = conflict->conflict.designator.as_identifier();
    if (name != nullptr && *name == ctx.work_sym) return NamedEntities::single(ctx.work_library_entity());
    return std::nullopt;
  }
  const Symbol* name = error.as_not_found()->designator.as_identifier();
  const Symbol& own = ctx.current_unit.library_name;
  // Unit names are tried only when the scope uses the whole of the current unit's own library, as
  // after `use work.all;`.
  if (name == nullptr || !scope.uses_library_whole(own)) return std::nullopt;
  const Library* library = ctx.root.get_library(own);
  // The check that the library has such a primary unit comes before the request for it, so an
  // ordinary misspelt name never asks for a unit.
  if (library == nullptr || library->get_primary_unit(*name) == nullptr) return std::nullopt;
  // A unit that closes a cycle is not taken: the name stays unresolved, silently.
  NullDiagnostics ignored;
  ExprResult<const AnyEnt*> unit = ctx.get_primary_unit(ctx.pos(span), own, Designator(*name), ignored);
  if (!unit.ok()) return std::nullopt;
  return NamedEntities::single(*unit.value());
}

}  // namespace

// An empty result does not prove that a diagnostic was pushed, because recover_or_report stays
// silent while the name may still be declared in something unanalysed.
std::optional<NamedEntities> lookup_or_report(AnalyzeContext& ctx, Scope& scope, const Designator& designator,
                                              TokenSpan span, DiagnosticHandler& diagnostics) {
  auto found = scope.lookup(designator);
  if (found.ok()) return std::move(found).value();
  return recover_or_report(ctx, scope, found.error(), span, diagnostics);
}

// The fallback must run before the report: a conflict over `work` is resolved by it and would
// otherwise be reported as an error.
std::optional<NamedEntities> recover_or_report(AnalyzeContext& ctx, const Scope& scope, const LookupError& error,
                                               TokenSpan span, DiagnosticHandler& diagnostics) {
  if (std::optional<NamedEntities> unit = library_name_fallback(ctx, scope, error, span)) return unit;
  if (lookup_failure_is_known(ctx, error)) diagnostics.push(no_declaration_at_span(error, ctx.token_access, span));
  return std::nullopt;
}

}  // namespace zevrik

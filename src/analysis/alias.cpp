/// @file alias.cpp
/// @brief Alias declarations and the implicit aliases a type alias brings along.
#include "analysis/alias.h"

#include <optional>

#include <fmt/format.h>

#include "analysis/declarative.h"
#include "analysis/names.h"
#include "analysis/overload.h"
#include "analysis/signature.h"
#include "analysis/subtype_indication.h"
#include "data/latin_1.h"

namespace zevrik {

namespace {

// The reference slot of the designator that ends a name: a simple name's own, a selected
// name's suffix's, through slices and calls to their prefix.
Reference* suffix_slot(Name& name) {
  Name* current = &name;
  for (;;) {
    if (WithRef<Designator>* simple = current->as_designator()) return &simple->reference;
    if (auto* selected = current->as_selected()) return &selected->suffix.item.reference;
    if (auto* slice = std::get_if<SliceName>(&current->value)) {
      if (!slice->prefix) return nullptr;
      current = &slice->prefix->item;
      continue;
    }
    if (CallOrIndexed* call = current->as_call()) {
      current = &call->name.item;
      continue;
    }
    return nullptr;
  }
}

// The kind of the alias of an overloaded name, or none when nothing is declared.
ExprResult<std::optional<AnyEntKind>> overloaded_alias_kind(AnalyzeContext& ctx, Scope& scope,
                                                            AliasDeclaration& alias,
                                                            const ResolvedName::Overloaded& overloaded,
                                                            DiagnosticHandler& diagnostics) {
  if (!alias.signature) {
    diagnostics.push(signature_required(ctx.pos(alias.name.span)));
    return std::optional<AnyEntKind>();
  }
  ExprResult<SignatureKey> key = resolve_signature(ctx, scope, alias.signature->item, diagnostics);
  if (!key.ok()) return make_err(std::move(key).error());
  std::optional<OverloadedEnt> chosen = overloaded.names.get(key.value());
  if (!chosen) {
    // A nested package may declare the one the signature names.
    if (!overloads_may_be_unanalysed(ctx, overloaded.designator)) {
      diagnostics.push(no_declaration_with_signature(overloaded.pos, overloaded.designator, overloaded.names));
    }
    return std::optional<AnyEntKind>();
  }
  if (Reference* slot = suffix_slot(alias.name.item)) slot->set(chosen->id());
  return std::optional<AnyEntKind>(AnyEntKind(Overloaded{Overloaded::Alias{*chosen}}));
}

// The kind of the alias of what the name denotes, or none when nothing is declared.
ExprResult<std::optional<AnyEntKind>> alias_kind(AnalyzeContext& ctx, Scope& scope, AliasDeclaration& alias,
                                                 const ResolvedName& resolved, DiagnosticHandler& diagnostics) {
  const auto refuse_signature = [&] {
    if (alias.signature) diagnostics.push(illegal_signature("Alias", ctx.pos(alias.signature->span)));
  };
  switch (resolved.variant()) {
    case ResolvedName::Variant::Type:
      refuse_signature();
      return std::optional<AnyEntKind>(AnyEntKind(Type{Type::Alias{resolved.as<ResolvedName::Type>()->type}}));
    case ResolvedName::Variant::ObjectName: {
      refuse_signature();
      const ObjectName& object = *resolved.as<ObjectName>();
      const ObjectBase& base = object.base;
      if (const auto* plain = base.as<ObjectBase::Object>()) {
        return std::optional<AnyEntKind>(AnyEntKind(AnyEntKind::ObjectAlias{plain->object, object.type_mark()}));
      }
      if (const auto* aliased = base.as<ObjectBase::ObjectAlias>()) {
        return std::optional<AnyEntKind>(AnyEntKind(AnyEntKind::ObjectAlias{aliased->object, object.type_mark()}));
      }
      if (const auto* external = base.as<ObjectBase::ExternalName>()) {
        return std::optional<AnyEntKind>(
            AnyEntKind(AnyEntKind::ExternalAlias{object_class_of(external->object_class), object.type_mark()}));
      }
      return std::optional<AnyEntKind>();
    }
    case ResolvedName::Variant::OtherEntity: {
      if (std::optional<ViewEnt> view = ViewEnt::from_any(*resolved.as<ResolvedName::OtherEntity>()->ent)) {
        return std::optional<AnyEntKind>(AnyEntKind(AnyEntKind::View{view->unaliased()}));
      }
      return std::optional<AnyEntKind>();
    }
    case ResolvedName::Variant::Library:
    case ResolvedName::Variant::Design:
    case ResolvedName::Variant::Expression:
      refuse_signature();
      diagnostics.push(Diagnostic(ctx.pos(alias.name.span),
                                  capitalize(fmt::format("{} cannot be aliased", resolved.describe_type())),
                                  ErrorCode::MismatchedKinds));
      return std::optional<AnyEntKind>();
    case ResolvedName::Variant::Overloaded:
      return overloaded_alias_kind(ctx, scope, alias, *resolved.as<ResolvedName::Overloaded>(), diagnostics);
  }
  return std::optional<AnyEntKind>();
}

// The library or design unit a name denotes; null for anything else.
const AnyEnt* library_or_unit(AnalyzeContext& ctx, const ResolvedName& resolved) {
  if (const auto* library = resolved.as<ResolvedName::Library>()) return ctx.library_entity(library->name);
  if (const auto* design = resolved.as<ResolvedName::Design>()) return &design->ent.ent();
  return nullptr;
}

// Aliasing a type makes its operations and literals visible under the alias's region too.
void declare_implicit_aliases(AnalyzeContext& ctx, Scope& scope, const AnyEnt& alias,
                              DiagnosticHandler& diagnostics) {
  const AnyEnt& aliased = alias.unaliased();
  for (const AnyEnt* implicit : aliased.implicits) {
    std::optional<OverloadedEnt> overloaded = OverloadedEnt::from_any(*implicit);
    if (!overloaded) {
      // Physical units are implicit declarations of their type without being overloaded:
      // declared again here unless this region has that name already (the type's own).
      if (implicit->kind.is<AnyEntKind::PhysicalLiteral>() && !scope.lookup_immediate(implicit->designator)) {
        scope.add(ctx.arena.alloc(implicit->designator, alias.parent, Relation::implicit_of(alias), implicit->kind,
                                  alias.decl_pos, alias.src_span, alias.source()),
                  diagnostics);
      }
      continue;
    }
    const AnyEnt& ent = ctx.arena.alloc(implicit->designator, alias.parent, Relation::implicit_of(alias),
                                        AnyEntKind(Overloaded{Overloaded::Alias{*overloaded}}), alias.decl_pos,
                                        alias.src_span, alias.source());
    scope.add(ent, diagnostics);
  }
}

}  // namespace

Diagnostic no_declaration_with_signature(const SrcPos& pos, const Designator& designator, const OverloadedName& names) {
  Diagnostic diagnostic(pos, fmt::format("Could not find declaration of {} with given signature", designator.describe()),
                        ErrorCode::NoOverloadedWithSignature);
  add_found_candidates(diagnostic, "Found", names);
  return diagnostic;
}

Diagnostic illegal_signature(std::string_view what, const SrcPos& pos) {
  return Diagnostic(pos, fmt::format("{} should only have a signature for subprograms and enum literals", what),
                    ErrorCode::IllegalSignature);
}

Diagnostic signature_required(const SrcPos& pos) {
  return Diagnostic(pos, "Signature required for alias of subprogram and enum literals", ErrorCode::SignatureRequired);
}

StepResult analyze_alias_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                                     AliasDeclaration& alias, DiagnosticHandler& diagnostics) {
  ExprResult<ResolvedName> resolved =
      resolve_name(ctx, scope, alias.name.span, alias.name.item, std::nullopt, false, diagnostics);
  // The alias takes its subtype from the aliased name; the written one is only checked.
  if (alias.subtype_indication) {
    ZEVRIK_TRY_FATAL(analyze_subtype_indication(ctx, scope, *alias.subtype_indication, diagnostics));
  }
  if (!resolved.ok()) {
    if (resolved.error().is_fatal()) return make_err(resolved.error().circular());
    return step_ok();
  }
  if (const AnyEnt* unit = library_or_unit(ctx, resolved.value())) {
    // A library or design unit goes by a second name the way `work` does: nothing new is
    // declared, the entity itself becomes visible under the alias.
    if (alias.signature) diagnostics.push(illegal_signature("Alias", ctx.pos(alias.signature->span)));
    const WithToken<Designator>& name = alias.designator.tree;
    scope.make_potentially_visible_with_name(ctx.pos(name.token), name.item, *unit);
    return step_ok();
  }
  ExprResult<std::optional<AnyEntKind>> kind = alias_kind(ctx, scope, alias, resolved.value(), diagnostics);
  if (!kind.ok()) {
    if (kind.error().is_fatal()) return make_err(kind.error().circular());
    return step_ok();
  }
  if (!kind.value()) return step_ok();
  const AnyEnt& ent =
      ctx.arena.alloc_with(ctx.token_access, alias.designator, &parent, std::move(*kind.value()), span, ctx.source);
  scope.add(ent, diagnostics);
  declare_implicit_aliases(ctx, scope, ent, diagnostics);
  return step_ok();
}

}  // namespace zevrik

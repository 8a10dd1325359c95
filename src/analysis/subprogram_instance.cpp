/// @file subprogram_instance.cpp
/// @brief Subprogram instantiations.
#include "analysis/subprogram_instance.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

#include "analysis/names.h"
#include "analysis/package_instance.h"
#include "analysis/signature.h"

namespace zevrik {

namespace {

// The generics' region of a generic subprogram.
const Region* generics_of(const AnyEnt& ent) {
  // The result points into the entity's own kind, so nothing is copied. It is null for anything
  // that is not overloaded and for an ordinary subprogram; the instantiation step turns that null
  // into its "cannot be instantiated" message.
  const auto* overloaded = ent.kind.as<Overloaded>();
  if (overloaded == nullptr) return nullptr;
  if (const auto* declaration = overloaded->as<Overloaded::UninstSubprogramDecl>()) return &declaration->generics;
  if (const auto* body = overloaded->as<Overloaded::UninstSubprogram>()) return &body->generics;
  return nullptr;
}

// Serves two cases: a name that is not overloaded at all, and an overloaded name with no generic
// subprogram among its members.
Diagnostic not_uninstantiated(const SrcPos& pos, const ResolvedName& name) {
  return Diagnostic(pos, capitalize(fmt::format("{} does not denote an uninstantiated subprogram", name.describe())),
                    ErrorCode::MismatchedKinds);
}

// The generic subprogram the instantiation names, or nothing when that was reported.
ExprResult<OverloadedEnt> choose_uninstantiated(AnalyzeContext& ctx, SubprogramInstantiation& instantiation,
                                                const ResolvedName& resolved,
                                                const std::optional<SignatureKey>& signature,
                                                DiagnosticHandler& diagnostics) {
  const SrcPos name_pos = ctx.pos(instantiation.subprogram_name.span);
  const auto* set = resolved.as<ResolvedName::Overloaded>();
  if (set == nullptr) {
    diagnostics.push(not_uninstantiated(name_pos, resolved));
    return reported();
  }
  std::vector<OverloadedEnt> candidates = collect_uninstantiated_candidates(set->names);
  // The name is overloaded but every member is an ordinary subprogram. This is reported at the new
  // instance's identifier, not at the name as above.
  if (candidates.empty()) {
    diagnostics.push(not_uninstantiated(ctx.pos(instantiation.ident.tree.token), resolved));
    return reported();
  }
  if (!signature) {
    // Without a signature, a single generic subprogram is enough, however many ordinary overloads
    // share the name: one generic and three ordinary ones still select the generic.
    if (candidates.size() == 1) return candidates.front();
    // At least two generics remain, so only a signature could decide. Each candidate is attached
    // as related information, and the set cannot be empty here, which makes first() usable.
    Diagnostic diagnostic(name_pos,
                          fmt::format("Ambiguous instantiation of '{}'", set->names.first()->designator.to_string()),
                          ErrorCode::AmbiguousInstantiation);
    for (const OverloadedEnt& candidate : candidates) {
      diagnostic.opt_related(candidate->decl_pos, fmt::format("Might be {}", candidate.describe()));
    }
    diagnostics.push(std::move(diagnostic));
    return reported();
  }
  // The uninstantiated flag is part of the lookup key, so a generic and an ordinary subprogram
  // with the same profile are separate entries. The flag is set on a copy because a written
  // signature says nothing about it.
  SignatureKey key = *signature;
  key.set_uninstantiated(true);
  std::optional<OverloadedEnt> found = set->names.get(key);
  const SrcPos signature_pos = ctx.pos(instantiation.signature->span);
  // With one generic the message can name the subprogram the signature failed to match. This
  // branch returns either way, so the ordinary lookup below is reached only with two or more
  // generics.
  if (candidates.size() == 1) {
    if (found) return candidates.front();
    diagnostics.push(Diagnostic(
        signature_pos, fmt::format("Signature does not match the the signature of {}", candidates.front().describe()),
        ErrorCode::SignatureMismatch));
    return reported();
  }
  if (found) return *found;
  // An ordinary subprogram with that signature is named as what cannot be instantiated.
  key.set_uninstantiated(false);
  // Returning the ordinary subprogram counts as success here. The caller then finds no generics
  // region for it and reports it by name, which tells the user more than "no such signature".
  if (std::optional<OverloadedEnt> ordinary = set->names.get(key)) return *ordinary;
  diagnostics.push(Diagnostic(
      name_pos,
      fmt::format("No uninstantiated subprogram exists with signature {}", describe_signature_key(key, ctx.arena)),
      ErrorCode::Unresolved));
  return reported();
}

}  // namespace

std::vector<OverloadedEnt> collect_uninstantiated_candidates(const OverloadedName& names) {
  std::vector<OverloadedEnt> candidates;
  // Members whose kind is not overloaded are skipped as well as ordinary subprograms, so an empty
  // result means the name offers nothing to instantiate.
  for (const auto& [key, member] : names) {
    const auto* overloaded = member->kind.as<Overloaded>();
    if (overloaded != nullptr && overloaded->is_uninstantiated()) candidates.push_back(member);
  }
  return candidates;
}

StepResult analyze_subprogram_instantiation(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                                            SubprogramInstantiation& instantiation, DiagnosticHandler& diagnostics) {
  // The entity is created first, with an empty parameter list and no return type, because the
  // generic map below needs it as an argument. It stays out of the scope until the end, so an
  // early return declares nothing, and the name resolved next cannot find the instance itself.
  const AnyEnt& ent = ctx.arena.alloc_with(
      ctx.token_access, instantiation.ident, &parent,
      AnyEntKind(Overloaded{Overloaded::Subprogram{Signature{FormalRegion(InterfaceListKind::Parameter), {}}}}), span,
      ctx.source);
  WithTokenSpan<Name>& name = instantiation.subprogram_name;
  ExprResult<ResolvedName> resolved = resolve_name(ctx, scope, name.span, name.item, std::nullopt, false, diagnostics);
  if (!resolved.ok()) {
    // Only a circular dependency is passed up. Other failures end this instantiation and let the
    // caller go on with the next declaration.
    if (resolved.error().is_fatal()) return make_err(resolved.error().circular());
    return step_ok();
  }
  std::optional<SignatureKey> signature;
  if (instantiation.signature) {
    ExprResult<SignatureKey> key = resolve_signature(ctx, scope, instantiation.signature->item, diagnostics);
    if (!key.ok()) {
      if (key.error().is_fatal()) return make_err(key.error().circular());
      return step_ok();
    }
    signature = std::move(key).value();
  }
  ExprResult<OverloadedEnt> chosen =
      choose_uninstantiated(ctx, instantiation, resolved.value(), signature, diagnostics);
  // No fatal check is needed: the choice fails only after it has pushed a diagnostic.
  if (!chosen.ok()) return step_ok();
  const OverloadedEnt uninstantiated = chosen.value();
  const Region* generics = generics_of(uninstantiated.ent());
  if (generics == nullptr) {
    diagnostics.push(Diagnostic(ctx.pos(name.span),
                                capitalize(fmt::format("{} cannot be instantiated", uninstantiated.describe())),
                                ErrorCode::MismatchedKinds));
    return step_ok();
  }
  // A return type is what tells a function from a procedure. A mismatch is reported but does not
  // stop the instantiation, and the instance keeps the profile of the generic subprogram, not the
  // keyword written.
  const bool is_function = uninstantiated.return_type().has_value();
  if (is_function != (instantiation.kind == SubprogramKind::Function)) {
    Diagnostic diagnostic(ctx.pos(span.start_token),
                          is_function ? "Instantiating function as procedure" : "Instantiating procedure as function",
                          ErrorCode::MismatchedSubprogramInstantiation);
    diagnostic.opt_related(uninstantiated->decl_pos, fmt::format("{} declared here", uninstantiated.describe()));
    diagnostics.push(std::move(diagnostic));
  }
  // Set before the generic map is analysed, so the name stays linked to its declaration even if
  // the map or the signature fails later.
  if (Reference* slot = designator_slot(name.item)) slot->set(uninstantiated.id());

  const SrcPos pos = ctx.pos(instantiation.ident.tree.token);
  Scope nested = scope.nested();
  ExprResult<InstanceRegion> mapped =
      analyze_instance_generic_map(ctx, ent, nested, pos, *generics, instantiation.generic_map, diagnostics);
  // Fatal errors leave here, so a failed map below can only be a non-fatal one.
  if (!mapped.ok() && mapped.error().is_fatal()) return make_err(mapped.error().circular());
  // A generic map that failed leaves the instance with the generic signature.
  InstantiationResult<Signature> copied =
      mapped.ok() ? instantiate_signature(ctx, ent, mapped.value().mapping, uninstantiated.signature(), nested)
                  : InstantiationResult<Signature>(uninstantiated.signature());
  if (!copied.ok()) {
    Diagnostic diagnostic(pos, copied.error().message, copied.error().code);
    diagnostic.opt_related(uninstantiated->decl_pos, "When instantiating this declaration");
    diagnostics.push(std::move(diagnostic));
    return step_ok();
  }
  // Rewrites the entity under the id it received at the start, so what was built around that id
  // now sees the real signature. Only the kind changes. It must come before the scope is extended,
  // because the entity added has to carry the final signature.
  const AnyEnt& completed = ctx.arena.update(ent.id, ent.designator, ent.parent, ent.related(),
                                             AnyEntKind(Overloaded{Overloaded::Subprogram{std::move(copied).value()}}),
                                             ent.decl_pos, ent.src_span, ent.source());
  scope.add(completed, diagnostics);
  return step_ok();
}

}  // namespace zevrik

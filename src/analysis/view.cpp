/// @file view.cpp
/// @brief Mode view declarations and the message that names the elements a view leaves out.
#include "analysis/view.h"

#include <algorithm>

#include <fmt/format.h>

#include "analysis/names.h"
#include "analysis/subtype_indication.h"
#include "data/internal_error.h"
#include "data/latin_1.h"
#include "named_entity/named_entities.h"

namespace zevrik {

namespace {

// The element's view name, when its mode is given by a view.
WithTokenSpan<Name>* view_name(ElementMode& mode) {
  if (auto* record = std::get_if<ElementMode::Record>(&mode.value)) return &record->name;
  if (auto* array = std::get_if<ElementMode::Array>(&mode.value)) return &array->name;
  return nullptr;
}

}  // namespace

std::string missing_associations_message(std::vector<const AnyEnt*> elements) {
  if (elements.empty()) internal_error("Should never be called with an empty set");
  // Elements without a position first, the others in source order.
  std::stable_sort(elements.begin(), elements.end(),
                   [](const AnyEnt* a, const AnyEnt* b) { return declared_before(a->decl_pos, b->decl_pos); });
  std::vector<std::string> names;
  for (const AnyEnt* element : elements) names.push_back(element->designator.describe());
  std::string joined;
  if (names.size() == 1) {
    joined = names.front();
  } else {
    // Up to three are listed before the last or, from four on, before a count of the rest.
    const bool counted = names.size() >= 4;
    const std::size_t listed = counted ? 3 : names.size() - 1;
    for (std::size_t n = 0; n < listed; ++n) joined += (n == 0 ? "" : ", ") + names[n];
    joined += " and ";
    joined += counted ? fmt::format("{} more", names.size() - listed) : names.back();
  }
  return fmt::format("Missing association of {} {}", names.size() == 1 ? "element" : "elements", joined);
}

StepResult analyze_mode_view_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                                         ModeViewDeclaration& view, DiagnosticHandler& diagnostics) {
  ExprResult<TypeEnt> subtype = analyze_subtype_indication(ctx, scope, view.typ, diagnostics);
  if (!subtype.ok()) {
    if (subtype.error().is_fatal()) return make_err(subtype.error().circular());
    return step_ok();
  }
  const TypeEnt type = subtype.value();
  // A subtype of a record type (or an alias of one) has the record's elements.
  const auto* record = type.base_type().kind().as<Type::Record>();
  if (record == nullptr) {
    Diagnostic diagnostic(ctx.pos(view.typ.type_mark.span),
                          fmt::format("The type of a view must be a record type, not {}", type.describe()),
                          ErrorCode::TypeMismatch);
    diagnostic.opt_related(type->decl_pos, capitalize(type.describe()) + " declared here");
    diagnostics.push(std::move(diagnostic));
    return step_ok();
  }
  // In the record's order, so what is left needs no hash order.
  std::vector<const AnyEnt*> unassociated = record->elements;
  for (ModeViewElement& element : view.elements) {
    for (WithRef<Ident>& name : element.names) {
      const Symbol& symbol = name.item.item;
      const auto in_record = std::find_if(record->elements.begin(), record->elements.end(), [&](const AnyEnt* e) {
        const Symbol* designator = e->designator.as_identifier();
        return designator != nullptr && *designator == symbol;
      });
      if (in_record == record->elements.end()) {
        diagnostics.push(
            Diagnostic(ctx.pos(name.item.token), fmt::format("Not a part of {}", type.describe()), ErrorCode::Unresolved));
        continue;
      }
      name.reference.set((*in_record)->id);
      // An element named twice was taken off the first time.
      unassociated.erase(std::remove(unassociated.begin(), unassociated.end(), *in_record), unassociated.end());
    }
    if (WithTokenSpan<Name>* mode_view = view_name(element.mode)) {
      ExprResult<ResolvedName> resolved =
          resolve_name(ctx, scope, mode_view->span, mode_view->item, std::nullopt, false, diagnostics);
      if (!resolved.ok()) {
        if (resolved.error().is_fatal()) return make_err(resolved.error().circular());
        continue;
      }
      const auto* other = resolved.value().as<ResolvedName::OtherEntity>();
      if (other == nullptr || !other->ent->kind.is<AnyEntKind::View>()) {
        diagnostics.push(Diagnostic(ctx.pos(mode_view->span), "Expected view", ErrorCode::MismatchedKinds));
      }
    }
  }
  if (!unassociated.empty()) {
    diagnostics.push(Diagnostic(ctx.pos(view.ident.tree.token), missing_associations_message(unassociated),
                                ErrorCode::Unassociated));
  }
  const AnyEnt& ent = ctx.arena.alloc_with(ctx.token_access, view.ident, &parent,
                                           AnyEntKind(AnyEntKind::View{type}), view.span, ctx.source);
  scope.add(ent, diagnostics);
  return step_ok();
}

}  // namespace zevrik

/// @file names.cpp
/// @brief Name resolution: simple names through the scope, selected names through libraries
/// and design units, and the suffixes those denotations cannot take.
#include "analysis/names.h"

#include <fmt/format.h>

#include "analysis/declarative.h"

namespace zevrik {

namespace {

// Whether a call-or-index list can be a list of indexes: positional actuals only, none open.
bool can_be_index_list(const CallOrIndexed& call) {
  for (const AssociationElement& element : call.parameters.items) {
    if (element.formal || element.actual.item.is_open()) return false;
  }
  return true;
}

std::string_view suffix_words(const Name& suffix) {
  if (suffix.as_selected() != nullptr) return "selected";
  if (suffix.as_selected_all() != nullptr) return "accessed with .all";
  if (suffix.as_slice() != nullptr) return "sliced";
  if (suffix.as_attribute() != nullptr) return "the prefix of an attribute";
  if (const CallOrIndexed* call = suffix.as_call()) return can_be_index_list(*call) ? "indexed" : "called as a function";
  return "";
}

// The prefix of a name that has one, with its span.
WithTokenSpan<Name>* prefix_of(Name& name) {
  if (auto* selected = std::get_if<SelectedName>(&name.value)) return selected->prefix.get();
  if (auto* all = std::get_if<SelectedAllName>(&name.value)) return all->prefix.get();
  if (auto* slice = std::get_if<SliceName>(&name.value)) return slice->prefix.get();
  if (auto* attribute = std::get_if<std::unique_ptr<AttributeName>>(&name.value)) return &(*attribute)->name;
  if (auto* call = std::get_if<std::unique_ptr<CallOrIndexed>>(&name.value)) return &(*call)->name;
  return nullptr;
}

ExprResult<ResolvedName> from_entity_or_report(Result<ResolvedName, ResolvedNameError> converted, const SrcPos& pos,
                                               DiagnosticHandler& diagnostics) {
  if (converted.ok()) return std::move(converted).value();
  diagnostics.push(Diagnostic(pos, converted.error().message, converted.error().code));
  return reported();
}

ExprResult<ResolvedName> resolve_simple_name(AnalyzeContext& ctx, Scope& scope, TokenSpan span,
                                             WithRef<Designator>& simple, DiagnosticHandler& diagnostics) {
  const std::optional<NamedEntities> found = lookup_or_report(ctx, scope, simple.item, span, diagnostics);
  if (!found) return reported();
  const NamedEntities& entities = *found;
  if (const AnyEnt* single = entities.as_single()) {
    simple.reference.set(single->id);
    return from_entity_or_report(ResolvedName::from_scope_entity(*single), ctx.pos(span), diagnostics);
  }
  return ResolvedName(ResolvedName::Overloaded{simple.item, ctx.pos(span), *entities.as_overloaded()});
}

// A selection in a library or a design unit; none when the prefix is of another kind.
std::optional<ExprResult<ResolvedName>> select_in_unit(AnalyzeContext& ctx, const ResolvedName& prefix,
                                                       TokenSpan prefix_span, SelectedName& selected,
                                                       DiagnosticHandler& diagnostics) {
  const WithToken<Designator> suffix{selected.suffix.item.item, selected.suffix.token};
  Reference& reference = selected.suffix.item.reference;
  if (const auto* library = prefix.as<ResolvedName::Library>()) {
    ExprResult<const AnyEnt*> unit = ctx.get_primary_unit(ctx.pos(suffix.token), library->name, suffix.item,
                                                          diagnostics);
    if (!unit.ok()) return make_err(std::move(unit).error());
    reference.set(unit.value()->id);
    return ResolvedName(ResolvedName::Design{DesignEnt::from_any(*unit.value())});
  }
  if (const auto* design = prefix.as<ResolvedName::Design>()) {
    auto found = design->ent.selected(ctx.token_access, prefix_span, suffix);
    if (!found.ok()) {
      // Declarations of kinds not analysed yet are in no region: their absence proves nothing.
      const bool missing = found.error().code == ErrorCode::Unresolved;
      if (!missing || !may_declare_unanalysed(ctx.root, design->ent.ent(), suffix.item)) {
        diagnostics.push(std::move(found).error());
      }
      return reported();
    }
    const NamedEntities& entities = found.value();
    if (const AnyEnt* single = entities.as_single()) {
      reference.set(single->id);
      return from_entity_or_report(ResolvedName::from_design_entity(*single), ctx.pos(suffix.token), diagnostics);
    }
    return ResolvedName(ResolvedName::Overloaded{suffix.item, ctx.pos(suffix.token), *entities.as_overloaded()});
  }
  return std::nullopt;
}

}  // namespace

Diagnostic cannot_be(const SrcPos& pos, const ResolvedName& prefix, const Name& suffix) {
  const CallOrIndexed* call = suffix.as_call();
  const bool is_call = call != nullptr && !can_be_index_list(*call);
  return Diagnostic(pos,
                    fmt::format("{} cannot be {}", is_call ? prefix.describe() : prefix.describe_type(),
                                suffix_words(suffix)),
                    is_call ? ErrorCode::InvalidCall : ErrorCode::MismatchedKinds);
}

ExprResult<ResolvedName> resolve_name(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Name& name,
                                      std::optional<TypeEnt> /*target*/, bool /*is_prefix*/,
                                      DiagnosticHandler& diagnostics) {
  if (WithRef<Designator>* simple = name.as_designator()) {
    return resolve_simple_name(ctx, scope, span, *simple, diagnostics);
  }
  WithTokenSpan<Name>* prefix_name = prefix_of(name);
  // External names come with the analysis of subtype indications.
  if (prefix_name == nullptr) return reported();
  ExprResult<ResolvedName> prefix =
      resolve_name(ctx, scope, prefix_name->span, prefix_name->item, std::nullopt, true, diagnostics);
  if (!prefix.ok()) return prefix;
  // Attributes, and suffixes of objects, values, types and overloaded names, come with the
  // analysis of expressions; until then they resolve to nothing and report nothing.
  if (name.as_attribute() != nullptr) return reported();
  const ResolvedName& resolved = prefix.value();
  const bool is_unit = resolved.is<ResolvedName::Library>() || resolved.is<ResolvedName::Design>();
  if (auto* selected = std::get_if<SelectedName>(&name.value)) {
    if (std::optional<ExprResult<ResolvedName>> in_unit =
            select_in_unit(ctx, resolved, prefix_name->span, *selected, diagnostics)) {
      return std::move(*in_unit);
    }
  }
  if (is_unit || resolved.is<ResolvedName::OtherEntity>()) {
    diagnostics.push(cannot_be(ctx.pos(span), resolved, name));
  }
  return reported();
}

}  // namespace zevrik

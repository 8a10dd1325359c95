/// @file group.cpp
/// @brief Group template and group declarations.
#include "analysis/group.h"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "analysis/attribute.h"
#include "analysis/names.h"
#include "ast/display.h"
#include "data/latin_1.h"

namespace zevrik {

namespace {

// The class the template asks of the constituent at `index`; none when it cannot be told:
// past the entries, or a box written before the last entry, which leaves the positions open.
std::optional<EntityClass> class_at(const AnyEntKind::GroupTemplate& group_template, std::size_t index) {
  const std::vector<EntityClass>& classes = group_template.classes;
  if (classes.empty()) return std::nullopt;
  if (group_template.box) {
    // The box holds the index of its entry, so it is last when index + 1 equals the count. With
    // two classes and a box at 0, a constituent at position 1 could belong to either entry, and no
    // class is given for any position.
    if (*group_template.box + 1 != classes.size()) return std::nullopt;
    // A box on the last entry repeats it without limit: for the classes signal and label with the
    // box at 1, position 0 asks for signal, and positions 1, 2 and 5 ask for label.
    return index < classes.size() ? classes[index] : classes.back();
  }
  if (index < classes.size()) return classes[index];
  return std::nullopt;
}

Diagnostic not_of_class(const SrcPos& pos, const std::string& described, EntityClass wanted) {
  return Diagnostic(pos, capitalize(fmt::format("{} is not of class {}", described, vhdl_word(wanted))),
                    ErrorCode::MismatchedEntityClass);
}

// The constituent resolved to `resolved`: an overloaded name settles on its one member of
// the wanted class, any other name is checked when it names one entity. A name that
// denotes no single entity (an indexed name, an overloaded name without a wanted class) is
// left unchecked.
void check_constituent(AnalyzeContext& ctx, WithTokenSpan<Name>& constituent, const ResolvedName& resolved,
                       std::optional<EntityClass> wanted, DiagnosticHandler& diagnostics) {
  // Null when the name has no designator whose reference could be read or set; such a name is not
  // checked unless it is overloaded.
  Reference* slot = designator_slot(constituent.item);
  if (const auto* overloaded = resolved.as<ResolvedName::Overloaded>()) {
    std::vector<OverloadedEnt> fitting;
    for (const auto& entry : overloaded->names) {
      // Without a wanted class each member fits, so for a name with members an empty list below
      // implies that a class was wanted, which the dereference of wanted there relies on. The
      // class is that of the entity behind an alias.
      if (!wanted || is_of_entity_class(entry.second.ent().unaliased(), *wanted)) fitting.push_back(entry.second);
    }
    if (fitting.empty()) {
      diagnostics.push(not_of_class(ctx.pos(constituent.span), resolved.describe(), *wanted));
      return;
    }
    // Only a single fitting member settles the name, and its own id is stored, not that of the
    // entity behind an alias. Two or more leave the reference as it was, without a diagnostic.
    if (fitting.size() == 1 && slot != nullptr) slot->set(fitting.front().id());
    return;
  }
  if (!wanted || slot == nullptr) return;
  // This is the reference left in the tree by resolve_name, which must therefore have run on the
  // constituent before.
  const std::optional<EntityId> id = slot->get();
  if (!id) return;
  const AnyEnt& ent = ctx.arena.get(*id).unaliased();
  if (!is_of_entity_class(ent, *wanted)) diagnostics.push(not_of_class(ctx.pos(constituent.span), ent.describe(), *wanted));
}

}  // namespace

StepResult analyze_group_template_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                                              TokenSpan span, GroupTemplateDeclaration& group_template,
                                              DiagnosticHandler& diagnostics) {
  AnyEntKind::GroupTemplate kind;
  for (std::size_t i = 0; i < group_template.entries.size(); ++i) {
    const EntityClassEntry& entry = group_template.entries[i];
    kind.classes.push_back(entry.entity_class.item);
    // Only the first box is kept. If a later entry has one too, the recorded index is not the
    // last, and class_at then gives no class for any position.
    if (entry.box_token && !kind.box) kind.box = i;
  }
  const AnyEnt& ent =
      ctx.arena.alloc_with(ctx.token_access, group_template.ident, &parent, AnyEntKind(std::move(kind)), span, ctx.source);
  scope.add(ent, diagnostics);
  return step_ok();
}

StepResult analyze_group_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                                     GroupDeclaration& group, DiagnosticHandler& diagnostics) {
  // Stays null when the name fails to resolve or denotes something else. The constituents are
  // still resolved then, so their references and errors are not lost, but no class is asked of
  // them.
  const AnyEntKind::GroupTemplate* group_template = nullptr;
  WithTokenSpan<Name>& template_name = group.template_name;
  ExprResult<ResolvedName> found =
      resolve_name(ctx, scope, template_name.span, template_name.item, std::nullopt, true, diagnostics);
  if (found.ok()) {
    const auto* other = found.value().as<ResolvedName::OtherEntity>();
    if (other != nullptr) group_template = other->ent->kind.as<AnyEntKind::GroupTemplate>();
    if (group_template == nullptr) {
      diagnostics.push(Diagnostic(ctx.pos(template_name.span),
                                  fmt::format("Expected group template, got {}", found.value().describe()),
                                  ErrorCode::MismatchedKinds));
    }
  } else if (found.error().is_fatal()) {
    return make_err(found.error().circular());
  }

  for (std::size_t i = 0; i < group.constituents.size(); ++i) {
    WithTokenSpan<Name>& constituent = group.constituents[i];
    ExprResult<ResolvedName> resolved =
        resolve_name(ctx, scope, constituent.span, constituent.item, std::nullopt, true, diagnostics);
    if (!resolved.ok()) {
      if (resolved.error().is_fatal()) return make_err(resolved.error().circular());
      // The index still advances past a failed constituent, so those after it are compared with
      // the classes of their own positions.
      continue;
    }
    const std::optional<EntityClass> wanted =
        group_template != nullptr ? class_at(*group_template, i) : std::nullopt;
    check_constituent(ctx, constituent, resolved.value(), wanted, diagnostics);
  }

  // The group is declared even after ordinary errors above, so later uses of its name find it. It
  // enters the scope only after its constituents are resolved, so they cannot refer to the group
  // itself.
  const AnyEnt& ent =
      ctx.arena.alloc_with(ctx.token_access, group.ident, &parent, AnyEntKind(AnyEntKind::Group{}), span, ctx.source);
  scope.add(ent, diagnostics);
  return step_ok();
}

}  // namespace zevrik

/// @file attribute.cpp
/// @brief Attribute declarations and attribute specifications.
#include "analysis/attribute.h"

#include <optional>

#include <fmt/format.h>

#include "analysis/alias.h"
#include "analysis/declarative.h"
#include "analysis/expression.h"
#include "analysis/signature.h"
#include "analysis/type_marks.h"
#include "ast/display.h"
#include "data/latin_1.h"

namespace zevrik {

namespace {

// What a designator denotes; none when nothing does, reported at its token when the
// failure is worth reporting.
std::optional<NamedEntities> lookup_at_token(AnalyzeContext& ctx, Scope& scope, const Designator& designator,
                                             TokenId token, DiagnosticHandler& diagnostics) {
  auto found = scope.lookup(designator);
  if (found.ok()) return std::move(found).value();
  if (lookup_failure_is_known(ctx, found.error())) {
    diagnostics.push(no_declaration(found.error(), ctx.token_access, token));
  }
  return std::nullopt;
}

// The class of an entity as a specification names it. Physical units have the class
// units, which the entity itself does not tell.
std::optional<EntityClass> class_of(const AnyEnt& ent) {
  if (ent.kind.is<AnyEntKind::PhysicalLiteral>()) return EntityClass::Units;
  return ent.entity_class();
}

// The entity whose declarative part declares `ent`. Enumeration literals hang off their
// type, but are declared where the type is.
const AnyEnt* declaring_region(const AnyEnt& ent) {
  const AnyEnt* parent = ent.parent;
  if (parent != nullptr && parent->kind.is<Type>()) {
    const auto* overloaded = ent.kind.as<Overloaded>();
    if (overloaded != nullptr && overloaded->is<Overloaded::EnumLiteral>()) return parent->parent;
  }
  return parent;
}

bool names_a_design_unit(EntityClass entity_class) {
  return entity_class == EntityClass::Entity || entity_class == EntityClass::Architecture ||
         entity_class == EntityClass::Configuration || entity_class == EntityClass::Package;
}

}  // namespace

StepResult analyze_attribute_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                                         AttributeDeclaration& attribute, DiagnosticHandler& diagnostics) {
  ExprResult<TypeEnt> type =
      resolve_type_mark(ctx, scope, attribute.type_mark.span, attribute.type_mark.item, diagnostics);
  if (!type.ok()) {
    if (type.error().is_fatal()) return make_err(type.error().circular());
    return step_ok();
  }
  const AnyEnt& ent = ctx.arena.alloc_with(ctx.token_access, attribute.ident, &parent,
                                           AnyEntKind(AnyEntKind::Attribute{type.value()}), span, ctx.source);
  scope.add(ent, diagnostics);
  return step_ok();
}

StepResult analyze_attribute_specification(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                                           AttributeSpecification& specification, DiagnosticHandler& diagnostics) {
  const Ident& written_attribute = specification.ident.item;
  const Designator attribute_designator(written_attribute.item);
  const SrcPos attribute_pos = ctx.pos(written_attribute.token);
  std::optional<NamedEntities> found_attribute =
      lookup_at_token(ctx, scope, attribute_designator, written_attribute.token, diagnostics);
  if (!found_attribute) return step_ok();
  const AnyEnt* attribute_ent = found_attribute->as_single();
  if (attribute_ent == nullptr) {
    diagnostics.push(Diagnostic(attribute_pos,
                                fmt::format("Overloaded name '{}' is not an attribute", written_attribute.item),
                                ErrorCode::MismatchedKinds));
    return step_ok();
  }
  specification.ident.reference.set(attribute_ent->id);
  std::optional<AttributeEnt> attribute = AttributeEnt::from_any(*attribute_ent);
  if (!attribute) {
    diagnostics.push(Diagnostic(attribute_pos,
                                capitalize(fmt::format("{} is not an attribute", attribute_ent->describe())),
                                ErrorCode::MismatchedKinds));
    return step_ok();
  }

  WithTokenSpan<Expression>& value = specification.expr;
  ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, attribute->typ(), value.span, value.item, diagnostics));

  auto* tag = std::get_if<EntityTag>(&specification.entity_name.value);
  if (tag == nullptr) return step_ok();
  const Designator& designator = tag->designator.item.item;
  Reference& reference = tag->designator.item.reference;
  const TokenId token = tag->designator.token;
  const SrcPos pos = ctx.pos(token);
  const EntityClass written_class = specification.entity_class;

  std::optional<NamedEntities> found = lookup_at_token(ctx, scope, designator, token, diagnostics);
  if (!found) return step_ok();
  const AnyEnt* taken = nullptr;
  if (const AnyEnt* single = found->as_single()) {
    reference.set(single->id);
    if (tag->signature) diagnostics.push(illegal_signature("Attribute specification", ctx.pos(tag->signature->span)));
    taken = single;
  } else {
    const OverloadedName& names = *found->as_overloaded();
    if (!tag->signature) {
      std::optional<OverloadedEnt> unique = names.as_unique();
      if (!unique) {
        if (!overloads_may_be_unanalysed(ctx, designator)) diagnostics.push(signature_required(pos));
        return step_ok();
      }
      reference.set(unique->id());
      taken = &unique->ent();
    } else {
      ExprResult<SignatureKey> key = resolve_signature(ctx, scope, tag->signature->item, diagnostics);
      if (!key.ok()) {
        if (key.error().is_fatal()) return make_err(key.error().circular());
        return step_ok();
      }
      std::optional<OverloadedEnt> chosen = names.get(key.value());
      if (!chosen) {
        if (!overloads_may_be_unanalysed(ctx, designator)) {
          diagnostics.push(no_declaration_with_signature(pos, designator, names));
        }
        return step_ok();
      }
      reference.set(chosen->id());
      taken = &chosen->ent();
    }
  }

  const AnyEnt& target = taken->unaliased();
  if (class_of(target) != written_class) {
    diagnostics.push(
        Diagnostic(pos, capitalize(fmt::format("{} is not of class {}", target.describe(), vhdl_word(written_class))),
                   ErrorCode::MismatchedEntityClass));
    return step_ok();
  }
  const bool in_place = names_a_design_unit(written_class)
                            ? target.id == parent.id
                            : declaring_region(target) != nullptr && declaring_region(target)->id == parent.id;
  if (!in_place) {
    diagnostics.push(Diagnostic(pos, "Attribute specification must be in the immediate declarative part",
                                ErrorCode::MisplacedAttributeSpec));
    return step_ok();
  }
  // Only entities of this unit's own arena can take the value; any other is out of place
  // already, so this holds whenever the placement check passes.
  if (target.id.arena() != ctx.arena.id()) return step_ok();
  if (std::optional<Diagnostic> duplicate = ctx.arena.add_attr(target.id, *attribute, pos)) {
    diagnostics.push(std::move(*duplicate));
  }
  return step_ok();
}

}  // namespace zevrik

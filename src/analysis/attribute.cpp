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

// Whether `ent` is declared in the declarative part of `parent`.
bool declared_here(const AnyEnt& ent, const AnyEnt& parent) {
  const AnyEnt* region = declaring_region(ent);
  return region != nullptr && region->id == parent.id;
}

// A type declaration that declares an anonymous type and a named subtype (a constrained
// array, an integer, floating or physical type) is of class subtype as well. Whether an
// array type was declared constrained is not kept, so every array type passes.
bool declares_a_subtype(const AnyEnt& ent) {
  const Type* type = ent.kind.as<Type>();
  return type != nullptr && (type->is<Type::Array>() || type->is<Type::Integer>() || type->is<Type::Real>() ||
                             type->is<Type::Physical>());
}

// A generic or port of the entity whose architecture `parent` is.
bool is_entity_interface_of(const AnyEnt& ent, const AnyEnt& parent) {
  const auto* design = parent.kind.as<Design>();
  const auto* architecture = design ? design->as<Design::Architecture>() : nullptr;
  return architecture != nullptr && ent.parent != nullptr && ent.parent->id == architecture->entity.ent().id;
}

bool names_a_design_unit(EntityClass entity_class) {
  return entity_class == EntityClass::Entity || entity_class == EntityClass::Architecture ||
         entity_class == EntityClass::Configuration || entity_class == EntityClass::Package;
}

}  // namespace

bool is_of_entity_class(const AnyEnt& ent, EntityClass written) {
  if (class_of(ent) == written) return true;
  // No entity class names a group template; tools differ on it, so group is let stand.
  if (written == EntityClass::Group && ent.kind.is<AnyEntKind::GroupTemplate>()) return true;
  return written == EntityClass::Subtype && declares_a_subtype(ent);
}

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
  const EntityClass written_class = specification.entity_class;
  if (tag == nullptr) {
    // `all` and `others`: every entity of the class declared so far in this region; none
    // that has the attribute already takes it again.
    const Symbol& attribute_name = written_attribute.item;
    for (const AnyEnt* declared : scope.declared_entities()) {
      if (class_of(*declared) != written_class || !declared_here(*declared, parent)) continue;
      if (declared->get_attribute(attribute_name)) continue;
      ctx.arena.add_attr(declared->id, *attribute, ctx.pos(specification.colon_token));
    }
    return step_ok();
  }
  const Designator& designator = tag->designator.item.item;
  Reference& reference = tag->designator.item.reference;
  const TokenId token = tag->designator.token;
  const SrcPos pos = ctx.pos(token);

  std::optional<NamedEntities> found = lookup_at_token(ctx, scope, designator, token, diagnostics);
  if (!found) return step_ok();
  std::vector<const AnyEnt*> taken;
  if (const AnyEnt* single = found->as_single()) {
    reference.set(single->id);
    if (tag->signature) diagnostics.push(illegal_signature("Attribute specification", ctx.pos(tag->signature->span)));
    taken.push_back(single);
  } else {
    const OverloadedName& names = *found->as_overloaded();
    if (!tag->signature) {
      std::optional<OverloadedEnt> unique = names.as_unique();
      if (unique) {
        taken.push_back(&unique->ent());
      } else {
        // Without a signature the name means those of its overloads that this region
        // declares with the written class: a literal of several enumerations is each of them.
        for (const auto& entry : names) {
          const AnyEnt& member = entry.second.ent();
          if (class_of(member.unaliased()) == written_class && declared_here(member.unaliased(), parent)) {
            taken.push_back(&member);
          }
        }
        if (taken.empty() || (taken.size() > 1 && written_class != EntityClass::Literal)) {
          if (!overloads_may_be_unanalysed(ctx, designator)) diagnostics.push(signature_required(pos));
          return step_ok();
        }
      }
      if (taken.size() == 1) reference.set(taken.front()->id);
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
      taken.push_back(&chosen->ent());
    }
  }

  for (const AnyEnt* each : taken) {
    const AnyEnt& target = each->unaliased();
    if (!is_of_entity_class(target, written_class)) {
      diagnostics.push(Diagnostic(
          pos, capitalize(fmt::format("{} is not of class {}", target.describe(), vhdl_word(written_class))),
          ErrorCode::MismatchedEntityClass));
      return step_ok();
    }
    if (!names_a_design_unit(written_class) && is_entity_interface_of(target, parent)) {
      // Tools accept a port's or generic's specification in the architecture, and synthesis
      // code relies on it: the value is kept for this unit's analysis.
      diagnostics.push(Diagnostic(pos,
                                  fmt::format("Attribute specification for {} belongs in the entity declaration",
                                              target.describe()),
                                  ErrorCode::UnassociatedContext));
      ctx.add_foreign_attribute(target.id, *attribute);
      continue;
    }
    const bool in_place =
        names_a_design_unit(written_class) ? target.id == parent.id : declared_here(target, parent);
    if (!in_place) {
      diagnostics.push(Diagnostic(pos, "Attribute specification must be in the immediate declarative part",
                                  ErrorCode::MisplacedAttributeSpec));
      return step_ok();
    }
    // Only entities of this unit's own arena can take the value; any other is out of place
    // already, so this holds whenever the placement check passes.
    if (target.id.arena() != ctx.arena.id()) continue;
    if (std::optional<Diagnostic> duplicate = ctx.arena.add_attr(target.id, *attribute, pos)) {
      diagnostics.push(std::move(*duplicate));
    }
  }
  return step_ok();
}

const AnyEnt& complete_keeping_attributes(AnalyzeContext& ctx, const AnyEnt& ent, AnyEntKind kind) {
  std::vector<AttributeSpec> specs;
  if (const auto* attrs = ent.attrs()) {
    for (const auto& entry : *attrs) specs.push_back(entry.second);
  }
  const AnyEnt& done = ctx.arena.update(ent.id, ent.designator, ent.parent, ent.related(), std::move(kind), ent.decl_pos,
                                        ent.src_span, ent.source());
  for (AttributeSpec& spec : specs) ctx.arena.add_attr(done.id, spec.attribute, std::move(spec.value_pos));
  return done;
}

}  // namespace zevrik

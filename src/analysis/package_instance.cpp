/// @file package_instance.cpp
/// @brief Instances of generic packages and subprograms.
#include "analysis/package_instance.h"

#include <fmt/format.h>

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "analysis/analyze.h"

namespace zevrik {

namespace {

// Copies the declarations of an uninstantiated package into an instance, replacing types on the
// way. Control starts in analyze_package_instance, which resolves the package, and moves to
// analyze_instance_generic_map, which first associates the generics and then copies the remaining
// declarations in order. Each copy goes through instantiate_entity_with_implicits, which calls
// Instantiator for the entity's kind and is called back by it for the nested entities. They share
// one InstanceMapping that grows with each copied type, so a type has to be copied before the
// declarations that use it.
InstantiationError internal(std::string message) { return InstantiationError{std::move(message), ErrorCode::Internal}; }

// A type met while copying, followed through subtypes and aliases to its base.
TypeEnt mapped_base(const InstanceMapping& mapping, TypeEnt type, const Scope& scope) {
  // The mapping is asked before the base is taken, because its entries are keyed by the type as
  // written. If T maps to S and S is a subtype of B, the result is B.
  return map_instantiated_entity(mapping, type, scope).base_type();
}

std::optional<TypeEnt> map_optional(const InstanceMapping& mapping, const std::optional<TypeEnt>& type,
                                    const Scope& scope) {
  // A missing type stays missing, so a signature without a return type is copied as one without.
  if (!type) return std::nullopt;
  return map_instantiated_entity(mapping, *type, scope);
}

// Lives for one call and keeps only references, so the context, mapping and scope must outlive it.
// The private `copy` overloads each build the new kind for one payload type; those that own nested
// entities recurse through instantiate_entity_with_implicits.
class Instantiator {
 public:
  Instantiator(AnalyzeContext& ctx, InstanceMapping& mapping, const Scope& scope)
      : ctx_(ctx), mapping_(mapping), scope_(scope) {}

  InstantiationResult<AnyEntKind> kind(const AnyEnt& ent, const AnyEntKind& kind) {
    // The payload's static type selects the `copy` overload. `ent` is the new entity, needed by
    // the payloads whose nested copies take it as parent.
    return kind.visit([&](const auto& payload) { return copy(ent, payload); });
  }

  InstantiationResult<Signature> signature(const AnyEnt& parent, const Signature& signature) {
    // The new region has the same list kind and receives the formals in their old order, so
    // positional association works on the copy as on the original.
    FormalRegion formals(signature.formals.list_kind());
    for (const InterfaceEnt& formal : signature.formals) {
      InstantiationResult<const AnyEnt*> copied =
          instantiate_entity_with_implicits(ctx_, &parent, mapping_, formal.ent(), scope_);
      if (!copied.ok()) return make_err(std::move(copied).error());
      const AnyEnt& param = *copied.value();
      // `formals` holds parameters only. A copy that turned into another kind is a broken model
      // and ends the signature with an Internal error before it can be added.
      if (!is_parameter(param))
        return make_err(internal("Internal error, expected interface to be instantiated as interface"));
      formals.add(param);
    }
    // Mapped after the formals have been copied, by the same lookup their types went through.
    return Signature{std::move(formals), map_optional(mapping_, signature.return_type, scope_)};
  }

  InstantiationResult<Region> region(const AnyEnt& parent, const Region& region) {
    Region copy(region.kind());
    // Whatever adding a copy to the new region has to say is discarded; only a failed copy is
    // returned to the caller.
    NullDiagnostics drop;
    for (const auto& [designator, named] : region.entities()) {
      // One name can stand for a single entity or a whole overload set. Both are gathered into one
      // list so that the loop below treats them alike.
      std::vector<const AnyEnt*> members;
      if (const AnyEnt* single = named.as_single()) {
        members.push_back(single);
      } else {
        // The keys of the old set are not reused: mapping may change a member's signature, so
        // `copy.add` places each copied member anew.
        for (const auto& [key, member] : *named.as_overloaded()) members.push_back(&member.ent());
      }
      for (const AnyEnt* member : members) {
        InstantiationResult<const AnyEnt*> copied =
            instantiate_entity_with_implicits(ctx_, &parent, mapping_, *member, scope_);
        // One failed member fails the whole region, unlike the top level of an instance, where
        // analyze_instance_generic_map leaves out the member and goes on.
        if (!copied.ok()) return make_err(std::move(copied).error());
        copy.add(*copied.value(), drop);
      }
    }
    return copy;
  }

 private:
  // Keeps a subtype or alias as it is; where the base is wanted, mapped_base is used instead.
  TypeEnt map(TypeEnt type) const { return map_instantiated_entity(mapping_, type, scope_); }

  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::ExternalAlias& alias) {
    return AnyEntKind(AnyEntKind::ExternalAlias{alias.object_class, map(alias.type_mark)});
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::ObjectAlias& alias) {
    // With a null parent the copied object takes the parent of the original object, so it does not
    // become a child of the alias.
    InstantiationResult<const AnyEnt*> object =
        instantiate_entity_with_implicits(ctx_, nullptr, mapping_, alias.base_object.ent(), scope_);
    if (!object.ok()) return make_err(std::move(object).error());
    // The copy may itself be an alias, so it is followed to the end before the test; the new alias
    // then refers straight to an object.
    std::optional<ObjectEnt> base = ObjectEnt::from_any(object.value()->unaliased());
    if (!base) return make_err(internal("Internal error, expected instantiated object to be object"));
    return AnyEntKind(AnyEntKind::ObjectAlias{*base, map(alias.type_mark)});
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::File& file) {
    return AnyEntKind(AnyEntKind::File{map(file.subtype)});
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::InterfaceFile& file) {
    return AnyEntKind(AnyEntKind::InterfaceFile{map(file.file_type)});
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt& ent, const AnyEntKind::Component& component) {
    // The entities of the component get the new component `ent` as parent, not the one they are
    // copied from.
    InstantiationResult<Region> copied = region(ent, component.region);
    if (!copied.ok()) return make_err(std::move(copied).error());
    return AnyEntKind(AnyEntKind::Component{std::move(copied).value()});
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::Attribute& attribute) {
    return AnyEntKind(AnyEntKind::Attribute{map(attribute.type)});
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::ElementDeclaration& element) {
    return AnyEntKind(AnyEntKind::ElementDeclaration{map(element.subtype)});
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt& ent, const AnyEntKind::Concurrent& label) {
    // A label without a region has nothing nested to copy, and the absence is kept rather than
    // turned into an empty region.
    if (!label.region) return AnyEntKind(AnyEntKind::Concurrent{std::nullopt, label.kind});
    InstantiationResult<Region> copied = region(ent, *label.region);
    if (!copied.ok()) return make_err(std::move(copied).error());
    return AnyEntKind(AnyEntKind::Concurrent{std::move(copied).value(), label.kind});
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::Sequential& label) { return AnyEntKind(label); }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const Object& object) {
    // The object is copied whole and only its subtype replaced, so its other properties carry over
    // unchanged. A further field that refers to a type would have to be mapped here too.
    Object copied = object;
    copied.set_subtype(map(object.subtype()));
    return AnyEntKind(std::move(copied));
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::LoopParameter& parameter) {
    if (!parameter.base_type) return AnyEntKind(AnyEntKind::LoopParameter{std::nullopt});
    // The field holds a base type, so an actual that is a subtype must be reduced to its base
    // before it is stored.
    return AnyEntKind(AnyEntKind::LoopParameter{mapped_base(mapping_, *parameter.base_type, scope_)});
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::PhysicalLiteral& literal) {
    return AnyEntKind(AnyEntKind::PhysicalLiteral{map(literal.type)});
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::DeferredConstant& constant) {
    return AnyEntKind(AnyEntKind::DeferredConstant{map(constant.subtype)});
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::Library& library) {
    return AnyEntKind(library);
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::View& view) {
    return AnyEntKind(AnyEntKind::View{map(view.subtype)});
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::GroupTemplate& group_template) {
    return AnyEntKind(group_template);
  }
  InstantiationResult<AnyEntKind> copy(const AnyEnt&, const AnyEntKind::Group& group) { return AnyEntKind(group); }

  InstantiationResult<AnyEntKind> copy(const AnyEnt& ent, const Overloaded& overloaded) {
    return std::visit(
        [&](const auto& form) -> InstantiationResult<AnyEntKind> {
          using T = std::decay_t<decltype(form)>;
          if constexpr (std::is_same_v<T, Overloaded::Alias>) {
            // The aliased subprogram is copied under the new alias, so that the alias leads to a
            // signature with mapped types and not to the one in the uninstantiated package.
            InstantiationResult<const AnyEnt*> aliased =
                instantiate_entity_with_implicits(ctx_, &ent, mapping_, form.aliased.ent(), scope_);
            if (!aliased.ok()) return make_err(std::move(aliased).error());
            std::optional<OverloadedEnt> copied = OverloadedEnt::from_any(*aliased.value());
            if (!copied) {
              return make_err(internal("Internal error, expected overloaded when instantiating overloaded entity"));
            }
            return AnyEntKind(Overloaded{Overloaded::Alias{*copied}});
          } else {
            // Every form other than an alias carries a signature. T is used again for the result,
            // so a declaration stays a declaration and a body stays a body.
            InstantiationResult<Signature> copied = signature(ent, form.signature);
            if (!copied.ok()) return make_err(std::move(copied).error());
            if constexpr (std::is_same_v<T, Overloaded::UninstSubprogramDecl> ||
                          std::is_same_v<T, Overloaded::UninstSubprogram>) {
              // A subprogram with generics of its own keeps them as they stand; only the types in
              // its signature are mapped.
              return AnyEntKind(Overloaded{T{std::move(copied).value(), form.generics}});
            } else {
              return AnyEntKind(Overloaded{T{std::move(copied).value()}});
            }
          }
        },
        overloaded.value);
  }

  InstantiationResult<AnyEntKind> copy(const AnyEnt& ent, const Type& type) {
    return std::visit(
        [&](const auto& form) -> InstantiationResult<AnyEntKind> {
          using T = std::decay_t<decltype(form)>;
          if constexpr (std::is_same_v<T, Type::Array>) {
            // The element type keeps its subtype, while the indexes are reduced to base types. An
            // index that is not known stays as an empty entry: indexes {A, none} give {base of A,
            // none}, so the number and position of the dimensions do not change.
            Type::Array array{{}, map(form.elem_type)};
            array.indexes.reserve(form.indexes.size());
            for (const std::optional<TypeEnt>& index : form.indexes) {
              array.indexes.push_back(index ? std::optional(mapped_base(mapping_, *index, scope_)) : std::nullopt);
            }
            return AnyEntKind(Type{std::move(array)});
          } else if constexpr (std::is_same_v<T, Type::Access>) {
            return AnyEntKind(Type{Type::Access{map(form.designated)}});
          } else if constexpr (std::is_same_v<T, Type::Subtype>) {
            // Only the link to the type mark changes. For `subtype S is T` with T mapped to A, the
            // copy of S is a subtype of A, and its base is that of A.
            return AnyEntKind(Type{Type::Subtype{map(form.type_mark)}});
          } else if constexpr (std::is_same_v<T, Type::Alias>) {
            return AnyEntKind(Type{Type::Alias{map(form.aliased)}});
          } else if constexpr (std::is_same_v<T, Type::Record>) {
            Type::Record record;
            record.elements.reserve(form.elements.size());
            // The elements keep their order and become children of the new record type `ent`.
            for (const AnyEnt* element : form.elements) {
              InstantiationResult<const AnyEnt*> copied =
                  instantiate_entity_with_implicits(ctx_, &ent, mapping_, *element, scope_);
              if (!copied.ok()) return make_err(std::move(copied).error());
              // Users of a record rely on its elements being element declarations, so any other
              // kind is refused before it enters the list.
              if (!copied.value()->kind.is<AnyEntKind::ElementDeclaration>()) {
                return make_err(internal("Internal error, expected instantiated record element to be record element"));
              }
              record.elements.push_back(copied.value());
            }
            return AnyEntKind(Type{std::move(record)});
          } else if constexpr (std::is_same_v<T, Type::Protected>) {
            InstantiationResult<Region> copied = region(ent, form.region);
            if (!copied.ok()) return make_err(std::move(copied).error());
            return AnyEntKind(Type{Type::Protected{std::move(copied).value(), form.is_body}});
          } else {
            // Enumerations keep their literal set; the scalar, file, incomplete, interface and
            // universal kinds hold no type to map.
            return AnyEntKind(Type{form});
          }
        },
        type.value);
  }

  InstantiationResult<AnyEntKind> copy(const AnyEnt& ent, const Design& design) {
    // Points into `design`, at the region of the two design kinds that can be copied. Still null
    // afterwards means another kind of design, which is refused with an Internal error.
    const Region* nested = nullptr;
    if (const auto* instance = design.as<Design::PackageInstance>()) nested = &instance->region;
    if (const auto* interface = design.as<Design::InterfacePackage>()) nested = &interface->region;
    if (nested == nullptr) {
      return make_err(internal(fmt::format("Internal error, did not expect to instantiate {}", design.describe())));
    }
    InstantiationResult<Region> copied = region(ent, *nested);
    if (!copied.ok()) return make_err(std::move(copied).error());
    // Both kinds copy their region alike; the test is repeated only to wrap the result in the kind
    // it came from.
    if (design.is<Design::PackageInstance>())
      return AnyEntKind(Design{Design::PackageInstance{std::move(copied).value()}});
    return AnyEntKind(Design{Design::InterfacePackage{std::move(copied).value()}});
  }

  AnalyzeContext& ctx_;
  // The caller's own mapping, not a copy: types copied while nested entities are built are entered
  // here and found by the later calls of `map`.
  InstanceMapping& mapping_;
  const Scope& scope_;
};

}  // namespace

TypeEnt map_instantiated_entity(const InstanceMapping& mapping, TypeEnt type, const Scope& scope) {
  // The mapping is asked first because it alone leads to an actual: the lookup below accepts
  // nothing but a copy made from this type.
  if (mapping.contains(type.id())) return map_instantiated_type(mapping, type);
  // A type declared earlier in the uninstantiated package has its copy in the instance; only
  // a copy of this very type stands for it, not a namesake.
  if (std::optional<NamedEntities> named = scope.lookup_immediate(type.designator())) {
    const AnyEnt* copy = named->as_single();
    // The relation is compared by id. For a type with id 7, a type of the same name made from id 9
    // is passed over and the type itself is returned.
    if (copy != nullptr && copy->kind.is<Type>() && copy->related().kind == Relation::Kind::InstanceOf &&
        copy->related().entity->id == type.id()) {
      return TypeEnt::create(*copy);
    }
  }
  // Types declared outside the uninstantiated package have neither an actual nor a copy, and the
  // instance shares them.
  return type;
}

InstantiationResult<AnyEntKind> instantiate_entity(AnalyzeContext& ctx, const AnyEnt& ent, InstanceMapping& mapping,
                                                   const AnyEntKind& kind, const Scope& scope) {
  return Instantiator(ctx, mapping, scope).kind(ent, kind);
}

InstantiationResult<Signature> instantiate_signature(AnalyzeContext& ctx, const AnyEnt& parent,
                                                     InstanceMapping& mapping, const Signature& signature,
                                                     const Scope& scope) {
  return Instantiator(ctx, mapping, scope).signature(parent, signature);
}

InstantiationResult<Region> instantiate_nested_region(AnalyzeContext& ctx, const AnyEnt& parent,
                                                      InstanceMapping& mapping, const Region& region,
                                                      const Scope& scope) {
  return Instantiator(ctx, mapping, scope).region(parent, region);
}

InstantiationResult<const AnyEnt*> instantiate_entity_with_implicits(AnalyzeContext& ctx, const AnyEnt* parent,
                                                                     InstanceMapping& mapping, const AnyEnt& ent,
                                                                     const Scope& scope) {
  const AnyEnt* new_parent = parent != nullptr ? parent : ent.parent;
  // Nested copies need their parent before its kind can be built, so the entity is allocated first
  // with Library as a temporary kind, which holds no types and no nested entities.
  const AnyEnt& placeholder =
      ctx.arena.alloc(ent.designator, new_parent, Relation::instance_of(ent), AnyEntKind(AnyEntKind::Library{}),
                      ent.decl_pos, ent.src_span, ctx.source);
  InstantiationResult<AnyEntKind> kind = instantiate_entity(ctx, placeholder, mapping, ent.kind, scope);
  if (!kind.ok()) return make_err(std::move(kind).error());
  // The finished kind is stored under the placeholder's id, because the nested copies already name
  // that entity as their parent. A fresh allocation would leave them pointing at the placeholder.
  const AnyEnt& copy = ctx.arena.update(placeholder.id, ent.designator, new_parent, Relation::instance_of(ent),
                                        std::move(kind).value(), ent.decl_pos, ent.src_span, ctx.source);
  // The type's own operations and literals, copied next, refer to the copy.
  if (copy.kind.is<Type>()) mapping.insert_or_assign(ent.id, TypeEnt::create(copy));
  // Runs after the type has been entered into the mapping. The implicits get the copy as parent
  // and are attached in their old order; one that fails makes the whole copy fail.
  for (const AnyEnt* implicit : ent.implicits) {
    InstantiationResult<const AnyEnt*> copied =
        instantiate_entity_with_implicits(ctx, &copy, mapping, *implicit, scope);
    if (!copied.ok()) return make_err(std::move(copied).error());
    ctx.arena.add_implicit(copy.id, *copied.value());
  }
  // Read again by id, because the implicits were attached through the arena after `copy` was
  // obtained.
  return &ctx.arena.get(copy.id);
}

ExprResult<InstanceRegion> analyze_instance_generic_map(AnalyzeContext& ctx, const AnyEnt& instance, Scope& scope,
                                                        const SrcPos& pos, const Region& uninstantiated,
                                                        std::optional<MapAspect>& generic_map,
                                                        DiagnosticHandler& diagnostics) {
  // Nested in the caller's scope, so what is visible at the instantiation stays visible, while the
  // copies are declared in a scope of their own.
  Scope instance_scope = Scope::in_package_declaration(scope.nested());
  auto [generics, others] = uninstantiated.split_package_generics();
  InstanceMapping mapping;
  if (generic_map) {
    // Has to come before any copying, as it fills the mapping from which the copies take the
    // actuals. If it fails, no region is made. Without a generic map the mapping simply starts
    // empty.
    ExprResult<std::monostate> associated =
        analyze_association_list(ctx, pos, generics, mapping, instance_scope, generic_map->list.items, diagnostics);
    if (!associated.ok()) return make_err(std::move(associated).error());
  }
  // Implicit declarations are copied with the entity they come with, so that they refer to
  // its copy; those of the generics are left out with the generics.
  EntityIdSet implicits;
  for (const InterfaceEnt& generic : generics) {
    for (const AnyEnt* implicit : generic.ent().implicits) implicits.insert(implicit->id);
  }
  for (const AnyEnt* ent : others) {
    for (const AnyEnt* implicit : ent->implicits) implicits.insert(implicit->id);
  }
  NullDiagnostics drop;
  // The generic constants are declared in the instance too, for selection and `.all`.
  for (const InterfaceEnt& generic : generics) {
    // Generics that are not objects get no declaration of their own here; uses of a type generic
    // are led to its actual by the mapping.
    if (!generic.ent().kind.is<Object>()) continue;
    InstantiationResult<const AnyEnt*> copied =
        instantiate_entity_with_implicits(ctx, &instance, mapping, generic.ent(), instance_scope);
    if (copied.ok()) instance_scope.add(*copied.value(), drop);
  }
  // Declaration order matters. With a type T followed by a constant of type T, copying T enters it
  // into the mapping, and the constant then gets the copied T as its subtype.
  for (const AnyEnt* ent : others) {
    // These arrive with the entity they belong to; copying them here as well would declare them
    // twice.
    if (implicits.contains(ent->id)) continue;
    InstantiationResult<const AnyEnt*> copied =
        instantiate_entity_with_implicits(ctx, &instance, mapping, *ent, instance_scope);
    if (!copied.ok()) {
      // The message stands at the instantiation, with a note at the declaration that failed. The
      // loop then goes on, so one bad declaration does not cost the instance its others.
      Diagnostic diagnostic(pos, copied.error().message, copied.error().code);
      diagnostic.opt_related(ent->decl_pos, "When instantiating this declaration");
      diagnostics.push(std::move(diagnostic));
      continue;
    }
    instance_scope.add(*copied.value(), drop);
    // Adding an entity does not declare its implicits, so a type's operations and literals are
    // added one by one to be found by lookup.
    for (const AnyEnt* implicit : copied.value()->implicits) instance_scope.add(*implicit, drop);
  }
  return InstanceRegion{Scope::into_region(std::move(instance_scope)), std::move(mapping)};
}

ExprResult<Region> analyze_package_instance(AnalyzeContext& ctx, Scope& scope, const AnyEnt& instance,
                                            PackageInstantiation& instantiation, DiagnosticHandler& diagnostics) {
  ExprResult<Region> uninstantiated =
      resolve_uninstantiated_package(ctx, scope, instantiation.package_name, diagnostics);
  if (!uninstantiated.ok()) return uninstantiated;
  // The identifier of the instance is where problems with the generic map and with single
  // declarations are reported.
  const SrcPos pos = ctx.pos(TokenSpan::single(instantiation.ident.tree.token));
  ExprResult<InstanceRegion> instance_region = analyze_instance_generic_map(
      ctx, instance, scope, pos, uninstantiated.value(), instantiation.generic_map, diagnostics);
  if (!instance_region.ok()) return make_err(std::move(instance_region).error());
  // Only the region is handed on; the mapping has done its work once the copies are made.
  return std::move(instance_region.value().region);
}

}  // namespace zevrik

/// @file region.cpp
/// @brief Homograph and deferred-constant rules of regions, their close checks and splits.
#include "named_entity/region.h"

#include <algorithm>
#include <tuple>

#include "data/internal_error.h"
#include "named_entity/any_ent.h"

namespace zevrik {

namespace {

void push_duplicate(DiagnosticHandler& diagnostics, const AnyEnt& ent, std::string message, const AnyEnt& previous) {
  // Without a position there is no place to report at, so the duplicate goes unreported; add()
  // still leaves the earlier entry as it was.
  if (!ent.decl_pos) return;
  diagnostics.push(Diagnostic(*ent.decl_pos, std::move(message), ErrorCode::Duplicate)
                       .opt_related(previous.decl_pos, "Previously defined here"));
}

std::string duplicate_message(const Designator& designator) {
  return "Duplicate declaration of '" + designator.to_string() + "'";
}

/// A full constant declaration: a constant object that is no interface object.
bool is_full_constant(const AnyEnt& ent) {
  // Generics and parameters can be of class Constant as well, which is why the class alone does
  // not decide.
  const auto* object = ent.kind.as<Object>();
  return object && object->object_class == ObjectClass::Constant && !object->is_interface();
}

/// The sort key of split lists: entities without a position first, then line and character
/// (the file is not compared).
std::tuple<bool, std::uint32_t, std::uint32_t> position_key(const AnyEnt& ent) {
  if (!ent.decl_pos) return {false, 0, 0};
  Position start = ent.decl_pos->start();
  return {true, start.line, start.character};
}

template <typename T, typename GetEnt>
void sort_by_position(std::vector<T>& list, GetEnt get_ent) {
  // The sort must be stable: entities with equal keys, such as all those without a position, keep
  // the order in which the region iterates them.
  std::stable_sort(list.begin(), list.end(),
                   [&](const T& a, const T& b) { return position_key(get_ent(a)) < position_key(get_ent(b)); });
}

/// The entity an entry stands for when it is a single entity or a set of one.
const AnyEnt* sole_entity(const NamedEntities& named) { return named.as_unique(); }

}  // namespace

const Region::Data& Region::empty_data() {
  // One constant empty instance serves all callers; it is built on first use, which C++ makes safe
  // across threads. Changes go through data_.ensure() instead.
  static const Data empty;
  return empty;
}

void Region::add(const AnyEnt& ent, DiagnosticHandler& diagnostics) {
  // The hash is made here once; callers that already have it use the overload below, which needs
  // it both for the lookup and for the append.
  add(ent, HashedDesignator(ent.designator), diagnostics);
}

void Region::add(const AnyEnt& ent, const HashedDesignator& designator, DiagnosticHandler& diagnostics) {
  // A misplaced deferred constant is dropped whether or not it has a position to report, and
  // before the region's data is ensured.
  if (ent.kind.is<AnyEntKind::DeferredConstant>() && kind_ != RegionKind::PackageDeclaration) {
    if (ent.decl_pos) {
      diagnostics.push(Diagnostic(*ent.decl_pos,
                                  "Deferred constants are only allowed in package declarations (not body)",
                                  ErrorCode::IllegalDeferredConstant));
    }
    return;
  }

  EntityMap& entities = data_.ensure().entities;
  // The pointer refers to an entry inside the map, so nothing may be added to the map while it is
  // in use. The branches below only change that entry.
  NamedEntities* existing = entities.find_hashed(designator.designator, designator.hash);
  if (!existing) {
    entities.append_absent(designator.designator, NamedEntities::create(ent), designator.hash);
    return;
  }

  // A name held by a single entity takes a new one in two cases: the same entity again, or one
  // that completes it. Everything else is a duplicate, and the first declaration stays.
  if (const AnyEnt* previous = existing->as_single()) {
    if (previous->id == ent.id) {
      *existing = NamedEntities::single(ent);
    } else if (ent.is_declared_by(*previous)) {
      // After this error the deferred constant keeps its entry, so close() on a package
      // declaration still finds it there. Other completions, and full constants in a package body,
      // replace the entry.
      if (kind_ != RegionKind::PackageBody && is_full_constant(ent)) {
        ent.error(diagnostics, "Full declaration of deferred constant is only allowed in a package body",
                  ErrorCode::IllegalDeferredConstant);
      } else {
        *existing = NamedEntities::create(ent);
      }
    } else {
      push_duplicate(diagnostics, ent, duplicate_message(previous->designator), *previous);
    }
    return;
  }

  // An entry is either a single entity, handled above, or an overloaded set, so the pointer needs
  // no check here.
  OverloadedName& set = *existing->as_overloaded();
  std::optional<OverloadedEnt> overloaded = OverloadedEnt::from_any(ent);
  if (!overloaded) {
    const AnyEnt& first = set.first().ent();
    push_duplicate(diagnostics, ent, duplicate_message(first.designator), first);
    return;
  }

  // Homographs are members with equal keys: the same base types of formals and return type and the
  // same uninstantiated flag. f(NATURAL) and f(INTEGER) are therefore homographs, while f(INTEGER)
  // and f(BIT) both stay in the set.
  SignatureKey key = overloaded->signature_key();
  std::optional<OverloadedEnt> homograph = set.get(key);
  if (!homograph) {
    // A generic subprogram's body takes the place of its declaration, whose key differs: each
    // has generic types of its own.
    if (ent.related().kind == Relation::Kind::DeclaredBy) {
      if (std::optional<OverloadedEnt> declaration = OverloadedEnt::from_any(*ent.related().entity)) {
        const SignatureKey declared_key = declaration->signature_key();
        const std::optional<OverloadedEnt> member = set.get(declared_key);
        // The ids must match as well: the member found under that key could be a different
        // subprogram, or the declaration may not be in this set at all. In both cases the body is
        // added under its own key.
        if (member && member->id() == declaration->id()) {
          // The body is stored under the declaration's key, so the set keeps one member for the
          // pair and a lookup by the declaration's key now gives the body.
          set.insert(declared_key, *overloaded);
          return;
        }
      }
    }
    set.insert(key, *overloaded);
    return;
  }
  const AnyEnt& previous = homograph->ent();
  // The same entity again (an entity redefined in place and added once more) replaces itself.
  if (previous.id == ent.id) {
    set.insert(key, *overloaded);
    return;
  }
  const bool previous_implicit = previous.is_implicit();
  const bool new_implicit = ent.is_implicit();
  if (previous_implicit && !new_implicit) {
    // An explicit declaration hides an implicit one.
    set.insert(key, *overloaded);
    return;
  }
  if (ent.is_declared_by(previous)) {
    // A subprogram body completing its declaration.
    set.insert(key, *overloaded);
    return;
  }
  if (previous_implicit && new_implicit) {
    // Two implicit entities that lead to the same end of an alias chain are one and the same, and
    // the first is kept. With different ends they fall through to the duplicate message.
    if (previous.unaliased().id == ent.unaliased().id) return;
  } else if (!previous_implicit && new_implicit) {
    // The explicit declaration is already there, so the implicit one is dropped without a message.
    // Together with the replacement above, the explicit one wins in whichever order the two are
    // added.
    return;
  }
  // What gets here is either two explicit declarations, neither completing the other, or two
  // implicit ones with different ends.
  push_duplicate(diagnostics, ent,
                 duplicate_message(ent.designator) + " with signature " + overloaded->signature().describe(), previous);
}

void Region::close(DiagnosticHandler& diagnostics) const {
  if (kind_ == RegionKind::PackageDeclaration || kind_ == RegionKind::PackageBody) {
    for (const auto& [designator, named] : entities()) {
      const AnyEnt& ent = named.first();
      // A full constant takes over the entry of its deferred one in add(), so an entry that is
      // still deferred has no accepted full declaration in this region. Looking at first() is
      // enough, since add() lets only overloaded entities join a set.
      if (ent.kind.is<AnyEntKind::DeferredConstant>()) {
        ent.error(diagnostics,
                  "Deferred constant '" + ent.designator.to_string() +
                      "' lacks corresponding full constant declaration in package body",
                  ErrorCode::MissingDeferredDeclaration);
      }
    }
  }
  // This pass runs for every kind of region. A protected type body that completes its declaration
  // has replaced it in add(), so only declarations without a body are left to report.
  for (const auto& [designator, named] : entities()) {
    const AnyEnt& ent = named.first();
    if (ent.is_protected_type_declaration()) {
      ent.error(diagnostics, "Missing body for protected type '" + ent.designator.to_string() + "'",
                ErrorCode::MissingProtectedBodyType);
    }
  }
}

std::pair<std::vector<InterfaceEnt>, std::vector<InterfaceEnt>> Region::split_generics_and_ports() const {
  std::vector<InterfaceEnt> generics;
  std::vector<InterfaceEnt> ports;
  for (const auto& [designator, named] : entities()) {
    const AnyEnt* ent = sole_entity(named);
    // Names that stand for several overloaded entities are left out of both lists, as are entities
    // that are no interface elements.
    if (!ent) continue;
    std::optional<InterfaceEnt> element = InterfaceEnt::from_any(*ent);
    if (!element) continue;
    const auto* object = ent->kind.as<Object>();
    // Only interface objects of class signal are ports. Interface constants, types and every other
    // kind of element go to the generics.
    if (element->kind() == InterfaceEnt::Kind::Object && object && object->object_class == ObjectClass::Signal) {
      ports.push_back(*element);
    } else {
      generics.push_back(*element);
    }
  }
  auto ent_of = [](const InterfaceEnt& element) -> const AnyEnt& { return element.ent(); };
  sort_by_position(generics, ent_of);
  sort_by_position(ports, ent_of);
  return {std::move(generics), std::move(ports)};
}

std::pair<FormalRegion, std::vector<const AnyEnt*>> Region::split_package_generics() const {
  std::vector<GenericEnt> generics;
  std::vector<const AnyEnt*> others;
  for (const auto& [designator, named] : entities()) {
    const AnyEnt* ent = sole_entity(named);
    if (!ent) {
      // Members of a set of several go to the others without being tested as generics; a set of
      // one is tested like a single entity.
      for (const auto& [key, member] : *named.as_overloaded()) others.push_back(&member.ent());
      continue;
    }
    if (std::optional<GenericEnt> generic = GenericEnt::from_any(*ent)) {
      generics.push_back(*generic);
    } else {
      others.push_back(ent);
    }
  }
  sort_by_position(generics, [](const GenericEnt& g) -> const AnyEnt& { return g.ent(); });
  sort_by_position(others, [](const AnyEnt* e) -> const AnyEnt& { return *e; });
  // The formals are pushed only after sorting, because the order of the pushes becomes the order
  // of the generic list.
  FormalRegion formals(InterfaceListKind::Generic);
  for (const GenericEnt& generic : generics) formals.push(generic.to_interface());
  return {std::move(formals), std::move(others)};
}

}  // namespace zevrik

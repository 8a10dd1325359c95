/// @file types.cpp
/// @brief Queries on type entities and on sets of types.
#include "named_entity/types.h"

#include "data/internal_error.h"
#include "named_entity/any_ent.h"
#include "named_entity/entity_diagnostics.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

// Judges this payload alone, so a Subtype or Alias of an integer type answers false. Callers that
// must see through those take the base type first, as `TypeEnt::is_scalar` does.
bool Type::is_scalar_kind() const {
  switch (variant()) {
    case Variant::Enum:
    case Variant::Integer:
    case Variant::Real:
    case Variant::Physical:
    case Variant::Universal:
      return true;
    default:
      return false;
  }
}

std::string_view Type::describe() const {
  switch (variant()) {
    case Variant::Array:
      return "array type";
    case Variant::Enum:
    case Variant::Incomplete:
    case Variant::Interface:
      return "type";
    case Variant::Integer:
      return "integer type";
    case Variant::Real:
      return "real type";
    case Variant::Physical:
      return "physical type";
    case Variant::Access:
      return "access type";
    case Variant::Record:
      return "record type";
    case Variant::Subtype:
      return "subtype";
    case Variant::Protected:
      return "protected type";
    case Variant::File:
      return "file type";
    case Variant::Alias:
      return "alias";
    case Variant::Universal:
      return as<Universal>()->type == UniversalType::Real ? "universal_real" : "universal_integer";
  }
  // Each enumerator returns inside the switch, so this line only serves a value outside the
  // enumeration.
  return "type";
}

namespace {

// The base type a subtype or type alias of `type` keeps, so that asking for it costs no walk
// of the chain: none when the chain ends in an incomplete type, whose entity its full
// declaration takes over later (a standard type made before its declaration is one).
const AnyEnt* kept_base(TypeEnt type) {
  // A null result means "walk the chain when asked", which `base_type_walk` does. Keeping an
  // incomplete type here would fix an answer that its full declaration may still change.
  const TypeEnt base = type.base_type();
  return base.kind().is<Type::Incomplete>() ? nullptr : &base.ent();
}

}  // namespace

// For a subtype of a subtype of INTEGER, `type_mark` is the inner subtype while `base` is already
// the INTEGER entity. The mark's own chain must therefore be in place before this runs.
Type::Subtype::Subtype(TypeEnt mark) : type_mark(mark), base(kept_base(mark)) {}
Type::Alias::Alias(TypeEnt type) : aliased(type), base(kept_base(type)) {}

// ---------------------------------------------------------------------------------------
// TypeEnt

TypeEnt TypeEnt::create(const AnyEnt& ent) {
  if (!ent.kind.is<Type>()) internal_error("Must be a type");
  return TypeEnt(&ent);
}

std::optional<TypeEnt> TypeEnt::from_any(const AnyEnt& ent) {
  if (!ent.kind.is<Type>()) return std::nullopt;
  return TypeEnt(&ent);
}

const Designator& TypeEnt::designator() const { return ent_->designator; }

// Equality compares entity addresses and the hash uses the id, so the two agree as long as each
// entity has its own id.
void hash_append(FnvHasher& hasher, TypeEnt type) { hasher.write_u64(type.id().value); }

void detail::not_a_type() { internal_error("Must be a type"); }

// Goes one link at a time until a kept base or the end of the chain. For a subtype of an alias of
// an incomplete type T, both kept bases are null, so the walk goes subtype, alias, T and returns T
// with whatever kind it has by then.
TypeEnt TypeEnt::base_type_walk() const {
  TypeEnt t = *this;
  for (;;) {
    const Type& kind = t.kind();
    if (const auto* sub = kind.as<Type::Subtype>()) {
      if (sub->base != nullptr) return TypeEnt(sub->base);
      t = sub->type_mark;
    } else if (const auto* alias = kind.as<Type::Alias>()) {
      if (alias->base != nullptr) return TypeEnt(alias->base);
      t = alias->aliased;
    } else {
      // A body stands for its declaration, so both have the same base type. A body not related to
      // a declaring type is its own base.
      if (const auto* prot = kind.as<Type::Protected>(); prot && prot->is_body) {
        const Relation rel = t->related();
        if (rel.kind == Relation::Kind::DeclaredBy && rel.entity->kind.is<Type>()) return TypeEnt(rel.entity);
      }
      return t;
    }
  }
}

// The designated type is returned as written, so a subtype there is not reduced to its base.
std::optional<TypeEnt> TypeEnt::accessed_type() const {
  if (const auto* access = base_type().kind().as<Type::Access>()) return access->designated;
  return std::nullopt;
}

// Recursion follows access types to any depth. The returned pointer refers to the index list
// inside the array entity's payload, so it must not outlive that payload.
std::optional<std::pair<const std::vector<std::optional<TypeEnt>>*, TypeEnt>> TypeEnt::array_type() const {
  TypeEnt base = base_type();
  if (const auto* access = base.kind().as<Type::Access>()) return access->designated.array_type();
  if (const auto* array = base.kind().as<Type::Array>()) return std::make_pair(&array->indexes, array->elem_type);
  return std::nullopt;
}

// Unlike `array_type`, this tests the type's own kind for access and follows one level only. The
// result keeps its subtype: an access to a subtype of an array yields that subtype, not the array.
std::optional<TypeEnt> TypeEnt::array_of() const {
  TypeEnt u = *this;
  if (const auto* access = kind().as<Type::Access>()) u = access->designated;
  if (u.base_type().kind().is<Type::Array>()) return u;
  return std::nullopt;
}

bool TypeEnt::is_scalar() const { return base_type().kind().is_scalar_kind(); }

bool TypeEnt::is_universal_or_integer() const {
  const Type& k = kind();
  if (const auto* u = k.as<Type::Universal>()) return u->type == UniversalType::Integer;
  return k.is<Type::Integer>();
}

bool TypeEnt::is_universal_or_real() const {
  const Type& k = kind();
  if (const auto* u = k.as<Type::Universal>()) return u->type == UniversalType::Real;
  return k.is<Type::Real>();
}

bool TypeEnt::is_string_like() const {
  const auto* array = kind().as<Type::Array>();
  return array && array->indexes.size() == 1 && array->elem_type.base_type().kind().is<Type::Enum>();
}

// One-directional, and false between two universal types: universal_integer accepts INTEGER but
// not itself.
bool TypeEnt::accepts_universal(TypeEnt other) const {
  const auto* u = kind().as<Type::Universal>();
  if (!u) return false;
  if (u->type == UniversalType::Integer) return other.kind().is<Type::Integer>();
  return other.kind().is<Type::Real>();
}

// Integer, real and universal types all relate to each other. Physical and enumeration types
// relate only to themselves. Arrays need equal dimension counts and related element bases, while
// index types are not compared: a vector of INTEGER and a vector of REAL are related.
bool TypeEnt::is_closely_related(TypeEnt other) const {
  if (id() == other.id()) return true;
  auto numeric = [](const Type& k) { return k.is<Type::Integer>() || k.is<Type::Real>() || k.is<Type::Universal>(); };
  const Type& mine = kind();
  const Type& theirs = other.kind();
  if (numeric(mine)) return numeric(theirs);
  const auto* a = mine.as<Type::Array>();
  const auto* b = theirs.as<Type::Array>();
  if (a && b) {
    if (a->indexes.size() != b->indexes.size()) return false;
    return a->elem_type.base_type().is_closely_related(b->elem_type.base_type());
  }
  return false;
}

Result<std::variant<const AnyEnt*, OverloadedName>, Diagnostic> TypeEnt::selected(
    const TokenAccess& tokens, TokenSpan prefix_span, const WithToken<Designator>& suffix) const {
  // `base_type` would not do here: it stops at an access type, and it leads from a protected body
  // to its declaration. This loop dereferences access types and stays on the body, so the body's
  // own region is searched.
  TypeEnt p = *this;
  for (;;) {
    const Type& k = p.kind();
    if (const auto* access = k.as<Type::Access>()) {
      p = access->designated;
    } else if (const auto* sub = k.as<Type::Subtype>()) {
      p = sub->type_mark;
    } else if (const auto* alias = k.as<Type::Alias>()) {
      p = alias->aliased;
    } else {
      break;
    }
  }
  const Type& k = p.kind();
  if (const auto* record = k.as<Type::Record>()) {
    for (const AnyEnt* element : record->elements) {
      if (element->designator == suffix.item) return std::variant<const AnyEnt*, OverloadedName>(element);
    }
    // A missing name is reported at the suffix, whereas a prefix that allows no selection is
    // reported over the whole prefix span.
    return make_err(no_declaration_within(p.ent(), tokens.get_pos(suffix.token), suffix.item));
  }
  if (const auto* prot = k.as<Type::Protected>()) {
    const NamedEntities* found = prot->region.lookup_immediate(suffix.item);
    if (!found) return make_err(no_declaration_within(p.ent(), tokens.get_pos(suffix.token), suffix.item));
    if (const OverloadedName* methods = found->as_overloaded()) {
      return std::variant<const AnyEnt*, OverloadedName>(*methods);
    }
    return make_err(Diagnostic(tokens.get_pos(suffix.token),
                               "Protected type selection must be a method, got " + found->as_single()->describe(),
                               ErrorCode::MismatchedKinds));
  }
  if (k.is<Type::Incomplete>()) {
    return make_err(Diagnostic(tokens.get_span(prefix_span),
                               "Cannot select incomplete type before full type definition",
                               ErrorCode::MismatchedKinds));
  }
  return make_err(invalid_selected_prefix(p.ent(), tokens.get_span(prefix_span)));
}

std::string TypeEnt::describe() const {
  const Type& k = kind();
  // The kind word of a universal type is already its name, so the general form would say it twice.
  if (k.is<Type::Universal>()) return "type " + designator().to_string();
  return std::string(k.describe()) + " '" + designator().to_string() + "'";
}

// ---------------------------------------------------------------------------------------
// Sets of types

bool any_real_type(const TypeSet& types) {
  // Elements are tested by their own kind, so a subtype of a real type does not count unless the
  // set holds its base.
  for (TypeEnt t : types) {
    if (t.is_universal_or_real()) return true;
  }
  return false;
}

bool any_integer_type(const TypeSet& types) {
  for (TypeEnt t : types) {
    if (t.is_universal_or_integer()) return true;
  }
  return false;
}

TypeSet scalar_types(const TypeSet& types) {
  TypeSet scalars;
  for (TypeEnt t : types) {
    if (t.kind().is_scalar_kind()) scalars.insert(t);
  }
  return scalars;
}

// Where a universal type meets a specific one, the specific one is kept: {universal_integer, BIT}
// with INTEGER gives {INTEGER}, and {INTEGER, BIT} with universal_integer gives {INTEGER} too.
TypeSet common_types_with(const TypeSet& types, TypeEnt other) {
  TypeSet common;
  for (TypeEnt t : types) {
    // Equality needs its own test because a universal type does not accept itself.
    if (t == other) {
      common.insert(t);
    } else if (t.accepts_universal(other)) {
      common.insert(other);
    } else if (other.accepts_universal(t)) {
      common.insert(t);
    }
  }
  return common;
}

namespace detail {

// Lets the templates of types.h read an entity's id without needing the definition of AnyEnt.
EntityId entity_id_of(const AnyEnt& ent) { return ent.id; }

// Reducing to the base lets `remaining_element_types` merge elements: one of INTEGER and one of a
// subtype of INTEGER leave a single entry.
TypeEnt element_base_type(const AnyEnt& element) {
  const auto* decl = element.kind.as<AnyEntKind::ElementDeclaration>();
  if (!decl) internal_error("Record element must be an element declaration, got " + element.describe());
  return decl->subtype.base_type();
}

}  // namespace detail

}  // namespace zevrik

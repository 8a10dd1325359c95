/// @file any_ent.cpp
/// @brief Alias chains, relations, descriptions, attributes and entity classes of entities.
#include "named_entity/any_ent.h"

#include <fmt/format.h>

#include "data/internal_error.h"

namespace zevrik {

// The relation's variant sits in the low bits of an entity's address.
static_assert(alignof(AnyEnt) >= 8);
// Every entity is as large as the largest inline payload: a larger one belongs in a box.
static_assert(sizeof(AnyEntKind) <= 32);

std::string debug_string(EntityId id) { return fmt::format("EntityId {{ id: {} }}", id.value); }
std::string debug_string(ArenaId id) { return fmt::format("ArenaId({})", id.value); }
std::string debug_string(LocalId id) { return fmt::format("LocalId({})", id.value); }

// AnyEnt::debug prints the entity's own relation in turn, so the text nests along the whole chain
// of relations and ends at an entity that has none.
std::string Relation::debug() const {
  switch (kind) {
    case Kind::ImplicitOf:
      return "ImplicitOf(" + entity->debug() + ")";
    case Kind::InstanceOf:
      return "InstanceOf(" + entity->debug() + ")";
    case Kind::DeclaredBy:
      return "DeclaredBy(" + entity->debug() + ")";
    case Kind::DerivedFrom:
      return "DerivedFrom(" + entity->debug() + ")";
    case Kind::None:
      break;
  }
  return "None";
}

std::string_view concurrent_kind_word(ConcurrentKind kind) {
  switch (kind) {
    case ConcurrentKind::Block:
      return "block";
    case ConcurrentKind::Process:
      return "process";
    case ConcurrentKind::Generate:
      return "generate";
    case ConcurrentKind::Instance:
      return "instance";
    case ConcurrentKind::Other:
      break;
  }
  return "label";
}

std::string_view sequential_kind_word(SequentialKind kind) {
  switch (kind) {
    case SequentialKind::Loop:
      return "loop statement";
    case SequentialKind::If:
      return "if statement";
    case SequentialKind::Case:
      return "case statement";
    case SequentialKind::Other:
      break;
  }
  return "label";
}

// There is one overload per payload type and no catch-all, so a new variant without its word fails
// to compile. The boxed payloads arrive unwrapped, because the member `visit` opens the box first.
std::string AnyEntKind::describe() const {
  struct Visitor {
    std::string_view operator()(const ExternalAlias&) const { return "external alias"; }
    std::string_view operator()(const ObjectAlias&) const { return "object alias"; }
    std::string_view operator()(const File&) const { return "file"; }
    std::string_view operator()(const InterfaceFile&) const { return "file parameter"; }
    std::string_view operator()(const Component&) const { return "component"; }
    std::string_view operator()(const Attribute&) const { return "attribute"; }
    std::string_view operator()(const zevrik::Overloaded& o) const { return o.describe(); }
    std::string_view operator()(const zevrik::Type& t) const { return t.describe(); }
    std::string_view operator()(const ElementDeclaration&) const { return "record element"; }
    std::string_view operator()(const Concurrent& c) const { return concurrent_kind_word(c.kind); }
    std::string_view operator()(const Sequential& s) const { return sequential_kind_word(s.kind); }
    std::string_view operator()(const zevrik::Object& o) const { return o.describe(); }
    std::string_view operator()(const LoopParameter&) const { return "loop parameter"; }
    std::string_view operator()(const PhysicalLiteral&) const { return "physical literal"; }
    std::string_view operator()(const DeferredConstant&) const { return "deferred constant"; }
    std::string_view operator()(const Library&) const { return "library"; }
    std::string_view operator()(const zevrik::Design& d) const { return d.describe(); }
    std::string_view operator()(const View&) const { return "view"; }
    std::string_view operator()(const GroupTemplate&) const { return "group template"; }
    std::string_view operator()(const Group&) const { return "group"; }
  };
  return std::string(visit(Visitor{}));
}

// ---------------------------------------------------------------------------------------
// Implicit declarations, attributes and another source

ImplicitList::ImplicitList(const ImplicitList& other) {
  // The box is copied, but the implicit entities in it are only pointed to, so both lists name the
  // same ones. An empty `other` matches neither branch and leaves the word at kEmpty.
  if (const Rare* r = other.rare()) {
    bits_ = reinterpret_cast<std::uintptr_t>(std::make_unique<Rare>(*r).release());
  } else if (const Source* own = other.own_source()) {
    // The heap address of a Source has a clear low bit, which is what leaves room for the tag;
    // own_source() masks it off again before use.
    bits_ = reinterpret_cast<std::uintptr_t>(std::make_unique<Source>(*own).release()) | kOwnSourceTag;
  }
}

ImplicitList& ImplicitList::operator=(const ImplicitList& other) {
  // The copy is built first and then swapped in by the move assignment, so the temporary frees the
  // old contents. If an allocation throws, this list is unchanged.
  if (this != &other) *this = ImplicitList(other);
  return *this;
}

void ImplicitList::release() noexcept {
  // The word must go back to the type it was allocated as, so that the right destructor runs. An
  // empty word gives null from both accessors and frees nothing.
  if (const Rare* r = rare()) {
    std::unique_ptr<const Rare>(r).reset();
  } else if (const Source* own = own_source()) {
    std::unique_ptr<const Source>(own).reset();
  }
  // Without this reset a later release() or the destructor would free the same allocation twice.
  bits_ = kEmpty;
}

ImplicitList::Rare& ImplicitList::ensure() {
  // Turns the two smaller states into the full box; a box that is already there is returned as it
  // is. A box made from an empty word keeps SourceFrom::DeclPos, so the entity's source still
  // reads as that of its declaring identifier.
  if (bits_ == kEmpty || own_source() != nullptr) {
    auto made = std::make_unique<Rare>();
    if (const Source* own = own_source()) {
      // The source is copied out before release() frees it, and the box is allocated before that,
      // so a failed allocation loses nothing.
      made->source_from = SourceFrom::Own;
      made->source = *own;
      release();
    }
    bits_ = reinterpret_cast<std::uintptr_t>(made.release());
  }
  return *reinterpret_cast<Rare*>(bits_);
}

void ImplicitList::set_source(std::optional<Source> source, const OptionalSrcPos& decl_pos) {
  // Nearly always the file of the declaring identifier: then nothing is kept.
  if (source && decl_pos && decl_pos->source.same_object(*source)) return;
  // With neither a source nor a position, source() already answers none from an empty word.
  if (!source && !decl_pos) return;
  // Only the source needs keeping here, so the tagged word is enough and no box is made. The
  // release() drops a source stored earlier.
  if (source && rare() == nullptr) {
    release();
    bits_ = reinterpret_cast<std::uintptr_t>(std::make_unique<Source>(std::move(*source)).release()) | kOwnSourceTag;
    return;
  }
  // Two cases are left: a box exists already, or there is a declaring position but no source. The
  // second has to be written down as None, since an empty word would make source() answer with the
  // position's file.
  Rare& r = ensure();
  r.source_from = source ? SourceFrom::Own : SourceFrom::None;
  r.source = std::move(source);
}

std::optional<Source> ImplicitList::source(const OptionalSrcPos& decl_pos) const {
  if (const Source* own = own_source()) return *own;
  const Rare* r = rare();
  // A null box here means the empty word, since the tagged state returned above. Both it and
  // DeclPos defer to the declaring identifier.
  if (r == nullptr || r->source_from == SourceFrom::DeclPos) {
    if (!decl_pos) return std::nullopt;
    return decl_pos->source;
  }
  // For None, set_source stored an empty optional, so this returns no source even though
  // `decl_pos` may be set.
  return r->source;
}

// ---------------------------------------------------------------------------------------
// Kinds

void AnyEntKind::trim_formals(zevrik::Overloaded& payload) {
  // Runs from `store` just before the payload is boxed. A form without a `signature` member is
  // skipped at compile time.
  std::visit(
      [](auto& form) {
        if constexpr (requires { form.signature; }) form.signature.formals.trim();
      },
      payload.value);
}

// ---------------------------------------------------------------------------------------
// Alias chains and relations

const AnyEnt& AnyEnt::unaliased_chain() const {
  // Each turn takes one alias step: for an alias of an alias of a signal, the third turn finds no
  // alias and returns the signal. External aliases and subtypes are not followed. Nothing detects
  // a cycle, so an alias must not lead back to itself.
  const AnyEnt* ent = this;
  for (;;) {
    if (const auto* alias = ent->kind.as<AnyEntKind::ObjectAlias>()) {
      ent = &alias->base_object.ent();
    } else if (const auto* type = ent->kind.as<Type>(); type && type->is<Type::Alias>()) {
      ent = &type->as<Type::Alias>()->aliased.ent();
    } else if (const auto* ov = ent->kind.as<Overloaded>(); ov && ov->is<Overloaded::Alias>()) {
      ent = &ov->as<Overloaded::Alias>()->aliased.ent();
    } else {
      return *ent;
    }
  }
}

bool AnyEnt::is_overloaded() const {
  const auto* ov = unaliased().kind.as<Overloaded>();
  return ov && !ov->is<Overloaded::Alias>();
}

bool AnyEnt::is_implicit() const {
  const AnyEnt* ent = this;
  // Steps through instances and derived entities to what they came from. An instance of an
  // implicit operator goes InstanceOf, then ImplicitOf, and counts as implicit; a chain that
  // reaches DeclaredBy or None does not. The `continue` belongs to the loop, not to the switch.
  for (;;) {
    switch (ent->related().kind) {
      case Relation::Kind::ImplicitOf:
        return true;
      case Relation::Kind::InstanceOf:
      case Relation::Kind::DerivedFrom:
        ent = ent->related().entity;
        continue;
      case Relation::Kind::DeclaredBy:
      case Relation::Kind::None:
        return false;
    }
    return false;
  }
}

bool AnyEnt::is_declared_by(const AnyEnt& other) const {
  // The kind is tested first because the entity of a None relation is null. Identity is by id, not
  // by address.
  return related().kind == Relation::Kind::DeclaredBy && related().entity->id == other.id;
}

bool AnyEnt::is_protected_type_declaration() const {
  const auto* type = kind.as<Type>();
  if (!type) return false;
  const auto* prot = type->as<Type::Protected>();
  return prot && !prot->is_body;
}

// ---------------------------------------------------------------------------------------
// Descriptions and diagnostics

std::string AnyEnt::describe() const {
  if (kind.is<Overloaded>()) {
    const AnyEnt& end = unaliased();
    const auto* ov = end.kind.as<Overloaded>();
    // The view below is made from this entity, which may be an alias, so the end of its chain is
    // checked beforehand.
    if (!ov || ov->is<Overloaded::Alias>()) internal_error("Alias of an overloaded entity must end in one");
    return OverloadedEnt::create(*this).describe();
  }
  if (kind.is<Type>()) return TypeEnt::create(*this).describe();
  if (kind.is<Object>()) return ObjectEnt::create(*this).describe();
  // An unlabelled process gives just "process", while one labelled p1 gives "process 'p1'".
  if (std::holds_alternative<Designator::Anonymous>(designator.value)) return kind.describe();
  return kind.describe() + " '" + designator.to_string() + "'";
}

void AnyEnt::error(DiagnosticHandler& diagnostics, std::string message, ErrorCode code) const {
  if (decl_pos) diagnostics.push(Diagnostic(*decl_pos, std::move(message), code));
}

std::optional<Diagnostic> AnyEnt::add_attribute(AttributeEnt attribute, SrcPos value_pos) {
  // Specifications are keyed by identifier, so an attribute with another sort of designator cannot
  // be recorded and is an internal error.
  const Symbol* name = attribute.ent().designator.as_identifier();
  if (!name) internal_error("Internal error: Bad attribute designator: " + attribute.debug());
  // try_emplace leaves an existing entry alone, so the first specification stays in force. The
  // position is copied in, not moved, because the duplicate diagnostic below still needs it.
  auto [spec, inserted] = implicits.attributes().try_emplace(*name, AttributeSpec{attribute, value_pos});
  if (inserted) return std::nullopt;
  return Diagnostic(std::move(value_pos),
                    fmt::format("Duplicate specification of attribute '{}' for {}", name->to_string(), describe()),
                    ErrorCode::Duplicate)
      .add_related(spec->value_pos, "Previously specified here");
}

std::optional<AttributeEnt> AnyEnt::get_attribute(const Symbol& name) const {
  // The const lookup gives null when there are no attributes; the non-const one would allocate a
  // box just to search it.
  const ImplicitList::Attributes* specs = attrs();
  const AttributeSpec* spec = specs ? specs->find(name) : nullptr;
  if (!spec) return std::nullopt;
  return spec->attribute;
}

std::optional<EntityClass> AnyEnt::entity_class() const {
  // Aliases are resolved first, so an alias takes the class of what it names and the alias kinds
  // with a target need no case below.
  const AnyEnt& ent = unaliased();
  switch (ent.kind.variant()) {
    case AnyEntKind::Variant::File:
    case AnyEntKind::Variant::InterfaceFile:
      return EntityClass::File;
    case AnyEntKind::Variant::Component:
      return EntityClass::Component;
    case AnyEntKind::Variant::Overloaded: {
      const Overloaded& ov = *ent.kind.as<Overloaded>();
      // This test has to come before the one on the return type, or a literal would be classed as
      // a function or procedure.
      if (ov.is<Overloaded::EnumLiteral>()) return EntityClass::Literal;
      return ov.signature().return_type ? EntityClass::Function : EntityClass::Procedure;
    }
    case AnyEntKind::Variant::Type:
      // Type aliases are already gone here, so an alias of a subtype still gives Subtype.
      return ent.kind.as<Type>()->is<Type::Subtype>() ? EntityClass::Subtype : EntityClass::Type;
    case AnyEntKind::Variant::Concurrent:
    case AnyEntKind::Variant::Sequential:
      return EntityClass::Label;
    case AnyEntKind::Variant::Object:
      switch (ent.kind.as<Object>()->object_class) {
        case ObjectClass::Signal:
          return EntityClass::Signal;
        case ObjectClass::Constant:
          return EntityClass::Constant;
        case ObjectClass::Variable:
        case ObjectClass::SharedVariable:
          return EntityClass::Variable;
      }
      return std::nullopt;
    case AnyEntKind::Variant::DeferredConstant:
      return EntityClass::Constant;
    case AnyEntKind::Variant::Group:
      return EntityClass::Group;
    case AnyEntKind::Variant::Design:
      switch (ent.kind.as<Design>()->variant()) {
        case Design::Variant::Entity:
          return EntityClass::Entity;
        case Design::Variant::Architecture:
          return EntityClass::Architecture;
        case Design::Variant::Configuration:
          return EntityClass::Configuration;
        case Design::Variant::Package:
          return EntityClass::Package;
        default:
          return std::nullopt;
      }
    // Kinds such as record elements, loop parameters, physical literals, libraries and views have
    // no class here; callers must handle the empty result.
    default:
      return std::nullopt;
  }
}

KindClass AnyEnt::kind_class() const {
  const AnyEnt* ent = this;
  // For a return inside an if inside a loop of a function, the walk goes from the if label to the
  // loop label to the function. A sequential label without a parent gives Other.
  while (ent->kind.is<AnyEntKind::Sequential>()) {
    if (!ent->parent) return KindClass{};
    ent = ent->parent;
  }
  // The walk stops at the first entity that is not a sequential label. A process, for example,
  // gives Other, even if something further out is a subprogram.
  if (!ent->kind.is<Overloaded>()) return KindClass{};
  std::optional<OverloadedEnt> ov = OverloadedEnt::from_any(*ent);
  if (!ov) internal_error("Alias of an overloaded entity must end in one");
  // The presence of a return type is what tells a function from a procedure.
  if (std::optional<TypeEnt> ret = ov->return_type()) return KindClass{KindClass::Kind::Function, ret};
  return KindClass{KindClass::Kind::Procedure, std::nullopt};
}

std::string AnyEnt::debug() const {
  // The parent is shown only as present or absent, and implicits and attributes only as counts.
  // The relation is printed in full, so its target's whole text is nested here.
  return fmt::format(
      "AnyEnt {{ id: {}, parent: {}, related: {}, implicits: {}, designator: {}, kind: {}, decl_pos: {}, "
      "src_span: {}, source: {}, attrs: {} }}",
      debug_string(id), parent ? "Some(..)" : "None", related().debug(), implicits.size(), designator.debug(),
      kind.describe(), decl_pos ? "Some(" + decl_pos->debug() + ")" : std::string("None"), src_span.debug(),
      source() ? "Some(" + source()->debug() + ")" : std::string("None"), attrs() ? attrs()->size() : 0);
}

std::vector<const AnyEnt*> unused_entities(const std::vector<const AnyEnt*>& declared, const EntityIdSet& referenced,
                                           const EntityIdSet& declared_by_owners,
                                           const std::function<bool(const AnyEnt&)>& can_be_unused) {
  std::vector<const AnyEnt*> unused;
  for (const AnyEnt* ent : declared) {
    if (referenced.contains(ent->id)) continue;
    // A completion is skipped when its declaration is among the owners. If a body with id 20 is
    // DeclaredBy id 10 and the owners hold 10, the body is left out though nothing references 20.
    // Only this one link is followed, and the kind test keeps a null entity from being read.
    if (ent->related().kind == Relation::Kind::DeclaredBy && declared_by_owners.contains(ent->related().entity->id)) {
      continue;
    }
    // The callback comes last, so it is asked only about entities that passed both set lookups. An
    // entity listed twice in `declared` is reported twice.
    if (can_be_unused(*ent)) unused.push_back(ent);
  }
  return unused;
}

}  // namespace zevrik

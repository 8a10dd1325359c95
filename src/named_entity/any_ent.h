/// @file any_ent.h
/// @brief The named entity: its fields, its twenty kinds, and how it is described in messages.
///
/// Including this header gives every entity kind with its payload, its typed views and the
/// regions and visibilities they hold.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ast/declarations.h"
#include "ast/designator.h"
#include "data/copy_box.h"
#include "data/diagnostic.h"
#include "data/entity_id.h"
#include "data/source.h"
#include "data/symbol.h"
#include "named_entity/design.h"
#include "named_entity/entity_id_set.h"
#include "named_entity/formal_region.h"
#include "named_entity/named_entities.h"
#include "named_entity/object.h"
#include "named_entity/ordered_map.h"
#include "named_entity/overloaded.h"
#include "named_entity/region.h"
#include "named_entity/types.h"
#include "named_entity/views.h"
#include "named_entity/visibility.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

/// The link of an entity to one other entity.
struct Relation {
  /// Variants, in the fixed order.
  enum class Kind : std::uint8_t {
    /// An implicit declaration of the given type or entity.
    ImplicitOf,
    /// Made by instantiating the given uninstantiated entity.
    InstanceOf,
    /// Completes the given entity: a secondary unit its primary unit, a body its declaration,
    /// a full type declaration its incomplete one, a full constant its deferred constant.
    DeclaredBy,
    DerivedFrom,
    None,
  };

  Kind kind = Kind::None;
  /// Null for None.
  const AnyEnt* entity = nullptr;

  static Relation none() { return Relation{}; }
  static Relation implicit_of(const AnyEnt& ent) { return Relation{Kind::ImplicitOf, &ent}; }
  static Relation instance_of(const AnyEnt& ent) { return Relation{Kind::InstanceOf, &ent}; }
  static Relation declared_by(const AnyEnt& ent) { return Relation{Kind::DeclaredBy, &ent}; }
  static Relation derived_from(const AnyEnt& ent) { return Relation{Kind::DerivedFrom, &ent}; }

  /// "None", or the variant name and the entity's debug form in parentheses.
  std::string debug() const;
};

/// A relation in one word: entities are aligned to 8 bytes, so the variant fits in the low
/// bits of the entity's address.
class PackedRelation {
 public:
  explicit PackedRelation(Relation relation)
      : bits_(reinterpret_cast<std::uintptr_t>(relation.entity) | static_cast<std::uintptr_t>(relation.kind)) {}

  Relation get() const {
    return Relation{static_cast<Relation::Kind>(bits_ & kKindMask), reinterpret_cast<const AnyEnt*>(bits_ & ~kKindMask)};
  }

 private:
  static constexpr std::uintptr_t kKindMask = 7;
  std::uintptr_t bits_;
};

/// The kind of a concurrent statement's label, in the fixed order.
enum class ConcurrentKind : std::uint8_t { Block, Process, Generate, Instance, Other };
/// "block", "process", "generate", "instance", "label".
std::string_view concurrent_kind_word(ConcurrentKind kind);

/// The kind of a sequential statement's label, in the fixed order.
enum class SequentialKind : std::uint8_t { Loop, If, Case, Other };
/// "loop statement", "if statement", "case statement", "label".
std::string_view sequential_kind_word(SequentialKind kind);

/// What an entity is, with the data that kind needs. Twenty variants in a fixed order.
struct AnyEntKind {
  struct ExternalAlias {
    ObjectClass object_class;
    TypeEnt type_mark;
  };
  struct ObjectAlias {
    ObjectEnt base_object;
    TypeEnt type_mark;
  };
  /// A file object with its subtype.
  struct File {
    TypeEnt subtype;
  };
  /// A file parameter with its file type.
  struct InterfaceFile {
    TypeEnt file_type;
  };
  /// A component with the region of its generics and ports.
  struct Component {
    Region region;
  };
  /// An attribute declaration with the attribute's type.
  struct Attribute {
    TypeEnt type;
  };
  struct ElementDeclaration {
    TypeEnt subtype;
  };
  /// A concurrent statement's label, with the declarations of a block or generate body.
  struct Concurrent {
    std::optional<Region> region;
    ConcurrentKind kind;
  };
  struct Sequential {
    SequentialKind kind;
  };
  /// A loop or generate parameter, with the base type of its range when known.
  struct LoopParameter {
    std::optional<TypeEnt> base_type;
  };
  struct PhysicalLiteral {
    TypeEnt type;
  };
  struct DeferredConstant {
    TypeEnt subtype;
  };
  struct Library {};
  /// A mode view with its subtype's type mark.
  struct View {
    TypeEnt subtype;
  };
  /// A group template with the classes of its entries. The entry written with <> (only
  /// the last may have one) stands for any number of constituents.
  struct GroupTemplate {
    std::vector<EntityClass> classes;
    std::optional<std::size_t> box;
  };
  /// A group: named constituents that carry attributes together.
  struct Group {};

  /// Variant numbers, in the fixed order.
  enum class Variant : std::uint8_t {
    ExternalAlias,
    ObjectAlias,
    File,
    InterfaceFile,
    Component,
    Attribute,
    Overloaded,
    Type,
    ElementDeclaration,
    Concurrent,
    Sequential,
    Object,
    LoopParameter,
    PhysicalLiteral,
    DeferredConstant,
    Library,
    Design,
    View,
    GroupTemplate,
    Group,
  };

  /// A payload kept on the heap, copied deeply with the kind.
  template <typename T>
  class Boxed {
   public:
    explicit Boxed(T payload) : payload_(std::make_unique<T>(std::move(payload))) {}
    Boxed(const Boxed& other) : payload_(std::make_unique<T>(*other.payload_)) {}
    Boxed& operator=(const Boxed& other) {
      if (this != &other) payload_ = std::make_unique<T>(*other.payload_);
      return *this;
    }
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(Boxed&&) noexcept = default;

    const T& get() const { return *payload_; }

   private:
    std::unique_ptr<T> payload_;
  };
  /// Payloads larger than an object's are boxed: the largest payload sets the size of every
  /// entity, and two thirds of all entities are objects. A fifth are subprograms, whose
  /// signature would make every entity half again as large; types, design units, labels
  /// with regions and group templates are few.
  template <typename T>
  static constexpr bool kBoxed = std::is_same_v<T, zevrik::Overloaded> || std::is_same_v<T, zevrik::Type> ||
                                 std::is_same_v<T, zevrik::Design> || std::is_same_v<T, Concurrent> ||
                                 std::is_same_v<T, GroupTemplate>;
  /// How a payload is stored.
  template <typename T>
  using Stored = std::conditional_t<kBoxed<T>, Boxed<T>, T>;

  std::variant<ExternalAlias, ObjectAlias, File, InterfaceFile, Component, Attribute, Stored<zevrik::Overloaded>,
               Stored<zevrik::Type>, ElementDeclaration, Stored<Concurrent>, Sequential, zevrik::Object,
               LoopParameter, PhysicalLiteral, DeferredConstant, Library, Stored<zevrik::Design>, View,
               Stored<GroupTemplate>, Group>
      value;

  template <typename T>
  requires(!std::is_same_v<std::decay_t<T>, AnyEntKind>) AnyEntKind(T payload) : value(store(std::move(payload))) {}

  Variant variant() const { return static_cast<Variant>(value.index()); }
  template <typename T>
  const T* as() const {
    if constexpr (std::is_same_v<Stored<T>, T>) {
      return std::get_if<T>(&value);
    } else {
      const Stored<T>* boxed = std::get_if<Stored<T>>(&value);
      return boxed ? &boxed->get() : nullptr;
    }
  }
  template <typename T>
  bool is() const {
    return std::holds_alternative<Stored<T>>(value);
  }
  /// Calls `f` with the payload, whatever its storage.
  template <typename F>
  decltype(auto) visit(F&& f) const {
    return std::visit(
        [&](const auto& stored) -> decltype(auto) {
          if constexpr (requires { stored.get(); }) {
            return f(stored.get());
          } else {
            return f(stored);
          }
        },
        value);
  }
  /// The kind word for messages ("signal", "record element", "function", "array type", ...).
  std::string describe() const;

 private:
  template <typename T>
  static Stored<T> store(T payload) {
    if constexpr (std::is_same_v<T, zevrik::Overloaded>) {
      trim_formals(payload);
      return Boxed<T>(std::move(payload));
    } else if constexpr (kBoxed<T>) {
      return Boxed<T>(std::move(payload));
    } else {
      return payload;
    }
  }
  /// Drops the room an interface list's growth left: the signature lives with its arena.
  static void trim_formals(zevrik::Overloaded& payload);
};

/// The attribute specification recorded for an entity: the attribute declaration and the
/// position of the specification's value.
struct AttributeSpec {
  AttributeEnt attribute;
  SrcPos value_pos;
};

/// The implicit declarations that come with an entity, in the order added, and the
/// attribute specifications of the entity; beside them, the entity's source file when that
/// is not the file of its declaring identifier. Only types and some aliases have implicit
/// declarations, few entities attributes, and only copies made by instantiation another
/// source, so all three share one word until the first: null, an owned other source
/// (tagged in the low bit), or the box of all three.
class ImplicitList {
 public:
  using Attributes = OrderedMap<Symbol, AttributeSpec>;

  ImplicitList() = default;
  ImplicitList(const ImplicitList& other);
  ImplicitList& operator=(const ImplicitList& other);
  ImplicitList(ImplicitList&& other) noexcept : bits_(std::exchange(other.bits_, kEmpty)) {}
  ImplicitList& operator=(ImplicitList&& other) noexcept {
    std::swap(bits_, other.bits_);
    return *this;
  }
  ~ImplicitList() { release(); }

  const AnyEnt* const* begin() const { return rare() ? rare()->implicits.data() : nullptr; }
  const AnyEnt* const* end() const { return rare() ? rare()->implicits.data() + rare()->implicits.size() : nullptr; }
  std::size_t size() const { return rare() ? rare()->implicits.size() : 0; }
  bool empty() const { return size() == 0; }
  const AnyEnt* operator[](std::size_t i) const { return begin()[i]; }
  void push_back(const AnyEnt* implicit) { ensure().implicits.push_back(implicit); }

  /// The attribute specifications; null before the first.
  const Attributes* attributes() const {
    const Rare* r = rare();
    return r && !r->attributes.empty() ? &r->attributes : nullptr;
  }
  Attributes& attributes() { return ensure().attributes; }

 private:
  friend class AnyEnt;

  /// Where the entity's source file is.
  enum class SourceFrom : std::uint8_t { DeclPos, None, Own };
  struct Rare {
    std::vector<const AnyEnt*> implicits;
    Attributes attributes;
    SourceFrom source_from = SourceFrom::DeclPos;
    std::optional<Source> source;
  };

  static constexpr std::uintptr_t kEmpty = 0;
  static constexpr std::uintptr_t kOwnSourceTag = 1;

  const Rare* rare() const {
    return (bits_ & kOwnSourceTag) == 0 ? reinterpret_cast<const Rare*>(bits_) : nullptr;
  }
  const Source* own_source() const {
    return (bits_ & kOwnSourceTag) != 0 ? reinterpret_cast<const Source*>(bits_ & ~kOwnSourceTag) : nullptr;
  }
  Rare& ensure();
  void release() noexcept;
  /// Notes the entity's source, given the position of its declaring identifier.
  void set_source(std::optional<Source> source, const OptionalSrcPos& decl_pos);
  std::optional<Source> source(const OptionalSrcPos& decl_pos) const;

  std::uintptr_t bits_ = kEmpty;
};

/// What a return statement leaves, asked of the entity that encloses it.
struct KindClass {
  enum class Kind : std::uint8_t { Other, Procedure, Function };
  Kind kind = Kind::Other;
  /// The return type of a function.
  std::optional<TypeEnt> return_type;
};

/// One named entity. Entities live in an arena and never move; they refer to each other by
/// plain references, valid while the arenas holding them live. Only the owning arena
/// changes an entity.
class AnyEnt {
 public:
  AnyEnt(EntityId id, const AnyEnt* parent, Relation related, Designator designator, AnyEntKind kind,
         std::optional<SrcPos> decl_pos, TokenSpan src_span, std::optional<Source> source)
      : id(id),
        parent(parent),
        related_(related),
        designator(std::move(designator)),
        kind(std::move(kind)),
        decl_pos(std::move(decl_pos)),
        src_span(src_span) {
    implicits.set_source(std::move(source), this->decl_pos);
  }
  AnyEnt(const AnyEnt&) = delete;
  AnyEnt& operator=(const AnyEnt&) = delete;
  AnyEnt(AnyEnt&&) = default;
  AnyEnt& operator=(AnyEnt&&) = default;

  EntityId id;
  /// The enclosing entity: a design unit's library, a declaration's declaring entity.
  const AnyEnt* parent;
  Relation related() const { return related_.get(); }

 private:
  PackedRelation related_;

 public:
  /// The implicit declarations that come with this entity, in the order added.
  ImplicitList implicits;
  Designator designator;
  AnyEntKind kind;
  /// The declaring identifier; none for libraries and entities made without a declaration.
  OptionalSrcPos decl_pos;
  /// The whole declaration's tokens within its unit.
  TokenSpan src_span;
  /// The source file of the declaration.
  std::optional<Source> source() const { return implicits.source(decl_pos); }
  /// Attribute specifications by attribute name; null when there are none.
  const ImplicitList::Attributes* attrs() const { return implicits.attributes(); }

  /// The end of the alias chain: object aliases, type aliases and aliases of overloaded
  /// entities are followed until an entity of another kind.
  const AnyEnt& unaliased() const {
    // Asked of nearly every entity a call or an operator meets, and most are no alias.
    switch (kind.variant()) {
      case AnyEntKind::Variant::ObjectAlias:
        return unaliased_chain();
      case AnyEntKind::Variant::Type:
        return kind.as<zevrik::Type>()->is<zevrik::Type::Alias>() ? unaliased_chain() : *this;
      case AnyEntKind::Variant::Overloaded:
        return kind.as<zevrik::Overloaded>()->is<zevrik::Overloaded::Alias>() ? unaliased_chain() : *this;
      default:
        return *this;
    }
  }
  /// The alias chain ends in an overloaded entity that is no alias.
  bool is_overloaded() const;
  /// Related ImplicitOf, or InstanceOf / DerivedFrom an implicit entity.
  bool is_implicit() const;
  /// Related DeclaredBy `other`.
  bool is_declared_by(const AnyEnt& other) const;
  /// A Type entity whose type is the declaration (not the body) of a protected type.
  bool is_protected_type_declaration() const;

  /// The text that names the entity in diagnostics: "signal 'x'", "process 'p1'", "process",
  /// "function f[INTEGER return BIT]", "integer type 'INTEGER'".
  std::string describe() const;
  /// Pushes a diagnostic at the declaration position; nothing when there is none.
  void error(DiagnosticHandler& diagnostics, std::string message, ErrorCode code) const;
  /// The attribute declaration specified for this entity under `name`.
  std::optional<AttributeEnt> get_attribute(const Symbol& name) const;
  /// The entity class for attribute specifications, through aliases.
  std::optional<EntityClass> entity_class() const;
  /// What a return statement enclosed by this entity leaves: walks out of sequential labels
  /// to the nearest other entity.
  KindClass kind_class() const;

  /// "AnyEnt { id: .., parent: .., related: .., implicits: .., designator: .., kind: .., ... }".
  std::string debug() const;

 private:
  friend class Arena;

  /// `unaliased` from an entity that is an alias.
  const AnyEnt& unaliased_chain() const;
  /// Records an attribute specification, or returns the duplicate-specification diagnostic.
  std::optional<Diagnostic> add_attribute(AttributeEnt attribute, SrcPos value_pos);
};

/// Debug form "EntityId { id: N }".
std::string debug_string(EntityId id);
/// Debug form "ArenaId(N)".
std::string debug_string(ArenaId id);
/// Debug form "LocalId(N)".
std::string debug_string(LocalId id);


/// The declared entities that nothing references, that are not DeclaredBy an entity of
/// `declared_by_owners`, and that pass `can_be_unused`; in the order of `declared`.
std::vector<const AnyEnt*> unused_entities(const std::vector<const AnyEnt*>& declared, const EntityIdSet& referenced,
                                           const EntityIdSet& declared_by_owners,
                                           const std::function<bool(const AnyEnt&)>& can_be_unused);

namespace detail {
/// The internal error "Must be a type".
[[noreturn]] void not_a_type();
/// The internal error "Must be object".
[[noreturn]] void not_an_object();
}  // namespace detail

inline EntityId ObjectEnt::id() const { return ent_->id; }

inline const Object& ObjectEnt::object() const {
  const Object* object = ent_->unaliased().kind.as<Object>();
  if (object == nullptr) [[unlikely]] detail::not_an_object();
  return *object;
}

inline TypeEnt ObjectEnt::type_mark() const { return object().subtype(); }

inline EntityId OverloadedEnt::id() const { return ent_->id; }

inline const Signature& OverloadedEnt::signature() const {
  // Every trial of every candidate asks for it: the common forms without a visit.
  if (const auto* ov = ent_->kind.as<Overloaded>()) {
    if (const auto* decl = ov->as<Overloaded::SubprogramDecl>()) return decl->signature;
    if (const auto* body = ov->as<Overloaded::Subprogram>()) return body->signature;
  }
  return signature_slow();
}

inline EntityId TypeEnt::id() const { return ent_->id; }

inline const Type& TypeEnt::kind() const {
  const Type* type = ent_->kind.as<Type>();
  if (type == nullptr) [[unlikely]] detail::not_a_type();
  return *type;
}

inline TypeEnt TypeEnt::base_type() const {
  // A subtype or alias keeps its base, and most other types are their own; only the rare
  // rest walks.
  const Type& type = kind();
  switch (type.variant()) {
    case Type::Variant::Subtype:
      if (const AnyEnt* base = std::get_if<Type::Subtype>(&type.value)->base) return TypeEnt(base);
      break;
    case Type::Variant::Alias:
      if (const AnyEnt* base = std::get_if<Type::Alias>(&type.value)->base) return TypeEnt(base);
      break;
    case Type::Variant::Protected:
      break;
    default:
      return *this;
  }
  return base_type_walk();
}

}  // namespace zevrik

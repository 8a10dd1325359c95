/// @file any_design_unit.h
/// @brief The roots of the syntax tree: the seven kinds of design unit.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "ast/configuration.h"
#include "ast/context_clause.h"
#include "ast/declarations.h"
#include "ast/statements.h"
#include "data/unit_id.h"
#include "data/unit_kind.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

/// entity e is [generics] [ports] declarations [begin statements] end [entity] [e];
struct EntityDeclaration {
  ContextClause context_clause;
  WithDecl<Ident> ident;
  std::optional<InterfaceList> generic_clause;
  std::optional<InterfaceList> port_clause;
  DeclarativePart declarations;
  /// Present when the entity has a statement part.
  std::optional<TokenId> begin_token;
  ConcurrentStatements statements;
  TokenId end_token = 0;
  std::optional<TokenId> end_ident_pos;
  /// From entity to the semicolon (or the last token consumed).
  TokenSpan span;
};

/// architecture a of e is declarations begin statements end [architecture] [a];
struct ArchitectureBody {
  ContextClause context_clause;
  WithDecl<Ident> ident;
  /// The entity after of, resolved to the entity's unit.
  WithRef<Ident> entity_name;
  DeclarativePart declarations;
  TokenId begin_token = 0;
  ConcurrentStatements statements;
  TokenId end_token = 0;
  std::optional<TokenId> end_ident_pos;
  TokenSpan span;
};

// PackageDeclaration and PackageBody live with the declarations: they also stand inside
// declarative parts.

/// context c is items end [context] [c]; it has no context clause of its own.
struct ContextDeclaration {
  WithDecl<Ident> ident;
  /// The context clause the declaration defines.
  ContextClause items;
  TokenId end_token = 0;
  std::optional<TokenId> end_ident_pos;
  TokenSpan span;
};

/// configuration c of e is declarations [vunit bindings] block_configuration end ...;
struct ConfigurationDeclaration {
  ContextClause context_clause;
  WithDecl<Ident> ident;
  /// The entity after of.
  WithTokenSpan<Name> entity_name;
  /// The use clauses of its declarative part, each stored as a use-clause declaration.
  DeclarativePart declarations;
  std::vector<VUnitBindingIndication> vunit_bind_inds;
  BlockConfiguration block_config;
  TokenId end_token = 0;
  std::optional<TokenId> end_ident_pos;
  TokenSpan span;
};

/// A primary unit. Variants in order: Entity, Configuration, Package, PackageInstance, Context.
struct AnyPrimaryUnit {
  std::variant<EntityDeclaration, ConfigurationDeclaration, PackageDeclaration, PackageInstantiation,
               ContextDeclaration>
      value;

  AnyPrimaryUnit() = default;
  AnyPrimaryUnit(EntityDeclaration u) : value(std::move(u)) {}
  AnyPrimaryUnit(ConfigurationDeclaration u) : value(std::move(u)) {}
  AnyPrimaryUnit(PackageDeclaration u) : value(std::move(u)) {}
  AnyPrimaryUnit(PackageInstantiation u) : value(std::move(u)) {}
  AnyPrimaryUnit(ContextDeclaration u) : value(std::move(u)) {}

  PrimaryKind kind() const { return static_cast<PrimaryKind>(value.index()); }
};

/// A secondary unit. Variants in order: Architecture, PackageBody.
struct AnySecondaryUnit {
  std::variant<ArchitectureBody, PackageBody> value;

  AnySecondaryUnit() = default;
  AnySecondaryUnit(ArchitectureBody u) : value(std::move(u)) {}
  AnySecondaryUnit(PackageBody u) : value(std::move(u)) {}

  SecondaryKind kind() const { return static_cast<SecondaryKind>(value.index()); }
};

/// A parsed design unit: Primary or Secondary, in this order.
struct AnyDesignUnit {
  std::variant<AnyPrimaryUnit, AnySecondaryUnit> value;

  AnyDesignUnit() = default;
  AnyDesignUnit(AnyPrimaryUnit u) : value(std::move(u)) {}
  AnyDesignUnit(AnySecondaryUnit u) : value(std::move(u)) {}
  AnyDesignUnit(EntityDeclaration u) : value(AnyPrimaryUnit(std::move(u))) {}
  AnyDesignUnit(ConfigurationDeclaration u) : value(AnyPrimaryUnit(std::move(u))) {}
  AnyDesignUnit(PackageDeclaration u) : value(AnyPrimaryUnit(std::move(u))) {}
  AnyDesignUnit(PackageInstantiation u) : value(AnyPrimaryUnit(std::move(u))) {}
  AnyDesignUnit(ContextDeclaration u) : value(AnyPrimaryUnit(std::move(u))) {}
  AnyDesignUnit(ArchitectureBody u) : value(AnySecondaryUnit(std::move(u))) {}
  AnyDesignUnit(PackageBody u) : value(AnySecondaryUnit(std::move(u))) {}

  bool is_primary() const { return value.index() == 0; }
  const AnyPrimaryUnit* as_primary() const { return std::get_if<AnyPrimaryUnit>(&value); }
  AnyPrimaryUnit* as_primary() { return std::get_if<AnyPrimaryUnit>(&value); }
  const AnySecondaryUnit* as_secondary() const { return std::get_if<AnySecondaryUnit>(&value); }
  AnySecondaryUnit* as_secondary() { return std::get_if<AnySecondaryUnit>(&value); }

  /// The unit's kind without its contents.
  AnyKind kind() const;
  /// The unit's name with its token and declaration slot.
  const WithDecl<Ident>& ident() const;
  WithDecl<Ident>& ident();
  /// The context clause written before the unit; null for a context declaration.
  const ContextClause* context_clause() const;
  ContextClause* context_clause();
  /// The unit's own span, from its first keyword (after the context clause) to its end.
  TokenSpan span() const;
};

/// The text that names a unit in messages: "{kind} '{name}'" for a primary unit, "package
/// body '{name}'", and "architecture '{name}'" or, with the entity's name,
/// "architecture '{name}' of '{entity}'". A primary kind given with a primary name is an
/// internal error.
std::string describe_design_unit(const AnyKind& kind, const Symbol& name, const Symbol* primary_name = nullptr);

/// The same for a unit identified across the design root: a secondary key brings the
/// primary unit's name.
std::string describe_design_unit(const UnitId& id);

}  // namespace zevrik

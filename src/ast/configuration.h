/// @file configuration.h
/// @brief Records of configurations: component specifications, bindings, block and component configurations.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "ast/context_clause.h"
#include "ast/expression.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

/// The instances a component specification names: labels, others or all, in this order.
struct InstantiationList {
  struct Others {};
  struct All {};
  std::variant<std::vector<Ident>, Others, All> value;

  InstantiationList() = default;
  InstantiationList(std::vector<Ident> labels) : value(std::move(labels)) {}
  InstantiationList(Others o) : value(o) {}
  InstantiationList(All a) : value(a) {}

  /// The labels of a label list, else null.
  const std::vector<Ident>* labels() const { return std::get_if<std::vector<Ident>>(&value); }
};

/// for labels : component_name (the span runs from for to the component name).
struct ComponentSpecification {
  InstantiationList instantiation_list;
  TokenId colon_token = 0;
  WithTokenSpan<Name> component_name;
  TokenSpan span;
};

/// use entity e(arch), use configuration c, use open: Entity, Configuration or Open.
struct EntityAspect {
  struct Entity {
    WithTokenSpan<Name> name;
    std::optional<Ident> architecture;
  };
  struct Configuration {
    WithTokenSpan<Name> name;
  };
  struct Open {};
  std::variant<Entity, Configuration, Open> value;

  EntityAspect() = default;
  EntityAspect(Entity e) : value(std::move(e)) {}
  EntityAspect(Configuration c) : value(std::move(c)) {}
  EntityAspect(Open o) : value(o) {}
};

/// [use entity_aspect] [generic map] [port map] ; spanning from use (or the first map) to
/// the semicolon.
struct BindingIndication {
  std::optional<EntityAspect> entity_aspect;
  std::optional<MapAspect> generic_map;
  std::optional<MapAspect> port_map;
  TokenSpan span;
};

/// use vunit a, b; (from use to the semicolon).
struct VUnitBindingIndication {
  std::vector<WithTokenSpan<Name>> vunit_list;
  TokenSpan span;
};

struct ConfigurationItem;

/// for block_spec items end for; (from for to the semicolon after end for).
struct BlockConfiguration {
  /// The architecture, block or generate label, an index in parentheses written as a name.
  WithTokenSpan<Name> block_spec;
  /// Always empty: a use clause is not accepted inside a block configuration.
  std::vector<WithTokenSpan<UseClause>> use_clauses;
  std::vector<ConfigurationItem> items;
  TokenSpan span;
};

/// for spec [binding] [vunit bindings] [block configuration] end for; (from for to the
/// semicolon after end for).
struct ComponentConfiguration {
  ComponentSpecification spec;
  std::optional<BindingIndication> bind_ind;
  std::vector<VUnitBindingIndication> vunit_bind_inds;
  std::optional<BlockConfiguration> block_config;
  TokenSpan span;
};

/// An item of a block configuration: Block or Component, in this order.
struct ConfigurationItem {
  std::variant<BlockConfiguration, ComponentConfiguration> value;

  ConfigurationItem() = default;
  ConfigurationItem(BlockConfiguration b) : value(std::move(b)) {}
  ConfigurationItem(ComponentConfiguration c) : value(std::move(c)) {}
};

}  // namespace zevrik

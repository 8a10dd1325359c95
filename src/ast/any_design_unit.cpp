/// @file any_design_unit.cpp
/// @brief Kind, name and context-clause access of design units, and their descriptions.
#include "ast/any_design_unit.h"

#include "data/internal_error.h"

namespace zevrik {

// Each accessor unwraps two variants, first primary or secondary, then the concrete unit, and
// reads a field that the node types share by name. As as_primary() is null for a secondary unit,
// the code after each early return can take the secondary alternative directly. The descriptions
// need no tree: they work from a kind and symbols, which a UnitId also supplies.
AnyKind AnyDesignUnit::kind() const {
  if (const AnyPrimaryUnit* primary = as_primary()) return AnyKind(primary->kind());
  return AnyKind(std::get<AnySecondaryUnit>(value).kind());
}

// The cast lets both overloads share one lookup; the non-const one only selects a reference and
// writes nothing, so a const unit stays unchanged.
const WithDecl<Ident>& AnyDesignUnit::ident() const { return const_cast<AnyDesignUnit*>(this)->ident(); }

WithDecl<Ident>& AnyDesignUnit::ident() {
  if (AnyPrimaryUnit* primary = as_primary()) {
    // Without the spelled-out return type the lambda would return a copy, which cannot bind to the
    // reference returned here.
    return std::visit([](auto& unit) -> WithDecl<Ident>& { return unit.ident; }, primary->value);
  }
  return std::visit([](auto& unit) -> WithDecl<Ident>& { return unit.ident; }, std::get<AnySecondaryUnit>(value).value);
}

const ContextClause* AnyDesignUnit::context_clause() const {
  return const_cast<AnyDesignUnit*>(this)->context_clause();
}

ContextClause* AnyDesignUnit::context_clause() {
  if (AnyPrimaryUnit* primary = as_primary()) {
    return std::visit(
        [](auto& unit) -> ContextClause* {
          // ContextDeclaration has no context_clause member, so the other branch must be discarded
          // at compile time; its items are what it defines, not a clause before it.
          if constexpr (std::is_same_v<std::decay_t<decltype(unit)>, ContextDeclaration>) {
            return nullptr;
          } else {
            return &unit.context_clause;
          }
        },
        primary->value);
  }
  return std::visit([](auto& unit) -> ContextClause* { return &unit.context_clause; },
                    std::get<AnySecondaryUnit>(value).value);
}

TokenSpan AnyDesignUnit::span() const {
  if (const AnyPrimaryUnit* primary = as_primary()) {
    return std::visit([](const auto& unit) { return unit.span; }, primary->value);
  }
  return std::visit([](const auto& unit) { return unit.span; }, std::get<AnySecondaryUnit>(value).value);
}

namespace {

std::string_view primary_kind_word(PrimaryKind kind) {
  switch (kind) {
    case PrimaryKind::Entity: return "entity";
    case PrimaryKind::Configuration: return "configuration";
    case PrimaryKind::Package: return "package";
    case PrimaryKind::PackageInstance: return "package instance";
    case PrimaryKind::Context: return "context";
  }
  internal_error("unknown primary unit kind");
}

}  // namespace

std::string describe_design_unit(const AnyKind& kind, const Symbol& name, const Symbol* primary_name) {
  if (const auto* primary = std::get_if<PrimaryKind>(&kind)) {
    check(primary_name == nullptr, "a primary unit described with a primary unit's name");
    return std::string(primary_kind_word(*primary)) + " '" + name.to_string() + "'";
  }
  switch (std::get<SecondaryKind>(kind)) {
    // A package body bears its package's name, so primary_name would only repeat it and is
    // ignored.
    case SecondaryKind::PackageBody: return "package body '" + name.to_string() + "'";
    case SecondaryKind::Architecture:
      if (primary_name != nullptr) {
        return "architecture '" + name.to_string() + "' of '" + primary_name->to_string() + "'";
      }
      return "architecture '" + name.to_string() + "'";
  }
  internal_error("unknown secondary unit kind");
}

std::string describe_design_unit(const UnitId& id) {
  // Primary e with secondary a of kind Architecture gives "architecture 'a' of 'e'"; without a
  // secondary name the pointer stays null, as the check for primary kinds demands.
  if (const Symbol* secondary = id.key.secondary_name()) {
    return describe_design_unit(id.kind, *secondary, &id.key.primary_name());
  }
  return describe_design_unit(id.kind, id.key.primary_name());
}

}  // namespace zevrik

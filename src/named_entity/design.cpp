/// @file design.cpp
/// @brief Design-unit kinds and selection from packages.
#include "named_entity/design.h"

#include "data/internal_error.h"
#include "named_entity/any_ent.h"
#include "named_entity/entity_diagnostics.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

// Names design units for messages and resolves selected names whose prefix is a design unit. A
// DesignEnt is a handle on an entity whose kind from_any has checked; design() checks it again on
// each read. selected() picks a region by unit kind and looks the suffix up there. Bad user input
// comes back as a diagnostic, while a wrong entity kind is an internal error.
std::string_view Design::describe() const {
  switch (variant()) {
    case Variant::Entity:
      return "entity";
    case Variant::Architecture:
      return "architecture";
    case Variant::Configuration:
      return "configuration";
    case Variant::Package:
      return "package";
    case Variant::PackageBody:
      return "package body";
    case Variant::UninstPackage:
      return "uninstantiated package";
    case Variant::PackageInstance:
    case Variant::InterfacePackage:
      return "package instance";
    case Variant::Context:
      return "context";
  }
  return "entity";
}

DesignEnt DesignEnt::from_any(const AnyEnt& ent) {
  if (!ent.kind.is<Design>()) internal_error("Must be a design");
  return DesignEnt(&ent);
}

EntityId DesignEnt::id() const { return ent_->id; }

const Design& DesignEnt::design() const {
  const Design* design = ent_->kind.as<Design>();
  if (!design) internal_error("Must be a design");
  return *design;
}

Result<NamedEntities, Diagnostic> DesignEnt::selected(const TokenAccess& tokens, TokenSpan prefix_span,
                                                      const WithToken<Designator>& suffix) const {
  const Design& unit = design();
  const Region* region = nullptr;
  // Architectures, package bodies, contexts and uninstantiated packages have regions too, yet they
  // fall to the last branch and are refused as prefixes.
  if (const auto* package = unit.as<Design::Package>()) {
    region = &package->region;
  } else if (const auto* instance = unit.as<Design::PackageInstance>()) {
    region = &instance->region;
  } else if (const auto* formal = unit.as<Design::InterfacePackage>()) {
    region = &formal->region;
  } else {
    return make_err(invalid_selected_prefix(*ent_, tokens.get_span(prefix_span)));
  }
  // A miss is reported at the suffix token, whereas a refused prefix is reported over the prefix
  // span.
  if (const NamedEntities* found = region->lookup_immediate(suffix.item)) return *found;
  return make_err(no_declaration_within(*ent_, tokens.get_pos(suffix.token), suffix.item));
}

}  // namespace zevrik

/// @file entity_diagnostics.cpp
/// @brief Texts of the selection and lookup diagnostics about entities.
#include "named_entity/entity_diagnostics.h"

#include "data/latin_1.h"
#include "named_entity/any_ent.h"

namespace zevrik {

Diagnostic invalid_selected_prefix(const AnyEnt& prefix, const SrcPos& pos) {
  return Diagnostic(pos, capitalize(prefix.describe()) + " may not be the prefix of a selected name",
                    ErrorCode::MismatchedKinds);
}

Diagnostic no_declaration_within(const AnyEnt& prefix, const SrcPos& pos, const Designator& designator) {
  return Diagnostic(pos, "No declaration of '" + designator.to_string() + "' within " + prefix.describe(),
                    ErrorCode::Unresolved);
}

}  // namespace zevrik

/// @file entity_diagnostics.h
/// @brief Diagnostics about selecting from and looking up in named entities.
#pragma once

#include "ast/designator.h"
#include "data/diagnostic.h"
#include "data/source.h"

namespace zevrik {

class AnyEnt;

/// "{Description} may not be the prefix of a selected name" (code MismatchedKinds).
Diagnostic invalid_selected_prefix(const AnyEnt& prefix, const SrcPos& pos);

/// "No declaration of '{designator}' within {description}" (code Unresolved).
Diagnostic no_declaration_within(const AnyEnt& prefix, const SrcPos& pos, const Designator& designator);

}  // namespace zevrik

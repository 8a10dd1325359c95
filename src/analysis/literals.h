/// @file literals.h
/// @brief Literals: numbers, physical literals, characters, strings, bit strings and null,
/// against the type they must have.
#pragma once

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "data/result.h"
#include "named_entity/views.h"

namespace zevrik {

/// The physical type of a unit name (its reference is set), or the diagnostic, not pushed,
/// of a name that is no physical unit.
Result<TypeEnt, Diagnostic> physical_unit_type(AnalyzeContext& ctx, Scope& scope, WithRef<Ident>& unit);

}  // namespace zevrik

/// @file type_marks.h
/// @brief Names that must denote a type.
#pragma once

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "named_entity/views.h"

namespace zevrik {

/// The type a type mark denotes; "Expected type, got ..." for anything else.
ExprResult<TypeEnt> resolve_type_mark(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Name& name,
                                      DiagnosticHandler& diagnostics);

}  // namespace zevrik

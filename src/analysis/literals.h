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

/// `physical_unit_type` with its diagnostic pushed; a unit that a declaration not analysed
/// yet may declare is not reported.
ExprResult<TypeEnt> analyze_physical_unit(AnalyzeContext& ctx, Scope& scope, WithRef<Ident>& unit,
                                          DiagnosticHandler& diagnostics);

/// Checks a literal against the type it must have; every problem is pushed.
StepResult analyze_literal_with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target, TokenSpan span,
                                       Literal& literal, DiagnosticHandler& diagnostics);

/// Checks the characters of a string (or of an expanded bit string) against `base`, the
/// base type of `target`; at most one diagnostic.
void analyze_string_literal(AnalyzeContext& ctx, TokenSpan span, const Latin1String& bytes, TypeEnt base,
                            TypeEnt target, DiagnosticHandler& diagnostics);

/// Checks each character of `bytes` against `element`; at most one diagnostic.
void check_string_characters(AnalyzeContext& ctx, TokenSpan span, const Latin1String& bytes, TypeEnt element,
                             DiagnosticHandler& diagnostics);

/// A string or bit-string literal standing for the one-dimensional sub-aggregate of the last
/// dimension: checked when `element` is a character type. False, with nothing pushed, when
/// the literal cannot stand there.
bool analyze_string_sub_aggregate(AnalyzeContext& ctx, TokenSpan span, const Literal& literal, TypeEnt element,
                                  DiagnosticHandler& diagnostics);

}  // namespace zevrik

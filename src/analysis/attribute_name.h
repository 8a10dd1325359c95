/// @file attribute_name.h
/// @brief Attribute names: the predefined attributes with their prefix, argument and result rules, the
/// implicit signals of signal attributes, and user-defined attributes read from the attribute specifications
/// recorded on the prefix's entity.
#pragma once

#include <optional>
#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/resolved_name.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "data/diagnostic.h"
#include "named_entity/views.h"
#include "syntax/tokens/attribute_designator.h"

namespace zevrik {

/// What `prefix'attribute(argument)` denotes, the prefix resolved already. `span` covers the whole name,
/// `prefix_span` the prefix; `argument` is null when none is written. A user attribute's reference slot
/// receives the attribute declaration it resolves to.
ExprResult<ResolvedName> resolve_attribute_name(AnalyzeContext& ctx, TokenSpan span, TokenSpan prefix_span,
                                                Scope& scope, const ResolvedName& prefix,
                                                WithToken<AttributeDesignator>& attribute,
                                                WithTokenSpan<Expression>* argument, DiagnosticHandler& diagnostics);

/// The type a prefix gives to an attribute: an unambiguous value's type, an object's subtype, a type itself.
/// Any other prefix is reported at `prefix_span` as unfit for the attribute. An ambiguous value fails without a
/// word: its ambiguity is its name's problem.
ExprResult<TypeEnt> attribute_prefix_type(AnalyzeContext& ctx, TokenSpan prefix_span, const ResolvedName& prefix,
                                          const AttributeDesignator& attribute, DiagnosticHandler& diagnostics);

/// The index subtype of the dimension that `argument` (an integer literal from 1; the first dimension when
/// null) chooses among `indexes`. A wrong argument is reported; an array without that dimension's index subtype
/// fails without a word.
ExprResult<TypeEnt> attribute_dimension(AnalyzeContext& ctx, const std::vector<std::optional<TypeEnt>>& indexes,
                                        const WithTokenSpan<Expression>* argument, DiagnosticHandler& diagnostics);

/// "{prefix} cannot be the the prefix of '{attribute} attribute" (CannotBePrefixed); the doubled word is the
/// message's established text.
Diagnostic cannot_be_attribute_prefix(const SrcPos& pos, const ResolvedName& prefix,
                                      const AttributeDesignator& attribute);

}  // namespace zevrik

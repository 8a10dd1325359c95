/// @file indexed.h
/// @brief Suffixes applied to the type of an object or value: record elements and protected
/// methods, .all, slices and index lists; type conversions; the index-count message.
#pragma once

#include <cstddef>
#include <optional>
#include <variant>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "data/diagnostic.h"
#include "named_entity/named_entities.h"
#include "named_entity/views.h"

namespace zevrik {

/// What a suffix picks out of a type.
struct SuffixOutcome {
  /// The methods of a protected type that a selection names.
  struct Methods {
    Designator designator;
    SrcPos pos;
    OverloadedName names;
  };
  /// The suffix does not apply to the type.
  struct NotApplicable {};

  std::variant<TypeEnt, Methods, NotApplicable> value;
};

/// Whether an actual of an index list (or a choice) is a discrete range, and of which type
/// when that is known.
struct DiscreteRangeTest {
  bool is_range = false;
  std::optional<TypeEnt> type;
};
ExprResult<DiscreteRangeTest> actual_as_discrete_range(AnalyzeContext& ctx, Scope& scope, TokenSpan span,
                                                      Expression& actual, DiagnosticHandler& diagnostics);

/// Applies the suffix of `name` (a selected, .all, slice or call-or-index name) to `type`,
/// the type of its prefix.
ExprResult<SuffixOutcome> resolve_suffix_on_type(AnalyzeContext& ctx, Scope& scope, TokenSpan prefix_span,
                                                 TokenSpan span, TypeEnt type, Name& name,
                                                 DiagnosticHandler& diagnostics);

/// Tests the operand of a conversion to `target`: one type, closely related to the target.
StepResult check_type_conversion(AnalyzeContext& ctx, Scope& scope, TypeEnt target, TokenSpan span, Expression& operand,
                                 DiagnosticHandler& diagnostics);

/// "Number of indexes does not match array dimension", with a note at the array type that
/// says how many dimensions it has and how many indexes were written.
Diagnostic dimension_mismatch(const SrcPos& pos, TypeEnt array, std::size_t indexes, std::size_t dimensions);

}  // namespace zevrik

/// @file operators.h
/// @brief Operator expressions: the visible functions of an operator symbol, the choice among
/// them by operand types and target, and the type of an operator expression. Left-deep
/// chains (a + b + c + ...) are walked iteratively, so their length costs no stack.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/expression.h"
#include "analysis/overload.h"
#include "analysis/scope.h"
#include "analysis/shared_answers.h"
#include "ast/expression.h"

namespace zevrik {

/// The operator functions of the sets one analysis has looked up, by the set's identity and
/// arity: taken from the shared answers, or kept here for a set of this unit's own. An entry
/// of its own holds a copy of its set, which keeps the set's map unchanged (and its identity
/// unused by any other) while the entry lives.
struct OperatorCandidateCache {
  struct Entry {
    std::optional<OverloadedName> held;
    std::array<std::optional<OperatorFunctions>, 3> own;
    std::array<const OperatorFunctions*, 3> by_arity{};
  };
  std::unordered_map<const void*, Entry> entries;
};

/// The visible functions of `op` with `arity` formals, in the overload set's order; valid
/// while the context lives.
ExprResult<const OperatorFunctions*> lookup_operator(AnalyzeContext& ctx, DiagnosticHandler& diagnostics,
                                                    Scope& scope, TokenId token, Operator op, std::size_t arity);

/// Chooses among `candidates` by the operand types (typed here) and the target; a unique
/// choice is written into the operator's reference, and its operands are analysed against
/// its formals.
ExprResult<OverloadResolution> resolve_operator(AnalyzeContext& ctx, Scope& scope, std::optional<TypeEnt> target,
                                                OperatorRef& op, const OperatorFunctions& candidates,
                                                std::span<WithTokenSpan<Expression>* const> operands,
                                                DiagnosticHandler& diagnostics);

/// The type of a binary or unary operator expression without a target.
ExprResult<ExpressionType> analyze_operator_expression(AnalyzeContext& ctx, Scope& scope, Expression& expression,
                                                       DiagnosticHandler& diagnostics);

/// A binary or unary operator expression against the type its context expects: a result
/// that does not fit is a mismatch, operators the target leaves several of are ambiguous.
StepResult analyze_operator_with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target, TokenSpan span,
                                        Expression& expression, DiagnosticHandler& diagnostics);

/// "ambiguous use of {operator}" with "might be ..." notes (AmbiguousCall).
Diagnostic ambiguous_use(const SrcPos& pos, Operator op, std::vector<OverloadedEnt> candidates);

}  // namespace zevrik

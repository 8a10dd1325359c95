/// @file condition.cpp
/// @brief Conditions and their implicit conversion to BOOLEAN.
#include "analysis/condition.h"

#include <fmt/format.h>

#include <algorithm>

#include "analysis/expression.h"
#include "analysis/standard.h"
#include "data/latin_1.h"
#include "named_entity/named_entities.h"
#include "named_entity/overloaded.h"

namespace zevrik {

namespace {

// One note per type, at its declaration, in the order of the declarations.
void add_implicit_conversion_hints(Diagnostic& diagnostic, std::string_view prefix, const TypeSet& types) {
  // A vector is built because the set cannot be sorted in place. The stable sort leaves types that
  // compare equal on position in the order the set gave them.
  std::vector<TypeEnt> sorted(types.begin(), types.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](TypeEnt a, TypeEnt b) { return declared_before(a->decl_pos, b->decl_pos); });
  for (TypeEnt type : sorted)
    diagnostic.opt_related(type->decl_pos, fmt::format("{} {}", prefix, type.ent().describe()));
}

}  // namespace

TypeSet implicit_conversion_types(Scope& scope) {
  TypeSet types;
  auto found = scope.lookup(Designator::operator_symbol(Operator::QueQue));
  if (!found.ok()) return types;
  const OverloadedName* set = found.value().as_overloaded();
  if (set == nullptr) return types;
  for (const auto& [key, member] : *set) {
    const FormalRegion& formals = member.signature().formals;
    // The guard must stay in front of formals[0]: a signature without formals has no first formal
    // to read and adds no type.
    if (!formals.empty()) types.insert(formal_base_type(formals[0]));
  }
  return types;
}

StepResult analyze_condition(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Expression>& condition,
                             DiagnosticHandler& diagnostics) {
  ExprResult<ExpressionType> type = expression_type(ctx, scope, condition.span, condition.item, diagnostics);
  if (!type.ok()) {
    // Only a fatal error ends the analysis. Any other failure counts as a finished step, and no
    // further diagnostic is added for it here.
    if (type.error().is_fatal()) return make_err(type.error().circular());
    return step_ok();
  }
  const TypeEnt boolean = standard_type_boolean(ctx);
  const TypeEnt boolean_base = boolean.base_type();
  // The position is only wanted for a diagnostic, and most conditions are boolean.
  const auto pos = [&] { return ctx.pos(condition.span); };
  if (const TypeEnt* unambiguous = type.value().as_unambiguous()) {
    const TypeEnt base = unambiguous->base_type();
    // Base types are compared, so a subtype of BOOLEAN passes as well. A type that is not analysed
    // is accepted, since nothing can be said about its conversions.
    if (base == boolean_base || is_unanalysed_type(base)) return step_ok();
    if (implicit_conversion_types(scope).contains(base)) return step_ok();
    diagnostics.push(Diagnostic(pos(),
                                fmt::format("{} cannot be implicitly converted to {}. Operator ?? is not defined for "
                                            "this type.",
                                            capitalize(unambiguous->describe()), boolean.describe()),
                                ErrorCode::NoImplicitConversion));
    return step_ok();
  }
  const TypeSet* candidates = type.value().as_ambiguous();
  if (candidates == nullptr) {
    return analyze_expression_with_target(ctx, scope, boolean, condition.span, condition.item, diagnostics);
  }
  if (candidates->contains(boolean_base)) {
    return analyze_expression_with_target(ctx, scope, boolean, condition.span, condition.item, diagnostics);
  }
  const TypeSet convertible = implicit_conversion_types(scope);
  TypeSet common;
  for (TypeEnt candidate : *candidates) {
    if (convertible.contains(candidate)) common.insert(candidate);
  }
  if (common.size() == 1) {
    return analyze_expression_with_target(ctx, scope, *common.begin(), condition.span, condition.item, diagnostics);
  }
  if (common.size() >= 2) {
    Diagnostic diagnostic(pos(), "Ambiguous use of implicit boolean conversion ??", ErrorCode::AmbiguousCall);
    add_implicit_conversion_hints(diagnostic, "Could be", common);
    diagnostics.push(std::move(diagnostic));
    return step_ok();
  }
  Diagnostic diagnostic(pos(), fmt::format("Cannot disambiguate expression to {}", boolean.describe()),
                        ErrorCode::AmbiguousExpression);
  // No candidate is convertible at this point, so each of them gets a hint.
  add_implicit_conversion_hints(diagnostic, "Implicit boolean conversion operator ?? is not defined for", *candidates);
  diagnostics.push(std::move(diagnostic));
  return step_ok();
}

}  // namespace zevrik

/// @file subtype_indication.cpp
/// @brief Subtype indications: the type mark with its resolution and constraint.
#include "analysis/subtype_indication.h"

#include "analysis/type_marks.h"

namespace zevrik {

ExprResult<TypeEnt> analyze_subtype_indication(AnalyzeContext& ctx, Scope& scope, SubtypeIndication& subtype,
                                               DiagnosticHandler& diagnostics) {
  ExprResult<TypeEnt> type =
      resolve_type_mark(ctx, scope, subtype.type_mark.span, subtype.type_mark.item, diagnostics);
  if (!type.ok()) return type;
  if (subtype.constraint) {
    StepResult constrained =
        analyze_constraint(ctx, scope, ctx.pos(subtype.type_mark.span), type.value(), *subtype.constraint, diagnostics);
    if (!constrained.ok()) return make_err(AnalysisError::fatal(std::move(constrained).error()));
  }
  return type;
}

// Constraints are not checked yet: every constraint is accepted silently.
StepResult analyze_constraint(AnalyzeContext& /*ctx*/, Scope& /*scope*/, const SrcPos& /*pos*/, TypeEnt /*type*/,
                              WithTokenSpan<SubtypeConstraint>& /*constraint*/, DiagnosticHandler& /*diagnostics*/) {
  return step_ok();
}

}  // namespace zevrik

/// @file assignment.cpp
/// @brief Assignment targets, values and waveforms.
#include "analysis/assignment.h"

#include <fmt/format.h>

#include "analysis/aggregate.h"
#include "analysis/condition.h"
#include "analysis/expression.h"
#include "analysis/sequential.h"
#include "analysis/standard.h"
#include "analysis/type_marks.h"

namespace zevrik {

namespace {

// Checks an assignment in two stages. check_target resolves the target, reports one that this kind
// of assignment may not write, and yields its type and whether it may be a guarded signal.
// right_hand_side_for_target then walks the simple, conditional or selected form and hands each
// value through item_for_target to expression_for_target, which checks it against the target's
// type or, without one, analyses it on its own. A target that fails without a cycle does not stop
// the second stage; a circular dependency ends the analysis early.
StepResult expression_for_target(AnalyzeContext& ctx, Scope& scope, const std::optional<TypeEnt>& target,
                                 WithTokenSpan<Expression>& expression, DiagnosticHandler& diagnostics) {
  if (target) return analyze_expression_with_target(ctx, scope, *target, expression.span, expression.item, diagnostics);
  ZEVRIK_TRY_FATAL(expression_type(ctx, scope, expression.span, expression.item, diagnostics));
  return step_ok();
}

bool is_null(const Expression& expression) {
  const auto* literal = std::get_if<Literal>(&expression.value);
  return literal != nullptr && std::holds_alternative<Literal::Null>(literal->value);
}

// What a target allows beside its type: null transactions drive guarded signals only.
struct TargetInfo {
  // Empty for an aggregate target and for one that failed to resolve; the values then have no
  // expected type.
  std::optional<TypeEnt> type;
  bool guarded = false;
};

StepResult waveform_for_target(AnalyzeContext& ctx, Scope& scope, const TargetInfo& target, Waveform& waveform,
                               DiagnosticHandler& diagnostics) {
  auto* elements = std::get_if<std::vector<WaveformElement>>(&waveform.value);
  // A waveform that holds no list of elements has no expression to analyse.
  if (elements == nullptr) return step_ok();
  for (WaveformElement& element : *elements) {
    // A null is passed over only for a guarded target, where it is a null transaction and not a
    // value. For any other target it goes through the type check like an ordinary expression.
    if (!(target.guarded && is_null(element.value.item))) {
      ZEVRIK_TRY_STEP(expression_for_target(ctx, scope, target.type, element.value, diagnostics));
    }
    // The delay is checked against type time whatever the target's type is, and also when the
    // value was a null transaction.
    if (element.after) {
      ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, standard_type_time(ctx), element.after->span,
                                                     element.after->item, diagnostics));
    }
  }
  return step_ok();
}

// The two overloads let the template below serve both kinds of item: an expression takes only the
// type from the target, a waveform also the guarded flag.
StepResult item_for_target(AnalyzeContext& ctx, Scope& scope, const TargetInfo& target,
                           WithTokenSpan<Expression>& item, DiagnosticHandler& diagnostics) {
  return expression_for_target(ctx, scope, target.type, item, diagnostics);
}
StepResult item_for_target(AnalyzeContext& ctx, Scope& scope, const TargetInfo& target, Waveform& item,
                           DiagnosticHandler& diagnostics) {
  return waveform_for_target(ctx, scope, target, item, diagnostics);
}

// The values of any form against the target's type, each before its condition or choices.
template <typename Item>
StepResult right_hand_side_for_target(AnalyzeContext& ctx, Scope& scope, const TargetInfo& target,
                                      AssignmentForm<Item>& right_hand_side, DiagnosticHandler& diagnostics) {
  if (auto* simple = std::get_if<Item>(&right_hand_side.value)) {
    return item_for_target(ctx, scope, target, *simple, diagnostics);
  }
  if (auto* conditional = std::get_if<ConditionalValues<Item>>(&right_hand_side.value)) {
    for (ConditionalBranch<Item>& branch : conditional->branches) {
      ZEVRIK_TRY_STEP(item_for_target(ctx, scope, target, branch.value, diagnostics));
      ZEVRIK_TRY_STEP(analyze_condition(ctx, scope, branch.condition, diagnostics));
    }
    // The final else is optional here; without it the branches are all there is to check.
    if (conditional->else_value) {
      ZEVRIK_TRY_STEP(item_for_target(ctx, scope, target, conditional->else_value->value, diagnostics));
    }
    return step_ok();
  }
  // Only the selected form is left at this point. std::get throws if the form ever gains an
  // alternative without a branch above.
  auto& selected = std::get<SelectedValues<Item>>(right_hand_side.value);
  // Stays empty when the selector has no unambiguous type. The alternatives are still walked, so
  // their values are checked against the target all the same.
  std::optional<TypeEnt> selector;
  ExprResult<TypeEnt> type =
      unambiguous_expression_type(ctx, scope, selected.expression.span, selected.expression.item, diagnostics);
  if (type.ok()) {
    selector = type.value();
  } else if (type.error().is_fatal()) {
    return make_err(type.error().circular());
  }
  for (ChoiceAlternative<Item>& alternative : selected.alternatives) {
    ZEVRIK_TRY_STEP(item_for_target(ctx, scope, target, alternative.value, diagnostics));
    ZEVRIK_TRY_STEP(analyze_choices(ctx, scope, selector, alternative.choices, diagnostics));
  }
  return step_ok();
}

// Whether the object a target names is a guarded signal; an external name may be one.
bool names_guarded_signal(const ObjectBase& base) {
  if (base.is<ObjectBase::ExternalName>()) return true;
  const ObjectEnt* object = nullptr;
  if (const auto* whole = base.as<ObjectBase::Object>()) object = &whole->object;
  if (const auto* alias = base.as<ObjectBase::ObjectAlias>()) object = &alias->object;
  // A base of any other kind leaves the pointer null and counts as not guarded.
  return object != nullptr && object->object().guarded;
}

// A target of the wrong mode or class is reported, yet its type is still returned. Assigning to a
// constant of type integer thus gives the message on the target and also checks the value against
// integer.
ExprResult<TargetInfo> check_target(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Target>& target,
                                    ObjectClass object_class, DiagnosticHandler& diagnostics) {
  if (auto* aggregate = std::get_if<Aggregate>(&target.item.value)) {
    // The aggregate is analysed without an expected type, and the empty result means that the
    // assigned values have none either.
    ZEVRIK_TRY_STEP(analyze_aggregate_without_target(ctx, scope, *aggregate, diagnostics));
    return TargetInfo{};
  }
  Name& name = std::get<Name>(target.item.value);
  ExprResult<ObjectName> object = resolve_object_name(
      ctx, scope, target.span, name, "may not be the target of an assignment", ErrorCode::MismatchedKinds, diagnostics);
  if (!object.ok()) return make_err(std::move(object).error());
  const ObjectName& written = object.value();
  const auto pos = [&] { return ctx.pos(target.span); };
  // The class check is the else branch of the mode check, so one target gets at most one of the
  // two messages.
  if (!written.is_writable()) {
    diagnostics.push(Diagnostic(pos(),
                                fmt::format("{} may not be the target of an assignment", written.describe_interface()),
                                ErrorCode::MismatchedKinds));
  } else {
    const ObjectClass cls = written.object_class();
    const bool variable = object_class == ObjectClass::Variable;
    // A variable assignment refuses signals and constants, which leaves shared variables allowed;
    // a signal assignment takes class Signal alone. A force assignment passes Signal, so a
    // variable as its target is refused with the word "signal" in the message.
    const bool refused =
        variable ? cls == ObjectClass::Signal || cls == ObjectClass::Constant : cls != ObjectClass::Signal;
    if (refused) {
      diagnostics.push(Diagnostic(pos(),
                                  fmt::format("{} may not be the target of a {} assignment",
                                              written.describe_interface(), variable ? "variable" : "signal"),
                                  ErrorCode::MismatchedKinds));
    }
  }
  return TargetInfo{written.type_mark(), names_guarded_signal(written.base)};
}

}  // namespace

// Success with an empty type means an aggregate target. A reported failure is returned as an error
// here, whereas the two analyses below go on without a type.
ExprResult<std::optional<TypeEnt>> check_assignment_target(AnalyzeContext& ctx, Scope& scope,
                                                           WithTokenSpan<Target>& target, ObjectClass object_class,
                                                           DiagnosticHandler& diagnostics) {
  ExprResult<TargetInfo> info = check_target(ctx, scope, target, object_class, diagnostics);
  if (!info.ok()) return make_err(std::move(info).error());
  return info.value().type;
}

StepResult analyze_variable_assignment(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Target>& target,
                                       ObjectClass object_class,
                                       AssignmentForm<WithTokenSpan<Expression>>& right_hand_side,
                                       DiagnosticHandler& diagnostics) {
  ExprResult<TargetInfo> info = check_target(ctx, scope, target, object_class, diagnostics);
  if (!info.ok() && info.error().is_fatal()) return make_err(info.error().circular());
  // A variable assignment has no null transaction: null there is an access value.
  const TargetInfo target_info{info.ok() ? info.value().type : std::nullopt, false};
  return right_hand_side_for_target(ctx, scope, target_info, right_hand_side, diagnostics);
}

StepResult analyze_signal_assignment(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Target>& target,
                                     AssignmentForm<Waveform>& right_hand_side, DiagnosticHandler& diagnostics) {
  ExprResult<TargetInfo> info = check_target(ctx, scope, target, ObjectClass::Signal, diagnostics);
  if (!info.ok() && info.error().is_fatal()) return make_err(info.error().circular());
  // The default also has guarded false, so after a failed target a null in the waveform is
  // analysed as a plain expression.
  const TargetInfo target_info = info.ok() ? info.value() : TargetInfo{};
  return right_hand_side_for_target(ctx, scope, target_info, right_hand_side, diagnostics);
}

}  // namespace zevrik

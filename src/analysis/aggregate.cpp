/// @file aggregate.cpp
/// @brief Record and array aggregates against their types.
#include "analysis/aggregate.h"

#include <fmt/format.h>

#include <unordered_map>

#include "analysis/expression.h"
#include "analysis/indexed.h"
#include "analysis/literals.h"
#include "analysis/range.h"
#include "named_entity/entity_diagnostics.h"

namespace zevrik {

namespace {

// Returns a reference into the tree, so the callers analyse the association's own expression and
// not a copy. An association that is not positional must be Named, since std::get throws on
// anything else.
WithTokenSpan<Expression>& expression_of(WithTokenSpan<ElementAssociation>& association) {
  if (auto* positional = std::get_if<WithTokenSpan<Expression>>(&association.item.value)) return *positional;
  return std::get<ElementAssociation::Named>(association.item.value).expr;
}

// Typing without a target: the names are resolved, only a circular dependency counts.
StepResult type_only(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Expression>& expression,
                     DiagnosticHandler& diagnostics) {
  // The type found is dropped. A failure that is not fatal still ends in step_ok, so the caller
  // goes on with the next association.
  ZEVRIK_TRY_FATAL(expression_type(ctx, scope, expression.span, expression.item, diagnostics));
  return step_ok();
}

std::string designator_of(TypeEnt type) { return type.designator().to_string(); }

// Callers pass entities from the record's element list, so another kind is an internal error and
// not a diagnostic. The subtype comes back as declared; callers that compare elements take its
// base type first.
TypeEnt element_subtype(const AnyEnt& element) {
  const auto* declaration = element.kind.as<AnyEntKind::ElementDeclaration>();
  if (declaration == nullptr) internal_error("A record element that is no element declaration");
  return declaration->subtype;
}

// The elements of one record aggregate associated so far, with where.
class Associated {
 public:
  Associated(AnalyzeContext& ctx, DiagnosticHandler& diagnostics) : ctx_(ctx), diagnostics_(diagnostics) {}

  void mark(const AnyEnt& element, TokenSpan span) {
    if (const auto earlier = spans_.find(element.id); earlier != spans_.end()) {
      diagnostics_.push(
          Diagnostic(ctx_.pos(span),
                     fmt::format("Record element '{}' has already been associated", element.designator.to_string()),
                     ErrorCode::AlreadyAssociated)
              .add_related(ctx_.pos(earlier->second), "Previously associated here"));
    }
    // Recorded even after a duplicate was reported, replacing the earlier span. With one element
    // associated three times, the second report points back to the first place and the third
    // report to the second.
    spans_.insert_or_assign(element.id, span);
  }
  bool contains(const AnyEnt& element) const { return spans_.contains(element.id); }

 private:
  // Both are held by reference, so the context and the handler must outlive this object.
  AnalyzeContext& ctx_;
  DiagnosticHandler& diagnostics_;
  // Keyed by entity and not by spelling, so an element filled by position and named again later
  // meets its own entry and is reported.
  std::unordered_map<EntityId, TokenSpan, FnvHash> spans_;
};

// others in a record aggregate: the elements left, which must share one type.
StepResult record_others(AnalyzeContext& ctx, Scope& scope, TypeEnt record, const std::vector<const AnyEnt*>& elements,
                         TokenSpan choice, WithTokenSpan<Expression>& expression, Associated& associated,
                         DiagnosticHandler& diagnostics) {
  // Holds base types, so elements declared with different subtypes of one base type count as a
  // single type.
  TypeSet types;
  std::vector<const AnyEnt*> left;
  for (const AnyEnt* element : elements) {
    if (associated.contains(*element)) continue;
    left.push_back(element);
    types.insert(element_subtype(*element).base_type());
  }
  const SrcPos pos = ctx.pos(choice);
  // The size of the set decides. If `a` is already associated and `b` and `c` have different base
  // types, the set has two entries and both elements are listed as notes. An empty set means that
  // no element was left for this choice.
  if (types.size() >= 2) {
    Diagnostic diagnostic(pos,
                          fmt::format("Other elements of record '{}' are not of the same type", designator_of(record)),
                          ErrorCode::TypeMismatch);
    for (const AnyEnt* element : left) {
      diagnostic.opt_related(element->decl_pos, fmt::format("Element '{}' has {}", element->designator.to_string(),
                                                            element_subtype(*element).describe()));
    }
    diagnostics.push(std::move(diagnostic));
  } else if (types.empty()) {
    Diagnostic diagnostic(pos, fmt::format("All elements of record '{}' are already associated", designator_of(record)),
                          ErrorCode::AlreadyAssociated);
    diagnostic.opt_related(record->decl_pos, fmt::format("Record '{}' defined here", designator_of(record)));
    diagnostics.push(std::move(diagnostic));
  }
  // Done even when the types conflict, so that the final check for missing elements does not
  // report the same elements again. As `left` was filtered above, marking them raises no duplicate
  // report for elements associated earlier.
  for (const AnyEnt* element : left) associated.mark(*element, choice);
  if (types.size() == 1) {
    return analyze_expression_with_target(ctx, scope, *types.begin(), expression.span, expression.item, diagnostics);
  }
  return type_only(ctx, scope, expression, diagnostics);
}

// Whether the expression is an element of the array or a slice of it, decided by its type.
StepResult element_or_slice(AnalyzeContext& ctx, Scope& scope, TypeEnt array, TypeEnt element,
                            WithTokenSpan<Expression>& expression, DiagnosticHandler& diagnostics) {
  // Typed without a target first, because the target itself depends on the type found. If typing
  // fails without being fatal, there is nothing to compare and the check ends quietly.
  ExprResult<ExpressionType> type = expression_type(ctx, scope, expression.span, expression.item, diagnostics);
  if (!type.ok()) {
    if (type.error().is_fatal()) return make_err(type.error().circular());
    return step_ok();
  }
  const TypeMatcher matcher;
  const bool is_array = matcher.can_be_target(type.value(), array.base_type());
  const bool is_element = matcher.can_be_target(type.value(), element.base_type());
  // The array is the target only when the type fits the array and not the element. A type that
  // fits both, or neither, is checked against the element, so a plain mismatch is judged by the
  // element type.
  const TypeEnt target = is_element || !is_array ? element : array;
  return analyze_expression_with_target(ctx, scope, target, expression.span, expression.item, diagnostics);
}

}  // namespace

// Walks the associations in source order while `associated` collects the elements covered;
// whatever it lacks at the end is reported as missing. The order matters, because `others` takes
// just the elements not covered by the associations before it.
StepResult analyze_record_aggregate(AnalyzeContext& ctx, Scope& scope, TypeEnt record,
                                    const std::vector<const AnyEnt*>& elements, TokenSpan span, Aggregate& associations,
                                    DiagnosticHandler& diagnostics) {
  Associated associated(ctx, diagnostics);
  // Cleared once a choice could not be tied to an element. The element meant is then unknown, and
  // reporting it as missing would be a second message for the same mistake.
  bool check_missing = true;
  // Index of the next element to fill by position. Named associations do not advance it. With two
  // elements and three positional values, the third finds it at 2 and is reported as unexpected.
  std::size_t positional = 0;
  const auto not_simple = [&](TokenSpan at) {
    diagnostics.push(
        Diagnostic(ctx.pos(at), "Record aggregate choice must be a simple name", ErrorCode::MismatchedKinds));
    check_missing = false;
  };
  for (WithTokenSpan<ElementAssociation>& association : associations) {
    if (auto* expression = std::get_if<WithTokenSpan<Expression>>(&association.item.value)) {
      if (positional < elements.size()) {
        const AnyEnt& element = *elements[positional];
        ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, element_subtype(element), expression->span,
                                                       expression->item, diagnostics));
        associated.mark(element, expression->span);
      } else {
        // No element is left to give a target, but the names in the surplus expression are still
        // resolved.
        ZEVRIK_TRY_STEP(type_only(ctx, scope, *expression, diagnostics));
        Diagnostic diagnostic(ctx.pos(expression->span),
                              fmt::format("Unexpected positional association for record '{}'", designator_of(record)),
                              ErrorCode::TooManyArguments);
        diagnostic.opt_related(record->decl_pos, fmt::format("Record '{}' defined here", designator_of(record)));
        diagnostics.push(std::move(diagnostic));
      }
      ++positional;
      continue;
    }
    auto& named = std::get<ElementAssociation::Named>(association.item.value);
    if (named.choices.empty()) {
      ZEVRIK_TRY_STEP(type_only(ctx, scope, named.expr, diagnostics));
      continue;
    }
    // Applies only when `others` stands alone. In a list such as `a | others` it reaches the loop
    // below, where it holds no expression and is refused as not being a simple name.
    if (named.choices.size() == 1 && named.choices.front().item.is_others()) {
      ZEVRIK_TRY_STEP(record_others(ctx, scope, record, elements, named.choices.front().span, named.expr, associated,
                                    diagnostics));
      continue;
    }
    // Each choice of a list names one element; the value is the value of each of them, so
    // they must share one type.
    std::optional<TypeEnt> type;
    // Goes false on a refused or unknown choice as well as on differing types, and is not set back
    // to true within the list.
    bool one_type = true;
    std::vector<const AnyEnt*> named_elements;
    for (WithTokenSpan<Choice>& choice : named.choices) {
      // Each step yields null when the choice is not of the wanted form, so ranges, selected names
      // and designators that are not identifiers all end in the one check below.
      Expression* expression = std::get_if<Expression>(&choice.item.value);
      Name* name = expression ? expression->as_name() : nullptr;
      WithRef<Designator>* simple = name ? name->as_designator() : nullptr;
      const Symbol* identifier = simple ? simple->item.as_identifier() : nullptr;
      if (identifier == nullptr) {
        not_simple(choice.span);
        one_type = false;
        continue;
      }
      const AnyEnt* found = nullptr;
      for (const AnyEnt* element : elements) {
        if (element->designator == simple->item) {
          found = element;
          break;
        }
      }
      if (found == nullptr) {
        diagnostics.push(no_declaration_within(record.ent(), ctx.pos(choice.span), simple->item));
        check_missing = false;
        one_type = false;
        continue;
      }
      // The name is looked up among the record's elements and not in the scope, so its reference
      // has to be set here.
      simple->reference.set(found->id);
      associated.mark(*found, choice.span);
      named_elements.push_back(found);
      const TypeEnt element_type = element_subtype(*found).base_type();
      // Comparing with the preceding type is enough because a mismatch sticks: for types X, Y, Y
      // the second choice clears the flag and the third leaves it cleared.
      if (type && !(*type == element_type)) one_type = false;
      type = element_type;
    }
    // Equal sizes mean that every choice found its element, so only differing types can have
    // cleared the flag. Otherwise the failing choice already has its own diagnostic.
    if (!one_type && named_elements.size() == named.choices.size()) {
      Diagnostic diagnostic(ctx.pos(named.choices.front().span.to(named.choices.back().span)),
                            fmt::format("Elements of record '{}' in one choice list are not of the same type",
                                        designator_of(record)),
                            ErrorCode::TypeMismatch);
      for (const AnyEnt* element : named_elements) {
        diagnostic.opt_related(element->decl_pos, fmt::format("Element '{}' has {}", element->designator.to_string(),
                                                              element_subtype(*element).describe()));
      }
      diagnostics.push(std::move(diagnostic));
    }
    if (one_type && type) {
      ZEVRIK_TRY_STEP(
          analyze_expression_with_target(ctx, scope, *type, named.expr.span, named.expr.item, diagnostics));
    } else {
      ZEVRIK_TRY_STEP(type_only(ctx, scope, named.expr, diagnostics));
    }
  }
  if (!check_missing) return step_ok();
  for (const AnyEnt* element : elements) {
    if (associated.contains(*element)) continue;
    Diagnostic diagnostic(ctx.pos(span),
                          fmt::format("Missing association of record element '{}'", element->designator.to_string()),
                          ErrorCode::Unassociated);
    diagnostic.opt_related(element->decl_pos,
                           fmt::format("Record element '{}' defined here", element->designator.to_string()));
    diagnostics.push(std::move(diagnostic));
  }
  return step_ok();
}

// Checks the choices against the first index type, then the value. While more dimensions remain,
// the value must be a sub-aggregate, and each of its associations is analysed by a recursive call
// with one index fewer. With two dimensions the outer call sees two indexes and the inner calls
// one, where the value is checked against the element or the array.
ExprResult<std::monostate> analyze_array_aggregate(AnalyzeContext& ctx, Scope& scope, TypeEnt array,
                                                   std::span<const std::optional<TypeEnt>> indexes, TypeEnt element,
                                                   WithTokenSpan<ElementAssociation>& association,
                                                   DiagnosticHandler& diagnostics) {
  const bool more_dimensions = indexes.size() > 1;
  WithTokenSpan<Expression>& expression = expression_of(association);
  // Stays true for a positional association, whose value may be an element or a slice.
  bool may_be_slice = true;
  if (auto* named = std::get_if<ElementAssociation::Named>(&association.item.value)) {
    // Empty when there is no index or its type is unknown; the choices are then not checked
    // against an index type.
    const std::optional<TypeEnt> index = indexes.empty() ? std::nullopt : indexes.front();
    for (WithTokenSpan<Choice>& choice : named->choices) {
      if (auto* value = std::get_if<Expression>(&choice.item.value)) {
        ExprResult<DiscreteRangeTest> test = actual_as_discrete_range(ctx, scope, choice.span, *value, diagnostics);
        // Any failure here, fatal or not, ends this association before its value is looked at.
        if (!test.ok()) return make_err(std::move(test).error());
        if (test.value().is_range) {
          const std::optional<TypeEnt>& range = test.value().type;
          // Compared only when both types are known and the range's type has been analysed, so
          // that an earlier failure does not cause a mismatch report here.
          if (index && range && !is_unanalysed_type(*range) &&
              !TypeMatcher{}.type_can_be_target(*range, index->base_type())) {
            diagnostics.push(type_mismatch(ctx.pos(choice.span), capitalize(range->describe()), *index));
          }
          may_be_slice = true;
        } else {
          if (index)
            ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, *index, choice.span, *value, diagnostics));
          may_be_slice = false;
        }
      } else if (auto* range = std::get_if<DiscreteRange>(&choice.item.value)) {
        if (index) {
          ZEVRIK_TRY_STEP(analyze_discrete_range_with_target(ctx, scope, *index, *range, diagnostics));
        } else {
          // Without an index type the range is still typed, which resolves the names in it.
          ZEVRIK_TRY_FATAL(discrete_range_type(ctx, scope, *range, diagnostics));
        }
      } else {
        may_be_slice = false;
      }
    }
  }
  if (more_dimensions) {
    // Parentheses around the value are looked through to find the aggregate or literal, while
    // diagnostics keep the span of the whole expression.
    Expression* inner = &expression.item;
    while (auto* parenthesized = std::get_if<ParenthesizedExpression>(&inner->value))
      inner = &parenthesized->expr->item;
    auto* sub_aggregate = std::get_if<Aggregate>(&inner->value);
    const auto* literal = std::get_if<Literal>(&inner->value);
    // A string literal can stand for the last dimension only, hence exactly two indexes: this
    // association's and the one the characters run over. With three dimensions it is refused at
    // the outermost level and considered one level further in.
    if (sub_aggregate == nullptr && literal != nullptr && indexes.size() == 2 &&
        analyze_string_sub_aggregate(ctx, expression.span, *literal, element, diagnostics)) {
      return std::monostate{};
    }
    if (sub_aggregate == nullptr) {
      diagnostics.push(Diagnostic(ctx.pos(expression.span),
                                  fmt::format("Expected sub-aggregate for target {}", array.describe()),
                                  ErrorCode::ExpectedSubAggregate));
      return std::monostate{};
    }
    for (WithTokenSpan<ElementAssociation>& inner_association : *sub_aggregate) {
      ExprResult<std::monostate> done =
          analyze_array_aggregate(ctx, scope, array, indexes.subspan(1), element, inner_association, diagnostics);
      // Only a fatal error stops the walk; after any other failure the remaining inner
      // associations are still analysed.
      if (!done.ok() && done.error().is_fatal()) return done;
    }
    return std::monostate{};
  }
  if (!may_be_slice) {
    ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, element, expression.span, expression.item, diagnostics));
  } else {
    ZEVRIK_TRY_STEP(element_or_slice(ctx, scope, array, element, expression, diagnostics));
  }
  return std::monostate{};
}

StepResult analyze_aggregate_without_target(AnalyzeContext& ctx, Scope& scope, Aggregate& associations,
                                            DiagnosticHandler& diagnostics) {
  for (WithTokenSpan<ElementAssociation>& association : associations) {
    if (auto* named = std::get_if<ElementAssociation::Named>(&association.item.value)) {
      for (WithTokenSpan<Choice>& choice : named->choices) {
        if (auto* range = std::get_if<DiscreteRange>(&choice.item.value)) {
          // There is no index type to check against, so the range is only typed. It comes before
          // the association's value, and a fatal error here ends the whole walk.
          ZEVRIK_TRY_FATAL(discrete_range_type(ctx, scope, *range, diagnostics));
        }
      }
    }
    ZEVRIK_TRY_STEP(type_only(ctx, scope, expression_of(association), diagnostics));
  }
  return step_ok();
}

}  // namespace zevrik

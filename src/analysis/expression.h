/// @file expression.h
/// @brief The types of expressions: without a target (what an expression can be), and
/// against the type the context expects, with the one rule of which types fit a target.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "named_entity/any_ent.h"
#include "named_entity/types.h"
#include "named_entity/views.h"

namespace zevrik {

/// What an expression can be before its context is known.
struct ExpressionType {
  /// One type, as found (a subtype may stand here).
  struct Unambiguous {
    TypeEnt type;
  };
  /// The base types that remain possible (overloaded literals and functions).
  struct Ambiguous {
    TypeSet types;
  };
  /// A string or bit-string literal: any one-dimensional array of an enumeration type.
  struct StringLiteral {};
  /// null: any access type.
  struct Null {};
  /// An aggregate: any array or record type.
  struct Aggregate {};

  std::variant<Unambiguous, Ambiguous, StringLiteral, Null, Aggregate> value;

  static ExpressionType unambiguous(TypeEnt type) { return ExpressionType{Unambiguous{type}}; }
  static ExpressionType ambiguous(TypeSet types) { return ExpressionType{Ambiguous{std::move(types)}}; }

  const TypeEnt* as_unambiguous() const {
    const auto* u = std::get_if<Unambiguous>(&value);
    return u ? &u->type : nullptr;
  }
  const TypeSet* as_ambiguous() const {
    const auto* a = std::get_if<Ambiguous>(&value);
    return a ? &a->types : nullptr;
  }

  /// "expression with {type}", "ambiguous expression", "string literal", "null literal",
  /// "aggregate expression".
  std::string describe() const;
  /// The exact test against a base type: no implicit conversion of universal types.
  bool matches(TypeEnt base) const;
};

/// Whether an expression type fits a target: the exact test, and with `universal_actual`
/// universal_integer (universal_real) fits any integer (real) type; with `universal_formal`
/// as well, a universal target takes any integer (real) type.
struct TypeMatcher {
  bool universal_actual = true;
  bool universal_formal = true;

  /// `base` must be a base type.
  bool can_be_target(const ExpressionType& type, TypeEnt base) const;
  /// The same test for an expression of one type; a type of base `base` fits without an
  /// expression type made for it.
  bool type_can_be_target(TypeEnt type, TypeEnt base) const {
    return type.base_type() == base || can_be_target(ExpressionType::unambiguous(type), base);
  }
  /// The same test for a type whose `exact_base` is `exact`, without looking at the type again.
  bool exact_can_be_target(TypeEnt exact, TypeEnt base) const {
    if (universal_formal && base.kind().is<Type::Universal>()) return can_be_target(ExpressionType::unambiguous(exact), base);
    return exact == base;
  }
};

/// The base type of an expression of one type that is not universal: such a type fits a
/// target only of that base type (but a universal target); none for any other.
std::optional<TypeEnt> exact_base(const ExpressionType& type);

/// "{found} does not match {target}" (TypeMismatch), the target described as given.
Diagnostic type_mismatch(const SrcPos& pos, std::string_view found, TypeEnt target);

/// Pushes a mismatch when `type` does not fit `target` (both matcher switches on).
void check_type_match(AnalyzeContext& ctx, TypeEnt type, TypeEnt target, TokenSpan span,
                      DiagnosticHandler& diagnostics);

/// The type of the bounds of a range: the same type, or the integer (real) type beside
/// universal_integer (universal_real); none otherwise. Callers pass base types.
std::optional<TypeEnt> common_type(TypeEnt a, TypeEnt b);

/// What the expression can be, with its names resolved and their references written.
ExprResult<ExpressionType> expression_type(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Expression& expression,
                                           DiagnosticHandler& diagnostics);

/// The one type an expression must have here; "Ambiguous expression..." otherwise.
ExprResult<TypeEnt> unambiguous_expression_type(AnalyzeContext& ctx, Scope& scope, TokenSpan span,
                                                Expression& expression, DiagnosticHandler& diagnostics);

/// Analyses the expression against the type its context expects and reports what does not
/// fit; only a circular dependency fails.
StepResult analyze_expression_with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target, TokenSpan span,
                                          Expression& expression, DiagnosticHandler& diagnostics);

/// type_mark'(operand): the operand analysed against the type mark's type, which is the result.
ExprResult<TypeEnt> analyze_qualified_expression(AnalyzeContext& ctx, Scope& scope, QualifiedExpression& qualified,
                                                 DiagnosticHandler& diagnostics);

/// Counts the diagnostics that pass through to another handler.
class CountingDiagnostics final : public DiagnosticHandler {
 public:
  explicit CountingDiagnostics(DiagnosticHandler& inner) : inner_(inner) {}
  void push(Diagnostic diagnostic) override {
    ++count_;
    inner_.push(std::move(diagnostic));
  }
  std::size_t count() const { return count_; }

 private:
  DiagnosticHandler& inner_;
  std::size_t count_ = 0;
};

/// The type `expression_type` found for `expression`, when that analysis pushed nothing
/// (`pushed` diagnostics) and left in the tree every choice that an analysis against a
/// target the type fits would make (the function of a call or an operator, the literal a
/// name denotes): that analysis would then only repeat it. None otherwise; a character
/// literal, for one, is chosen only against its target.
std::optional<TypeEnt> settled_type(const ExpressionType& type, const Expression& expression, std::size_t pushed);

/// Whether the analysis against `target` of an expression whose settled type is `found`
/// would choose and report nothing: the type fits, and neither type is one of which nothing
/// is known.
bool settled_fits(TypeEnt found, TypeEnt target);

/// Whether the type is still waiting for the analysis of its declaration (a standard type
/// created before its declaration is analysed), or is a formal generic type of a class whose
/// operations are not declared: nothing can be said about what fits it.
/// Inline: it guards most type comparisons, and the call cost about as much as the test.
inline bool is_unanalysed_type(TypeEnt type) {
  const Type* kind = &type.kind();
  // Only these stand for another type: most types asked about are their own base.
  if (kind->is<Type::Subtype>() || kind->is<Type::Alias>() || kind->is<Type::Protected>()) {
    kind = &type.base_type().kind();
  }
  if (const auto* formal = kind->as<Type::Interface>()) return formal->has_class;
  return kind->is<Type::Incomplete>();
}

}  // namespace zevrik

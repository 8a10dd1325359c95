/// @file expression.cpp
/// @brief Expression types without and with a target: literals, names of objects, values
/// and enumeration literals, and parentheses. The other forms are accepted without a word
/// until their analysis exists, so a valid design gets no false error from them.
#include "analysis/expression.h"

#include <fmt/format.h>

#include "analysis/aggregate.h"
#include "analysis/declarative.h"
#include "analysis/literals.h"
#include "analysis/names.h"
#include "analysis/operators.h"
#include "analysis/overload.h"
#include "analysis/standard.h"
#include "analysis/subtype_indication.h"
#include "analysis/type_marks.h"

namespace zevrik {

namespace {

// The kind is read as it stands, without going to the base type, so a caller holding a possible
// subtype must take its base first, as matches_universal does for a single type.
bool is_universal(TypeEnt type, UniversalType which) {
  const auto* universal = type.kind().as<Type::Universal>();
  return universal != nullptr && universal->type == which;
}

// Whether the expression type is (or may be) the universal type `which`.
bool matches_universal(const ExpressionType& type, UniversalType which) {
  // A single type may be a subtype and is reduced to its base here, while the members of an
  // ambiguous set are base types already. One fitting member is enough. String literals, null and
  // aggregates yield neither pointer and end in false.
  if (const TypeEnt* t = type.as_unambiguous()) return is_universal(t->base_type(), which);
  if (const TypeSet* set = type.as_ambiguous()) {
    for (TypeEnt t : *set) {
      if (is_universal(t, which)) return true;
    }
  }
  return false;
}

// Whether the expression type is (or may be) universal_integer or an integer type (`which`
// Integer), or universal_real or a real type.
bool matches_universal_or_kind(const ExpressionType& type, UniversalType which) {
  // Wider than matches_universal: this serves a universal target, which an ordinary type may fit
  // too. An expression of type INTEGER passes here for Integer, but not in matches_universal.
  const auto fits = [&](TypeEnt t) {
    return which == UniversalType::Integer ? t.is_universal_or_integer() : t.is_universal_or_real();
  };
  if (const TypeEnt* t = type.as_unambiguous()) return fits(t->base_type());
  if (const TypeSet* set = type.as_ambiguous()) {
    for (TypeEnt t : *set) {
      if (fits(t)) return true;
    }
  }
  return false;
}

ExprResult<ExpressionType> name_type(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Name& name,
                                     DiagnosticHandler& diagnostics) {
  ExprResult<ResolvedName> resolved = resolve_name(ctx, scope, span, name, std::nullopt, false, diagnostics);
  // The error is handed on unchanged rather than replaced by reported(), so a circular dependency
  // stays fatal for the callers that test is_fatal().
  if (!resolved.ok()) return make_err(std::move(resolved).error());
  const ResolvedName& denoted = resolved.value();
  switch (denoted.variant()) {
    case ResolvedName::Variant::Library:
    case ResolvedName::Variant::Design:
    case ResolvedName::Variant::Type:
      // The name did resolve, so nothing has been pushed yet. The diagnostic must come before
      // reported(), which tells callers that the problem needs no second message.
      diagnostics.push(cannot_be_used_in_expression(ctx.pos(span), denoted));
      return reported();
    case ResolvedName::Variant::ObjectName:
      return ExpressionType::unambiguous(denoted.as<ObjectName>()->type_mark());
    case ResolvedName::Variant::Expression: {
      const TypeCandidates& types = denoted.as<ResolvedName::Expression>()->types;
      if (const TypeEnt* type = types.as_unambiguous()) return ExpressionType::unambiguous(*type);
      // A name keeps the return types as declared; what an expression may be are base types,
      // so that a call returning a subtype fits where its base type is wanted.
      TypeSet bases;
      // The result stays ambiguous even when all the return types share one base. The bases are
      // what ExpressionType::matches looks up, so a declared subtype left in the set would not be
      // found there.
      for (TypeEnt type : *types.as_ambiguous()) bases.insert(type.base_type());
      return ExpressionType::ambiguous(std::move(bases));
    }
    case ResolvedName::Variant::Overloaded: {
      const auto& overloaded = *denoted.as<ResolvedName::Overloaded>();
      // No target is known here, so several functions may remain. One that remains alone gives its
      // declared return type, and several give the set of their return types.
      std::optional<OverloadResolution> value =
          overloaded_value_or_report(ctx, overloaded, std::nullopt, name, diagnostics);
      if (!value) return reported();
      const OverloadResolution& resolution = *value;
      if (const OverloadedEnt* unique = resolution.as_unique()) {
        if (std::optional<TypeEnt> type = unique->return_type()) return ExpressionType::unambiguous(*type);
        // This relies on overloaded_value_or_report leaving out procedures when it settles on one
        // entity: a unique choice without a return type breaks that contract and is not an error
        // in the design.
        internal_error("A value without return type was chosen");
      }
      return ExpressionType::ambiguous(return_types_of_functions(*resolution.as_ambiguous()));
    }
    case ResolvedName::Variant::OtherEntity: {
      // The two optionals answer different questions: the outer one is empty when the entity is no
      // value at all, which is reported here, and the inner one is empty when it is a value whose
      // type is not known.
      const std::optional<std::optional<TypeEnt>> value =
          other_entity_value(*denoted.as<ResolvedName::OtherEntity>()->ent);
      if (!value) {
        diagnostics.push(cannot_be_used_in_expression(ctx.pos(span), denoted));
        return reported();
      }
      // A loop parameter whose range failed has no type; that failure was reported.
      if (!*value) return reported();
      return ExpressionType::unambiguous(**value);
    }
  }
  return reported();
}

ExprResult<ExpressionType> character_type(AnalyzeContext& ctx, Scope& scope, TokenSpan span, std::uint8_t byte,
                                          DiagnosticHandler& diagnostics) {
  // A character literal is looked up in the scope like any other designator, since enumeration
  // types declare it. With BIT and CHARACTER both visible, '0' finds two literals and the result
  // is ambiguous between the two types.
  const std::optional<NamedEntities> found =
      lookup_or_report(ctx, scope, Designator::character(byte), span, diagnostics);
  if (!found) return reported();
  const NamedEntities& entities = *found;
  if (const AnyEnt* single = entities.as_single()) {
    diagnostics.push(Diagnostic(
        ctx.pos(span), fmt::format("Character literal cannot denote non-overloaded symbol {}", single->describe()),
        ErrorCode::Internal));
    return reported();
  }
  const OverloadedName& names = *entities.as_overloaded();
  // An enumeration literal counts as a function without parameters whose return type is its
  // enumeration type. Only the byte was passed in, so the literal found cannot be recorded in the
  // tree here; that is left to the analysis against a target.
  if (std::optional<OverloadedEnt> unique = names.as_unique()) {
    if (std::optional<TypeEnt> type = unique->return_type()) return ExpressionType::unambiguous(*type);
    diagnostics.push(Diagnostic(ctx.pos(span),
                                fmt::format("Character literal cannot denote procedure symbol {}", unique->describe()),
                                ErrorCode::MismatchedKinds));
    return reported();
  }
  return ExpressionType::ambiguous(return_types_of_functions(collect_overload_candidates(names)));
}

ExprResult<ExpressionType> literal_type(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Literal& literal,
                                        DiagnosticHandler& diagnostics) {
  // Strings and bit strings are not looked at further: which array type they have, and whether
  // their characters belong to it, depends on a target.
  if (literal.as_string() != nullptr || literal.as_bit_string() != nullptr) {
    return ExpressionType{ExpressionType::StringLiteral{}};
  }
  if (std::holds_alternative<Literal::Null>(literal.value)) return ExpressionType{ExpressionType::Null{}};
  if (const auto* character = std::get_if<Literal::Character>(&literal.value)) {
    return character_type(ctx, scope, span, character->byte, diagnostics);
  }
  if (const AbstractLiteral* number = literal.as_abstract()) {
    const bool integer = std::holds_alternative<AbstractLiteral::Integer>(number->number);
    // The universal types may be absent from the root. The literal then has no type to give, and
    // the expression fails without a diagnostic being pushed here.
    if (!ctx.root.universal_types) return reported();
    return ExpressionType::unambiguous(integer ? universal_integer_type(ctx) : universal_real_type(ctx));
  }
  // The earlier tests have used up the other kinds of literal, so as_physical() is dereferenced
  // without a check. The unit alone decides the type: 10 ns has the type that declares ns,
  // whatever the number.
  ExprResult<TypeEnt> unit = analyze_physical_unit(ctx, scope, literal.as_physical()->unit, diagnostics);
  if (!unit.ok()) return make_err(std::move(unit).error());
  return ExpressionType::unambiguous(unit.value());
}

// The innermost expression of nested parentheses, with its span.
std::pair<Expression*, TokenSpan> without_parentheses(Expression& expression, TokenSpan span) {
  Expression* inner = &expression;
  // The span moves inward together with the node, so diagnostics point at the expression and not
  // at its parentheses. For ((a + b)) the loop runs twice and both results stand for a + b;
  // without parentheses the span passed in comes back.
  while (auto* parenthesized = std::get_if<ParenthesizedExpression>(&inner->value)) {
    span = parenthesized->expr->span;
    inner = &parenthesized->expr->item;
  }
  return {inner, span};
}

// The type an allocator allocates: its qualified expression's, or its subtype indication's.
ExprResult<TypeEnt> allocated_type(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<Allocator>& allocator,
                                   DiagnosticHandler& diagnostics) {
  // For new T'(x) this also analyses x against T, so the initial value is checked here and only T
  // is handed back.
  if (auto* qualified = std::get_if<QualifiedExpression>(&allocator.item.value)) {
    return analyze_qualified_expression(ctx, scope, *qualified, diagnostics);
  }
  return analyze_subtype_indication(ctx, scope, std::get<SubtypeIndication>(allocator.item.value), diagnostics);
}

// An aggregate against its target: element by element for records and arrays; a target
// that is neither cannot take one, but the names inside are still resolved first.
StepResult aggregate_with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target, TokenSpan span,
                                 Aggregate& associations, DiagnosticHandler& diagnostics) {
  const TypeEnt base = target.base_type();
  if (const auto* array = base.kind().as<Type::Array>()) {
    // Each association is analysed on its own and an ordinary failure is passed over, so one bad
    // element does not hide the problems of those after it. Only a circular dependency ends the
    // loop.
    for (WithTokenSpan<ElementAssociation>& association : associations) {
      ExprResult<std::monostate> done =
          analyze_array_aggregate(ctx, scope, base, array->indexes, array->elem_type, association, diagnostics);
      if (!done.ok() && done.error().is_fatal()) return make_err(done.error().circular());
    }
    return step_ok();
  }
  if (const auto* record = base.kind().as<Type::Record>()) {
    return analyze_record_aggregate(ctx, scope, base, record->elements, span, associations, diagnostics);
  }
  ZEVRIK_TRY_STEP(analyze_aggregate_without_target(ctx, scope, associations, diagnostics));
  // The base type decided the mismatch, but the message describes the target as given, so a
  // subtype appears under its own description.
  diagnostics.push(Diagnostic(ctx.pos(span), fmt::format("composite does not match {}", target.describe()),
                              ErrorCode::TypeMismatch));
  return step_ok();
}

// The types a string literal can have: one-dimensional arrays of a character type, an
// enumeration with at least one character literal.
bool is_character_array(TypeEnt base) {
  // The next line dereferences the array kind without a check, and the loop does the same with the
  // enumeration kind of the elements. Both rely on this test having turned away every other type.
  if (!base.is_string_like()) return false;
  const auto* element = base.kind().as<Type::Array>()->elem_type.base_type().kind().as<Type::Enum>();
  // From the last literal back: CHARACTER opens with 32 named control characters and ends
  // with a character literal, and string literals meet it more than any other type.
  for (std::size_t i = element->literals.size(); i-- > 0;) {
    if (element->literals.at_index(i).as_character() != nullptr) return true;
  }
  return false;
}

}  // namespace

std::optional<TypeEnt> settled_type(const ExpressionType& type, const Expression& expression, std::size_t pushed) {
  const TypeEnt* found = type.as_unambiguous();
  // A diagnostic pushed by the first analysis rules out the shortcut, and so does a result that is
  // not one single type.
  if (found == nullptr || pushed != 0) return std::nullopt;
  const Expression* inner = &expression;
  while (const auto* parenthesized = std::get_if<ParenthesizedExpression>(&inner->value))
    inner = &parenthesized->expr->item;
  // These are the forms whose analysis leaves its choices in the tree. (a + b) qualifies because
  // the parentheses are stripped first; the literal 5 does not, although its type
  // universal_integer is unambiguous.
  const bool records = std::holds_alternative<BinaryExpression>(inner->value) ||
                       std::holds_alternative<UnaryExpression>(inner->value) || inner->as_name() != nullptr ||
                       std::holds_alternative<std::unique_ptr<QualifiedExpression>>(inner->value);
  if (!records) return std::nullopt;
  return *found;
}

bool settled_fits(TypeEnt found, TypeEnt target) {
  // False here means only that the shortcut is refused and the full analysis has to run.
  // check_type_match treats the same types the other way, as nothing to complain about.
  if (is_unanalysed_type(found) || is_unanalysed_type(target)) return false;
  return TypeMatcher{}.type_can_be_target(found, target.base_type());
}

std::string ExpressionType::describe() const {
  // The numbers are the positions of the alternatives in the variant of ExpressionType, from
  // Unambiguous at 0 to Aggregate at 4. Reordering that variant requires the same change here and
  // in matches.
  switch (value.index()) {
    case 0:
      return "expression with " + std::get<Unambiguous>(value).type.describe();
    case 1:
      return "ambiguous expression";
    case 2:
      return "string literal";
    case 3:
      return "null literal";
    default:
      break;
  }
  return "aggregate expression";
}

bool ExpressionType::matches(TypeEnt base) const {
  switch (value.index()) {
    case 0:
      // The base of the found type is compared, but the argument is not reduced, so it must be a
      // base already. An expression of subtype NATURAL matches INTEGER, whereas passing NATURAL as
      // the argument would match nothing.
      return std::get<Unambiguous>(value).type.base_type() == base;
    case 1:
      return std::get<Ambiguous>(value).types.contains(base);
    case 2:
      return is_character_array(base);
    case 3:
      return base.kind().is<Type::Access>();
    default:
      break;
  }
  // Only the kind of the target counts for an aggregate. Whether its elements fit shows when it is
  // analysed against that target.
  return base.kind().is<Type::Array>() || base.kind().is<Type::Record>();
}

std::optional<TypeEnt> exact_base(const ExpressionType& type) {
  const TypeEnt* one = type.as_unambiguous();
  if (one == nullptr) return std::nullopt;
  const TypeEnt base = one->base_type();
  // A universal type can fit integer or real types other than itself, so comparing bases, as
  // exact_can_be_target does, would not decide the matter.
  if (base.kind().is<Type::Universal>()) return std::nullopt;
  return base;
}

bool TypeMatcher::can_be_target(const ExpressionType& type, TypeEnt base) const {
  if (type.matches(base)) return true;
  // With universal_actual off only the exact test remains, so universal_formal has no effect on
  // its own.
  if (!universal_actual) return false;
  const Type& kind = base.kind();
  // For the literal 5 against NATURAL, base is INTEGER: the exact test fails because
  // universal_integer is another type, and the Integer case then accepts it. A physical type such
  // as TIME falls to the default, so a plain 5 does not fit it.
  switch (kind.variant()) {
    case Type::Variant::Real:
      return matches_universal(type, UniversalType::Real);
    case Type::Variant::Integer:
      return matches_universal(type, UniversalType::Integer);
    case Type::Variant::Universal:
      return universal_formal && matches_universal_or_kind(type, kind.as<Type::Universal>()->type);
    default:
      return false;
  }
}

Diagnostic type_mismatch(const SrcPos& pos, std::string_view found, TypeEnt target) {
  return Diagnostic(pos, fmt::format("{} does not match {}", found, target.describe()), ErrorCode::TypeMismatch);
}

void check_type_match(AnalyzeContext& ctx, TypeEnt type, TypeEnt target, TokenSpan span,
                      DiagnosticHandler& diagnostics) {
  // A type about which nothing is known can neither fit nor fail to fit, so silence avoids a false
  // error.
  if (is_unanalysed_type(type) || is_unanalysed_type(target)) return;
  if (TypeMatcher{}.type_can_be_target(type, target.base_type())) return;
  diagnostics.push(type_mismatch(ctx.pos(span), capitalize(type.describe()), target));
}

std::optional<TypeEnt> common_type(TypeEnt a, TypeEnt b) {
  if (a == b) return a;
  if (a.accepts_universal(b)) return b;
  if (b.accepts_universal(a)) return a;
  return std::nullopt;
}

ExprResult<ExpressionType> expression_type(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Expression& expression,
                                           DiagnosticHandler& diagnostics) {
  auto [inner, inner_span] = without_parentheses(expression, span);
  // The numbers are positions in the variant of Expression: 0 and 1 are the operator forms, then
  // come aggregate, qualified expression, name, literal and allocator.
  // analyze_expression_with_target uses the same numbering, so both switches must follow a change
  // of that variant.
  switch (inner->value.index()) {
    case 0:
    case 1:
      return analyze_operator_expression(ctx, scope, *inner, diagnostics);
    case 2:
      // Only the form is told: the elements are not visited here, because their types depend on
      // the type of the whole. aggregate_with_target visits them.
      return ExpressionType{ExpressionType::Aggregate{}};
    case 3: {
      ExprResult<TypeEnt> type = analyze_qualified_expression(
          ctx, scope, *std::get<std::unique_ptr<QualifiedExpression>>(inner->value), diagnostics);
      if (!type.ok()) return make_err(std::move(type).error());
      return ExpressionType::unambiguous(type.value());
    }
    case 4:
      return name_type(ctx, scope, inner_span, *inner->as_name(), diagnostics);
    case 5:
      return literal_type(ctx, scope, inner_span, std::get<Literal>(inner->value), diagnostics);
    case 6: {
      // The designated type itself, not an access type.
      ExprResult<TypeEnt> type =
          allocated_type(ctx, scope, *std::get<std::unique_ptr<WithTokenSpan<Allocator>>>(inner->value), diagnostics);
      if (!type.ok()) return make_err(std::move(type).error());
      return ExpressionType::unambiguous(type.value());
    }
    default:
      break;
  }
  // The default is reached by a parenthesized expression, which without_parentheses has already
  // removed.
  internal_error("Parentheses left around an expression");
}

ExprResult<TypeEnt> analyze_qualified_expression(AnalyzeContext& ctx, Scope& scope, QualifiedExpression& qualified,
                                                 DiagnosticHandler& diagnostics) {
  ExprResult<TypeEnt> mark =
      resolve_type_mark(ctx, scope, qualified.type_mark.span, qualified.type_mark.item, diagnostics);
  if (!mark.ok()) {
    if (mark.error().is_fatal()) return mark;
    // The operand's own problems are still worth reporting.
    ZEVRIK_TRY_FATAL(expression_type(ctx, scope, qualified.expr.span, qualified.expr.item, diagnostics));
    return reported();
  }
  // An operand that does not fit is reported but does not fail the step, so the expression still
  // has the type of its mark and the surrounding expression gets no follow-up errors.
  ZEVRIK_TRY_STEP(
      analyze_expression_with_target(ctx, scope, mark.value(), qualified.expr.span, qualified.expr.item, diagnostics));
  return mark;
}

ExprResult<TypeEnt> unambiguous_expression_type(AnalyzeContext& ctx, Scope& scope, TokenSpan span,
                                                Expression& expression, DiagnosticHandler& diagnostics) {
  ExprResult<ExpressionType> type = expression_type(ctx, scope, span, expression, diagnostics);
  if (!type.ok()) return make_err(std::move(type).error());
  // Everything but a single type goes on to the message below, including a string literal, null or
  // an aggregate, each of which needs a context to have a type.
  if (const TypeEnt* unambiguous = type.value().as_unambiguous()) return *unambiguous;
  diagnostics.push(Diagnostic(ctx.pos(span),
                              "Ambiguous expression. You can use a qualified expression type'(expr) to disambiguate.",
                              ErrorCode::AmbiguousExpression));
  return reported();
}

StepResult analyze_expression_with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target, TokenSpan span,
                                          Expression& expression, DiagnosticHandler& diagnostics) {
  auto [inner, inner_span] = without_parentheses(expression, span);
  if (is_unanalysed_type(target)) {
    // Nothing fits a type known only by its incomplete declaration, or everything: the names
    // are still resolved.
    ZEVRIK_TRY_FATAL(expression_type(ctx, scope, inner_span, *inner, diagnostics));
    return step_ok();
  }
  switch (inner->value.index()) {
    case 0:
    case 1:
      return analyze_operator_with_target(ctx, scope, target, inner_span, *inner, diagnostics);
    case 2:
      return aggregate_with_target(ctx, scope, target, inner_span, std::get<Aggregate>(inner->value), diagnostics);
    case 3: {
      ExprResult<TypeEnt> type = analyze_qualified_expression(
          ctx, scope, *std::get<std::unique_ptr<QualifiedExpression>>(inner->value), diagnostics);
      // An ordinary failure has been reported already and counts as a finished step, so the caller
      // goes on with its other expressions. A fatal error is rebuilt as a StepResult from its
      // circular part.
      if (!type.ok()) return type.error().is_fatal() ? StepResult(make_err(type.error().circular())) : step_ok();
      // The operand was analysed against the type mark, not against this target, so the mark's
      // type still has to be compared with it.
      check_type_match(ctx, type.value(), target, inner_span, diagnostics);
      return step_ok();
    }
    case 4: {
      Name& name = *inner->as_name();
      // The target goes into the resolution itself, unlike in name_type, and the resolved name is
      // then checked against it in a second step, which pushes its own diagnostics.
      ExprResult<ResolvedName> resolved = resolve_name(ctx, scope, inner_span, name, target, false, diagnostics);
      if (!resolved.ok())
        return resolved.error().is_fatal() ? StepResult(make_err(resolved.error().circular())) : step_ok();
      resolve_name_with_target(ctx, inner_span, resolved.value(), target, name, diagnostics);
      return step_ok();
    }
    case 5:
      return analyze_literal_with_target(ctx, scope, target, inner_span, std::get<Literal>(inner->value), diagnostics);
    case 6: {
      // The allocated type is not compared with the target.
      ZEVRIK_TRY_FATAL(
          allocated_type(ctx, scope, *std::get<std::unique_ptr<WithTokenSpan<Allocator>>>(inner->value), diagnostics));
      return step_ok();
    }
    default:
      break;
  }
  internal_error("Parentheses left around an expression");
}

}  // namespace zevrik

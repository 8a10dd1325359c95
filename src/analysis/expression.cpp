/// @file expression.cpp
/// @brief Expression types without and with a target: literals, names of objects, values
/// and enumeration literals, and parentheses. The other forms are accepted without a word
/// until their analysis exists, so a valid design gets no false error from them.
#include "analysis/expression.h"

#include <fmt/format.h>

#include "analysis/declarative.h"
#include "analysis/literals.h"
#include "analysis/names.h"
#include "analysis/standard.h"

namespace zevrik {

namespace {

bool is_universal(TypeEnt type, UniversalType which) {
  const auto* universal = type.kind().as<Type::Universal>();
  return universal != nullptr && universal->type == which;
}

// Whether the expression type is (or may be) the universal type `which`.
bool matches_universal(const ExpressionType& type, UniversalType which) {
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

// The reference slot of a name used as a value: a simple name's, a selected name's suffix's.
Reference* value_slot(Name& name) {
  if (WithRef<Designator>* simple = name.as_designator()) return &simple->reference;
  if (auto* selected = std::get_if<SelectedName>(&name.value)) return &selected->suffix.item.reference;
  return nullptr;
}

// The candidates of an overloaded name when every one is an enumeration literal; none when
// a subprogram is among them (calls come with overload resolution).
std::optional<std::vector<OverloadedEnt>> enum_literals_of(const OverloadedName& names) {
  std::vector<OverloadedEnt> candidates = collect_overload_candidates(names);
  for (const OverloadedEnt& candidate : candidates) {
    if (!candidate.overloaded().is<Overloaded::EnumLiteral>()) return std::nullopt;
  }
  return candidates;
}

TypeSet base_return_types(const std::vector<OverloadedEnt>& candidates) {
  TypeSet types;
  for (const OverloadedEnt& candidate : candidates) {
    if (std::optional<TypeEnt> type = candidate.return_type()) types.insert(type->base_type());
  }
  return types;
}

Diagnostic cannot_be_used(const SrcPos& pos, const ResolvedName& name) {
  return Diagnostic(pos, fmt::format("{} cannot be used in an expression", name.describe_type()),
                    ErrorCode::MismatchedKinds);
}

// The value type of an entity that a name reached as an "other entity": files, file
// parameters, physical units and loop parameters have one.
enum class OtherValue : std::uint8_t { Typed, Untyped, NoValue };

std::pair<OtherValue, std::optional<TypeEnt>> other_entity_value(const AnyEnt& ent) {
  const AnyEnt& unaliased = ent.unaliased();
  if (const auto* file = unaliased.kind.as<AnyEntKind::File>()) return {OtherValue::Typed, file->subtype};
  if (const auto* file = unaliased.kind.as<AnyEntKind::InterfaceFile>()) return {OtherValue::Typed, file->file_type};
  if (const auto* unit = unaliased.kind.as<AnyEntKind::PhysicalLiteral>()) return {OtherValue::Typed, unit->type};
  if (const auto* parameter = unaliased.kind.as<AnyEntKind::LoopParameter>()) {
    if (parameter->base_type) return {OtherValue::Typed, parameter->base_type};
    return {OtherValue::Untyped, std::nullopt};
  }
  return {OtherValue::NoValue, std::nullopt};
}

ExprResult<ExpressionType> name_type(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Name& name,
                                     DiagnosticHandler& diagnostics) {
  ExprResult<ResolvedName> resolved = resolve_name(ctx, scope, span, name, std::nullopt, false, diagnostics);
  if (!resolved.ok()) return make_err(std::move(resolved).error());
  const ResolvedName& denoted = resolved.value();
  switch (denoted.variant()) {
    case ResolvedName::Variant::Library:
    case ResolvedName::Variant::Design:
    case ResolvedName::Variant::Type: diagnostics.push(cannot_be_used(ctx.pos(span), denoted)); return reported();
    case ResolvedName::Variant::ObjectName:
      return ExpressionType::unambiguous(denoted.as<ObjectName>()->type_mark());
    case ResolvedName::Variant::Expression: {
      const TypeCandidates& types = denoted.as<ResolvedName::Expression>()->types;
      if (const TypeEnt* type = types.as_unambiguous()) return ExpressionType::unambiguous(*type);
      return ExpressionType::ambiguous(*types.as_ambiguous());
    }
    case ResolvedName::Variant::Overloaded: {
      std::optional<std::vector<OverloadedEnt>> literals =
          enum_literals_of(denoted.as<ResolvedName::Overloaded>()->names);
      if (!literals || literals->empty()) return reported();
      if (literals->size() == 1) {
        if (Reference* slot = value_slot(name)) slot->set(literals->front().id());
        if (std::optional<TypeEnt> type = literals->front().return_type()) return ExpressionType::unambiguous(*type);
        return reported();
      }
      return ExpressionType::ambiguous(base_return_types(*literals));
    }
    case ResolvedName::Variant::OtherEntity: {
      const auto [value, type] = other_entity_value(*denoted.as<ResolvedName::OtherEntity>()->ent);
      if (value == OtherValue::Typed) return ExpressionType::unambiguous(*type);
      if (value == OtherValue::NoValue) diagnostics.push(cannot_be_used(ctx.pos(span), denoted));
      return reported();
    }
  }
  return reported();
}

ExprResult<ExpressionType> character_type(AnalyzeContext& ctx, Scope& scope, TokenSpan span, std::uint8_t byte,
                                          DiagnosticHandler& diagnostics) {
  const std::optional<NamedEntities> found =
      lookup_or_report(ctx, scope, Designator::character(byte), span, diagnostics);
  if (!found) return reported();
  const NamedEntities& entities = *found;
  if (const AnyEnt* single = entities.as_single()) {
    diagnostics.push(Diagnostic(ctx.pos(span),
                                fmt::format("Character literal cannot denote non-overloaded symbol {}",
                                            single->describe()),
                                ErrorCode::Internal));
    return reported();
  }
  const OverloadedName& names = *entities.as_overloaded();
  if (std::optional<OverloadedEnt> unique = names.as_unique()) {
    if (std::optional<TypeEnt> type = unique->return_type()) return ExpressionType::unambiguous(*type);
    diagnostics.push(Diagnostic(ctx.pos(span),
                                fmt::format("Character literal cannot denote procedure symbol {}", unique->describe()),
                                ErrorCode::MismatchedKinds));
    return reported();
  }
  return ExpressionType::ambiguous(base_return_types(collect_overload_candidates(names)));
}

ExprResult<ExpressionType> literal_type(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Literal& literal,
                                        DiagnosticHandler& diagnostics) {
  if (literal.as_string() != nullptr || literal.as_bit_string() != nullptr) {
    return ExpressionType{ExpressionType::StringLiteral{}};
  }
  if (std::holds_alternative<Literal::Null>(literal.value)) return ExpressionType{ExpressionType::Null{}};
  if (const auto* character = std::get_if<Literal::Character>(&literal.value)) {
    return character_type(ctx, scope, span, character->byte, diagnostics);
  }
  if (const AbstractLiteral* number = literal.as_abstract()) {
    const bool integer = std::holds_alternative<AbstractLiteral::Integer>(number->number);
    if (!ctx.root.universal_types) return reported();
    return ExpressionType::unambiguous(integer ? universal_integer_type(ctx) : universal_real_type(ctx));
  }
  ExprResult<TypeEnt> unit = analyze_physical_unit(ctx, scope, literal.as_physical()->unit, diagnostics);
  if (!unit.ok()) return make_err(std::move(unit).error());
  return ExpressionType::unambiguous(unit.value());
}

// The innermost expression of nested parentheses, with its span.
std::pair<Expression*, TokenSpan> without_parentheses(Expression& expression, TokenSpan span) {
  Expression* inner = &expression;
  while (auto* parenthesized = std::get_if<ParenthesizedExpression>(&inner->value)) {
    span = parenthesized->expr->span;
    inner = &parenthesized->expr->item;
  }
  return {inner, span};
}

void test_name_type(const SrcPos& pos, const ResolvedName& denoted, TypeEnt type, TypeEnt target,
                    DiagnosticHandler& diagnostics) {
  if (is_unanalysed_type(type)) return;
  if (TypeMatcher{}.can_be_target(ExpressionType::unambiguous(type), target.base_type())) return;
  diagnostics.push(type_mismatch(pos, denoted.describe_type(), target));
}

// An overloaded name used as a value of the target type: the enumeration literal of that
// type among the candidates.
void enum_literal_with_target(const ResolvedName::Overloaded& overloaded, Name& name, TypeEnt target,
                              DiagnosticHandler& diagnostics) {
  std::optional<std::vector<OverloadedEnt>> literals = enum_literals_of(overloaded.names);
  if (!literals || literals->empty()) return;
  const TypeEnt base = target.base_type();
  std::vector<OverloadedEnt> fitting;
  for (const OverloadedEnt& literal : *literals) {
    std::optional<TypeEnt> type = literal.return_type();
    if (type && TypeMatcher{}.can_be_target(ExpressionType::unambiguous(*type), base)) fitting.push_back(literal);
  }
  if (fitting.size() == 1) {
    if (Reference* slot = value_slot(name)) slot->set(fitting.front().id());
    return;
  }
  // Two literals of one type cannot both be visible: more than one fitting is left to
  // overload resolution.
  if (!fitting.empty()) return;
  const std::string designator = overloaded.designator.to_string();
  if (literals->size() == 1) {
    diagnostics.push(Diagnostic(overloaded.pos, fmt::format("'{}' does not match {}", designator, target.describe()),
                                ErrorCode::TypeMismatch));
    return;
  }
  Diagnostic diagnostic(overloaded.pos, fmt::format("Could not resolve '{}'", designator), ErrorCode::Unresolved);
  for (const OverloadedEnt& literal : overloaded.names.sorted()) {
    diagnostic.opt_related(literal->decl_pos, fmt::format("Does not match return type of {}", literal.describe()));
  }
  diagnostics.push(std::move(diagnostic));
}

StepResult name_with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target, TokenSpan span, Name& name,
                            DiagnosticHandler& diagnostics) {
  ExprResult<ResolvedName> resolved = resolve_name(ctx, scope, span, name, target, false, diagnostics);
  if (!resolved.ok()) {
    if (resolved.error().is_fatal()) return make_err(resolved.error().circular());
    return step_ok();
  }
  const ResolvedName& denoted = resolved.value();
  const SrcPos pos = ctx.pos(span);
  switch (denoted.variant()) {
    case ResolvedName::Variant::Library:
    case ResolvedName::Variant::Design:
    case ResolvedName::Variant::Type: diagnostics.push(cannot_be_used(pos, denoted)); break;
    case ResolvedName::Variant::ObjectName:
      test_name_type(pos, denoted, denoted.as<ObjectName>()->type_mark(), target, diagnostics);
      break;
    case ResolvedName::Variant::Expression:
      if (const TypeEnt* type = denoted.as<ResolvedName::Expression>()->types.as_unambiguous()) {
        test_name_type(pos, denoted, *type, target, diagnostics);
      }
      break;
    case ResolvedName::Variant::Overloaded:
      enum_literal_with_target(*denoted.as<ResolvedName::Overloaded>(), name, target, diagnostics);
      break;
    case ResolvedName::Variant::OtherEntity: {
      const auto [value, type] = other_entity_value(*denoted.as<ResolvedName::OtherEntity>()->ent);
      if (value == OtherValue::Typed) test_name_type(pos, denoted, *type, target, diagnostics);
      if (value == OtherValue::NoValue) diagnostics.push(cannot_be_used(pos, denoted));
      break;
    }
  }
  return step_ok();
}

}  // namespace

bool is_unanalysed_type(TypeEnt type) { return type.base_type().kind().is<Type::Incomplete>(); }

std::string ExpressionType::describe() const {
  switch (value.index()) {
    case 0: return "expression with " + std::get<Unambiguous>(value).type.describe();
    case 1: return "ambiguous expression";
    case 2: return "string literal";
    case 3: return "null literal";
    default: break;
  }
  return "aggregate expression";
}

bool ExpressionType::matches(TypeEnt base) const {
  switch (value.index()) {
    case 0: return std::get<Unambiguous>(value).type.base_type() == base;
    case 1: return std::get<Ambiguous>(value).types.contains(base);
    case 2: return base.is_string_like();
    case 3: return base.kind().is<Type::Access>();
    default: break;
  }
  return base.kind().is<Type::Array>() || base.kind().is<Type::Record>();
}

bool TypeMatcher::can_be_target(const ExpressionType& type, TypeEnt base) const {
  if (type.matches(base)) return true;
  if (!universal_actual) return false;
  if (base.kind().is<Type::Real>()) return matches_universal(type, UniversalType::Real);
  if (base.kind().is<Type::Integer>()) return matches_universal(type, UniversalType::Integer);
  if (!universal_formal) return false;
  if (is_universal(base, UniversalType::Integer)) return matches_universal_or_kind(type, UniversalType::Integer);
  if (is_universal(base, UniversalType::Real)) return matches_universal_or_kind(type, UniversalType::Real);
  return false;
}

Diagnostic type_mismatch(const SrcPos& pos, std::string_view found, TypeEnt target) {
  return Diagnostic(pos, fmt::format("{} does not match {}", found, target.describe()), ErrorCode::TypeMismatch);
}

void check_type_match(AnalyzeContext& ctx, TypeEnt type, TypeEnt target, TokenSpan span,
                      DiagnosticHandler& diagnostics) {
  if (is_unanalysed_type(type) || is_unanalysed_type(target)) return;
  if (TypeMatcher{}.can_be_target(ExpressionType::unambiguous(type), target.base_type())) return;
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
  if (std::holds_alternative<Aggregate>(inner->value)) return ExpressionType{ExpressionType::Aggregate{}};
  if (auto* literal = std::get_if<Literal>(&inner->value)) {
    return literal_type(ctx, scope, inner_span, *literal, diagnostics);
  }
  if (Name* name = inner->as_name()) return name_type(ctx, scope, inner_span, *name, diagnostics);
  // Operators, qualified expressions and allocators come with their own analysis.
  return reported();
}

ExprResult<TypeEnt> unambiguous_expression_type(AnalyzeContext& ctx, Scope& scope, TokenSpan span,
                                                Expression& expression, DiagnosticHandler& diagnostics) {
  ExprResult<ExpressionType> type = expression_type(ctx, scope, span, expression, diagnostics);
  if (!type.ok()) return make_err(std::move(type).error());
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
    // Nothing fits a type that is not analysed yet, or everything: the names are still resolved.
    ZEVRIK_TRY_FATAL(expression_type(ctx, scope, inner_span, *inner, diagnostics));
    return step_ok();
  }
  if (auto* literal = std::get_if<Literal>(&inner->value)) {
    return analyze_literal_with_target(ctx, scope, target, inner_span, *literal, diagnostics);
  }
  if (Name* name = inner->as_name()) return name_with_target(ctx, scope, target, inner_span, *name, diagnostics);
  // Operators, aggregates, qualified expressions and allocators come with their own analysis.
  return step_ok();
}

}  // namespace zevrik

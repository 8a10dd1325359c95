/// @file attribute_name.cpp
/// @brief Attribute names: each predefined attribute checks its prefix and argument and gives its result;
/// signal attributes make implicit signals; user attributes are read from the specifications recorded on the
/// prefix's entity.
#include "analysis/attribute_name.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/expression.h"
#include "analysis/standard.h"
#include "analysis/type_marks.h"
#include "named_entity/any_ent.h"
#include "named_entity/arena.h"

namespace zevrik {

namespace {

using Argument = WithTokenSpan<Expression>;

// A type the analysis cannot look into: a standard type still waiting for its declaration, or a generic type.
// Any attribute may fit it, so nothing is reported against it.
bool is_open_type(TypeEnt type) { return is_unanalysed_type(type) || type.base_type().kind().is<Type::Interface>(); }

// The index subtypes of an array type; an access to an array stands for the array it designates, as the prefix
// is dereferenced implicitly.
const std::vector<std::optional<TypeEnt>>* array_indexes(TypeEnt type) {
  auto array = type.array_type();
  return array ? array->first : nullptr;
}

// Enumeration, integer, physical and universal_integer types: the types with positions.
bool has_positions(TypeEnt type) {
  const Type& kind = type.base_type().kind();
  if (const auto* universal = kind.as<Type::Universal>()) return universal->type == UniversalType::Integer;
  return kind.is<Type::Enum>() || kind.is<Type::Integer>() || kind.is<Type::Physical>();
}

ResolvedName value_of(TypeEnt type) {
  return ResolvedName(ResolvedName::Expression{TypeCandidates::unambiguous(type)});
}

void reject_argument(AnalyzeContext& ctx, std::string_view word, const Argument* argument,
                     DiagnosticHandler& diagnostics) {
  if (argument == nullptr) return;
  diagnostics.push(Diagnostic(ctx.pos(argument->span), fmt::format("'{} attribute does not take an argument", word),
                              ErrorCode::TooManyArguments));
}

void reject_argument(AnalyzeContext& ctx, const AttributeDesignator& attribute, const Argument* argument,
                     DiagnosticHandler& diagnostics) {
  reject_argument(ctx, attribute.to_string(), argument, diagnostics);
}

void reject_argument(AnalyzeContext& ctx, SignalAttribute attribute, const Argument* argument,
                     DiagnosticHandler& diagnostics) {
  reject_argument(ctx, attribute_text(attribute), argument, diagnostics);
}

// The argument, or none after reporting that it is missing; the attribute still gives its result.
Argument* expect_single_argument(AnalyzeContext& ctx, const AttributeDesignator& attribute, Argument* argument,
                                 TokenSpan span, DiagnosticHandler& diagnostics) {
  if (argument != nullptr) return argument;
  diagnostics.push(Diagnostic(ctx.pos(span), fmt::format("'{} attribute requires a single argument", attribute),
                              ErrorCode::Unassociated));
  return nullptr;
}

// The argument's own problems are reported by its analysis and do not end the attribute.
StepResult analyze_argument(AnalyzeContext& ctx, Scope& scope, TypeEnt target, Argument* argument,
                            DiagnosticHandler& diagnostics) {
  if (argument == nullptr) return step_ok();
  return analyze_expression_with_target(ctx, scope, target, argument->span, argument->item, diagnostics);
}

ExprResult<ObjectName> expect_signal_prefix(AnalyzeContext& ctx, TokenSpan prefix_span, const ResolvedName& prefix,
                                            SignalAttribute attribute, DiagnosticHandler& diagnostics) {
  if (const ObjectName* object = prefix.as<ObjectName>()) {
    if (object->object_class() == ObjectClass::Signal) return *object;
  }
  diagnostics.push(Diagnostic(
      ctx.pos(prefix_span),
      fmt::format("Expected signal prefix for '{} attribute, got {}", attribute_text(attribute), prefix.describe()),
      ErrorCode::MismatchedKinds));
  return reported();
}

// The object an object name starts from; none for an external name.
const AnyEnt* base_object(const ObjectName& object) {
  if (const auto* whole = object.base.as<ObjectBase::Object>()) return &whole->object.ent();
  if (const auto* alias = object.base.as<ObjectBase::ObjectAlias>()) return &alias->object.ent().unaliased();
  if (const auto* deferred = object.base.as<ObjectBase::DeferredConstant>()) return deferred->ent;
  return nullptr;
}

ExprResult<ResolvedName> attribute_value(AnalyzeContext& ctx, Scope& scope, TypeEnt type, Argument* argument,
                                         DiagnosticHandler& diagnostics);

ExprResult<ResolvedName> signal_attribute(AnalyzeContext& ctx, Scope& scope, TokenSpan span, TokenSpan prefix_span,
                                          const ResolvedName& prefix, SignalAttribute attribute, Argument* argument,
                                          DiagnosticHandler& diagnostics) {
  ExprResult<ObjectName> checked = expect_signal_prefix(ctx, prefix_span, prefix, attribute, diagnostics);
  if (!checked.ok()) return make_err(std::move(checked).error());
  const ObjectName& signal = checked.value();

  std::optional<TypeEnt> subtype;
  switch (attribute) {
    case SignalAttribute::Delayed:
      ZEVRIK_TRY_STEP(analyze_argument(ctx, scope, standard_type_time(ctx), argument, diagnostics));
      subtype = signal.type_mark();
      break;
    case SignalAttribute::Stable:
    case SignalAttribute::Quiet:
      ZEVRIK_TRY_STEP(analyze_argument(ctx, scope, standard_type_time(ctx), argument, diagnostics));
      subtype = standard_type_boolean(ctx);
      break;
    case SignalAttribute::Transaction:
      reject_argument(ctx, attribute, argument, diagnostics);
      subtype = standard_type_bit(ctx);
      break;
    case SignalAttribute::Event:
    case SignalAttribute::Active:
    case SignalAttribute::Driving:
      reject_argument(ctx, attribute, argument, diagnostics);
      subtype = standard_type_boolean(ctx);
      break;
    case SignalAttribute::LastEvent:
    case SignalAttribute::LastActive:
      reject_argument(ctx, attribute, argument, diagnostics);
      subtype = standard_type_time(ctx);
      break;
    case SignalAttribute::LastValue:
    case SignalAttribute::DrivingValue:
      // These take no argument: after them, one is an index into the value of an array signal.
      if (argument != nullptr && array_indexes(signal.type_mark()) != nullptr) {
        return attribute_value(ctx, scope, signal.type_mark(), argument, diagnostics);
      }
      reject_argument(ctx, attribute, argument, diagnostics);
      subtype = signal.type_mark();
      break;
  }
  if (!subtype) internal_error("A signal attribute without a result subtype");

  const AnyEnt* object = base_object(signal);
  // An external name's object is only known after elaboration: nothing to derive from.
  if (object == nullptr) return reported();
  const AnyEnt& implicit = ctx.arena.alloc(Designator(ctx.root.symbols()->insert_utf8(attribute_text(attribute))),
                                           object->parent, Relation::derived_from(*object),
                                           AnyEntKind(Object{std::nullopt, *subtype, false, ObjectClass::Signal}),
                                           std::nullopt, span, ctx.source);
  return ResolvedName(ObjectName{ObjectBase{ObjectBase::Object{ObjectEnt::create(implicit)}}, *subtype});
}

bool is_word(const Symbol& name, std::string_view lower) {
  const std::string text = name.to_string();
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// Attribute names that the language predefines but the analysis does not model: they come as
// user attributes, no specification can be found for them, and they are accepted unchecked.
bool is_unknown_predefined(const Symbol& name) {
  static constexpr std::array<std::string_view, 6> kWords = {"base",    "designated_subtype", "index",
                                                             "reflect", "behavior",           "structure"};
  for (std::string_view word : kWords) {
    if (is_word(name, word)) return true;
  }
  return false;
}

// a'index (the first index subtype of an array) and t'designated_subtype (what an access type
// designates), of a type or an object; none where that cannot be told, the attribute is then
// accepted unchecked.
std::optional<TypeEnt> index_or_designated_subtype(const ResolvedName& prefix, const Symbol& name,
                                                   const Argument* argument) {
  std::optional<TypeEnt> type;
  if (const auto* mark = prefix.as<ResolvedName::Type>()) type = mark->type;
  if (const ObjectName* object = prefix.as<ObjectName>()) type = object->type_mark();
  if (!type) return std::nullopt;
  if (is_word(name, "designated_subtype") && argument == nullptr) return type->base_type().accessed_type();
  // a'index(n) needs n evaluated: left unchecked.
  if (!is_word(name, "index") || argument != nullptr) return std::nullopt;
  const auto array = type->base_type().array_type();
  if (!array || array->first->empty()) return std::nullopt;
  return array->first->front();
}

// The entities whose attribute specifications a user attribute of `prefix` is looked up in, the first that has
// one winning; empty for a prefix that takes no user attribute.
std::vector<const AnyEnt*> attribute_holders(const ResolvedName& prefix) {
  switch (prefix.variant()) {
    case ResolvedName::Variant::Design:
      return {&prefix.as<ResolvedName::Design>()->ent.ent()};
    case ResolvedName::Variant::Type: {
      const AnyEnt& type = prefix.as<ResolvedName::Type>()->type.ent();
      return {&type, &type.unaliased()};
    }
    case ResolvedName::Variant::ObjectName: {
      const ObjectBase& base = prefix.as<ObjectName>()->base;
      if (const auto* alias = base.as<ObjectBase::ObjectAlias>()) {
        return {alias->alias, &alias->object.ent(), &alias->object.ent().unaliased()};
      }
      if (const AnyEnt* object = base_object(*prefix.as<ObjectName>())) return {object};
      return {};
    }
    case ResolvedName::Variant::OtherEntity: {
      // Labels, components, files and units carry attributes as well.
      const AnyEnt* ent = prefix.as<ResolvedName::OtherEntity>()->ent;
      return {ent, &ent->unaliased()};
    }
    case ResolvedName::Variant::Overloaded: {
      // Subprograms and literals of the name, any of which may carry the attribute.
      std::vector<const AnyEnt*> members;
      for (const auto& entry : prefix.as<ResolvedName::Overloaded>()->names) members.push_back(&entry.second.ent());
      return members;
    }
    case ResolvedName::Variant::Library:
    case ResolvedName::Variant::Expression:
      break;
  }
  return {};
}

// The value of a user attribute; with an argument, an element of its array value.
ExprResult<ResolvedName> attribute_value(AnalyzeContext& ctx, Scope& scope, TypeEnt type, Argument* argument,
                                         DiagnosticHandler& diagnostics) {
  if (argument == nullptr) return value_of(type);
  const std::vector<std::optional<TypeEnt>>* indexes = array_indexes(type);
  if (indexes == nullptr || indexes->size() != 1 || !(*indexes)[0]) {
    // Not a one-dimensional array with a known index type: nothing can be told.
    ZEVRIK_TRY_FATAL(expression_type(ctx, scope, argument->span, argument->item, diagnostics));
    return reported();
  }
  ZEVRIK_TRY_STEP(analyze_argument(ctx, scope, *(*indexes)[0], argument, diagnostics));
  return value_of(type.array_type()->second);
}

ExprResult<ResolvedName> user_attribute(AnalyzeContext& ctx, Scope& scope, TokenSpan span, const ResolvedName& prefix,
                                        WithToken<AttributeDesignator>& attribute, Argument* argument,
                                        DiagnosticHandler& diagnostics) {
  WithRef<Symbol>& name = *attribute.item.as_ident();
  // A subprogram or literal prefix reaches here as its value, no longer as its entity: what it carries cannot
  // be told, so nothing is said.
  if (prefix.is<ResolvedName::Expression>()) return reported();
  const std::vector<const AnyEnt*> holders = attribute_holders(prefix);
  if (holders.empty()) {
    diagnostics.push(Diagnostic(ctx.pos(span),
                                fmt::format("{} may not be the prefix of a user defined attribute", prefix.describe()),
                                ErrorCode::MismatchedKinds));
    return reported();
  }
  for (const AnyEnt* holder : holders) {
    std::optional<AttributeEnt> found = holder->get_attribute(name.item);
    if (!found) found = ctx.foreign_attribute(holder->id, name.item);
    if (found) {
      name.reference.set(found->id());
      return attribute_value(ctx, scope, found->typ(), argument, diagnostics);
    }
  }
  // 'base of a type or subtype is its base type, which further attributes can take.
  if (const auto* type = prefix.as<ResolvedName::Type>(); type != nullptr && is_word(name.item, "base")) {
    return ResolvedName(ResolvedName::Type{type->type.base_type()});
  }
  if (std::optional<TypeEnt> subtype = index_or_designated_subtype(prefix, name.item, argument)) {
    return ResolvedName(ResolvedName::Type{*subtype});
  }
  if (is_unknown_predefined(name.item)) return reported();
  diagnostics.push(Diagnostic(ctx.pos(attribute.token), fmt::format("Unknown attribute '{}", attribute.item),
                              ErrorCode::Unresolved));
  return reported();
}

// 'subtype and 'element: an object, or for 'element a type; anything else is reported.
ExprResult<TypeEnt> type_attribute_prefix(AnalyzeContext& ctx, TokenSpan span, const ResolvedName& prefix,
                                          const AttributeDesignator& attribute, bool takes_type,
                                          DiagnosticHandler& diagnostics) {
  if (const ObjectName* object = prefix.as<ObjectName>()) return object->type_mark();
  const SrcPos pos = ctx.pos(span);
  if (const auto* type = prefix.as<ResolvedName::Type>()) {
    if (takes_type) return type->type;
    diagnostics.push(
        Diagnostic(
            pos, fmt::format("The {} attribute can only be used on objects, not {}", attribute, type->type.describe()),
            ErrorCode::IllegalAttribute)
            .opt_related(type->type->decl_pos, "Defined here"));
    return reported();
  }
  diagnostics.push(Diagnostic(pos, fmt::format("Expected type, got {}", prefix.describe()), ErrorCode::MismatchedKinds)
                       .opt_related(prefix.decl_pos(), "Defined here"));
  return reported();
}

ExprResult<ResolvedName> type_attribute(AnalyzeContext& ctx, TokenSpan span, const ResolvedName& prefix,
                                        const AttributeDesignator& attribute, TypeAttribute kind,
                                        DiagnosticHandler& diagnostics) {
  const bool is_element = kind == TypeAttribute::Element;
  ExprResult<TypeEnt> type = type_attribute_prefix(ctx, span, prefix, attribute, is_element, diagnostics);
  if (!type.ok()) return make_err(std::move(type).error());
  if (!is_element) return ResolvedName(ResolvedName::Type{type.value().base_type()});
  if (is_open_type(type.value())) return reported();
  auto array = type.value().array_type();
  if (!array) {
    diagnostics.push(Diagnostic(ctx.pos(span), fmt::format("array type expected for '{} attribute", attribute),
                                ErrorCode::IllegalAttribute));
    return reported();
  }
  return ResolvedName(ResolvedName::Type{array->second.base_type()});
}

ExprResult<ResolvedName> range_attribute(AnalyzeContext& ctx, TokenSpan span, const ResolvedName& prefix,
                                         DiagnosticHandler& diagnostics) {
  if (const auto* type = prefix.as<ResolvedName::Type>()) return ResolvedName(ResolvedName::Type{type->type});
  if (const ObjectName* object = prefix.as<ObjectName>()) return ResolvedName(ResolvedName::Type{object->type_mark()});
  if (const auto* value = prefix.as<ResolvedName::Expression>()) {
    // The value of a function call has the ranges of its array; an ambiguous one was reported with its name.
    if (const TypeEnt* type = value->types.as_unambiguous()) return ResolvedName(ResolvedName::Type{*type});
    return reported();
  }
  diagnostics.push(Diagnostic(ctx.pos(span), fmt::format("Range attribute cannot be used on {}", prefix.describe()),
                              ErrorCode::MismatchedKinds));
  return reported();
}

ExprResult<ResolvedName> not_a_prefix(AnalyzeContext& ctx, TokenSpan span, const ResolvedName& prefix,
                                      const AttributeDesignator& attribute, DiagnosticHandler& diagnostics) {
  diagnostics.push(cannot_be_attribute_prefix(ctx.pos(span), prefix, attribute));
  return reported();
}

// The attributes of values: their prefix gives them its type.
ExprResult<ResolvedName> value_attribute(AnalyzeContext& ctx, Scope& scope, TokenSpan span, TokenSpan prefix_span,
                                         const ResolvedName& prefix, const AttributeDesignator& attribute,
                                         Argument* argument, DiagnosticHandler& diagnostics) {
  ExprResult<TypeEnt> prefix_type = attribute_prefix_type(ctx, prefix_span, prefix, attribute, diagnostics);
  if (!prefix_type.ok()) return make_err(std::move(prefix_type).error());
  const TypeEnt type = prefix_type.value();
  const bool open = is_open_type(type);
  const AttributeDesignator::Tag tag = attribute.tag();
  switch (tag) {
    case AttributeDesignator::Tag::Ascending:
      // An open type may be an array, whose dimension the argument chooses.
      if (array_indexes(type) == nullptr && !open) {
        if (!type.is_scalar()) return not_a_prefix(ctx, span, prefix, attribute, diagnostics);
        reject_argument(ctx, attribute, argument, diagnostics);
      }
      return value_of(standard_type_boolean(ctx));
    case AttributeDesignator::Tag::Left:
    case AttributeDesignator::Tag::Right:
    case AttributeDesignator::Tag::High:
    case AttributeDesignator::Tag::Low: {
      if (const std::vector<std::optional<TypeEnt>>* indexes = array_indexes(type)) {
        ExprResult<TypeEnt> index = attribute_dimension(ctx, *indexes, argument, diagnostics);
        if (!index.ok()) return make_err(std::move(index).error());
        return value_of(index.value());
      }
      // Of an open type it is not known whether it is an array.
      if (open) return reported();
      if (!type.is_scalar()) return not_a_prefix(ctx, span, prefix, attribute, diagnostics);
      reject_argument(ctx, attribute, argument, diagnostics);
      return value_of(type);
    }
    case AttributeDesignator::Tag::Length:
      if (!open && array_indexes(type) == nullptr) return not_a_prefix(ctx, span, prefix, attribute, diagnostics);
      return value_of(universal_integer_type(ctx));
    case AttributeDesignator::Tag::Image: {
      // An object without argument is the image of its own value.
      if (argument != nullptr || !prefix.is<ObjectName>()) {
        Argument* single = expect_single_argument(ctx, attribute, argument, span, diagnostics);
        ZEVRIK_TRY_STEP(analyze_argument(ctx, scope, type, single, diagnostics));
      }
      if (!open && !type.is_scalar()) return not_a_prefix(ctx, span, prefix, attribute, diagnostics);
      return value_of(standard_type_string(ctx));
    }
    case AttributeDesignator::Tag::Value: {
      Argument* single = expect_single_argument(ctx, attribute, argument, span, diagnostics);
      ZEVRIK_TRY_STEP(analyze_argument(ctx, scope, standard_type_string(ctx), single, diagnostics));
      if (!open && !type.is_scalar()) return not_a_prefix(ctx, span, prefix, attribute, diagnostics);
      return value_of(type);
    }
    case AttributeDesignator::Tag::Pos:
    case AttributeDesignator::Tag::Val:
    case AttributeDesignator::Tag::Succ:
    case AttributeDesignator::Tag::Pred:
    case AttributeDesignator::Tag::LeftOf:
    case AttributeDesignator::Tag::RightOf: {
      if (!open && !has_positions(type)) return not_a_prefix(ctx, span, prefix, attribute, diagnostics);
      const bool is_val = tag == AttributeDesignator::Tag::Val;
      Argument* single = expect_single_argument(ctx, attribute, argument, span, diagnostics);
      ZEVRIK_TRY_STEP(analyze_argument(ctx, scope, is_val ? universal_integer_type(ctx) : type, single, diagnostics));
      return value_of(tag == AttributeDesignator::Tag::Pos ? universal_integer_type(ctx) : type);
    }
    default:
      break;
  }
  internal_error("Not an attribute of values");
}

std::string dimension_word(std::size_t dimensions) { return dimensions == 1 ? "dimension" : "dimensions"; }

}  // namespace

Diagnostic cannot_be_attribute_prefix(const SrcPos& pos, const ResolvedName& prefix,
                                      const AttributeDesignator& attribute) {
  return Diagnostic(pos, fmt::format("{} cannot be the the prefix of '{} attribute", prefix.describe_type(), attribute),
                    ErrorCode::CannotBePrefixed);
}

ExprResult<TypeEnt> attribute_prefix_type(AnalyzeContext& ctx, TokenSpan prefix_span, const ResolvedName& prefix,
                                          const AttributeDesignator& attribute, DiagnosticHandler& diagnostics) {
  if (const auto* value = prefix.as<ResolvedName::Expression>()) {
    if (const TypeEnt* type = value->types.as_unambiguous()) return *type;
    return reported();
  }
  if (const ObjectName* object = prefix.as<ObjectName>()) return object->type_mark();
  if (const auto* type = prefix.as<ResolvedName::Type>()) return type->type;
  diagnostics.push(cannot_be_attribute_prefix(ctx.pos(prefix_span), prefix, attribute));
  return reported();
}

ExprResult<TypeEnt> attribute_dimension(AnalyzeContext& ctx, const std::vector<std::optional<TypeEnt>>& indexes,
                                        const WithTokenSpan<Expression>* argument, DiagnosticHandler& diagnostics) {
  std::size_t chosen = 0;
  if (argument != nullptr) {
    const Literal* literal = argument->item.as_literal();
    const AbstractLiteral* number = literal != nullptr ? literal->as_abstract() : nullptr;
    const auto* integer = number != nullptr ? std::get_if<AbstractLiteral::Integer>(&number->number) : nullptr;
    if (integer == nullptr) {
      diagnostics.push(Diagnostic(ctx.pos(argument->span), "Expected an integer literal", ErrorCode::MismatchedKinds));
      return reported();
    }
    // Dimensions count from 1: a 0, or a number beyond the dimensions, is no dimension. The literal is compared
    // as written, never shifted, so neither can wrap.
    const std::uint64_t n = integer->value;
    const std::size_t dimensions = indexes.size();
    if (n == 0 || n > dimensions) {
      diagnostics.push(Diagnostic(ctx.pos(argument->span),
                                  fmt::format("Index {} out of range for array with {} {}, expected 1 to {}", n,
                                              dimensions, dimension_word(dimensions), dimensions),
                                  ErrorCode::DimensionMismatch));
      return reported();
    }
    chosen = static_cast<std::size_t>(n - 1);
  } else if (indexes.empty()) {
    return reported();
  }
  if (const std::optional<TypeEnt>& index = indexes[chosen]) return *index;
  return reported();
}

ExprResult<ResolvedName> resolve_attribute_name(AnalyzeContext& ctx, TokenSpan span, TokenSpan prefix_span,
                                                Scope& scope, const ResolvedName& prefix,
                                                WithToken<AttributeDesignator>& attribute,
                                                WithTokenSpan<Expression>* argument, DiagnosticHandler& diagnostics) {
  // Without a standard package the results have no types to be given.
  if (!ctx.root.standard_types || !ctx.root.universal_types) return reported();
  const AttributeDesignator& designator = attribute.item;
  switch (designator.tag()) {
    case AttributeDesignator::Tag::Type:
      return type_attribute(ctx, span, prefix, designator, *designator.as_type(), diagnostics);
    case AttributeDesignator::Tag::Range:
      return range_attribute(ctx, span, prefix, diagnostics);
    case AttributeDesignator::Tag::Ident:
      return user_attribute(ctx, scope, span, prefix, attribute, argument, diagnostics);
    case AttributeDesignator::Tag::Signal:
      return signal_attribute(ctx, scope, span, prefix_span, prefix, *designator.as_signal(), argument, diagnostics);
    case AttributeDesignator::Tag::SimpleName:
    case AttributeDesignator::Tag::InstanceName:
    case AttributeDesignator::Tag::PathName:
      reject_argument(ctx, designator, argument, diagnostics);
      return value_of(standard_type_string(ctx));
    case AttributeDesignator::Tag::Converse: {
      ExprResult<const AnyEnt*> view = expect_view(ctx, prefix, ctx.pos(prefix_span), diagnostics);
      if (!view.ok()) return make_err(std::move(view).error());
      return ResolvedName(ResolvedName::OtherEntity{view.value()});
    }
    default:
      return value_attribute(ctx, scope, span, prefix_span, prefix, designator, argument, diagnostics);
  }
}

}  // namespace zevrik

/// @file association.cpp
/// @brief Association of actuals with formals.
#include "analysis/association.h"

#include <fmt/format.h>

#include <optional>

#include "analysis/declarative.h"
#include "analysis/expression.h"
#include "analysis/names.h"
#include "analysis/overload.h"
#include "analysis/range.h"
#include "analysis/type_marks.h"
#include "ast/display.h"
#include "data/internal_error.h"
#include "data/latin_1.h"
#include "named_entity/overloaded.h"

namespace zevrik {

namespace {

// Matches the actuals of a call, port map or generic map with their formals.
// map_actuals_to_formals makes one entry per element, and resolve_formal reduces a written formal
// part, step by step, to an interface element, a type and flags for partial and converted
// association. analyze_association_list then checks each actual by its formal's kind; type and
// package generics fill the instance mapping, through which the types of later formals are
// translated. The completeness check comes last and finds duplicates and omissions. An entry
// without a formal marks an element already reported and keeps entries and elements aligned by
// index.
Diagnostic invalid_formal(const SrcPos& pos) { return Diagnostic(pos, "Invalid formal", ErrorCode::InvalidFormal); }
Diagnostic invalid_conversion(const SrcPos& pos) {
  return Diagnostic(pos, "Invalid formal conversion", ErrorCode::InvalidFormalConversion);
}

// Reports and makes the non-fatal error in one step; after such an error map_actuals_to_formals
// goes on with the next element.
ExprResult<ResolvedFormal> fail(DiagnosticHandler& diagnostics, Diagnostic diagnostic) {
  diagnostics.push(std::move(diagnostic));
  return reported();
}

// The type of a formal that must have one; "Invalid formal" at its declaration otherwise.
ExprResult<TypeEnt> formal_type_or_report(const ResolvedFormal& formal, DiagnosticHandler& diagnostics) {
  // The type passed in is that of the part resolved so far, not of the whole formal: for rec.a it
  // is the type of element a.
  Result<TypeEnt, Diagnostic> type = formal.iface.formal_type(formal.type);
  if (type.ok()) return type.value();
  diagnostics.push(std::move(type).error());
  return reported();
}

// The designator of the simple name a formal part starts from; none for an external name.
const WithRef<Designator>* innermost_designator(const Name& name) {
  // Follows the prefixes inwards and never enters the parameters of a call. For a(1).b(2) it
  // passes the call, the selection and the inner call and ends at a; for conv(p) it ends at conv,
  // which is how resolve_formal tells a conversion from an index.
  const Name* at = &name;
  for (;;) {
    if (const WithRef<Designator>* simple = at->as_designator()) return simple;
    if (const SelectedName* selected = at->as_selected()) {
      at = &selected->prefix.item;
    } else if (const SelectedAllName* all = at->as_selected_all()) {
      at = &all->prefix->item;
    } else if (const SliceName* slice = at->as_slice()) {
      at = &slice->prefix->item;
    } else if (const AttributeName* attribute = at->as_attribute()) {
      at = &attribute->name.item;
    } else if (const CallOrIndexed* call = at->as_call()) {
      at = &call->name.item;
    } else {
      return nullptr;
    }
  }
}

// An open actual fails too, since it can be neither an index nor the argument of a conversion. An
// empty list passes, so a caller that needs an argument has to test the size itself.
bool all_positional(const CallOrIndexed& call) {
  for (const AssociationElement& element : call.parameters.items) {
    if (element.formal || element.actual.item.is_open()) return false;
  }
  return true;
}

// Declared ahead because this function and resolve_conversion call each other: in conv(rec.a) the
// argument rec.a is itself a formal part.
ExprResult<ResolvedFormal> resolve_formal(AnalyzeContext& ctx, const FormalRegion& formals, Scope& scope,
                                          TokenSpan span, Name& name, DiagnosticHandler& diagnostics);

// The object of an actual written as a conversion, f(s) or t(s): the one positional name
// inside a call; none for any other actual.
struct ConvertedActual {
  // The span of the name inside the call, so that a mismatch of the object is shown at s and not
  // at the whole of f(s).
  TokenSpan span;
  // Points into the actual's own syntax tree and is not owned.
  Expression* object;
};
std::optional<ConvertedActual> converted_actual(Expression& actual) {
  Name* name = actual.as_name();
  CallOrIndexed* call = name ? name->as_call() : nullptr;
  if (call == nullptr || call->parameters.items.size() != 1 || !all_positional(*call)) return std::nullopt;
  WithTokenSpan<ActualPart>& inner = call->parameters.items.front().actual;
  Expression* object = inner.item.as_expression();
  // An argument that is no name, as in f(s + 1), has no object to convert; such an actual is
  // treated as a plain expression.
  if (object == nullptr || object->as_name() == nullptr) return std::nullopt;
  return ConvertedActual{inner.span, object};
}

// Resolves a formal written as conv(p): the argument p among the formals, the name conv in the
// scope, since it is an ordinary type or function there. In the result, type is what the
// conversion yields and converted_from is the type of p. With p of type A and conv returning B,
// type is B and converted_from is A.
ExprResult<ResolvedFormal> resolve_conversion(AnalyzeContext& ctx, const FormalRegion& formals, Scope& scope,
                                              TokenSpan span, CallOrIndexed& call, DiagnosticHandler& diagnostics) {
  const SrcPos pos = ctx.pos(span);
  std::vector<AssociationElement>& elements = call.parameters.items;
  // A conversion takes exactly one positional argument. An argument with a formal name, an open
  // one or one that is no name makes the whole formal an invalid conversion.
  Expression* argument =
      elements.size() == 1 && !elements.front().formal ? elements.front().actual.item.as_expression() : nullptr;
  Name* inner_name = argument ? argument->as_name() : nullptr;
  if (inner_name == nullptr) return fail(diagnostics, invalid_conversion(pos));
  const TokenSpan inner_span = elements.front().actual.span;
  ExprResult<ResolvedFormal> inner = resolve_formal(ctx, formals, scope, inner_span, *inner_name, diagnostics);
  // An error in the argument has been dealt with further in and is returned as it stands; the
  // converter is then not looked up.
  if (!inner.ok()) return inner;
  ExprResult<ResolvedName> converter =
      resolve_name(ctx, scope, call.name.span, call.name.item, std::nullopt, false, diagnostics);
  if (!converter.ok()) {
    if (converter.error().is_fatal()) return make_err(std::move(converter).error());
    return fail(diagnostics, invalid_conversion(pos));
  }
  // Starting from a copy keeps the interface element, its index and the partial flag, so the
  // completeness check counts conv(p(0)) as a partial association of p.
  ResolvedFormal result = inner.value();
  if (const auto* type = converter.value().as<ResolvedName::Type>()) {
    ExprResult<TypeEnt> from = formal_type_or_report(result, diagnostics);
    if (!from.ok()) return make_err(std::move(from).error());
    // Base types are compared on both sides, so constraints of a subtype play no part in whether
    // the conversion is allowed.
    const TypeEnt from_base = from.value().base_type();
    if (!from_base.is_closely_related(type->type.base_type())) {
      return fail(diagnostics, Diagnostic(ctx.pos(inner_span),
                                          capitalize(fmt::format("{} cannot be converted to {}", from_base.describe(),
                                                                 type->type.describe())),
                                          ErrorCode::TypeMismatch));
    }
    result.type = type->type;
    result.is_converted = true;
    result.converted_from = from.value();
    return result;
  }
  const auto* overloaded = converter.value().as<ResolvedName::Overloaded>();
  if (overloaded == nullptr) return fail(diagnostics, invalid_conversion(pos));
  ExprResult<TypeEnt> from = formal_type_or_report(result, diagnostics);
  if (!from.ok()) return make_err(std::move(from).error());
  std::vector<OverloadedEnt> functions;
  for (const OverloadedEnt& candidate : collect_overload_candidates(overloaded->names)) {
    // Procedures drop out here, and so do functions that cannot be called with one actual of the
    // formal's type. The return type is not considered, so two functions that differ only in what
    // they return stay ambiguous.
    if (candidate.is_function() && candidate.signature().can_be_called_with_one_actual(from.value())) {
      functions.push_back(candidate);
    }
  }
  if (functions.size() >= 2) {
    return fail(diagnostics, ambiguous_call(overloaded->pos, overloaded->designator, std::move(functions)));
  }
  if (functions.empty()) {
    return fail(diagnostics, Diagnostic(ctx.pos(call.name.span),
                                        fmt::format("No function '{}' accepting {}", to_vhdl(call.name.item),
                                                    from.value().describe()),
                                        ErrorCode::Unresolved));
  }
  // Set only now that exactly one function is left; an ambiguous or unknown converter gets no
  // reference.
  if (Reference* slot = designator_slot(call.name.item)) slot->set(functions.front().id());
  result.type = functions.front().return_type();
  result.is_converted = true;
  result.converted_from = from.value();
  return result;
}

// Handles one form of name per step: the prefix is resolved first, then copied with a narrower
// type and the partial flag set. The interface element and index remain those of the simple name
// at the bottom, so rec.a(3) gives the index of rec, the element type of a, and a partial
// association. A form with no branch here, such as an attribute name, ends as an invalid formal.
ExprResult<ResolvedFormal> resolve_formal(AnalyzeContext& ctx, const FormalRegion& formals, Scope& scope,
                                          TokenSpan span, Name& name, DiagnosticHandler& diagnostics) {
  const SrcPos pos = ctx.pos(span);
  if (WithRef<Designator>* simple = name.as_designator()) {
    // Looked up among the formals only, not in the scope: in p => p the left p is the interface
    // element even when the scope has an object of that name.
    auto found = formals.lookup(pos, simple->item);
    if (!found.ok()) return fail(diagnostics, std::move(found).error());
    const auto& [index, iface] = found.value();
    simple->reference.set(iface.id());
    return ResolvedFormal{iface, index, iface.type_mark(), false, false, std::nullopt};
  }
  if (auto* selected = name.as_selected()) {
    ExprResult<ResolvedFormal> prefix =
        resolve_formal(ctx, formals, scope, selected->prefix.span, selected->prefix.item, diagnostics);
    if (!prefix.ok()) return prefix;
    ExprResult<TypeEnt> type = formal_type_or_report(prefix.value(), diagnostics);
    if (!type.ok()) return make_err(std::move(type).error());
    auto element = type.value().selected(ctx.token_access, selected->prefix.span,
                                         WithToken<Designator>{selected->suffix.item.item, selected->suffix.token});
    if (!element.ok()) return fail(diagnostics, std::move(element).error());
    const AnyEnt* const* record_element = std::get_if<const AnyEnt*>(&element.value());
    // A selection may also find something other than a record element, which cannot be a part of a
    // formal.
    if (record_element == nullptr) return fail(diagnostics, invalid_formal(pos));
    const auto* declaration = (*record_element)->kind.as<AnyEntKind::ElementDeclaration>();
    if (declaration == nullptr) internal_error("A record element that is no element declaration");
    selected->suffix.item.reference.set((*record_element)->id);
    // A conversion yields a value, and an element of that value is no part of the formal itself,
    // so conv(p).a is refused. The slice and index forms below refuse a converted prefix for the
    // same reason.
    if (prefix.value().is_converted) return fail(diagnostics, invalid_formal(pos));
    ResolvedFormal result = prefix.value();
    result.type = declaration->subtype;
    result.is_partial = true;
    return result;
  }
  if (auto* slice = std::get_if<SliceName>(&name.value)) {
    ExprResult<ResolvedFormal> prefix =
        resolve_formal(ctx, formals, scope, slice->prefix->span, slice->prefix->item, diagnostics);
    if (!prefix.ok()) return prefix;
    if (prefix.value().is_converted) return fail(diagnostics, invalid_formal(pos));
    ZEVRIK_TRY_FATAL(discrete_range_type(ctx, scope, *slice->range, diagnostics));
    // The type stays that of the prefix: an actual for p(3 downto 0) is checked against the type
    // of p, and only the partial flag changes.
    ResolvedFormal result = prefix.value();
    result.is_partial = true;
    return result;
  }
  if (CallOrIndexed* call = name.as_call()) {
    const WithRef<Designator>* innermost = innermost_designator(call->name.item);
    if (innermost == nullptr) return fail(diagnostics, invalid_formal(pos));
    // The same syntax serves for an index and a conversion, and the innermost name decides. For
    // p(0) it is the formal p, so this is an index; for conv(p) it is conv, which is no formal, so
    // this is a conversion. The failed lookup is only a test, and its diagnostic is dropped.
    if (!formals.lookup(pos, innermost->item).ok())
      return resolve_conversion(ctx, formals, scope, span, *call, diagnostics);
    // Indexes have to be plain values, so p(i => 0) and p(open) are refused.
    if (!all_positional(*call)) return fail(diagnostics, invalid_formal(pos));
    ExprResult<ResolvedFormal> prefix =
        resolve_formal(ctx, formals, scope, call->name.span, call->name.item, diagnostics);
    if (!prefix.ok()) return prefix;
    ExprResult<TypeEnt> type = formal_type_or_report(prefix.value(), diagnostics);
    if (!type.ok()) return make_err(std::move(type).error());
    // The index expressions are analysed in the scope, unlike the formal's own name. For an array
    // p of bit, p(0) yields bit as the type to check the actual against.
    ExprResult<TypeEnt> element = resolve_formal_name(ctx, scope, pos, ctx.pos(name_position(call->name)), type.value(),
                                                      call->parameters, diagnostics);
    if (!element.ok()) return make_err(std::move(element).error());
    if (prefix.value().is_converted) return fail(diagnostics, invalid_formal(pos));
    ResolvedFormal result = prefix.value();
    result.type = element.value();
    result.is_partial = true;
    return result;
  }
  return fail(diagnostics, invalid_formal(pos));
}

// The class check of an actual of a signal, variable or file parameter.
StepResult check_parameter_class(AnalyzeContext& ctx, Scope& scope, const ResolvedFormal& formal,
                                 WithTokenSpan<ActualPart>& actual, DiagnosticHandler& diagnostics) {
  // This check only reports. A wrong class still returns success, so the caller goes on to the
  // type check of the same actual; an error is returned only for a circular dependency.
  enum class Wanted : std::uint8_t { Signal, Variable, File };
  Wanted wanted = Wanted::Signal;
  if (formal.iface.kind() == InterfaceEnt::Kind::File) {
    wanted = Wanted::File;
  } else if (formal.iface.kind() == InterfaceEnt::Kind::Object) {
    const auto* object = formal.iface.ent().kind.as<Object>();
    // A constant parameter takes any expression, not just the name of an object, so there is no
    // class to check.
    if (object == nullptr || object->object_class == ObjectClass::Constant) return step_ok();
    wanted = object->object_class == ObjectClass::Signal ? Wanted::Signal : Wanted::Variable;
  } else {
    return step_ok();
  }
  // Both tables are indexed by the value of Wanted, so their entries have to keep the order of its
  // enumerators. The first table is for actuals that are no name or do not resolve, the second for
  // names that denote the wrong kind of thing.
  static constexpr std::string_view kNameMessages[] = {
      "Expression must be a name denoting a signal", "Expression must be a name denoting a variable or shared variable",
      "Expression must be a name denoting a file"};
  static constexpr std::string_view kKindMessages[] = {
      "Name must denote a signal name", "Name must denote a variable name", "Name must denote a file name"};
  const auto index = static_cast<std::size_t>(wanted);
  const SrcPos pos = ctx.pos(actual.span);
  const auto push = [&](std::string_view message) {
    diagnostics.push(Diagnostic(pos, std::string(message), ErrorCode::InterfaceModeMismatch));
  };
  Expression* expression = actual.item.as_expression();
  Name* name = expression ? expression->as_name() : nullptr;
  if (name == nullptr) {
    push(kNameMessages[index]);
    return step_ok();
  }
  ExprResult<ResolvedName> resolved = resolve_name(ctx, scope, actual.span, *name, std::nullopt, false, diagnostics);
  if (!resolved.ok()) {
    if (resolved.error().is_fatal()) return make_err(resolved.error().circular());
    push(kNameMessages[index]);
    return step_ok();
  }
  bool fits = false;
  if (wanted == Wanted::File) {
    if (const auto* other = resolved.value().as<ResolvedName::OtherEntity>()) {
      // Aliases are followed first, so an alias of a file fits as well as the file itself or a
      // file parameter passed on.
      const AnyEnt& ent = other->ent->unaliased();
      fits = ent.kind.is<AnyEntKind::File>() || ent.kind.is<AnyEntKind::InterfaceFile>();
    }
  } else if (const ObjectName* object = resolved.value().as<ObjectName>()) {
    const ObjectClass cls = object->object_class();
    // A shared variable is accepted for a variable parameter; a signal parameter takes class
    // Signal alone.
    fits = wanted == Wanted::Signal ? cls == ObjectClass::Signal
                                    : cls == ObjectClass::Variable || cls == ObjectClass::SharedVariable;
  }
  if (!fits) push(kKindMessages[index]);
  return step_ok();
}

// The actual of a type generic: a type mark, perhaps with an index constraint.
ExprResult<TypeEnt> type_generic_actual(AnalyzeContext& ctx, Scope& scope, WithTokenSpan<ActualPart>& actual,
                                        DiagnosticHandler& diagnostics) {
  Expression* expression = actual.item.as_expression();
  Name* name = expression ? expression->as_name() : nullptr;
  if (name == nullptr) {
    diagnostics.push(
        Diagnostic(ctx.pos(actual.span), "Cannot map expression to type generic", ErrorCode::MismatchedKinds));
    return reported();
  }
  // An index constraint on a type mark has the syntax of a slice: vec(7 downto 0) arrives as a
  // slice whose prefix is the type mark vec.
  if (auto* slice = std::get_if<SliceName>(&name->value)) {
    ExprResult<TypeEnt> type = resolve_type_mark(ctx, scope, slice->prefix->span, slice->prefix->item, diagnostics);
    if (!type.ok()) return type;
    const TypeEnt base = type.value().base_type();
    const auto* array = base.kind().as<Type::Array>();
    // A constraint on something other than an array is reported, but the type is still returned
    // below, so the generic gets mapped and later formals can be checked.
    if (array == nullptr) {
      diagnostics.push(Diagnostic(ctx.pos(actual.span),
                                  fmt::format("Array constraint cannot be used for {}", type.value().describe()),
                                  ErrorCode::TypeMismatch));
    } else if (!array->indexes.empty() && array->indexes.front()) {
      // The range is checked against the type of the first index, which is skipped when that index
      // has no known type.
      ZEVRIK_TRY_STEP(
          analyze_discrete_range_with_target(ctx, scope, *array->indexes.front(), *slice->range, diagnostics));
    }
    // The type mark alone is the result; the constraint is checked but does not become part of the
    // mapped type.
    return type;
  }
  // A constraint given by a single name, vec(idx), has the syntax of a call. Here too the type
  // mark in front is what the generic is mapped to.
  if (CallOrIndexed* call = name->as_call(); call != nullptr && all_positional(*call)) {
    return resolve_type_mark(ctx, scope, call->name.span, call->name.item, diagnostics);
  }
  return resolve_type_mark(ctx, scope, actual.span, *name, diagnostics);
}

// The actual of a subprogram generic: a subprogram of the formal's signature, or an operator.
ExprResult<std::monostate> subprogram_generic_actual(AnalyzeContext& ctx, Scope& scope, const ResolvedFormal& formal,
                                                     const InstanceMapping& mapping, WithTokenSpan<ActualPart>& actual,
                                                     DiagnosticHandler& diagnostics) {
  // A mismatch found here is reported yet returns success, so the caller goes on with the next
  // association. A name that does not resolve returns its error, which ends the list.
  const SrcPos pos = ctx.pos(actual.span);
  Expression* expression = actual.item.as_expression();
  if (expression != nullptr) {
    if (const Literal* literal = expression->as_literal(); literal != nullptr && literal->as_string() != nullptr) {
      // An operator such as "+" is written as a string literal. The text only has to be an
      // operator symbol; it is not compared with the formal's signature here.
      if (!operator_from_latin1(*literal->as_string())) {
        diagnostics.push(Diagnostic(pos, "Invalid operator symbol", ErrorCode::InvalidOperatorSymbol));
      }
      return std::monostate{};
    }
  }
  Name* name = expression ? expression->as_name() : nullptr;
  if (name == nullptr) {
    diagnostics.push(Diagnostic(pos, "Cannot map expression to subprogram generic", ErrorCode::MismatchedKinds));
    return std::monostate{};
  }
  ExprResult<ResolvedName> resolved = resolve_name(ctx, scope, actual.span, *name, std::nullopt, false, diagnostics);
  if (!resolved.ok()) return make_err(std::move(resolved).error());
  const auto* overloaded = resolved.value().as<ResolvedName::Overloaded>();
  if (overloaded == nullptr) {
    diagnostics.push(Diagnostic(pos, fmt::format("Cannot map {} to subprogram generic", resolved.value().describe()),
                                ErrorCode::MismatchedKinds));
    return std::monostate{};
  }
  const OverloadedEnt subprogram = OverloadedEnt::create(formal.iface.ent());
  // The formal's types are first replaced by the actuals mapped so far. With type generic t mapped
  // to integer, a formal function with a parameter of type t asks for one with a parameter of type
  // integer. The type generic therefore has to be associated earlier in the list.
  SignatureKey key = map_types(subprogram.signature().key_types(), mapping);
  // The signature has to match the key exactly; this is a lookup, not the resolution of a call.
  // The reference is set to the one subprogram found among the overloads.
  if (std::optional<OverloadedEnt> found = overloaded->names.get(key)) {
    if (Reference* slot = designator_slot(*name)) slot->set(found->id());
    return std::monostate{};
  }
  Diagnostic diagnostic(pos,
                        fmt::format("Cannot map '{}' to subprogram generic {}{}", overloaded->designator.to_string(),
                                    formal.iface.ent().designator.to_string(), describe_signature_key(key, ctx.arena)),
                        ErrorCode::MismatchedKinds);
  // Lists the overloads that were found, so the user can see why none of them fits.
  add_found_candidates(diagnostic, "Does not match", overloaded->names);
  diagnostics.push(std::move(diagnostic));
  return std::monostate{};
}

}  // namespace

// Goes inwards by one step only, to the part that a message should point at: for a.b the token of
// b, for a(1)(2) the span of a(1). A simple name gives its own span.
TokenSpan name_position(const WithTokenSpan<Name>& name) {
  const Name& n = name.item;
  if (const SelectedName* selected = n.as_selected()) return TokenSpan::single(selected->suffix.token);
  if (const SelectedAllName* all = n.as_selected_all()) return all->prefix->span;
  if (const SliceName* slice = n.as_slice()) return slice->prefix->span;
  if (const AttributeName* attribute = n.as_attribute()) return attribute->name.span;
  if (const CallOrIndexed* call = n.as_call()) return call->name.span;
  return name.span;
}

// Covers object interfaces only; a file, type, subprogram or package formal answers false here,
// and subprograms have their own test below.
bool is_defaulted_object(const InterfaceEnt& formal) {
  if (formal.kind() != InterfaceEnt::Kind::Object) return false;
  const auto* object = formal.ent().kind.as<Object>();
  return object != nullptr && object->has_default;
}

namespace {

// A formal subprogram that a generic map may leave out: one with a named default, or with the
// default `is <>` when its designator denotes something visible at the instantiation (which
// profile fits is left to the instance's uses).
bool is_defaulted_subprogram(AnalyzeContext& ctx, Scope* instantiation, const InterfaceEnt& formal) {
  if (formal.kind() != InterfaceEnt::Kind::Subprogram) return false;
  const auto* overloaded = formal.ent().kind.as<Overloaded>();
  const auto* subprogram = overloaded ? overloaded->as<Overloaded::InterfaceSubprogram>() : nullptr;
  if (subprogram == nullptr) return false;
  using Default = Overloaded::InterfaceSubprogram::Default;
  // Of the defaults other than `is <>`, only a named one lets the formal be left out.
  if (subprogram->default_ != Default::Box) return subprogram->default_ == Default::Name;
  // Without a scope to search, `is <>` is taken as satisfied, so the formal is not reported as
  // missing.
  if (instantiation == nullptr) return true;
  auto found = instantiation->lookup(formal.ent().designator);
  // When it is not certain that the name is absent, the formal passes as defaulted, so that no
  // missing association is reported on a doubtful lookup.
  return found.ok() || !lookup_failure_is_known(ctx, found.error());
}

// The formal package's region is the generic package's own, so its types are those the
// actual instance copied: within the instance they stand for the actual's copies, so that
// the instance's declarations fit those of the actual package.
void map_package_actual(InstanceMapping& mapping, const ResolvedName& actual) {
  const auto* design = actual.as<ResolvedName::Design>();
  const auto* instance = design ? design->ent.design().as<Design::PackageInstance>() : nullptr;
  // An actual that is no package instance adds nothing to the mapping and is not reported here.
  if (instance == nullptr) return;
  for (const auto& [designator, named] : instance->region.entities()) {
    const AnyEnt* ent = named.as_single();
    // Keeps only types that are copies of a type of the generic package, since their relation
    // leads back to the original. The original's id becomes the key and the copy the value: where
    // the generic package declares T and the actual instance holds its copy of T, a formal type T
    // is from then on read as that copy.
    if (ent == nullptr || !ent->kind.is<Type>() || ent->related().kind != Relation::Kind::InstanceOf) continue;
    mapping.insert_or_assign(ent->related().entity->id, TypeEnt::create(*ent));
  }
}

}  // namespace

// Looks the id up once and does not look inside the type: only a type that is itself a key is
// replaced, and the replacement is not mapped again.
TypeEnt map_instantiated_type(const InstanceMapping& mapping, TypeEnt type) {
  if (mapping.empty()) return type;
  if (const auto found = mapping.find(type.id()); found != mapping.end()) return found->second;
  return type;
}

ExprResult<std::vector<MappingEntry>> map_actuals_to_formals(AnalyzeContext& ctx, const FormalRegion& formals,
                                                             Scope& scope, std::vector<AssociationElement>& elements,
                                                             DiagnosticHandler& diagnostics) {
  bool misordered = false;
  bool positional_after = false;
  // Walks backwards, so one flag tells whether a positional element follows. For (a => 1, 2, b =>
  // 3) it passes b, notes the 2 and reports a. The test comes before the decrement, so index 0 is
  // visited and the unsigned counter ends the loop without being used after it wraps.
  for (std::size_t i = elements.size(); i-- > 0;) {
    if (!elements[i].formal) {
      positional_after = true;
    } else if (positional_after) {
      diagnostics.push(Diagnostic(ctx.pos(elements[i].formal->span),
                                  "Named arguments are not allowed before positional arguments",
                                  ErrorCode::NamedBeforePositional));
      misordered = true;
    }
  }
  // Each misplaced name has been reported by now. Nothing is resolved, because in such a list an
  // element's place does not tell which formal it belongs to.
  if (misordered) return reported();
  std::vector<MappingEntry> entries;
  entries.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    AssociationElement& element = elements[i];
    if (!element.formal) {
      // Positional elements come first after the check above, so the index of the element is also
      // the index of its formal.
      if (i < formals.size()) {
        const InterfaceEnt& iface = formals[i];
        entries.push_back(MappingEntry{element.actual.span,
                                       ResolvedFormal{iface, i, iface.type_mark(), false, false, std::nullopt}});
      } else {
        diagnostics.push(
            Diagnostic(ctx.pos(element.actual.span), "Unexpected extra argument", ErrorCode::TooManyArguments));
        // The placeholder keeps the index of each entry equal to that of its element, on which
        // analyze_association_list relies, and it makes the completeness check fail later.
        entries.push_back(MappingEntry{element.actual.span, std::nullopt});
      }
      continue;
    }
    WithTokenSpan<Name>& formal = *element.formal;
    ExprResult<ResolvedFormal> resolved = resolve_formal(ctx, formals, scope, formal.span, formal.item, diagnostics);
    if (!resolved.ok()) {
      // A fatal error ends the mapping. Any other has been reported, and the element gets a
      // placeholder so that the remaining ones are still resolved.
      if (resolved.error().is_fatal()) return make_err(std::move(resolved).error());
      entries.push_back(MappingEntry{formal.span, std::nullopt});
      continue;
    }
    entries.push_back(MappingEntry{formal.span, std::move(resolved).value()});
  }
  return entries;
}

namespace {

// The completeness check; the formals of the entries are copied into `resolved` when given
// (a trial keeps them, the analysis of the chosen candidate has them already). False when
// it failed, which is reported.
bool associations_complete(AnalyzeContext& ctx, const SrcPos& pos, const std::vector<MappingEntry>& entries,
                           const FormalRegion& formals, DiagnosticHandler& diagnostics, Scope* instantiation,
                           std::vector<ResolvedFormal>* resolved) {
  bool failed = false;
  if (resolved != nullptr) resolved->reserve(entries.size());
  // By formal index: where each formal was last associated, and whether partially. Every call
  // resolution checks this, so it is one array rather than a tree.
  std::vector<std::optional<std::pair<TokenSpan, bool>>> associated(formals.size());
  for (const MappingEntry& entry : entries) {
    if (!entry.formal) {
      // The problem was reported where the entry was made; here it only makes the check fail.
      failed = true;
      continue;
    }
    const ResolvedFormal& formal = *entry.formal;
    // An index beyond the formals of this region extends the array, so that the accesses below
    // stay within it.
    if (formal.index >= associated.size()) associated.resize(formal.index + 1);
    if (const auto& earlier = associated[formal.index]) {
      // Two associations of one formal are allowed only when both are partial: p(0) and p(1) pass,
      // while p twice, or p(0) followed by p, is reported. Whether two partial ones overlap is not
      // compared.
      if (!formal.is_partial || !earlier->second) {
        diagnostics.push(
            Diagnostic(ctx.pos(entry.pos),
                       capitalize(fmt::format("{} has already been associated", formal.iface.ent().describe())),
                       ErrorCode::AlreadyAssociated)
                .add_related(ctx.pos(earlier->first), "Previously associated here"));
        failed = true;
      }
    }
    // The latest association replaces the earlier one, so a third association of the same formal
    // refers back to the second.
    associated[formal.index] = std::pair<TokenSpan, bool>{entry.pos, formal.is_partial};
    if (resolved != nullptr) resolved->push_back(formal);
  }
  // Omissions are looked for even when an entry has failed, so a misspelt formal name can give
  // both its own message and one for the formal left out.
  for (std::size_t i = 0; i < formals.size(); ++i) {
    // An element with an open actual has an entry as well, so p => open counts as an association
    // of p here.
    if (associated[i]) continue;
    const InterfaceEnt& formal = formals[i];
    if (is_defaulted_object(formal) || is_defaulted_subprogram(ctx, instantiation, formal)) continue;
    // An output port may be left unconnected. This holds for port lists only: an output signal
    // parameter of a subprogram still has to be associated.
    if (formals.list_kind() == InterfaceListKind::Port && formal.is_output_signal()) continue;
    Diagnostic diagnostic(pos, capitalize(fmt::format("No association of {}", formal.ent().describe())),
                          ErrorCode::Unassociated);
    diagnostic.opt_related(formal.ent().decl_pos, "Defined here");
    diagnostics.push(std::move(diagnostic));
    failed = true;
  }
  return !failed;
}

}  // namespace

// On success the result holds one formal per entry, in the order of the entries, since an entry
// without a formal makes the check fail.
ExprResult<std::vector<ResolvedFormal>> check_association_completeness(AnalyzeContext& ctx, const SrcPos& pos,
                                                                       std::vector<MappingEntry> entries,
                                                                       const FormalRegion& formals,
                                                                       DiagnosticHandler& diagnostics,
                                                                       Scope* instantiation) {
  std::vector<ResolvedFormal> resolved;
  if (!associations_complete(ctx, pos, entries, formals, diagnostics, instantiation, &resolved)) return reported();
  return resolved;
}

// The mapping is both input and output: the loop adds to it as it meets type and package generics,
// and what the caller put in before takes part from the start. The elements are handled in source
// order, so an association only benefits from those before it.
ExprResult<std::monostate> analyze_association_list(AnalyzeContext& ctx, const SrcPos& pos, const FormalRegion& formals,
                                                    InstanceMapping& mapping, Scope& scope,
                                                    std::vector<AssociationElement>& elements,
                                                    DiagnosticHandler& diagnostics,
                                                    std::span<const std::optional<TypeEnt>> settled) {
  ExprResult<std::vector<MappingEntry>> mapped = map_actuals_to_formals(ctx, formals, scope, elements, diagnostics);
  if (!mapped.ok()) return make_err(std::move(mapped).error());
  std::vector<MappingEntry>& entries = mapped.value();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    WithTokenSpan<ActualPart>& actual = elements[i].actual;
    if (actual.item.is_open()) continue;
    // An actual that is not open holds an expression; the dereferences below rely on that.
    Expression* expression = actual.item.as_expression();
    if (!entries[i].formal) {
      NullDiagnostics discard;
      // The formal has already been reported, so the actual has no expected type. It is still
      // analysed, but its diagnostics are dropped and only a fatal error counts.
      ZEVRIK_TRY_FATAL(expression_type(ctx, scope, actual.span, *expression, discard));
      continue;
    }
    const ResolvedFormal& formal = *entries[i].formal;
    if (formals.list_kind() == InterfaceListKind::Parameter) {
      ZEVRIK_TRY_STEP(check_parameter_class(ctx, scope, formal, actual, diagnostics));
    }
    switch (formal.iface.kind()) {
      case InterfaceEnt::Kind::Object:
      case InterfaceEnt::Kind::File: {
        // map_instantiated_type needs a type here, and an object or file interface has one; its
        // absence is an internal error.
        if (!formal.type) internal_error("Object or file interface without type");
        if (formal.converted_from) {
          if (const std::optional<ConvertedActual> converted = converted_actual(*expression)) {
            // Conversions on both sides: the formal's conversion yields the type of the
            // actual's object, and the actual's conversion the formal's own type. One
            // mismatch is enough: after the object's, the actual's is not reported.
            NullDiagnostics discard;
            ExprResult<ExpressionType> object =
                expression_type(ctx, scope, converted->span, *converted->object, discard);
            if (!object.ok() && object.error().is_fatal()) return make_err(std::move(object).error());
            // For conv_a(p) => conv_b(s), with p of type B and conv_a returning A, this is A,
            // which the object s has to have. The formal's own type, B, is what conv_b(s) has to
            // yield.
            const TypeEnt converted_type = map_instantiated_type(mapping, *formal.type);
            const TypeEnt* object_type = object.ok() ? object.value().as_unambiguous() : nullptr;
            // An object without an unambiguous type, or an unanalysed type on either side, counts
            // as fitting, so no mismatch is reported on doubt.
            const bool object_fits =
                object_type == nullptr || is_unanalysed_type(*object_type) || is_unanalysed_type(converted_type) ||
                TypeMatcher{}.type_can_be_target(*object_type, converted_type.base_type());
            if (!object_fits) {
              // The first look discarded its diagnostics. The object is analysed again, now
              // against the type it should have, so that the mismatch is reported at the object.
              ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, converted_type, converted->span,
                                                             *converted->object, diagnostics));
            }
            const TypeEnt own = map_instantiated_type(mapping, *formal.converted_from);
            ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, own, actual.span, *expression,
                                                           object_fits ? diagnostics : discard));
            break;
          }
        }
        // Also the way for a formal conversion whose actual has none: formal.type is then the type
        // that the conversion yields, and the plain actual is checked against it.
        const TypeEnt target = map_instantiated_type(mapping, *formal.type);
        // `settled` holds types already found for the actuals, by element index, and may be
        // shorter than the list or have gaps. An actual whose settled type fits the mapped target
        // is not analysed a second time.
        if (i < settled.size() && settled[i] && settled_fits(*settled[i], target)) break;
        ZEVRIK_TRY_STEP(analyze_expression_with_target(ctx, scope, target, actual.span, *expression, diagnostics));
        break;
      }
      case InterfaceEnt::Kind::Type: {
        ExprResult<TypeEnt> type = type_generic_actual(ctx, scope, actual, diagnostics);
        // Leaves the list on any error: without a mapping for this generic, later formals of its
        // type would be checked against the generic type itself.
        if (!type.ok()) return make_err(std::move(type).error());
        // From here on, a later formal declared with this generic type is checked against the
        // actual type.
        mapping.insert_or_assign(formal.iface.id(), type.value());
        break;
      }
      case InterfaceEnt::Kind::Subprogram: {
        ExprResult<std::monostate> done = subprogram_generic_actual(ctx, scope, formal, mapping, actual, diagnostics);
        if (!done.ok()) return done;
        break;
      }
      case InterfaceEnt::Kind::Package: {
        Name* name = expression->as_name();
        if (name == nullptr) {
          diagnostics.push(
              Diagnostic(ctx.pos(actual.span), "Cannot map expression to package generic", ErrorCode::MismatchedKinds));
          // Leaves only the switch, so the associations after this one are still checked.
          break;
        }
        ExprResult<ResolvedName> resolved =
            resolve_name(ctx, scope, actual.span, *name, std::nullopt, false, diagnostics);
        if (!resolved.ok()) return make_err(std::move(resolved).error());
        map_package_actual(mapping, resolved.value());
        break;
      }
    }
  }
  // Runs after the actuals, so messages about them come before those about formals left out. The
  // scope is passed for a generic map alone, where the default `is <>` of a formal subprogram is
  // looked up at the instantiation.
  if (!associations_complete(ctx, pos, entries, formals, diagnostics,
                             formals.list_kind() == InterfaceListKind::Generic ? &scope : nullptr, nullptr)) {
    return reported();
  }
  return std::monostate{};
}

}  // namespace zevrik

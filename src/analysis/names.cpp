/// @file names.cpp
/// @brief Name resolution: simple names through the scope, prefixes from the inside out,
/// each suffix applied to what its prefix denotes, external names, and a name used as a
/// value against the type its context expects, with calls chosen among their overloads.
#include "analysis/names.h"

#include <fmt/format.h>

#include "analysis/attribute_name.h"
#include "analysis/declarative.h"
#include "analysis/expression.h"
#include "analysis/indexed.h"
#include "analysis/overload.h"
#include "analysis/subtype_indication.h"
#include "ast/display.h"
#include "named_entity/entity_diagnostics.h"

namespace zevrik {

namespace {

// Whether a call-or-index list can be a list of indexes: positional actuals only, none open.
bool can_be_index_list(const CallOrIndexed& call) {
  // An empty list passes too, since the loop only looks for a formal or an open actual. Callers
  // that pass the list on to a conversion count its elements themselves.
  for (const AssociationElement& element : call.parameters.items) {
    if (element.formal || element.actual.item.is_open()) return false;
  }
  return true;
}

// The words complete the sentence built by cannot_be, as in "... cannot be sliced". A list with a
// formal or an open actual cannot index anything, so it is worded as a call. Simple and external
// names are no suffixes and give an empty text.
std::string_view suffix_words(const Name& suffix) {
  if (suffix.as_selected() != nullptr) return "selected";
  if (suffix.as_selected_all() != nullptr) return "accessed with .all";
  if (suffix.as_slice() != nullptr) return "sliced";
  if (suffix.as_attribute() != nullptr) return "the prefix of an attribute";
  if (const CallOrIndexed* call = suffix.as_call())
    return can_be_index_list(*call) ? "indexed" : "called as a function";
  return "";
}

// The prefix of a name that has one, with its span.
WithTokenSpan<Name>* prefix_of(Name& name) {
  // The pointer leads into the syntax tree and not to a copy, so references set through it later
  // are stored in the name itself. It stays owned by `name`.
  if (auto* selected = name.as_selected()) return &selected->prefix;
  if (auto* all = std::get_if<SelectedAllName>(&name.value)) return all->prefix.get();
  if (auto* slice = std::get_if<SliceName>(&name.value)) return slice->prefix.get();
  if (auto* attribute = std::get_if<std::unique_ptr<AttributeName>>(&name.value)) return &(*attribute)->name;
  if (auto* call = std::get_if<std::unique_ptr<CallOrIndexed>>(&name.value)) return &(*call)->name;
  return nullptr;
}

// The conversion's error carries a message and a code but no position. The caller supplies one:
// the whole span for a simple name, the suffix alone for a selected one.
ExprResult<ResolvedName> from_entity_or_report(Result<ResolvedName, ResolvedNameError> converted, const SrcPos& pos,
                                               DiagnosticHandler& diagnostics) {
  if (converted.ok()) return ExprResult<ResolvedName>(std::in_place, std::move(converted).value());
  diagnostics.push(Diagnostic(pos, converted.error().message, converted.error().code));
  return reported();
}

// Shared by the prefix used without actuals and by the call with actuals, so both report a chosen
// overload without a return type in the same words.
Diagnostic procedure_in_expression(const SrcPos& pos) {
  return Diagnostic(pos, "Procedure calls are not valid in names and expressions", ErrorCode::MismatchedKinds);
}

ExprResult<ResolvedName> resolve_simple_name(AnalyzeContext& ctx, Scope& scope, TokenSpan span,
                                             WithRef<Designator>& simple, DiagnosticHandler& diagnostics) {
  // The answer is read where the lookup left it: most names are found, and moving each one
  // out into an optional first cost more than the rest of this function.
  Result<NamedEntities, LookupError> found = scope.lookup(simple.item);
  // Owns the entities that a recovery supplies. It is declared outside the branch because `named`
  // points into it for the rest of the function.
  std::optional<NamedEntities> recovered;
  NamedEntities* named = nullptr;
  if (found.ok()) {
    named = &found.value();
  } else {
    recovered = recover_or_report(ctx, scope, found.error(), span, diagnostics);
    if (!recovered) return reported();
    named = &*recovered;
  }
  if (const AnyEnt* single = named->as_single()) {
    // Set before the conversion below, so the name refers to its entity even when that entity is
    // then refused.
    simple.reference.set(single->id);
    // A shortcut past the general conversion and its error handling for entities that have a
    // common value.
    if (ResolvedName::has_common_value(*single)) return ResolvedName::common_value(*single);
    return from_entity_or_report(ResolvedName::from_scope_entity(*single), ctx.pos(span), diagnostics);
  }
  // The reference stays unset, as it is not yet known which overload is meant:
  // overloaded_value_or_report or resolve_call stores the choice later. The overloads are moved
  // out, so the lookup's answer must not be read after this.
  return ExprResult<ResolvedName>(std::in_place, ResolvedName::Overloaded{simple.item, ctx.pos(span),
                                                                          std::move(*named->as_overloaded())});
}

// A selection in a library or a design unit; none when the prefix is of another kind.
std::optional<ExprResult<ResolvedName>> select_in_unit(AnalyzeContext& ctx, const ResolvedName& prefix,
                                                       TokenSpan prefix_span, SelectedName& selected,
                                                       DiagnosticHandler& diagnostics) {
  const WithToken<Designator> suffix{selected.suffix.item.item, selected.suffix.token};
  Reference& reference = selected.suffix.item.reference;
  if (const auto* library = prefix.as<ResolvedName::Library>()) {
    ExprResult<const AnyEnt*> unit =
        ctx.get_primary_unit(ctx.pos(suffix.token), library->name, suffix.item, diagnostics);
    // The error is passed on as it came, so a failure that must stop the analysis keeps its kind
    // on the way up.
    if (!unit.ok()) return make_err(std::move(unit).error());
    reference.set(unit.value()->id);
    return ResolvedName(ResolvedName::Design{DesignEnt::from_any(*unit.value())});
  }
  if (const auto* design = prefix.as<ResolvedName::Design>()) {
    auto found = design->ent.selected(ctx.token_access, prefix_span, suffix);
    if (!found.ok()) {
      // Nested packages are only in their own region: their absence proves nothing.
      const bool missing = found.error().code == ErrorCode::Unresolved;
      if (!missing || !may_declare_unanalysed(ctx.root, suffix.item)) {
        diagnostics.push(std::move(found).error());
      }
      return reported();
    }
    const NamedEntities& entities = found.value();
    if (const AnyEnt* single = entities.as_single()) {
      reference.set(single->id);
      return from_entity_or_report(ResolvedName::from_design_entity(*single), ctx.pos(suffix.token), diagnostics);
    }
    // The suffix's reference is left open, to be set when actuals or an expected type have picked
    // one overload.
    return ResolvedName(ResolvedName::Overloaded{suffix.item, ctx.pos(suffix.token), *entities.as_overloaded()});
  }
  return std::nullopt;
}

// An expanded name whose prefix is the unit, statement or loop enclosing it: what that
// region declares; none when the prefix encloses no scope here.
std::optional<ExprResult<ResolvedName>> select_in_enclosing(AnalyzeContext& ctx, Scope& scope,
                                                            const ResolvedName& prefix, SelectedName& selected,
                                                            DiagnosticHandler& diagnostics) {
  // A resolved name has one variant, so at most one of the two tests applies. Prefixes of other
  // kinds name no region and leave the selection to the caller.
  const AnyEnt* owner = nullptr;
  if (const auto* design = prefix.as<ResolvedName::Design>()) owner = &design->ent.ent();
  if (const auto* other = prefix.as<ResolvedName::OtherEntity>()) owner = other->ent;
  if (owner == nullptr) return std::nullopt;
  const Designator& designator = selected.suffix.item.item;
  // Two levels of answer: an outer none means that the owner encloses no scope here, an inner none
  // that it does but declares no such name. Only the first lets the caller go on to
  // select_in_unit.
  std::optional<std::optional<NamedEntities>> found = scope.lookup_in_owner(owner->id, designator);
  if (!found) return std::nullopt;
  const SrcPos pos = ctx.pos(selected.suffix.token);
  if (!*found) {
    if (!may_declare_unanalysed(ctx.root, designator)) {
      diagnostics.push(no_declaration_within(*owner, pos, designator));
    }
    // An enclosing region without the name ends the resolution, whether or not a diagnostic was
    // pushed. The diagnostic is held back while a declaration not yet analysed may supply the
    // name.
    return reported();
  }
  const NamedEntities& entities = **found;
  if (const AnyEnt* single = entities.as_single()) {
    selected.suffix.item.reference.set(single->id);
    return from_entity_or_report(ResolvedName::from_scope_entity(*single), pos, diagnostics);
  }
  return ResolvedName(ResolvedName::Overloaded{designator, pos, *entities.as_overloaded()});
}

// An expanded name whose prefix is an enclosing subprogram ("+".a or f.a inside f): the
// suffix is what the scope sees under that name when the subprogram declares it. None when
// the prefix names no enclosing subprogram, which then stands for a call.
std::optional<ExprResult<ResolvedName>> select_in_enclosing_subprogram(AnalyzeContext& ctx, Scope& scope,
                                                                       const ResolvedName::Overloaded& prefix,
                                                                       SelectedName& selected,
                                                                       DiagnosticHandler& diagnostics) {
  // Compared by designator and not by id, because the prefix may stand for several overloads and
  // nothing tells yet which of them encloses the name.
  const auto is_prefix = [&](const AnyEnt* ent) {
    return ent != nullptr && ent->is_overloaded() && ent->designator == prefix.designator;
  };
  Result<NamedEntities, LookupError> found = scope.lookup(selected.suffix.item.item);
  // Not reported: the suffix may be an element of the value that the subprogram returns, whose
  // name the scope need not know. None makes the caller read the prefix as a call.
  if (!found.ok()) return std::nullopt;
  const NamedEntities& entities = found.value();
  if (const AnyEnt* single = entities.as_single()) {
    if (is_prefix(single->parent)) {
      selected.suffix.item.reference.set(single->id);
      return from_entity_or_report(ResolvedName::from_scope_entity(*single), ctx.pos(selected.suffix.token),
                                   diagnostics);
    }
    // Declared in a region nested in the subprogram, it may hide the one the name means:
    // nothing to check then.
    for (const AnyEnt* parent = single->parent; parent != nullptr; parent = parent->parent) {
      // Walking outwards found the subprogram further up than the direct parent. No diagnostic is
      // pushed, and the answer keeps the caller from reading the prefix as a call.
      if (is_prefix(parent)) return ExprResult<ResolvedName>(reported());
    }
    return std::nullopt;
  }
  const OverloadedName& overloaded = *entities.as_overloaded();
  // One overload declared directly in the subprogram is enough. The whole set is then returned,
  // including members declared elsewhere, and the choice among them is left to the later steps.
  for (const OverloadedEnt& member : overloaded.entities()) {
    if (is_prefix(member.ent().parent)) {
      return ResolvedName(
          ResolvedName::Overloaded{selected.suffix.item.item, ctx.pos(selected.suffix.token), overloaded});
    }
  }
  return std::nullopt;
}

// An overloaded prefix used as a value: the function called without actuals, or the
// literal, it stands for.
ExprResult<ResolvedName> overloaded_prefix_value(AnalyzeContext& ctx, const ResolvedName::Overloaded& overloaded,
                                                 Name& prefix, TokenSpan prefix_span, bool report_ambiguity,
                                                 DiagnosticHandler& diagnostics) {
  // No expected type is given, since the context's type applies to the whole name and not to its
  // prefix. A unique answer has its reference stored in `prefix` by this call.
  std::optional<OverloadResolution> value =
      overloaded_value_or_report(ctx, overloaded, std::nullopt, prefix, diagnostics);
  if (!value) return reported();
  const OverloadResolution& resolution = *value;
  if (const OverloadedEnt* unique = resolution.as_unique()) {
    // An overload without a return type is a procedure, which has no value for a suffix to be
    // applied to.
    if (std::optional<TypeEnt> type = unique->return_type()) {
      return ResolvedName(ResolvedName::Expression{TypeCandidates::unambiguous(*type)});
    }
    diagnostics.push(procedure_in_expression(ctx.pos(prefix_span)));
    return reported();
  }
  const std::vector<OverloadedEnt>& candidates = *resolution.as_ambiguous();
  std::optional<TypeSet> types = overloaded_return_types(candidates);
  // No set of types is taken to mean that a procedure is among the candidates, so the message is
  // the same as for a unique procedure.
  if (!types) {
    diagnostics.push(procedure_in_expression(ctx.pos(prefix_span)));
    return reported();
  }
  // Whether or not this is pushed, the candidate types are returned below, so a caller that knows
  // more can still choose among them.
  if (report_ambiguity && !overloads_may_be_unanalysed(ctx, overloaded.designator)) {
    diagnostics.push(ambiguous_call(overloaded.pos, overloaded.designator, candidates));
  }
  return ResolvedName(ResolvedName::Expression{TypeCandidates::ambiguous(std::move(*types))});
}

// Whether the package a package path names is in its library. A path is followed at
// elaboration, so one to a unit that is not there yet is no error now.
bool package_path_unit_exists(AnalyzeContext& ctx, Name& path) {
  const Designator* package = nullptr;
  // The walk goes from the last suffix inwards, overwriting `package` at each step. For
  // lib.pkg.sig it holds sig, then pkg, and `current` ends at lib: the library is lib and the unit
  // is pkg.
  Name* current = &path;
  while (auto* selected = current->as_selected()) {
    package = &selected->suffix.item.item;
    current = &selected->prefix.item;
  }
  const WithRef<Designator>* first = current->as_designator();
  const Symbol* library = first != nullptr ? first->item.as_identifier() : nullptr;
  const Symbol* unit = package != nullptr ? package->as_identifier() : nullptr;
  // A path without a selection, or with a part that is no identifier, cannot be looked up here.
  // True hands it to resolve_name, which judges it in the usual way.
  if (library == nullptr || unit == nullptr) return true;
  // work is no library name of its own but stands for the library of the unit being analysed.
  const Library* units = ctx.root.get_library(*library == ctx.work_sym ? ctx.current_unit.library_name : *library);
  // A library that is not found also answers true, so that resolve_name gets to report it. False
  // is left for a known library that lacks the unit.
  return units == nullptr || units->get_primary_unit(*unit) != nullptr;
}

ExprResult<ResolvedName> resolve_external_name(AnalyzeContext& ctx, Scope& scope, ExternalName& external,
                                               DiagnosticHandler& diagnostics) {
  // The subtype comes first because it decides the result: without it there is no type to give the
  // object, whatever the path leads to.
  ExprResult<TypeEnt> subtype = analyze_subtype_indication(ctx, scope, external.subtype, diagnostics);
  if (!subtype.ok()) return make_err(std::move(subtype).error());
  const TypeEnt declared = subtype.value();
  // Only a package path can be followed before elaboration.
  auto* package = std::get_if<ExternalPath::Package>(&external.path.item.value);
  // When the path is of another form, or its unit is not there, nothing is checked and the written
  // class and subtype are taken as they stand.
  if (package != nullptr && package_path_unit_exists(ctx, package->name.item)) {
    ExprResult<ResolvedName> path =
        resolve_name(ctx, scope, package->name.span, package->name.item, std::nullopt, false, diagnostics);
    if (!path.ok()) return path;
    const SrcPos pos = ctx.pos(package->name.span);
    if (const ObjectName* object = path.value().as<ObjectName>()) {
      const TypeEnt found = object->type_mark();
      // A type whose declaration has not been analysed, on either side, can be neither matched nor
      // refused, so the comparison is skipped.
      if (!is_unanalysed_type(found) && !is_unanalysed_type(declared) &&
          !TypeMatcher{}.type_can_be_target(found, declared.base_type())) {
        diagnostics.push(type_mismatch(pos, object->describe_type(), declared));
      }
      // Tested apart from the type, so a path to an object of the wrong type and the wrong class
      // gives two diagnostics.
      if (external_object_class(object->object_class()) != external.class_) {
        diagnostics.push(Diagnostic(
            pos,
            fmt::format("class {} does not match {}", vhdl_word(external.class_), vhdl_word(object->object_class())),
            ErrorCode::MismatchedObjectClass));
      }
    } else {
      diagnostics.push(
          Diagnostic(pos, "External path must point to a constant, variable or signal", ErrorCode::MismatchedKinds));
    }
  }
  // Built from the written class and subtype and not from the object found, so a mismatch reported
  // above does not change how the rest of the name is analysed.
  return ResolvedName(ObjectName{ObjectBase{ObjectBase::ExternalName{external.class_}}, declared});
}

// The suffix of `name` applied to the type of an object or value.
ExprResult<ResolvedName> suffix_on_type(AnalyzeContext& ctx, Scope& scope, TokenSpan prefix_span, TokenSpan span,
                                        const ResolvedName& prefix, TypeEnt type, Name& name,
                                        DiagnosticHandler& diagnostics) {
  // Finds what the suffix picks out of the type alone; the code below joins that to the prefix,
  // whose kind decides whether the outcome is an object or a value.
  ExprResult<SuffixOutcome> applied = resolve_suffix_on_type(ctx, scope, prefix_span, span, type, name, diagnostics);
  if (!applied.ok()) return make_err(std::move(applied).error());
  SuffixOutcome& outcome = applied.value();
  if (const TypeEnt* part = std::get_if<TypeEnt>(&outcome.value)) {
    // The part keeps the base of its object, so an element or slice of a signal is still a signal.
    // A part of a value, such as the result of a call, is again a value.
    if (const ObjectName* object = prefix.as<ObjectName>()) return ResolvedName(ObjectName{object->base, *part});
    return ResolvedName(ResolvedName::Expression{TypeCandidates::unambiguous(*part)});
  }
  if (auto* methods = std::get_if<SuffixOutcome::Methods>(&outcome.value)) {
    // Methods stay overloaded here: a call around this name, or its use as a value, chooses among
    // them.
    return ResolvedName(ResolvedName::Overloaded{methods->designator, methods->pos, std::move(methods->names)});
  }
  // Nothing is known of the elements or fields of such a type (an array class of a generic).
  if (is_unanalysed_type(type)) return reported();
  // What arrives here is a suffix that does not apply to an analysed type, for example an index on
  // an integer.
  diagnostics.push(cannot_be(ctx.pos(prefix_span), prefix, name));
  return reported();
}

// A type name followed by an association list: a conversion when it has one positional
// actual, else the type itself.
ExprResult<ResolvedName> suffix_on_type_name(AnalyzeContext& ctx, Scope& scope, TokenSpan prefix_span, TokenSpan span,
                                             const ResolvedName& prefix, TypeEnt type, Name& name,
                                             DiagnosticHandler& diagnostics) {
  if (auto* selected = name.as_selected()) {
    WithToken<WithRef<Designator>>& suffix = selected->suffix;
    // The prefix is a type and not an object, so the selection looks into the type's own
    // declaration, for record elements or methods.
    auto found = type.selected(ctx.token_access, prefix_span, WithToken<Designator>{suffix.item.item, suffix.token});
    if (!found.ok()) {
      diagnostics.push(std::move(found).error());
      return reported();
    }
    // An element selected from a type name stands for the element's subtype and not for an object,
    // as there is no object it could belong to.
    if (const AnyEnt* const* element = std::get_if<const AnyEnt*>(&found.value())) {
      const auto* declaration = (*element)->kind.as<AnyEntKind::ElementDeclaration>();
      if (declaration == nullptr) internal_error("A record element that is no element declaration");
      return ResolvedName(ResolvedName::Type{declaration->subtype});
    }
    return ResolvedName(ResolvedName::Overloaded{suffix.item.item, ctx.pos(suffix.token),
                                                 std::get<OverloadedName>(std::move(found).value())});
  }
  if (CallOrIndexed* call = name.as_call()) {
    std::vector<AssociationElement>& elements = call->parameters.items;
    // With one positional actual, as in integer(x), the name is a conversion and yields a value.
    // With two, or with a formal, it falls through to the return of the type.
    if (elements.size() == 1 && can_be_index_list(*call)) {
      WithTokenSpan<ActualPart>& actual = elements.front().actual;
      // The list test above has ruled out an open actual, so there is an expression to
      // dereference. A problem that must stop the analysis leaves the function here.
      ZEVRIK_TRY_STEP(check_type_conversion(ctx, scope, type, actual.span, *actual.item.as_expression(), diagnostics));
      return ResolvedName(ResolvedName::Expression{TypeCandidates::unambiguous(type)});
    }
    return prefix;
  }
  // Suffixes that are neither a selection nor a list, such as .all or a slice, end here.
  diagnostics.push(cannot_be(ctx.pos(span), prefix, name));
  return reported();
}

// The value of a function call: the function chosen among the overloads by the actuals and
// the expected type.
ExprResult<ResolvedName> resolve_call(AnalyzeContext& ctx, Scope& scope, TokenSpan span,
                                      const ResolvedName::Overloaded& overloaded,
                                      const CallCandidates& candidates, Name& prefix, TokenSpan prefix_span,
                                      CallOrIndexed& call, std::optional<TypeEnt> expected, bool report_ambiguity,
                                      DiagnosticHandler& diagnostics) {
  // Used for a stored choice and a fresh one alike, so a procedure is reported again each time the
  // call is analysed.
  const auto value_of = [&](OverloadedEnt chosen) -> ExprResult<ResolvedName> {
    if (std::optional<TypeEnt> type = chosen.return_type()) {
      return ResolvedName(ResolvedName::Expression{TypeCandidates::unambiguous(*type)});
    }
    diagnostics.push(procedure_in_expression(ctx.pos(prefix_span)));
    return reported();
  };
  // Null when the prefix is neither a simple nor a selected name. The choice is then made afresh
  // each time, as there is nowhere to keep it.
  Reference* slot = designator_slot(prefix);
  // A call analysed before keeps the function it was resolved to.
  if (slot != nullptr) {
    if (std::optional<EntityId> id = slot->get()) {
      const AnyEnt& ent = ctx.arena.get(*id);
      // A stored reference to something that is no subprogram or literal is passed over, and the
      // call is resolved from its actuals.
      if (ent.unaliased().is_overloaded()) return value_of(OverloadedEnt::create(ent));
    }
  }
  std::vector<AssociationElement>& elements = call.parameters.items;
  // Overloads that a nested package may add make any choice unsafe: only the actuals' own
  // problems are reported.
  if (overloads_may_be_unanalysed(ctx, overloaded.designator)) {
    for (AssociationElement& element : elements) {
      if (Expression* actual = element.actual.item.as_expression()) {
        // The type found is dropped. The call is made for the diagnostics it pushes and the
        // references it sets, and only a fatal error ends the loop early.
        ZEVRIK_TRY_FATAL(expression_type(ctx, scope, element.actual.span, *actual, diagnostics));
      }
    }
    return reported();
  }
  // The expected type takes part next to the actuals, so two functions with the same parameters
  // can still be told apart by what they return.
  ExprResult<OverloadResolution> resolved =
      resolve_overloaded_call(ctx, scope, ctx.pos(span), overloaded.designator, overloaded.pos, elements, false,
                              expected, candidates, diagnostics);
  if (!resolved.ok()) return make_err(std::move(resolved).error());
  if (const OverloadedEnt* unique = resolved.value().as_unique()) {
    // Stored before the value is built, so the next analysis of the same call takes the short way
    // above.
    if (slot != nullptr) slot->set(unique->id());
    return value_of(*unique);
  }
  const std::vector<OverloadedEnt>& remaining = *resolved.value().as_ambiguous();
  std::optional<TypeSet> types = overloaded_return_types(remaining);
  if (!types) {
    diagnostics.push(procedure_in_expression(ctx.pos(prefix_span)));
    return reported();
  }
  // The caller passes false for a value with no target type: the operator or call around it can
  // still choose from the types returned below, so an ambiguity here is no error yet.
  if (report_ambiguity) diagnostics.push(ambiguous_call(overloaded.pos, overloaded.designator, remaining));
  return ResolvedName(ResolvedName::Expression{TypeCandidates::ambiguous(std::move(*types))});
}

// `f(i)` read as `f` called without actuals, then indexed, when that is the reading to take
// (none otherwise: the name is a call). A value with no type expected keeps both readings
// when both are possible: the operator or call around it chooses.
ExprResult<std::optional<ResolvedName>> indexed_call_result(AnalyzeContext& ctx, Scope& scope, TokenSpan span,
                                                            const CallCandidates& candidates, Name& prefix,
                                                            TokenSpan prefix_span, Name& name,
                                                            std::optional<TypeEnt> expected, bool untargeted_value,
                                                            DiagnosticHandler& diagnostics) {
  using Indexed = std::optional<ResolvedName>;
  ExprResult<std::optional<IndexedReadings>> found =
      indexed_readings(ctx, scope, ctx.pos(span), name.as_call()->parameters.items, expected, untargeted_value,
                       candidates);
  if (!found.ok()) return make_err(std::move(found).error());
  // An empty answer, unlike an error, tells the caller that the name is an ordinary call and that
  // resolve_call is to handle it.
  if (!found.value()) return Indexed();
  IndexedReadings& readings = *found.value();
  std::vector<OverloadedEnt>& indexed = readings.indexed;
  if (!readings.take_indexed) {
    if (!readings.both) return Indexed();
    // The union of both readings. If one f takes an integer and returns a boolean, and another
    // needs no actuals and returns an array of bit, then f(1) may be a boolean or a bit.
    TypeSet types = std::move(readings.call_results);
    for (OverloadedEnt candidate : indexed) types.insert(candidate.return_type()->array_type()->second);
    return Indexed(ResolvedName(ResolvedName::Expression{TypeCandidates::ambiguous(std::move(types))}));
  }
  // Narrowed only when there is a choice: a single candidate is kept even if its element type does
  // not fit, so that the misfit is reported as a type mismatch and the candidate is not lost.
  if (expected && indexed.size() > 1) {
    const TypeEnt expected_base = expected->base_type();
    std::erase_if(indexed, [&](OverloadedEnt candidate) {
      return !TypeMatcher{}.type_can_be_target(candidate.return_type()->array_type()->second, expected_base);
    });
  }
  // Several arrays to index leave the choice open: nothing is claimed.
  if (indexed.size() != 1) return reported();
  // The reference names the function called without actuals. The list in parentheses belongs to
  // its result.
  if (Reference* slot = designator_slot(prefix)) slot->set(indexed.front().id());
  const TypeEnt type = *indexed.front().return_type();
  // The called function is presented as a plain value of its return type, so suffix_on_type can
  // apply the index list to it and report wrong indexes as for any other value.
  const ResolvedName called(ResolvedName::Expression{TypeCandidates::unambiguous(type)});
  ExprResult<ResolvedName> applied = suffix_on_type(ctx, scope, prefix_span, span, called, type, name, diagnostics);
  if (!applied.ok()) return make_err(std::move(applied).error());
  return Indexed(std::move(applied).value());
}

}  // namespace

// Picks the overload that a name without actuals stands for: a prefix passes no expected type, a
// value passes its target. None means that nothing could be chosen, and the reason is pushed
// unless overloads not yet analysed may change it. An ambiguous answer is returned without a
// diagnostic, because some callers can still settle it.
std::optional<OverloadResolution> overloaded_value_or_report(AnalyzeContext& ctx,
                                                             const ResolvedName::Overloaded& overloaded,
                                                             std::optional<TypeEnt> expected, Name& name,
                                                             DiagnosticHandler& diagnostics) {
  std::variant<OverloadResolution, Diagnostic> value =
      overloaded_name_value(overloaded.designator, overloaded.pos, expected, overloaded.names);
  if (auto* diagnostic = std::get_if<Diagnostic>(&value)) {
    if (!overloads_may_be_unanalysed(ctx, overloaded.designator)) diagnostics.push(std::move(*diagnostic));
    return std::nullopt;
  }
  OverloadResolution& resolution = std::get<OverloadResolution>(value);
  if (const OverloadedEnt* unique = resolution.as_unique()) {
    // Stored only for a unique choice, so an ambiguous name keeps whatever reference it had
    // before.
    if (Reference* slot = designator_slot(name)) slot->set(unique->id());
  }
  return std::move(resolution);
}

// The place in the tree where a chosen overload is recorded. For a selected name this is the
// suffix's reference: in lib.pkg.f the choice of f is stored at f, while lib and pkg keep their
// own. Other names give null, which callers must test for.
Reference* designator_slot(Name& name) {
  if (WithRef<Designator>* simple = name.as_designator()) return &simple->reference;
  if (auto* selected = name.as_selected()) return &selected->suffix.item.reference;
  return nullptr;
}

// The suffix's form decides wording and code together. x(1) on an integer object describes the
// type, with "cannot be indexed" and MismatchedKinds. x(a => 1) cannot be an index list, so it
// describes the object itself, with "cannot be called as a function" and InvalidCall.
Diagnostic cannot_be(const SrcPos& pos, const ResolvedName& prefix, const Name& suffix) {
  const CallOrIndexed* call = suffix.as_call();
  const bool is_call = call != nullptr && !can_be_index_list(*call);
  return Diagnostic(
      pos, fmt::format("{} cannot be {}", is_call ? prefix.describe() : prefix.describe_type(), suffix_words(suffix)),
      is_call ? ErrorCode::InvalidCall : ErrorCode::MismatchedKinds);
}

namespace {

// 'simple_name, 'instance_name, 'path_name and user attributes name their prefix: a
// subprogram or literal there is not called, it is the entity that carries the attribute.
bool names_its_prefix(const Name& name) {
  const auto* attribute = std::get_if<std::unique_ptr<AttributeName>>(&name.value);
  // A name that is no attribute answers false. So does an attribute with a tag not listed below,
  // whose overloaded prefix is then turned into the value of a call before the attribute is
  // applied.
  if (attribute == nullptr) return false;
  const AttributeDesignator::Tag tag = (*attribute)->attr.item.tag();
  return tag == AttributeDesignator::Tag::SimpleName || tag == AttributeDesignator::Tag::InstanceName ||
         tag == AttributeDesignator::Tag::PathName || tag == AttributeDesignator::Tag::Ident;
}

// A user attribute of a function call or a type conversion: a value carries no attributes.
// Only a name declared as an attribute is judged; any other may be a predefined attribute
// that is not modelled. The attribute is still referenced, so it is not taken for unused.
bool refuse_user_attribute_of_value(AnalyzeContext& ctx, Scope& scope, TokenSpan span, const ResolvedName& prefix,
                                    WithToken<AttributeDesignator>& attribute, DiagnosticHandler& diagnostics) {
  WithRef<Symbol>* ident = attribute.item.as_ident();
  // Only a prefix that resolved to a value is refused. For an object, a type or a unit the
  // attribute goes on to its normal analysis.
  if (ident == nullptr || !prefix.is<ResolvedName::Expression>()) return false;
  Result<NamedEntities, LookupError> found = scope.lookup(Designator(ident->item));
  // A failed lookup and an overloaded name both count as not declared as an attribute, and neither
  // is reported here.
  const AnyEnt* declared = found.ok() ? found.value().as_single() : nullptr;
  if (declared == nullptr || !AttributeEnt::from_any(*declared)) return false;
  ident->reference.set(declared->id);
  diagnostics.push(Diagnostic(ctx.pos(span),
                              fmt::format("{} may not be the prefix of a user defined attribute", prefix.describe()),
                              ErrorCode::MismatchedKinds));
  return true;
}

// The overloads of a called prefix narrowed by the suffix selected from the call's value,
// `f(1).a`: the functions whose result has an element (or method) of that name, when any has.
void narrow_to_selection(AnalyzeContext& ctx, TokenSpan prefix_span, const WithToken<WithRef<Designator>>& suffix,
                         ResolvedName::Overloaded& overloaded) {
  // Works on the overloads before any actual is looked at: the selection only removes functions,
  // and resolve_call still has to match the actuals against the rest.
  std::vector<OverloadedEnt> candidates = collect_overload_candidates(overloaded.names);
  const WithToken<Designator> selected{suffix.item.item, suffix.token};
  std::vector<OverloadedEnt> kept;
  for (OverloadedEnt candidate : candidates) {
    const std::optional<TypeEnt> returned = candidate.return_type();
    // The error of a selection that does not apply is dropped, since it only rules out this
    // candidate. A procedure has no result to select from and is ruled out as well.
    if (returned && returned->selected(ctx.token_access, prefix_span, selected).ok()) kept.push_back(candidate);
  }
  // For f(1).a, where one f returns a record with an element a and another returns an integer,
  // only the first is kept. When none fits, the set stays whole so that the later steps have
  // something to report on. When all fit, there is nothing to rebuild.
  if (!kept.empty() && kept.size() < candidates.size()) overloaded.names = OverloadedName::create(kept);
}

// Declared ahead of resolve_name, which starts the recursion and stands before the definition.
ExprResult<ResolvedName> resolve_name_selected_by(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Name& name,
                                                  std::optional<TypeEnt> target, bool is_prefix,
                                                  const WithToken<WithRef<Designator>>* selection,
                                                  DiagnosticHandler& diagnostics);

}  // namespace

// Resolves a whole name by resolving its prefix first and applying one suffix at each level on the
// way out. The outermost name has nothing selected from it, hence the null selection. A caller
// that uses the result as a value then tests it with resolve_name_with_target.
ExprResult<ResolvedName> resolve_name(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Name& name,
                                      std::optional<TypeEnt> target, bool is_prefix, DiagnosticHandler& diagnostics) {
  return resolve_name_selected_by(ctx, scope, span, name, target, is_prefix, nullptr, diagnostics);
}

namespace {

// `selection` is the suffix selected from this name's value, when the name is the prefix of
// a selected name.
ExprResult<ResolvedName> resolve_name_selected_by(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Name& name,
                                                  std::optional<TypeEnt> target, bool is_prefix,
                                                  const WithToken<WithRef<Designator>>* selection,
                                                  DiagnosticHandler& diagnostics) {
  // Simple and external names have no prefix and end the recursion.
  if (WithRef<Designator>* simple = name.as_designator()) {
    return resolve_simple_name(ctx, scope, span, *simple, diagnostics);
  }
  if (auto* external = std::get_if<std::unique_ptr<ExternalName>>(&name.value)) {
    return resolve_external_name(ctx, scope, **external, diagnostics);
  }
  WithTokenSpan<Name>* prefix_name = prefix_of(name);
  if (prefix_name == nullptr) internal_error("A name without prefix that is neither simple nor external");
  const TokenSpan prefix_span = prefix_name->span;
  const auto* selected_name = name.as_selected();
  // The prefix gets no target, since the target is the type of the whole name. For a.b(1).c the
  // levels are resolved as a, a.b, a.b(1) and then the whole; a.b(1) is told of the selection c so
  // that its overloads can be narrowed by it.
  ExprResult<ResolvedName> resolved_prefix =
      resolve_name_selected_by(ctx, scope, prefix_span, prefix_name->item, std::nullopt, true,
                               selected_name != nullptr ? &selected_name->suffix : nullptr, diagnostics);
  if (!resolved_prefix.ok()) return resolved_prefix;
  ResolvedName prefix = std::move(resolved_prefix).value();
  const bool is_call = name.as_call() != nullptr;
  // A call keeps its prefix overloaded, because the actuals are needed to choose. For other
  // suffixes the prefix must become a single value first, except for attributes that apply to the
  // named entity itself.
  if (!is_call && !names_its_prefix(name)) {
    if (const auto* overloaded = prefix.as<ResolvedName::Overloaded>()) {
      if (auto* selected = name.as_selected()) {
        // Tried before the prefix is turned into a value: inside a function f, the name f.a means
        // the declaration a of f and not an element of what f returns.
        if (std::optional<ExprResult<ResolvedName>> inside =
                select_in_enclosing_subprogram(ctx, scope, *overloaded, *selected, diagnostics)) {
          return std::move(*inside);
        }
      }
      // An ambiguity is left unreported only for an outermost name without a target, where the
      // context may still decide.
      ExprResult<ResolvedName> value = overloaded_prefix_value(ctx, *overloaded, prefix_name->item, prefix_span,
                                                               target.has_value() || is_prefix, diagnostics);
      if (!value.ok()) return value;
      prefix = std::move(value).value();
    }
  }
  // Attribute names come with their own analysis.
  if (auto* attribute = std::get_if<std::unique_ptr<AttributeName>>(&name.value)) {
    // Limited to a prefix written as a call or conversion. A prefix that became a value in another
    // way, such as a function named without actuals, goes on to the attribute analysis.
    if (prefix_name->item.as_call() != nullptr &&
        refuse_user_attribute_of_value(ctx, scope, span, prefix, (*attribute)->attr, diagnostics)) {
      return reported();
    }
    if (const auto* overloaded = prefix.as<ResolvedName::Overloaded>()) {
      Reference* slot = designator_slot(prefix_name->item);
      // With a single overload the entity that carries the attribute is certain and is recorded.
      // With several the reference is left alone.
      if (std::optional<OverloadedEnt> unique = overloaded->names.as_unique(); unique && slot != nullptr) {
        slot->set(unique->id());
      }
    }
    return resolve_attribute_name(ctx, span, prefix_span, scope, prefix, (*attribute)->attr, (*attribute)->expr.get(),
                                  diagnostics);
  }

  if (auto* selected = name.as_selected()) {
    // Enclosing regions come before select_in_unit: when the prefix names a unit that this code
    // stands in, the answer comes from the scope open there and not from the unit as seen from
    // outside.
    if (std::optional<ExprResult<ResolvedName>> in_enclosing =
            select_in_enclosing(ctx, scope, prefix, *selected, diagnostics)) {
      return std::move(*in_enclosing);
    }
    if (std::optional<ExprResult<ResolvedName>> in_unit =
            select_in_unit(ctx, prefix, prefix_span, *selected, diagnostics)) {
      return std::move(*in_unit);
    }
  }
  switch (prefix.variant()) {
    case ResolvedName::Variant::Library:
    case ResolvedName::Variant::Design:
    case ResolvedName::Variant::OtherEntity:
      // Selections in a library or a design unit have returned above. What arrives is another kind
      // of suffix on them, or any suffix on an entity that encloses nothing here.
      diagnostics.push(cannot_be(ctx.pos(span), prefix, name));
      return reported();
    case ResolvedName::Variant::Type:
      return suffix_on_type_name(ctx, scope, prefix_span, span, prefix, prefix.as<ResolvedName::Type>()->type, name,
                                 diagnostics);
    case ResolvedName::Variant::Overloaded: {
      if (!is_call) {
        // An overloaded prefix of a suffix other than a call was turned into a value above, or its
        // attribute was analysed and returned, so none is expected here.
        diagnostics.push(Diagnostic(ctx.pos(span),
                                    "Internal error, unreachable code CallOrIndexed should already be handled",
                                    ErrorCode::Internal));
        return reported();
      }
      // A copy, so that the narrowing changes the overloads for this call alone. The candidate
      // list below must be built after it, or it would still hold the functions just removed.
      ResolvedName::Overloaded overloaded = *prefix.as<ResolvedName::Overloaded>();
      if (selection != nullptr) narrow_to_selection(ctx, span, *selection, overloaded);
      // When the name is itself a prefix, the value of the call is not the value the context
      // wants, so a target must not influence the choice of function.
      const std::optional<TypeEnt> expected = is_prefix ? std::nullopt : target;
      // One list of the candidates for both readings of the name.
      const CallCandidatesOf candidates_of = call_candidates(ctx, overloaded.names);
      const CallCandidates& candidates = candidates_of.get();
      // The indexed reading is asked for first and resolve_call takes over when it declines. The
      // other way round, a function without parameters that returns an array would be reported for
      // its surplus actual.
      ExprResult<std::optional<ResolvedName>> indexed =
          indexed_call_result(ctx, scope, span, candidates, prefix_name->item, prefix_span, name, expected,
                              !is_prefix && !target, diagnostics);
      if (!indexed.ok()) return make_err(std::move(indexed).error());
      if (indexed.value()) return std::move(*indexed.value());
      return resolve_call(ctx, scope, span, overloaded, candidates, prefix_name->item, prefix_span,
                          *name.as_call(), expected, is_prefix || target.has_value(), diagnostics);
    }
    case ResolvedName::Variant::ObjectName:
      return suffix_on_type(ctx, scope, prefix_span, span, prefix, prefix.as<ObjectName>()->type_mark(), name,
                            diagnostics);
    case ResolvedName::Variant::Expression: {
      const TypeEnt* type = prefix.as<ResolvedName::Expression>()->types.as_unambiguous();
      // Without a single type there is nothing to apply the suffix to, and no further diagnostic
      // is pushed on top of what resolving the prefix may have reported.
      if (type == nullptr) return reported();
      return suffix_on_type(ctx, scope, prefix_span, span, prefix, *type, name, diagnostics);
    }
  }
  return reported();
}

}  // namespace

// The step after resolve_name for a name used as a value: it finds the type the name has as a
// value and tests it against the target. For an overloaded name the target first helps to choose,
// and the choice is stored in `name`.
void resolve_name_with_target(AnalyzeContext& ctx, TokenSpan span, const ResolvedName& resolved, TypeEnt target,
                              Name& name, DiagnosticHandler& diagnostics) {
  // The position is only wanted for a diagnostic, and most names fit their target.
  const auto test = [&](TypeEnt type) {
    // A type on either side that has not been analysed proves nothing, so the name is accepted
    // without a diagnostic.
    if (is_unanalysed_type(type) || is_unanalysed_type(target)) return;
    // The target is reduced to its base type, so a subtype and its base type accept the same
    // names.
    if (TypeMatcher{}.type_can_be_target(type, target.base_type())) return;
    diagnostics.push(type_mismatch(ctx.pos(span), resolved.describe_type(), target));
  };
  switch (resolved.variant()) {
    case ResolvedName::Variant::Overloaded: {
      const auto& overloaded = *resolved.as<ResolvedName::Overloaded>();
      // None means that the failed choice has been dealt with, so nothing is added here.
      std::optional<OverloadResolution> value = overloaded_value_or_report(ctx, overloaded, target, name, diagnostics);
      if (!value) return;
      const OverloadResolution& resolution = *value;
      if (const OverloadedEnt* unique = resolution.as_unique()) {
        if (std::optional<TypeEnt> type = unique->return_type()) test(*type);
        return;
      }
      // Several overloads fit the target itself, so no context is left to decide. The ambiguity
      // stands unless a declaration still to be analysed could change the set.
      if (!overloads_may_be_unanalysed(ctx, overloaded.designator)) {
        diagnostics.push(ambiguous_call(overloaded.pos, overloaded.designator, *resolution.as_ambiguous()));
      }
      return;
    }
    case ResolvedName::Variant::ObjectName:
      test(resolved.as<ObjectName>()->type_mark());
      return;
    case ResolvedName::Variant::Expression:
      // A set of several possible types is let through untested, as there is no single type to
      // compare with the target.
      if (const TypeEnt* type = resolved.as<ResolvedName::Expression>()->types.as_unambiguous()) test(*type);
      return;
    case ResolvedName::Variant::OtherEntity: {
      // An outer none means that the entity has no value and falls to the diagnostic at the end.
      // An inner none is a value whose type is not known, which is accepted without a test.
      if (std::optional<std::optional<TypeEnt>> value =
              other_entity_value(*resolved.as<ResolvedName::OtherEntity>()->ent)) {
        if (*value) test(**value);
        return;
      }
      break;
    }
    case ResolvedName::Variant::Library:
    case ResolvedName::Variant::Design:
    case ResolvedName::Variant::Type:
      break;
  }
  // Reached by the variants that leave the switch with break: libraries, design units, types, and
  // other entities without a value.
  diagnostics.push(cannot_be_used_in_expression(ctx.pos(span), resolved));
}

// Tells the entities outside the object names that may still stand in an expression: files,
// physical units and loop parameters. The outer optional says whether the entity is one of them,
// the inner one whether its type is known. Aliases are looked through first, so an alias of a unit
// counts as the unit.
std::optional<std::optional<TypeEnt>> other_entity_value(const AnyEnt& ent) {
  const AnyEnt& unaliased = ent.unaliased();
  if (const auto* file = unaliased.kind.as<AnyEntKind::File>()) return std::optional<TypeEnt>(file->subtype);
  if (const auto* file = unaliased.kind.as<AnyEntKind::InterfaceFile>()) return std::optional<TypeEnt>(file->file_type);
  if (const auto* unit = unaliased.kind.as<AnyEntKind::PhysicalLiteral>()) return std::optional<TypeEnt>(unit->type);
  // Returned as it is stored: a loop parameter without a known type gives an inner none, which
  // callers must not mistake for an entity without a value.
  if (const auto* parameter = unaliased.kind.as<AnyEntKind::LoopParameter>()) return parameter->base_type;
  return std::nullopt;
}

Diagnostic cannot_be_used_in_expression(const SrcPos& pos, const ResolvedName& name) {
  return Diagnostic(pos, fmt::format("{} cannot be used in an expression", name.describe_type()),
                    ErrorCode::MismatchedKinds);
}

}  // namespace zevrik

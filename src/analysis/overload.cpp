/// @file overload.cpp
/// @brief Overloaded names used as values, and the diagnostics about overload sets.
#include "analysis/overload.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>

#include "analysis/association.h"
#include "analysis/expression.h"
#include "analysis/resolved_name.h"

namespace zevrik {

namespace {

// Why a candidate cannot be the value of a name written without actuals.
struct ValueState {
  enum class Kind : std::uint8_t { Callable, Procedure, ReturnTypeMismatch, MissingAssociations };
  Kind kind = Kind::Callable;
  std::vector<InterfaceEnt> missing;
};

ValueState value_state(OverloadedEnt candidate, const std::optional<TypeEnt>& expected_base) {
  ValueState state;
  for (const InterfaceEnt& formal : candidate.signature().formals) {
    if (!is_defaulted_object(formal)) state.missing.push_back(formal);
  }
  if (!state.missing.empty()) {
    state.kind = ValueState::Kind::MissingAssociations;
    return state;
  }
  const std::optional<TypeEnt> return_type = candidate.return_type();
  if (!return_type) {
    state.kind = ValueState::Kind::Procedure;
  } else if (expected_base && !TypeMatcher{}.can_be_target(ExpressionType::unambiguous(*return_type), *expected_base)) {
    state.kind = ValueState::Kind::ReturnTypeMismatch;
  }
  return state;
}

// Every formal has a default: a function so can be called without actuals.
bool needs_no_actual(const Signature& signature) {
  for (const InterfaceEnt& formal : signature.formals) {
    if (!is_defaulted_object(formal)) return false;
  }
  return true;
}

// The analysis of a chosen candidate's actuals against its formals; only a circular
// dependency fails it.
ExprResult<OverloadResolution> associate_candidate(AnalyzeContext& ctx, Scope& scope, const SrcPos& call_pos,
                                                   OverloadedEnt candidate, std::vector<AssociationElement>& elements,
                                                   DiagnosticHandler& diagnostics,
                                                   std::span<const std::optional<TypeEnt>> settled = {}) {
  InstanceMapping mapping;
  ExprResult<std::monostate> associated = analyze_association_list(ctx, call_pos, candidate.signature().formals,
                                                                   mapping, scope, elements, diagnostics, settled);
  if (!associated.ok() && associated.error().is_fatal()) return make_err(std::move(associated).error());
  return OverloadResolution::unique(candidate);
}

// The trial association of actuals that are all positional, decided without a formal part to
// resolve or a diagnostic to make: the actuals take the first formals in order, and every
// later formal needs a default. None when some formal is no object or file, or some actual
// is named: the full trial decides those.
std::optional<std::optional<std::vector<ResolvedFormal>>> positional_association(
    const FormalRegion& formals, const std::vector<AssociationElement>& elements) {
  using Formals = std::optional<std::vector<ResolvedFormal>>;
  for (const AssociationElement& element : elements) {
    if (element.formal) return std::nullopt;
  }
  for (const InterfaceEnt& formal : formals) {
    if (formal.kind() != InterfaceEnt::Kind::Object && formal.kind() != InterfaceEnt::Kind::File) return std::nullopt;
  }
  if (elements.size() > formals.size()) return Formals();
  for (std::size_t i = elements.size(); i < formals.size(); ++i) {
    if (!is_defaulted_object(formals[i])) return Formals();
  }
  std::vector<ResolvedFormal> resolved;
  resolved.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    resolved.push_back(ResolvedFormal{formals[i], i, formals[i].type_mark(), false, false, std::nullopt});
  }
  return Formals(std::move(resolved));
}

// A trial association of a candidate's formals with the actuals that reports nothing: no
// value when they cannot be associated; only a circular dependency fails it.
ExprResult<std::optional<std::vector<ResolvedFormal>>> trial_association(AnalyzeContext& ctx, Scope& scope,
                                                                         const SrcPos& call_pos,
                                                                         OverloadedEnt candidate,
                                                                         std::vector<AssociationElement>& elements) {
  using Formals = std::optional<std::vector<ResolvedFormal>>;
  const FormalRegion& formals = candidate.signature().formals;
  if (std::optional<Formals> positional = positional_association(formals, elements)) return std::move(*positional);
  NullDiagnostics discard;
  ExprResult<std::vector<MappingEntry>> mapped = map_actuals_to_formals(ctx, formals, scope, elements, discard);
  if (!mapped.ok()) {
    if (mapped.error().is_fatal()) return make_err(std::move(mapped).error());
    return Formals();
  }
  ExprResult<std::vector<ResolvedFormal>> complete =
      check_association_completeness(ctx, call_pos, std::move(mapped).value(), formals, discard);
  if (!complete.ok()) {
    if (complete.error().is_fatal()) return make_err(std::move(complete).error());
    return Formals();
  }
  return Formals(std::move(complete).value());
}

// A candidate whose formals the actuals can be associated with, and the formal type of
// each element in element order.
struct Viable {
  std::vector<TypeEnt> formal_types;
  OverloadedEnt candidate;
  // Positional actuals take the first formals in order: their types are read from the
  // formals, which spares a list for each of the many candidates of a large set.
  const FormalRegion* positional = nullptr;
  std::size_t positional_count = 0;

  std::size_t size() const { return positional ? positional_count : formal_types.size(); }
  TypeEnt formal_type(std::size_t i) const {
    // An object or file formal always has a type mark.
    return positional ? *(*positional)[i].type_mark() : formal_types[i];
  }
};

// The type of one actual without a target; an allocator also fits an access type that
// designates its type.
struct ActualType {
  ExpressionType type;
  std::optional<TypeEnt> allocated;
  // Read once for the many candidates it is matched against.
  std::optional<TypeEnt> exact = exact_base(type);
};

std::optional<TypeEnt> allocated_type_of(const ExpressionType& type, const Expression& actual) {
  const Expression* inner = &actual;
  while (const auto* parenthesized = std::get_if<ParenthesizedExpression>(&inner->value))
    inner = &parenthesized->expr->item;
  if (!std::holds_alternative<std::unique_ptr<WithTokenSpan<Allocator>>>(inner->value)) return std::nullopt;
  if (const TypeEnt* designated = type.as_unambiguous()) return *designated;
  return std::nullopt;
}

bool actual_fits(const TypeMatcher& matcher, const ActualType& actual, TypeEnt formal) {
  const TypeEnt base = formal.base_type();
  // An allocator's value is an access to what it allocates, whatever type it is given.
  if (actual.allocated) {
    const std::optional<TypeEnt> designated = base.accessed_type();
    return designated && designated->base_type() == actual.allocated->base_type();
  }
  if (actual.exact) return matcher.exact_can_be_target(*actual.exact, base);
  return matcher.can_be_target(actual.type, base);
}

bool arguments_fit(const TypeMatcher& matcher, const Viable& viable,
                   const std::vector<std::optional<ActualType>>& types) {
  for (std::size_t i = 0; i < types.size() && i < viable.size(); ++i) {
    if (types[i] && !actual_fits(matcher, *types[i], viable.formal_type(i))) return false;
  }
  return true;
}

// Whether actuals that are all positional can be associated with the formals: they take
// the first formals in order, and every later formal needs a default. None when some formal
// is no object or file: the full trial decides those.
std::optional<bool> positional_fit(const FormalRegion& formals, std::size_t actuals) {
  // Most candidates of a large set fail on the count alone; an actual beyond the last formal
  // fails the full trial as well, whatever the formals are.
  if (actuals > formals.size()) return false;
  if (!formals.objects_and_files_only()) return std::nullopt;
  for (std::size_t i = actuals; i < formals.size(); ++i) {
    if (!is_defaulted_object(formals[i])) return false;
  }
  return true;
}

std::vector<OverloadedEnt> candidates_of(const std::vector<const Viable*>& viable) {
  std::vector<OverloadedEnt> candidates;
  candidates.reserve(viable.size());
  for (const Viable* v : viable) candidates.push_back(v->candidate);
  return candidates;
}

std::vector<OverloadedEnt> candidates_of(const std::vector<Viable>& viable) {
  std::vector<OverloadedEnt> candidates;
  for (const Viable& v : viable) candidates.push_back(v.candidate);
  return candidates;
}

}  // namespace

ExprResult<OverloadResolution> resolve_overloaded_call(AnalyzeContext& ctx, Scope& scope, const SrcPos& call_pos,
                                                       const Designator& designator, const SrcPos& designator_pos,
                                                       std::vector<AssociationElement>& elements, bool procedure_call,
                                                       std::optional<TypeEnt> expected,
                                                       std::vector<OverloadedEnt> candidates,
                                                       DiagnosticHandler& diagnostics) {
  if (candidates.size() == 1)
    return associate_candidate(ctx, scope, call_pos, candidates.front(), elements, diagnostics);
  std::vector<OverloadedEnt> kind_fits;
  kind_fits.reserve(candidates.size());
  for (OverloadedEnt candidate : candidates) {
    if (candidate.is_procedure() == procedure_call) kind_fits.push_back(candidate);
  }
  if (kind_fits.empty()) {
    diagnostics.push(unresolved_call(designator_pos, designator, std::move(candidates)));
    return reported();
  }
  if (kind_fits.size() == 1) return associate_candidate(ctx, scope, call_pos, kind_fits.front(), elements, diagnostics);
  std::erase_if(kind_fits, [](OverloadedEnt candidate) {
    const auto* own = candidate->kind.as<Overloaded>();
    return own != nullptr && own->is_uninstantiated();
  });
  if (kind_fits.empty()) {
    diagnostics.push(Diagnostic(designator_pos,
                                fmt::format("uninstantiated subprogram {} cannot be called", designator.to_string()),
                                ErrorCode::InvalidCall));
    return reported();
  }
  if (kind_fits.size() == 1) return associate_candidate(ctx, scope, call_pos, kind_fits.front(), elements, diagnostics);

  // Trial associations report nothing: only the chosen candidate's problems are the user's.
  // With positional actuals only, most candidates are decided without a trial's lists.
  const bool positional = std::none_of(elements.begin(), elements.end(),
                                       [](const AssociationElement& element) { return element.formal != nullptr; });
  std::vector<Viable> viable;
  for (OverloadedEnt candidate : kind_fits) {
    if (positional) {
      // The formal types are read from the formals, which spares a list for each of the many
      // candidates of a large set; a formal that is no object or file takes the full trial.
      const FormalRegion& formals = candidate.signature().formals;
      if (const std::optional<bool> fits = positional_fit(formals, elements.size())) {
        if (*fits) viable.push_back(Viable{{}, candidate, &formals, elements.size()});
        continue;
      }
    }
    ExprResult<std::optional<std::vector<ResolvedFormal>>> complete =
        trial_association(ctx, scope, call_pos, candidate, elements);
    if (!complete.ok()) return make_err(std::move(complete).error());
    if (!complete.value()) continue;
    Viable v{{}, candidate};
    bool typed = true;
    for (const ResolvedFormal& formal : *complete.value()) {
      if (!formal.type) {
        typed = false;
        break;
      }
      v.formal_types.push_back(*formal.type);
    }
    if (typed) viable.push_back(std::move(v));
  }
  if (viable.empty()) {
    diagnostics.push(unresolved_call(designator_pos, designator, std::move(kind_fits)));
    return reported();
  }
  if (viable.size() == 1) {
    return associate_candidate(ctx, scope, call_pos, viable.front().candidate, elements, diagnostics);
  }

  // The actual types once, for every candidate. An actual typed without a word, whose
  // analysis recorded its choices, keeps its type for the chosen candidate's association.
  std::vector<std::optional<ActualType>> types;
  std::vector<std::optional<TypeEnt>> settled(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    AssociationElement& element = elements[i];
    Expression* actual = element.actual.item.as_expression();
    if (actual == nullptr) {
      types.emplace_back();
      continue;
    }
    CountingDiagnostics counted(diagnostics);
    ExprResult<ExpressionType> type = expression_type(ctx, scope, element.actual.span, *actual, counted);
    if (!type.ok()) return make_err(std::move(type).error());
    std::optional<TypeEnt> allocated = allocated_type_of(type.value(), *actual);
    settled[i] = settled_type(type.value(), *actual, counted.count());
    types.push_back(ActualType{std::move(type).value(), allocated});
  }

  // The narrowing keeps pointers into `viable`: copying a candidate would copy its formal types.
  std::vector<const Viable*> fitting;
  for (const Viable& v : viable) {
    if (arguments_fit(TypeMatcher{true, false}, v, types)) fitting.push_back(&v);
  }
  if (fitting.empty()) {
    diagnostics.push(unresolved_call(designator_pos, designator, candidates_of(viable)));
    return reported();
  }
  if (fitting.size() == 1) {
    return associate_candidate(ctx, scope, call_pos, fitting.front()->candidate, elements, diagnostics,
                               settled);
  }
  if (!procedure_call && expected) {
    const TypeEnt expected_base = expected->base_type();
    std::vector<const Viable*> returning;
    for (const Viable* v : fitting) {
      const std::optional<TypeEnt> returned = v->candidate.return_type();
      if (returned && TypeMatcher{}.can_be_target(ExpressionType::unambiguous(*returned), expected_base)) {
        returning.push_back(v);
      }
    }
    if (returning.empty()) {
      diagnostics.push(unresolved_call(designator_pos, designator, candidates_of(fitting)));
      return reported();
    }
    if (returning.size() == 1) {
      return associate_candidate(ctx, scope, call_pos, returning.front()->candidate, elements, diagnostics,
                               settled);
    }
    fitting = std::move(returning);
  }
  // A candidate the actuals fit without the implicit conversion of a universal actual wins.
  std::vector<const Viable*> exact;
  for (const Viable* v : fitting) {
    if (arguments_fit(TypeMatcher{false, false}, *v, types)) exact.push_back(v);
  }
  if (exact.size() == 1)
    return associate_candidate(ctx, scope, call_pos, exact.front()->candidate, elements, diagnostics,
                               settled);
  return OverloadResolution::ambiguous(candidates_of(exact.empty() ? fitting : exact));
}

ExprResult<std::optional<IndexedReadings>> indexed_readings(AnalyzeContext& ctx, Scope& scope,
                                                            const SrcPos& call_pos,
                                                            std::vector<AssociationElement>& elements,
                                                            std::optional<TypeEnt> expected, bool untargeted,
                                                            const std::vector<OverloadedEnt>& candidates) {
  using Readings = std::optional<IndexedReadings>;
  for (const AssociationElement& element : elements) {
    if (element.formal || element.actual.item.is_open()) return Readings();
  }
  const TypeMatcher matcher;
  std::optional<TypeEnt> expected_base;
  if (expected) expected_base = expected->base_type();
  const auto fits_expected = [&](TypeEnt type) {
    return matcher.can_be_target(ExpressionType::unambiguous(type), *expected_base);
  };
  IndexedReadings readings;
  bool element_fits = false;
  for (OverloadedEnt candidate : candidates) {
    const Signature& signature = candidate.signature();
    const std::optional<TypeEnt>& returned = signature.return_type;
    if (!returned || !needs_no_actual(signature)) continue;
    const auto array = returned->array_type();
    if (!array || array->first->size() != elements.size()) continue;
    readings.indexed.push_back(candidate);
    if (expected_base && fits_expected(array->second)) element_fits = true;
  }
  if (readings.indexed.empty()) return Readings();

  bool result_fits = false;
  std::vector<std::pair<OverloadedEnt, std::vector<ResolvedFormal>>> calls;
  for (OverloadedEnt candidate : candidates) {
    const Signature& signature = candidate.signature();
    const std::optional<TypeEnt>& returned = signature.return_type;
    const auto* own = candidate->kind.as<Overloaded>();
    if (!returned || (own != nullptr && own->is_uninstantiated())) continue;
    // The elements are all positional: most candidates are decided by the count, without a
    // trial's list of formals; only a value with no type expected needs that list.
    const std::optional<bool> fits = positional_fit(signature.formals, elements.size());
    if (fits && !*fits) continue;
    if (!fits || untargeted) {
      ExprResult<std::optional<std::vector<ResolvedFormal>>> complete =
          trial_association(ctx, scope, call_pos, candidate, elements);
      if (!complete.ok()) return make_err(std::move(complete).error());
      if (!complete.value()) continue;
      if (untargeted) calls.emplace_back(candidate, std::move(*complete.value()));
    }
    readings.call_results.insert(*returned);
    if (expected_base && fits_expected(*returned)) result_fits = true;
  }
  readings.take_indexed = readings.call_results.empty() || (element_fits && !result_fits);
  if (readings.take_indexed || !untargeted) return Readings(std::move(readings));

  // Both readings stand only where the actuals fit each of them: an actual that is no
  // index (a string given to a defaulted string formal) leaves the call alone.
  std::vector<ActualType> types;
  for (AssociationElement& element : elements) {
    Expression* actual = element.actual.item.as_expression();
    if (actual == nullptr) return Readings(std::move(readings));
    NullDiagnostics discard;
    ExprResult<ExpressionType> type = expression_type(ctx, scope, element.actual.span, *actual, discard);
    if (!type.ok()) {
      if (type.error().is_fatal()) return make_err(std::move(type).error());
      return Readings(std::move(readings));
    }
    std::optional<TypeEnt> allocated = allocated_type_of(type.value(), *actual);
    types.push_back(ActualType{std::move(type).value(), allocated});
  }
  std::erase_if(readings.indexed, [&](OverloadedEnt candidate) {
    const std::vector<std::optional<TypeEnt>>& indexes = *candidate.return_type()->array_type()->first;
    for (std::size_t i = 0; i < types.size(); ++i) {
      if (indexes[i] && !actual_fits(matcher, types[i], *indexes[i])) return true;
    }
    return false;
  });
  TypeSet fitting_results;
  for (const auto& [candidate, formals] : calls) {
    bool fits = true;
    for (std::size_t i = 0; i < formals.size() && i < types.size(); ++i) {
      if (formals[i].type && !actual_fits(matcher, types[i], *formals[i].type)) fits = false;
    }
    if (fits) fitting_results.insert(*candidate.return_type());
  }
  readings.call_results = std::move(fitting_results);
  readings.both = !readings.indexed.empty() && !readings.call_results.empty();
  return Readings(std::move(readings));
}

std::variant<OverloadResolution, Diagnostic> overloaded_name_value(const Designator& designator, const SrcPos& pos,
                                                                   std::optional<TypeEnt> expected,
                                                                   const OverloadedName& names) {
  std::optional<TypeEnt> expected_base;
  if (expected) expected_base = expected->base_type();
  std::vector<std::pair<ValueState, OverloadedEnt>> states;
  std::vector<OverloadedEnt> callable;
  for (const OverloadedEnt& candidate : collect_overload_candidates(names)) {
    ValueState state = value_state(candidate, expected_base);
    if (state.kind == ValueState::Kind::Callable) {
      callable.push_back(candidate);
    } else {
      states.emplace_back(std::move(state), candidate);
    }
  }
  if (callable.size() == 1) return OverloadResolution::unique(callable.front());
  if (!callable.empty()) return OverloadResolution::ambiguous(std::move(callable));

  const std::string shown = designator.to_string();
  if (states.size() == 1 && expected && states.front().first.kind == ValueState::Kind::ReturnTypeMismatch &&
      states.front().second.overloaded().is<Overloaded::EnumLiteral>()) {
    return Diagnostic(pos, fmt::format("'{}' does not match {}", shown, expected->describe()), ErrorCode::TypeMismatch);
  }
  Diagnostic diagnostic = states.size() == 1
                              ? Diagnostic(pos, fmt::format("Invalid call to '{}'", shown), ErrorCode::InvalidCall)
                              : Diagnostic(pos, fmt::format("Could not resolve '{}'", shown), ErrorCode::Unresolved);
  std::stable_sort(states.begin(), states.end(),
                   [](const auto& a, const auto& b) { return declared_before(a.second->decl_pos, b.second->decl_pos); });
  for (const auto& [state, candidate] : states) {
    const std::optional<SrcPos>& at = candidate->decl_pos;
    switch (state.kind) {
      case ValueState::Kind::Procedure:
        diagnostic.opt_related(at, fmt::format("Procedure {} cannot be used as a function", candidate.describe()));
        break;
      case ValueState::Kind::ReturnTypeMismatch:
        diagnostic.opt_related(at, fmt::format("Does not match return type of {}", candidate.describe()));
        break;
      case ValueState::Kind::MissingAssociations:
        for (const InterfaceEnt& formal : state.missing) {
          diagnostic.opt_related(at, fmt::format("Missing association of {}", formal.ent().describe()));
        }
        break;
      case ValueState::Kind::Callable:
        break;
    }
  }
  return diagnostic;
}

void add_candidates(Diagnostic& diagnostic, std::string_view prefix, std::vector<OverloadedEnt> candidates) {
  for (const OverloadedEnt& candidate : sorted_by_declaration(std::move(candidates))) {
    diagnostic.opt_related(candidate->decl_pos, fmt::format("{} {}", prefix, candidate.describe()));
  }
}

void add_found_candidates(Diagnostic& diagnostic, std::string_view prefix, const OverloadedName& names) {
  add_candidates(diagnostic, prefix, names.entities());
}

Diagnostic ambiguous_call(const SrcPos& pos, const Designator& designator, std::vector<OverloadedEnt> candidates) {
  Diagnostic diagnostic(pos, fmt::format("Ambiguous call to {}", designator.describe()), ErrorCode::AmbiguousCall);
  add_candidates(diagnostic, "Might be", std::move(candidates));
  return diagnostic;
}

Diagnostic unresolved_call(const SrcPos& pos, const Designator& designator, std::vector<OverloadedEnt> candidates) {
  Diagnostic diagnostic(pos, fmt::format("Could not resolve call to '{}'", designator.to_string()),
                        ErrorCode::AmbiguousCall);
  add_candidates(diagnostic, "Does not match", std::move(candidates));
  return diagnostic;
}

}  // namespace zevrik

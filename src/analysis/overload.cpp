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
  } else if (expected_base && !TypeMatcher{}.type_can_be_target(*return_type, *expected_base)) {
    state.kind = ValueState::Kind::ReturnTypeMismatch;
  }
  return state;
}

// Whether the candidate can be the value of a name written without actuals: a function whose
// formals all have defaults, returning a type that fits `expected_base` when one is given.
bool callable_as_value(OverloadedEnt candidate, const std::optional<TypeEnt>& expected_base) {
  for (const InterfaceEnt& formal : candidate.signature().formals) {
    if (!is_defaulted_object(formal)) return false;
  }
  const std::optional<TypeEnt> return_type = candidate.return_type();
  if (!return_type) return false;
  return !expected_base || TypeMatcher{}.type_can_be_target(*return_type, *expected_base);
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

// `base` is the base type of the formal.
bool actual_fits(const TypeMatcher& matcher, const ActualType& actual, TypeEnt base);

// The same test, decided here for the common actual of one known type that is no allocator:
// it runs for every candidate of a large set.
bool fits_formal(const TypeMatcher& matcher, const ActualType& actual, TypeEnt base) {
  if (actual.exact && !actual.allocated) return matcher.exact_can_be_target(*actual.exact, base);
  return actual_fits(matcher, actual, base);
}

bool actual_fits(const TypeMatcher& matcher, const ActualType& actual, TypeEnt base) {
  // An allocator's value is an access to what it allocates, whatever type it is given.
  if (actual.allocated) {
    const std::optional<TypeEnt> designated = base.accessed_type();
    return designated && designated->base_type() == actual.allocated->base_type();
  }
  if (actual.exact) return matcher.exact_can_be_target(*actual.exact, base);
  return matcher.can_be_target(actual.type, base);
}

// The two tests the choice among viable candidates makes; neither lets a universal formal
// take other types.
constexpr TypeMatcher kWithUniversal{true, false};
constexpr TypeMatcher kExact{false, false};

// A candidate the full trial accepts, with the base type of the formal of each element in
// element order.
struct Trial {
  const CallCandidate* candidate;
  std::vector<TypeEnt> bases;
};

// A viable candidate whose formals the actual types fit; `bases` as its trial found them, or
// null when the positional actuals take its first formals in order.
struct Fit {
  const CallCandidate* candidate;
  const std::vector<TypeEnt>* bases;
};

// The actual types of a call, tested against every viable candidate: the first actual of one
// known type (no allocator) is compared first, by identity, since that rejects most of them.
class FittingActuals {
 public:
  explicit FittingActuals(const std::vector<std::optional<ActualType>>& types) : types_(types) {
    for (std::size_t i = 0; i < types.size(); ++i) {
      if (types[i] && types[i]->exact && !types[i]->allocated) {
        first_exact_ = i;
        first_exact_base_ = &types[i]->exact->ent();
        break;
      }
    }
  }

  bool fit(const TypeMatcher& matcher, const CallCandidates& set, const CallCandidate& candidate,
           const std::vector<TypeEnt>* bases) const {
    const auto base_at = [&](std::size_t i) { return bases != nullptr ? (*bases)[i] : set.formal_base(candidate, i); };
    // Positional actuals are never more than the formals.
    const std::size_t count = bases != nullptr ? std::min(types_.size(), bases->size()) : types_.size();
    if (first_exact_ < count && &base_at(first_exact_).ent() != first_exact_base_) return false;
    for (std::size_t i = 0; i < count; ++i) {
      if (i != first_exact_ && types_[i] && !fits_formal(matcher, *types_[i], base_at(i))) return false;
    }
    return true;
  }

 private:
  const std::vector<std::optional<ActualType>>& types_;
  std::size_t first_exact_ = static_cast<std::size_t>(-1);
  const AnyEnt* first_exact_base_ = nullptr;
};

// Whether actuals that are all positional can be associated with the formals: they take
// the first formals in order, and every later formal needs a default. None when some formal
// is no object or file: the full trial decides those.
std::optional<bool> positional_fit(const CallCandidate& candidate, std::size_t actuals) {
  // Most candidates of a large set fail on the count alone; an actual beyond the last formal
  // fails the full trial as well, whatever the formals are.
  if (actuals > candidate.formal_count) return false;
  if (!candidate.objects_and_files_only) return std::nullopt;
  return actuals >= candidate.required;
}

std::vector<OverloadedEnt> candidates_of(const std::vector<Fit>& fits) {
  std::vector<OverloadedEnt> candidates;
  candidates.reserve(fits.size());
  for (const Fit& fit : fits) candidates.push_back(fit.candidate->ent);
  return candidates;
}

}  // namespace

namespace {

CallCandidate read_candidate(OverloadedEnt ent) {
  const Signature& signature = ent.signature();
  const FormalRegion& formals = signature.formals;
  CallCandidate c{ent, signature.return_type};
  c.formal_count = static_cast<std::uint32_t>(formals.size());
  for (std::size_t i = formals.size(); i > 0; --i) {
    if (!is_defaulted_object(formals[i - 1])) {
      c.required = static_cast<std::uint32_t>(i);
      break;
    }
  }
  c.procedure = !signature.return_type;
  const auto* own = ent->kind.as<Overloaded>();
  c.uninstantiated = own != nullptr && own->is_uninstantiated();
  c.objects_and_files_only = formals.objects_and_files_only();
  return c;
}

}  // namespace

CallCandidates CallCandidates::read_after(const OverloadedName& set, const CallCandidates& earlier) {
  CallCandidates read;
  if (earlier.candidates_.size() == set.size()) {
    // Most often a body took its declaration's place: the slots keep their layout, and only
    // the candidates that changed are read anew.
    read.candidates_ = earlier.candidates_;
    read.formal_bases_ = earlier.formal_bases_;
    bool same_layout = true;
    std::size_t at = 0;
    for (const auto& [key, ent] : set) {
      CallCandidate& c = read.candidates_[at++];
      if (c.ent != ent) {
        CallCandidate fresh = read_candidate(ent);
        if (fresh.objects_and_files_only != c.objects_and_files_only ||
            (c.objects_and_files_only && fresh.formal_count != c.formal_count)) {
          same_layout = false;
          break;
        }
        fresh.first_base = c.first_base;
        if (c.objects_and_files_only) {
          std::fill_n(read.formal_bases_.begin() + c.first_base, c.formal_count, std::nullopt);
        }
        c = fresh;
      }
      if (!c.procedure && c.required == 0) read.function_without_actuals_ = true;
    }
    if (same_layout) return read;
    read = CallCandidates();
  }
  read.candidates_.reserve(set.size());
  // Which candidate of `earlier` each one was taken from, or none.
  std::vector<const CallCandidate*> taken;
  taken.reserve(set.size());
  std::size_t slots = 0;
  std::size_t at = 0;
  for (const auto& [key, ent] : set) {
    const CallCandidate* same =
        at < earlier.candidates_.size() && earlier.candidates_[at].ent == ent ? &earlier.candidates_[at] : nullptr;
    ++at;
    CallCandidate& c = read.candidates_.emplace_back(same != nullptr ? *same : read_candidate(ent));
    taken.push_back(same);
    if (!c.procedure && c.required == 0) read.function_without_actuals_ = true;
    c.first_base = static_cast<std::uint32_t>(slots);
    if (c.objects_and_files_only) slots += c.formal_count;
  }
  read.formal_bases_.resize(slots);
  for (std::size_t i = 0; i < taken.size(); ++i) {
    const CallCandidate* same = taken[i];
    if (same == nullptr || !same->objects_and_files_only) continue;
    const CallCandidate& c = read.candidates_[i];
    std::copy_n(earlier.formal_bases_.begin() + same->first_base, c.formal_count,
                read.formal_bases_.begin() + c.first_base);
  }
  return read;
}

CallCandidates CallCandidates::read(const OverloadedName& set, bool in_full, bool kept) {
  CallCandidates read;
  read.candidates_.reserve(set.size());
  std::size_t slots = 0;
  for (const auto& [key, ent] : set) {
    CallCandidate& c = read.candidates_.emplace_back(read_candidate(ent));
    if (!c.procedure && c.required == 0) read.function_without_actuals_ = true;
    c.first_base = static_cast<std::uint32_t>(slots);
    if (c.objects_and_files_only) slots += c.formal_count;
  }
  read.formal_bases_.resize(slots);
  if (in_full) {
    for (const CallCandidate& c : read.candidates_) {
      if (!c.objects_and_files_only) continue;
      for (std::size_t i = 0; i < c.formal_count; ++i) read.read_formal_base(c, i);
    }
  }
  // A small set is gone through about as fast as its index would be read.
  constexpr std::size_t kFewCandidates = 8;
  if (kept && read.candidates_.size() >= kFewCandidates) read.index_by_kind();
  return read;
}

void CallCandidates::index_by_kind() {
  indexed_ = true;
  for (std::size_t index = 0; index < candidates_.size(); ++index) {
    const CallCandidate& c = candidates_[index];
    KindIndex& kind = by_kind_[c.procedure ? 1 : 0];
    const auto at = static_cast<std::uint32_t>(index);
    ++kind.of_kind;
    kind.last_of_kind = at;
    if (c.uninstantiated) continue;
    kind.callable.push_back(at);
    if (kind.fit_by_count.size() <= c.formal_count) {
      kind.fit_by_count.resize(c.formal_count + 1);
      kind.trial_by_count.resize(c.formal_count + 1);
    }
    if (c.objects_and_files_only) {
      for (std::uint32_t count = c.required; count <= c.formal_count; ++count) kind.fit_by_count[count].push_back(at);
    } else {
      for (std::uint32_t count = 0; count <= c.formal_count; ++count) kind.trial_by_count[count].push_back(at);
    }
  }
}

TypeEnt CallCandidates::read_formal_base(const CallCandidate& candidate, std::size_t i) const {
  std::optional<TypeEnt>& slot = formal_bases_[candidate.first_base + i];
  slot = formal_base_type(candidate.ent.signature().formals[i]);
  return *slot;
}

std::vector<OverloadedEnt> CallCandidates::entities() const {
  std::vector<OverloadedEnt> entities;
  entities.reserve(candidates_.size());
  for (const CallCandidate& c : candidates_) entities.push_back(c.ent);
  return entities;
}

CallCandidatesOf call_candidates(AnalyzeContext& ctx, const OverloadedName& set) {
  // The sets merged in a unit change with each body that completes a declaration, and each
  // reading kept costs memory: a unit keeps this many candidates of its own at most.
  constexpr std::size_t kOwnBudget = 1024;
  CallCandidateCache& cache = ctx.call_candidate_cache();
  auto [entry, first_ask] = cache.shared.try_emplace(set.identity(), nullptr);
  if (first_ask) {
    entry->second = ctx.root.shared_answers().call_candidates(set, [&]() { return CallCandidates::read(set, true); });
  }
  if (entry->second != nullptr) return CallCandidatesOf(entry->second);
  // Entries are never erased, so what they hold stays where it is while the calls nested in
  // actuals add more.
  if (auto found = cache.own.find(set.identity()); found != cache.own.end()) {
    return CallCandidatesOf(&found->second.candidates);
  }
  if (cache.own_candidates + set.size() > kOwnBudget) {
    const AnyEnt* first = &set.first().ent();
    auto last = cache.last_past_budget.find(first);
    if (last == cache.last_past_budget.end()) {
      last = cache.last_past_budget
                 .emplace(first, CallCandidateCache::Last{
                                     set, std::make_shared<const CallCandidates>(CallCandidates::read(set, false, false))})
                 .first;
    } else if (last->second.held.identity() != set.identity()) {
      last->second.candidates =
          std::make_shared<const CallCandidates>(CallCandidates::read_after(set, *last->second.candidates));
      last->second.held = set;
    }
    return CallCandidatesOf(last->second.candidates);
  }
  cache.own_candidates += set.size();
  auto made = cache.own.emplace(set.identity(), CallCandidateCache::Own{set, CallCandidates::read(set, false)});
  return CallCandidatesOf(&made.first->second.candidates);
}

ExprResult<OverloadResolution> resolve_overloaded_call(AnalyzeContext& ctx, Scope& scope, const SrcPos& call_pos,
                                                       const Designator& designator, const SrcPos& designator_pos,
                                                       std::vector<AssociationElement>& elements, bool procedure_call,
                                                       std::optional<TypeEnt> expected,
                                                       const CallCandidates& candidates,
                                                       DiagnosticHandler& diagnostics) {
  const std::vector<CallCandidate>& all = candidates.candidates();
  if (all.size() == 1) return associate_candidate(ctx, scope, call_pos, all.front().ent, elements, diagnostics);
  // Only candidates of the call's kind are tried, and of those only instantiated ones; a
  // filter that leaves one candidate chooses it. With positional actuals only, most
  // candidates are decided by the count of actuals alone: the same pass counts those, and
  // marks whether any needs the full trial (a formal that is no object or file).
  const bool positional = std::none_of(elements.begin(), elements.end(),
                                       [](const AssociationElement& element) { return element.formal != nullptr; });
  const std::size_t actuals = elements.size();
  const auto callable = [&](const CallCandidate& c) { return c.procedure == procedure_call && !c.uninstantiated; };
  std::size_t of_kind = 0;
  std::size_t instantiated = 0;
  std::size_t counted_viable = 0;
  bool needs_trial = !positional;
  const CallCandidate* last_of_kind = nullptr;
  const CallCandidate* last_instantiated = nullptr;
  const CallCandidate* last_viable = nullptr;
  // A large set kept for many calls has these counts read already, by kind and count of
  // positional actuals.
  const CallCandidates::KindIndex* index = candidates.kind_index(procedure_call);
  static const std::vector<std::uint32_t> kNone;
  const std::vector<std::uint32_t>* counted = &kNone;
  const std::vector<std::uint32_t>* to_try = &kNone;
  if (index != nullptr) {
    of_kind = index->of_kind;
    if (of_kind != 0) last_of_kind = &all[index->last_of_kind];
    instantiated = index->callable.size();
    if (instantiated != 0) last_instantiated = &all[index->callable.back()];
    if (!positional) {
      to_try = &index->callable;
    } else if (actuals < index->fit_by_count.size()) {
      counted = &index->fit_by_count[actuals];
      to_try = &index->trial_by_count[actuals];
    }
    counted_viable = counted->size();
    if (!counted->empty()) last_viable = &all[counted->back()];
    if (!to_try->empty()) needs_trial = true;
  } else {
    for (const CallCandidate& candidate : all) {
      if (candidate.procedure != procedure_call) continue;
      ++of_kind;
      last_of_kind = &candidate;
      if (candidate.uninstantiated) continue;
      ++instantiated;
      last_instantiated = &candidate;
      if (!positional) continue;
      if (const std::optional<bool> fits = positional_fit(candidate, actuals)) {
        if (*fits) {
          ++counted_viable;
          last_viable = &candidate;
        }
      } else {
        needs_trial = true;
      }
    }
  }
  if (of_kind == 0) {
    diagnostics.push(unresolved_call(designator_pos, designator, candidates.entities()));
    return reported();
  }
  if (of_kind == 1) return associate_candidate(ctx, scope, call_pos, last_of_kind->ent, elements, diagnostics);
  if (instantiated == 0) {
    diagnostics.push(Diagnostic(designator_pos,
                                fmt::format("uninstantiated subprogram {} cannot be called", designator.to_string()),
                                ErrorCode::InvalidCall));
    return reported();
  }
  if (instantiated == 1) {
    return associate_candidate(ctx, scope, call_pos, last_instantiated->ent, elements, diagnostics);
  }

  // Trial associations report nothing: only the chosen candidate's problems are the user's.
  // Only the candidates the count cannot decide are tried, and only those a trial accepts are
  // kept, in the set's order, with the base type of the formal of each element.
  const auto needs_trial_of = [&](const CallCandidate& c) { return !positional || !positional_fit(c, actuals); };
  std::vector<Trial> trials;
  std::size_t viable = counted_viable;
  // The candidates a trial decides, in the set's order.
  const auto for_each_to_try = [&](auto&& each) {
    if (index != nullptr) {
      for (std::uint32_t at : *to_try) each(all[at]);
      return;
    }
    for (const CallCandidate& candidate : all) {
      if (callable(candidate) && needs_trial_of(candidate)) each(candidate);
    }
  };
  std::optional<AnalysisError> failed;
  if (needs_trial) {
    for_each_to_try([&](const CallCandidate& candidate) {
      if (failed) return;
      ExprResult<std::optional<std::vector<ResolvedFormal>>> complete =
          trial_association(ctx, scope, call_pos, candidate.ent, elements);
      if (!complete.ok()) {
        failed = std::move(complete).error();
        return;
      }
      if (!complete.value()) return;
      std::vector<TypeEnt> bases;
      bases.reserve(complete.value()->size());
      for (const ResolvedFormal& formal : *complete.value()) {
        if (!formal.type) return;
        bases.push_back(formal.type->base_type());
      }
      trials.push_back(Trial{&candidate, std::move(bases)});
      ++viable;
      last_viable = &candidate;
    });
    if (failed) return make_err(std::move(*failed));
  }
  // Every viable candidate in the set's order, with its trial's bases (null when positional
  // actuals take its first formals in order), decided again as the counting pass did.
  const auto for_each_viable = [&](auto&& each) {
    std::size_t next_trial = 0;
    // Named actuals leave the candidates their trials accepted.
    if (!positional) {
      for (const Trial& trial : trials) each(*trial.candidate, &trial.bases);
      return;
    }
    if (index != nullptr) {
      // The two lists merged back into the set's order.
      for (std::uint32_t at : *counted) {
        const CallCandidate* candidate = &all[at];
        for (; next_trial < trials.size() && trials[next_trial].candidate < candidate; ++next_trial) {
          each(*trials[next_trial].candidate, &trials[next_trial].bases);
        }
        each(*candidate, nullptr);
      }
      for (; next_trial < trials.size(); ++next_trial) each(*trials[next_trial].candidate, &trials[next_trial].bases);
      return;
    }
    for (const CallCandidate& candidate : all) {
      if (!callable(candidate)) continue;
      if (positional) {
        if (const std::optional<bool> fits = positional_fit(candidate, actuals)) {
          if (*fits) each(candidate, nullptr);
          continue;
        }
      }
      if (next_trial < trials.size() && trials[next_trial].candidate == &candidate) {
        each(candidate, &trials[next_trial].bases);
        ++next_trial;
      }
    }
  };
  const auto viable_candidates = [&]() {
    std::vector<OverloadedEnt> listed;
    for_each_viable([&](const CallCandidate& c, const std::vector<TypeEnt>*) { listed.push_back(c.ent); });
    return listed;
  };
  if (viable == 0) {
    std::vector<OverloadedEnt> tried;
    if (index != nullptr) {
      for (std::uint32_t at : index->callable) tried.push_back(all[at].ent);
    } else {
      for (const CallCandidate& candidate : all) {
        if (callable(candidate)) tried.push_back(candidate.ent);
      }
    }
    diagnostics.push(unresolved_call(designator_pos, designator, std::move(tried)));
    return reported();
  }
  if (viable == 1) return associate_candidate(ctx, scope, call_pos, last_viable->ent, elements, diagnostics);

  // The actual types once, for every candidate. An actual typed without a word, whose
  // analysis recorded its choices, keeps its type for the chosen candidate's association.
  std::vector<std::optional<ActualType>> types;
  types.reserve(actuals);
  std::vector<std::optional<TypeEnt>> settled(actuals);
  for (std::size_t i = 0; i < actuals; ++i) {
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
  const FittingActuals fitting_actuals(types);

  std::vector<Fit> fitting;
  for_each_viable([&](const CallCandidate& c, const std::vector<TypeEnt>* bases) {
    if (fitting_actuals.fit(kWithUniversal, candidates, c, bases)) fitting.push_back(Fit{&c, bases});
  });
  if (fitting.empty()) {
    diagnostics.push(unresolved_call(designator_pos, designator, viable_candidates()));
    return reported();
  }
  if (fitting.size() == 1) {
    return associate_candidate(ctx, scope, call_pos, fitting.front().candidate->ent, elements, diagnostics, settled);
  }
  if (!procedure_call && expected) {
    const TypeEnt expected_base = expected->base_type();
    std::vector<Fit> returning;
    for (const Fit& fit : fitting) {
      const std::optional<TypeEnt>& returned = fit.candidate->return_type;
      if (returned && TypeMatcher{}.type_can_be_target(*returned, expected_base)) {
        returning.push_back(fit);
      }
    }
    if (returning.empty()) {
      diagnostics.push(unresolved_call(designator_pos, designator, candidates_of(fitting)));
      return reported();
    }
    if (returning.size() == 1) {
      return associate_candidate(ctx, scope, call_pos, returning.front().candidate->ent, elements, diagnostics,
                                 settled);
    }
    fitting = std::move(returning);
  }
  // A candidate the actuals fit without the implicit conversion of a universal actual wins.
  std::vector<Fit> exact;
  for (const Fit& fit : fitting) {
    if (fitting_actuals.fit(kExact, candidates, *fit.candidate, fit.bases)) exact.push_back(fit);
  }
  if (exact.size() == 1)
    return associate_candidate(ctx, scope, call_pos, exact.front().candidate->ent, elements, diagnostics, settled);
  return OverloadResolution::ambiguous(candidates_of(exact.empty() ? fitting : exact));
}

ExprResult<std::optional<IndexedReadings>> indexed_readings(AnalyzeContext& ctx, Scope& scope,
                                                            const SrcPos& call_pos,
                                                            std::vector<AssociationElement>& elements,
                                                            std::optional<TypeEnt> expected, bool untargeted,
                                                            const CallCandidates& candidates) {
  using Readings = std::optional<IndexedReadings>;
  if (!candidates.has_function_without_actuals()) return Readings();
  for (const AssociationElement& element : elements) {
    if (element.formal || element.actual.item.is_open()) return Readings();
  }
  const TypeMatcher matcher;
  std::optional<TypeEnt> expected_base;
  if (expected) expected_base = expected->base_type();
  const auto fits_expected = [&](TypeEnt type) {
    return matcher.type_can_be_target(type, *expected_base);
  };
  IndexedReadings readings;
  bool element_fits = false;
  for (const CallCandidate& candidate : candidates.candidates()) {
    const std::optional<TypeEnt>& returned = candidate.return_type;
    // Every formal has a default: a function so can be called without actuals.
    if (!returned || candidate.required != 0) continue;
    const auto array = returned->array_type();
    if (!array || array->first->size() != elements.size()) continue;
    readings.indexed.push_back(candidate.ent);
    if (expected_base && fits_expected(array->second)) element_fits = true;
  }
  if (readings.indexed.empty()) return Readings();

  bool result_fits = false;
  std::vector<std::pair<OverloadedEnt, std::vector<ResolvedFormal>>> calls;
  for (const CallCandidate& candidate : candidates.candidates()) {
    const std::optional<TypeEnt>& returned = candidate.return_type;
    if (!returned || candidate.uninstantiated) continue;
    // The elements are all positional: most candidates are decided by the count, without a
    // trial's list of formals; only a value with no type expected needs that list.
    const std::optional<bool> fits = positional_fit(candidate, elements.size());
    if (fits && !*fits) continue;
    if (!fits || untargeted) {
      ExprResult<std::optional<std::vector<ResolvedFormal>>> complete =
          trial_association(ctx, scope, call_pos, candidate.ent, elements);
      if (!complete.ok()) return make_err(std::move(complete).error());
      if (!complete.value()) continue;
      if (untargeted) calls.emplace_back(candidate.ent, std::move(*complete.value()));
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
      if (indexes[i] && !actual_fits(matcher, types[i], indexes[i]->base_type())) return true;
    }
    return false;
  });
  TypeSet fitting_results;
  for (const auto& [candidate, formals] : calls) {
    bool fits = true;
    for (std::size_t i = 0; i < formals.size() && i < types.size(); ++i) {
      if (formals[i].type && !actual_fits(matcher, types[i], formals[i].type->base_type())) fits = false;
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
  // Most names have a callable candidate: why the others are not is worked out only when none is.
  const std::vector<OverloadedEnt> candidates = collect_overload_candidates(names);
  std::size_t callable_count = 0;
  const OverloadedEnt* first_callable = nullptr;
  for (const OverloadedEnt& candidate : candidates) {
    if (!callable_as_value(candidate, expected_base)) continue;
    if (++callable_count == 1) first_callable = &candidate;
  }
  if (callable_count == 1) return OverloadResolution::unique(*first_callable);
  if (callable_count > 1) {
    std::vector<OverloadedEnt> callable;
    callable.reserve(callable_count);
    for (const OverloadedEnt& candidate : candidates) {
      if (callable_as_value(candidate, expected_base)) callable.push_back(candidate);
    }
    return OverloadResolution::ambiguous(std::move(callable));
  }
  std::vector<std::pair<ValueState, OverloadedEnt>> states;
  states.reserve(candidates.size());
  for (const OverloadedEnt& candidate : candidates) states.emplace_back(value_state(candidate, expected_base), candidate);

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

/// @file overload.h
/// @brief Choosing among the overloads of a designator: the outcome of a choice, an
/// overloaded name used as a value, and the diagnostics that speak about overload sets.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "analysis/shared_answers.h"
#include "ast/designator.h"
#include "ast/expression.h"
#include "data/diagnostic.h"
#include "named_entity/named_entities.h"
#include "named_entity/views.h"

namespace zevrik {

/// What a choice among overloads left: one candidate, or two or more in the caller's order.
struct OverloadResolution {
  /// The candidate itself: an alias stays the alias.
  struct Unique {
    OverloadedEnt ent;
  };
  struct Ambiguous {
    std::vector<OverloadedEnt> candidates;
  };
  std::variant<Unique, Ambiguous> value;

  static OverloadResolution unique(OverloadedEnt ent) { return OverloadResolution{Unique{ent}}; }
  static OverloadResolution ambiguous(std::vector<OverloadedEnt> candidates) {
    return OverloadResolution{Ambiguous{std::move(candidates)}};
  }
  const OverloadedEnt* as_unique() const {
    const auto* u = std::get_if<Unique>(&value);
    return u ? &u->ent : nullptr;
  }
  const std::vector<OverloadedEnt>* as_ambiguous() const {
    const auto* a = std::get_if<Ambiguous>(&value);
    return a ? &a->candidates : nullptr;
  }
};

/// The readings of the overload sets one analysis has called, by the set's identity. A shared
/// reading is kept with its set for the root's life, so its identity is never another set's;
/// a reading of the unit's own holds a copy of its set, which keeps the set's map unchanged
/// (and its identity unused by any other map) while the entry lives: a set that gains a
/// member later is another set.
struct CallCandidateCache {
  struct Own {
    OverloadedName held;
    CallCandidates candidates;
  };
  // Null for a set without a shared reading.
  std::unordered_map<const void*, const CallCandidates*> shared;
  std::unordered_map<const void*, Own> own;
  // The candidates of all own readings: past a budget, a set is read for its call alone.
  std::size_t own_candidates = 0;
  // The last reading made past the budget, by the first member of its set: the next call
  // often names the same set, and a set changed since is mostly the same members. Shared with
  // the call that may still use it while the calls nested in its actuals replace it here;
  // the held copy keeps the set's identity its own, as for `own`.
  struct Last {
    OverloadedName held;
    std::shared_ptr<const CallCandidates> candidates;
  };
  std::unordered_map<const AnyEnt*, Last> last_past_budget;
};

/// The candidates of one call's overload set: a kept reading, or one made for this call alone.
class CallCandidatesOf {
 public:
  explicit CallCandidatesOf(const CallCandidates* kept) : kept_(kept) {}
  explicit CallCandidatesOf(std::shared_ptr<const CallCandidates> one_call)
      : kept_(one_call.get()), one_call_(std::move(one_call)) {}
  const CallCandidates& get() const { return *kept_; }

 private:
  const CallCandidates* kept_ = nullptr;
  std::shared_ptr<const CallCandidates> one_call_;
};

/// The candidates of `set` for a call.
CallCandidatesOf call_candidates(AnalyzeContext& ctx, const OverloadedName& set);

/// An overloaded name used as a value, without actuals: the candidates callable so (every
/// formal defaulted) that fit `expected` when one is given, or the diagnostic that says why
/// none is (not pushed: the caller decides).
std::variant<OverloadResolution, Diagnostic> overloaded_name_value(const Designator& designator, const SrcPos& pos,
                                                                   std::optional<TypeEnt> expected,
                                                                   const OverloadedName& names);

/// Chooses among `candidates` for a call with `elements` as actuals: a procedure call takes
/// procedures only, a function call functions, then the candidates whose formals the actuals
/// can be associated with, whose formal types the actual types fit, whose return type fits
/// `expected`, and at last those the actuals fit exactly. The chosen candidate's actuals are
/// analysed against its formals with `diagnostics`; the trials report nothing.
ExprResult<OverloadResolution> resolve_overloaded_call(AnalyzeContext& ctx, Scope& scope, const SrcPos& call_pos,
                                                       const Designator& designator, const SrcPos& designator_pos,
                                                       std::vector<AssociationElement>& elements, bool procedure_call,
                                                       std::optional<TypeEnt> expected,
                                                       const CallCandidates& candidates,
                                                       DiagnosticHandler& diagnostics);

/// The two readings of `f(i, ...)`: `f` called with the elements as actuals, or called
/// without actuals, then indexed.
struct IndexedReadings {
  /// The functions that need no actual and return an array with one index per element.
  std::vector<OverloadedEnt> indexed;
  /// The result types of the functions that can be called with the elements as actuals.
  TypeSet call_results;
  /// Whether the indexed reading is the one to take: no function can be called with the
  /// elements as actuals, or the expected type fits an element of such an array but the
  /// result of no function that can.
  bool take_indexed = false;
  /// Asked for a value with no type expected, when the indexed reading is not taken:
  /// whether the actuals fit both readings, which then both stand (`indexed` and
  /// `call_results` keep only those they fit).
  bool both = false;
};

/// The readings of `f(i, ...)` over `candidates` for the `expected` type, or `untargeted`
/// for a value with no type expected; none when no function can be indexed that way (or an
/// element is named or open): the name is a call.
ExprResult<std::optional<IndexedReadings>> indexed_readings(AnalyzeContext& ctx, Scope& scope,
                                                            const SrcPos& call_pos,
                                                            std::vector<AssociationElement>& elements,
                                                            std::optional<TypeEnt> expected, bool untargeted,
                                                            const CallCandidates& candidates);

/// Appends "{prefix} {candidate}" at each candidate's declaration, by declaration position;
/// candidates without a position add nothing.
void add_candidates(Diagnostic& diagnostic, std::string_view prefix, std::vector<OverloadedEnt> candidates);
/// The same for a set as a lookup returns it.
void add_found_candidates(Diagnostic& diagnostic, std::string_view prefix, const OverloadedName& names);

/// "Ambiguous call to {designator}" with "Might be ..." notes (AmbiguousCall).
Diagnostic ambiguous_call(const SrcPos& pos, const Designator& designator, std::vector<OverloadedEnt> candidates);
/// "Could not resolve call to '{designator}'" with "Does not match ..." notes (AmbiguousCall).
Diagnostic unresolved_call(const SrcPos& pos, const Designator& designator, std::vector<OverloadedEnt> candidates);

}  // namespace zevrik

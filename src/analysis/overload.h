/// @file overload.h
/// @brief Choosing among the overloads of a designator: the outcome of a choice, an
/// overloaded name used as a value, and the diagnostics that speak about overload sets.
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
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
                                                       std::vector<OverloadedEnt> candidates,
                                                       DiagnosticHandler& diagnostics);

/// `f(i, ...)` read as `f` called without actuals, then indexed: the functions among
/// `candidates` that need no actual and return an array with one index per element, when
/// that reading is the one to take. It is taken when no function can be called with the
/// elements as actuals, or when `expected` fits an element of such an array but the result
/// of no function that can. None otherwise: the name is a call.
ExprResult<std::optional<std::vector<OverloadedEnt>>> indexed_result_candidates(
    AnalyzeContext& ctx, Scope& scope, const SrcPos& call_pos, std::vector<AssociationElement>& elements,
    std::optional<TypeEnt> expected, const std::vector<OverloadedEnt>& candidates);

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

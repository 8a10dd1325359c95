/// @file overload.cpp
/// @brief Overloaded names used as values, and the diagnostics about overload sets.
#include "analysis/overload.h"

#include <fmt/format.h>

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

bool is_defaulted_object(const InterfaceEnt& formal) {
  if (formal.kind() != InterfaceEnt::Kind::Object) return false;
  const auto* object = formal.ent().kind.as<Object>();
  return object != nullptr && object->has_default;
}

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

}  // namespace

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
  std::stable_sort(states.begin(), states.end(), [](const auto& a, const auto& b) {
    const std::optional<SrcPos>& pa = a.second->decl_pos;
    const std::optional<SrcPos>& pb = b.second->decl_pos;
    if (!pa || !pb) return !pa && pb;
    return std::is_lt(*pa <=> *pb);
  });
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

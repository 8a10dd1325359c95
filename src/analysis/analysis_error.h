/// @file analysis_error.h
/// @brief The results of analysis functions: a step succeeds or stops on a circular
/// dependency; a value is found, or its problem was reported, or the unit's analysis stops.
#pragma once

#include <utility>
#include <variant>

#include "analysis/dependencies.h"
#include "data/result.h"

namespace zevrik {

/// The result of analysing a unit, a clause, a declarative part, a declaration or a statement:
/// success, or the circular dependency that ends the unit's analysis with nothing undone.
using StepResult = Result<std::monostate, CircularDependencyError>;

/// Success of a step.
inline StepResult step_ok() { return std::monostate{}; }

/// Why an analysis that looks for a value found none: the unit's analysis stops (`Fatal`), or
/// the problem has been pushed already and the caller skips the item (`Reported`).
class AnalysisError {
 public:
  static AnalysisError fatal(CircularDependencyError error) { return AnalysisError(std::move(error)); }
  static AnalysisError reported() { return AnalysisError(std::monostate{}); }
  AnalysisError(CircularDependencyError error) : value_(std::move(error)) {}

  bool is_fatal() const { return value_.index() == 0; }
  bool is_reported() const { return value_.index() == 1; }
  /// The circular dependency of a fatal error (internal error otherwise).
  const CircularDependencyError& circular() const {
    check(is_fatal(), "AnalysisError::circular on a reported error");
    return std::get<0>(value_);
  }

 private:
  explicit AnalysisError(std::monostate) : value_(std::monostate{}) {}
  std::variant<CircularDependencyError, std::monostate> value_;
};

/// A value (a resolved name, a type, an entity) or why there is none.
template <typename T>
using ExprResult = Result<T, AnalysisError>;

/// An error that was reported: the caller's item is dropped.
inline Err<AnalysisError> reported() { return make_err(AnalysisError::reported()); }

/// True when the value failed with a fatal error: the caller's step must stop.
template <typename T>
bool is_fatal(const ExprResult<T>& result) {
  return !result.ok() && result.error().is_fatal();
}

}  // namespace zevrik

/// Returns the error of a failed `StepResult` (or of an `ExprResult`'s fatal error from a
/// step) from the enclosing function, which returns a `StepResult`.
#define ZEVRIK_TRY_STEP(expr)                                                  \
  do {                                                                         \
    if (auto zevrik_step_ = (expr); !zevrik_step_.ok())                        \
      return ::zevrik::make_err(std::move(zevrik_step_).error());              \
  } while (0)

/// Returns a fatal error of an `ExprResult` from the enclosing step; a reported one is
/// dropped and the step goes on.
#define ZEVRIK_TRY_FATAL(expr)                                                 \
  do {                                                                         \
    if (auto zevrik_value_ = (expr); !zevrik_value_.ok() && zevrik_value_.error().is_fatal()) \
      return ::zevrik::make_err(zevrik_value_.error().circular());             \
  } while (0)

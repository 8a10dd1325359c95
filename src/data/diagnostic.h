/// @file diagnostic.h
/// @brief Diagnostics with their error codes and severities, and the handlers that receive them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/source.h"

namespace zevrik {

/// One row per error code, in value order: name, default severity.
#define ZEVRIK_ERROR_CODES(X)                 \
  X(SyntaxError, Error)                       \
  X(CircularDependency, Error)                \
  X(InvalidFormal, Error)                     \
  X(InvalidFormalConversion, Error)           \
  X(TypeMismatch, Error)                      \
  X(AmbiguousCall, Error)                     \
  X(NamedBeforePositional, Error)             \
  X(TooManyArguments, Error)                  \
  X(Unassociated, Error)                      \
  X(AlreadyAssociated, Error)                 \
  X(InterfaceModeMismatch, Error)             \
  X(DisallowedInSensitivityList, Error)       \
  X(DeclarationNotAllowed, Error)             \
  X(MismatchedEntityClass, Error)             \
  X(MismatchedObjectClass, Error)             \
  X(MisplacedAttributeSpec, Error)            \
  X(NoOverloadedWithSignature, Error)         \
  X(IllegalSignature, Error)                  \
  X(SignatureRequired, Error)                 \
  X(AmbiguousExpression, Error)               \
  X(Duplicate, Error)                         \
  X(ConflictingUseClause, Error)              \
  X(MissingProtectedBodyType, Error)          \
  X(IllegalDeferredConstant, Error)           \
  X(SignatureMismatch, Error)                 \
  X(AmbiguousInstantiation, Error)            \
  X(MismatchedSubprogramInstantiation, Error) \
  X(VoidReturn, Error)                        \
  X(NonVoidReturn, Error)                     \
  X(IllegalReturn, Error)                     \
  X(ExitOutsideLoop, Error)                   \
  X(NextOutsideLoop, Error)                   \
  X(InvalidLoopLabel, Error)                  \
  X(MismatchedKinds, Error)                   \
  X(TooManyConstraints, Error)                \
  X(TooFewConstraints, Error)                 \
  X(IllegalConstraint, Error)                 \
  X(InvalidOperatorSymbol, Error)             \
  X(Unresolved, Error)                        \
  X(DimensionMismatch, Error)                 \
  X(InvalidLiteral, Error)                    \
  X(DeclaredBefore, Error)                    \
  X(ConfigNotInSameLibrary, Error)            \
  X(NoImplicitConversion, Error)              \
  X(ExpectedSubAggregate, Error)              \
  X(IllegalAttribute, Error)                  \
  X(CannotBePrefixed, Error)                  \
  X(NonScalarInRange, Error)                  \
  X(UnexpectedSignature, Error)               \
  X(MissingDeferredDeclaration, Error)        \
  X(MissingFullTypeDeclaration, Error)        \
  X(InvalidCall, Error)                       \
  X(Unused, Warning)                          \
  X(UnnecessaryWorkLibrary, Warning)          \
  X(UnassociatedContext, Warning)             \
  X(MissingInSensitivityList, Warning)        \
  X(SuperfluousInSensitivityList, Warning)    \
  X(AnalysisDirective, Warning)               \
  X(Internal, Error)                          \
  X(Related, Hint)

/// The kind of a diagnostic; each has a severity in the SeverityMap.
enum class ErrorCode : std::uint8_t {
#define ZEVRIK_ERROR_CODE_ENUM(name, severity) name,
  ZEVRIK_ERROR_CODES(ZEVRIK_ERROR_CODE_ENUM)
#undef ZEVRIK_ERROR_CODE_ENUM
};

/// Number of error codes (60).
inline constexpr std::size_t kErrorCodeCount = static_cast<std::size_t>(ErrorCode::Related) + 1;
static_assert(kErrorCodeCount == 60);

/// All codes in value order.
const std::array<ErrorCode, kErrorCodeCount>& all_error_codes();

/// The code's name as in the code ("SyntaxError"); also its debug form.
std::string_view error_code_name(ErrorCode code);

/// The code's name in configuration files ("syntax_error").
std::string_view error_code_config_name(ErrorCode code);

/// The code whose configuration name is `name`, if any.
std::optional<ErrorCode> error_code_from_config_name(std::string_view name);

/// How serious a diagnostic is, least first.
enum class Severity : std::uint8_t { Hint, Info, Warning, Error };

/// "hint", "info", "warning" or "error".
std::string_view severity_word(Severity severity);

/// The severity whose word is `word`, if any.
std::optional<Severity> severity_from_word(std::string_view word);

/// One optional severity per code; none switches the code off.
class SeverityMap {
 public:
  /// The default severities: error for codes 0-51 and Internal, warning for 52-57, hint for Related.
  SeverityMap();
  static SeverityMap defaults() { return SeverityMap(); }

  std::optional<Severity> get(ErrorCode code) const { return entries_[static_cast<std::size_t>(code)]; }
  void set(ErrorCode code, std::optional<Severity> severity) {
    entries_[static_cast<std::size_t>(code)] = severity;
  }

  friend bool operator==(const SeverityMap&, const SeverityMap&) = default;

 private:
  std::array<std::optional<Severity>, kErrorCodeCount> entries_;
};

/// A problem found in the VHDL sources: where, what, notes that point elsewhere, and its code.
/// (A constructor taking a token's position comes with the tokens.)
struct Diagnostic {
  SrcPos pos;
  std::string message;
  std::vector<std::pair<SrcPos, std::string>> related;
  ErrorCode code;

  Diagnostic(SrcPos position, std::string text, ErrorCode error_code)
      : pos(std::move(position)), message(std::move(text)), code(error_code) {}

  /// Same position and code, the message "{message}, when {context}", and no related notes.
  Diagnostic when(std::string_view context) const;

  /// Appends a related note.
  Diagnostic& add_related(SrcPos position, std::string note) & {
    related.emplace_back(std::move(position), std::move(note));
    return *this;
  }
  Diagnostic&& add_related(SrcPos position, std::string note) && {
    return std::move(add_related(std::move(position), std::move(note)));
  }

  /// Appends a related note when a position is given; does nothing otherwise.
  Diagnostic& opt_related(const std::optional<SrcPos>& position, std::string note) & {
    if (position) add_related(*position, std::move(note));
    return *this;
  }
  Diagnostic&& opt_related(const std::optional<SrcPos>& position, std::string note) && {
    return std::move(opt_related(position, std::move(note)));
  }

  /// The printed text under `severities`: each related note as a "related: {note}" block
  /// followed by an empty line, then "{severity}: {message}" with its excerpt. Nothing when
  /// the code is switched off.
  std::optional<std::string> show(const SeverityMap& severities) const;

  /// "Diagnostic { pos: .., message: .., related: [..], code: .. }", for internal-error reports.
  std::string debug() const;
};

/// The receiver of diagnostics.
class DiagnosticHandler {
 public:
  virtual ~DiagnosticHandler() = default;
  /// Takes one diagnostic over.
  virtual void push(Diagnostic diagnostic) = 0;
  /// Pushes every diagnostic of the list, in list order; the list is used up.
  void add_diagnostics(std::vector<Diagnostic> list) {
    for (Diagnostic& d : list) push(std::move(d));
  }
};

/// The handler that keeps diagnostics in push order.
class DiagnosticList final : public DiagnosticHandler {
 public:
  void push(Diagnostic diagnostic) override { diagnostics_.push_back(std::move(diagnostic)); }

  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
  std::vector<Diagnostic>& diagnostics() { return diagnostics_; }
  /// Moves the collected diagnostics out; the list is left empty.
  std::vector<Diagnostic> take() { return std::exchange(diagnostics_, {}); }

  std::size_t size() const { return diagnostics_.size(); }
  bool empty() const { return diagnostics_.empty(); }
  const Diagnostic& operator[](std::size_t i) const { return diagnostics_[i]; }
  auto begin() const { return diagnostics_.begin(); }
  auto end() const { return diagnostics_.end(); }

 private:
  std::vector<Diagnostic> diagnostics_;
};

/// The handler that drops every diagnostic, for steps that only try something out.
class NullDiagnostics final : public DiagnosticHandler {
 public:
  void push(Diagnostic) override {}
};

/// Pushes every diagnostic of the list into the handler, in list order.
inline void add_diagnostics(DiagnosticHandler& handler, std::vector<Diagnostic> list) {
  handler.add_diagnostics(std::move(list));
}

}  // namespace zevrik

/// @file diagnostic.cpp
/// @brief Error-code tables, severity maps and the printed form of diagnostics.
#include "data/diagnostic.h"

#include "data/latin_1.h"

namespace zevrik {
namespace {

// Turns error codes and severities into words and back, and renders diagnostics as text. Both
// tables expand the same list macro that declares the enum, so a code's numeric value is its index
// here, in the configuration names derived from these names, and in a SeverityMap. Lookups by code
// are plain indexing, while lookups by text scan in value order and return nothing for an unknown
// word. Printing asks the caller's SeverityMap first, so a code that is switched off yields no
// text.
constexpr std::array<std::string_view, kErrorCodeCount> kCodeNames = {
#define ZEVRIK_ERROR_CODE_NAME(name, severity) #name,
    ZEVRIK_ERROR_CODES(ZEVRIK_ERROR_CODE_NAME)
#undef ZEVRIK_ERROR_CODE_NAME
};

constexpr std::array<Severity, kErrorCodeCount> kDefaultSeverities = {
#define ZEVRIK_ERROR_CODE_SEVERITY(name, severity) Severity::severity,
    ZEVRIK_ERROR_CODES(ZEVRIK_ERROR_CODE_SEVERITY)
#undef ZEVRIK_ERROR_CODE_SEVERITY
};

// "SyntaxError" -> "syntax_error": lower case, "_" before each capital after the first.
std::string to_config_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c >= 'A' && c <= 'Z') {
      if (i > 0) out += '_';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  return out;
}

const std::array<std::string, kErrorCodeCount>& config_names() {
  // Built on the first call, which the language makes thread-safe for a local static, and kept
  // until the program exits. The views handed out by error_code_config_name point into these
  // strings.
  static const std::array<std::string, kErrorCodeCount> names = [] {
    std::array<std::string, kErrorCodeCount> out;
    for (std::size_t i = 0; i < kErrorCodeCount; ++i) out[i] = to_config_name(kCodeNames[i]);
    return out;
  }();
  return names;
}

}  // namespace

const std::array<ErrorCode, kErrorCodeCount>& all_error_codes() {
  static const std::array<ErrorCode, kErrorCodeCount> codes = [] {
    std::array<ErrorCode, kErrorCodeCount> out{};
    for (std::size_t i = 0; i < kErrorCodeCount; ++i) out[i] = static_cast<ErrorCode>(i);
    return out;
  }();
  return codes;
}

std::string_view error_code_name(ErrorCode code) { return kCodeNames[static_cast<std::size_t>(code)]; }

std::string_view error_code_config_name(ErrorCode code) { return config_names()[static_cast<std::size_t>(code)]; }

// The match is exact and case-sensitive: "syntax_error" is found, "SyntaxError" is not.
std::optional<ErrorCode> error_code_from_config_name(std::string_view name) {
  const auto& names = config_names();
  for (std::size_t i = 0; i < kErrorCodeCount; ++i) {
    if (names[i] == name) return static_cast<ErrorCode>(i);
  }
  return std::nullopt;
}

std::string_view severity_word(Severity severity) {
  switch (severity) {
    case Severity::Hint: return "hint";
    case Severity::Info: return "info";
    case Severity::Warning: return "warning";
    case Severity::Error: return "error";
  }
  // Reached only by a value outside the four enumerators, which ends the process.
  internal_error("unknown severity");
}

std::optional<Severity> severity_from_word(std::string_view word) {
  // Comparing against severity_word keeps both directions in step, but a new severity must also be
  // added to this list or its word is not recognised.
  for (Severity s : {Severity::Hint, Severity::Info, Severity::Warning, Severity::Error}) {
    if (severity_word(s) == word) return s;
  }
  return std::nullopt;
}

SeverityMap::SeverityMap() {
  for (std::size_t i = 0; i < kErrorCodeCount; ++i) entries_[i] = kDefaultSeverities[i];
}

Diagnostic Diagnostic::when(std::string_view context) const {
  std::string text = message;
  text += ", when ";
  text += context;
  return Diagnostic(pos, std::move(text), code);
}

std::optional<std::string> Diagnostic::show(const SeverityMap& severities) const {
  const std::optional<Severity> severity = severities.get(code);
  if (!severity) return std::nullopt;
  std::string out;
  for (const auto& [related_pos, note] : related) {
    // The word "related" is fixed text; the map's entry for ErrorCode::Related is not consulted
    // here.
    out += related_pos.show("related: " + note);
    out += '\n';
  }
  std::string header(severity_word(*severity));
  header += ": ";
  header += message;
  out += pos.show(header);
  return out;
}

// Message and notes go through debug_quoted, so line breaks and quotes inside them come out
// escaped.
std::string Diagnostic::debug() const {
  std::string out = "Diagnostic { pos: " + pos.debug() + ", message: " + debug_quoted(message) + ", related: [";
  for (std::size_t i = 0; i < related.size(); ++i) {
    if (i > 0) out += ", ";
    out += "(" + related[i].first.debug() + ", " + debug_quoted(related[i].second) + ")";
  }
  out += "], code: ";
  out += error_code_name(code);
  out += " }";
  return out;
}

}  // namespace zevrik

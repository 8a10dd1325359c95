/// @file conditional_analysis.h
/// @brief The conditional analysis directives of VHDL-2019 (`if, `elsif, `else, `end,
/// `warning, `error): the values they test and the evaluation of their conditions.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/vhdl_standard.h"
#include "data/result.h"

namespace zevrik {

/// The identifiers a condition may test, with their values. Names are kept upper-cased:
/// identifiers compare without regard to case.
class ConditionalAnalysisValues {
 public:
  /// VHDL_VERSION for the edition, and this tool's TOOL_TYPE, TOOL_VENDOR, TOOL_NAME,
  /// TOOL_EDITION and TOOL_VERSION.
  static ConditionalAnalysisValues predefined(VhdlStandard standard);

  /// Sets a value, replacing one of the same name.
  void set(std::string_view name, std::string value);
  /// The value of an identifier; one that is not defined reads as the empty string, so a
  /// test of it is simply false and never an error.
  std::string_view get(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};

/// The truth of the condition of `if or `elsif: `text` is the rest of the directive's line
/// (Latin-1), which must end with `then` (a comment may follow). An error is the message of
/// a syntax error in it.
Result<bool, std::string> evaluate_analysis_condition(std::string_view text, const ConditionalAnalysisValues& values);

/// The message of `warning "..." or `error "...": the string literal's text; an error when
/// the rest of the line is no string literal.
Result<std::string, std::string> analysis_directive_message(std::string_view text);

}  // namespace zevrik

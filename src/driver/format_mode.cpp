/// @file format_mode.cpp
/// @brief The format mode: parse one file, print it formatted, parse the output again and
/// compare the two parses token by token.
#include "driver/format_mode.h"

#include <cstdio>
#include <optional>

#include "data/large_stack.h"
#include "data/source.h"
#include "driver/report.h"
#include "formatting/formatter.h"

namespace zevrik {

namespace {

void write_stdout(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The line on which a token starts, from the token's own source.
std::string token_line(const UnitTokens& tokens, const Token& token) {
  const ContentsReadGuard contents = tokens.source().contents();
  const std::optional<std::string_view> line = contents->get_line(token.range().start.line);
  return line ? std::string(*line) : std::string();
}

void append_token(std::string& report, std::string_view label, const UnitTokens& tokens, const Token& token) {
  report += label;
  report += token.debug_pretty(tokens.source(), tokens.comments(token));
  report += "\n    ";
  report += token_line(tokens, token);
  report += "\n";
}

// The first difference between a re-parsed unit and its first-parse unit, if any.
void compare_units(const UnitTokens& fresh, const UnitTokens& old, std::string& report) {
  const std::size_t common = std::min(fresh.size(), old.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (!fresh[i].eq(old[i])) {
      report += "Token mismatch\n";
      append_token(report, "New Token=", fresh, fresh[i]);
      append_token(report, "Old Token=", old, old[i]);
      return;
    }
  }
  // A token that only one side has changes the meaning as much as a different one.
  if (old.size() > common) {
    report += "Token missing\n";
    append_token(report, "Old Token=", old, old[common]);
  } else if (fresh.size() > common) {
    report += "Token added\n";
    append_token(report, "New Token=", fresh, fresh[common]);
  }
}

}  // namespace

RoundTripOutcome compare_format_round_trip(std::string_view path, const VhdlParser& parser,
                                           const DesignFile& original, std::string_view formatted) {
  RoundTripOutcome outcome;
  // Read back as the file would be from disk, so a changed byte shows as a changed token.
  const Source source = Source::from_latin1_bytes(path, formatted);
  DiagnosticList diagnostics;
  const DesignFile fresh = parser.parse_design_source(source, diagnostics);
  if (!diagnostics.empty()) {
    outcome.diagnostics = diagnostics.take();
    return outcome;
  }
  const auto& fresh_units = fresh.design_units;
  const auto& old_units = original.design_units;
  const std::size_t common = std::min(fresh_units.size(), old_units.size());
  for (std::size_t i = 0; i < common; ++i) compare_units(fresh_units[i].first, old_units[i].first, outcome.report);
  for (std::size_t i = common; i < old_units.size(); ++i) {
    if (old_units[i].first.empty()) continue;
    outcome.report += "Design unit missing\n";
    append_token(outcome.report, "Old Token=", old_units[i].first, old_units[i].first.front());
  }
  for (std::size_t i = common; i < fresh_units.size(); ++i) {
    if (fresh_units[i].first.empty()) continue;
    outcome.report += "Design unit added\n";
    append_token(outcome.report, "New Token=", fresh_units[i].first, fresh_units[i].first.front());
  }
  return outcome;
}

int check_format_round_trip(std::string_view path, const VhdlParser& parser, DesignFile original,
                            std::string_view formatted) {
  const RoundTripOutcome outcome = compare_format_round_trip(path, parser, original, formatted);
  if (!outcome.diagnostics.empty()) {
    write_stdout("Formatting failed as it resulted in a syntactically incorrect file.\n");
    std::fflush(stdout);
    print_diagnostics(outcome.diagnostics, SeverityMap::defaults());
    return kExitFailure;
  }
  write_stdout(outcome.report);
  return outcome.report.empty() ? kExitSuccess : kExitFailure;
}

int run_format(const std::string& path) {
  int status = kExitSuccess;
  // Parsing and formatting recurse once per nesting level of the file.
  run_with_large_stack([&] {
    const VhdlParser parser(VhdlStandard::VHDL2008);
    DiagnosticList diagnostics;
    auto parsed = parser.parse_design_file(path, diagnostics);
    if (!parsed) {
      write_stdout(parsed.error().message() + "\n");
      status = kExitFailure;
      return;
    }
    if (!diagnostics.empty()) {
      print_diagnostics(diagnostics.diagnostics(), SeverityMap::defaults());
      status = kExitFailure;
      return;
    }
    DesignFile file = std::move(parsed).value().second;
    const std::string text = format_design_file(file);
    write_stdout(text);
    write_stdout("\n");
    std::fflush(stdout);
    status = check_format_round_trip(path, parser, std::move(file), text);
  });
  std::fflush(stdout);
  return status;
}

}  // namespace zevrik

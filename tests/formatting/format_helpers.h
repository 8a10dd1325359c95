/// @file format_helpers.h
/// @brief What the formatter tests share: formatting a snippet or a whole text with the round
/// trip checked, and the golden-file comparison.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "driver/format_mode.h"
#include "formatting/formatter.h"
#include "syntax/declarative_part.h"
#include "syntax/parse_helpers.h"
#include "syntax/parser.h"

namespace zevrik::test_helpers {

/// The tokens of two parses are the same: kinds, identifiers by their text (each parse has its
/// own symbol table), other values as the round trip compares them.
inline void expect_same_tokens(const UnitTokens& before, const UnitTokens& after) {
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    const Token& a = before[i];
    const Token& b = after[i];
    const bool same = a.kind == b.kind && (a.symbol() != nullptr && b.symbol() != nullptr
                                               ? a.symbol()->to_string() == b.symbol()->to_string()
                                               : value_eq(a.value(), b.value()));
    EXPECT_TRUE(same) << "token " << i << ": " << a.debug(before.source(), before.comments(a)) << " / "
                      << b.debug(after.source(), after.comments(b));
  }
}

/// Parses a snippet with `parse` (followed by `closing`, which the snippet does not show),
/// formats the result at level 0 with `format` (without the line break that opens a list) and
/// checks that the text parses to the same tokens.
template <typename Parse, typename Format>
std::string format_snippet(std::string_view code, Parse parse, Format format, std::string_view closing,
                           VhdlStandard standard) {
  const std::string closed = std::string(code) + std::string(closing);
  auto parsed = parse_with(closed, parse, standard);
  EXPECT_TRUE(parsed.diagnostics.empty()) << describe(parsed.diagnostics);
  if (!parsed.ok()) return "<parse error>";
  OutputBuffer buffer;
  format(Formatter(parsed.tokens), parsed.value(), buffer);
  EXPECT_EQ(buffer.indentation_level(), 0u);
  std::string text = buffer.take_text();
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  auto again = parse_with(text + std::string(closing), parse, standard);
  EXPECT_TRUE(again.ok() && again.diagnostics.empty()) << text << "\n" << describe(again.diagnostics);
  expect_same_tokens(parsed.tokens, again.tokens);
  return text;
}

/// The declarations of a snippet, formatted as a declarative part writes them.
inline std::string format_declarations(std::string_view code, VhdlStandard standard = VhdlStandard::VHDL2019) {
  return format_snippet(
      code, parse_declarative_part,
      [](const Formatter& f, const auto& part, OutputBuffer& buffer) { f.format_declarations(part, buffer); }, "",
      standard);
}

/// Formats a whole text; it must parse, and the formatted text must parse to the same tokens.
inline std::string format_text(std::string_view code, VhdlStandard standard = VhdlStandard::VHDL2008) {
  const VhdlParser parser(standard);
  DiagnosticList diagnostics;
  const DesignFile file = parser.parse_design_source(Source::inline_source("test.vhd", code), diagnostics);
  EXPECT_TRUE(diagnostics.empty()) << code << describe(diagnostics.diagnostics());
  const std::string text = format_design_file(file);
  const RoundTripOutcome outcome = compare_format_round_trip("test.vhd", parser, file, text);
  EXPECT_FALSE(outcome.failed()) << text << "\n" << outcome.report;
  return text;
}

/// Formats the golden input file of a family and compares the text, as the format mode prints
/// it (with its final newline), byte for byte with the expected file beside it.
inline void expect_golden_file(const std::string& family) {
  const std::string folder = std::string(ZEVRIK_TEST_DATA) + "/formatting/" + family;
  const VhdlParser parser(VhdlStandard::VHDL2008);
  DiagnosticList diagnostics;
  auto parsed = parser.parse_design_file(folder + "/input.vhd", diagnostics);
  ASSERT_TRUE(parsed.ok()) << folder;
  EXPECT_TRUE(diagnostics.empty()) << describe(diagnostics.diagnostics());
  std::ifstream in(folder + "/expected.vhd", std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(expected.empty()) << folder;
  EXPECT_EQ(format_design_file(parsed.value().second) + "\n", expected);
}

}  // namespace zevrik::test_helpers

/// @file waveform_test.cpp
/// @brief Waveforms and delay mechanisms, with their spans and where they stop.
#include "syntax/waveform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/outline.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::delay;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::parse_with;
using test_helpers::span_text;
using test_helpers::value_text;

// Checks the waveform and delay mechanism parsers through two tables, each walked by its own loop.
// Every row gives a snippet, the expected diagnostics and the text the cursor must rest on
// afterwards, since these are fragments and the rest of the statement has to be left unread. Only
// rows that parse go on to have their tree compared as text.
struct WaveformCase {
  std::string_view code;
  std::string_view outline;  // "" when the parse fails
  std::string_view cursor;
  std::vector<ExpectedDiagnostic> diagnostics = {};
};

TEST(Waveform, ElementsUnaffectedAndWhereTheyStop) {
  const WaveformCase cases[] = {
      {"a;", "a", ";"},
      {"'1' after 1 ns, '0' after 2 ns;", "'1' after 1 ns, '0' after 2 ns", ";"},
      {"a after 5 ns, b when", "a after 5 ns, b", "when"},
      {"null after 1 ns;", "null after 1 ns", ";"},
      {"unaffected;", "unaffected", ";"},
      {"unaffected, a;", "unaffected", ","},
      {"a, ;", "", ";", {{"Expected {expression}", ";"}}},
      {"a after ;", "", ";", {{"Expected {expression}", ";"}}},
      {"", "", "", {{"Unexpected EOF", ""}}},
  };
  for (const WaveformCase& c : cases) {
    auto p = parse_with(c.code, parse_waveform);
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    // Checked before the failure branch, so failing rows fix the stopping place too: "a, ;" has
    // consumed the comma and rests on ";", while "unaffected, a;" succeeds and leaves its comma
    // unread.
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
    if (c.outline.empty()) {
      EXPECT_FALSE(p.ok()) << c.code;
      continue;
    }
    ASSERT_TRUE(p.ok()) << c.code;
    EXPECT_EQ(value_text(p.value()), c.outline) << c.code;
  }
}

struct DelayCase {
  std::string_view code;
  // Needed beside the outline, as an empty one has two meanings: "a" succeeds with no mechanism,
  // while "reject 2 ns a" fails.
  bool ok;
  std::string_view outline;  // "" for no delay mechanism
  std::string_view span;
  std::string_view cursor;
  std::vector<ExpectedDiagnostic> diagnostics = {};
};

TEST(DelayMechanism, FormsSpansAndErrors) {
  const DelayCase cases[] = {
      {"transport a", true, "transport ", "transport", "a"},
      {"inertial a", true, "inertial ", "inertial", "a"},
      {"reject 2 ns inertial a", true, "reject 2 ns inertial ", "reject 2 ns inertial", "a"},
      // Anything else is no delay mechanism and stays.
      {"a", true, "", "", "a"},
      {"force a", true, "", "", "force"},
      {"(a)", true, "", "", "("},
      {"reject 2 ns a", false, "", "", "a", {{"Expected 'inertial'", "a"}}},
      {"reject 2 ns", false, "", "", "", {{"Unexpected EOF, when expecting 'inertial'", ""}}},
      {"reject ;", false, "", "", ";", {{"Expected {expression}", ";"}}},
      {"", false, "", "", "", {{"Unexpected EOF", ""}}},
  };
  for (const DelayCase& c : cases) {
    auto p = parse_with(c.code, parse_delay_mechanism);
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
    // Fatal on a mismatch, so the value below is read only after a parse that succeeded as
    // expected.
    ASSERT_EQ(p.ok(), c.ok) << c.code;
    if (!c.ok) continue;
    EXPECT_EQ(delay(p.value()), c.outline) << c.code;
    // A successful parse may hold no mechanism, and then there is no span to read.
    if (p.value()) {
      EXPECT_EQ(span_text(p, p.value()->span), c.span) << c.code;
    }
  }
}

}  // namespace
}  // namespace zevrik

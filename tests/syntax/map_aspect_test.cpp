/// @file map_aspect_test.cpp
/// @brief Generic and port map aspects: absent, present, empty and broken.
#include "syntax/map_aspect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/outline.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::map_aspect;
using test_helpers::parse_with;
using test_helpers::span_text;

// A case has one of three outcomes: an aspect was read, the aspect is absent (ok with an empty
// outline), or the parse failed (not ok). The outline is compared only for the first two.
struct MapCase {
  std::string_view code;
  Kind keyword;
  bool ok;
  std::string_view outline;  // of the aspect; "" when absent
  std::vector<ExpectedDiagnostic> diagnostics;
  // Text of the token where the parser stops. The default "" stands for the end of the input.
  std::string_view cursor = "";
};

TEST(MapAspect, FormsAndErrors) {
  // An empty "generic map ()" is still an aspect: the error is pushed and the parse succeeds. A
  // missing "map" or parenthesis fails it. In "port map a" the occurrence is 1 because "map"
  // contains the first "a".
  const MapCase cases[] = {
      {"generic map (n => 8, m => open)", Kind::Generic, true, " generic map (n => 8, m => open)", {}},
      {"port map (clk, q => open)", Kind::Port, true, " port map (clk, q => open)", {}},
      // Another keyword: no aspect, nothing consumed.
      {"port map (a)", Kind::Generic, true, "", {}, "port"},
      {";", Kind::Generic, true, "", {}, ";"},
      {"", Kind::Port, true, "", {}},
      {"generic map ()", Kind::Generic, true, " generic map ()", {{"Association list cannot be empty", "()"}}},
      {"generic (n => 1)", Kind::Generic, false, "", {{"Expected 'map'", "("}}},
      {"port map a", Kind::Port, false, "", {{"Expected '('", "a", 1}}},
      {"port map (a", Kind::Port, false, "", {{"Unexpected EOF, when expecting ')'", ""}}},
      {"port", Kind::Port, false, "", {{"Unexpected EOF, when expecting 'map'", ""}}},
  };
  for (const MapCase& c : cases) {
    auto p = parse_with(c.code, [&](ParsingContext& ctx) { return parse_map_aspect(ctx, c.keyword); });
    // Compared before the early exit below, so the failing cases have their errors checked as
    // well.
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    ASSERT_EQ(p.ok(), c.ok) << c.code;
    if (!c.ok) continue;
    // The expected outlines start with a blank, which the helper puts in front of an aspect that
    // is present. An absent one gives the empty string.
    EXPECT_EQ(map_aspect(c.keyword == Kind::Generic ? "generic" : "port", p.value()), c.outline) << c.code;
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
  }
}

TEST(MapAspect, SpansTheKeywordToTheClosingParenthesis) {
  auto p = parse_with("generic map (a => 1, b => 2);",
                      [](ParsingContext& ctx) { return parse_map_aspect(ctx, Kind::Generic); });
  ASSERT_TRUE(p.ok());
  // Success alone does not mean that an aspect was found, so the optional is asserted separately.
  ASSERT_TRUE(p.value().has_value());
  EXPECT_EQ(span_text(p, p.value()->span), "generic map (a => 1, b => 2)");
  // The list keeps its separators as tokens, so two associations leave one comma.
  EXPECT_EQ(p.value()->list.tokens.size(), 1u);
  // The ";" belongs to the enclosing statement and is not consumed.
  EXPECT_EQ(p.cursor_text(), ";");
}

}  // namespace
}  // namespace zevrik

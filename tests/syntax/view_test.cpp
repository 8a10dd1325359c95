/// @file view_test.cpp
/// @brief Mode view declarations (2019): element modes, the end forms and their errors.
#include "syntax/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/outline.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::DeclarationOutliner;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::parse_with;
using test_helpers::span_text;

// Runs the mode view parser on short VHDL-2019 snippets and compares what comes back with expected
// text. One test walks a table of rows through a single loop, matching diagnostics and the outline
// of the tree; the other looks at which tokens the spans cover. A snippet can report errors and
// still give a tree, so diagnostics and success are judged apart.
auto view(std::string_view code) { return parse_with(code, parse_mode_view_declaration, VhdlStandard::VHDL2019); }

struct ViewCase {
  std::string_view code;
  std::string_view outline;  // "" when the declaration fails
  // Where the quoted text occurs more than once, a third number picks the place: in "view v of t
  // is end view w" the letter w also ends both "view" words, and 2 is the name itself, counting
  // from zero.
  std::vector<ExpectedDiagnostic> diagnostics;
  // Stays false for a mismatched closing name: "end view w" on view v is reported and leaves no
  // end position.
  bool end_ident = false;
};

TEST(ModeView, FormsAndErrors) {
  const ViewCase cases[] = {
      {"view v of rec_t is a : in; b, c : out; end view;", "view v of rec_t is a : in; b, c : out; end view", {}},
      {"view master of bus_t is req : out; rsp : view slave; data : view (lane_view); end view master;",
       "view master of bus_t is req : out; rsp : view slave; data : view (lane_view); end view",
       {},
       true},
      {"view v of t is x : inout; y : buffer; z : linkage; end view;",
       "view v of t is x : inout; y : buffer; z : linkage; end view",
       {}},
      {"view v of t is end view;", "view v of t is end view", {}},
      // Reported, not failed.
      {"view v of t is a : in end view;", "view v of t is a : in; end view", {{"Expected ';'", "end"}}},
      {"view v of t is a : in; end view w;",
       "view v of t is a : in; end view",
       {{"End identifier mismatch, expected v", "w", 2}}},
      // The end name is checked before the final ";".
      {"view v of t is end view w",
       "view v of t is end view",
       {{"End identifier mismatch, expected v", "w", 2}, {"Unexpected EOF, when expecting ';'", ""}}},
      // Failures.
      {"view v of t is a : bit; end view;", "", {{"Expected 'view'", "bit"}}},
      {"view v of t is a : in; end v;", "", {{"Expected 'view'", "v", 2}}},
      {"view v t is end view;", "", {{"Expected 'of'", "t"}}},
      {"view v of t end view;", "", {{"Expected 'is'", "end"}}},
      {"view v of t is a in; end view;", "", {{"Expected ':'", "in"}}},
      {"view v of t is a : view (w; end view;", "", {{"Expected ')'", ";"}}},
      {"view v of t is a :", "", {{"Unexpected EOF", ""}}},
      {"view v of t is a : in;", "", {{"Unexpected EOF", ""}}},
  };
  for (const ViewCase& c : cases) {
    auto p = view(c.code);
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    // A failed row ends here, after its diagnostics are compared, because there is no tree to
    // outline.
    if (c.outline.empty()) {
      EXPECT_FALSE(p.ok()) << c.code;
      continue;
    }
    ASSERT_TRUE(p.ok()) << c.code;
    EXPECT_EQ(DeclarationOutliner{}(p.value()), c.outline) << c.code;
    EXPECT_EQ(p.value().end_ident_pos.has_value(), c.end_ident) << c.code;
  }
}

TEST(ModeView, SpansOfTheDeclarationAndItsElements) {
  // The last element has no ";" on purpose: its span must then stop at "w" and not reach into
  // "end".
  auto p = view("view v of t is a, b : in; c : view w\nend view v;");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(span_text(p, p.value().elements.at(0).span), "a, b : in;");
  EXPECT_EQ(span_text(p, p.value().elements.at(1).span), "c : view w");
  EXPECT_EQ(span_text(p, TokenSpan::single(p.value().is_token)), "is");
  EXPECT_EQ(span_text(p, TokenSpan::single(p.value().end_token)), "end");
  EXPECT_EQ(p.value().span.start_token, 0u);
  // The end index is inclusive, so the closing ";" belongs to the declaration: 19 tokens here,
  // ending at 18.
  EXPECT_EQ(p.value().span.end_token, p.tokens.size() - 1);
}

}  // namespace
}  // namespace zevrik

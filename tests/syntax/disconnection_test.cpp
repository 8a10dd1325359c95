/// @file disconnection_test.cpp
/// @brief Disconnection specifications: names, others and all, the span, and the errors.
#include "syntax/disconnection.h"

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

TEST(Disconnection, Forms) {
  // The outline on the right leaves out the closing semicolon, which is why the span is checked
  // apart from it.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"disconnect s : t after 5 ns;", "disconnect s : t after 5 ns"},
      {"disconnect a, b.c, d(1) : work.p.t after delay * 2;", "disconnect a, b.c, d(1) : work.p.t after delay * 2"},
      {"disconnect others : t after 0 ns;", "disconnect others : t after 0 ns"},
      {"disconnect all : t'subtype after 1 ns;", "disconnect all : t'subtype after 1 ns"},
  };
  for (const auto& [code, expected] : cases) {
    auto p = parse_with(code, parse_disconnection_specification);
    ASSERT_TRUE(p.ok()) << code << ": " << p.error().message;
    EXPECT_EQ(DeclarationOutliner{}(p.value().item), expected) << code;
    EXPECT_TRUE(p.diagnostics.empty()) << code << test_helpers::describe(p.diagnostics);
    // The span takes in the semicolon, so it must equal the whole input and not the outline.
    EXPECT_EQ(span_text(p, p.value().span), code);
  }
}

TEST(Disconnection, Errors) {
  // The second text of a diagnostic is the source it must sit on. After "s," another name is due,
  // so "disconnect s, : t" is reported at the colon and not at the comma.
  const std::pair<std::string_view, std::vector<ExpectedDiagnostic>> cases[] = {
      {"disconnect s after 5 ns;", {{"Expected ':'", "after"}}},
      {"disconnect s : t 5 ns;", {{"Expected 'after'", "5"}}},
      {"disconnect s : t after;", {{"Expected {expression}", ";"}}},
      {"disconnect s, : t after 1 ns;", {{"Expected '{identifier}', '{character}', '{string}' or 'all'", ":"}}},
  };
  for (const auto& [code, diagnostics] : cases) {
    auto p = parse_with(code, parse_disconnection_specification);
    EXPECT_FALSE(p.ok()) << code;
    // The whole parse is handed over instead of p.diagnostics alone, because a failed parse
    // carries an error of its own besides that list.
    expect_diagnostics(code, all_diagnostics(p), diagnostics);
  }
}

}  // namespace
}  // namespace zevrik

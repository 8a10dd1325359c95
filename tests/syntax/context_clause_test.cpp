/// @file context_clause_test.cpp
/// @brief Use clauses: name lists with their separator recovery, spans and errors.
#include "syntax/context_clause.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/outline.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::join_each;
using test_helpers::parse_with;
using test_helpers::span_text;

struct UseCase {
  std::string_view code;
  std::string_view names;  // "" when the clause fails
  std::string_view span;
  std::vector<ExpectedDiagnostic> diagnostics;
};

TEST(UseClause, NamesSpansAndErrors) {
  const UseCase cases[] = {
      {"use ieee.std_logic_1164.all;", "ieee.std_logic_1164.all", "use ieee.std_logic_1164.all;", {}},
      {"use work.a.b, work.c.all;", "work.a.b | work.c.all", "use work.a.b, work.c.all;", {}},
      {"use a.b c.d;", "a.b | c.d", "use a.b c.d;", {{"Expected ','", "c"}}},
      {"use a.b, , c.d;", "a.b | c.d", "use a.b, , c.d;", {{"Extraneous ','", ",", 1}}},
      {"use a.b\nsignal", "a.b", "use a.b", {{"Expected ';'", "b", 0, true}}},
      {"use a.b:", "a.b", "use a.b:", {{"Expected ';'", ":"}}},
      {"use ;", "", "", {{"Expected '{identifier}', '{character}', '{string}' or 'all'", ";"}}},
      {"use", "", "", {{"Unexpected EOF", ""}}},
  };
  for (const UseCase& c : cases) {
    auto p = parse_with(c.code, parse_use_clause);
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    if (c.names.empty()) {
      EXPECT_FALSE(p.ok()) << c.code;
      continue;
    }
    ASSERT_TRUE(p.ok()) << c.code;
    EXPECT_EQ(join_each(p.value().item.name_list, " | ", [](const WithTokenSpan<Name>& n) { return to_vhdl(n); }),
              c.names);
    EXPECT_EQ(span_text(p, p.value().span), c.span) << c.code;
  }
}

}  // namespace
}  // namespace zevrik

/// @file context_clause_test.cpp
/// @brief Use clauses (name lists with their separator recovery, spans and errors),
/// library clauses, context references and context declarations.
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

// Checks the parsers for use clauses, library clauses, context references and context declarations
// by the names they collect, the source span they cover and what they report. One row type serves
// two tables: its names field holds joined names for use clauses and a short outline for contexts,
// and an empty one means the parse must fail. Many rows turn on how a missing or doubled separator
// is handled, and there the span shows how far the clause reached.
struct UseCase {
  std::string_view code;
  std::string_view names;  // "" when the clause fails
  std::string_view span;
  std::vector<ExpectedDiagnostic> diagnostics;
};

TEST(UseClause, NamesSpansAndErrors) {
  // A missing or doubled comma is reported and the names after it are still collected. For a
  // missing semicolon the next token matters: in "use a.b:" the colon falls inside the span,
  // whereas "signal" on the next line stays outside and the report moves to the end of "b".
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
    // A failed clause has no names or span to read, so the loop moves on once the failure is
    // confirmed.
    if (c.names.empty()) {
      EXPECT_FALSE(p.ok()) << c.code;
      continue;
    }
    ASSERT_TRUE(p.ok()) << c.code;
    // The bar between names is not the source separator, so "a.b | c.d" shows two separate names
    // even where the comma was missing.
    EXPECT_EQ(join_each(p.value().item.name_list, " | ", [](const WithTokenSpan<Name>& n) { return to_vhdl(n); }),
              c.names);
    EXPECT_EQ(span_text(p, p.value().span), c.span) << c.code;
  }
}

TEST(LibraryClause, NamesSpansAndErrors) {
  auto p = parse_with("library ieee, Work;", parse_library_clause);
  ASSERT_TRUE(p.ok());
  // Identifiers keep their spelling: "Work" comes back with its capital letter.
  EXPECT_EQ(join_each(p.value().item.name_list, " | ", [](const WithRef<Ident>& i) { return i.item.item.to_string(); }),
            "ieee | Work");
  // Parsing records the library name but leaves its reference unset.
  EXPECT_FALSE(p.value().item.name_list[0].reference.is_set());
  EXPECT_EQ(span_text(p, p.value().span), "library ieee, Work;");

  auto missing = parse_with("library ieee\nentity", parse_library_clause);
  // A missing semicolon does not fail the clause. The error is placed at the end of "ieee",
  // because the next token is on another line, and the span ends there too, leaving "entity" out.
  ASSERT_TRUE(missing.ok());
  expect_diagnostics(missing.code, all_diagnostics(missing), {{"Expected ';'", "ieee", 0, true}});
  EXPECT_EQ(span_text(missing, missing.value().span), "library ieee");

  auto empty = parse_with("library ;", parse_library_clause);
  expect_diagnostics(empty.code, all_diagnostics(empty), {{"Expected '{identifier}'", ";"}});
}

// Reduces either alternative to one comparable line. A declaration shows how many items it has and
// not their content, and a reference inside it counts once however many names it lists: "library
// l; use l.p.all; context l.x, l.y;" gives 3.
std::string context_outline(const ContextDeclarationOrReference& c) {
  if (const auto* reference = std::get_if<WithTokenSpan<ContextReference>>(&c)) {
    return "reference " + join_each(reference->item.name_list, ", ", [](const WithTokenSpan<Name>& n) { return to_vhdl(n); });
  }
  const auto& declaration = std::get<ContextDeclaration>(c);
  return "declaration " + declaration.ident.tree.item.to_string() + " with " + std::to_string(declaration.items.size()) +
         " items";
}

TEST(ContextDeclaration, DeclarationsAndReferences) {
  // Both constructs begin with "context", and "is" after the name marks a declaration. That is why
  // "context a.b is" fails over its compound name, while "context work.a, work.b;" is a reference.
  // In "context work.a work.b;" the reference ends at the first name, so neither the outline nor
  // the span holds the second.
  const UseCase cases[] = {
      {"context work.a, work.b;", "reference work.a, work.b", "context work.a, work.b;", {}},
      {"context c is end;", "declaration c with 0 items", "context c is end;", {}},
      {"context c is library l; use l.p.all; context l.x, l.y; end context c;", "declaration c with 3 items",
       "context c is library l; use l.p.all; context l.x, l.y; end context c;", {}},
      // References inside a declaration recover from missing commas; at file level they do not.
      {"context c is context l.x l.y; end;", "declaration c with 1 items", "context c is context l.x l.y; end;",
       {{"Expected ','", "l", 1}}},
      {"context work.a work.b;", "reference work.a", "context work.a", {{"Expected ';'", "work", 1}}},
      {"context c is end other;", "declaration c with 0 items", "context c is end other;",
       {{"End identifier mismatch, expected c", "other"}}},
      {"context work.a, , work.b;", "", "", {{"Expected '{identifier}', '{character}', '{string}' or 'all'", ",", 1}}},
      {"context a.b is end;", "", "", {{"Expected simple name", "a.b"}}},
      {"context c is", "", "", {{"Unexpected EOF", ""}}},
      {"context c is signal s : bit; end;", "", "", {{"Expected 'library', 'use', 'context' or 'end'", "signal"}}},
  };
  for (const UseCase& c : cases) {
    auto p = parse_with(c.code, parse_context_declaration_or_reference);
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    if (c.names.empty()) {
      EXPECT_FALSE(p.ok()) << c.code;
      continue;
    }
    ASSERT_TRUE(p.ok()) << c.code;
    EXPECT_EQ(context_outline(p.value()), c.names);
    // Both alternatives have a span member, so one generic visitor covers them.
    const TokenSpan span = std::visit([](const auto& v) { return v.span; }, p.value());
    EXPECT_EQ(span_text(p, span), c.span) << c.code;
  }
}

}  // namespace
}  // namespace zevrik

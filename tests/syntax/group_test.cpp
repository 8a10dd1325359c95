/// @file group_test.cpp
/// @brief Group templates and groups: their forms, the spans, and the errors of each list.
#include "syntax/group.h"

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

/// The group at the cursor, template or declaration as the token after its name says.
ParseResult<std::string> outline_group(ParsingContext& ctx) {
  // The two parsers return different node types, so the lambda takes its argument as auto and
  // reduces both to one string result. A failed parse keeps its error, moved through unchanged,
  // and a successful one becomes the outline of its item.
  auto outlined = [](auto parsed) -> ParseResult<std::string> {
    if (!parsed) return make_err(std::move(parsed).error());
    return DeclarationOutliner{}(parsed->item);
  };
  // The index counts from zero at the cursor: 0 is "group", 1 the name, 2 the token that decides.
  // Anything but "is" goes to the declaration parser, so "group g t (a);" is read as a declaration
  // and fails with "Expected ':'" at t.
  if (ctx.stream.nth_kind_is(2, Kind::Is)) return outlined(parse_group_template_declaration(ctx));
  return outlined(parse_group_declaration(ctx));
}

TEST(Group, TemplatesAndDeclarations) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"group pair is (signal, signal);", "group pair is (signal, signal)"},
      {"group path is (label, label <>);", "group path is (label, label <>)"},
      {"group of_groups is (group <>);", "group of_groups is (group <>)"},
      {"group g : pair (a, b);", "group g : pair (a, b)"},
      // Constituents are names, character literals among them.
      {"group lits : work.p.t ('0', '1', u.v(1));", "group lits : work.p.t ('0', '1', u.v(1))"},
  };
  // The expected outlines have no ";", yet the cursor must be at the end, which shows that the
  // parser consumes the semicolon.
  for (const auto& [code, expected] : cases) {
    auto p = parse_with(code, outline_group);
    ASSERT_TRUE(p.ok()) << code << ": " << p.error().message;
    EXPECT_EQ(p.value(), expected) << code;
    EXPECT_TRUE(p.diagnostics.empty()) << code << test_helpers::describe(p.diagnostics);
    EXPECT_TRUE(p.at_end()) << code;
  }

  // With "begin" in place of the ";" the parse still succeeds. The missing semicolon is pushed as
  // a diagnostic at "begin", and the span then ends at the closing parenthesis.
  auto group = parse_with("group g : t (a, 'x') begin", parse_group_declaration);
  ASSERT_TRUE(group.ok());
  EXPECT_EQ(span_text(group, group.value().span), "group g : t (a, 'x')");
  EXPECT_EQ(span_text(group, group.value().item.template_name.span), "t");
  expect_diagnostics(group.code, group.diagnostics, {{"Expected ';'", "begin"}});

  auto entries = parse_with("group t is (signal <>, file);", parse_group_template_declaration);
  ASSERT_TRUE(entries.ok());
  const auto& list = entries.value().item.entries;
  // The size is asserted first because the lines below index the list.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].entity_class.item, EntityClass::Signal);
  // The box is kept as the token of "<>", and its absence as an empty optional. Asserting it here
  // protects the dereference in the next check.
  ASSERT_TRUE(list[0].box_token);
  EXPECT_EQ(span_text(entries, TokenSpan::single(*list[0].box_token)), "<>");
  EXPECT_EQ(list[1].entity_class.item, EntityClass::File);
  EXPECT_FALSE(list[1].box_token);
}

TEST(Group, Errors) {
  // The number after the text is the zero-based occurrence it refers to. In "(signal signal)" the
  // value 1 points at the second "signal", while cases without a number mean the first.
  const std::pair<std::string_view, std::vector<ExpectedDiagnostic>> cases[] = {
      {"group t is signal;", {{"Expected '('", "signal"}}},
      {"group t is (signal signal);", {{"Expected ')' or ','", "signal", 1}}},
      {"group t is (wire);",
       {{"Expected 'entity', 'architecture', 'configuration', 'procedure', 'function', 'package', 'type', "
         "'subtype', 'constant', 'signal', 'variable', 'component', 'label', 'literal', 'units', 'file' or 'group'",
         "wire"}}},
      {"group g : t;", {{"Expected '('", ";"}}},
      {"group g : t (a b);", {{"Expected ')' or ','", "b"}}},
      {"group g : t (a,", {{"Unexpected EOF", ""}}},
      {"group g t (a);", {{"Expected ':'", "t"}}},
  };
  for (const auto& [code, diagnostics] : cases) {
    auto p = parse_with(code, outline_group);
    EXPECT_FALSE(p.ok()) << code;
    // Each list has one entry, the error that the parser returned, so a second diagnostic pushed
    // along the way would fail the case.
    expect_diagnostics(code, all_diagnostics(p), diagnostics);
  }
}

}  // namespace
}  // namespace zevrik

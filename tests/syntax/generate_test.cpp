/// @file generate_test.cpp
/// @brief For, if and case generate statements: bodies with and without declarative parts,
/// alternative labels, the bodies' own "end", closing labels and the errors.
#include "syntax/generate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/concurrent_outline.h"
#include "syntax/concurrent_statement.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::outline;
using test_helpers::parse_with;
using test_helpers::span_text;

struct Case {
  // Ends in a further "end" because a statement list runs until it meets one; that token belongs
  // to the list and not to the generate statement.
  std::string_view code;
  std::string_view outline;  // "" when the statement fails
  std::vector<ExpectedDiagnostic> diagnostics = {};
};

// Parses a whole list and not a single generate statement, so the failing cases also test
// recovery: the list stays ok while the broken statement is dropped from it.
void check(const Case& c) {
  auto p = parse_with(c.code, parse_concurrent_statements);
  // Compared before the assertion below, so the diagnostics are still reported when the list
  // itself fails.
  expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
  ASSERT_TRUE(p.ok()) << c.code;
  if (c.outline.empty()) {
    EXPECT_TRUE(p.value().empty()) << c.code << " gave " << outline(p.value());
    return;
  }
  EXPECT_EQ(outline(p.value()), c.outline) << c.code;
}

/// The statement of a one-statement list.
template <typename T>
const T& only(const test_helpers::Parsed<ConcurrentStatements>& p) {
  EXPECT_EQ(p.value().size(), 1u);
  // The expectation above does not leave the function, so this still runs when the count is wrong.
  // The reference points into p, which must outlive it.
  return get_node<T>(p.value().at(0).statement.item.value);
}

TEST(GenerateStatement, Forms) {
  // In the outline "[] begin []" is a declarative part that is present but empty, while a lone
  // "[]" is a body without one. Alternative labels are shown next to their body, although the
  // source has them before the condition or choice. "end;" appears only where a body has its own
  // end, which the parser must tell from "end generate" by the token after "end".
  const Case cases[] = {
      {"g : for i in 0 to 3 generate u : entity work.e port map (x(i)); end generate g; end",
       "[g: for i in 0 to 3 generate [u: entity work.e port map (x(i))] end generate]"},
      {"g : for i in v'range generate signal s : bit; begin s <= '1'; end generate; end",
       "[g: for i in v'range generate [signal s : bit] begin [s <= '1'] end generate]"},
      {"g : for i in t generate begin end generate; end", "[g: for i in t generate [] begin [] end generate]"},
      {"g : if a1 : c = 1 generate x <= 1; elsif c = 2 generate x <= 2; else a3 : generate x <= 3; end generate g; "
       "end",
       "[g: if c = 1 generate a1: [x <= 1] elsif c = 2 generate [x <= 2] else generate a3: [x <= 3] end generate]"},
      {"g : if c generate end generate; end", "[g: if c generate [] end generate]"},
      {"g : if c generate x <= 1; else generate x <= 2; end generate; end",
       "[g: if c generate [x <= 1] else generate [x <= 2] end generate]"},
      {"g : case sel generate when a : 0 => x <= 1; when others => x <= 2; end generate; end",
       "[g: case sel generate when 0 => a: [x <= 1] when others => [x <= 2] end generate]"},
      {"g : case sel generate when 0 | 1 => when others => end generate; end",
       "[g: case sel generate when 0 | 1 => [] when others => [] end generate]"},
      // Bodies closed by their own end, with or without the alternative label.
      {"g : if a1 : c generate x <= 1; end a1; elsif d generate x <= 2; end; end generate; end",
       "[g: if c generate a1: [x <= 1] end; elsif d generate [x <= 2] end; end generate]"},
      {"g : case s generate when a : 0 => x <= 1; end a; when others => end; end generate; end",
       "[g: case s generate when 0 => a: [x <= 1] end; when others => [] end; end generate]"},
      // A body whose first token is "for" starts with a configuration specification.
      {"g : if c generate for all : comp use entity work.e; begin u : comp; end generate; end",
       "[g: if c generate [<configuration specification>] begin [u: call comp] end generate]"},
      // Generates nest.
      {"g : for i in 0 to 1 generate h : if i = 0 generate x <= 1; end generate; end generate; end",
       "[g: for i in 0 to 1 generate [h: if i = 0 generate [x <= 1] end generate] end generate]"},
  };
  for (const Case& c : cases) check(c);
}

TEST(GenerateStatement, LabelsAndErrors) {
  // Wrong closing labels are only reported and the statement survives, whereas a syntax error
  // drops it and leaves an empty outline. The number after "generate" picks an occurrence counted
  // from zero: in "else foo generate" the colon is missed at the second "generate" of the input.
  // For a.b the error covers the whole name, since it is read first and then found not to be
  // simple.
  const Case cases[] = {
      {"g : for i in 0 to 1 generate end generate h; end", "[g: for i in 0 to 1 generate [] end generate]",
       {{"End label mismatch, expected g", "h"}}},
      {"g : if c generate x <= 1; end alt; end generate; end", "[g: if c generate [x <= 1] end; end generate]",
       {{"End label 'alt' found for unlabeled statement", "alt"}}},
      {"g : if a1 : c generate end a2; end generate; end", "[g: if c generate a1: [] end; end generate]",
       {{"End label mismatch, expected a1", "a2"}}},
      // A failing generate is skipped up to the "end" of its "end generate", where the
      // enclosing list stops.
      {"g : if c generate x <= 1; when end", "", {{"Expected 'end', 'elsif' or 'else'", "when"}}},
      {"g : if c generate else foo generate end generate; end", "",
       {{"Expected ':'", "generate", 1}}},
      {"g : if c generate else 42 end generate; end", "",
       {{"Expected 'generate' or '{identifier}'", "42"}}},
      {"g : if a.b : c generate end generate; end", "",
       {{"Expected simple name", "a.b"}}},
      {"g : case s generate when 0 => x <= 1; else end generate; end", "",
       {{"Expected 'end' or 'when'", "else"}}},
      {"g : for 1 in 0 to 3 generate end generate; end", "",
       {{"Expected '{identifier}'", "1"}}},
      {"g : for i in 0 to 3 loop end generate; end", "", {{"Expected 'generate'", "loop"}}},
  };
  for (const Case& c : cases) check(c);
}

TEST(GenerateStatement, FieldsOfTheBodies) {
  auto p = parse_with("g : if a1 : c generate x <= 1; end a1; else a3 : generate end; end generate g; end",
                      parse_concurrent_statements);
  ASSERT_TRUE(p.ok()) << test_helpers::describe(p.diagnostics);
  const auto& g = only<IfGenerateStatement>(p);
  // The branches hold the if and elsif parts; the else part is kept apart in else_value.
  const GenerateBody& first = g.conditionals.branches.at(0).value;
  ASSERT_TRUE(first.alternative_label);
  EXPECT_EQ(first.alternative_label->tree.item.to_string(), "a1");
  // The parser records the label text but leaves its declaration unset.
  EXPECT_FALSE(first.alternative_label->decl.is_set());
  // The two are separate: "end a1;" sets both, while the plain "end;" of the else body further
  // down sets only the token.
  ASSERT_TRUE(first.end_token && first.end_label);
  // end_label is an index into the token list, so its text has to be looked up through the tokens.
  EXPECT_EQ(p.text_of(p.tokens[*first.end_label].range()), "a1");
  const auto& else_value = *g.conditionals.else_value;
  EXPECT_EQ(p.text_of(p.tokens[else_value.else_token].range()), "else");
  EXPECT_EQ(else_value.value.alternative_label->tree.item.to_string(), "a3");
  EXPECT_TRUE(else_value.value.end_token);
  EXPECT_FALSE(else_value.value.end_label);
  EXPECT_TRUE(g.end_label_pos);
  // The span begins after the label "g :" and includes the final semicolon.
  EXPECT_EQ(span_text(p, g.span), "if a1 : c generate x <= 1; end a1; else a3 : generate end; end generate g;");

  // A repeated alternative label that does not match is reported and not kept.
  auto m = parse_with("g : if a1 : c generate end a2; end generate g; end", parse_concurrent_statements);
  ASSERT_EQ(m.diagnostics.size(), 1u);
  const auto& mismatched = only<IfGenerateStatement>(m).conditionals.branches.at(0).value;
  // Only the label is thrown away on a mismatch; the body still counts as closed by its own end.
  EXPECT_TRUE(mismatched.end_token);
  EXPECT_FALSE(mismatched.end_label);

  auto f = parse_with("g : for i in 0 to 1 generate begin end generate;", parse_concurrent_statements);
  ASSERT_FALSE(f.ok());  // no "end" closes the list
  auto q = parse_with("g : for i in 0 to 1 generate begin end generate; end", parse_concurrent_statements);
  ASSERT_TRUE(q.ok());
  const auto& for_generate = only<ForGenerateStatement>(q);
  EXPECT_EQ(for_generate.index_name.tree.item.to_string(), "i");
  // "begin" alone is enough to make the declarative part present, with no declarations in it. Code
  // that reads it must tell this from a body that has none at all.
  ASSERT_TRUE(for_generate.body.declarations);
  EXPECT_TRUE(for_generate.body.declarations->declarations.empty());
  EXPECT_EQ(q.text_of(q.tokens[for_generate.generate_token].range()), "generate");
  EXPECT_EQ(q.text_of(q.tokens[for_generate.end_token].range()), "end");
  // Nothing follows "end generate" here, so there is no position to keep.
  EXPECT_FALSE(for_generate.end_label_pos);

  auto c = parse_with("g : case s generate when lbl : 0 | 1 => x <= 1; when others => end generate; end",
                      parse_concurrent_statements);
  ASSERT_TRUE(c.ok());
  const auto& case_generate = only<CaseGenerateStatement>(c);
  ASSERT_EQ(case_generate.sels.alternatives.size(), 2u);
  // "0 | 1" is one alternative with two choices, not two alternatives.
  EXPECT_EQ(case_generate.sels.alternatives[0].choices.size(), 2u);
  // The span starts at the label, after "when", and runs to the end of the last statement. An
  // alternative without statements ends at its arrow, as the next check shows.
  EXPECT_EQ(span_text(c, case_generate.sels.alternatives[0].span), "lbl : 0 | 1 => x <= 1;");
  EXPECT_EQ(span_text(c, case_generate.sels.alternatives[1].span), "others =>");
  EXPECT_EQ(c.text_of(c.tokens[case_generate.end_token].range()), "end");
}

TEST(GenerateStatement, DeclarativePartStart) {
  // A leading "for" counts as a declaration: a for generate needs a label before it, so "for" in
  // first place can only open a configuration specification. An identifier, "end" and the
  // statement keywords mean that the body starts without a declarative part.
  const std::pair<std::string_view, bool> cases[] = {
      {"signal", true}, {"begin", true}, {"for", true},  {"use", true},   {"view", true},
      {"x", false},     {"end", false},  {"if", false},  {"block", false}, {"process", false},
  };
  for (const auto& [code, expected] : cases) {
    // The 2019 standard is needed for the "view" row, as that word is reserved only from VHDL-2019
    // on.
    auto p = parse_with(code, check_declarative_part_start, VhdlStandard::VHDL2019);
    ASSERT_TRUE(p.ok()) << code;
    EXPECT_EQ(p.value(), expected) << code;
    // The check only looks ahead. The token must stay in place for whichever parser handles the
    // body next.
    EXPECT_EQ(p.cursor, 0u);
  }
  // With no token to look at the answer is an error and not false, so callers must test the result
  // before they use its value.
  EXPECT_EQ(parse_with("", check_declarative_part_start).error().message, "Unexpected EOF");
}

}  // namespace
}  // namespace zevrik

/// @file control_statement_test.cpp
/// @brief If, case and loop statements: branches, alternatives, iteration schemes, the
/// closing words they expect, end labels and the tokens they keep.
#include "syntax/control_statement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/outline.h"
#include "syntax/sequential_statement.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::outline;
using test_helpers::parse_with;
using test_helpers::span_text;

// Parses if, case and loop statements and checks their outlines, errors, end labels and stored
// token positions. This helper reads a single statement with no label, so an end label in such
// input is reported. The end label test goes through parse_sequential_statements instead, where
// the label in front of the statement is read first. The final test follows token indices and
// spans back to the source text.
auto statement(std::string_view code) {
  return parse_with(code, [](ParsingContext& ctx) { return parse_sequential_statement(ctx, std::nullopt); });
}

// The cursor text is what remains at the parser's position after a successful parse; the empty
// default demands that the whole input was consumed.
struct ControlCase {
  std::string_view code;
  std::string_view outline;  // "" when the statement fails
  std::vector<ExpectedDiagnostic> diagnostics = {};
  std::string_view cursor = "";
};

TEST(ControlStatement, IfCaseAndLoopForms) {
  // The outline drops semicolons and the closing "?" of a matching case. The last row shows why
  // the cursor is checked too: a "?" after a non-matching "end case" is not consumed but reported
  // as a missing semicolon, and the statement still succeeds.
  const ControlCase cases[] = {
      {"if a then x := 1; elsif b then x := 2; elsif c then null; else x := 3; end if;",
       "if a then [x := 1] elsif b then [x := 2] elsif c then [null] else [x := 3] end if"},
      {"if a then end if;", "if a then [] end if"},
      {"if a then if b then null; end if; end if;", "if a then [if b then [null] end if] end if"},
      {"case x is when 1 | 2 => null; when 3 to 5 => y := 1; when others => end case;",
       "case x is when 1 | 2 => [null] when 3 to 5 => [y := 1] when others => [] end case"},
      {"case ? x is when \"1-\" => null; end case ?;", "case ? x is when \"1-\" => [null] end case"},
      {"loop exit; end loop;", "loop [exit] end loop"},
      {"while i < 10 loop i := i + 1; end loop;", "while i < 10 loop [i := i + 1] end loop"},
      {"for i in 0 to 7 loop end loop;", "for i in 0 to 7 loop [] end loop"},
      {"for i in t'range loop end loop;", "for i in t'range loop [] end loop"},
      {"for i in natural range 0 to 3 loop end loop;", "for i in natural range 0 to 3 loop [] end loop"},
      // An error inside a branch ends only that branch.
      {"if a then x y; elsif b then null; end if;",
       "if a then [] elsif b then [null] end if",
       {{"Expected ':=', '<=' or ';'", "y"}}},
      // Only reported: an end label on an unlabelled statement, a missing ";".
      {"if a then end if l;", "if a then [] end if", {{"End label 'l' found for unlabeled statement", "l"}}},
      {"loop end loop\nnull;", "loop [] end loop", {{"Expected ';'", "loop", 1, true}}, "null"},
      // A non-matching case closed with "?": the ";" is missing and the "?" stays.
      {"case x is when others => end case ?;", "case x is when others => [] end case", {{"Expected ';'", "?"}}, "?"},
  };
  for (const ControlCase& c : cases) {
    auto p = statement(c.code);
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    ASSERT_TRUE(p.ok()) << c.code;
    EXPECT_EQ(outline(p.value()), c.outline) << c.code;
    // Leftover text is compared as well, so in "loop end loop" followed by "null;" on a new line
    // the cursor must stand on "null", untouched by the missing semicolon.
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
  }
}

TEST(ControlStatement, Errors) {
  // The words accepted next depend on what was read before. After "else" only "end" is left, so a
  // second "else" is an error, marked with occurrence 1 as the second in the text. A case opened
  // with "?" must close with "?", so "end case;" fails at the semicolon. A closing word that suits
  // another statement, such as "when" inside an if, fails the statement instead of ending it.
  const ControlCase cases[] = {
      {"if a then null; when", "", {{"Expected 'elsif', 'else' or 'end'", "when"}}},
      {"if a then else null; else null; end if;", "", {{"Expected 'end'", "else", 1}}},
      {"if a null; end if;", "", {{"Expected 'then'", "null"}}},
      {"if a then end loop;", "", {{"Expected 'if'", "loop"}}},
      {"case x is end case;", "", {{"Expected 'when'", "end"}}},
      {"case x when 1 => end case;", "", {{"Expected 'is'", "when"}}},
      {"case x is when 1 null; end case;", "", {{"Expected '=>'", "null"}}},
      {"case x is when 1 => null; else end case;", "", {{"Expected 'when' or 'end'", "else"}}},
      {"case x is when 1 => end if;", "", {{"Expected 'case'", "if"}}},
      {"case ? x is when 1 => end case;", "", {{"Expected '?'", ";"}}},
      {"loop end;", "", {{"Expected 'loop'", ";"}}},
      {"loop null; elsif", "", {{"Expected 'end'", "elsif"}}},
      {"while c null; end loop;", "", {{"Expected 'loop'", "null"}}},
      {"for 1 in 0 to 3 loop end loop;", "", {{"Expected '{identifier}'", "1"}}},
      {"for i 0 to 3 loop end loop;", "", {{"Expected 'in'", "0"}}},
      {"if a then", "", {{"Unexpected EOF", ""}}},
      {"case x is when 1 =>", "", {{"Unexpected EOF", ""}}},
      {"loop end", "", {{"Unexpected EOF, when expecting 'loop'", ""}}},
  };
  for (const ControlCase& c : cases) {
    auto p = statement(c.code);
    EXPECT_FALSE(p.ok()) << c.code;
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
  }
}

TEST(ControlStatement, EndLabelsThroughTheList) {
  // Kept tells whether the statement must hold an end label position afterwards; it is false both
  // for an absent label and for a mismatched one.
  struct LabelCase {
    std::string_view code;
    bool kept;
    std::vector<ExpectedDiagnostic> diagnostics;
  };
  // Labels are compared without regard to case, so "L" accepts a closing "l". The mismatched "m"
  // is reported and its position discarded, yet the list still succeeds.
  const LabelCase cases[] = {
      {"l: if a then end if l; end", true, {}},
      {"l: case x is when others => end case l; end", true, {}},
      {"l: for i in 0 to 1 loop end loop l; end", true, {}},
      {"l: loop end loop; end", false, {}},
      {"l: while c loop end loop m; end", false, {{"End label mismatch, expected l", "m"}}},
      {"L: loop end loop l; end", true, {}},
  };
  for (const LabelCase& c : cases) {
    auto p = parse_with(c.code, parse_sequential_statements);
    ASSERT_TRUE(p.ok()) << c.code;
    ASSERT_EQ(p.value().size(), 1u) << c.code;
    const auto& s = p.value()[0].statement.item;
    // If, case and loop are separate node types, so the position is fetched by visiting whichever
    // one is present.
    const std::optional<TokenId> end_label = visit_deref(
        [](const auto& node) -> std::optional<TokenId> {
          // The member is tested at compile time, which lets the visitor compile for statement
          // kinds without an end label; those give an empty result.
          if constexpr (requires { node.end_label_pos; }) return node.end_label_pos;
          return std::nullopt;
        },
        s.value);
    EXPECT_EQ(end_label.has_value(), c.kept) << c.code;
    if (end_label) {
      // The last three tokens are the label, ";" and "end". In "L: loop end loop l; end" there are
      // 8 tokens, so the label has index 5.
      EXPECT_EQ(*end_label, p.tokens.size() - 3) << c.code;
    }
    // The parse is known to have succeeded here, so the pushed diagnostics are the complete list.
    expect_diagnostics(c.code, p.diagnostics, c.diagnostics);
  }
}

TEST(ControlStatement, TokensTheStatementsKeep) {
  auto plain = statement("loop end loop;");
  ASSERT_TRUE(plain.ok());
  const auto& loop = get_node<LoopStatement>(plain.value().value);
  // Without an iteration scheme "loop" is the first token, so its index is 0.
  EXPECT_EQ(loop.loop_token, 0u);
  EXPECT_EQ(span_text(plain, TokenSpan::single(loop.end_token)), "end");
  EXPECT_FALSE(loop.iteration_scheme.has_value());

  auto counted = statement("for i in 0 to 3 loop end loop;");
  ASSERT_TRUE(counted.ok());
  const auto& for_loop = get_node<LoopStatement>(counted.value().value);
  EXPECT_EQ(span_text(counted, TokenSpan::single(for_loop.loop_token)), "loop");
  // Six tokens come before "loop": for, i, in, 0, to and 3. The stored index therefore marks the
  // keyword itself and not the start of the statement.
  EXPECT_EQ(for_loop.loop_token, 6u);
  const auto& scheme = std::get<IterationScheme::For>(for_loop.iteration_scheme->value);
  EXPECT_EQ(scheme.parameter.tree.item.to_string(), "i");
  // The loop parameter is stored with its name, and its declaration link remains unset after
  // parsing.
  EXPECT_FALSE(scheme.parameter.decl.is_set());

  auto branches = statement("if a then null; else null; end if;");
  ASSERT_TRUE(branches.ok());
  const auto& if_statement = std::get<IfStatement>(branches.value().value);
  // The else branch is optional, and its token is stored with the branch, so presence is checked
  // before the token is read.
  ASSERT_TRUE(if_statement.conditionals.else_value.has_value());
  EXPECT_EQ(span_text(branches, TokenSpan::single(if_statement.conditionals.else_value->else_token)), "else");

  // An alternative spans from after "when" to its last statement, or to the "=>".
  auto alternatives = statement("case x is when 1 => null; when others => end case;");
  ASSERT_TRUE(alternatives.ok());
  const auto& case_statement = std::get<CaseStatement>(alternatives.value().value);
  EXPECT_EQ(span_text(alternatives, case_statement.alternatives[0].span), "1 => null;");
  // This alternative has no statements, so its span ends at the arrow, while the first one runs
  // through the semicolon of "null;".
  EXPECT_EQ(span_text(alternatives, case_statement.alternatives[1].span), "others =>");
  EXPECT_EQ(span_text(alternatives, TokenSpan::single(case_statement.end_token)), "end");
  // No "?" follows "case" in this input, so the matching flag stays false.
  EXPECT_FALSE(case_statement.matching);
}

}  // namespace
}  // namespace zevrik

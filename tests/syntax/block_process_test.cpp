/// @file block_process_test.cpp
/// @brief Block statements (guard, header order and repetition messages) and process
/// statements (sensitivity lists, postponed, end labels).
#include "syntax/block_process.h"

#include <gtest/gtest.h>

#include <optional>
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

// Parses block and process statements, mostly through the concurrent statement list, and compares
// their outlines and diagnostics. Each table row goes to check(), which also covers what the list
// does after a statement fails. That is where this shared message comes from: after a skip, the
// list may resume on a token that starts no statement, such as "begin". The tests that need exact
// spans call the block and process parsers directly and must therefore skip the leading tokens
// themselves.
constexpr const char* kExpected14 =
    "Expected 'block', 'process', 'component', 'configuration', 'entity', 'for', 'if', 'case', 'assert', "
    "'postponed', 'with', '{identifier}', '<<' or '('";

// One row for check(). Its code ends with an extra "end", the token that stops the statement list,
// as the "end" of an enclosing body would.
struct Case {
  std::string_view code;
  std::string_view outline;  // "" when the statement fails
  std::vector<ExpectedDiagnostic> diagnostics = {};
};

/// One statement through the list, so labels and recovery behave as in real code.
void check(const Case& c) {
  // The list parser reads labels and hands them to the statement parsers, so the label checks run
  // with labels from the source.
  auto p = parse_with(c.code, parse_concurrent_statements);
  expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
  // The list succeeds even when its only statement fails; the failure appears as a diagnostic and
  // a missing entry. This is why a failing row is checked below for an empty list and not for a
  // failed parse.
  ASSERT_TRUE(p.ok()) << c.code;
  if (c.outline.empty()) {
    EXPECT_TRUE(p.value().empty()) << c.code;
    return;
  }
  EXPECT_EQ(outline(p.value()), c.outline) << c.code;
}

// A wrong end label is reported but the block is kept, while a missing word "block" after "end"
// drops the block. When the ";" is missing, the message points at the following "end", which stays
// unread so that the list can still stop on it.
TEST(BlockStatement, GuardIsAndEndLabel) {
  // The number after the text in a diagnostic is the occurrence counted from zero. In "blk : block
  // begin end blk; end", index 1 means the second "blk", the one standing where "block" belongs.
  const Case cases[] = {
      {"b : block (en = '1') is begin end block b; end", "[b: block (en = '1') is [] begin [] end block]"},
      // A missing ")" after the guard is not reported.
      {"b : block (en = '1' begin end block; end", "[b: block (en = '1') [] begin [] end block]"},
      {"b : block signal s : bit; begin s <= '1'; end block; end",
       "[b: block [signal s : bit] begin [s <= '1'] end block]"},
      {"b : block begin inner : block begin end block; end block; end",
       "[b: block [] begin [inner: block [] begin [] end block] end block]"},
      {"blk : block begin end block other; end", "[blk: block [] begin [] end block]",
       {{"End label mismatch, expected blk", "other"}}},
      {"block begin end block other; end", "[block [] begin [] end block]",
       {{"End label 'other' found for unlabeled statement", "other"}}},
      {"blk : block begin end blk; end", "", {{"Expected 'block'", "blk", 1}}},
      {"blk : block begin end block blk end", "[blk: block [] begin [] end block]", {{"Expected ';'", "end", 1}}},
  };
  for (const Case& c : cases) check(c);
}

// A misplaced part is reported and kept if its slot is still empty, and a repeated part is
// reported and dropped, so the first one wins. The outline prints the slots in a fixed order, not
// in source order: "port (a : bit); generic map (n => 1);" prints the generic map first. A second
// generic clause after a generic map gets the message about order instead of the one about
// duplicates, and is dropped as well.
TEST(BlockStatement, HeaderOrderAndRepetition) {
  const Case cases[] = {
      {"b : block generic (n : natural); generic map (n => 8); port (a : bit); port map (a => x); begin end block; "
       "end",
       "[b: block generic (constant n : natural) generic map (n => 8) port (signal a : bit) port map (a => x) "
       "[] begin [] end block]"},
      {"b : block generic map (n => 8); begin end block; end", "[b: block generic map (n => 8) [] begin [] end block]",
       {{"Generic map declared without preceding generic clause", "map"}}},
      {"b : block generic (n : natural); generic map (n => 1); generic map (n => 2); begin end block; end",
       "[b: block generic (constant n : natural) generic map (n => 1) [] begin [] end block]",
       {{"Duplicate generic map", "map", 1}}},
      {"b : block port (a : bit); port (b : bit); begin end block; end",
       "[b: block port (signal a : bit) [] begin [] end block]", {{"Duplicate port clause", "port", 1}}},
      {"b : block port map (a => x); port (a : bit); begin end block; end",
       "[b: block port (signal a : bit) port map (a => x) [] begin [] end block]",
       {{"Port map declared without preceeding port clause", "map"}, {"Port clause declared after port map", "port", 1}}},
      {"b : block port (a : bit); generic map (n => 1); begin end block; end",
       "[b: block generic map (n => 1) port (signal a : bit) [] begin [] end block]",
       {{"Generic map must come before port clause and port map", "map"}}},
      // A generic clause after the ports is accepted silently.
      {"b : block port (a : bit); generic (n : natural); begin end block; end",
       "[b: block generic (constant n : natural) port (signal a : bit) [] begin [] end block]"},
      {"b : block generic (n : natural); generic map (n => 1); generic (m : natural); begin end block; end",
       "[b: block generic (constant n : natural) generic map (n => 1) [] begin [] end block]",
       {{"Generic clause must come before generic map", "generic", 2}}},
      {"b : block generic (n : natural); generic (m : natural); begin end block; end",
       "[b: block generic (constant n : natural) [] begin [] end block]",
       {{"Duplicate generic clause", "generic", 1}}},
      {"b : block port (a : bit); port map (a => x); port map (a => y); begin end block; end",
       "[b: block port (signal a : bit) port map (a => x) [] begin [] end block]",
       {{"Duplicate port map", "map", 1}}},
      // A broken header part fails the block; the list then skips past its ";".
      {"b : block generic map xyz; begin end block; end", "",
       {{"Generic map declared without preceding generic clause", "map"},
        {"Expected '('", "xyz"},
        {kExpected14, "begin"}}},
  };
  for (const Case& c : cases) check(c);
}

TEST(BlockStatement, SpansOfTheHeaderParts) {
  const std::string_view code = "b : block generic (n : natural); generic map (n => 8); begin end block b;";
  // The block parser expects to start at "block", so the label and the ":" are skipped by hand
  // here.
  auto p = parse_with(code, [](ParsingContext& ctx) {
    ctx.stream.skip();
    ctx.stream.skip();
    // The label is rebuilt from token 0, with an empty symbol as fallback if that token carries
    // none. The second member is the label's token index.
    return parse_block_statement(ctx, Ident{ctx.index_token(0).symbol() ? *ctx.index_token(0).symbol() : Symbol(), 0});
  });
  ASSERT_TRUE(p.ok()) << test_helpers::describe(p.diagnostics);
  const BlockStatement& b = p.value();
  EXPECT_EQ(span_text(p, b.span), "block generic (n : natural); generic map (n => 8); begin end block b;");
  // A clause includes its ";" in the span, while the span of a map below ends at the ")".
  EXPECT_EQ(span_text(p, b.header.generic_clause->span), "generic (n : natural);");
  EXPECT_EQ(span_text(p, b.header.generic_map->span), "generic map (n => 8)");
  ASSERT_TRUE(b.end_label_pos);
  // Compared by column, because the text "b" would also match the opening label. The last "b" in
  // the code is the end label.
  EXPECT_EQ(p.tokens[*b.end_label_pos].range().start.character, code.rfind('b'));
}

// A missing comma between two names is accepted without a message, and "()" is reported but keeps
// the process. Anything after "all" other than ")" fails the process.
TEST(ProcessStatement, SensitivityLists) {
  // The number of messages depends on where the first ";" is. In "process (clk; begin end process;
  // end" the skip ends inside the parentheses, so "begin" causes a second message. In "process (1)
  // begin end process; end" the first ";" already closes the process, and one message remains.
  const Case cases[] = {
      {"process (clk, rst) begin end process; end", "[process (clk, rst) [] begin [] end process]"},
      {"process (clk rst) begin end process; end", "[process (clk, rst) [] begin [] end process]"},
      {"process (all) is begin end process; end", "[process (all) is [] begin [] end process]"},
      {"process (s(0), r.f) begin end process; end", "[process (s(0), r.f) [] begin [] end process]"},
      {"process () begin end process; end", "[process () [] begin [] end process]",
       {{"Processes with sensitivity lists must contain at least one element.", ")"}}},
      {"process begin wait; end process; end", "[process [] begin [wait] end process]"},
      {"process (all, clk) begin end process; end", "", {{"Expected ')'", ","}}},
      {"process (clk; begin end process; end", "",
       {{"Expected ')', ',' or '{identifier}'", ";"}, {kExpected14, "begin"}}},
      {"process (1) begin end process; end", "", {{"Expected 'all', ')' or '{identifier}'", "1"}}},
  };
  for (const Case& c : cases) check(c);

  // Called directly, because the outline text does not show the span of the list.
  auto p = parse_with("process () begin end process;", [](ParsingContext& ctx) {
    return parse_process_statement(ctx, std::nullopt, false, 0);
  });
  ASSERT_TRUE(p.ok());
  const auto& list = *p.value().sensitivity_list;
  // An empty list is still present and holds no names. That differs from a process with no
  // parentheses at all, which has no sensitivity list.
  EXPECT_TRUE(list.item.names()->empty());
  EXPECT_EQ(span_text(p, list.span), "()");
}

// The word "postponed" at the end is an error only if the process did not start with it. As for
// blocks, a wrong or unexpected end label is reported without losing the process.
TEST(ProcessStatement, PostponedAndEndLabels) {
  const Case cases[] = {
      {"process begin end postponed process; end", "[process [] begin [] end process]",
       {{"'postponed' at the end of non-postponed process.", "postponed"}}},
      {"postponed process begin end postponed process; end", "[postponed process [] begin [] end process]"},
      // A postponed process may end without repeating the word.
      {"postponed process begin end process; end", "[postponed process [] begin [] end process]"},
      {"p : process begin end process q; end", "[p: process [] begin [] end process]",
       {{"End label mismatch, expected p", "q"}}},
      {"process begin end process q; end", "[process [] begin [] end process]",
       {{"End label 'q' found for unlabeled statement", "q"}}},
      {"p : process variable v : bit; begin v := '1'; end process p; end",
       "[p: process [variable v : bit] begin [v := '1'] end process]"},
  };
  for (const Case& c : cases) check(c);

  // The span of a postponed process starts at "postponed"; an unlabelled process keeps no
  // end label even when it repeats one.
  auto p = parse_with("postponed process begin end postponed process x;", [](ParsingContext& ctx) {
    // The process parser does not read a leading "postponed" itself. The caller consumes it and
    // passes true, so the two steps must go together.
    ctx.stream.skip();
    return parse_process_statement(ctx, std::nullopt, true, 0);
  });
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(span_text(p, p.value().span), "postponed process begin end postponed process x;");
  EXPECT_FALSE(p.value().end_label_pos);
}

}  // namespace
}  // namespace zevrik

/// @file scratch_list_test.cpp
/// @brief Lists gathered on the per-thread stack: nesting, lists given up, exact sizes; and
/// nested statement lists of the parser, with a broken statement inside.
#include "syntax/scratch_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "syntax/outline.h"
#include "syntax/parse_helpers.h"
#include "syntax/sequential_statement.h"

namespace zevrik {
namespace {

using test_helpers::outline;
using test_helpers::parse_with;

TEST(ScratchList, NestedListsKeepTheirOwnElements) {
  ScratchList<std::unique_ptr<int>> outer;
  outer.push_back(std::make_unique<int>(1));
  {
    // A list given up (an error) leaves its parent's elements as they were.
    ScratchList<std::unique_ptr<int>> abandoned;
    abandoned.push_back(std::make_unique<int>(99));
  }
  outer.push_back(std::make_unique<int>(2));
  std::vector<std::unique_ptr<int>> inner_items;
  {
    ScratchList<std::unique_ptr<int>> inner;
    inner.emplace_back(std::make_unique<int>(10));
    inner.emplace_back(std::make_unique<int>(11));
    inner.emplace_back(std::make_unique<int>(12));
    EXPECT_EQ(inner.size(), 3u);
    inner_items = inner.take();
    EXPECT_TRUE(inner.empty());
  }
  outer.push_back(std::make_unique<int>(3));
  EXPECT_EQ(outer.size(), 3u);

  const std::vector<std::unique_ptr<int>> items = outer.take();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items.capacity(), 3u);
  EXPECT_EQ((std::vector<int>{*items[0], *items[1], *items[2]}), (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(inner_items.size(), 3u);
  EXPECT_EQ(inner_items.capacity(), 3u);
  EXPECT_EQ(*inner_items[2], 12);

  // Nothing is left on the stack for the next list.
  ScratchList<std::unique_ptr<int>> next;
  EXPECT_TRUE(next.take().empty());
}

TEST(ScratchList, StatementListsNestedAndRecovered) {
  // The inner lists are read and taken between the outer list's elements; the broken
  // statement inside the loop is reported and skipped, and the loop keeps what came before.
  auto p = parse_with(
      "a := 1;\n"
      "if c then b := 2; d := 3; else e := 4; end if;\n"
      "loop g := 5; f := ; end loop;\n"
      "h := 6;\n"
      "end",
      parse_sequential_statements);
  ASSERT_TRUE(p.ok());
  const SequentialStatements& statements = p.value();
  ASSERT_EQ(statements.size(), 4u);
  EXPECT_EQ(statements.capacity(), 4u);
  EXPECT_EQ(outline(statements),
            "[a := 1; if c then [b := 2; d := 3] else [e := 4] end if; loop [g := 5] end loop; h := 6]");
  EXPECT_EQ(p.messages(), (std::vector<std::string>{"Expected {expression}"}));
  EXPECT_EQ(p.cursor_text(), "end");
}

}  // namespace
}  // namespace zevrik

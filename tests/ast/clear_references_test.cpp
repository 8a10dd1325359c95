/// @file clear_references_test.cpp
/// @brief Clearing: after every slot of a unit was filled, none keeps an entity id, and
/// clearing again changes nothing.
#include "ast/clear_references.h"

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "ast/search_walker.h"
#include "syntax/design_unit.h"
#include "syntax/parse_helpers.h"

namespace zevrik {
namespace {

using test_helpers::parse_with;

/// Writes a distinct entity id into every slot it is shown.
struct Fill : SearcherBase {
  std::uint64_t next = 0;
  SearchState visit_node(const TokenAccess&, const SearchNode& node) {
    node.decl.set(EntityId{next++});
    return SearchState::NotFinished;
  }
  SearchState visit_reference(const TokenAccess&, SearchPos, Reference& slot) {
    slot.set(EntityId{next++});
    return SearchState::NotFinished;
  }
};

/// Counts the slots it is shown and how many of them hold an entity.
struct Census : SearcherBase {
  std::size_t slots = 0;
  std::size_t set = 0;
  void count(const Reference& slot) {
    ++slots;
    if (slot.is_set()) ++set;
  }
  SearchState visit_node(const TokenAccess&, const ConstSearchNode& node) {
    count(node.decl);
    return SearchState::NotFinished;
  }
  SearchState visit_reference(const TokenAccess&, SearchPos, const Reference& slot) {
    count(slot);
    return SearchState::NotFinished;
  }
};

/// A read-only searcher walks a mutable unit as well as a const one.
template <typename U>
Census census(U& unit, const TokenAccess& ctx) {
  Census c;
  search_walker(unit, ctx, c);
  return c;
}

std::string fixture(std::string_view name) {
  std::ifstream in(std::string(ZEVRIK_TEST_DATA) + "/ast/" + std::string(name));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ClearReferences, EmptiesEverySlotOfEveryKindOfUnitAndIsIdempotent) {
  // Every kind of design unit, with every construct that holds a slot.
  const std::string code = fixture("walk_coverage.vhd");
  auto parsed = parse_with(code, parse_design_file_units);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  ASSERT_TRUE(parsed.diagnostics.empty()) << test_helpers::describe(parsed.diagnostics);

  for (auto& [tokens, unit] : parsed.result->value()) {
    const TokenListAccess access(tokens);
    Fill fill;
    search_walker(unit, access, fill);
    const Census filled = census(unit, access);
    EXPECT_GT(filled.slots, 0u);
    EXPECT_EQ(filled.set, filled.slots);
    EXPECT_EQ(fill.next, filled.slots);

    clear_references(unit, access);
    const Census cleared = census(std::as_const(unit), access);
    EXPECT_EQ(cleared.slots, filled.slots);
    EXPECT_EQ(cleared.set, 0u) << unit.ident().tree.item.to_string();

    clear_references(unit, access);
    EXPECT_EQ(census(unit, access).set, 0u);
  }
}

}  // namespace
}  // namespace zevrik

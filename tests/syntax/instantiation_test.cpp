/// @file instantiation_test.cpp
/// @brief Instantiation statements: the units they name, their map aspects and spans, and
/// the selected-name check of instantiations written without a keyword.
#include "syntax/instantiation.h"

#include <gtest/gtest.h>

#include <string>

#include "syntax/concurrent_outline.h"
#include "syntax/concurrent_statement.h"
#include "syntax/names.h"

namespace zevrik {
namespace {

using test_helpers::parse_with;
using test_helpers::span_text;

TEST(Instantiation, UnitsMapsAndSpans) {
  // The four statements cover the "component", "entity" and "configuration" keywords and the form
  // without one. The closing "end" starts no statement, so the list stops there with four entries.
  auto p = parse_with(
      "u1 : component counter port map (clk => clk, q => open); u2 : entity work.counter(rtl) generic map (8) port "
      "map (clk, q); u3 : configuration work.cfg; u4 : lib.counter port map (clk); end",
      parse_concurrent_statements);
  ASSERT_TRUE(p.ok()) << test_helpers::describe(p.diagnostics);
  ASSERT_EQ(p.value().size(), 4u);
  const auto& u1 = get_node<InstantiationStatement>(p.value()[0].statement.item.value);
  // The written keyword and the bare name of u4 lead to the same Component alternative, so the
  // variant alone does not tell the two forms apart.
  EXPECT_TRUE(std::holds_alternative<InstantiatedUnit::Component>(u1.unit.value));
  EXPECT_FALSE(u1.generic_map);
  ASSERT_TRUE(u1.port_map);
  // An "open" actual counts as an association like any other, which makes two here.
  EXPECT_EQ(u1.port_map->list.size(), 2u);
  // The span of the map stops at its ")", while the span of the statement below runs on through
  // the ";". Neither contains the label u1.
  EXPECT_EQ(span_text(p, u1.port_map->span), "port map (clk => clk, q => open)");
  EXPECT_EQ(span_text(p, u1.span), "component counter port map (clk => clk, q => open);");

  const auto& u2 = get_node<InstantiationStatement>(p.value()[1].statement.item.value);
  const auto& entity = std::get<InstantiatedUnit::Entity>(u2.unit.value);
  // The "(rtl)" after an entity name is taken as the architecture and is not part of the name, so
  // printing the name gives just "work.counter".
  EXPECT_EQ(to_vhdl(entity.name), "work.counter");
  ASSERT_TRUE(entity.architecture);
  EXPECT_EQ(entity.architecture->item.item.to_string(), "rtl");
  // Parsing records the architecture's identifier but leaves its reference unset.
  EXPECT_FALSE(entity.architecture->reference.is_set());
  EXPECT_TRUE(u2.generic_map && u2.port_map);

  const auto& u3 = get_node<InstantiationStatement>(p.value()[2].statement.item.value);
  EXPECT_EQ(to_vhdl(u3.unit.name()), "work.cfg");
  EXPECT_TRUE(std::holds_alternative<InstantiatedUnit::Configuration>(u3.unit.value));

  // Without a keyword the span starts at the unit's name.
  const auto& u4 = get_node<InstantiationStatement>(p.value()[3].statement.item.value);
  EXPECT_TRUE(std::holds_alternative<InstantiatedUnit::Component>(u4.unit.value));
  EXPECT_EQ(span_text(p, u4.span), "lib.counter port map (clk);");
  // The labelled statement's inner span equals that of the instantiation, so "u4 :" lies outside
  // both.
  EXPECT_EQ(span_text(p, p.value()[3].statement.span), "lib.counter port map (clk);");
}

TEST(Instantiation, MapAspectsInTheirFixedOrder) {
  // The two aspects are separate optionals, so either can be missing without an error.
  auto both = parse_with("generic map (a => 1) port map (b);", parse_map_aspects);
  ASSERT_TRUE(both.ok());
  EXPECT_TRUE(both.value().generic_map && both.value().port_map);
  // A generic map after the port map is left for the caller.
  auto swapped = parse_with("port map (b) generic map (a => 1);", parse_map_aspects);
  ASSERT_TRUE(swapped.ok());
  EXPECT_FALSE(swapped.value().generic_map);
  EXPECT_TRUE(swapped.value().port_map);
  // The port map was read and the cursor rests on "generic". The result is a success, so a caller
  // has to look at the next token to notice the wrong order.
  EXPECT_EQ(swapped.cursor_text(), "generic");
  auto none = parse_with("; x", parse_map_aspects);
  ASSERT_TRUE(none.ok());
  // With neither keyword at the cursor the call succeeds and consumes nothing.
  EXPECT_EQ(none.cursor, 0u);
  // Once "port" is seen the aspect is committed: the "(" after it is an error, not a sign that the
  // aspect is absent.
  EXPECT_EQ(parse_with("port (b)", parse_map_aspects).error().message, "Expected 'map'");
}

TEST(Instantiation, SelectedNamesOnly) {
  // The flag says whether the check accepts the name. Any number of dotted parts passes, including
  // a final "all"; a call, an attribute or an external name does not.
  const std::pair<std::string_view, bool> cases[] = {
      {"c", true},        {"lib.c", true},   {"lib.pkg.c", true}, {"lib.pkg.all", true},
      {"c(1)", false},    {"c'a", false},    {"lib.c(rtl)", false}, {"<< signal .a : bit >>", false},
  };
  for (const auto& [code, accepted] : cases) {
    // The check works on a name that has already been parsed, so the lambda runs both steps. The
    // rejected texts are valid names, and their expected message comes from the second step.
    auto p = parse_with(code, [](ParsingContext& ctx) -> ParseResult<std::monostate> {
      auto name = parse_name(ctx);
      if (!name) return make_err(std::move(name).error());
      return expect_selected_name(*name, ctx);
    });
    EXPECT_EQ(p.ok(), accepted) << code;
    if (!accepted) {
      EXPECT_EQ(p.error().message, "Expected selected name") << code;
      // Searching the code for itself gives the range of the whole text, so the error has to cover
      // the full name, such as all of "lib.c(rtl)", and not just the offending suffix.
      EXPECT_EQ(p.error().pos.range, test_helpers::range_of(code, code)) << code;
    }
  }
}

}  // namespace
}  // namespace zevrik

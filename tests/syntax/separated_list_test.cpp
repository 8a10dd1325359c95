/// @file separated_list_test.cpp
/// @brief The separated-list parser with and without a terminator, and extraneous runs.
#include "syntax/separated_list.h"

#include <gtest/gtest.h>

#include "syntax/association.h"
#include "syntax/interface_declaration.h"
#include "syntax/names.h"
#include "syntax/parse_helpers.h"

namespace zevrik {
namespace {

using test_helpers::parse_with;
using test_helpers::range_between;
using test_helpers::range_of;

/// Names separated by ";" up to a ")" (a list shape no VHDL construct uses, so the
/// parameters are what is tested).
ParseResult<SeparatedList<WithTokenSpan<Name>>> terminated(ParsingContext& ctx) {
  return parse_separated_list<WithTokenSpan<Name>>(ctx, Kind::SemiColon, Kind::RightPar, Kind::Identifier, parse_name);
}

TEST(SeparatedList, WithATerminator) {
  auto p = parse_with("a; b;; c d) x", terminated);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.value().items.size(), 4u);
  EXPECT_EQ(p.value().tokens, (std::vector<TokenId>{1, 3}));
  EXPECT_EQ(p.messages(), (std::vector<std::string>{"Extraneous ';'", "Expected ';'"}));
  EXPECT_EQ(p.diagnostics[0].pos.range, range_of(p.code, ";", 2));
  EXPECT_EQ(p.diagnostics[1].pos.range, range_of(p.code, "d"));
  EXPECT_EQ(p.cursor_text(), ")");  // the terminator is never consumed

  // A broken element is pushed and skipped to the next separator or terminator.
  auto broken = parse_with("a; 1 2; b)", terminated);
  ASSERT_TRUE(broken.ok());
  EXPECT_EQ(broken.value().items.size(), 2u);
  EXPECT_EQ(broken.value().tokens.size(), 2u);
  ASSERT_EQ(broken.diagnostics.size(), 1u);
  EXPECT_EQ(broken.diagnostics[0].pos.range, range_of(broken.code, "1"));

  // The tokens end while skipping: only the end-of-file error.
  auto eof = parse_with("a; 1 2", terminated);
  ASSERT_FALSE(eof.ok());
  EXPECT_EQ(eof.error().message, "Unexpected EOF");
  EXPECT_TRUE(eof.diagnostics.empty());

  // The tokens end after an element: the list so far.
  auto end = parse_with("a; b", terminated);
  ASSERT_TRUE(end.ok());
  EXPECT_EQ(end.value().items.size(), 2u);
}

TEST(SeparatedList, WithoutATerminatorTheFirstBrokenElementFailsTheList) {
  auto p = parse_with("a, 1, b", [](ParsingContext& ctx) {
    return parse_separated_list<WithTokenSpan<Name>>(ctx, Kind::Comma, std::nullopt, Kind::Identifier, parse_name);
  });
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().message, "Expected '{identifier}', '{character}', '{string}' or 'all'");
  EXPECT_EQ(p.error().pos.range, range_of(p.code, "1"));
}

TEST(ReportExtraneous, ConsumesTheRunAndCoversIt) {
  auto run = parse_with(",,, x", [](ParsingContext& ctx) -> ParseResult<int> {
    report_extraneous(ctx, Kind::Comma);
    return 0;
  });
  EXPECT_EQ(run.messages(), (std::vector<std::string>{"Extraneous ','"}));
  EXPECT_EQ(run.diagnostics[0].pos.range, range_between(run.code, ",", ",,,"));
  EXPECT_EQ(run.cursor_text(), "x");

  auto none = parse_with("x,", [](ParsingContext& ctx) -> ParseResult<int> {
    report_extraneous(ctx, Kind::Comma);
    return 0;
  });
  EXPECT_TRUE(none.diagnostics.empty());
  EXPECT_EQ(none.cursor, 0u);
}

TEST(ExpectedListLength, CountsSeparatorsOutsideParenthesesUpToTheClose) {
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"a)", 1},
      {"a, b, c) , d", 3},
      {"f(x, y), g(h(1, 2)), z)", 3},
      {"a, b; c, d", 2},
      {"", 1},
  };
  for (const auto& [code, expected] : cases) {
    auto p = parse_with(code, [](ParsingContext& ctx) -> ParseResult<std::size_t> {
      return expected_list_length(ctx.stream, Kind::Comma);
    });
    EXPECT_EQ(p.value(), expected) << code;
    EXPECT_EQ(p.cursor, 0u) << code;
  }
  // With ";" as the separator (interface lists), a parameter list inside counts as one.
  auto interface = parse_with("a : t; procedure p(x : t; y : t); b : t) ;", [](ParsingContext& ctx) -> ParseResult<std::size_t> {
    return expected_list_length(ctx.stream, Kind::SemiColon);
  });
  EXPECT_EQ(interface.value(), 3u);
}

TEST(ExpectedListLength, ListsAreBuiltWithoutSpareRoom) {
  // A call's arguments and a map's associations, with calls nested in the actuals.
  auto call = parse_with("f(a, g(b, c), d(1), e)", parse_name);
  ASSERT_TRUE(call.ok());
  const CallOrIndexed* f = call.value().item.as_call();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->parameters.items.size(), 4u);
  EXPECT_EQ(f->parameters.items.capacity(), 4u);
  EXPECT_EQ(f->parameters.tokens.capacity(), 3u);

  auto map = parse_with("x => f(1, 2), y => b, z => open)", [](ParsingContext& ctx) {
    return parse_separated_list<AssociationElement>(ctx, Kind::Comma, Kind::RightPar, Kind::Identifier,
                                                    read_association_element);
  });
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map.value().items.size(), 3u);
  EXPECT_EQ(map.value().items.capacity(), 3u);

  auto ports = parse_with("(a : in bit; b, c : out bit_vector(0 to 1); d : integer := f(1, 2))", [](ParsingContext& ctx) {
    return parse_interface_list(ctx, InterfaceListKind::Port);
  });
  ASSERT_TRUE(ports.ok());
  EXPECT_EQ(ports.value().items.size(), 3u);
  EXPECT_EQ(ports.value().items.capacity(), 3u);
}

}  // namespace
}  // namespace zevrik

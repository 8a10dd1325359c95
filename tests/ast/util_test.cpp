/// @file util_test.cpp
/// @brief Positional actuals of calls.
#include "ast/util.h"

#include <gtest/gtest.h>

#include "ast/display.h"
#include "builders.h"

namespace zevrik {
namespace {

using namespace ast_builders;

TEST(PositionalActualsTest, AllPositionalCallListsItsActuals) {
  CallOrIndexed outer = call_of(name("f"), list<AssociationElement>(
                                               actual(integer(1)), actual(expr(call(name("g"), list<AssociationElement>(
                                                                                                 actual(integer(2))))))));
  // The second actual gets a span of its own, so the last check shows that the span is carried
  // over from the actual.
  outer.parameters.items[1].actual.span = TokenSpan(4, 7);
  const auto result = positional_actuals(outer);
  ASSERT_TRUE(result.has_value());
  // The result points into the call instead of copying its name, so the call has to outlive any
  // use of this pointer.
  EXPECT_EQ(result->name, &outer.name);
  ASSERT_EQ(result->actuals.size(), 2u);
  EXPECT_EQ(to_vhdl(*result->actuals[0].expr), "1");
  EXPECT_EQ(to_vhdl(*result->actuals[1].expr), "g(2)");
  EXPECT_EQ(result->actuals[1].span, TokenSpan(4, 7));
}

TEST(PositionalActualsTest, FormalsAndOpenGiveNone) {
  EXPECT_FALSE(positional_actuals(call_of(name("f"), list<AssociationElement>(named("x", integer(1))))).has_value());
  CallOrIndexed with_open = call_of(name("f"), {});
  // The formal is null here as in a positional actual, so the open part alone makes the result
  // empty.
  with_open.parameters.items.push_back(AssociationElement{nullptr, with_span(ActualPart::open(), kSpan)});
  EXPECT_FALSE(positional_actuals(with_open).has_value());
}

TEST(PositionalActualsTest, EmptyParameterListGivesEmptyList) {
  // The call is a temporary, gone after this statement: only the list may be read from the result,
  // not the name pointer.
  const auto result = positional_actuals(call_of(name("f"), {}));
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->actuals.empty());
}

}  // namespace
}  // namespace zevrik

/// @file concurrent_assignment_test.cpp
/// @brief Concurrent signal assignments in their three forms, with delay mechanisms and
/// aggregate targets, and the calls a target turns into.
#include "syntax/concurrent_assignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/aggregate.h"
#include "syntax/concurrent_outline.h"
#include "syntax/concurrent_statement.h"
#include "syntax/names.h"

namespace zevrik {
namespace {

using test_helpers::outline;
using test_helpers::parse_with;
using test_helpers::span_text;

// Parses concurrent signal assignments and procedure calls and compares them with outlines, then
// checks the fields and spans the outline leaves out. The first two tests go through the statement
// list, so each snippet ends with an "end" on which the list stops. The last test bypasses the
// list: it reads a target itself and hands it to parse_concurrent_procedure_call, the step that
// turns an already parsed target into a call or rejects it.
TEST(ConcurrentAssignment, Forms) {
  // Pairs of source and expected outline; the brackets come from the list around the statement.
  // The row with GUARDED in capitals shows that keywords match in any case and are printed in
  // lower case, while names such as DQa keep their spelling.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"s <= a; end", "[s <= a]"},
      {"s <= a after 1 ns, b after 2 ns; end", "[s <= a after 1 ns, b after 2 ns]"},
      {"s <= transport a after 5 ns; end", "[s <= transport a after 5 ns]"},
      {"s <= reject 1 ns inertial a; end", "[s <= reject 1 ns inertial a]"},
      {"s <= a when en = '1' else b when c else unaffected; end",
       "[s <= a when en = '1' else b when c else unaffected]"},
      {"with sel select s <= transport a when '0', b when others; end",
       "[with sel select s <= transport a when '0', b when others]"},
      {"with sel select (x, y) <= a when '0', b when others; end",
       "[with sel select (x, y) <= a when '0', b when others]"},
      // guarded stands before the delay mechanism in all three forms.
      {"DQa <= GUARDED TERNARY(a, b); end", "[DQa <= guarded TERNARY(a, b)]"},
      {"s <= guarded transport a after 1 ns when en else b; end",
       "[s <= guarded transport a after 1 ns when en else b]"},
      {"with sel select s <= guarded a when '0', b when others; end",
       "[with sel select s <= guarded a when '0', b when others]"},
      // postponed before every form, also after a label and before an aggregate target.
      {"postponed s <= a; end", "[postponed s <= a]"},
      {"lbl : postponed s <= guarded a when c else b; end", "[lbl: postponed s <= guarded a when c else b]"},
      {"postponed (x, y) <= v; end", "[postponed (x, y) <= v]"},
      {"postponed <<signal .tb.s : bit>> <= '1'; end", "[postponed << signal .tb.s : bit >> <= '1']"},
      {"postponed with sel select s <= guarded a when others; end",
       "[postponed with sel select s <= guarded a when others]"},
      {"postponed foo(1); end", "[postponed call foo(1)]"},
  };
  for (const auto& [code, expected] : cases) {
    auto p = parse_with(code, parse_concurrent_statements);
    ASSERT_TRUE(p.ok()) << code;
    // Every row must be free of diagnostics, so recovery cannot hide a wrongly read form behind a
    // matching outline.
    EXPECT_TRUE(p.diagnostics.empty()) << code << test_helpers::describe(p.diagnostics);
    EXPECT_EQ(outline(p.value()), expected);
  }
}

TEST(ConcurrentAssignment, FieldsAndSpans) {
  // Both statements are parsed in one list, so the spans of the second one are also checked away
  // from the start of the text.
  auto p = parse_with("s(1) <= transport a; postponed with sel select t <= b when others; end",
                      parse_concurrent_statements);
  ASSERT_TRUE(p.ok());
  const auto& simple = get_node<ConcurrentSignalAssignment>(p.value()[0].statement.item.value);
  EXPECT_FALSE(simple.postponed);
  EXPECT_FALSE(simple.guarded);
  EXPECT_EQ(span_text(p, simple.target.span), "s(1)");
  // The field is empty when no delay is written, so it must be checked before its span is read.
  ASSERT_TRUE(simple.delay_mechanism);
  // The span covers only the delay words and stops before the waveform.
  EXPECT_EQ(span_text(p, simple.delay_mechanism->span), "transport");
  // The statement span includes the ";", while the target span above covers just "s(1)".
  EXPECT_EQ(span_text(p, p.value()[0].statement.span), "s(1) <= transport a;");
  const auto& selected = get_node<ConcurrentSignalAssignment>(p.value()[1].statement.item.value);
  EXPECT_TRUE(selected.postponed);
  ASSERT_TRUE(selected.right_hand_side.as_selected());
  EXPECT_EQ(to_vhdl(selected.right_hand_side.as_selected()->expression), "sel");
  // The span starts at "postponed" and not at "with", so the prefix counts as part of the
  // statement.
  EXPECT_EQ(span_text(p, p.value()[1].statement.span), "postponed with sel select t <= b when others;");
}

// A target is read before the parser knows whether an assignment or a call follows. A name can
// still become a call at that point, but an aggregate cannot.
TEST(ConcurrentAssignment, TargetsAsCalls) {
  auto call = [](std::string_view code) {
    return parse_with(code, [](ParsingContext& ctx) -> ParseResult<ConcurrentProcedureCall> {
      // A leading "(" can only open an aggregate here, since a name does not start with one.
      // Choosing by this token lets one helper build both kinds of target.
      if (ctx.stream.next_kind_is(Kind::LeftPar)) {
        auto aggregate = parse_aggregate(ctx);
        if (!aggregate) return make_err(std::move(aggregate).error());
        const TokenSpan span = aggregate->span;
        // Passes false for postponed, while the name branch passes true. The check on the
        // attribute call below relies on that true.
        return parse_concurrent_procedure_call(ctx, with_span(Target(std::move(aggregate->item)), span), false);
      }
      auto name = parse_name(ctx);
      if (!name) return make_err(std::move(name).error());
      const TokenSpan span = name->span;
      return parse_concurrent_procedure_call(ctx, with_span(Target(std::move(name->item)), span), true);
    });
  };
  auto attribute = call("p'x");
  ASSERT_TRUE(attribute.ok());
  EXPECT_TRUE(attribute.value().postponed);
  EXPECT_EQ(to_vhdl(attribute.value().call.item.name), "p'x");
  // An attribute name has no argument list, so it becomes a call without parameters, just as a
  // plain name does.
  EXPECT_TRUE(attribute.value().call.item.parameters.empty());
  auto aggregate = call("(a, b)");
  ASSERT_FALSE(aggregate.ok());
  EXPECT_EQ(aggregate.error().message, "Expected procedure call, got aggregate");
  // The error covers the whole aggregate, because the target keeps the span it was parsed with.
  EXPECT_EQ(aggregate.error().pos.range, test_helpers::range_of("(a, b)", "(a, b)"));
}

}  // namespace
}  // namespace zevrik

/// @file subtype_indication_test.cpp
/// @brief Subtype indications with resolution indications, index constraints falling back
/// to record constraints, ranges, discrete ranges, array indexes and their context suffixes.
#include "syntax/subtype_indication.h"

#include <string>

#include <gtest/gtest.h>

#include "data/large_stack.h"
#include "syntax/nesting.h"
#include "syntax/parse_helpers.h"

namespace zevrik {
namespace {

using test_helpers::parse_with;
using test_helpers::range_of;

struct SubtypeCase {
  std::string_view code;
  // 0 is a resolution function by name, 1 an element resolution in parentheses, 2 a record
  // resolution with one entry per element, 3 no resolution at all. These are positions in the
  // variant, so reordering its alternatives breaks the numbers below.
  std::size_t resolution;  // ResolutionIndication variant
  std::string_view type_mark;
  // 0 is a range, 1 an index constraint, 2 a record constraint.
  int constraint;  // SubtypeConstraint variant, -1 for none
  std::string_view printed;
};

TEST(SubtypeIndicationParse, ResolutionsTypeMarksAndConstraints) {
  // One name in front of another is a resolution function, as in "resolved std_ulogic". In
  // parentheses, "(resolved)" closes after its name and is an element resolution, while "(a
  // resolved_a, ..." goes on and so names a record element. After the type mark, "arr_t(sub_t)"
  // fits the index form and stays there; "a(0 to 3)" does not fit and becomes a record constraint.
  const SubtypeCase cases[] = {
      {"std_logic_vector(7 downto 0)", 3, "std_logic_vector", 1, "std_logic_vector(7 downto 0)"},
      {"resolved std_ulogic", 0, "std_ulogic", -1, "resolved std_ulogic"},
      {"ieee.pkg.resolved ieee.pkg.t", 0, "ieee.pkg.t", -1, "ieee.pkg.resolved ieee.pkg.t"},
      {"(resolved) std_ulogic_vector", 1, "std_ulogic_vector", -1, "(resolved) std_ulogic_vector"},
      {"(a resolved_a, b (resolved_b)) rec_t", 2, "rec_t", -1, "(a resolved_a, b (resolved_b)) rec_t"},
      {"integer range 0 to 7", 3, "integer", 0, "integer range 0 to 7"},
      {"integer range t'range", 3, "integer", 0, "integer range t'range"},
      {"t(open)", 3, "t", 1, "t(open)"},
      {"t(open)(7 downto 0)", 3, "t", 1, "t(open)(7 downto 0)"},
      {"t(0 to 3, sub_t, sub_t range 1 to 2)", 3, "t", 1, "t(0 to 3, sub_t, sub_t range 1 to 2)"},
      {"t(x'range)(0 to 1) range 0 to 1", 3, "t", 1, "t(x'range)(0 to 1) range 0 to 1"},
      {"rec_t(a(0 to 3), b(open))", 3, "rec_t", 2, "rec_t(a(0 to 3), b(open))"},
      {"rec_t(a(b(1 to 2)))", 3, "rec_t", 2, "rec_t(a(b(1 to 2)))"},
      {"arr_t(sub_t)", 3, "arr_t", 1, "arr_t(sub_t)"},
      {"t'subtype", 3, "t'subtype", -1, "t'subtype"},
      {"resolved t'element(0 to 1)", 0, "t'element", 1, "resolved t'element(0 to 1)"},
      // An element resolution may itself be in parentheses, to any depth.
      {"((resolved)) vec_arr", 1, "vec_arr", -1, "((resolved)) vec_arr"},
      {"(((resolved))) t(0 to 1)", 1, "t", 1, "(((resolved))) t(0 to 1)"},
      {"((a f, b (g))) rec_arr", 1, "rec_arr", -1, "((a f, b (g))) rec_arr"},
      {"(a ((f))) rec_t", 2, "rec_t", -1, "(a ((f))) rec_t"},
      // Type attributes chain, also through 'base, which only prefixes another attribute.
      {"t'base'element", 3, "t'base'element", -1, "t'base'element"},
      {"t'BASE'subtype range 0 to 1", 3, "t'BASE'subtype", 0, "t'BASE'subtype range 0 to 1"},
      {"s'element'element(0 to 1)", 3, "s'element'element", 1, "s'element'element(0 to 1)"},
  };
  for (const SubtypeCase& c : cases) {
    auto p = parse_with(c.code, parse_subtype_indication);
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    const SubtypeIndication& s = p.value();
    EXPECT_EQ(s.resolution.value.index(), c.resolution) << c.code;
    EXPECT_EQ(to_vhdl(s.type_mark), c.type_mark) << c.code;
    EXPECT_EQ(s.constraint ? static_cast<int>(s.constraint->item.value.index()) : -1, c.constraint) << c.code;
    // Printing must give back the source text, which also checks what the other columns leave out,
    // such as the inner constraint of "t(open)(7 downto 0)".
    EXPECT_EQ(p.vhdl(), c.printed) << c.code;
    EXPECT_TRUE(p.at_end()) << c.code;
    EXPECT_TRUE(p.diagnostics.empty()) << c.code;
  }
}

TEST(SubtypeIndicationParse, NodeDetailsAndSpans) {
  // Tokens: std_logic_vector ( 7 downto 0 )  =  0 1 2 3 4 5
  auto vector = parse_with("std_logic_vector(7 downto 0)", parse_subtype_indication);
  const auto& constraint = *vector.value().constraint;
  // The constraint's span holds the parentheses at 1 and 5, while the range inside, checked below,
  // covers only 2 to 4.
  EXPECT_EQ(constraint.span, TokenSpan(1, 5));
  const auto& ranges = constraint.item.as_array()->ranges;
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].span, TokenSpan(2, 4));
  // The first as_range picks the range form of the discrete range, the second the form with two
  // bounds rather than an attribute such as t'range.
  EXPECT_EQ(ranges[0].item.as_range()->as_range()->direction, Direction::Descending);

  // A range constraint spans from "range".
  auto range = parse_with("integer range 0 to 7", parse_subtype_indication);
  // Tokens: integer range 0 to 7 = 0 1 2 3 4, so the type mark at 0 stays outside.
  EXPECT_EQ(range.value().constraint->span, TokenSpan(1, 4));

  // An open index constraint is an empty list; an element constraint extends the span.
  auto open = parse_with("t(open)(7 downto 0)", parse_subtype_indication);
  // Tokens: t ( open ) ( 7 downto 0 ) = 0 1 2 3 4 5 6 7 8. The second pair of parentheses hangs
  // below the first constraint, so the outer span 1 to 8 takes in the inner 4 to 8.
  const auto& array = *open.value().constraint->item.as_array();
  EXPECT_TRUE(array.ranges.empty());
  ASSERT_NE(array.element_constraint, nullptr);
  EXPECT_EQ(array.element_constraint->span, TokenSpan(4, 8));
  EXPECT_EQ(open.value().constraint->span, TokenSpan(1, 8));

  // The record fallback: a(0 to 3) is no type mark, so the constraint is read again.
  auto record = parse_with("rec_t(a(0 to 3), b(open))", parse_subtype_indication);
  // The tokens run from 0 to 13. The constraint of "a" goes from its "(" at 3 to its ")" at 7.
  // Element "b" is open, so it holds an index constraint with no ranges.
  const auto& elements = record.value().constraint->item.as_record()->elements;
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].ident.item.to_string(), "a");
  EXPECT_EQ(elements[0].constraint->span, TokenSpan(3, 7));
  EXPECT_TRUE(elements[1].constraint->item.as_array()->ranges.empty());
  EXPECT_EQ(record.value().constraint->span, TokenSpan(1, 13));

  auto resolution = parse_with("(a resolved_a, b (resolved_b)) rec_t", parse_subtype_indication);
  // The closing parenthesis is token 8 and "rec_t" token 9. The entry of "a" holds a function
  // name, variant 0, and that of "b" an element resolution, variant 1: an entry takes the same
  // forms as the outermost resolution.
  const auto& rec = *get_node_if<ResolutionIndication::Record>(&resolution.value().resolution.value);
  EXPECT_EQ(rec.span, TokenSpan(0, 8));
  ASSERT_EQ(rec.elements.size(), 2u);
  EXPECT_EQ(rec.elements[0].resolution->value.index(), 0u);
  EXPECT_EQ(rec.elements[1].resolution->value.index(), 1u);

  auto element = parse_with("(resolved) t", parse_subtype_indication);
  EXPECT_EQ(get_node<ResolutionIndication::ArrayElement>(element.value().resolution.value).name.span, TokenSpan(1, 1));

  // ((resolved)) t: the outer parentheses span 0 to 4, the inner element resolution 1 to 3.
  auto nested = parse_with("((resolved)) t", parse_subtype_indication);
  const auto& outer = get_node<ResolutionIndication::ArrayElement>(nested.value().resolution.value);
  EXPECT_EQ(outer.span, TokenSpan(0, 4));
  // With doubled parentheses the outer node holds another resolution through nested, and the
  // function name sits in the innermost one.
  ASSERT_NE(outer.nested, nullptr);
  const auto& inner = get_node<ResolutionIndication::ArrayElement>(outer.nested->value);
  EXPECT_EQ(inner.span, TokenSpan(1, 3));
  EXPECT_EQ(inner.name.span, TokenSpan(2, 2));
}

TEST(SubtypeIndicationParse, AttributeChainThatEndsInNoTypeAttributeLeavesItsTicks) {
  // t'base'range and t'element'length are no type marks: the type mark stops before them.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"t'base'range", "t"}, {"t'element'length", "t'element"}, {"t'base", "t"}};
  // A tick belongs to the type mark only if a type attribute completes it. "t'element'length"
  // keeps 'element, but "t'base" keeps just "t", since 'base needs an attribute after it. Parsing
  // still succeeds, and the rest stays unread for the caller.
  for (const auto& [code, type_mark] : cases) {
    auto p = parse_with(code, parse_subtype_indication);
    ASSERT_TRUE(p.ok()) << code;
    EXPECT_EQ(to_vhdl(p.value().type_mark), type_mark) << code;
    EXPECT_FALSE(p.at_end()) << code;
  }
}

struct SubtypeErrorCase {
  std::string_view code;
  std::string_view message;
  std::string_view at;
  std::size_t nth;
};

TEST(SubtypeIndicationErrors, MessagesAndContextSuffixes) {
  // The first item in the parentheses decides between the index and the record form. "t(1 to)"
  // fails there, is read again as a record constraint, and so complains that "1" is no identifier.
  // "t(0 to 3, 5)" has a good first range, so the index form is kept and its error names
  // discrete_range. What follows the word "range" gets no such suffix, as in "integer range 0".
  const SubtypeErrorCase cases[] = {
      {"(pkg.resolved) t", "Expected ')'", ".", 0},
      {"(a ;) t", "Expected '.', ')', '{identifier}' or '('", ";", 0},
      {"(a f ; b g) t", "Expected ')' or ','", ";", 0},
      {"(a f, ) t", "Expected '{identifier}'", ")", 0},
      {"(1) t", "Expected '{identifier}'", "1", 0},
      {"t(0 to 3, open)", "Expected {expression}, when parsing discrete_range", "open", 0},
      {"t(0 to 3, 5)", "Expected name or range, when parsing discrete_range", "5", 0},
      {"t(0 to 3, f(x) range 1 to 2)", "Expected type mark", "f(x)", 0},
      {"t(0 to 3, s range x)", "Expected range", "x", 0},
      {"t(0 to 1, 2 to n x)", "Expected ')' or ','", "x", 0},
      // The index form fails at its first element and the record form reports.
      {"arr_t(x y)", "Expected '('", "y", 0},
      {"t(1 to)", "Expected '{identifier}'", "1", 0},
      {"t(open x)", "Expected '{identifier}'", "open", 0},
      {"rec_t(a(0 to 1) b(2))", "Expected ')' or ','", "b", 0},
      {"integer range 0", "Expected name or range", "0", 0},
      {"integer range x'length", "Expected range", "x'length", 0},
      {"t range <>", "Expected {expression}", "<>", 0},
      {"3", "Expected '{identifier}', '{string}' or '{character}'", "3", 0},
  };
  for (const SubtypeErrorCase& c : cases) {
    auto p = parse_with(c.code, parse_subtype_indication);
    ASSERT_FALSE(p.ok()) << c.code << " gave " << (p.ok() ? p.vhdl() : "");
    EXPECT_EQ(p.error().message, c.message) << c.code;
    EXPECT_EQ(p.error().pos.range, range_of(c.code, c.at, c.nth)) << c.code << ": " << p.error().pos.range.debug();
    EXPECT_EQ(p.error().code, ErrorCode::SyntaxError);
    EXPECT_TRUE(p.error().related.empty());
    // The error is handed back, not reported. This matters for a constraint that is read twice,
    // because the failed first try must leave no message behind.
    EXPECT_TRUE(p.diagnostics.empty()) << c.code;
  }
  for (std::string_view code : {"t(0 to 3", "t(a(0 to 1)", "(a f", "(a", "t("}) {
    auto p = parse_with(code, parse_subtype_indication);
    ASSERT_FALSE(p.ok()) << code;
    // Only the first 14 characters, the length of "Unexpected EOF", are compared, so a context
    // suffix may follow.
    EXPECT_EQ(p.error().message.substr(0, 14), "Unexpected EOF") << code;
  }
}

TEST(DiscreteRanges, NameOrRangeAndTheirForms) {
  struct DiscreteCase {
    std::string_view code;
    std::size_t variant;  // DiscreteRange: 0 Discrete, 1 Range
    std::string_view printed;
  };
  // An attribute decides the variant by itself: 'range and 'reverse_range are ranges, 'subtype is
  // a type. "ieee.t range 0 to 3" is a subtype that has a range, so it is variant 0.
  const DiscreteCase cases[] = {
      {"0 to n - 1", 1, "0 to n - 1"},
      {"t'range", 1, "t'range"},
      {"t'reverse_range(2)", 1, "t'reverse_range(2)"},
      {"natural", 0, "natural"},
      {"ieee.t range 0 to 3", 0, "ieee.t range 0 to 3"},
      {"t'subtype", 0, "t'subtype"},
  };
  for (const DiscreteCase& c : cases) {
    auto p = parse_with(c.code, parse_discrete_range);
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(p.value().value.index(), c.variant) << c.code;
    EXPECT_EQ(p.vhdl(), c.printed) << c.code;
    EXPECT_TRUE(p.at_end()) << c.code;
  }

  // An expression that is no name needs "to" or "downto" after it. Whether one follows is known
  // only once the expression has been read, so the cursor ends behind the "3" while the error
  // still points at it.
  auto lone = parse_with("3 loop", parse_discrete_range);
  ASSERT_FALSE(lone.ok());
  EXPECT_EQ(lone.error().message, "Expected name or range, when parsing discrete_range");
  EXPECT_EQ(lone.error().pos.range, range_of(lone.code, "3"));
  EXPECT_EQ(lone.cursor_text(), "loop");  // after the expression

  // A failing left expression goes back to the start; a failing right one to after "to".
  auto left = parse_with("+ to 3", parse_name_or_range);
  ASSERT_FALSE(left.ok());
  // With the cursor back at the start, a caller can try another form on the same tokens.
  EXPECT_EQ(left.cursor, 0u);
  auto right = parse_with("1 to ;", parse_name_or_range);
  ASSERT_FALSE(right.ok());
  EXPECT_EQ(right.cursor_text(), ";");

  auto name = parse_with("a.b(1)", parse_name_or_range);
  ASSERT_TRUE(name.ok());
  // Nothing here makes "a.b(1)" a range, so it stays a name; so does "a'length" below, since that
  // attribute gives a value and not a range.
  EXPECT_TRUE(std::holds_alternative<Name>(name.value().item));
  auto length = parse_with("a'length", parse_name_or_range);
  EXPECT_TRUE(std::holds_alternative<Name>(length.value().item));

  auto range = parse_with("x'length", parse_range);
  ASSERT_FALSE(range.ok());
  EXPECT_EQ(range.error().message, "Expected range");
  EXPECT_EQ(range.error().pos.range, range_of(range.code, "x'length"));
}

TEST(DiscreteRanges, ReadIntoTheNodeWithTheSpanOfWhatWasRead) {
  // A range spans its own bounds, a subtype from its first token to its last; an index
  // constraint gives each of its ranges the span of its tokens.
  struct SpanCase {
    std::string_view code;
    std::size_t variant;  // DiscreteRange: 0 Discrete, 1 Range
    TokenSpan span;
  };
  // Each input ends in "loop" so that a span or a cursor that goes one token too far shows. "(a)
  // downto b" covers 0 to 4, with the parentheses of the left bound.
  const SpanCase cases[] = {
      {"0 to 7 loop", 1, TokenSpan(0, 2)},
      {"(a) downto b loop", 1, TokenSpan(0, 4)},
      {"t'range loop", 1, TokenSpan(0, 2)},
      {"ieee.t loop", 0, TokenSpan(0, 2)},
      {"natural range 0 to 3 loop", 0, TokenSpan(0, 4)},
  };
  for (const SpanCase& c : cases) {
    auto p = parse_with(c.code, [](ParsingContext& ctx) -> ParseResult<WithTokenSpan<DiscreteRange>> {
      WithTokenSpan<DiscreteRange> range;
      // read_discrete_range writes into the item and span it is given and returns only an error,
      // if there is one; the lambda turns that into a result.
      if (auto error = read_discrete_range(ctx, range.item, range.span)) return make_err(std::move(*error));
      return range;
    });
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(p.value().item.value.index(), c.variant) << c.code;
    EXPECT_EQ(p.value().span, c.span) << c.code;
    EXPECT_EQ(p.cursor_text(), "loop") << c.code;
  }

  // Tokens: t ( 0 to 1 , s range 2 to 3 , u )  =  0 1 2 3 4 5 6 7 8 9 10 11 12 13
  auto index = parse_with("t(0 to 1, s range 2 to 3, u)", parse_subtype_indication);
  ASSERT_TRUE(index.ok()) << index.error().message;
  const auto& ranges = index.value().constraint->item.as_array()->ranges;
  ASSERT_EQ(ranges.size(), 3u);
  // The commas at 5 and 11 are in no span. "s range 2 to 3" covers 6 to 10, its type mark
  // included, and "u" starts and ends at 12.
  EXPECT_EQ(ranges[0].span, TokenSpan(2, 4));
  EXPECT_EQ(ranges[1].span, TokenSpan(6, 10));
  EXPECT_EQ(ranges[2].span, TokenSpan(12, 12));
  EXPECT_EQ(index.vhdl(), "t(0 to 1, s range 2 to 3, u)");
}

TEST(DiscreteRanges, NestingLimitKeepsItsOwnMessage) {
  // Every caller recognises the limit by its message, so no context is added to it.
  std::string deep;
  for (int i = 0; i < 10'000; ++i) deep += "(";
  deep += "a";
  for (int i = 0; i < 10'000; ++i) deep += ")";
  // The nesting is put in the left bound and then in the right one, since each is read at its own
  // point.
  for (const std::string& code : {deep + " to 1", "1 to " + deep}) {
    run_with_large_stack([&] {
      auto p = parse_with(code, parse_discrete_range);
      ASSERT_FALSE(p.ok());
      EXPECT_EQ(p.error().message, "Maximum nesting depth exceeded");
    });
    // The count has to return to 0 after a failure as well, or a later parse would start nearer to
    // the limit.
    EXPECT_EQ(NestingGuard::depth(), 0u);
  }
}

TEST(DiscreteRanges, ArrayIndexes) {
  struct IndexCase {
    std::string_view code;
    bool index_subtype;
    std::string_view printed;
  };
  const IndexCase cases[] = {
      {"natural range <>", true, "natural"},
      {"natural range 0 to 3", false, "natural range 0 to 3"},
      {"x'range", false, "x'range"},
      {"x'reverse_range", false, "x'reverse_range"},
      {"0 to 7", false, "0 to 7"},
      {"sub_t", false, "sub_t"},
  };
  for (const IndexCase& c : cases) {
    auto p = parse_with(c.code, parse_array_index_constraint);
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(p.value().as_index_subtype() != nullptr, c.index_subtype) << c.code;
    // An unconstrained index keeps only its type mark, so "natural range <>" prints as "natural".
    const std::string text = c.index_subtype ? to_vhdl(*p.value().as_index_subtype())
                                             : to_vhdl(*p.value().as_discrete());
    EXPECT_EQ(text, c.printed) << c.code;
    EXPECT_TRUE(p.at_end()) << c.code;
    const TokenSpan span = c.index_subtype ? p.value().as_index_subtype()->span : p.value().as_discrete()->span;
    EXPECT_EQ(span.start_token, 0u) << c.code;
    // The end is checked for the discrete forms only; "natural range 0 to 3", for one, must reach
    // token 4.
    if (!c.index_subtype) {
      EXPECT_EQ(span.end_token, p.tokens.size() - 1) << c.code;
    }
  }
  auto bad = parse_with("3", parse_array_index_constraint);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "Expected name or range, when parsing array index constraint");
  auto eof = parse_with("", parse_array_index_constraint);
  EXPECT_EQ(eof.error().message, "Unexpected EOF, when parsing array index constraint");
  // The box is accepted as an array index above, but a discrete range must refuse it.
  auto box = parse_with("natural range <>", parse_discrete_range);
  EXPECT_FALSE(box.ok());
}

TEST(OptionalConstraint, NothingConsumedWithoutAConstraint) {
  auto none = parse_with("; x", parse_optional_constraint);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value().has_value());
  EXPECT_EQ(none.cursor, 0u);
  // The constraint is optional, so running out of tokens here is no error.
  auto eof = parse_with("", parse_optional_constraint);
  ASSERT_TRUE(eof.ok());
  EXPECT_FALSE(eof.value().has_value());
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(SubtypeIndicationNesting, HostileNestingIsOneSyntaxError) {
  const std::string inputs[] = {
      // Record constraints: every level is first tried as an index constraint.
      "t" + repeat("(a", 10'000) + "(0 to 1)" + repeat(")", 10'000),
      // Record resolutions.
      repeat("(a ", 10'000) + "(r)" + repeat(")", 10'000) + " t",
      // Element constraints of index constraints.
      "t" + repeat("(open)", 10'000),
  };
  for (const std::string& code : inputs) {
    run_with_large_stack([&] {
      auto p = parse_with(code, parse_subtype_indication);
      ASSERT_FALSE(p.ok()) << code.substr(0, 20);
      // The limit must come through the second reading as a record constraint unchanged, instead
      // of being taken for an index form that did not fit.
      EXPECT_EQ(p.error().message, "Maximum nesting depth exceeded") << code.substr(0, 20);
      EXPECT_TRUE(p.diagnostics.empty());
    });
    EXPECT_EQ(NestingGuard::depth(), 0u);
  }
  // Below the limit the same shapes parse.
  const std::string record = "t" + repeat("(a", 200) + "(0 to 1)" + repeat(")", 200);
  run_with_large_stack([&] {
    auto p = parse_with(record, parse_subtype_indication);
    ASSERT_TRUE(p.ok()) << p.error().message;
    EXPECT_EQ(p.vhdl(), record);
  });
}

TEST(SubtypeIndicationNesting, ConstraintsInsideFirstElementsAreBounded) {
  // Each level holds the next inside the first element of an index constraint (through an
  // external name), so reading the index form and then the record form would double the work
  // per level. Valid at every level:
  auto valid = [](int levels) {
    std::string code = "t(0 to 1)";
    // valid(1) is "t(a(<< signal .x : t(0 to 1) >> to 1))". The parentheses of "a" hold a range,
    // so "a(...)" is no type mark and the level becomes a record constraint.
    for (int i = 0; i < levels; ++i) code = "t(a(<< signal .x : " + code + " >> to 1))";
    return code;
  };
  // And failing at every level, so every level is read twice.
  auto invalid = [](int levels) {
    std::string code = "t(0 to 1)";
    // Without "to 1", "a(...)" holds a lone external name, which is neither a range nor a type
    // mark.
    for (int i = 0; i < levels; ++i) code = "t(a(<< signal .x : " + code + " >>))";
    return code;
  };
  auto shallow = parse_with(valid(3), parse_subtype_indication);
  ASSERT_TRUE(shallow.ok()) << shallow.error().message;
  EXPECT_EQ(shallow.vhdl(), valid(3));
  EXPECT_EQ(shallow.value().constraint->item.value.index(), 2u);  // a record constraint

  // If every level were read twice, 40 levels would mean 2 to the 40th, about a million million,
  // readings of the innermost text. The limit stops both inputs at fewer levels than the 200 plain
  // ones accepted above.
  for (const std::string& code : {valid(40), invalid(40)}) {
    auto p = parse_with(code, parse_subtype_indication);
    ASSERT_FALSE(p.ok());
    EXPECT_EQ(p.error().message, "Maximum nesting depth exceeded");
  }
  // Three levels stay under the limit, so the ordinary error of the record form comes out.
  auto failing = parse_with(invalid(3), parse_subtype_indication);
  ASSERT_FALSE(failing.ok());
  EXPECT_EQ(failing.error().message, "Expected '{identifier}'");
}

}  // namespace
}  // namespace zevrik

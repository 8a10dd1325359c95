/// @file names_test.cpp
/// @brief Names: slices versus calls, attribute names with signatures and the "[" rewind,
/// external names, the small name readers, and every error with its position and cursor.
#include "syntax/names.h"

#include <string>

#include <gtest/gtest.h>

#include "data/large_stack.h"
#include "syntax/nesting.h"
#include "syntax/parse_helpers.h"

namespace zevrik {
namespace {

using test_helpers::after;
using test_helpers::parse_with;
using test_helpers::range_between;
using test_helpers::range_of;

/// The variant of a name as its Part name.
std::string form(const Name& name) {
  // The labels are picked by the index of the variant, so their order has to match the order of
  // its alternatives. An alternative added or moved there needs the same change here, or names get
  // a wrong label or the lookup runs past the array.
  static const char* const kForms[] = {"Designator", "Selected", "SelectedAll", "Slice",
                                       "Attribute",  "CallOrIndexed", "External"};
  return kForms[name.value.index()];
}

// Also used by the type mark test further down, with the same meaning of the fields.
struct NameCase {
  std::string_view code;
  std::string_view form;
  std::string_view printed;
  std::string_view cursor;  // text of the token the name stops at ("" at the end)
};

TEST(NamesParse, FormsAndWhereTheyStop) {
  // The form is that of the last suffix, since each suffix wraps the name read so far. For "a(1)(2
  // to 3)" the call a(1) becomes the prefix of a slice, so the form is Slice; for "a'b(c)(d)" the
  // second parenthesis wraps the attribute, so it is CallOrIndexed.
  const NameCase cases[] = {
      {"a", "Designator", "a", ""},
      {"'x'", "Designator", "'x'", ""},
      {"a.b.c", "Selected", "a.b.c", ""},
      {"a.all", "SelectedAll", "a.all", ""},
      {"a.all.b", "Selected", "a.all.b", ""},
      {"a.\"and\"", "Selected", "a.\"and\"", ""},
      {"a.'c'", "Selected", "a.'c'", ""},
      {"\"+\"(a, b)", "CallOrIndexed", "\"+\"(a, b)", ""},
      // Slices are told from calls by their first argument only.
      {"a(1 to 3)", "Slice", "a(1 to 3)", ""},
      {"a(3 downto 1)", "Slice", "a(3 downto 1)", ""},
      {"a(i)", "CallOrIndexed", "a(i)", ""},
      {"a(i, j)", "CallOrIndexed", "a(i, j)", ""},
      {"a(b'range)", "Slice", "a(b'range)", ""},
      {"a(b'reverse_range)", "Slice", "a(b'reverse_range)", ""},
      {"a(b'range(2))", "Slice", "a(b'range(2))", ""},
      {"a(x => b'range)", "CallOrIndexed", "a(x => b'range)", ""},
      {"a(b'length)", "CallOrIndexed", "a(b'length)", ""},
      {"a(open)", "CallOrIndexed", "a(open)", ""},
      {"f(x => 1, y => open)", "CallOrIndexed", "f(x => 1, y => open)", ""},
      {"a(1)(2 to 3)", "Slice", "a(1)(2 to 3)", ""},
      // Attribute names: every designator takes a parenthesised argument.
      {"a'length", "Attribute", "a'length", ""},
      {"a'b(c)", "Attribute", "a'b(c)", ""},
      {"a'b(c)(d)", "CallOrIndexed", "a'b(c)(d)", ""},
      {"a'image(x)", "Attribute", "a'image(x)", ""},
      {"s'event", "Attribute", "s'event", ""},
      {"t'subtype", "Attribute", "t'subtype", ""},
      {"f[integer return bit]'x", "Attribute", "f[integer return bit]'x", ""},
      {"f[]'path_name", "Attribute", "f[]'path_name", ""},
      // The tick of a qualified expression and a signature without a tick stay for the caller.
      {"a'(b)", "Designator", "a", "'"},
      {"f [integer];", "Designator", "f", "["},
      {"f.g [integer return bit] generic", "Selected", "f.g", "["},
      {"a b", "Designator", "a", "b"},
      {"a.b(c) := 1", "CallOrIndexed", "a.b(c)", ":="},
  };
  for (const NameCase& c : cases) {
    auto p = parse_with(c.code, parse_name);
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(form(p.value().item), c.form) << c.code;
    EXPECT_EQ(p.vhdl(), c.printed) << c.code;
    // Where a suffix does not belong to the name, the cursor has to be in front of it. For "f
    // [integer];" that is the "[", although the signature must be looked at to learn that no tick
    // follows.
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
    // Looking ahead and going back must leave no trace, so even the names that stop early expect
    // no diagnostics.
    EXPECT_TRUE(p.diagnostics.empty()) << c.code << ": " << test_helpers::describe(p.diagnostics);
  }
}

TEST(NamesParse, SpansAndSeparators) {
  // Tokens: f ( a , b ) . c ' length  =  0 1 2 3 4 5 6 7 8 9
  auto p = parse_with("f(a, b).c'length", parse_name);
  ASSERT_TRUE(p.ok());
  // Token spans include both ends: (0, 9) covers all ten tokens.
  EXPECT_EQ(p.value().span, TokenSpan(0, 9));
  // The tree is checked from the outside in. The last suffix, 'length, is the outermost node,
  // below it comes the selection of c, and innermost is the call.
  const AttributeName* attribute = p.value().item.as_attribute();
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(attribute->attr.token, 9u);
  // The prefix of the attribute is "f(a, b).c", tokens 0 to 7, without the tick at 8.
  EXPECT_EQ(attribute->name.span, TokenSpan(0, 7));
  const SelectedName* selected = attribute->name.item.as_selected();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->suffix.token, 7u);
  // The prefix of the selection is the call with its closing parenthesis, which is token 5.
  EXPECT_EQ(selected->prefix.span, TokenSpan(0, 5));
  const CallOrIndexed* call = selected->prefix.item.as_call();
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->parameters.items.size(), 2u);
  // The one separator is the comma, token 3. Separators are stored apart from the items, one fewer
  // than there are items.
  EXPECT_EQ(call->parameters.tokens, (std::vector<TokenId>{3}));
  // A span of a single token has equal ends: b is token 4.
  EXPECT_EQ(call->parameters.items[1].actual.span, TokenSpan(4, 4));

  auto slice = parse_with("a(1 to 3)", parse_name);
  const SliceName* s = slice.value().item.as_slice();
  ASSERT_NE(s, nullptr);
  // The inner as_range() gives null when the range is not written with two bounds and a direction,
  // so the result is asserted before its fields are read.
  const RangeConstraint* range = s->range->as_range()->as_range();
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->direction, Direction::Ascending);
  // The tokens are a, (, 1, to, 3 and ), so the left bound is token 2 and the right bound token 4.
  EXPECT_EQ(range->left_expr->span, TokenSpan(2, 2));
  EXPECT_EQ(range->right_expr->span, TokenSpan(4, 4));
}

TEST(NamesParse, ExternalNamesOfEveryPathForm) {
  struct ExternalCase {
    std::string_view code;
    std::string_view printed;
    ExternalObjectClass object_class;
    // Index of the path's alternative: 0 for a path starting with "@", 1 for one starting with
    // ".", and 2 for a relative one. The numbers depend on the order of the alternatives in the
    // path's variant.
    std::size_t path_variant;
    // Counts the leading "^." steps of a relative path, so "^.^.v" gives 2 and "u1.s" gives 0. The
    // value is not compared for the other path forms.
    std::uint32_t up_levels;
  };
  const ExternalCase cases[] = {
      {"<< signal .top.u1.s : std_logic >>", "<< signal .top.u1.s : std_logic >>", ExternalObjectClass::Signal, 1, 0},
      {"<< constant @lib.pkg.c : integer >>", "<< constant @lib.pkg.c : integer >>", ExternalObjectClass::Constant, 0,
       0},
      {"<< variable ^.^.v : bit >>", "<< variable ^.^.v : bit >>", ExternalObjectClass::Variable, 2, 2},
      {"<< signal u1.s : bit >>", "<< signal u1.s : bit >>", ExternalObjectClass::Signal, 2, 0},
      {"<< signal .top.g(1).s : bit_vector(0 to 3) >>", "<< signal .top.g(1).s : bit_vector(0 to 3) >>",
       ExternalObjectClass::Signal, 1, 0},
  };
  for (const ExternalCase& c : cases) {
    // Both editions must give the same result: the parser accepts external names in 1993 as well.
    for (VhdlStandard standard : {VhdlStandard::VHDL1993, VhdlStandard::VHDL2008}) {
      auto p = parse_with(c.code, parse_name, standard);
      ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
      EXPECT_EQ(p.vhdl(), c.printed);
      const ExternalName* external = p.value().item.as_external();
      ASSERT_NE(external, nullptr);
      EXPECT_EQ(external->class_, c.object_class);
      EXPECT_EQ(external->path.item.value.index(), c.path_variant) << c.code;
      // Only the relative alternative has up_levels, so the check is skipped when get_if returns
      // null.
      if (const auto* relative = std::get_if<ExternalPath::Relative>(&external->path.item.value)) {
        EXPECT_EQ(relative->up_levels, c.up_levels) << c.code;
      }
      // The path spans from its first token (@, ., ^ or the identifier) to its name's end.
      EXPECT_EQ(external->path.span.start_token, 2u) << c.code;
      // The name's span includes the "<<" and ">>" delimiters. Each case is one name and nothing
      // else, so its last token is the last one of the input.
      EXPECT_EQ(p.value().span, TokenSpan(0, p.tokens.size() - 1));
      EXPECT_TRUE(p.at_end());
    }
  }
  auto indexed = parse_with("<< signal .top.s : bit_vector >>(0)", parse_name);
  ASSERT_TRUE(indexed.ok());
  // An external name can be the prefix of further suffixes. The "(0)" after ">>" wraps it and
  // becomes the outer node.
  EXPECT_EQ(form(indexed.value().item), "CallOrIndexed");
  EXPECT_EQ(indexed.vhdl(), "<< signal .top.s : bit_vector >>(0)");
  auto external = parse_with("<< signal .a.b : bit >>", parse_name);
  // Counted from zero, the tokens are <<, signal, ., a, ., b and then the colon, which makes it
  // token 6.
  EXPECT_EQ(external.value().item.as_external()->colon_token, 6u);
}

struct NameErrorCase {
  std::string_view code;
  std::string_view message;
  // Left empty for errors at the end of the input, whose range is then not compared.
  std::string_view at;    // the text the diagnostic covers (first occurrence)
  bool zero_width_after;  // the diagnostic is the empty range after `at`
};

TEST(NamesErrors, ReturnedErrorsPutTheCursorBack) {
  // All of these errors are returned, as opposed to the suffix errors of the next test, which are
  // pushed and keep the name read so far. The alternatives listed in a message depend on the
  // place: after a first argument "to" and "downto" are offered, as in "a(1 2)", but after a later
  // one they are not, as in "a(1, 2 to 3)".
  const NameErrorCase cases[] = {
      {"all.b", "Illegal prefix 'all' for name", "all", false},
      {"a()", "Association list cannot be empty", "()", false},
      {"a(x => 1 to 3)", "Expected expression", "x", false},
      {"a(open to 3)", "Expected expression", "open", false},
      {"a(1, 2 to 3)", "Expected ',' or ')'", "to", false},
      {"a(1 2)", "Expected ',', 'to', 'downto' or ')'", "2", false},
      {"a(t + 1 range 1 to 2)", "Expected ',', 'to', 'downto' or ')'", "range", false},
      {"a(t range 1 2)", "Expected name or range", "1", false},
      {"a(1 to )", "Expected {expression}", ")", false},
      {"a(1 to 3", "Unexpected EOF, when expecting ')'", "", false},
      {"a(1", "Unexpected EOF", "", false},
      {";", "Expected '{identifier}', '{character}', '{string}' or 'all'", ";", false},
      {"\"xyz\"(1)", "Invalid operator symbol", "\"xyz\"", false},
      {"<< port .x : bit >>", "Expected 'signal', 'constant' or 'variable'", "port", false},
      {"<< signal : bit >>", "Expected '@', '.', '^' or '{identifier}'", ":", false},
      {"<< signal ^ x : bit >>", "Expected '.'", "x", false},
      {"<< signal ^.^ x : bit >>", "Expected '.'", "x", false},
      {"<< signal .x bit >>", "Expected ':'", "bit", false},
      {"<< signal .x : bit", "Unexpected EOF, when expecting '>>'", "", false},
      {"<< signal .x : bit ;", "Expected '>>'", ";", false},
      {"<< signal .all : bit >>", "Illegal prefix 'all' for name", "all", false},
      {"f[integer", "Unexpected EOF", "", false},
      {"f[integer ;", "Expected ',', ']' or 'return'", ";", false},
      {"a'b(;)", "Expected {expression}", ";", false},
      {"a'b(c;", "Expected ')'", ";", false},
      {"a(1 to\n;)", "Expected {expression}", "to", true},
  };
  for (const NameErrorCase& c : cases) {
    auto p = parse_with(c.code, parse_name);
    // The failure message prints the name only if the parse did succeed, because a failed result
    // has no value to print.
    ASSERT_FALSE(p.ok()) << c.code << " gave " << (p.ok() ? p.vhdl() : "");
    EXPECT_EQ(p.error().message, c.message) << c.code;
    EXPECT_EQ(p.error().code, ErrorCode::SyntaxError);
    if (!c.at.empty()) {
      // In "a(1 to\n;)" the unexpected token is on the next line, so the error is placed as an
      // empty range right after "to", where the expression is missing, and not at the ";".
      const Range expected = c.zero_width_after ? after(c.code, c.at) : range_of(c.code, c.at);
      EXPECT_EQ(p.error().pos.range, expected) << c.code << ": " << p.error().pos.range.debug();
    }
    // A failed name consumes nothing, however far the parser got, so a caller can try another rule
    // from the same token.
    EXPECT_EQ(p.cursor, 0u) << c.code;
    // An error must not be both pushed and returned, or it would be reported twice.
    EXPECT_TRUE(p.diagnostics.empty()) << c.code;
  }
  // No recovery inside a name: the doubled comma fails the second element.
  auto doubled = parse_with("a(1,,2)", parse_name);
  ASSERT_FALSE(doubled.ok());
  EXPECT_EQ(doubled.error().message, "Expected {expression}");
  // The second comma stands where an expression is due, so the error is there. The name list
  // reader tested below treats the same slip differently: it reports an extraneous comma and goes
  // on.
  EXPECT_EQ(doubled.error().pos.range, range_of(doubled.code, ",", 1));
  EXPECT_EQ(doubled.cursor, 0u);
  // The empty association list covers both parentheses.
  auto empty = parse_with("foo ( )", parse_name);
  // The range runs from the "(" through the ")" and so includes the blank between them.
  EXPECT_EQ(empty.error().pos.range, range_between(empty.code, "(", ")"));
  // Named formal spans the whole formal.
  auto formal = parse_with("a(x.y => 1 to 3)", parse_name);
  // The error is about the actual "1 to 3", yet it is placed on the formal, here all three tokens
  // of "x.y".
  EXPECT_EQ(formal.error().pos.range, range_of(formal.code, "x.y"));
}

TEST(NamesErrors, BadSuffixDesignatorsArePushedAndTheNameSoFarReturned) {
  struct PushedCase {
    std::string_view code;
    std::string_view printed;
    std::string_view message;
    std::string_view at;
    std::string_view cursor;
  };
  // What happens to the bad token depends on its kind. A string that is no operator symbol is
  // consumed, so the cursor of a."bad" x is at x, while a token that cannot be a designator at all
  // stays, as the ";" of "a.;". In "a[integer]';" the signature is dropped together with the tick.
  const PushedCase cases[] = {
      {"a.;", "a", "Expected '{identifier}', '{character}', '{string}' or 'all'", ";", ";"},
      {"a.b.1", "a.b", "Expected '{identifier}', '{character}', '{string}' or 'all'", "1", "1"},
      {"a.\"bad\" x", "a", "Invalid operator symbol", "\"bad\"", "x"},
      {"a'1", "a", "Expected '{identifier}', 'subtype' or 'range'", "1", "1"},
      {"a[integer]';", "a", "Expected '{identifier}', 'subtype' or 'range'", ";", ";"},
  };
  for (const PushedCase& c : cases) {
    auto p = parse_with(c.code, parse_name);
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(p.vhdl(), c.printed) << c.code;
    // One bad suffix gives one diagnostic, and the size is asserted before the first element is
    // read.
    ASSERT_EQ(p.diagnostics.size(), 1u) << c.code;
    EXPECT_EQ(p.diagnostics[0].message, c.message) << c.code;
    EXPECT_EQ(p.diagnostics[0].pos.range, range_of(c.code, c.at)) << c.code;
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
  }
  // At the end of the tokens the dot's error is the end-of-file one.
  auto eof = parse_with("a.", parse_name);
  // The dangling dot is consumed and the name a is still returned; the error is only pushed.
  ASSERT_TRUE(eof.ok());
  ASSERT_EQ(eof.diagnostics.size(), 1u);
  EXPECT_EQ(eof.diagnostics[0].message, "Unexpected EOF");
  EXPECT_TRUE(eof.at_end());
}

TEST(NameReaders, DesignatorsAndSelectedNames) {
  auto op = parse_with("\"AND\"", parse_designator);
  ASSERT_TRUE(op.ok());
  // The operator symbol is matched without regard to case: the string "AND" gives the same
  // designator as the operator And.
  EXPECT_EQ(op.value().item, Designator(Operator::And));
  EXPECT_TRUE(op.at_end());

  auto bad = parse_with("\"foo\" x", parse_designator);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "Invalid operator symbol");
  EXPECT_EQ(bad.cursor_text(), "x");  // consumed even so

  auto other = parse_with("all", parse_designator);
  ASSERT_FALSE(other.ok());
  // "all" is no designator for this reader, although parse_name takes it after a dot. The message
  // lists the alternatives in another order than parse_name does and leaves out "all", so the two
  // texts are not interchangeable.
  EXPECT_EQ(other.error().message, "Expected '{identifier}', '{string}' or '{character}'");
  EXPECT_EQ(other.cursor, 0u);

  // This reader takes dotted parts only. It stops before a tick, a parenthesis or a bracket, each
  // of which parse_name would try as a suffix.
  const std::pair<std::string_view, std::string_view> stops[] = {
      {"work.pkg.all;", ";"}, {"ieee.numeric_std'x", "'"}, {"a.b(1)", "("}, {"a.b[x]", "["}};
  for (const auto& [code, cursor] : stops) {
    auto p = parse_with(code, parse_selected_name);
    ASSERT_TRUE(p.ok()) << code;
    EXPECT_EQ(p.cursor_text(), cursor) << code;
  }
  auto all = parse_with("work.pkg.all", parse_selected_name);
  EXPECT_EQ(form(all.value().item), "SelectedAll");
  // The final "all" is the outer node, and its prefix is the selected name "work.pkg".
  EXPECT_EQ(form(all.value().item.as_selected_all()->prefix->item), "Selected");

  auto dot = parse_with("a.;", parse_selected_name);
  // Here a bad suffix fails the reader, while parse_name pushes the error for the same text and
  // returns a. The cursor is not put back either: it stays after the dot, at the ";".
  ASSERT_FALSE(dot.ok());
  EXPECT_EQ(dot.error().message, "Expected '{identifier}', '{string}' or '{character}'");
  EXPECT_EQ(dot.cursor_text(), ";");
}

TEST(NameReaders, TypeMarks) {
  // A tick is consumed only before an attribute that names a type, here "subtype" or "element".
  // For "t'range", "t'length" and the qualified expression "t'(1)" the mark ends at t and the tick
  // is left without a diagnostic.
  const NameCase cases[] = {
      {"t'subtype", "Attribute", "t'subtype", ""},
      {"p.t'element", "Attribute", "p.t'element", ""},
      {"t'range", "Designator", "t", "'"},
      {"t'length", "Designator", "t", "'"},
      {"t'(1)", "Designator", "t", "'"},
      {"t", "Designator", "t", ""},
  };
  for (const NameCase& c : cases) {
    auto p = parse_with(c.code, parse_type_mark);
    ASSERT_TRUE(p.ok()) << c.code;
    EXPECT_EQ(form(p.value().item), c.form) << c.code;
    EXPECT_EQ(p.vhdl(), c.printed) << c.code;
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
    EXPECT_TRUE(p.diagnostics.empty()) << c.code;
  }
  // In 1993 "element" is no predefined attribute, so it is no type attribute either.
  auto old = parse_with("t'element", parse_type_mark, VhdlStandard::VHDL1993);
  EXPECT_EQ(old.vhdl(), "t");
  EXPECT_EQ(old.cursor_text(), "'");
}

TEST(NameReaders, IdentifierListsAndSimpleNames) {
  auto list = parse_with("a, b, c :", parse_identifier_list);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list.value().size(), 3u);
  // The commas take up tokens too: a is 0, b is 2 and c is 4.
  EXPECT_EQ(list.value()[2].token, 4u);
  EXPECT_EQ(list.cursor_text(), ":");

  auto broken = parse_with("a, :", parse_identifier_list);
  // An identifier list does not recover. After a comma another identifier is required, and the ":"
  // found instead is the place of the error.
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().message, "Expected '{identifier}'");
  EXPECT_EQ(broken.error().pos.range, range_of(broken.code, ":"));

  // The lambda takes the parsed name without checking it, so the texts used here and in the loop
  // below have to be valid names for parse_name.
  auto simple = parse_with("lbl", [](ParsingContext& ctx) {
    auto name = parse_name(ctx);
    return expect_simple_name(ctx, std::move(name).value());
  });
  ASSERT_TRUE(simple.ok());
  EXPECT_EQ(simple.value().item.to_string(), "lbl");
  EXPECT_EQ(simple.value().token, 0u);

  // A simple name is an identifier. The character literal and the operator symbol are single
  // tokens and valid designators, but they are rejected just like the selected name and the call.
  for (std::string_view code : {"a.b", "'c'", "\"and\"", "f(1)"}) {
    auto p = parse_with(code, [](ParsingContext& ctx) {
      auto name = parse_name(ctx);
      return expect_simple_name(ctx, std::move(name).value());
    });
    ASSERT_FALSE(p.ok()) << code;
    EXPECT_EQ(p.error().message, "Expected simple name");
    EXPECT_EQ(p.error().pos.range, range_of(code, code)) << code;
  }
}

TEST(NameReaders, NameLists) {
  auto missing = parse_with("a.b c.d;", parse_name_list);
  ASSERT_TRUE(missing.ok());
  // The missing comma is reported at c, the start of the next name, and that name is still read,
  // so both names are in the list.
  EXPECT_EQ(missing.value().size(), 2u);
  EXPECT_EQ(missing.messages(), (std::vector<std::string>{"Expected ','"}));
  EXPECT_EQ(missing.diagnostics[0].pos.range, range_of(missing.code, "c"));
  EXPECT_EQ(missing.cursor_text(), ";");

  auto doubled = parse_with("a.b, , c.d;", parse_name_list);
  ASSERT_TRUE(doubled.ok());
  // The extra comma is skipped after it is reported. It leaves no empty entry, so the list has two
  // names, and the occurrence 1 below is the second comma.
  EXPECT_EQ(doubled.value().size(), 2u);
  EXPECT_EQ(doubled.messages(), (std::vector<std::string>{"Extraneous ','"}));
  EXPECT_EQ(doubled.diagnostics[0].pos.range, range_of(doubled.code, ",", 1));

  auto first = parse_with(";", parse_name_list);
  // Without a first name there is nothing to recover from, so the list fails with the error of
  // parse_name.
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(first.error().message, "Expected '{identifier}', '{character}', '{string}' or 'all'");
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  // Reserving the final length avoids repeated copying while the long inputs below are built. Zero
  // repetitions give an empty string.
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(NamesNesting, LongSuffixChainsAreNoNesting) {
  // Suffixes grow the name to the left in a loop; only printing recurses, on a big stack.
  const std::string selected = "a" + repeat(".b", 100'000);
  // Each "(1)" wraps the call before it, which gives a tree 100,000 levels deep out of 300,001
  // characters.
  const std::string indexed = "f" + repeat("(1)", 100'000);
  for (const std::string* code : {&selected, &indexed}) {
    run_with_large_stack([&] {
      auto p = parse_with(*code, parse_name);
      // An ASSERT inside the lambda returns from the lambda alone, so the loop goes on with the
      // other input after a failure.
      ASSERT_TRUE(p.ok()) << p.error().message;
      EXPECT_TRUE(p.diagnostics.empty());
      EXPECT_TRUE(p.at_end());
      // Printing has to give back the input exactly, which checks that no suffix of the chain was
      // lost.
      EXPECT_EQ(p.vhdl(), *code);
    });
  }
}

TEST(NamesNesting, HostileNestingIsOneSyntaxError) {
  // The inputs are balanced, so the depth is what makes them fail. They nest by different routes:
  // an external name within a path, call arguments, the argument of an attribute, and the
  // constraint of an external name's subtype.
  const std::string inputs[] = {
      repeat("<< signal .", 10'000) + "x" + repeat(" : t >>", 10'000),
      repeat("f(", 10'000) + "x" + repeat(")", 10'000),
      repeat("a'b(", 10'000) + "x" + repeat(")", 10'000),
      repeat("<< signal .x : t(", 10'000) + "1" + repeat(") >>", 10'000),
  };
  for (const std::string& code : inputs) {
    run_with_large_stack([&] {
      auto p = parse_with(code, parse_name);
      // The message shows the first 20 characters, enough to tell the inputs apart without
      // printing tens of thousands.
      ASSERT_FALSE(p.ok()) << code.substr(0, 20);
      EXPECT_EQ(p.error().message, "Maximum nesting depth exceeded") << code.substr(0, 20);
      // The depth error follows the rule of the other returned errors: the cursor goes back to the
      // start and nothing is pushed, so thousands of open levels give one message.
      EXPECT_EQ(p.cursor, 0u);
      EXPECT_TRUE(p.diagnostics.empty());
    });
    // The failure leaves through many nested levels, and each has to give back its count. A
    // remainder would leave the next parse with less depth than the limit allows.
    EXPECT_EQ(NestingGuard::depth(), 0u);
  }
}

}  // namespace
}  // namespace zevrik

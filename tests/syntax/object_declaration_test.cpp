/// @file object_declaration_test.cpp
/// @brief Object, alias, attribute and package-instantiation declarations: their forms,
/// spans and errors, and the copies an attribute specification makes per entity name.
#include "syntax/object_declaration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/outline.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::DeclarationOutliner;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::join_each;
using test_helpers::parse_with;
using test_helpers::span_text;

/// The declaration at the cursor through the parser its first keyword selects, outlined.
ParseResult<std::string> outline_one(ParsingContext& ctx) {
  // The generic lambda serves both object and alias declarations, whose node types differ. It
  // hands a parse error on unchanged and outlines just the `item`, so the token span plays no part
  // in the compared text.
  auto outlined = [](auto parsed) -> ParseResult<std::string> {
    if (!parsed) return make_err(std::move(parsed).error());
    return DeclarationOutliner{}(parsed->item);
  };
  // The peeked kind is dereferenced without a check, so a snippet has to hold at least one token.
  // Peeking leaves the keyword in the stream for the parser chosen below to consume.
  switch (*ctx.stream.peek_kind()) {
    case Kind::Signal:
      return outlined(parse_object_declaration(ctx, ObjectClass::Signal));
    case Kind::Constant:
      return outlined(parse_object_declaration(ctx, ObjectClass::Constant));
    case Kind::Variable:
      return outlined(parse_object_declaration(ctx, ObjectClass::Variable));
    case Kind::Shared:
      return outlined(parse_object_declaration(ctx, ObjectClass::SharedVariable));
    case Kind::Alias:
      return outlined(parse_alias_declaration(ctx));
    // A package instantiation holds its own span as a field instead of being wrapped with one, so
    // the node goes to the outliner as it is and cannot use `outlined`.
    case Kind::Package: {
      auto p = parse_package_instantiation(ctx);
      if (!p) return make_err(std::move(p).error());
      return DeclarationOutliner{}(*p);
    }
    // Any other first token lands here too, so a mistyped keyword in a snippet shows up as an
    // error from the attribute parser. The result is a list, because one specification may name
    // several entities, and its outlines are joined with "; ".
    default: {
      auto items = parse_attribute(ctx);
      if (!items) return make_err(std::move(items).error());
      return join_each(*items, "; ",
                       [](const WithTokenSpan<AttributeItem>& i) { return DeclarationOutliner{}(i.item); });
    }
  }
}

// A snippet and the outline it has to give. Outlines carry no closing ";", and both views point at
// string literals, which outlive the table.
struct DeclarationCase {
  std::string_view code;
  std::string_view outline;
};

// Most outlines repeat their snippet, so the rows to watch are the ones that differ: `x, "and"
// [...], y` turns into three specifications with the same class and value, and the operator symbol
// "AND" comes out in lower case.
TEST(ObjectDeclaration, Forms) {
  const DeclarationCase cases[] = {
      {"signal a, b : bit;", "signal a, b : bit"},
      {"constant a, b : integer := 0;", "constant a, b : integer := 0"},
      {"variable v : bit_vector(7 downto 0) := (others => '0');",
       "variable v : bit_vector(7 downto 0) := (others => '0')"},
      {"shared variable v : t;", "shared variable v : t"},
      {"alias x is y;", "alias x is y"},
      {"alias c : bit is s(0);", "alias c : bit is s(0)"},
      {"alias \"+\" is plus [integer, integer return integer];",
       "alias \"+\" is plus [integer, integer return integer]"},
      {"alias 'x' is work.p.'x';", "alias 'x' is work.p.'x'"},
      {"attribute a : string;", "attribute a : string"},
      {"attribute a of all : signal is true;", "attribute a of all : signal is true"},
      {"attribute a of others : signal is true;", "attribute a of others : signal is true"},
      {"attribute a of x, \"and\" [bit, bit return bit], y : function is 1 + 2;",
       "attribute a of x : function is 1 + 2; attribute a of \"and\" [bit, bit return bit] : function is 1 + 2; "
       "attribute a of y : function is 1 + 2"},
      {"attribute a of \"AND\" : function is 0;", "attribute a of \"and\" : function is 0"},
      {"attribute a of u : units is 0;", "attribute a of u : units is 0"},
      {"package p is new work.q generic map (n => 4);", "package p is new work.q generic map (n => 4)"},
      {"package p is new work.q;", "package p is new work.q"},
  };
  for (const DeclarationCase& c : cases) {
    auto p = parse_with(c.code, outline_one);
    // ASSERT leaves the whole test at the first snippet that fails to parse, because the lines
    // below read the value. Rows after it are then not run.
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(p.value(), c.outline) << c.code;
    EXPECT_TRUE(p.diagnostics.empty()) << c.code << "\n" << test_helpers::describe(p.diagnostics);
    // Reaching the end shows that the closing ";" was consumed as well, which the outline cannot
    // show because it omits it.
    EXPECT_TRUE(p.at_end()) << c.code;
  }
}

TEST(ObjectDeclaration, EveryEntityClassKeyword) {
  // The order of this table is part of the test: a word's index must equal the numeric value of
  // its enumerator. "signal" stands at index 9, so it has to parse to the value 9. A new word must
  // go in at its enumerator's place.
  const char* const words[] = {"entity", "architecture", "configuration", "procedure", "function", "package",
                               "type",   "subtype",      "constant",      "signal",    "variable", "component",
                               "label",  "literal",      "units",         "file"};
  for (std::size_t i = 0; i < std::size(words); ++i) {
    // The trailing name gives the cursor a token to rest on, which proves that the parser consumed
    // the class keyword and nothing more.
    const std::string code = std::string(words[i]) + " x";
    auto p = parse_with(code, [](ParsingContext& ctx) { return parse_entity_class(ctx.stream); });
    ASSERT_TRUE(p.ok()) << code;
    EXPECT_EQ(static_cast<std::size_t>(p.value()), i) << code;
    EXPECT_EQ(p.cursor_text(), "x");
  }
}

TEST(ObjectDeclaration, SpecificationItemsShareTheSpanAndHoldEqualCopies) {
  // The `begin` after the ";" lets the last check see that parsing stops right behind the
  // specification.
  auto p = parse_with("attribute a of x, y : signal is f(1, 2); begin", parse_attribute);
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p.value().size(), 2u);
  // `std::get` throws if an item holds a declaration instead of a specification, so these two
  // lines also check the form.
  const auto& first = std::get<AttributeSpecification>(p.value()[0].item.value);
  const auto& second = std::get<AttributeSpecification>(p.value()[1].item.value);
  // Both items cover the full text from `attribute` to ";", not just their own name, so a span
  // cannot tell x from y.
  EXPECT_EQ(p.value()[0].span, p.value()[1].span);
  EXPECT_EQ(span_text(p, p.value()[0].span), "attribute a of x, y : signal is f(1, 2);");
  EXPECT_EQ(first.expr.span, second.expr.span);
  EXPECT_EQ(to_vhdl(second.expr), "f(1, 2)");
  EXPECT_EQ(first.colon_token, second.colon_token);
  EXPECT_EQ(p.cursor_text(), "begin");
}

TEST(ObjectDeclaration, SpansStartAtTheFirstKeywordAndEndAtTheLastToken) {
  auto shared = parse_with("shared variable v : t;", [](ParsingContext& ctx) {
    return parse_object_declaration(ctx, ObjectClass::SharedVariable);
  });
  ASSERT_TRUE(shared.ok());
  // The span has to include `shared`, although the object class is passed in by the caller and
  // `variable` is the second token.
  EXPECT_EQ(span_text(shared, shared.value().span), "shared variable v : t;");

  // A specification directly followed by begin: the ";" is reported and the span ends at 1.
  auto spec = parse_with("attribute a of x : signal is 1 begin", parse_attribute);
  // A missing ";" is recoverable: the parser pushes a diagnostic and still returns a value, unlike
  // the snippets in the Errors test.
  ASSERT_TRUE(spec.ok());
  EXPECT_EQ(span_text(spec, spec.value()[0].span), "attribute a of x : signal is 1");
  expect_diagnostics(spec.code, spec.diagnostics, {{"Expected ';'", "begin"}});

  // The line break keeps `begin` off the line that holds the span, and without a ";" the last
  // token of the instantiation is the name q.
  auto package = parse_with("package p is new q\nbegin", parse_package_instantiation);
  ASSERT_TRUE(package.ok());
  EXPECT_EQ(span_text(package, package.value().span), "package p is new q");
  EXPECT_TRUE(package.value().context_clause.empty());
}

TEST(ObjectDeclaration, SignalKindsAndCharacterLiteralDesignators) {
  // The row with ''' covers the literal for the apostrophe itself, and mixes character literals
  // with a plain name in one list.
  const DeclarationCase cases[] = {
      {"signal s : resolved_t bit bus;", "signal s : resolved_t bit bus"},
      {"signal r, q : t register := x;", "signal r, q : t register := x"},
      // A character literal names an enumeration literal, the class literal's entity.
      {"attribute a of '1' : literal is 6;", "attribute a of '1' : literal is 6"},
      {"attribute a of 'a', b, ''' : literal is 1;",
       "attribute a of 'a' : literal is 1; attribute a of b : literal is 1; attribute a of ''' : literal is 1"},
      {"attribute a of g : group is 1;", "attribute a of g : group is 1"},
  };
  for (const DeclarationCase& c : cases) {
    auto p = parse_with(c.code, outline_one);
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(p.value(), c.outline) << c.code;
    EXPECT_TRUE(p.diagnostics.empty()) << c.code << test_helpers::describe(p.diagnostics);
    EXPECT_TRUE(p.at_end()) << c.code;
  }
  // Only a signal has a kind: the kind word ends a variable's declaration without its ";".
  auto variable = parse_with("variable v : t bus;", outline_one);
  ASSERT_TRUE(variable.ok());
  expect_diagnostics(variable.code, variable.diagnostics, {{"Expected ';'", "bus"}});
  // The parser is called directly because the check needs the token stored with the signal kind,
  // and `outline_one` would return text alone.
  auto signal = parse_with("signal s : t bus;", [](ParsingContext& ctx) {
    return parse_object_declaration(ctx, ObjectClass::Signal);
  });
  ASSERT_TRUE(signal.ok());
  EXPECT_EQ(span_text(signal, TokenSpan::single(signal.value().item.signal_kind->token)), "bus");
}

// A snippet whose parse must fail, with its diagnostics in the order they are reported.
struct ErrorCase {
  std::string_view code;
  std::vector<ExpectedDiagnostic> diagnostics;
};

TEST(ObjectDeclaration, Errors) {
  // Each row breaks off at a different point of the grammar. An empty position text, as for the
  // bare `attribute`, stands for the end of the snippet.
  const ErrorCase cases[] = {
      {"shared signal s : bit;", {{"Expected 'variable'", "signal"}}},
      {"signal : bit;", {{"Expected '{identifier}'", ":"}}},
      {"signal s bit;", {{"Expected ':'", "bit"}}},
      {"constant c : integer := ;", {{"Expected {expression}", ";"}}},
      {"alias x bit is y;", {{"Expected 'is'", "bit"}}},
      {"attribute a is 1;", {{"Expected ':' or 'of'", "is"}}},
      {"attribute a of : signal is 1;", {{"Expected '{identifier}', '{string}', 'others' or 'all'", ":"}}},
      {"attribute a of 1 : literal is 1;", {{"Expected '{identifier}', '{string}', 'others' or 'all'", "1"}}},
      {"attribute a of x, all : signal is 1;", {{"Expected '{identifier}' or '{string}'", "all"}}},
      {"attribute a of \"foo\" : function is 1;", {{"Invalid operator symbol", "\"foo\""}}},
      {"attribute a of x : grp is 1;",
       {{"Expected 'entity', 'architecture', 'configuration', 'procedure', 'function', 'package', 'type', "
         "'subtype', 'constant', 'signal', 'variable', 'component', 'label', 'literal', 'units', 'file' or 'group'",
         "grp"}}},
      {"attribute a of x : signal 1;", {{"Expected 'is'", "1"}}},
      {"attribute a of x", {{"Unexpected EOF, when expecting ':'", ""}}},
      {"package p is q;", {{"Expected 'new'", "q"}}},
      {"package p is new q generic (n => 1);", {{"Expected 'map'", "("}}},
      {"attribute", {{"Unexpected EOF", ""}}},
  };
  for (const ErrorCase& c : cases) {
    auto p = parse_with(c.code, outline_one);
    // EXPECT is enough here, since `all_diagnostics` copes with a successful parse as well, so one
    // wrong row does not hide the rest.
    EXPECT_FALSE(p.ok()) << c.code;
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
  }
}

}  // namespace
}  // namespace zevrik

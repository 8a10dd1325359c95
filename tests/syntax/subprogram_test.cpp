/// @file subprogram_test.cpp
/// @brief Subprograms: specifications, declarations, bodies with their end designators,
/// instantiations with signatures and generic maps, and the four-token instantiation test.
#include "syntax/subprogram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/statements.h"
#include "syntax/outline.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::outline;
using test_helpers::parse_with;
using test_helpers::span_text;

/// The variant parse_subprogram chose.
std::string form(const Declaration& d) {
  // The three forms are separate alternatives of the declaration's variant, so at most one test
  // holds; "other" keeps a mismatch readable in the failure text.
  if (holds_node<SubprogramDeclaration>(d.value)) return "declaration";
  if (holds_node<SubprogramBody>(d.value)) return "body";
  if (holds_node<SubprogramInstantiation>(d.value)) return "instantiation";
  return "other";
}

struct SubprogramCase {
  std::string_view code;
  std::string_view form;
  // The outline is a normalised text, not the source: "pure" is dropped, each parameter gets its
  // object class ("x : out integer" becomes "variable x : out integer"), and an operator symbol is
  // printed in lower case.
  std::string_view outline;
  // Left empty when the code must parse without a message.
  std::vector<ExpectedDiagnostic> diagnostics = {};
  // What is left unread; the default means the subprogram used every token, its semicolon
  // included.
  std::string_view cursor = "";
};

TEST(Subprogram, DeclarationsBodiesAndInstantiations) {
  // Where a wanted text occurs more than once, the number picks the occurrence, counting from 0
  // and inside words too: in "function f return t is begin end g;" the first "g" is in "begin", so
  // the end name is number 1.
  const SubprogramCase cases[] = {
      {"function f return integer;", "declaration", "function f return integer"},
      {"impure function f return integer;", "declaration", "impure function f return integer"},
      {"pure function f (a, b : bit) return bit;", "declaration", "function f (constant a, b : bit) return bit"},
      {"function \"and\" (a, b : bit) return bit;", "declaration", "function \"and\" (constant a, b : bit) return bit"},
      {"function \"AND\" (a : bit) return bit;", "declaration", "function \"and\" (constant a : bit) return bit"},
      {"procedure p;", "declaration", "procedure p"},
      {"procedure p (x : out integer; signal s : in bit);", "declaration",
       "procedure p (variable x : out integer; signal s : in bit)"},
      {"procedure p parameter (x : integer);", "declaration", "procedure p (constant x : integer)"},
      {"procedure p parameter;", "declaration", "procedure p"},
      {"function f return t'subtype;", "declaration", "function f return t'subtype"},
      {"function f return work.pkg.t;", "declaration", "function f return work.pkg.t"},
      {"function f generic (type t) generic map (t => integer) parameter (x : t) return t;", "declaration",
       "function f generic (type t) generic map (t => integer) (constant x : t) return t"},
      {"procedure p generic (n : natural);", "declaration", "procedure p generic (constant n : natural)"},
      // Bodies.
      {"function f return t is begin return 0; end function f;", "body",
       "function f return t is [] begin [return 0] end"},
      {"procedure p is variable v : bit; begin v := '1'; end;", "body",
       "procedure p is [variable v : bit] begin [v := '1'] end"},
      {"procedure p is procedure q is begin end; begin q; end p;", "body",
       "procedure p is [procedure q is [] begin [] end] begin [call q] end"},
      {"function \"+\" (a, b : t) return t is begin end \"+\";", "body",
       "function \"+\" (constant a, b : t) return t is [] begin [] end"},
      {"function f return t is begin end g;",
       "body",
       "function f return t is [] begin [] end",
       {{"End identifier mismatch, expected f", "g", 1}}},
      {"function \"+\" (a, b : t) return t is begin end \"-\";",
       "body",
       "function \"+\" (constant a, b : t) return t is [] begin [] end",
       {{"End identifier mismatch, expected \"+\"", "\"-\""}}},
      {"function \"+\" (a, b : t) return t is begin end function plus;",
       "body",
       "function \"+\" (constant a, b : t) return t is [] begin [] end",
       {{"End identifier mismatch, expected \"+\"", "plus"}}},
      {"function f return t is begin end f\nbegin",
       "body",
       "function f return t is [] begin [] end",
       {{"Expected ';'", "f", 2, true}},
       "begin"},
      // The other kind's keyword after end is left for the enclosing part.
      {"function f return t is begin end procedure f;",
       "body",
       "function f return t is [] begin [] end",
       {{"Expected ';'", "procedure"}},
       "procedure"},
      // Instantiations need exactly function|procedure, an identifier, is, new.
      {"procedure p is new q;", "instantiation", "procedure p is new q"},
      {"function f is new g [integer return bit] generic map (n => 8);", "instantiation",
       "function f is new g [integer return bit] generic map (n => 8)"},
      {"procedure p is new work.q [];", "instantiation", "procedure p is new work.q []"},
      {"function f is new g [return t];", "instantiation", "function f is new g [return t]"},
      {"function f is new g [a, b return c];", "instantiation", "function f is new g [a, b return c]"},
      {"procedure p is new q\nbegin",
       "instantiation",
       "procedure p is new q",
       {{"Expected ';'", "q", 0, true}},
       "begin"},
  };
  for (const SubprogramCase& c : cases) {
    auto p = parse_with(c.code, parse_subprogram);
    // A wrong end name or a missing semicolon is reported in the diagnostics while the result
    // stays ok, so the subprogram is still returned; the inputs of the Errors test below lose it.
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(form(p.value()), c.form) << c.code;
    EXPECT_EQ(outline(p.value()), c.outline) << c.code;
    expect_diagnostics(c.code, p.diagnostics, c.diagnostics);
    // A missing semicolon must not cost the next token: in the case with "end f" before a line
    // break, the cursor has to rest on "begin".
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
  }
}

// Each input fails the whole subprogram with exactly one message: no partial node is returned, and
// the parser does not go on to report follow-up errors.
TEST(Subprogram, Errors) {
  struct ErrorCase {
    std::string_view code;
    std::vector<ExpectedDiagnostic> diagnostics;
  };
  // The order in which the parts are read decides the message. A procedure that has its parameter
  // list may only go on with "is" or ";", so "return" is refused there, while a function without
  // "return" already fails at its ";".
  const ErrorCase cases[] = {
      {"pure procedure p;", {{"Expected 'function'", "procedure"}}},
      {"function \"foo\" return t;", {{"Invalid operator symbol", "\"foo\""}}},
      {"function 1 return t;", {{"Expected '{identifier}' or '{string}'", "1"}}},
      {"function f;", {{"Expected 'return'", ";"}}},
      {"procedure p (x : integer) return integer;", {{"Expected 'is' or ';'", "return"}}},
      {"function f return r of integer;", {{"Expected 'is' or ';'", "of"}}},
      // With pure in front, or an operator symbol, the text is no instantiation.
      {"pure function f is new g;", {{"Expected 'return'", "is"}}},
      {"function \"+\" is new g;", {{"Expected 'return'", "is"}}},
      {"procedure p is signal s : bit; end;", {{"Expected 'begin'", "end"}}},
      {"procedure p is begin null; else end;", {{"Expected 'end'", "else"}}},
      {"function f return t is begin end \"foo\";", {{"Invalid operator symbol", "\"foo\""}}},
      {"procedure p is new q [a b];", {{"Expected ',', ']' or 'return'", "b"}}},
      {"procedure p is new q [a, ];", {{"Expected '{identifier}'", "]"}}},
      {"procedure p is new q generic (n => 1);", {{"Expected 'map'", "("}}},
      {"procedure p is begin", {{"Unexpected EOF", ""}}},
      {"procedure p", {{"Unexpected EOF", ""}}},
      // An error in the body's declarative part ends the body.
      {"procedure p is type t is 1; begin end;",
       {{"Expected 'range', 'access', 'protected', 'file', 'array', "
         "'record' or '('",
         "1"}}},
  };
  for (const ErrorCase& c : cases) {
    auto p = parse_with(c.code, parse_subprogram);
    EXPECT_FALSE(p.ok()) << c.code;
    // The error that ends parsing is returned in the result, not stored with the diagnostics, so
    // both have to be joined before comparing.
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
  }
}

TEST(Subprogram, SpansAndTokens) {
  auto p = parse_with("function f (x : t) return t is begin return x; end function f;", parse_subprogram);
  ASSERT_TRUE(p.ok());
  const auto& body = get_node<SubprogramBody>(p.value().value);
  // The body runs from its first keyword to the closing semicolon, so its text is the whole input.
  EXPECT_EQ(span_text(p, body.span), p.code);
  // The specification stops before "is", which belongs to the body.
  EXPECT_EQ(span_text(p, body.specification.span()), "function f (x : t) return t");
  EXPECT_EQ(span_text(p, TokenSpan::single(body.begin_token)), "begin");
  EXPECT_EQ(span_text(p, TokenSpan::single(body.end_token)), "end");
  ASSERT_TRUE(body.end_ident_pos.has_value());
  // Counted from the back: the name is the last token before the semicolon, number 16 of the
  // tokens 0 to 17.
  EXPECT_EQ(*body.end_ident_pos, p.tokens.size() - 2);
  EXPECT_EQ(span_text(p, body.specification.parameter_list()->span), "(x : t)");

  // A parameter list spans from "parameter" when it is written; a generic list from "generic".
  auto q = parse_with("procedure p generic (n : natural) parameter (x : integer);", parse_subprogram);
  ASSERT_TRUE(q.ok());
  const auto& spec = get_node<SubprogramDeclaration>(q.value().value).specification;
  EXPECT_EQ(span_text(q, spec.parameter_list()->span), "parameter (x : integer)");
  EXPECT_EQ(span_text(q, spec.header()->generic_list.span), "generic (n : natural)");
  // With no return type, the specification ends where its last list does; the ";" is left to the
  // declaration around it.
  EXPECT_EQ(span_text(q, spec.span()), "procedure p generic (n : natural) parameter (x : integer)");

  auto i = parse_with("function f is new g [t return t] generic map (n => 8);", parse_subprogram);
  ASSERT_TRUE(i.ok());
  const auto& instantiation = get_node<SubprogramInstantiation>(i.value().value);
  EXPECT_EQ(span_text(i, instantiation.span), i.code);
  // The signature's span holds its brackets but not the generic map that follows.
  EXPECT_EQ(span_text(i, instantiation.signature->span), "[t return t]");
  EXPECT_EQ(instantiation.kind, SubprogramKind::Function);
}

TEST(Subprogram, DesignatorsOfEveryKind) {
  // This parser takes the token stream and not the whole context, hence the small lambda around
  // it.
  auto ident = parse_with("Foo", [](ParsingContext& ctx) { return parse_subprogram_designator(ctx.stream); });
  ASSERT_TRUE(ident.ok());
  // An identifier keeps its written case, unlike an operator symbol, which becomes an enum value.
  EXPECT_EQ(ident.value().item.to_string(), "Foo");
  auto op = parse_with("\"xor\"", [](ParsingContext& ctx) { return parse_subprogram_designator(ctx.stream); });
  ASSERT_TRUE(op.ok());
  // as_operator can give null, so it is checked before the next line dereferences it.
  ASSERT_NE(op.value().item.as_operator(), nullptr);
  EXPECT_EQ(*op.value().item.as_operator(), Operator::Xor);
  // No token at all is an ordinary error; the designator parser may not assume that one is there.
  auto eof = parse_with("", [](ParsingContext& ctx) { return parse_subprogram_designator(ctx.stream); });
  ASSERT_FALSE(eof.ok());
  EXPECT_EQ(eof.error().message, "Unexpected EOF");
}

TEST(Subprogram, ParameterIsAnIdentifierIn1993) {
  // "parameter" is reserved from 2008 on; in 1993 it names a type mark here.
  auto p = parse_with("function parameter return parameter;", parse_subprogram, VhdlStandard::VHDL1993);
  ASSERT_TRUE(p.ok()) << p.error().message;
  // The first occurrence is the function's own name and the second its return type, so a parser
  // that took either for the start of a parameter list would fail here.
  EXPECT_EQ(outline(p.value()), "function parameter return parameter");
}

}  // namespace
}  // namespace zevrik

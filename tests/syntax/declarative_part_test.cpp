/// @file declarative_part_test.cpp
/// @brief Declarative parts: the dispatch, which errors are pushed and which end the part,
/// the edition's list of expected declarations, the end of the file after a pushed error,
/// file declarations, spans, and hostile nesting.
#include "syntax/declarative_part.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/large_stack.h"
#include "syntax/interface_declaration.h"
#include "syntax/nesting.h"
#include "syntax/outline.h"

namespace zevrik {
namespace {

using test_helpers::all_diagnostics;
using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::outline;
using test_helpers::parse_with;
using test_helpers::span_text;

// Compared word for word, so the order of the quoted names and the closing "or" count. The 17
// names are those the message offers, not everything that opens a declaration: "disconnect" and
// "group" are missing here yet parse as declarations in the dispatch cases.
constexpr const char* kExpected17 =
    "Expected 'type', 'subtype', 'component', 'impure', 'pure', 'function', 'procedure', 'package', 'for', 'file', "
    "'shared', 'constant', 'signal', 'variable', 'attribute', 'use' or 'alias'";
// The 2019 text is the same list with 'view' at the end, which moves the "or" along. Which
// constant applies depends on the edition given to part(), not on the input.
constexpr const char* kExpected18 =
    "Expected 'type', 'subtype', 'component', 'impure', 'pure', 'function', 'procedure', 'package', 'for', 'file', "
    "'shared', 'constant', 'signal', 'variable', 'attribute', 'use', 'alias' or 'view'";

// Errors reach a test by two routes: those the parser pushed lie in the result's diagnostics,
// while an error that ended the part is its error() and makes ok() false. Tests that care about
// recovery have to look at both.
auto part(std::string_view code, VhdlStandard standard = VhdlStandard::VHDL2008) {
  return parse_with(code, parse_declarative_part, standard);
}

// The outline is a normalised print, not an echo of the source: "pure function h" comes back as
// "function h", and a generic "n : integer" as "constant n : integer".
struct PartCase {
  std::string_view code;
  std::string_view outline;  // of the declarations returned
  // The token that ends a part is left for the caller, so "begin" or "end" is still under the
  // cursor. An empty text means the part stopped at the end of the file.
  std::string_view cursor;   // where the part stopped
};

// These rows must parse without a single diagnostic. Empty input belongs here: a file that ends
// where a declaration could start closes the part successfully, unlike one that ends while the
// parser is skipping junk.
TEST(DeclarativePart, DispatchesEveryDeclarationAndStopsAtBeginOrEnd) {
  // One statement can give several entries: "attribute a of x, y : signal is 1" is returned as one
  // specification for x and another for y. Nested packages must consume their own "end package",
  // or the outer part would stop too early and the cursor column would show it.
  const PartCase cases[] = {
      {"begin", "[]", "begin"},
      {"end", "[]", "end"},
      {"", "[]", ""},
      {"signal a, b : bit; constant c : integer := 0; variable v : t; shared variable sv : pt; end",
       "[signal a, b : bit; constant c : integer := 0; variable v : t; shared variable sv : pt]", "end"},
      {"file f : text; file g : text is \"out.txt\"; file h : text open write_mode is \"x\"; begin",
       "[file f : text; file g : text is \"out.txt\"; file h : text open write_mode is \"x\"]", "begin"},
      {"type t; subtype s is integer range 0 to 7; begin", "[type t; subtype s is integer range 0 to 7]", "begin"},
      {"component c end component; begin", "[component c end component]", "begin"},
      {"function f return t; procedure p; impure function g return t; pure function h return t; begin",
       "[function f return t; procedure p; impure function g return t; function h return t]", "begin"},
      {"package p is new work.q; use ieee.std_logic_1164.all, work.p.all; begin",
       "[package p is new work.q; use ieee.std_logic_1164.all, work.p.all]", "begin"},
      {"alias x : bit is y(0); attribute a : string; attribute a of x, y : signal is 1; begin",
       "[alias x : bit is y(0); attribute a : string; attribute a of x : signal is 1; "
       "attribute a of y : signal is 1]",
       "begin"},
      // Guarded signals with their disconnections; groups.
      {"signal s : resolved_t bit bus; signal r : t register := x; disconnect s : t after 5 ns; "
       "disconnect all : t after 1 ns; begin",
       "[signal s : resolved_t bit bus; signal r : t register := x; disconnect s : t after 5 ns; "
       "disconnect all : t after 1 ns]",
       "begin"},
      {"group pair is (signal, signal); group g : pair (a, b); attribute at of g : group is 1; begin",
       "[group pair is (signal, signal); group g : pair (a, b); attribute at of g : group is 1]", "begin"},
      // Packages inside a declarative part: declaration, body and instance told apart.
      {"package pkg1 is generic (n : integer); constant k : integer := n; end package; "
       "package body pkg1 is end package body pkg1; package pi is new pkg1 generic map (n => 1); end",
       "[package pkg1 is generic (constant n : integer) [constant k : integer := n] end package; "
       "package body pkg1 is [] end package body; package pi is new pkg1 generic map (n => 1)]",
       "end"},
      {"package outer is package inner is end package inner; end package; begin",
       "[package outer is [package inner is [] end package] end package]", "begin"},
  };
  for (const PartCase& c : cases) {
    auto p = part(c.code);
    // The message after << is evaluated only when the assertion fails, so error() is read only
    // when there is one. A failure here also ends the test, because value() below needs a
    // successful result.
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(outline(p.value()), c.outline) << c.code;
    EXPECT_EQ(p.cursor_text(), c.cursor) << c.code;
    EXPECT_TRUE(p.diagnostics.empty()) << c.code << "\n" << test_helpers::describe(p.diagnostics);
  }
}

TEST(DeclarativePart, ViewIsADeclarationOnlyIn2019) {
  // The same text goes through both editions, so any difference comes from the edition alone.
  const std::string_view code = "view v of t is a : in; end view; begin";
  auto p2019 = part(code, VhdlStandard::VHDL2019);
  ASSERT_TRUE(p2019.ok()) << p2019.error().message;
  EXPECT_EQ(outline(p2019.value()), "[view v of t is a : in; end view]");

  // Elsewhere "view" is an identifier: nothing starts there, and the skip stops at the end
  // of "end view".
  auto p2008 = part(code, VhdlStandard::VHDL2008);
  // The part still succeeds: the unknown start was pushed, not returned, and the skip found an
  // "end" to stop at. The cursor therefore rests on the "end" of "end view" and never gets to
  // "begin".
  ASSERT_TRUE(p2008.ok());
  EXPECT_EQ(outline(p2008.value()), "[]");
  EXPECT_EQ(p2008.cursor_text(), "end");
  expect_diagnostics(code, p2008.diagnostics, {{kExpected17, "view"}});
}

// Each row fixes both the messages and their route. With ok true, every listed diagnostic was
// pushed; with ok false, the last one is the error that ended the part.
struct RecoveryCase {
  std::string_view code;
  VhdlStandard standard;
  // The optional number picks a later occurrence of the text, counted from zero and matching
  // inside words too. In "file f : text", occurrence 0 of "f" is the start of "file", so the name
  // needs 1. An empty text stands for the end of the file.
  std::vector<ExpectedDiagnostic> diagnostics;  // pushed, then the returned error if any
  bool ok;
  std::string_view outline;  // of the declarations returned
};

// Which route an error takes depends on the kind of declaration it occurs in. A bad object, file,
// alias, attribute, use, group or disconnection costs only itself; a bad type, subtype, component,
// subprogram, package or configuration specification costs the whole part, including the good
// declarations before it.
TEST(DeclarativePart, RecoveryPushesSomeErrorsAndEndsThePartForOthers) {
  // Two rows end in "Unexpected EOF" with opposite results. In "signal a : bit; constant" the
  // declaration itself fails, so the EOF met while skipping is pushed as well and the signal is
  // kept. In "signal a : bit; foo" no declaration was begun, so the same EOF is returned and the
  // part fails.
  const RecoveryCase cases[] = {
      // A token that starts nothing: reported at the token itself, skipped to the next start.
      {"signal a : bit;\nfoo bar; constant c : integer; begin",
       VhdlStandard::VHDL2008,
       {{kExpected17, "foo"}},
       true,
       "[signal a : bit; constant c : integer]"},
      {"foo; begin", VhdlStandard::VHDL2019, {{kExpected18, "foo"}}, true, "[]"},
      // The object survives its missing ";"; the keyword after it starts nothing.
      {"constant s : bit register; constant c : integer; begin",
       VhdlStandard::VHDL2008,
       {{"Expected ';'", "register"}, {kExpected17, "register"}},
       true,
       "[constant s : bit; constant c : integer]"},
      // Pushed and resumed: object, file, attribute, use, alias.
      {"constant : integer; signal s : bit; begin",
       VhdlStandard::VHDL2008,
       {{"Expected '{identifier}'", ":"}},
       true,
       "[signal s : bit]"},
      {"shared signal s : bit; begin",
       VhdlStandard::VHDL2008,
       {{"Expected 'variable'", "signal"}},
       true,
       "[signal s : bit]"},
      {"file f : text open read_mode; signal s : bit; begin",
       VhdlStandard::VHDL2008,
       {{"file_declaration must have a file name specified if the file open expression is specified as well", "f", 1}},
       true,
       "[signal s : bit]"},
      {"attribute a of x : grp is 1; alias is y; use; signal s : bit; end",
       VhdlStandard::VHDL2008,
       {{"Expected 'entity', 'architecture', 'configuration', 'procedure', 'function', 'package', 'type', "
         "'subtype', 'constant', 'signal', 'variable', 'component', 'label', 'literal', 'units', 'file' or 'group'",
         "grp"},
        {"Expected '{identifier}', '{string}' or '{character}'", "is", 1},
        {"Expected '{identifier}', '{character}', '{string}' or 'all'", ";", 2}},
       true,
       "[signal s : bit]"},
      // A pushed error as the last thing in the file: then "Unexpected EOF", and the part stands.
      {"signal a : bit; constant",
       VhdlStandard::VHDL2008,
       {{"Unexpected EOF", ""}, {"Unexpected EOF", ""}},
       true,
       "[signal a : bit]"},
      // Errors in these end the part with that error; nothing is pushed.
      {"signal a : bit; type t is foo; signal b : bit; begin",
       VhdlStandard::VHDL2008,
       {{"Expected 'range', 'access', 'protected', 'file', 'array', 'record' or '('", "foo"}},
       false,
       ""},
      {"subtype s is ; begin",
       VhdlStandard::VHDL2008,
       {{"Expected '{identifier}', '{string}' or '{character}'", ";"}},
       false,
       ""},
      {"component c; begin", VhdlStandard::VHDL2008, {{"Expected 'end'", ";"}}, false, ""},
      {"function f; begin", VhdlStandard::VHDL2008, {{"Expected 'return'", ";"}}, false, ""},
      {"package p is constant c : integer; end package q; type t is foo; begin",
       VhdlStandard::VHDL2008,
       {{"End identifier mismatch, expected p", "q"},
        {"Expected 'range', 'access', 'protected', 'file', 'array', 'record' or '('", "foo"}},
       false,
       ""},
      {"package p is new; begin",
       VhdlStandard::VHDL2008,
       {{"Expected '{identifier}', '{string}' or '{character}'", ";"}},
       false,
       ""},
      // Groups and disconnections are pushed and resumed.
      {"group g : (a); disconnect : t after 1 ns; signal s : bit; begin",
       VhdlStandard::VHDL2008,
       {{"Expected '{identifier}', '{string}' or '{character}'", "("},
        {"Expected '{identifier}', '{character}', '{string}' or 'all'", ":", 1}},
       true,
       "[signal s : bit]"},
      {"for u1 use entity work.e; begin",
       VhdlStandard::VHDL2008,
       {{"Expected component specification", "u1"}},
       false,
       ""},
      // Trailing junk with no begin or end before the end of the file fails the part.
      {"signal a : bit; foo", VhdlStandard::VHDL2008, {{kExpected17, "foo"}, {"Unexpected EOF", ""}}, false, ""},
  };
  for (const RecoveryCase& c : cases) {
    auto p = part(c.code, c.standard);
    // The diagnostics are compared before the fatal check on ok(), so a row with the wrong outcome
    // still shows which messages it gave.
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    ASSERT_EQ(p.ok(), c.ok) << c.code;
    // A failed part has no declarations to print, which is why the failing rows leave their
    // outline empty and it is not compared.
    if (c.ok) {
      EXPECT_EQ(outline(p.value()), c.outline) << c.code;
    }
  }
}

TEST(DeclarativePart, EntriesSpanFromTheFirstKeywordToTheSemicolonOrTheLastToken) {
  // The line break stands where the signal's ";" is missing, so a span that ran on to the next
  // token would take in "constant". The last statement names two items, which brings the count to
  // five entries.
  auto p = part("shared variable v : t; signal s : bit\nconstant c : t := 1; attribute a of x, y : label is 0; begin");
  ASSERT_TRUE(p.ok());
  const DeclarativePart& d = p.value();
  // Fatal, because the lines below index up to d[4].
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(span_text(p, d[0].span), "shared variable v : t;");
  EXPECT_EQ(span_text(p, d[1].span), "signal s : bit");  // ";" missing: ends at the last token
  EXPECT_EQ(span_text(p, d[2].span), "constant c : t := 1;");
  // Both items of one specification share its span.
  EXPECT_EQ(span_text(p, d[3].span), "attribute a of x, y : label is 0;");
  EXPECT_EQ(d[4].span, d[3].span);
}

TEST(DeclarativePart, SkipToDeclarationStartStopsAtTheRecoverySetOrFailsAtTheEnd) {
  // The skip returns an empty optional when it found a place to resume and the error when it did
  // not. The lambda turns that into the result type parse_with expects, with true as a mere
  // placeholder.
  auto found = parse_with("a b ( ) begin", [](ParsingContext& ctx) -> ParseResult<bool> {
    if (auto eof = skip_to_declaration_start(ctx.stream)) return make_err(std::move(*eof));
    return true;
  });
  ASSERT_TRUE(found.ok());
  // The token found is not consumed, so the declaration loop can look at it again and decide
  // between a new declaration and the end of the part.
  EXPECT_EQ(found.cursor_text(), "begin");

  // Names and parentheses are not in the recovery set, so the skip runs through all four tokens
  // and must report the end of the file instead of looping there.
  auto missing = parse_with("a b ( )", [](ParsingContext& ctx) -> ParseResult<bool> {
    if (auto eof = skip_to_declaration_start(ctx.stream)) return make_err(std::move(*eof));
    return true;
  });
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "Unexpected EOF");
}

/// Reads every package and package body of a file with the declarative-part parser (the
/// design-unit loop is another module's: the unit heads are stepped over here).
std::vector<Diagnostic> parse_packages(std::string_view path, std::size_t& units) {
  auto source = Source::from_latin1_file(path);
  // A fatal assertion cannot be used in a function that returns a value, hence the soft check
  // followed by a return. For an unreadable file units stays 0, so the caller's count check fails
  // too.
  EXPECT_TRUE(source.ok()) << path;
  if (!source.ok()) return {};
  DiagnosticList diagnostics;
  VhdlParser parser(VhdlStandard::VHDL2008);
  // Pushed and returned errors end up in the same list. Each return inside the lambda leaves the
  // whole file at the first error that could not be recovered, since the cursor is then at no
  // known place.
  parser.with_parsing_context(*source, diagnostics, [&](ParsingContext& ctx) {
    TokenStream& stream = ctx.stream;
    while (!stream.at_end()) {
      // The test is made at every token, so the "package" of a closing "end package p;" gets in
      // here as well. It is sorted out below: after the name comes ";" and not "is", and the loop
      // goes on.
      if (!stream.skip_if_kind(Kind::Package)) {
        stream.skip();
        continue;
      }
      stream.skip_if_kind(Kind::Body);
      // After a bare "end package;" this steps over the ";" instead of a name. That is harmless,
      // because the check for "is" consumes nothing when it does not match, so a following
      // "package" is still seen.
      stream.skip();  // the name
      if (!stream.skip_if_kind(Kind::Is)) continue;
      // The generic clause comes before the declarations and is not part of them, so it has to be
      // read first. A package without one must succeed here too.
      auto generics = parse_generic_clause(ctx);
      if (!generics) return diagnostics.push(std::move(generics).error());
      auto declarations = parse_declarative_part(ctx);
      if (!declarations) return diagnostics.push(std::move(declarations).error());
      // A part may also stop at "begin" or at the end of the file, and neither closes a package.
      // Only a unit that got to its "end" is counted; the "end" itself is left to the loop.
      if (!stream.next_kind_is(Kind::End)) return diagnostics.push(stream.eof_error());
      ++units;
    }
  });
  return diagnostics.take();
}

TEST(DeclarativePart, ReadsTheIeeePackagesWithoutADiagnostic) {
  const char* const files[] = {
      "/usr/lib/ghdl/src/ieee2008/std_logic_1164.vhdl",    "/usr/lib/ghdl/src/ieee2008/std_logic_1164-body.vhdl",
      "/usr/lib/ghdl/src/ieee2008/numeric_std.vhdl",       "/usr/lib/ghdl/src/ieee2008/numeric_std-body.vhdl",
      "/usr/lib/ghdl/src/ieee2008/fixed_generic_pkg.vhdl", "/usr/lib/ghdl/src/ieee2008/fixed_generic_pkg-body.vhdl",
      "/usr/lib/ghdl/src/ieee2008/float_generic_pkg.vhdl", "/usr/lib/ghdl/src/ieee2008/float_generic_pkg-body.vhdl",
      "/usr/lib/ghdl/src/ieee2008/math_real-body.vhdl",    "/usr/lib/ghdl/src/ieee2008/math_complex-body.vhdl",
      "/usr/lib/ghdl/src/ieee2008/std_logic_textio.vhdl",  "/usr/lib/ghdl/src/std/env-body.vhdl",
  };
  for (const char* file : files) {
    std::size_t units = 0;
    const std::vector<Diagnostic> diagnostics = parse_packages(file, units);
    EXPECT_TRUE(diagnostics.empty()) << file << "\n" << test_helpers::describe(diagnostics);
    // Without this, a file in which no package head was recognised would pass with an empty list
    // of diagnostics.
    EXPECT_GE(units, 1u) << file;
  }
}

std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(DeclarativePart, HostileNestingOfBodiesIsASyntaxError) {
  // The first input closes all of its 10,000 bodies, so depth is the only thing wrong with it. The
  // other two never close and go down by other routes: protected bodies inside each other, and
  // generic lists whose subprograms have generic lists of their own.
  const std::string inputs[] = {
      repeated("procedure p is ", 10'000) + "begin" + repeated(" end;", 10'000),
      repeated("type t is protected body ", 10'000),
      repeated("function f generic (", 10'000),
  };
  for (const std::string& code : inputs) {
    // The parser recurses once or more per level until the limit stops it, and the large stack
    // gives that recursion room.
    run_with_large_stack([&] {
      auto p = part(code);
      // Depending on where the limit is hit, the error is either returned by the part or pushed by
      // a recovery further out. Either is accepted, as long as it is reported.
      bool reported = !p.ok() && p.error().message == "Maximum nesting depth exceeded";
      for (const Diagnostic& d : p.diagnostics) reported = reported || d.message == "Maximum nesting depth exceeded";
      EXPECT_TRUE(reported) << code.substr(0, 40);
    });
    // Every level entered must be given back while the error unwinds. A count left above zero
    // would take levels away from the next parse.
    EXPECT_EQ(NestingGuard::depth(), 0u);
  }
}

}  // namespace
}  // namespace zevrik

/// @file interface_declaration_test.cpp
/// @brief Interface lists per edition (class defaults, mode and class checks, the trailing
/// ";", recovery, empty lists), generic and port clause order, and component declarations.
#include "syntax/interface_declaration.h"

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
using test_helpers::outline;
using test_helpers::parse_with;
using test_helpers::span_text;

const auto v93 = VhdlStandard::VHDL1993;
const auto v08 = VhdlStandard::VHDL2008;
const auto v19 = VhdlStandard::VHDL2019;

// The two literals join into one message, so the space at the end of the first is part of the
// expected text. Both cases that put "begin" where an element should start use it.
constexpr const char* kExpectedElement =
    "Expected 'signal', 'constant', 'variable', '{identifier}', 'file', 'type', 'function', 'procedure', 'impure', "
    "'pure' or 'package'";

// The parser needs a list kind besides the context, while parse_with passes only the context. The
// closure captures the kind by value because the parameter is gone by the time the closure is
// called.
auto list_of(InterfaceListKind kind) {
  return [kind](ParsingContext& ctx) { return parse_interface_list(ctx, kind); };
}

struct ListCase {
  std::string_view code;
  InterfaceListKind kind;
  VhdlStandard standard;
  // The outline writes the object class even where the source leaves it out, which is how the
  // defaults are checked. Elements that failed are missing from it.
  std::string_view outline;
  // These are the pushed diagnostics, in order. The list parse itself succeeds in each case of
  // this table.
  std::vector<ExpectedDiagnostic> diagnostics;
};

TEST(InterfaceList, ElementsClassesAndRecovery) {
  const auto port = InterfaceListKind::Port;
  const auto generic = InterfaceListKind::Generic;
  const auto parameter = InterfaceListKind::Parameter;
  // Recovery can drop an element without reporting a second error. In "(signal s : bit constant c
  // : integer)" as a generic list, the signal element fails on its class and the scan stops at
  // "constant", a class that generics allow. The list then holds c alone, with one diagnostic and
  // none for the missing ";".
  const ListCase cases[] = {
      // Class defaults: signal in ports, constant in generics; in parameters by the mode.
      {"(a : in bit; b, c : out bit_vector(1 downto 0) := \"00\"; d : inout bit bus)",
       port,
       v08,
       "(signal a : in bit; signal b, c : out bit_vector(1 downto 0) := \"00\"; signal d : inout bit bus)",
       {}},
      {"(g : integer := 4; constant h : in natural)",
       generic,
       v08,
       "(constant g : integer := 4; constant h : in natural)",
       {}},
      {"(x : integer; y : in integer; z : out integer; w : inout t; signal s : in bit; variable v : buffer t)",
       parameter,
       v08,
       "(constant x : integer; constant y : in integer; variable z : out integer; variable w : inout t; "
       "signal s : in bit; variable v : buffer t)",
       {}},
      {"(type t; function f return t is <>; procedure p is work.q; package p is new work.q generic map (<>))",
       generic,
       v08,
       "(type t; function f return t is <>; procedure p is work.q; package p is new work.q generic map (<>))",
       {}},
      {"(package p is new work.q generic map (default); package r is new work.q generic map (n => 1))",
       generic,
       v08,
       "(package p is new work.q generic map (default); package r is new work.q generic map (n => 1))",
       {}},
      {"(file f : text)", parameter, v08, "(file f : text)", {}},
      // Files, types, subprograms and packages are accepted in every kind of list.
      {"(type t; file f : text)", port, v93, "(type t; file f : text)", {}},
      // Mode views (2019), with the class keyword not recorded.
      {"(p : view v of t; q : view (w) of t_array; constant r : view v)",
       port,
       v19,
       "(p : view v of t; q : view (w) of t_array; r : view v)",
       {}},
      // Empty lists.
      {"()", port, v08, "()", {{"Interface list must not be empty", "()"}}},
      // The trailing ";" is accepted only in 2019.
      {"(a : in bit;)", port, v08, "(signal a : in bit)", {{"Last interface element may not end with ';'", ";"}}},
      {"(a : in bit;)", port, v93, "(signal a : in bit)", {{"Last interface element may not end with ';'", ";"}}},
      {"(a : in bit;)", port, v19, "(signal a : in bit)", {}},
      // A missing separator is reported and the next element is read; a "," there is consumed.
      {"(a : in bit := '0' b : out bit)",
       port,
       v08,
       "(signal a : in bit := '0'; signal b : out bit)",
       {{"Expected ';' or ')'", "b", 1}}},
      {"(a : in bit := '0', b : out bit)",
       port,
       v08,
       "(signal a : in bit := '0'; signal b : out bit)",
       {{"Expected ';' or ')'", ","}}},
      // Mode and class checks fail the element; recovery resumes at the next allowed class.
      {"(constant g : out integer)",
       generic,
       v08,
       "()",
       {{"Interface constant declaration may only have mode=in", "out"}}},
      {"(g : out integer)", generic, v08, "()", {{"Interface constant declaration may only have mode=in", "out"}}},
      {"(constant c : in bit; s : out bit)",
       port,
       v08,
       "(signal s : out bit)",
       {{"Port list only allows signal object class", "constant"}}},
      {"(variable v : bit; s : bit)",
       port,
       v08,
       "(signal s : bit)",
       {{"Port list only allows signal object class", "variable"}}},
      {"(signal s : bit constant c : integer)",
       generic,
       v08,
       "(constant c : integer)",
       {{"Generic list only allows constant object class", "signal"}}},
      {"(variable v : bit; g : bit)",
       generic,
       v08,
       "(constant g : bit)",
       {{"Generic list only allows constant object class", "variable"}}},
      {"(constant x : out integer; y : bit)",
       parameter,
       v08,
       "(constant y : bit)",
       {{"Interface constant declaration may only have mode=in", "out"}}},
      {"(file f : text open read_mode)",
       port,
       v08,
       "()",
       {{"interface_file_declaration may not have file open information", "f", 1}}},
      {"(file f : text is \"x\"; s : bit)",
       port,
       v08,
       "(signal s : bit)",
       {{"interface_file_declaration may not have file name", "f", 1}}},
      {"(function f return t is 1)", generic, v08, "()", {{"Expected '{identifier}' or '<>'", "1"}}},
      {"(package p is work.q)", generic, v08, "()", {{"Expected 'new'", "work"}}},
      // A bad first token: the scan runs to the ")" and the list ends there, unreported as empty.
      {"(begin, x : bit)", port, v08, "()", {{kExpectedElement, "begin"}}},
      {"(a : bit; begin; b : bit)", port, v08, "(signal a : bit; signal b : bit)", {{kExpectedElement, "begin"}}},
  };
  for (const ListCase& c : cases) {
    auto p = parse_with(c.code, list_of(c.kind), c.standard);
    // A bad element is reported through the pushed diagnostics and does not fail the list, so
    // success is required even for the cases that expect errors.
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(outline(p.value()), c.outline) << c.code;
    // The list records the kind it was parsed as, including when it is empty.
    EXPECT_EQ(p.value().interface_type, c.kind);
    expect_diagnostics(c.code, p.diagnostics, c.diagnostics);
    // After any recovery the closing ")" must still have been consumed, or whatever parses next
    // would start inside the list.
    EXPECT_TRUE(p.at_end()) << c.code;
  }
}

TEST(InterfaceList, ThePortsWithoutModeHaveNoModeAndTheSignalClass) {
  auto p = parse_with("(a : bit)", list_of(InterfaceListKind::Port));
  ASSERT_TRUE(p.ok());
  // Both at() and std::get throw on a mismatch, so an empty list or another kind of element fails
  // the test instead of reading a wrong object.
  const auto& object = std::get<InterfaceObjectDeclaration>(p.value().items.at(0).value);
  // The mode indication is either this simple form or something else, such as the 2019 views
  // above. A null pointer means it is not the simple form, so it is asserted before use.
  const SimpleModeIndication* simple = object.mode.as_simple();
  ASSERT_NE(simple, nullptr);
  // The missing mode is kept as missing and not replaced by "in", whereas the missing class is
  // filled in as signal. That is why the outlines above print "signal s : bit" without a mode.
  EXPECT_FALSE(simple->mode.has_value());
  EXPECT_EQ(simple->class_, ObjectClass::Signal);
  EXPECT_EQ(object.list_type, InterfaceListKind::Port);
  EXPECT_EQ(span_text(p, p.value().span), "(a : bit)");
  // The element's span leaves out the parentheses, which belong to the span of the list.
  EXPECT_EQ(span_text(p, object.span), "a : bit");
}

TEST(InterfaceList, Failures) {
  // In contrast to the table above, these inputs make the list parser itself fail: the opening "("
  // is missing or the input ends before the ")".
  struct FailureCase {
    std::string_view code;
    std::vector<ExpectedDiagnostic> diagnostics;  // pushed, then returned
  };
  const FailureCase cases[] = {
      {"a : bit)", {{"Expected '('", "a"}}},
      {"", {{"Unexpected EOF, when expecting '('", ""}}},
      // The end of the input after a complete element: pushed once, returned once.
      {"(a : bit", {{"Unexpected EOF", ""}, {"Unexpected EOF", ""}}},
      {"(a : bit; b : bit", {{"Unexpected EOF", ""}, {"Unexpected EOF", ""}}},
      // The element's own error, then the scan's, pushed and returned.
      {"(constant c : bit; d",
       {{"Port list only allows signal object class", "constant"},
        {"Unexpected EOF, when expecting ':'", ""},
        {"Unexpected EOF", ""},
        {"Unexpected EOF", ""}}},
      {"(", {{"Unexpected EOF", ""}}},
  };
  for (const FailureCase& c : cases) {
    auto p = parse_with(c.code, list_of(InterfaceListKind::Port));
    EXPECT_FALSE(p.ok()) << c.code;
    // The pushed diagnostics come first and the returned error last. For "(a : bit" the same
    // message appears twice because it is reported both ways, so removing one of the two reports
    // changes the expected count.
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
  }
}

/// The generic clause and the port clause as the entity header reads them.
struct Header {
  // An empty optional means that the clause was not written. A clause with an empty list, as in
  // "port ()", is still present.
  std::optional<InterfaceList> generics;
  std::optional<InterfaceList> ports;
};

ParseResult<Header> header(ParsingContext& ctx) {
  // The generic clause has to be tried first. For "port (a : bit); generic (g : integer);" this
  // call finds no generic clause and returns an empty optional. The second call then reads the
  // ports and reports the late generic clause.
  auto generics = parse_generic_clause(ctx);
  if (!generics) return make_err(std::move(generics).error());
  // This call returns the ports only. A generic clause it meets is parsed and reported as late or
  // duplicate, and its contents do not reach the result.
  auto ports = parse_generic_and_port_clauses(ctx);
  if (!ports) return make_err(std::move(ports).error());
  return Header{std::move(generics).value(), std::move(ports).value()};
}

TEST(InterfaceClauses, OrderAndDuplicates) {
  struct ClauseCase {
    std::string_view code;
    // The "-" keeps a missing clause apart from an empty one, whose outline is "()".
    std::string_view generics;  // "-" for none
    std::string_view ports;
    std::vector<ExpectedDiagnostic> diagnostics;
  };
  // The first clause wins. In "port (a : bit); port (b : bit);" the result holds a, and the second
  // clause is parsed to its end so that reading can go on after it.
  const ClauseCase cases[] = {
      {"generic (g : integer); port (a : bit); end", "(constant g : integer)", "(signal a : bit)", {}},
      {"end", "-", "-", {}},
      {"port (a : bit); generic (g : integer); end",
       "-",
       "(signal a : bit)",
       {{"Generic clause must come before port clause", "generic"}}},
      {"generic (g : integer); generic (h : integer); end",
       "(constant g : integer)",
       "-",
       {{"Duplicate generic clause", "generic", 1}}},
      {"port (a : bit); port (b : bit); end", "-", "(signal a : bit)", {{"Duplicate port clause", "port", 1}}},
      // The missing ";" comes before the clause's own diagnostic.
      {"port (a : bit) port (b : bit) end",
       "-",
       "(signal a : bit)",
       {{"Expected ';'", "port", 1}, {"Expected ';'", "end"}, {"Duplicate port clause", "port", 1}}},
      {"port () ; end", "-", "()", {{"Interface list must not be empty", "()"}}},
  };
  for (const ClauseCase& c : cases) {
    auto p = parse_with(c.code, header);
    // Misplaced and repeated clauses are pushed and do not fail the header.
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    // The optional is dereferenced only when it holds a list; otherwise the "-" of the table is
    // compared.
    EXPECT_EQ(p.value().generics ? outline(*p.value().generics) : "-", c.generics) << c.code;
    EXPECT_EQ(p.value().ports ? outline(*p.value().ports) : "-", c.ports) << c.code;
    expect_diagnostics(c.code, p.diagnostics, c.diagnostics);
    // The clause loop stops at "end" and leaves it for the caller, after errors as well as after
    // clean input.
    EXPECT_EQ(p.cursor_text(), "end") << c.code;
  }
}

TEST(InterfaceClauses, ClauseSpansRunFromTheKeywordToTheSemicolon) {
  // The second clause lacks its ";", which is pushed and not returned, so the parse is still a
  // success. Its span then ends at the ")" instead of a semicolon.
  auto p = parse_with("generic (g : integer); port (a : bit)\nend", header);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(span_text(p, p.value().generics->span), "generic (g : integer);");
  EXPECT_EQ(span_text(p, p.value().ports->span), "port (a : bit)");
  EXPECT_EQ(p.value().generics->interface_type, InterfaceListKind::Generic);
}

TEST(InterfaceClauses, TheEndOfTheInputFailsTheClauseLoops) {
  // The generic clause is complete, but the second call needs a token to decide whether another
  // clause follows. The input "end" alone succeeds in the table above because it supplies such a
  // token.
  auto p = parse_with("generic (g : integer);", header);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().message, "Unexpected EOF");
}

struct ComponentCase {
  std::string_view code;
  VhdlStandard standard;
  std::string_view outline;  // "" when the declaration fails
  std::vector<ExpectedDiagnostic> diagnostics;
  // Expected to be true when an end name was written and matches. A mismatching name is reported
  // and leaves the position unset, so those cases keep the default.
  bool end_ident = false;
};

TEST(ComponentDeclaration, FormsPerEdition) {
  // Leaving out "component" after "end" is accepted for 2019 and fails for 1993 and 2008. In the
  // mismatch cases the name d has occurrence 1, because occurrence 0 is the last letter of "end".
  const ComponentCase cases[] = {
      {"component c is generic (n : natural); port (a : in bit); end component c;",
       v08,
       "component c generic (constant n : natural) port (signal a : in bit) end component",
       {},
       true},
      {"component c end component;", v93, "component c end component", {}},
      {"component c is end component d;",
       v08,
       "component c end component",
       {{"End identifier mismatch, expected c", "d", 1}}},
      {"component c end;", v19, "component c end component", {}},
      {"component c end c;", v19, "component c end component", {}, true},
      {"component c end;", v08, "", {{"Expected 'component'", ";"}}},
      {"component c end;", v93, "", {{"Expected 'component'", ";"}}},
      {"component c port (a : bit); begin", v08, "", {{"Expected 'end'", "begin"}}},
      {"component is end component;", v08, "", {{"Expected '{identifier}'", "is"}}},
      // The missing ";" is reported before the end name.
      {"component c end component d\nbegin",
       v08,
       "component c end component",
       {{"Expected ';'", "d", 1, true}, {"End identifier mismatch, expected c", "d", 1}}},
  };
  for (const ComponentCase& c : cases) {
    auto p = parse_with(c.code, parse_component_declaration, c.standard);
    // The diagnostics are compared before the outcome is looked at, so this covers the failing
    // cases too, where the returned error is part of the list.
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    // An empty outline marks a case that has to fail. The loop moves on here because a failed
    // parse has no value to outline.
    if (c.outline.empty()) {
      EXPECT_FALSE(p.ok()) << c.code;
      continue;
    }
    ASSERT_TRUE(p.ok()) << c.code;
    EXPECT_EQ(DeclarationOutliner{}(p.value()), c.outline) << c.code;
    // The position is checked for presence only, so "end c" and "end component c" both count as
    // having an end name.
    EXPECT_EQ(p.value().end_ident_pos.has_value(), c.end_ident) << c.code;
  }
}

}  // namespace
}  // namespace zevrik

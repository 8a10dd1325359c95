/// @file type_declaration_test.cpp
/// @brief Type and subtype declarations: every definition, physical units, the record and
/// protected end forms with their end names, and the errors of each definition.
#include "syntax/type_declaration.h"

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
using test_helpers::parse_with;
using test_helpers::span_text;

// The returned object carries more than the declaration: the pushed diagnostics, the returned
// error and the place of the cursor, which the tests below read separately.
auto type_declaration(std::string_view code, VhdlStandard standard = VhdlStandard::VHDL2008) {
  return parse_with(code, parse_type_declaration, standard);
}

// The outline is a normalised print of the tree, so it shows what the parser stored and not how
// the text was spelled.
struct TypeCase {
  std::string_view code;
  std::string_view outline;
  bool end_ident;  // the repeated name was kept
};

TEST(TypeDeclaration, EveryDefinition) {
  // The outline differs from the code in known ways: 0.0 prints as 0, a unit given as "ns = ps"
  // prints as "ns = 1 ps", a parameter without a class gains "constant", and a record closed by a
  // bare "end" prints "end record". A "body" with no declarations or statements shows empty
  // brackets in their place.
  const TypeCase cases[] = {
      {"type t;", "type t", false},
      {"type e is (a, 'b', c);", "type e is (a, 'b', c)", false},
      {"type i is range 0 to 7;", "type i is range 0 to 7", false},
      {"type r is range 0.0 to 1.0;", "type r is range 0 to 1", false},
      {"type d is range x'range;", "type d is range x'range", false},
      {"type a is array (natural range <>, 0 to 3) of bit;", "type a is array (natural range <>, 0 to 3) of bit",
       false},
      {"type a is array (idx) of bit_vector(7 downto 0);", "type a is array (idx) of bit_vector(7 downto 0)", false},
      {"type p is access integer;", "type p is access integer", false},
      {"type f is file of string;", "type f is file of string", false},
      {"subtype s is integer range 0 to 3;", "subtype s is integer range 0 to 3", false},
      {"subtype s is resolved std_ulogic;", "subtype s is resolved std_ulogic", false},
      // The four ways to close a record.
      {"type rec is record a, b : bit; c : integer; end;", "type rec is record a, b : bit; c : integer; end record",
       false},
      {"type rec is record a : bit; end rec;", "type rec is record a : bit; end record", true},
      {"type rec is record a : bit; end record;", "type rec is record a : bit; end record", false},
      {"type rec is record a : bit; end record rec;", "type rec is record a : bit; end record", true},
      {"type rec is record end record;", "type rec is record end record", false},
      {"type t is range 0 to 1000 units fs; ps = 1000 fs; ns = ps; end units t;",
       "type t is range 0 to 1000 units fs; ps = 1000 fs; ns = 1 ps; end units", true},
      {"type t is range 0 to 10 units u; end units;", "type t is range 0 to 10 units u; end units", false},
      {"type pt is protected procedure p; impure function f (x : integer) return bit; end protected pt;",
       "type pt is protected procedure p; impure function f (constant x : integer) return bit; end protected", true},
      {"type pt is protected end protected;", "type pt is protected end protected", false},
      // Use clauses stand among the subprogram declarations, in source order.
      {"type pt is protected use work.p.all; procedure p; use work.q.x, r.y; end protected;",
       "type pt is protected use work.p.all; procedure p; use work.q.x, r.y; end protected", false},
      {"type pt is protected body variable v : integer; procedure p is begin end; end protected body pt;",
       "type pt is protected body [variable v : integer; procedure p is [] begin [] end] end protected body", true},
  };
  for (const TypeCase& c : cases) {
    auto p = type_declaration(c.code);
    // value() is read below, so a failed parse has to stop the test here; the rows after it are
    // then not run.
    ASSERT_TRUE(p.ok()) << c.code << ": " << p.error().message;
    EXPECT_EQ(DeclarationOutliner{}(p.value()), c.outline) << c.code;
    // The outline leaves the end name out: "end rec;" and "end record;" both print "end record".
    // This flag is what tells them apart.
    EXPECT_EQ(p.value().end_ident_pos.has_value(), c.end_ident) << c.code;
    EXPECT_TRUE(p.diagnostics.empty()) << c.code << "\n" << test_helpers::describe(p.diagnostics);
    // Together with the span check below, this proves that the closing semicolon was consumed and
    // belongs to the declaration.
    EXPECT_TRUE(p.at_end()) << c.code;
    // The span runs from the first keyword to the semicolon, so its text must be the whole row,
    // character for character.
    EXPECT_EQ(span_text(p, p.value().span), c.code);
  }
}

TEST(TypeDeclaration, PhysicalUnitsKeepTheirValueAndUnit) {
  auto p = type_declaration("type t is range 0 to 1000 units fs; ps = 1000 fs; ns = ps; end units;");
  ASSERT_TRUE(p.ok());
  // std::get throws if the definition came out as a plain integer type, which starts with the same
  // range.
  const auto& physical = std::get<PhysicalTypeDeclaration>(p.value().def.value);
  // The primary unit fs is stored apart, so three written units give two secondary ones. The check
  // has to come before the indexing below.
  ASSERT_EQ(physical.secondary_units.size(), 2u);
  const SecondaryUnitDeclaration& ps = physical.secondary_units[0];
  const SecondaryUnitDeclaration& ns = physical.secondary_units[1];
  EXPECT_EQ(ps.value.item.value, AbstractLiteral::integer(1000));
  EXPECT_EQ(ps.value.item.unit.item.item.to_string(), "fs");
  // With a literal the span takes in both the number and the unit, in contrast to ns below.
  EXPECT_EQ(span_text(p, ps.value.span), "1000 fs");
  // Without a literal the value is 1 and the span covers the unit name alone.
  EXPECT_EQ(ns.value.item.value, AbstractLiteral::integer(1));
  // The unit is kept as written: ns refers to ps, and nothing is converted to fs.
  EXPECT_EQ(ns.value.item.unit.item.item.to_string(), "ps");
  EXPECT_EQ(span_text(p, ns.value.span), "ps");
  // The place of the "units" keyword is kept as a single token id.
  EXPECT_EQ(span_text(p, TokenSpan::single(physical.units_token)), "units");
}

// A row gives the message and the text it points at. The number that may follow picks the
// occurrence of that text, from zero: in "type t is range 0 to 1 is" the value 1 means the second
// "is". A final true puts the position right after the text, as for a missing semicolon at the end
// of a line.
struct TypeErrorCase {
  std::string_view code;
  VhdlStandard standard;
  std::vector<ExpectedDiagnostic> diagnostics;  // pushed, then the returned error if any
  // Tells whether a declaration came back. It is independent of the diagnostics: a wrong end name
  // is reported and the declaration is still returned.
  bool ok;
};

TEST(TypeDeclaration, ErrorsAndWhatIsOnlyReported) {
  const auto v08 = VhdlStandard::VHDL2008;
  // The order within a row matters. In "ps = fs 2;" the missing semicolon is just reported and
  // parsing goes on, then 2 cannot start another unit and becomes the returned error. A missing
  // semicolon after a range is different: "units" could follow there too, so it is a failed choice
  // and ends the parse, while after "access integer" the declaration is kept.
  const TypeErrorCase cases[] = {
      {"type t range 0 to 1;", v08, {{"Expected 'is' or ';'", "range"}}, false},
      {"type t is 0 to 1;",
       v08,
       {{"Expected 'range', 'access', 'protected', 'file', 'array', 'record' or '('", "0"}},
       false},
      {"type t is range 0 to 1 is", v08, {{"Expected ';' or 'units'", "is", 1}}, false},
      {"type e is ();", v08, {{"Expected '{identifier}' or '{character}'", ")"}}, false},
      {"type e is (a b);", v08, {{"Expected ')' or ','", "b"}}, false},
      {"type a is array (0 to 1 of bit;", v08, {{"Expected ')' or ','", "of"}}, false},
      {"type a is array (0 to 1) bit;", v08, {{"Expected 'of'", "bit"}}, false},
      {"type f is file string;", v08, {{"Expected 'of'", "string"}}, false},
      {"type pt is protected variable v : t; end protected;",
       v08,
       {{"Expected 'pure', 'impure', 'function', 'procedure', 'attribute', 'use' or 'end'", "variable"}},
       false},
      // private is a word of 2019 only; an attribute is declared outside the type.
      {"type pt is protected private variable v : t; end protected;",
       v08,
       {{"Expected 'pure', 'impure', 'function', 'procedure', 'attribute', 'use' or 'end'", "private"}},
       false},
      {"type pt is protected private signal s : t; end protected;",
       VhdlStandard::VHDL2019,
       {{"Expected 'variable'", "signal"}},
       false},
      {"type pt is protected attribute a : t; end protected;",
       v08,
       {{"Expected attribute specification", "attribute a : t;"}},
       false},
      {"type pt is protected body begin end protected body;", v08, {{"Expected 'end'", "begin"}}, false},
      {"type pt is protected body end protected;", v08, {{"Expected 'body'", ";"}}, false},
      {"type t is range 0 to 1 units fs; 10 ps; end units;", v08, {{"Expected 'end' or '{identifier}'", "10"}}, false},
      {"type t is range 0 to 1 units fs; ps = fs 2; end units;",
       v08,
       {{"Expected ';'", "2"}, {"Expected 'end' or '{identifier}'", "2"}},
       false},
      {"type t is range 0 to 1 units fs; ps = ; end units;",
       v08,
       {{"Expected '{abstract_literal}' or '{identifier}'", ";", 1}},
       false},
      {"type t is range 0 to 1 units fs; ps = 10; end units;", v08, {{"Expected '{identifier}'", ";", 1}}, false},
      {"type rec is record a : bit", v08, {{"Unexpected EOF, when expecting ';'", ""}, {"Unexpected EOF", ""}}, false},
      {"type t is", v08, {{"Unexpected EOF", ""}}, false},
      // In 1993 "protected" is an identifier.
      {"type t is protected end protected;",
       VhdlStandard::VHDL1993,
       {{"Expected 'range', 'access', 'protected', 'file', 'array', 'record' or '('", "protected"}},
       false},
      // Only reported: a wrong end name and a missing ";".
      {"type rec is record a : bit; end record other;",
       v08,
       {{"End identifier mismatch, expected rec", "other"}},
       true},
      {"type t is range 0 to 9 units u; end units v;", v08, {{"End identifier mismatch, expected t", "v"}}, true},
      {"type pt is protected body end protected body q;", v08, {{"End identifier mismatch, expected pt", "q"}}, true},
      {"type i is range 0 to 7\nsignal", v08, {{"Expected ';' or 'units'", "7", 0, true}}, false},
      {"type p is access integer\nsignal", v08, {{"Expected ';'", "integer", 0, true}}, true},
      {"type rec is record a : bit_vector(0 to 1)\nb : bit; end record;", v08, {{"Expected ';'", ")", 0, true}}, true},
  };
  for (const TypeErrorCase& c : cases) {
    auto p = type_declaration(c.code, c.standard);
    // The pushed diagnostics and the returned error are compared as one list, so an additional or
    // repeated error fails the row as well.
    expect_diagnostics(c.code, all_diagnostics(p), c.diagnostics);
    // The joined list does not show whether its last entry was pushed or returned, so success is
    // checked on its own.
    EXPECT_EQ(p.ok(), c.ok) << c.code;
  }
}

// The error table checks the message for this text; here the point is what the returned tree looks
// like.
TEST(TypeDeclaration, WrongEndNameKeepsTheDeclarationWithoutEndIdent) {
  auto p = type_declaration("type rec is record a : bit; end record other;");
  ASSERT_TRUE(p.ok());
  // A name that does not match is dropped, so no later user of the tree can take its position for
  // a mention of rec.
  EXPECT_FALSE(p.value().end_ident_pos.has_value());
  // Apart from the lost end name the tree equals that of the correct text: the record and its
  // element survive.
  EXPECT_EQ(DeclarationOutliner{}(p.value()), "type rec is record a : bit; end record");
}

// The semicolon is reported as missing but the declaration is returned, so its span needs an end
// other than the semicolon.
TEST(TypeDeclaration, MissingSemicolonEndsTheSpanAtTheLastToken) {
  auto p = type_declaration("type p is access integer\nsignal");
  ASSERT_TRUE(p.ok());
  // The span must not reach into the next line: it stops after "integer", although the parser had
  // already looked at "signal".
  EXPECT_EQ(span_text(p, p.value().span), "type p is access integer");
  // The cursor stays on "signal", so a caller can go on with the next declaration.
  EXPECT_EQ(p.cursor_text(), "signal");
}

}  // namespace
}  // namespace zevrik

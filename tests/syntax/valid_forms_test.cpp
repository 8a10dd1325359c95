/// @file valid_forms_test.cpp
/// @brief Forms of VHDL-2008 and -2019 that once were syntax errors: each parses without a
/// diagnostic, keeps its own node, and formats to a text that parses to the same tokens; and
/// the malformed neighbours of each still give one clear error.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "formatting/format_helpers.h"
#include "syntax/concurrent_outline.h"
#include "syntax/parser.h"

namespace zevrik {
namespace {

using test_helpers::describe;
using test_helpers::outline;

// ---------------------------------------------------------------------------------------
// Reaching into a parsed file

const AnyDesignUnit& unit_at(const DesignFile& file, std::size_t index) { return file.design_units.at(index).second; }

// Handles a package, a package body and an architecture. For another kind of unit std::get throws,
// which makes the running test fail. The reference points into `file` and is valid while that
// lives.
const DeclarativePart& declarations_of(const DesignFile& file, std::size_t index) {
  const AnyDesignUnit& unit = unit_at(file, index);
  // Among the primary units just packages are expected here; entities and configurations are not
  // looked into.
  if (const AnyPrimaryUnit* primary = unit.as_primary()) {
    return std::get<PackageDeclaration>(primary->value).declarations;
  }
  const AnySecondaryUnit& secondary = *unit.as_secondary();
  if (const auto* body = std::get_if<PackageBody>(&secondary.value)) return body->declarations;
  // Reached for secondary units other than a package body, so an architecture is the one kind left
  // that passes.
  return std::get<ArchitectureBody>(secondary.value).declarations;
}

// The unit at `index` has to be an architecture, because packages have no concurrent statements.
const ConcurrentStatements& statements_of(const DesignFile& file, std::size_t index) {
  return std::get<ArchitectureBody>(unit_at(file, index).as_secondary()->value).statements;
}

// T is the node type the test expects. The reference belongs to `file`, and an index past the end
// throws through at() before the kind is looked at.
template <typename T>
const T& declaration_at(const DesignFile& file, std::size_t unit, std::size_t index) {
  const T* node = get_node_if<T>(&declarations_of(file, unit).at(index).item.value);
  // An exception turns a declaration of the wrong kind into a plain test failure, where using the
  // null pointer would take down the whole program.
  if (node == nullptr) throw std::runtime_error("declaration of another kind");
  return *node;
}

// Goes through two levels: the declaration must be a type declaration and its definition a
// protected type, not a protected body.
const ProtectedTypeDeclaration& protected_type_at(const DesignFile& file, std::size_t unit, std::size_t index) {
  return std::get<ProtectedTypeDeclaration>(declaration_at<TypeDeclaration>(file, unit, index).def.value);
}

/// The initial value of the object declared at `index` in unit `unit`.
const Expression& initial_value(const DesignFile& file, std::size_t unit, std::size_t index) {
  // The object must have been declared with an initial value, since the expression is dereferenced
  // without a test.
  return declaration_at<ObjectDeclaration>(file, unit, index).expression->item;
}

// ---------------------------------------------------------------------------------------
// The forms

struct FormCase {
  // Becomes part of the test's name, so it must be unique in the table and consist of letters,
  // digits and underscores.
  const char* name;
  const char* code;
  VhdlStandard standard;
  /// The outline of the node that holds the form, then a check of its kind where the
  /// outline alone cannot tell.
  std::function<std::string(const DesignFile&)> node;
  // Compared as a whole with the text from `node`, so a change in how the outline prints also
  // needs a change here.
  std::string expected;
  // Left out by rows whose outline already shows the form without doubt; the test then skips this
  // check.
  std::function<bool(const DesignFile&)> kind = nullptr;
};

const auto v08 = VhdlStandard::VHDL2008;
const auto v19 = VhdlStandard::VHDL2019;


// The expected texts are normalised like other outlines: "pure" is not printed and a parameter
// without a class gains "constant". Order can change as well. In protected_type_items the
// attribute specification and the function instance print in brackets after the subprograms and
// use clauses, although the source has them in between. A new row needs source text that is legal
// enough to parse without a diagnostic and a `node` function that reaches the part under test.
std::vector<FormCase> form_cases() {
  return {
      // An operator symbol as the prefix of an expanded name, and as the suffix of one.
      {"operator_symbol_prefix",
       "package body p is\n"
       "  function \"+\"(a, b : t) return t is\n"
       "  begin\n"
       "    \"+\".v := \"+\".a;\n"
       "    return \"+\".v;\n"
       "  end function;\n"
       "end package body;\n",
       v08,
       [](const DesignFile& f) { return outline(declarations_of(f, 0)); },
       "[function \"+\" (constant a, b : t) return t is [] begin [\"+\".v := \"+\".a; return \"+\".v] end]",
       [](const DesignFile& f) {
         // Declaration 0 of the package body is the function; its statement 1 is the return, after
         // the assignment.
         const auto& body = declaration_at<SubprogramBody>(f, 0, 0);
         const auto* ret = get_node_if<ReturnStatement>(&body.statements.at(1).statement.item.value);
         // The returned expression has to be a selected name with v as its suffix, not an operator
         // applied to something.
         const SelectedName* selected = ret->expression->item.as_name()->as_selected();
         const WithRef<Designator>* prefix = selected->prefix.item.as_designator();
         // Printed text alone cannot tell an operator symbol from a string literal, as both are
         // quoted. The prefix must be a designator, and that designator an operator.
         return prefix != nullptr && prefix->item.as_operator() != nullptr;
       }},
      {"operator_symbol_suffix",
       "package q is\n  constant c : integer := work.p.\"and\"(1, 2) + \"+\".x.y;\nend;\n",
       v08,
       [](const DesignFile& f) { return to_vhdl(initial_value(f, 0, 0)); },
       "work.p.\"and\"(1, 2) + \"+\".x.y"},
      // A package header with a generic map: the package is its own instance.
      {"package_header_generic_map",
       "package p is\n  generic (n : integer);\n  generic map (n => 4);\n  constant c : integer := n;\nend package;\n",
       v08,
       [](const DesignFile& f) {
         // The whole package is outlined and not just its declarations, because the generic clause
         // and the generic map stand before the declarative part.
         return test_helpers::DeclarationOutliner{}(std::get<PackageDeclaration>(unit_at(f, 0).as_primary()->value));
       },
       "package p is generic (constant n : integer) generic map (n => 4) [constant c : integer := n] end package"},
      // Incremental binding: maps without an entity aspect.
      {"incremental_binding",
       "configuration c of top is\n"
       "  for a\n"
       "    for u : leaf generic map (w => 8); end for;\n"
       "    for v : leaf port map (a => x, b => y); end for;\n"
       "    for all : leaf generic map (w => 2) port map (x, y); use vunit chk; end for;\n"
       "  end for;\n"
       "end configuration;\n",
       v08,
       [](const DesignFile& f) {
         // Outlines the block configuration alone, so the expected text starts at "for a" and has
         // no configuration header. None of the three bindings in it has a "use entity" part.
         return outline(std::get<ConfigurationDeclaration>(unit_at(f, 0).as_primary()->value).block_config);
       },
       "for a for u : leaf generic map (w => 8); end for; for v : leaf port map (a => x, b => y); end for; "
       "for all : leaf generic map (w => 2) port map (x, y); use vunit chk; end for; end for;"},
      // Matching selected assignments, concurrent and sequential.
      {"matching_selected_concurrent",
       "architecture a of e is\nbegin\n  with s select? o <= '1' when \"1-\", '0' when others;\nend;\n",
       v08,
       [](const DesignFile& f) { return outline(statements_of(f, 0)); },
       "[with s select? o <= '1' when \"1-\", '0' when others]"},
      {"matching_selected_sequential",
       "architecture a of e is\nbegin\n"
       "  process (s) begin\n"
       "    with s select? p <= '1' when \"1-\", '0' when others;\n"
       "    with s select? v := 1 when \"1-\", 0 when others;\n"
       "    with s select? q <= force 1 when \"1-\", 0 when others;\n"
       "    case? s is when \"1-\" => null; when others => null; end case?;\n"
       "  end process;\n"
       "end;\n",
       v08,
       [](const DesignFile& f) { return outline(statements_of(f, 0)); },
       "[process (s) [] begin [with s select? p <= '1' when \"1-\", '0' when others; "
       "with s select? v := 1 when \"1-\", 0 when others; with s select? q <= force 1 when \"1-\", 0 when others; "
       "case ? s is when \"1-\" => [null] when others => [null] end case] end process]"},
      // A tick after a character literal is an attribute of the literal.
      {"attribute_of_character_literal",
       "package p is\n  constant c : integer := p.'1''a'right + '1''a'length;\nend package;\n",
       v08,
       [](const DesignFile& f) { return to_vhdl(initial_value(f, 0, 0)); },
       "p.'1''a'right + '1''a'length",
       [](const DesignFile& f) {
         // In p.'1''a'right the characters 'a' after '1' look like a character literal. They must
         // be read as a tick, the name a and another tick. The checks below walk from the outside
         // in: the sum, then right, then a, then the selected name p.'1'.
         const Expression& value = initial_value(f, 0, 0);
         const BinaryExpression* sum = value.as_binary();
         const AttributeName* right = sum->left->item.as_name()->as_attribute();
         // The prefix of right is itself an attribute name, a, and the prefix of that is the
         // selected name with the literal as its suffix.
         const AttributeName* a = right->name.item.as_attribute();
         return a != nullptr && a->name.item.as_selected() != nullptr;
       }},
      // A slice by a subtype indication; type attributes of indexed names.
      {"slice_by_subtype_indication",
       "architecture a of e is\n"
       "  signal t : s(0)'subtype;\n"
       "  signal u : s(1 to 2)'element;\n"
       "  signal w : r.f(0)'subtype(3 downto 0);\n"
       "begin\n"
       "  v <= s(integer range 0 to 0);\n"
       "end;\n",
       v08,
       [](const DesignFile& f) { return outline(declarations_of(f, 0)) + " " + outline(statements_of(f, 0)); },
       "[signal t : s(0)'subtype; signal u : s(1 to 2)'element; signal w : r.f(0)'subtype(3 downto 0)] "
       "[v <= s(integer range 0 to 0)]",
       [](const DesignFile& f) {
         // The variant holds this statement through a unique_ptr, so the pointer type is what
         // std::get asks for.
         const auto& assignment = *std::get<std::unique_ptr<ConcurrentSignalAssignment>>(
             statements_of(f, 0).at(0).statement.item.value);
         const auto& waveform = *assignment.right_hand_side.as_simple();
         // s(integer range 0 to 0) could be taken for an indexed name or a call. The value of the
         // first waveform element must be a slice.
         const SliceName* slice = waveform.elements()->at(0).value.item.as_name()->as_slice();
         // Declaration 2 is w, the one signal of the three whose type attribute is followed by a
         // constraint.
         const SubtypeIndication& w = declaration_at<ObjectDeclaration>(f, 0, 2).subtype_indication;
         // For w, r.f(0)'subtype must be the type mark and (3 downto 0) its constraint; reading
         // the brackets as part of the name would print the same text.
         return slice != nullptr && slice->range->as_discrete() != nullptr &&
                w.type_mark.item.as_attribute() != nullptr && w.constraint != nullptr;
       }},
      // inertial before an actual.
      {"inertial_actual",
       "architecture a of e is\nbegin\n"
       "  u : entity work.leaf port map (a => inertial x and y, b => z);\n"
       "  w : entity work.leaf port map (inertial not x, open);\n"
       "end;\n",
       v08,
       [](const DesignFile& f) { return outline(statements_of(f, 0)); },
       "[u: entity work.leaf port map (a => inertial x and y, b => z); "
       "w: entity work.leaf port map (inertial not x, open)]",
       [](const DesignFile& f) {
         // Looks at statement 0, the instance u, which has one actual with the word and one
         // without.
         const auto& instance =
             *std::get<std::unique_ptr<InstantiationStatement>>(statements_of(f, 0).at(0).statement.item.value);
         const auto& elements = instance.port_map->list.items;
         // The mark belongs to a single actual: a has it and b, in the same list, must not. The
         // outline shows that it covers the whole of "x and y".
         return elements.at(0).actual.item.is_inertial() && !elements.at(1).actual.item.is_inertial();
       }},
      // Protected type declarations: pure functions, attribute specifications, instances.
      {"protected_type_items",
       "package p is\n"
       "  type pt is protected\n"
       "    pure function get return integer;\n"
       "    impure function next_val return integer;\n"
       "    attribute foo of get [return integer] : function is 3;\n"
       "    use work.g.all;\n"
       "    function ident is new gen generic map (t => integer);\n"
       "    procedure set(v : integer);\n"
       "  end protected;\n"
       "end package;\n",
       v08,
       [](const DesignFile& f) { return outline(declarations_of(f, 0)); },
       "[type pt is protected function get return integer; impure function next_val return integer; "
       "use work.g.all; procedure set (constant v : integer); [attribute foo of get [return integer] : function is 3; "
       "function ident is new gen generic map (t => integer)] end protected]"},
      // VHDL-2019: private variables and generics of protected types.
      {"protected_type_2019",
       "package p is\n"
       "  type pt is protected\n"
       "    generic (type t; n : natural := 1);\n"
       "    generic map (t => integer);\n"
       "    procedure push(x : t);\n"
       "    private variable count : natural := 0;\n"
       "  end protected pt;\n"
       "end package;\n",
       v19,
       [](const DesignFile& f) { return outline(declarations_of(f, 0)); },
       "[type pt is protected generic (type t; constant n : natural := 1) generic map (t => integer) "
       "procedure push (constant x : t); [variable count : natural := 0] end protected]",
       [](const DesignFile& f) { return protected_type_at(f, 0, 0).header != nullptr; }},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class ValidForm : public ::testing::TestWithParam<FormCase> {};

// Three stages, in this order: a clean parse, the stored node, then formatting. The later ones
// make sense just for a text that parsed.
TEST_P(ValidForm, ParsesCleanKeepsItsNodeAndFormatsToTheSameTokens) {
  const FormCase& c = GetParam();
  const VhdlParser parser(c.standard);
  DiagnosticList diagnostics;
  const DesignFile file = parser.parse_design_source(Source::inline_source("test.vhd", c.code), diagnostics);
  // Fatal, because the functions of the row reach into the tree with at() and std::get and would
  // throw on a tree with missing parts.
  ASSERT_TRUE(diagnostics.empty()) << c.code << describe(diagnostics.diagnostics());
  // The node text shows that the form was stored and not merely skipped without a message.
  EXPECT_EQ(c.node(file), c.expected);
  // An empty std::function converts to false; calling it would throw.
  if (c.kind) {
    EXPECT_TRUE(c.kind(file));
  }
  // The round trip: the formatted text parses to the same units and tokens.
  test_helpers::format_text(c.code, c.standard);
}

// The generator turns the row name into the suffix of the test name, so a failing form can be
// found and run by name.
INSTANTIATE_TEST_SUITE_P(Forms, ValidForm, ::testing::ValuesIn(form_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Malformed neighbours: a clear error first; the parser goes on where it can.

struct NeighbourCase {
  const char* name;
  const char* code;
  VhdlStandard standard;
  // Compared with the first diagnostic alone, in full; a second one is just counted.
  std::string message;
  // Set for errors inside a configuration or a type declaration. It allows a second diagnostic and
  // drops the check that the next unit was parsed.
  bool unit_fails = false;
};

// The same printing hook as for FormCase, needed again because lookup goes by the parameter type.
void PrintTo(const NeighbourCase& c, std::ostream* os) { *os << c.name; }

class MalformedNeighbour : public ::testing::TestWithParam<NeighbourCase> {};

// Two things are checked: the first message, and whether the parser recovers well enough to read
// what follows the broken unit.
TEST_P(MalformedNeighbour, GivesAClearErrorFirst) {
  const NeighbourCase& c = GetParam();
  // The added entity is correct, so it shows recovery: it is found when parsing went on after the
  // error. The line break keeps it apart from the code of the row.
  const std::string code = std::string(c.code) + "\nentity next_unit is end;\n";
  const VhdlParser parser(c.standard);
  DiagnosticList diagnostics;
  const DesignFile file = parser.parse_design_source(Source::inline_source("test.vhd", code), diagnostics);
  // A broken configuration or type declaration fails its whole unit, as every error in one
  // does, and the file loop stops there with a second error; every other form is one error
  // after which the parser goes on.
  ASSERT_FALSE(diagnostics.empty()) << code;
  // With the fatal check above, the limit of 1 means exactly one error, so a form that sets off
  // follow-up errors fails here.
  EXPECT_LE(diagnostics.diagnostics().size(), c.unit_fails ? 2u : 1u) << code << describe(diagnostics.diagnostics());
  EXPECT_EQ(diagnostics.diagnostics().front().message, c.message);
  // Parsing stops at the failed unit in these rows, so next_unit cannot be expected in the file.
  if (c.unit_fails) return;
  ASSERT_FALSE(file.design_units.empty());
  // Looks at the last unit and leaves open whether the broken one before it was kept.
  EXPECT_EQ(file.design_units.back().second.ident().tree.item.to_string(), "next_unit");
}

// The rows sit close to the valid forms. In s(1 + 1 range 0 to 0) the part before "range" is no
// name, so the error lists how an expression could go on. In s(f(1) range 0 to 0) it is a name but
// no type mark, so that is what the error says. A generic map is accepted after a generic clause;
// without one, "generic" is read as the start of a declaration and the message lists the words
// that can start one. The two rows ending in true are the configuration and the protected type.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedNeighbour,
    ::testing::Values(
        NeighbourCase{"select_without_choices", "architecture a of e is begin with s select? o <= '1'; end;", v08,
                      "Expected 'when'"},
        NeighbourCase{"string_that_is_no_operator_as_prefix",
                      "package q is constant c : integer := \"abc\".x; end;", v08, "Invalid operator symbol"},
        NeighbourCase{"generic_map_without_semicolon_target",
                      "package p is generic (n : integer); generic map (n => 4) constant c : integer := n; end;",
                      v08, "Expected ';'"},
        NeighbourCase{"generic_map_without_generic_clause", "package p is generic map (n => 4); end;", v08,
                      "Expected 'type', 'subtype', 'component', 'impure', 'pure', 'function', 'procedure', "
                      "'package', 'for', 'file', 'shared', 'constant', 'signal', 'variable', 'attribute', 'use' or "
                      "'alias'"},
        NeighbourCase{"binding_keyword_alone",
                      "configuration c of top is for a for u : leaf generic (w => 8); end for; end for; end;", v08,
                      "Expected 'map'", true},
        NeighbourCase{"inertial_without_expression",
                      "architecture a of e is begin u : entity work.leaf port map (a => inertial); end;", v08,
                      "Expected {expression}"},
        NeighbourCase{"inertial_formal",
                      "architecture a of e is begin u : entity work.leaf port map (inertial a => x); end;", v08,
                      "Expected name"},
        NeighbourCase{"slice_range_of_an_expression",
                      "architecture a of e is begin v <= s(1 + 1 range 0 to 0); end;", v08,
                      "Expected ',', 'to', 'downto' or ')'"},
        NeighbourCase{"slice_range_of_a_call", "architecture a of e is begin v <= s(f(1) range 0 to 0); end;", v08,
                      "Expected type mark"},
        NeighbourCase{"protected_instance_without_name",
                      "package p is type pt is protected function f is new; end protected; end;", v08,
                      "Expected '{identifier}', '{character}', '{string}' or 'all'", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zevrik

/// @file search_test.cpp
/// @brief The search walk: the order of the calls a searcher gets for each construct, that
/// found stops the walk at once and not found prunes nothing, the clearing of every slot,
/// and walking very deep trees.
#include "ast/search_walker.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ast/clear_references.h"
#include "data/diagnostic.h"
#include "data/large_stack.h"
#include "syntax/declarative_part.h"
#include "syntax/design_unit.h"
#include "syntax/expression.h"
#include "syntax/nesting.h"
#include "syntax/parse_helpers.h"
#include "syntax/sequential_statement.h"
#include "syntax/subtype_indication.h"

namespace zevrik {
namespace {

using test_helpers::parse_with;

// Indexed by the numeric value of the node kind, so the order here must follow the enumeration.
// The array has a fixed size: a name too many does not compile, but a missing one leaves an empty
// entry at the end, and two swapped names would go into the recorded calls unnoticed until an
// expected text disagrees.
constexpr std::string_view kKindNames[kSearchNodeKindCount] = {
    "ObjectDecl",         "ElementDecl",
    "EnumLiteralDecl",    "InterfaceObjectDecl",
    "InterfaceFileDecl",  "FileDecl",
    "TypeDecl",           "InterfaceTypeDecl",
    "InterfacePackageDecl", "PrimaryUnitDecl",
    "SecondaryUnitDecl",  "ComponentDecl",
    "AttributeDecl",      "AliasDecl",
    "SubprogramDecl",     "SubprogramBodyDecl",
    "SubprogramInstanceDecl", "PackageDecl",
    "PackageBodyDecl",    "PackageInstanceDecl",
    "ConfigurationDecl",  "EntityDecl",
    "ArchitectureDecl",   "ContextDecl",
    "LoopParameterDecl",  "GenerateIndexDecl",
    "GenerateAlternativeDecl", "ConcurrentStatementDecl",
    "SequentialStatementDecl", "ViewDecl",
    "GroupTemplateDecl",  "GroupDecl",
    "ReturnSubtypeDecl",
};

/// The text of a range of an ASCII snippet, across lines.
std::string source_text(std::string_view code, const Range& range) {
  auto offset = [&](Position p) {
    std::size_t at = 0;
    for (std::uint32_t line = 0; line < p.line; ++line) at = code.find('\n', at) + 1;
    return at + p.character;
  };
  const std::size_t start = offset(range.start);
  // The end of the range is exclusive, so the difference of the two offsets is the length.
  return std::string(code.substr(start, offset(range.end) - start));
}

/// The name of the identifier whose slot is `decl`, among `idents`.
template <typename Idents>
std::string ident_with_slot(const Idents& idents, const Reference& decl) {
  // Compares addresses, not contents. One declaration such as signal a, b : t is offered once per
  // identifier with the same declaration node each time, and the slot is then the only thing that
  // tells a from b.
  for (const auto& ident : idents) {
    if (&ident.decl == &decl) return ident.tree.item.to_string();
  }
  // Reached when the slot belongs to none of the identifiers. The mark then shows up in the
  // recorded text and makes the comparison fail.
  return "?";
}

/// A short label that tells the nodes of one walk apart.
template <typename Slot>
std::string node_label(const BasicSearchNode<Slot>& n) {
  // Tries one node type after another, and the first that matches gives the label. A type without
  // a branch here falls through to the empty text, so its call is recorded as the bare kind, for
  // example "node ComponentDecl".
  if (const auto* ident = n.template get<Ident>()) return ident->item.to_string();
  if (const auto* o = n.template get<ObjectDeclaration>()) return ident_with_slot(o->idents, n.decl);
  if (const auto* f = n.template get<FileDeclaration>()) return ident_with_slot(f->idents, n.decl);
  if (const auto* e = n.template get<ElementDeclaration>()) return ident_with_slot(e->idents, n.decl);
  if (const auto* i = n.template get<InterfaceObjectDeclaration>()) return ident_with_slot(i->idents, n.decl);
  if (const auto* i = n.template get<InterfaceFileDeclaration>()) return ident_with_slot(i->idents, n.decl);
  // An enumeration literal is offered with its whole type declaration as the node, so it is
  // labelled with the name of the type: type t is (e1, e2) records EnumLiteralDecl t twice.
  if (const auto* t = n.template get<TypeDeclaration>()) return t->ident.tree.item.to_string();
  // The label is optional. Without one the result is empty, and the call ends after its kind.
  if (const auto* s = n.template get<LabeledSequentialStatement>()) return s->label ? s->label->item.to_string() : "";
  if (const auto* s = n.template get<LabeledConcurrentStatement>()) return s->label ? s->label->item.to_string() : "";
  if (const auto* s = n.template get<SubprogramDeclaration>()) {
    return s->specification.designator().tree.item.to_string();
  }
  if (const auto* s = n.template get<SubprogramBody>()) return s->specification.designator().tree.item.to_string();
  if (const auto* s = n.template get<InterfaceSubprogramDeclaration>()) {
    return s->specification.designator().tree.item.to_string();
  }
  return "";
}

/// Records every call as text: "node Kind label", "ref text", "pos text", where text is the
/// source text of the position offered. Answers `otherwise`, or found at call `found_at`.
struct Recorder {
  // A view of the snippet that positions are cut from. It must be set before the walk, and the
  // text behind it must outlive the recorder's use.
  std::string_view code;
  std::vector<std::string> calls;
  // The index of the call that is answered with found, counted from 0. The default is the largest
  // possible value, which no call reaches, so an unset recorder never stops a walk.
  std::size_t found_at = std::numeric_limits<std::size_t>::max();
  SearchState otherwise = SearchState::NotFinished;

  // Must run after the call has been recorded, because the index of the current call is the size
  // minus one. With found_at set to 2 the third call gets found. On an empty list the subtraction
  // would wrap around to the largest value.
  SearchState answer() { return calls.size() - 1 == found_at ? SearchState::Found : otherwise; }

  template <typename Slot>
  SearchState visit_node(const TokenAccess&, const BasicSearchNode<Slot>& n) {
    // The kind is recorded by name and the label only if there is one, so no trailing blank ends
    // up in the expected texts.
    std::string call = "node " + std::string(kKindNames[static_cast<std::size_t>(n.kind)]);
    if (const std::string label = node_label(n); !label.empty()) call += " " + label;
    calls.push_back(std::move(call));
    return answer();
  }
  template <typename Slot>
  SearchState visit_reference(const TokenAccess& ctx, SearchPos pos, Slot&) {
    // Only the position is recorded, not the slot. Tests that care about which slot was offered
    // use searchers of their own that keep its address.
    calls.push_back("ref " + source_text(code, pos.get(ctx).range));
    return answer();
  }
  SearchState visit_position(const TokenAccess& ctx, SearchPos pos) {
    calls.push_back("pos " + source_text(code, pos.get(ctx).range));
    return answer();
  }
};

// Each recorded call starts with node, ref or pos and is never empty, so an empty result means
// that no call has been added yet. A clause keeps its own semicolon, which is why the expected
// texts contain a double one: "pos use a.b.c;; pos a.b.c".
std::string joined(const std::vector<std::string>& calls) {
  std::string out;
  for (const std::string& call : calls) out += (out.empty() ? "" : "; ") + call;
  return out;
}

/// Parses `code` with `parse`, walks the result with `walk` and a recorder set up by
/// `setup`, and returns the recorded calls with the walk's result.
template <typename Parse, typename Walk>
std::pair<std::vector<std::string>, SearchResult> record(std::string_view code, Parse&& parse, Walk&& walk,
                                                         Recorder recorder = {},
                                                         VhdlStandard standard = VhdlStandard::VHDL2008) {
  // The tree and its tokens live in this local until the walk has ended. The recorded calls are
  // strings of their own, so they can leave the function safely after both are gone.
  auto parsed = parse_with(code, parse, standard);
  // These checks are EXPECT and not ASSERT because the function returns a value, and a fatal
  // assertion can only be used in a function returning void. The early return below takes its
  // place.
  EXPECT_TRUE(parsed.ok()) << code << ": " << parsed.error().message;
  EXPECT_TRUE(parsed.diagnostics.empty()) << code << "\n" << test_helpers::describe(parsed.diagnostics);
  if (!parsed.ok()) return {{}, SearchResult::NotFound};
  // Positions in the tree are token spans, so the walk has to be given the token list of this very
  // parse to turn them into source ranges.
  const TokenListAccess access(parsed.tokens);
  recorder.code = code;
  // The walk fills the recorder by reference, so its result is taken first and the calls are moved
  // out afterwards.
  const SearchResult result = walk(parsed.value(), access, recorder);
  return {std::move(recorder.calls), result};
}

// Drops the result of the walk and keeps only the text of its calls. The parser and the walk
// function have to belong together, since the walk receives whatever the parser produced.
std::string walk_expression_text(std::string_view code) {
  return joined(record(code, parse_expression, [](const auto& e, const TokenAccess& ctx, Recorder& r) {
                  return walk_positioned_expression(e, ctx, r);
                }).first);
}

std::string walk_subtype_text(std::string_view code) {
  return joined(record(code, parse_subtype_indication, [](const auto& t, const TokenAccess& ctx, Recorder& r) {
                  return walk_subtype_indication(t, ctx, r);
                }).first);
}

std::string walk_declarations_text(std::string_view code, VhdlStandard standard = VhdlStandard::VHDL2008) {
  // The empty braces stand for a default recorder, which has to be written out here to reach the
  // parameter for the standard behind it.
  return joined(record(
                    code, parse_declarative_part,
                    [](const auto& d, const TokenAccess& ctx, Recorder& r) { return walk_declarations(d, ctx, r); },
                    {}, standard)
                    .first);
}

/// The statements are parsed up to an "end" appended to them.
std::string walk_statements_text(std::string_view statements) {
  // The joined string is a local that outlives the call to record, which matters because the
  // recorder only keeps a view of it.
  const std::string code = std::string(statements) + " end";
  return joined(record(code, parse_sequential_statements, [](const auto& s, const TokenAccess& ctx, Recorder& r) {
                  return walk_sequential_statements(s, ctx, r);
                }).first);
}

/// The calls of every unit of a design file, units separated by " | ".
std::string walk_units_text(std::string_view code, VhdlStandard standard = VhdlStandard::VHDL2008) {
  auto parsed = parse_with(code, parse_design_file_units, standard);
  EXPECT_TRUE(parsed.ok()) << code << ": " << parsed.error().message;
  EXPECT_TRUE(parsed.diagnostics.empty()) << code << "\n" << test_helpers::describe(parsed.diagnostics);
  if (!parsed.ok()) return "<parse error>";
  std::string out;
  // Each unit comes with its own token list, and its positions can only be looked up there. A new
  // recorder per unit keeps the calls apart, so the separator shows exactly where one unit ends.
  for (const auto& [tokens, unit] : parsed.value()) {
    Recorder recorder;
    recorder.code = code;
    search_walker(unit, TokenListAccess(tokens), recorder);
    out += (out.empty() ? "" : " | ") + joined(recorder.calls);
  }
  return out;
}

/// The concurrent statements of an architecture, walked as part of it: the calls after the
/// architecture's own "ref e; node ArchitectureDecl".
std::string walk_concurrent_text(std::string_view statements) {
  const std::string code = "architecture a of e is begin " + std::string(statements) + " end;";
  const std::string calls = walk_units_text(code);
  const std::string_view head = "ref e; node ArchitectureDecl; ";
  // If the walk does not open with the expected calls, the whole text is returned uncut. The
  // comparison in the test then fails and shows what came instead, and nothing is hidden by the
  // cut.
  if (calls.rfind(head, 0) != 0) return calls;
  return calls.substr(head.size());
}

// A snippet and the calls it must produce, joined as the recorder's text. Both are views of string
// literals, which live as long as the program.
struct WalkCase {
  std::string_view code;
  std::string_view calls;
};

// ---------------------------------------------------------------------------------------
// Names, expressions and subtype indications

TEST(SearchNames, SelectedNameOffersEachPrefixOutermostFirstThenTheReferences) {
  // The clause as a whole comes first, then the name is peeled from the right: a.b.c, a.b, a. Only
  // after that do the references follow from left to right, so a searcher can recognise the
  // longest name before it sees any part of it.
  EXPECT_EQ(walk_declarations_text("use a.b.c;"),
            "pos use a.b.c;; pos a.b.c; pos a.b; pos a; ref a; ref b; ref c");
}

TEST(SearchNames, AssociationListOffersFormalsAndActualsButNothingForOpen) {
  // The operator is offered before its operands, the literal 1 gives no call, and for b => open
  // there is the formal and nothing more.
  EXPECT_EQ(walk_expression_text("f(a => x + 1, b => open)"), "pos f; ref f; ref a; ref +; ref x; ref b");
}

TEST(SearchNames, ExpressionsInOrder) {
  // A name in an expression offers the positions of its prefixes but not of itself: a(1)(2) gives
  // a(1) and a. A type mark is offered whole as well, which is why t'(a, b) has a position for t.
  // Literals are silent, so "str" & 'c' & null leaves just its two operators.
  const WalkCase cases[] = {
      // Operators come before their operands; a simple name is offered at its own span.
      {"a + b * c", "ref +; ref a; ref *; ref b; ref c"},
      {"-a", "ref -; ref a"},
      {"(a)", "ref a"},
      {"\"str\" & 'c' & null", "ref &; ref &"},
      {"10 ns", "ref ns"},
      // Predefined attributes offer only their prefix; a user-defined one its reference too.
      {"x'length", "pos x; ref x"},
      {"x'foo", "pos x; ref x; ref foo"},
      {"x'image(y)", "pos x; ref x; ref y"},
      // The signature of an attribute name comes last.
      {"f[integer return bit]'path_name", "pos f; ref f; pos integer; ref integer; pos bit; ref bit"},
      {"a(1)(2)", "pos a(1); pos a; ref a"},
      {"s.all", "pos s; ref s"},
      {"s(0 to n)", "pos s; ref s; ref n"},
      {"t'(a, b)", "pos t; ref t; ref a; ref b"},
      {"(1 => a, others => b)", "pos 1; ref a; pos others; ref b"},
      {"new t'(x)", "pos t'(x); pos t; ref t; ref x"},
      {"new bit_vector(0 to n)", "pos bit_vector(0 to n); pos bit_vector; ref bit_vector; pos (0 to n); ref n"},
      // An external name: its subtype, then its path.
      {"<< signal .top.s : bit >>", "pos bit; ref bit; pos top.s; pos top; ref top; ref s"},
  };
  for (const WalkCase& c : cases) EXPECT_EQ(walk_expression_text(c.code), c.calls) << c.code;
}

TEST(SearchNames, SubtypeIndicationsConstraintsAndResolutions) {
  // The position of a constraint runs from its own parenthesis to the end of the levels it
  // contains. In t(0 to 1)(a to 2)(3 to b) the second position is therefore (a to 2)(3 to b), and
  // the reference a comes before the third level is entered. Bounds that are literals give no
  // call.
  const WalkCase cases[] = {
      {"integer range 0 to n", "pos integer; ref integer; pos range 0 to n; ref n"},
      {"bit_vector(x'range)", "pos bit_vector; ref bit_vector; pos (x'range); pos x; ref x"},
      // One position per constraint level, outermost first.
      {"t(0 to 1)(a to 2)(3 to b)",
       "pos t; ref t; pos (0 to 1)(a to 2)(3 to b); pos (a to 2)(3 to b); ref a; pos (3 to b); ref b"},
      {"rec_t(f(0 to n), g(open))", "pos rec_t; ref rec_t; pos (f(0 to n), g(open)); pos (0 to n); ref n; pos (open)"},
      {"t(open)", "pos t; ref t; pos (open)"},
      {"u(d range lo to hi)", "pos u; ref u; pos (d range lo to hi); pos d; ref d; ref lo; ref hi"},
      // The resolution comes after the type mark and the constraint.
      {"resolved std_ulogic", "pos std_ulogic; ref std_ulogic; pos resolved; ref resolved"},
      {"(resolved) std_ulogic_vector", "pos std_ulogic_vector; ref std_ulogic_vector; pos resolved; ref resolved"},
      // Nested element resolutions are entered to their innermost names.
      {"((resolved)) vec_arr", "pos vec_arr; ref vec_arr; pos resolved; ref resolved"},
      {"((a f, b (g))) rec_arr", "pos rec_arr; ref rec_arr; pos f; ref f; pos g; ref g"},
      // An attribute type mark: its prefix; 'base is a user-defined name for the walk.
      {"t'base'element", "pos t'base'element; pos t'base; pos t; ref t; ref base"},
  };
  for (const WalkCase& c : cases) EXPECT_EQ(walk_subtype_text(c.code), c.calls) << c.code;
}

// ---------------------------------------------------------------------------------------
// Declarations

TEST(SearchDeclarations, DeclarationsInOrder) {
  // Read each expected text as the source order that the walk keeps or departs from. For us = 1000
  // ns the unit's node comes first and then the reference ns in its value. A subtype is offered as
  // TypeDecl like a full type, and the incomplete type inc is followed by a reference at its own
  // name.
  const WalkCase cases[] = {
      // One node per identifier, before the subtype and the default.
      {"signal a, b : t := x;", "node ObjectDecl a; node ObjectDecl b; pos t; ref t; ref x"},
      {"file f, g : text open m is nm;", "node FileDecl f; node FileDecl g; pos text; ref text; ref m; ref nm"},
      {"type t is (e1, e2);", "node TypeDecl t; node EnumLiteralDecl t; node EnumLiteralDecl t"},
      {"type i is range lo to 10;", "node TypeDecl i; ref lo"},
      {"type d is range 0 to 9 units ns; us = 1000 ns; ms = us; end units;",
       "node TypeDecl d; node PrimaryUnitDecl ns; node SecondaryUnitDecl us; ref ns; node SecondaryUnitDecl ms; "
       "ref us"},
      {"type arr is array (idx range <>, 0 to n) of el;",
       "node TypeDecl arr; pos idx; ref idx; ref n; pos el; ref el"},
      {"type r is record a, b : t1; c : t2; end record;",
       "node TypeDecl r; node ElementDecl a; node ElementDecl b; pos t1; ref t1; node ElementDecl c; pos t2; ref t2"},
      {"type p is access t;", "node TypeDecl p; pos t; ref t"},
      {"type inc;", "node TypeDecl inc; ref inc"},
      {"type ft is file of t;", "node TypeDecl ft; pos t; ref t"},
      {"subtype s is t range 0 to n;", "node TypeDecl s; pos t; ref t; pos range 0 to n; ref n"},
      {"type pt is protected procedure p(x : t); function f return r; end protected;",
       "node TypeDecl pt; node SubprogramDecl p; node InterfaceObjectDecl x; pos t; ref t; node SubprogramDecl f; "
       "pos r; ref r"},
      {"type pt is protected body variable v : t; end protected body;",
       "node TypeDecl pt; node ObjectDecl v; pos t; ref t"},
      {"component c is generic (g : t := d); port (p : in b); end component;",
       "node ComponentDecl; node InterfaceObjectDecl g; pos t; ref t; ref d; node InterfaceObjectDecl p; pos b; "
       "ref b"},
      {"attribute a : t;", "node AttributeDecl; pos t; ref t"},
      // An attribute specification has no node.
      {"attribute a of all : signal is v;", "ref a; ref v"},
      {"attribute a of f [t return r] : function is v;", "ref a; ref f; pos t; ref t; pos r; ref r; ref v"},
      {"alias al : t is obj;", "node AliasDecl; pos t; ref t; pos obj; ref obj"},
      {"alias al is f [t];", "node AliasDecl; pos f; ref f; pos t; ref t"},
      {"function f generic (type g) parameter (x : t) return r;",
       "node SubprogramDecl f; node InterfaceTypeDecl g; node InterfaceObjectDecl x; pos t; ref t; pos r; ref r"},
      {"procedure p generic (n : t) generic map (n => v);",
       "node SubprogramDecl p; node InterfaceObjectDecl n; pos t; ref t; ref n; ref v"},
      {"function f is new g [t] generic map (a => b);",
       "node SubprogramInstanceDecl; pos g; ref g; pos t; ref t; ref a; ref b"},
      {"procedure p is variable v : t; begin v := x; end procedure;",
       "node SubprogramBodyDecl p; node ObjectDecl v; pos t; ref t; node SequentialStatementDecl; ref v; ref x"},
      // A package instantiation visits its generic map before its package name.
      {"package p is new lib.q generic map (x => y);",
       "node PackageInstanceDecl; ref x; ref y; pos lib.q; pos lib; ref lib; ref q"},
      // Interface files: the subtype too; interface subprograms: the default, then the
      // specification; interface packages: the name, then the map.
      {"procedure p(file f : text);", "node SubprogramDecl p; node InterfaceFileDecl f; pos text; ref text"},
      {"procedure p generic (function g(x : t) return r is dflt);",
       "node SubprogramDecl p; node SubprogramDecl g; pos dflt; ref dflt; node InterfaceObjectDecl x; pos t; "
       "ref t; pos r; ref r"},
      {"procedure p generic (function g return r is <>);",
       "node SubprogramDecl p; node SubprogramDecl g; pos r; ref r"},
      {"procedure p generic (package ip is new lib.q generic map (a => b));",
       "node SubprogramDecl p; node InterfacePackageDecl; pos lib.q; pos lib; ref lib; ref q; ref a; ref b"},
      {"procedure p generic (package ip is new q generic map (<>));",
       "node SubprogramDecl p; node InterfacePackageDecl; pos q; ref q"},
  };
  for (const WalkCase& c : cases) EXPECT_EQ(walk_declarations_text(c.code), c.calls) << c.code;
}

// VHDL-2019: a named return subtype is declared before its type mark; a sequential block's
// declarations come before its statements, then its end label.
TEST(SearchDeclarations, ReturnSubtypesAndSequentialBlocks) {
  EXPECT_EQ(walk_declarations_text("function f return rv of t;", VhdlStandard::VHDL2019),
            "node SubprogramDecl f; node ReturnSubtypeDecl rv; pos t; ref t");
  // The block's final b is a reference, not a second node. It arrives after the statements of the
  // block, just as the end label of a loop does.
  EXPECT_EQ(walk_declarations_text("procedure p is begin b : block is variable v : t; begin v := x; end block b; "
                                   "end procedure;",
                                   VhdlStandard::VHDL2019),
            "node SubprogramBodyDecl p; node SequentialStatementDecl b; node ObjectDecl v; pos t; ref t; "
            "node SequentialStatementDecl; ref v; ref x; ref b");
}

TEST(SearchDeclarations, ModeViewOffersItsElementNamesThenTheirViewModes) {
  // The walk groups by element declaration: a and b share the mode in, which gives no call, while
  // c and d each bring the view they name. The parentheses of view (w2) are not part of the
  // offered position.
  EXPECT_EQ(walk_declarations_text("view v of rec is a, b : in; c : view w; d : view (w2); end view;",
                                   VhdlStandard::VHDL2019),
            "node ViewDecl; pos rec; ref rec; ref a; ref b; ref c; pos w; ref w; ref d; pos w2; ref w2");
  EXPECT_EQ(walk_declarations_text("procedure p(x : view v of t);", VhdlStandard::VHDL2019),
            "node SubprogramDecl p; node InterfaceObjectDecl x; pos v; ref v; pos t; ref t");
}

TEST(SearchDeclarations, GuardedSignalsGroupsAndNestedPackages) {
  // The body and the declaration of a package give different kinds but the same calls inside. The
  // group row shows that a character literal can be a reference: '1' is offered both as a position
  // and as a reference, unlike a literal in an expression.
  const WalkCase cases[] = {
      {"signal s : t bus := x;", "node ObjectDecl s; pos t; ref t; ref x"},
      // A disconnection declares nothing: its signals, its type mark, its time.
      {"disconnect a, b : t after d;", "pos a; ref a; pos b; ref b; pos t; ref t; ref d"},
      {"disconnect all : t after 1 ns;", "pos t; ref t; ref ns"},
      {"group pair is (signal, signal <>);", "node GroupTemplateDecl"},
      {"group g : pair (a, '1');", "node GroupDecl; pos pair; ref pair; pos a; ref a; pos '1'; ref '1'"},
      {"attribute at of '1' : literal is v;", "ref at; ref '1'; ref v"},
      // Nested packages are walked as the units they resemble.
      {"package p is generic (n : t); constant c : t := n; end package;",
       "node PackageDecl; node InterfaceObjectDecl n; pos t; ref t; node ObjectDecl c; pos t; ref t; ref n"},
      {"package body p is constant c : t := 1; end package body;",
       "node PackageBodyDecl; node ObjectDecl c; pos t; ref t"},
      // Use clauses of a protected type declaration come in source order.
      {"type pt is protected use a.b; procedure p; use c.d; end protected;",
       "node TypeDecl pt; pos use a.b;; pos a.b; pos a; ref a; ref b; node SubprogramDecl p; pos use c.d;; pos c.d; "
       "pos c; ref c; ref d"},
  };
  for (const WalkCase& c : cases) EXPECT_EQ(walk_declarations_text(c.code), c.calls) << c.code;
}

TEST(SearchDeclarations, EachIdentifierNodeCarriesItsOwnSlot) {
  // Three identifiers in one declaration are needed here, since with a single one a walk that
  // passed the wrong slot could not be told from a right one.
  auto parsed = parse_with("signal a, b, c : t;", parse_declarative_part);
  ASSERT_TRUE(parsed.ok());
  const auto& object = get_node<ObjectDeclaration>(parsed.value()[0].item.value);
  // Handles nodes only and takes the other callbacks from SearcherBase. It is a local class and so
  // cannot have member templates, which is why it names the constant node type instead of being
  // generic over the slot.
  struct Slots : SearcherBase {
    std::vector<const Reference*> slots;
    std::vector<const ObjectDeclaration*> nodes;
    SearchState visit_node(const TokenAccess&, const ConstSearchNode& n) {
      // Keeps the address of the slot in the tree, not of the node passed in, so the pointers stay
      // valid for as long as the parsed tree does.
      slots.push_back(&n.decl);
      nodes.push_back(n.get<ObjectDeclaration>());
      return SearchState::NotFinished;
    }
  } searcher;
  const TokenListAccess access(parsed.tokens);
  walk_declarations(parsed.value(), access, searcher);
  // Fatal, because the loop below indexes three entries.
  ASSERT_EQ(searcher.slots.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(searcher.slots[i], &object.idents[i].decl);
    // The node is the same declaration for all three identifiers, and only the slot above moves
    // on.
    EXPECT_EQ(searcher.nodes[i], &object);
  }
}

// ---------------------------------------------------------------------------------------
// Sequential statements

TEST(SearchStatements, SequentialStatementsInOrder) {
  // Statements without a label are recorded as the bare kind, so nesting shows only through order.
  // In the first row the condition c comes before both branches, and the final lbl is the end
  // label. For the bare call p; two equal positions follow each other: one of the whole call, one
  // of the name in it.
  const WalkCase cases[] = {
      // The end label comes last, with the statement's own label slot.
      {"lbl: if c then a := b; else d := e; end if lbl;",
       "node SequentialStatementDecl lbl; ref c; node SequentialStatementDecl; ref a; ref b; "
       "node SequentialStatementDecl; ref d; ref e; ref lbl"},
      {"if c then null; end if;", "node SequentialStatementDecl; ref c; node SequentialStatementDecl"},
      // In an assignment the item comes before its condition or choices.
      {"x <= a when c else b;", "node SequentialStatementDecl; ref x; ref a; ref c; ref b"},
      {"with s select x <= a when c1, b when others;",
       "node SequentialStatementDecl; ref s; ref x; ref a; pos c1; ref c1; ref b; pos others"},
      {"v := a when c else b;", "node SequentialStatementDecl; ref v; ref a; ref c; ref b"},
      {"(a, b) := r;", "node SequentialStatementDecl; ref a; ref b; ref r"},
      {"x <= a after t1, b after t2;", "node SequentialStatementDecl; ref x; ref a; ref t1; ref b; ref t2"},
      // The reject time of the delay mechanism comes after the right-hand side.
      {"x <= reject t inertial a;", "node SequentialStatementDecl; ref x; ref a; ref t"},
      {"x <= unaffected;", "node SequentialStatementDecl; ref x"},
      {"x <= force a;", "node SequentialStatementDecl; ref x; ref a"},
      {"x <= release;", "node SequentialStatementDecl; ref x"},
      {"wait on a, b until c for t;", "node SequentialStatementDecl; pos a; ref a; pos b; ref b; ref c; ref t"},
      {"assert c report m severity s;", "node SequentialStatementDecl; ref c; ref m; ref s"},
      {"report m severity s;", "node SequentialStatementDecl; ref m; ref s"},
      {"p(a => x);", "node SequentialStatementDecl; pos p(a => x); pos p; ref p; ref a; ref x"},
      {"p;", "node SequentialStatementDecl; pos p; pos p; ref p"},
      {"case s is when a | b => null; when others => x := y; end case;",
       "node SequentialStatementDecl; ref s; pos a; ref a; pos b; ref b; node SequentialStatementDecl; "
       "pos others; node SequentialStatementDecl; ref x; ref y"},
      {"l: for i in t range 0 to n loop next l when c; end loop l;",
       "node SequentialStatementDecl l; node LoopParameterDecl i; pos t; ref t; ref n; "
       "node SequentialStatementDecl; ref l; ref c; ref l"},
      {"while c loop exit; end loop;", "node SequentialStatementDecl; ref c; node SequentialStatementDecl"},
      {"loop return x; end loop;", "node SequentialStatementDecl; node SequentialStatementDecl; ref x"},
  };
  for (const WalkCase& c : cases) EXPECT_EQ(walk_statements_text(c.code), c.calls) << c.code;
}

TEST(SearchStatements, LoopParameterNodeHasItsRangeAsSecond) {
  // The loop is empty on purpose: the statement's own node and the parameter are then the only
  // nodes of the walk. The last end closes the statement list, not the loop.
  auto parsed = parse_with("for i in 0 to 3 loop end loop; end", parse_sequential_statements);
  ASSERT_TRUE(parsed.ok());
  struct Loops : SearcherBase {
    const DiscreteRange* range = nullptr;
    const Ident* parameter = nullptr;
    SearchState visit_node(const TokenAccess&, const ConstSearchNode& n) {
      // Other kinds arrive here too, the loop statement itself among them, and are passed over. If
      // the parameter were never offered, both pointers would stay null and the comparisons below
      // would fail.
      if (n.kind == SearchNodeKind::LoopParameterDecl) {
        range = n.get_second<DiscreteRange>();
        parameter = n.get<Ident>();
      }
      return SearchState::NotFinished;
    }
  } searcher;
  const TokenListAccess access(parsed.tokens);
  search_sequential_statement(parsed.value()[0], access, searcher);
  const auto& loop = get_node<LoopStatement>(parsed.value()[0].statement.item.value);
  // Addresses are compared instead of values, so an equal copy of the range or of the identifier
  // would not pass. The parsed tree has to stay alive up to the last line for this.
  const auto& scheme = std::get<IterationScheme::For>(loop.iteration_scheme->value);
  EXPECT_EQ(searcher.range, &scheme.range);
  EXPECT_EQ(searcher.parameter, &scheme.parameter.tree);
}

// ---------------------------------------------------------------------------------------
// Design units and concurrent statements

TEST(SearchUnits, DesignUnitsInOrder) {
  // Two things come ahead of the unit's own node: the context clause and, for an architecture, the
  // name of its entity. A configuration differs, since its entity name follows the node. A
  // searcher that sets up its state at the unit node has therefore already been shown the
  // references in front of it.
  const WalkCase cases[] = {
      // The context clause comes before the unit's node.
      {"library a, b; use a.p.all; entity e is end;",
       "pos library a, b;; ref a; ref b; pos use a.p.all;; pos a.p.all; pos a.p; pos a; ref a; ref p; "
       "node EntityDecl"},
      {"context l.c; entity e is end;", "pos context l.c;; pos l.c; pos l; ref l; ref c; node EntityDecl"},
      {"entity e is generic (g : t); port (p : in b); constant k : t := g; begin assert k; end;",
       "node EntityDecl; node InterfaceObjectDecl g; pos t; ref t; node InterfaceObjectDecl p; pos b; ref b; "
       "node ObjectDecl k; pos t; ref t; ref g; node ConcurrentStatementDecl; ref k"},
      // The entity name of an architecture comes before its node too.
      {"library l; architecture rtl of e is signal s : bit; begin end;",
       "pos library l;; ref l; ref e; node ArchitectureDecl; node ObjectDecl s; pos bit; ref bit"},
      {"package p is generic (g : t); constant k : t; end;",
       "node PackageDecl; node InterfaceObjectDecl g; pos t; ref t; node ObjectDecl k; pos t; ref t"},
      {"package body p is constant k : t := 0; end;", "node PackageBodyDecl; node ObjectDecl k; pos t; ref t"},
      // A package instantiation visits its generic map before its package name.
      {"use l.all; package p is new lib.q generic map (x => y);",
       "pos use l.all;; pos l.all; pos l; ref l; node PackageInstanceDecl; ref x; ref y; pos lib.q; pos lib; "
       "ref lib; ref q"},
      // A context declaration is offered before its items.
      {"context c is library l; use l.p.all; end context;",
       "node ContextDecl; pos library l;; ref l; pos use l.p.all;; pos l.p.all; pos l.p; pos l; ref l; ref p"},
      // A configuration: the entity name, then its use clauses, then its block configuration.
      {"configuration c of e is use l.p.all; for rtl for u : comp use entity work.e2(a) generic map (g => 1); "
       "end for; end for; end;",
       "node ConfigurationDecl; pos e; ref e; pos use l.p.all;; pos l.p.all; pos l.p; pos l; ref l; ref p; "
       "pos rtl; ref rtl; pos comp; ref comp; pos work.e2; pos work; ref work; ref e2; ref g"},
  };
  for (const WalkCase& c : cases) EXPECT_EQ(walk_units_text(c.code), c.calls) << c.code;
}

TEST(SearchUnits, ConcurrentStatementsInOrder) {
  // The block row does not follow the source: the declaration x and the assignment come first, and
  // only then the guard g, the generics and the ports. For a labelled for generate the index node
  // is recorded under the label g and not under i, because the statement, not the index
  // identifier, supplies the text. An elsif without a label gives no alternative node.
  const WalkCase cases[] = {
      {"lbl: process (a, b) is variable v : t; begin v := a; end process lbl;",
       "node ConcurrentStatementDecl lbl; pos a; ref a; pos b; ref b; node ObjectDecl v; pos t; ref t; "
       "node SequentialStatementDecl; ref v; ref a; ref lbl"},
      // A process with sensitivity list all visits no sensitivity name.
      {"process (all) begin wait; end process;", "node ConcurrentStatementDecl; node SequentialStatementDecl"},
      // A block: declarations and statements, then its guard and header, then its end label.
      {"b: block (g) is generic (n : t); generic map (n => one); port (p : bit); port map (p => s); "
       "signal x : bit; begin x <= p; end block b;",
       "node ConcurrentStatementDecl b; node ObjectDecl x; pos bit; ref bit; node ConcurrentStatementDecl; ref x; "
       "ref p; ref g; node InterfaceObjectDecl n; pos t; ref t; ref n; ref one; node InterfaceObjectDecl p; "
       "pos bit; ref bit; ref p; ref s; ref b"},
      {"g: for i in 0 to n generate signal s : bit; begin s <= i; end generate g;",
       "node ConcurrentStatementDecl g; node GenerateIndexDecl g; ref n; node ObjectDecl s; pos bit; ref bit; "
       "node ConcurrentStatementDecl; ref s; ref i; ref g"},
      // The end label of an alternative is offered only when the alternative has a label.
      {"g: if a1: c generate x <= y; end a1; elsif c2 generate x <= z; else a3: generate end generate g;",
       "node ConcurrentStatementDecl g; ref c; node GenerateAlternativeDecl a1; node ConcurrentStatementDecl; "
       "ref x; ref y; ref a1; ref c2; node ConcurrentStatementDecl; ref x; ref z; "
       "node GenerateAlternativeDecl a3; ref g"},
      {"g: case s generate when a1: c1 | c2 => x <= y; when others => end generate;",
       "node ConcurrentStatementDecl g; ref s; pos c1; ref c1; pos c2; ref c2; node GenerateAlternativeDecl a1; "
       "node ConcurrentStatementDecl; ref x; ref y; pos others"},
      {"u1: entity work.e2(rtl) generic map (g => 1) port map (p => s, q => open);",
       "node ConcurrentStatementDecl u1; pos work.e2; pos work; ref work; ref e2; ref rtl; ref g; ref p; ref s; "
       "ref q"},
      {"u2: component comp port map (s);", "node ConcurrentStatementDecl u2; pos comp; ref comp; ref s"},
      {"u3: configuration lib.cfg;", "node ConcurrentStatementDecl u3; pos lib.cfg; pos lib; ref lib; ref cfg"},
      {"x <= a when c else b;", "node ConcurrentStatementDecl; ref x; ref a; ref c; ref b"},
      {"with s select x <= a when c1, b when others;",
       "node ConcurrentStatementDecl; ref s; ref x; ref a; pos c1; ref c1; ref b; pos others"},
      {"x <= reject t inertial a after d;", "node ConcurrentStatementDecl; ref x; ref a; ref d; ref t"},
      {"p(a);", "node ConcurrentStatementDecl; pos p(a); pos p; ref p; ref a"},
      {"postponed assert c report m severity s;", "node ConcurrentStatementDecl; ref c; ref m; ref s"},
  };
  for (const WalkCase& c : cases) EXPECT_EQ(walk_concurrent_text(c.code), c.calls) << c.code;
}

TEST(SearchUnits, FoundAtTheUnitNodeEndsTheWalkThere) {
  auto parsed = parse_with("library l; entity e is port (p : bit); end;", parse_design_file_units);
  // The port is there to give the walk something to go on with. If found did not stop it at the
  // entity, the calls for p and bit would follow and the recorded text would be longer.
  ASSERT_TRUE(parsed.ok());
  Recorder recorder;
  recorder.code = parsed.code;
  recorder.found_at = 2;  // pos of the clause, ref l, then the entity's node
  const auto& [tokens, unit] = parsed.value()[0];
  // The recorded calls are compared as well as the result, since a walk could report found
  // correctly and still have made further calls before returning.
  EXPECT_EQ(search_walker(unit, TokenListAccess(tokens), recorder), SearchResult::Found);
  EXPECT_EQ(joined(recorder.calls), "pos library l;; ref l; node EntityDecl");
}

TEST(SearchUnits, UnlabelledForGenerateOffersItsIndexWithoutANode) {
  auto parsed = parse_with("architecture a of e is begin for i in 0 to 1 generate end generate; end;",
                           parse_design_file_units);
  ASSERT_TRUE(parsed.ok());
  struct Generates : SearcherBase {
    std::vector<ConstSearchNode> nodes;
    SearchState visit_node(const TokenAccess&, const ConstSearchNode& n) {
      // Copies the whole node so that it can be examined after the walk. What it points to remains
      // in the parsed tree.
      if (n.kind == SearchNodeKind::GenerateIndexDecl) nodes.push_back(n);
      return SearchState::NotFinished;
    }
  } searcher;
  const auto& [tokens, unit] = parsed.value()[0];
  search_walker(unit, TokenListAccess(tokens), searcher);
  ASSERT_EQ(searcher.nodes.size(), 1u);
  const auto& architecture = std::get<ArchitectureBody>(unit.as_secondary()->value);
  const auto& statement = get_node<ForGenerateStatement>(architecture.statements[0].statement.item.value);
  // With no label there is no identifier to present as the node, so the first part is empty. The
  // statement is still reachable as the second part, and the slot is the one of the index, so a
  // searcher has to test the first part before it relies on it.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(searcher.nodes[0].node));
  EXPECT_EQ(searcher.nodes[0].get_second<ForGenerateStatement>(), &statement);
  EXPECT_EQ(&searcher.nodes[0].decl, &statement.index_name.decl);
}

// ---------------------------------------------------------------------------------------
// What the lints do with the walk

/// Reads a fixture of this module.
std::string fixture(std::string_view name) {
  // The directory comes from a macro that the build must define. A file that cannot be opened
  // gives an empty text and no error here. The check for seven units in the end label test then
  // fails.
  std::ifstream in(std::string(ZEVRIK_TEST_DATA) + "/ast/" + std::string(name));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// For each process, the statements its own statement walk offers, at every depth.
struct ProcessStatements : SearcherBase {
  std::vector<std::size_t> per_process;
  std::size_t package_body_declarations = 0;
  // Set at the package body and never cleared, so from then on each node of any later unit is
  // counted. The counts therefore rely on the package body being the last unit of the source.
  bool in_package_body = false;

  template <typename Slot>
  SearchState visit_node(const TokenAccess& ctx, const BasicSearchNode<Slot>& n) {
    if (n.kind == SearchNodeKind::PackageBodyDecl) {
      in_package_body = true;
      // Answers not found on purpose. The nodes inside the body must still arrive, and the counter
      // shows that they did. The early return keeps the body itself out of the count.
      return SearchState::NotFound;
    }
    if (in_package_body) ++package_body_declarations;
    const auto* labeled = n.template get<LabeledConcurrentStatement>();
    // Two steps are needed, as only a labelled concurrent statement can hold a process and most of
    // its kinds are something else. The pointer is null for any other node, and the walk then
    // simply goes on.
    const auto* process = labeled ? get_node_if<ProcessStatement>(&labeled->statement.item.value) : nullptr;
    if (process == nullptr) return SearchState::NotFinished;
    // A second searcher for the inner walk, with a counter that starts at 0 for each process. It
    // answers each node with not finished, so the inner walk runs to its end and nested statements
    // are counted as well.
    struct Reads : SearcherBase {
      std::size_t statements = 0;
      SearchState visit_node(const TokenAccess&, const ConstSearchNode& inner) {
        if (inner.kind == SearchNodeKind::SequentialStatementDecl) ++statements;
        return SearchState::NotFinished;
      }
    } reads;
    // Starts one walk per top-level statement, using the access object of the walk that is still
    // in progress. Passing ctx on is what lets the inner positions be resolved against the same
    // tokens.
    for (const auto& statement : process->statements) {
      if (search_sequential_statement(statement, ctx, reads) == SearchResult::Found) break;
    }
    per_process.push_back(reads.statements);
    // The outer walk now enters the same process and meets its statements again. They are not
    // concurrent statements, so they reach the null check above and are not counted a second time.
    return SearchState::NotFinished;
  }
};

TEST(SearchLints, AProcessCanWalkItsOwnStatementsFromItsNode) {
  const std::string code =
      "architecture a of e is begin "
      "p1: process (c) begin if c then x := 1; loop wait; end loop; end if; y := 2; end process; "
      "p2: process begin wait; end process; "
      "end; "
      "package body pk is constant k : t := 0; procedure q is begin null; end procedure; end;";
  auto parsed = parse_with(code, parse_design_file_units);
  ASSERT_TRUE(parsed.ok());
  // One searcher serves all units, so the counts of both processes and the package body flag carry
  // over from the architecture to the package body.
  ProcessStatements searcher;
  for (const auto& [tokens, unit] : parsed.value()) {
    // No callback answers found, so a full walk must end in not found for each unit.
    EXPECT_EQ(search_unit_sensitivity(unit, TokenListAccess(tokens), searcher), SearchResult::NotFound);
  }
  // if, the assignment and the loop inside it, the wait inside that, and the last assignment.
  EXPECT_EQ(searcher.per_process, (std::vector<std::size_t>{5, 1}));
  // Not found at the package body still shows its constant, its procedure and its statement.
  EXPECT_EQ(searcher.package_body_declarations, 3u);
}

TEST(SearchLints, EachDeclarationSlotIsShownOnceAndEndLabelsReuseIt) {
  // A collector in the manner of the unused-declaration lint: it keeps the declaration
  // slots and looks at which references land in one of them.
  struct Collect : SearcherBase {
    std::vector<const Reference*> declarations;
    std::vector<const Reference*> references;
    SearchState visit_node(const TokenAccess&, const ConstSearchNode& n) {
      // The address of a slot is its identity here. The parsed tree outlives the collector's use,
      // so two equal addresses can only mean that the same slot was shown twice.
      declarations.push_back(&n.decl);
      return SearchState::NotFinished;
    }
    SearchState visit_reference(const TokenAccess&, SearchPos, const Reference& slot) {
      references.push_back(&slot);
      return SearchState::NotFinished;
    }
  } collect;
  const std::string code = fixture("walk_coverage.vhd");
  auto parsed = parse_with(code, parse_design_file_units);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  ASSERT_TRUE(parsed.diagnostics.empty()) << test_helpers::describe(parsed.diagnostics);
  // Guards the counts below, which would be meaningless for a fixture that was read or parsed only
  // in part.
  ASSERT_EQ(parsed.value().size(), 7u);
  for (const auto& [tokens, unit] : parsed.value()) {
    EXPECT_EQ(search_unit_references(unit, TokenListAccess(tokens), collect), SearchResult::NotFound);
  }
  // Sorting brings equal addresses next to each other, so that one pass of adjacent_find detects a
  // duplicate. The binary searches below need the same order. The list is copied first, which
  // leaves the collected order as it was.
  std::vector<const Reference*> sorted = collect.declarations;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  // The fixture repeats eleven labels after their end: loops, case, if, process, block, the
  // generates and two generate alternatives.
  std::size_t end_labels = 0;
  // An ordinary use has a reference slot of its own and is not found in the list. An end label is
  // offered with the slot of the statement it closes, so its address is among the declarations and
  // it counts. Adding a repeated label to the fixture changes the total.
  for (const Reference* slot : collect.references) {
    if (std::binary_search(sorted.begin(), sorted.end(), slot)) ++end_labels;
  }
  EXPECT_EQ(end_labels, 11u);
}

// ---------------------------------------------------------------------------------------
// Coverage: every name that refers to something is offered

/// True for a predefined attribute name after a tick: it refers to nothing.
bool is_predefined_attribute(const UnitTokens& tokens, std::size_t t, const std::string& text,
                             VhdlStandard standard) {
  // The first token has nothing before it, so the index is tested before t - 1 is formed. Without
  // a tick in front, a name such as length is an ordinary identifier and must be offered.
  if (t == 0 || tokens[t - 1].kind != Kind::Tick) return false;
  // The list depends on the standard, so the one used for parsing must be passed. The comparison
  // is exact, and a user-defined name such as foo is not in the list and remains subject to the
  // check.
  for (const PredefinedAttribute& attribute : predefined_attributes(standard)) {
    if (attribute.name == text) return true;
  }
  return false;
}

/// Records at which tokens references were offered.
struct OfferedAt : SearcherBase {
  // One flag per token. The caller must size it to the token list before the walk, because the
  // callback indexes it without a check.
  std::vector<bool> at;
  SearchState visit_reference(const TokenAccess&, SearchPos pos, const Reference&) {
    // Only a reference offered at exactly one token marks it. One offered over a wider span leaves
    // its tokens unmarked, so a use that the walk places too broadly is reported as missing.
    if (pos.span().start_token == pos.span().end_token) at[pos.span().start_token] = true;
    return SearchState::NotFinished;
  }
};

/// The identifier tokens that name no declaration of their own (those do not start with
/// "d_"), are no name without a reference slot ("n_") and that no reference of the walk is
/// offered at; predefined attribute names refer to nothing and are left out. `walk` gets
/// the token access and an `OfferedAt`.
template <typename Walk>
std::vector<std::string> unoffered_uses(const UnitTokens& tokens, VhdlStandard standard, Walk&& walk) {
  OfferedAt offered;
  // Sets the flags before the walk starts. Token indices in the tree refer to this same list, so
  // its size covers the positions that can be offered.
  offered.at.assign(tokens.size(), false);
  walk(TokenListAccess(tokens), offered);
  std::vector<std::string> missing;
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    const Symbol* ident = tokens[t].symbol();
    if (tokens[t].kind != Kind::Identifier || ident == nullptr) continue;
    const std::string text = ident->to_string();
    // Searching backwards from index 0 tests for a prefix. The test goes by spelling alone, so
    // later uses of a d_ name are skipped along with its declaration. A use that is to be checked
    // needs a name without these prefixes.
    if (text.rfind("d_", 0) == 0 || text.rfind("n_", 0) == 0) continue;
    if (is_predefined_attribute(tokens, t, text, standard)) continue;
    if (!offered.at[t]) {
      // Lines are counted from 0 in a position and from 1 in the message.
      missing.push_back(text + " at line " + std::to_string(tokens[t].range().start.line + 1));
    }
  }
  return missing;
}

/// The same for a snippet parsed with `parse` and walked with `walk` (result, access, searcher).
template <typename Parse, typename Walk>
std::vector<std::string> unoffered_uses(std::string_view code, Parse&& parse, Walk&& walk,
                                        VhdlStandard standard = VhdlStandard::VHDL2008) {
  auto parsed = parse_with(code, parse, standard);
  EXPECT_TRUE(parsed.ok()) << parsed.error().message;
  EXPECT_TRUE(parsed.diagnostics.empty()) << test_helpers::describe(parsed.diagnostics);
  // Returns a non-empty list, so that the caller's comparison with an empty one fails as well and
  // a snippet that did not parse cannot pass as fully covered.
  if (!parsed.ok()) return {"<parse error>"};
  // Adapts the walk: the inner function only supplies access and searcher, and the parsed value is
  // added here. The tokens come from the same parse.
  return unoffered_uses(parsed.tokens, standard, [&](const TokenAccess& ctx, OfferedAt& offered) {
    walk(parsed.value(), ctx, offered);
  });
}

TEST(SearchCoverage, EveryUseInEveryKindOfDesignUnitIsOfferedAsAReference) {
  const std::string code = fixture("walk_coverage.vhd");
  auto parsed = parse_with(code, parse_design_file_units);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  ASSERT_TRUE(parsed.diagnostics.empty()) << test_helpers::describe(parsed.diagnostics);
  for (const auto& [tokens, unit] : parsed.value()) {
    // Comparing with an empty list, not just testing for emptiness, makes a failure print each
    // missed name with its line. The unit's name is added because the fixture holds several units.
    EXPECT_EQ(unoffered_uses(tokens, VhdlStandard::VHDL2008,
                             [&](const TokenAccess& ctx, OfferedAt& offered) { search_walker(unit, ctx, offered); }),
              std::vector<std::string>{})
        << unit.ident().tree.item.to_string();
  }
}

TEST(SearchCoverage, EveryUseInDeclarationsIsOfferedAsAReference) {
  constexpr std::string_view kCode =
      "constant d_k : integer := 0; "
      "signal d_s, d_t : resolved bit_vector(0 to n)(lo to hi) := (others => '0'); "
      "file d_f : text open read_mode is name_of(d_k); "
      "type d_e is (d_e1, d_e2); "
      "type d_phys is range 0 to 9 units d_fs; d_ps = 1000 fs; d_ns = ps; end units; "
      "type d_r is record d_a, d_b : t1; d_c : t2(0 to m); end record; "
      "type d_arr is array (idx range <>, integer range 0 to 3) of el; "
      "type d_acc is access t3; "
      "type d_ft is file of t4; "
      "type d_inc; "
      "subtype d_st is (elem_res) integer range x'left to x'high; "
      "type d_pt is protected procedure d_p(d_x : t5); end protected; "
      "type d_pt is protected body variable d_v : t6; end protected body; "
      "attribute d_att : string; "
      "attribute att of sig : signal is str; "
      "attribute att of fun [t7 return t8] : function is str2; "
      "alias d_al : bit is s(0); "
      "alias d_al2 is fun [t9]; "
      "component d_c is generic (d_g : t10 := g0); port (d_p : in bit := '0'); end component; "
      "function d_fn generic (type d_gt; function d_gf return r1 is dflt; "
      "  package d_gp is new lib.gpkg generic map (ga => gb)) "
      "  parameter (d_x : t11; file d_ff : text) return t12; "
      "function d_inst is new gfun [t13] generic map (gc => gd); "
      "procedure d_pr(d_x : t14) is "
      "  variable d_v : integer; "
      "begin "
      "  d_l: for d_i in idx2 range 0 to n2 loop "
      "    next d_l when x2'foo(1) = g(fa => d_v + 1 ns); "
      "    d_v := new q'(y); "
      "    sig2 <= reject dly inertial val after dt; "
      "    wait on s3 until c3 for t15; "
      "  end loop d_l; "
      "  case d_v is when 1 | c4 => null; when others => d_pr(d_x); end case; "
      "  with sel select sig3 <= v1 when ch1, v2 when others; "
      "  assert cond report msg severity sev; "
      "  return << signal .top.ext : t16 >>; "
      "end procedure; "
      "package d_i is new lib.q generic map (g1 => h1); "
      "use lib.pkg.all; "
      "end";
  EXPECT_EQ(unoffered_uses(kCode, parse_declarative_part,
                           [](const auto& d, const TokenAccess& ctx, auto& s) { return walk_declarations(d, ctx, s); }),
            std::vector<std::string>{});
}

TEST(SearchCoverage, EveryUseInA2019ViewIsOfferedAsAReference) {
  // In this snippet a and b are uses, not declarations: they name elements of rec and so carry no
  // d_ prefix. The snippet needs the 2019 standard, which is passed both to the parser and to the
  // list of predefined attributes.
  constexpr std::string_view kCode =
      "view d_v of rec is a, b : in; c : view w; d : view (w2); end view; "
      "procedure d_p(d_x : view d_v of t); end";
  EXPECT_EQ(unoffered_uses(
                kCode, parse_declarative_part,
                [](const auto& d, const TokenAccess& ctx, auto& s) { return walk_declarations(d, ctx, s); },
                VhdlStandard::VHDL2019),
            std::vector<std::string>{});
}

// ---------------------------------------------------------------------------------------
// The protocol: stopping and not pruning

constexpr std::string_view kProtocolCode =
    "signal s : t := a + b; "
    "procedure p(x : t) is begin l: if c then x := f(y); end if l; end procedure; "
    "type e is (e1, e2); "
    "package i is new q generic map (g => h);";

// Takes the recorder by value, so each run starts from the given settings and an empty list of
// calls and leaves the caller's object unchanged.
auto walk_protocol_code(Recorder recorder) {
  return record(
      kProtocolCode, parse_declarative_part,
      [](const auto& d, const TokenAccess& ctx, Recorder& r) { return walk_declarations(d, ctx, r); }, recorder);
}

TEST(SearchProtocol, FoundStopsTheWalkAtOnceWhereverItIsAnswered) {
  const auto [all, result] = walk_protocol_code({});
  EXPECT_EQ(result, SearchResult::NotFound);
  // Makes sure that the loop below has a good number of stopping points. With an empty or short
  // list it would pass while testing next to nothing.
  ASSERT_GT(all.size(), 20u);
  // Repeats the walk once for each recorded call and stops it there, so each place where the walk
  // could forget to pass found upwards is tried. Each round parses the code again.
  for (std::size_t k = 0; k < all.size(); ++k) {
    Recorder stopper;
    stopper.found_at = k;
    const auto [calls, stopped] = walk_protocol_code(stopper);
    EXPECT_EQ(stopped, SearchResult::Found) << "at call " << k;
    // The stopped walk must equal the first k + 1 calls of the full one: for k = 0 a single call,
    // and for the last k the entire list. A call too many or too few, or one in another order,
    // shows up as a difference.
    EXPECT_EQ(calls, std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k) + 1))
        << "at call " << k;
  }
}

TEST(SearchProtocol, NotFoundPrunesNothing) {
  Recorder not_found;
  not_found.otherwise = SearchState::NotFound;
  // Compares pairs, so both the calls and the result must agree. A walk that skipped the children
  // of a node after not found would give a shorter list.
  EXPECT_EQ(walk_protocol_code(not_found), walk_protocol_code({}));
}

// ---------------------------------------------------------------------------------------
// Deep trees

TEST(SearchDepth, OperatorChainOfAHundredThousandTermsWalksOnAnOrdinaryStack) {
  constexpr std::size_t kTerms = 100'000;
  std::string code = "a0";
  // The names run through a0 to a9 over and over, which lets the searcher check the order from the
  // text alone without storing 100,000 names.
  for (std::size_t i = 1; i < kTerms; ++i) code += " & a" + std::to_string(i % 10);
  auto parsed = parse_with(code, parse_expression);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;

  struct Count : SearcherBase {
    std::size_t operators = 0;
    std::size_t names = 0;
    bool in_order = true;
    std::size_t next_name = 0;
    SearchState visit_reference(const TokenAccess& ctx, SearchPos pos, const Reference&) {
      const Token& token = ctx.index_token(pos.span().start_token);
      if (token.kind == Kind::Concat) {
        ++operators;
        // The chain groups to the left, so the tree is a spine with the last operator at its root.
        // With each operator offered before its operands, the walk goes down the whole spine
        // before it reaches a0. The flag stays false once a single call has broken the order.
        in_order = in_order && names == 0;  // every operator before the first operand
      } else {
        const Symbol* ident = token.symbol();
        // The expected name is formed from a running number: the twelfth operand, with number 11,
        // must be a1. The null test comes first, because a token need not have a symbol.
        in_order = in_order && ident != nullptr && ident->to_string() == "a" + std::to_string(next_name % 10);
        ++next_name;
        ++names;
      }
      return SearchState::NotFinished;
    }
  } counter;
  const TokenListAccess access(parsed.tokens);
  EXPECT_EQ(walk_positioned_expression(parsed.value(), access, counter), SearchResult::NotFound);
  // There is one operator fewer than there are operands, here 99,999 for 100,000. The exact counts
  // show that the walk reached the far end and offered nothing twice.
  EXPECT_EQ(counter.operators, kTerms - 1);
  EXPECT_EQ(counter.names, kTerms);
  EXPECT_TRUE(counter.in_order);
}

TEST(SearchDepth, NameWithAHundredThousandSuffixesWalksOnAnOrdinaryStack) {
  constexpr std::size_t kSuffixes = 100'000;
  std::string code = "r";
  // Alternates between .e and (i), which gives r.e(i).e(i) and so on, with 50,000 of each. Both
  // kinds of suffix must be handled by the same loop, since a walk that recursed for only one of
  // them would still go 50,000 levels deep.
  for (std::size_t i = 0; i < kSuffixes; ++i) code += (i % 2 == 0) ? ".e" : "(i)";
  auto parsed = parse_with(code, parse_expression);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;

  struct Count : SearcherBase {
    std::size_t references = 0;
    std::size_t positions = 0;
    SearchState visit_reference(const TokenAccess&, SearchPos, const Reference&) {
      ++references;
      return SearchState::NotFinished;
    }
    SearchState visit_position(const TokenAccess&, SearchPos) {
      ++positions;
      return SearchState::NotFinished;
    }
  } counter;
  const TokenListAccess access(parsed.tokens);
  walk_positioned_expression(parsed.value(), access, counter);
  // r, each .e suffix and each index i; one position per prefix.
  EXPECT_EQ(counter.references, 1 + kSuffixes);
  // Each prefix is offered once: r, r.e, r.e(i) and so on up to the name without its last suffix.
  // That makes as many positions as suffixes, and the whole name itself is not among them.
  EXPECT_EQ(counter.positions, kSuffixes);
}

TEST(SearchDepth, NestingAtTheParserLimitWalks) {
  // Nesting other than operator chains and name suffixes recurses once per level, as the
  // parser did; the parser bounds it, and deep work runs on a large stack.
  const std::size_t depth = kMaxNestingDepth / 2;
  const std::string code = std::string(depth, '(') + "a" + std::string(depth, ')');
  std::size_t references = 0;
  // Parsing, walking and destroying the tree all happen inside the function, so each of them has
  // the large stack. A fatal assertion in there leaves only the lambda. The count then stays 0 and
  // the check at the end fails too.
  run_with_large_stack([&] {
    auto parsed = parse_with(code, parse_expression);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    struct Count : SearcherBase {
      // A local class cannot use the variables of the function around it, so the counter is
      // reached through a pointer, which has to be set before the walk.
      std::size_t* references;
      SearchState visit_reference(const TokenAccess&, SearchPos, const Reference&) {
        ++*references;
        return SearchState::NotFinished;
      }
    } counter;
    counter.references = &references;
    walk_positioned_expression(parsed.value(), TokenListAccess(parsed.tokens), counter);
  });
  // Parentheses give no call of their own, so however deep the nesting is, the one reference is
  // the name in the middle.
  EXPECT_EQ(references, 1u);
}

}  // namespace
}  // namespace zevrik

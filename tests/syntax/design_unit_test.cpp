/// @file design_unit_test.cpp
/// @brief The file-level loop: design units, context clauses and their diagnostics, end
/// identifiers, per-unit token lists; realistic fixtures and the IEEE sources.
#include "syntax/design_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "syntax/concurrent_outline.h"
#include "syntax/parser.h"

namespace zevrik {
namespace {

using test_helpers::ExpectedDiagnostic;
using test_helpers::expect_diagnostics;
using test_helpers::outline;
using test_helpers::unit_head;

// Reported when a token can start neither a context item nor a unit. It is compared word for word,
// and in the cases below it always goes with an empty list of units.
constexpr const char* kFileLevel =
    "Expected 'library', 'use', 'context', 'entity', 'architecture', 'configuration' or 'package'";

// Keeps the source next to the parse result, because tokens carry only positions and the checks
// want to compare text.
struct Parsed {
  std::string code;
  // Each entry pairs a unit with its own token list. Token numbers in a unit index that list and
  // start again at 0 for the next unit, so they mean nothing without the unit's index.
  DesignFile file;
  std::vector<Diagnostic> diagnostics;

  /// The unit heads, with their context clauses in front: "library ieee; | entity e".
  std::vector<std::string> heads() const {
    std::vector<std::string> out;
    for (const auto& [tokens, unit] : file.design_units) {
      std::string head;
      // The pointer is null for a unit that holds no context clause, and the clause can also be
      // present but empty. Both give a head without the " | " prefix.
      if (const ContextClause* clause = unit.context_clause(); clause && !clause->empty()) {
        head = outline(*clause) + " | ";
      }
      out.push_back(head + unit_head(unit));
    }
    return out;
  }
  /// The source text from a unit's token `first` to its token `last`.
  std::string text(std::size_t unit, TokenSpan span) const {
    // The at() calls throw on a unit or token number that is out of range, so a wrong span shows
    // up as a test failure instead of a stray read.
    const UnitTokens& tokens = file.design_units.at(unit).first;
    // Both ends of a TokenSpan are inclusive: the range goes from the start of the first token to
    // the end of the last, so a single token gives its own text.
    const Range r{tokens.at(span.start_token).range().start, tokens.at(span.end_token).range().end};
    // Borrowed only for text_of, which needs nothing but the code; the int is a filler. It gives
    // an empty string for a range that crosses a line break.
    test_helpers::Parsed<int> helper;
    helper.code = code;
    return helper.text_of(r);
  }
};

Parsed parse(std::string_view code, VhdlStandard standard = VhdlStandard::VHDL2008) {
  VhdlParser parser(standard);
  DiagnosticList diagnostics;
  Parsed out;
  out.code = std::string(code);
  // Parsing from memory returns the file directly and has no failure result, so everything that
  // goes wrong shows only in the diagnostics. An unusable input simply gives no units.
  out.file = parser.parse_design_source(Source::inline_source("design.vhd", code), diagnostics);
  out.diagnostics = diagnostics.take();
  return out;
}

struct FileCase {
  std::string_view code;
  std::vector<std::string> heads;
  // Defaults to empty, so a row that leaves it out demands a parse without diagnostics.
  std::vector<ExpectedDiagnostic> diagnostics = {};
};

// A failed unit has two outcomes, decided by the token it stopped on. In "package body p is end
// package entity e is end;" that is "entity", so the loop goes on and e is kept. In "entity bad;
// entity e is end;" it is ";", which starts nothing, so a second error follows and even the good e
// is lost.
TEST(DesignFile, UnitsAndContextClauses) {
  // Leftover context items are reported when the loop gets to the end of the file, even after a
  // unit was cut off there, as in "library ieee; entity". When a file-level token drops the file
  // they are not: "library ieee; entity bad; ..." gives two errors and none about the library
  // clause.
  const FileCase cases[] = {
      {"", {}},
      {"-- morvane off\nentity e is end;\n-- morvane on\n", {}},
      {"library ieee; use ieee.std_logic_1164.all; entity e is end;",
       {"library ieee; use ieee.std_logic_1164.all; | entity e"}},
      {"entity e is end entity e; architecture rtl of e is begin end architecture rtl;",
       {"entity e", "architecture rtl of e"}},
      {"package p is constant c : integer := 1; end; package body p is end package body p;",
       {"package p", "package body p"}},
      {"package p is new work.gen generic map (n => 1);", {"package p is new work.gen"}},
      {"library ieee; context ctx is library ieee; use ieee.std_logic_1164.all; context ieee.x; end context ctx;",
       {"context ctx is library ieee; use ieee.std_logic_1164.all; context ieee.x;"},
       {{"Context declaration may not be preceded by a context clause", "ctx"}}},
      {"context work.ctx1, work.ctx2; entity e is end;", {"context work.ctx1, work.ctx2; | entity e"}},
      {"configuration cfg of e is for rtl end for; end;", {"configuration cfg of e"}},
      // The loop goes on where a failed unit stopped; its context items wait for the next
      // unit that parses.
      {"library ieee; package body p is end package entity e is end;", {"library ieee; | entity e"},
       {{"Expected 'body'", "entity"}}},
      // A failed unit that stops on a token that starts nothing drops the whole file.
      {"library ieee; entity bad; entity e is end;", {}, {{"Expected 'is'", ";", 1}, {kFileLevel, ";", 1}}},
      {"entity e is port (a : bit) end;", {"entity e"}, {{"Expected ';'", "end"}}},
      {"entity e is end entity other;", {"entity e"}, {{"End identifier mismatch, expected e", "other"}}},
      {"architecture rtl of e is begin end architecture other;", {"architecture rtl of e"},
       {{"End identifier mismatch, expected rtl", "other"}}},
      {"package body p is end package;", {}, {{"Expected 'body'", ";"}, {kFileLevel, ";"}}},
      {"context a.b is end;", {}, {{"Expected simple name", "a.b"}}},
      {"context c is entity e; end;", {},
       {{"Expected 'library', 'use', 'context' or 'end'", "entity"}, {"Expected 'is'", ";"}, {kFileLevel, ";"}}},
      // Leftover context items.
      {"entity e is end; library ieee;", {"entity e"}, {{"Library clause not associated with any design unit", "library ieee;"}}},
      {"use a.b; context c.d;", {},
       {{"Use clause not associated with any design unit", "use a.b;"},
        {"Context reference not associated with any design unit", "context c.d;"}}},
      // A file-level token that starts nothing drops the whole file.
      {"entity e is end; foo", {}, {{kFileLevel, "foo"}}},
      {"entity e is end; end;", {}, {{kFileLevel, "end", 1}}},
      {";", {}, {{kFileLevel, ";"}}},
      // A PSL verification unit is passed over; one without its braces is reported once.
      {"vunit v (e) is end; entity e is end;", {"entity e"}, {{"Expected '}'", "vunit"}}},
      {"library ;", {}, {{"Expected '{identifier}'", ";"}, {kFileLevel, ";"}}},
      // Cut off by the end of the file.
      {"entity e is port (a : bit);", {}, {{"Unexpected EOF", ""}}},
      {"architecture a of e is begin x <= 1;", {}, {{"Unexpected EOF", ""}}},
      {"library ieee; entity", {}, {{"Unexpected EOF", ""}, {"Library clause not associated with any design unit", "library ieee;"}}},
  };
  for (const FileCase& c : cases) {
    const Parsed p = parse(c.code);
    // Soft checks, so one wrong row does not hide the rows after it.
    EXPECT_EQ(p.heads(), c.heads) << c.code;
    expect_diagnostics(c.code, p.diagnostics, c.diagnostics);
  }
}

TEST(DesignFile, DiagnosticCodesAndRelatedNotes) {
  // Two different complaints about context items in one source: two items stand before a context
  // declaration, which may have none, and one stands at the end with no unit to follow. The first
  // gives a single diagnostic with a note per item, the second one of its own.
  const Parsed p = parse("use a.b; library ieee; context c is end; library x;");
  ASSERT_EQ(p.diagnostics.size(), 2u);
  const Diagnostic& preceded = p.diagnostics[0];
  EXPECT_EQ(preceded.code, ErrorCode::SyntaxError);
  // The notes follow source order, use clause first, and each points at its own item while the
  // main message points at the declaration.
  ASSERT_EQ(preceded.related.size(), 2u);
  EXPECT_EQ(preceded.related[0].first.range, test_helpers::range_of(p.code, "use a.b;"));
  EXPECT_EQ(preceded.related[0].second, "Use clause may not come before context declaration");
  EXPECT_EQ(preceded.related[1].first.range, test_helpers::range_of(p.code, "library ieee;"));
  EXPECT_EQ(preceded.related[1].second, "Library clause may not come before context declaration");
  EXPECT_EQ(p.diagnostics[1].code, ErrorCode::UnassociatedContext);
  EXPECT_TRUE(p.diagnostics[1].related.empty());
  // The items before the declaration are dropped.
  ASSERT_EQ(p.file.design_units.size(), 1u);
  // Zero items shows that the two clauses in front were not moved into the declaration, whose own
  // body is empty.
  EXPECT_EQ(std::get<ContextDeclaration>(p.file.design_units[0].second.as_primary()->value).items.size(), 0u);

  // The third kind of context item has its own wording in the note.
  const Parsed reference = parse("context ieee.a; context c is end;");
  ASSERT_EQ(reference.diagnostics.size(), 1u);
  EXPECT_EQ(reference.diagnostics[0].related.at(0).second,
            "Context reference may not come before context declaration");
}

TEST(DesignFile, EveryUnitHasItsOwnTokens) {
  // The broken entity lacks its "is" and fails at "use". That token starts a context item, so the
  // loop goes on and the use clause goes to the architecture.
  const std::string_view code =
      "library ieee;\nentity a is end entity a;\nentity broken\nuse x.y;\narchitecture r of a is begin end r;\n"
      "entity b is end;";
  const Parsed p = parse(code);
  // Fatal, because the rest indexes three units. The extra parentheses keep the commas of the
  // braced list from being read as separate macro arguments.
  ASSERT_EQ(p.heads(), (std::vector<std::string>{"library ieee; | entity a", "use x.y; | architecture r of a",
                                                 "entity b"}))
      << test_helpers::describe(p.diagnostics);

  // The first list starts at the library clause, the second just after the first unit and
  // keeps the broken entity's tokens, the last one holds only its own.
  const auto& [first_tokens, first] = p.file.design_units[0];
  EXPECT_EQ(p.text(0, TokenSpan(0, first_tokens.size() - 1)), "");  // spans lines: text_of gives ""
  EXPECT_EQ(first_tokens.front().kind, Kind::Library);
  EXPECT_EQ(first_tokens.back().kind, Kind::SemiColon);
  // A unit's span leaves out its context clause, although the clause's tokens are in the same
  // list: here the list starts with three tokens for the library clause and the unit starts at
  // token 3.
  EXPECT_EQ(p.text(0, first.span()), "entity a is end entity a;");
  EXPECT_EQ(p.text(0, first.context_clause()->at(0).span()), "library ieee;");
  EXPECT_EQ(p.text(0, TokenSpan::single(first.ident().tree.token)), "a");
  const auto& entity = std::get<EntityDeclaration>(first.as_primary()->value);
  ASSERT_TRUE(entity.end_ident_pos);
  // The list holds ten tokens, numbered 0 to 9, with the final ";" at 9. The repeated name is
  // therefore token 8, which is size() - 2.
  EXPECT_EQ(*entity.end_ident_pos, first_tokens.size() - 2);

  const auto& [second_tokens, second] = p.file.design_units[1];
  // The tokens of "entity broken" stay at the front of this list, so the use clause starts at
  // token 2 and the architecture at token 7. Code must not assume that a unit starts at token 0.
  EXPECT_EQ(second_tokens.front().kind, Kind::Entity);
  EXPECT_EQ(p.text(1, second.span()), "architecture r of a is begin end r;");
  EXPECT_EQ(p.text(1, second.context_clause()->at(0).span()), "use x.y;");

  const auto& [third_tokens, third] = p.file.design_units[2];
  // "entity b is end ;" is five tokens, and the numbering has started again: the span is 0 to 4
  // and the name is token 1.
  EXPECT_EQ(third_tokens.size(), 5u);
  EXPECT_EQ(third.span(), TokenSpan(0, 4));
  EXPECT_EQ(third.ident().tree.token, 1u);
}

TEST(DesignFile, UnitFields) {
  const Parsed p = parse(
      "entity e is generic (n : natural); port (a : bit); signal s : bit; begin assert true; end;\n"
      "architecture rtl of e is signal t : bit; begin t <= a; end;\n"
      "package p is generic (g : integer); end package p;\n");
  ASSERT_EQ(p.file.design_units.size(), 3u) << test_helpers::describe(p.diagnostics);
  EXPECT_TRUE(p.diagnostics.empty());

  const auto& entity = std::get<EntityDeclaration>(p.file.design_units[0].second.as_primary()->value);
  // Generics, ports and "begin" are all optional in an entity, so they are checked before the
  // clauses are dereferenced below.
  ASSERT_TRUE(entity.generic_clause && entity.port_clause && entity.begin_token);
  EXPECT_EQ(p.text(0, entity.generic_clause->span), "generic (n : natural);");
  EXPECT_EQ(entity.declarations.size(), 1u);
  EXPECT_EQ(outline(entity.statements), "[assert true]");
  // A plain "end;" leaves the position of the closing name unset, while "end package p;" further
  // down sets it.
  EXPECT_FALSE(entity.end_ident_pos);
  // Parsing records names but links nothing: the declaration link here and the entity reference of
  // the architecture below are both still unset.
  EXPECT_FALSE(entity.ident.decl.is_set());

  const auto& architecture = std::get<ArchitectureBody>(p.file.design_units[1].second.as_secondary()->value);
  EXPECT_EQ(architecture.entity_name.item.item.to_string(), "e");
  EXPECT_FALSE(architecture.entity_name.reference.is_set());
  EXPECT_EQ(outline(architecture.statements), "[t <= a]");
  EXPECT_EQ(p.text(1, TokenSpan::single(architecture.begin_token)), "begin");
  EXPECT_EQ(p.text(1, TokenSpan::single(architecture.end_token)), "end");

  const auto& package = std::get<PackageDeclaration>(p.file.design_units[2].second.as_primary()->value);
  EXPECT_TRUE(package.generic_clause);
  EXPECT_TRUE(package.end_ident_pos);
}

TEST(DesignFile, NonsenseInputNeverCrashes) {
  // Binary junk, NUL bytes and a unit cut off in the middle of a nested statement.
  std::string junk;
  // The junk is the same on every run. As 131 is odd, the sequence goes through all 256 byte
  // values before it repeats (7, 138, 13, ...), so 4096 bytes contain each value 16 times, NUL
  // included.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) % 256);
  // The length 16 is given because the text contains a NUL: six letters, the NUL and nine more
  // characters. Without it the string would end after "entity".
  const std::string inputs[] = {
      junk,
      std::string("entity\0e is end;", 16),
      "architecture a of e is begin g: for i in 0 to 1 generate b: block begin p: process begin if",
      "configuration c of e is for a for b for c for",
  };
  for (const std::string& input : inputs) {
    const Parsed p = parse(input);
    // Only two things are asked: that the parse returns, and that it does not accept the input
    // silently. Which errors come out is left open.
    EXPECT_FALSE(p.diagnostics.empty());
  }
}

/// A fixture under tests/data/syntax parses cleanly into the expected units.
void expect_fixture(const std::string& name, VhdlStandard standard, const std::vector<std::string>& heads) {
  VhdlParser parser(standard);
  DiagnosticList diagnostics;
  auto parsed = parser.parse_design_file(std::string(ZEVRIK_TEST_DATA) + "/syntax/" + name, diagnostics);
  // A fatal failure in this helper leaves only the helper, so the calling test goes on with the
  // next fixture.
  ASSERT_TRUE(parsed.ok()) << name;
  // Comparing the description with an empty string, instead of testing for emptiness, makes a
  // failure print the unexpected diagnostics.
  EXPECT_EQ(test_helpers::describe(diagnostics.take()), "") << name;
  std::vector<std::string> got;
  for (const auto& [tokens, unit] : parsed->second.design_units) got.push_back(unit_head(unit));
  EXPECT_EQ(got, heads) << name;
}

TEST(DesignFile, RealisticFixtures) {
  expect_fixture("rtl_fifo.vhd", VhdlStandard::VHDL2008, {"entity fifo", "architecture rtl of fifo"});
  // The same file must give the same units under the older edition, so the fixture has to keep to
  // syntax that both accept.
  expect_fixture("rtl_fifo.vhd", VhdlStandard::VHDL1993, {"entity fifo", "architecture rtl of fifo"});
  expect_fixture("testbench.vhd", VhdlStandard::VHDL2008, {"entity fifo_tb", "architecture sim of fifo_tb"});
  expect_fixture("configurations.vhd", VhdlStandard::VHDL2008,
                 {"entity leaf", "architecture fast of leaf", "architecture slow of leaf", "entity top",
                  "architecture struct of top", "configuration top_fast of top", "configuration leaf_cfg of leaf",
                  "configuration top_open of work.top"});

  VhdlParser parser(VhdlStandard::VHDL2008);
  DiagnosticList diagnostics;
  // A file that cannot be read is reported through the returned result and adds nothing to the
  // diagnostics, which are kept for problems in the source text.
  auto missing = parser.parse_design_file(std::string(ZEVRIK_TEST_DATA) + "/syntax/no_such_file.vhd", diagnostics);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(diagnostics.take().empty());
}

TEST(DesignFile, FixtureStructure) {
  VhdlParser parser(VhdlStandard::VHDL2008);
  DiagnosticList diagnostics;
  auto parsed = parser.parse_design_file(std::string(ZEVRIK_TEST_DATA) + "/syntax/rtl_fifo.vhd", diagnostics);
  ASSERT_TRUE(parsed.ok());
  const auto& architecture =
      std::get<ArchitectureBody>(parsed->second.design_units.at(1).second.as_secondary()->value);
  std::vector<std::string> kinds;
  for (const LabeledConcurrentStatement& s : architecture.statements) {
    // Indexed by the position of the alternative in the statement variant, so the order here must
    // follow the order of its types. A new or moved alternative needs the same change in this
    // list.
    static const char* const names[] = {"call", "block", "process", "assert", "assignment",
                                        "instance", "for", "if", "case"};
    // A labelled statement gives "out_reg:if", an unlabelled one just "assignment". The explicit
    // empty string gives both branches of the conditional the same type.
    kinds.push_back((s.label ? s.label->item.to_string() + ":" : std::string()) +
                    names[s.statement.item.value.index()]);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"assignment", "assignment", "assignment", "write_proc:process",
                                             "count_proc:process", "assignment", "out_reg:if", "sync_gen:for",
                                             "sel_gen:case", "guarded_blk:block", "check:assert"}));
}

/// The edition a file under /usr/lib/ghdl/src is written for: its edition folder decides
/// (v93: 1993; v08 and ieee2008: 2008); files outside those folders use no syntax of
/// either edition alone and must parse under both.
std::vector<VhdlStandard> editions_of(const std::filesystem::path& path) {
  // The generic form separates folders with "/", and the slashes around each name below make it
  // match a whole folder and not part of a longer name.
  const std::string p = path.generic_string();
  if (p.find("/v93/") != std::string::npos) return {VhdlStandard::VHDL1993};
  if (p.find("/v08/") != std::string::npos || p.find("/ieee2008/") != std::string::npos) {
    return {VhdlStandard::VHDL2008};
  }
  return {VhdlStandard::VHDL1993, VhdlStandard::VHDL2008};
}

TEST(DesignFile, IeeeSourcesParseWithoutDiagnostics) {
  std::vector<std::filesystem::path> files;
  // This constructor throws when the folder does not exist, so a machine without the sources fails
  // the test instead of passing with nothing read.
  for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/lib/ghdl/src")) {
    const std::string p = entry.path().generic_string();
    // 1987 sources use file declarations of a syntax that later editions dropped.
    if (!entry.is_regular_file() || p.find("/v87/") != std::string::npos) continue;
    if (entry.path().extension() != ".vhdl" && entry.path().extension() != ".vhd") continue;
    files.push_back(entry.path());
  }
  // Directory iteration has no defined order; sorting makes runs repeatable, so the first failing
  // file is the same each time.
  std::sort(files.begin(), files.end());
  // Guards against an incomplete installation, where the loop below would have little or nothing
  // to check.
  ASSERT_GE(files.size(), 50u);
  std::size_t units = 0;
  for (const auto& file : files) {
    for (VhdlStandard standard : editions_of(file)) {
      VhdlParser parser(standard);
      DiagnosticList diagnostics;
      auto parsed = parser.parse_design_file(file.string(), diagnostics);
      ASSERT_TRUE(parsed.ok()) << file;
      EXPECT_EQ(test_helpers::describe(diagnostics.take()), "") << file;
      EXPECT_FALSE(parsed->second.design_units.empty()) << file;
      // Units are counted once per edition, so a file with one unit that is read under both
      // editions adds two.
      units += parsed->second.design_units.size();
    }
  }
  EXPECT_GE(units, 60u);
}

}  // namespace
}  // namespace zevrik

/// @file unit_scan_test.cpp
/// @brief The scan of a file's bytes for the units it may declare: every real header is
/// found whatever stands between its words, and `. all` uses and named words are seen.
#include "project/unit_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "syntax/tokens/kind.h"
#include "syntax/tokens/symbol_table.h"

namespace zevrik {
namespace {

using Names = std::vector<std::string>;

bool holds(const Names& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(UnitScan, FindsEveryUnitHeaderAndItsKey) {
  struct Case {
    const char* text;
    Names declared;
    Names keys;
  };
  const std::vector<Case> cases = {
      {"package Pkg is end;", {"pkg"}, {"p:pkg"}},
      {"package body pkg is end package body pkg;", {"pkg"}, {"b:pkg"}},
      {"entity E is end;", {"e"}, {"p:e"}},
      {"architecture rtl of e is begin end;", {"e", "rtl"}, {"a:e:rtl"}},
      {"configuration cfg of e is for rtl end for; end;", {"cfg", "e"}, {"p:cfg"}},
      {"context ctx is library ieee; end;", {"ctx"}, {"p:ctx"}},
      {"package inst is new work.generic_pkg;", {"inst"}, {"p:inst"}},
      // A generic package is no unit of the library.
      {"package p is generic (package g is new work.q generic map (<>)); end;", {"g", "p"}, {"p:p"}},
      // Comments and line breaks between the words of a header.
      {"package -- says why\n  named /* block\n comment */ is end;", {"named"}, {"p:named"}},
      {"ARCHITECTURE a --\n OF --\n ent\n IS begin end;", {"a", "ent"}, {"a:ent:a"}},
      // A group names something the analysis must know of.
      {"group g : tmpl (s);", {"g"}, {}},
      // An end label repeats the name but is no header of its own.
      {"end package p;", {"p"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const UnitScan scan = scan_unit_headers(c.text, VhdlStandard::VHDL2008);
    for (const std::string& name : c.declared) EXPECT_TRUE(holds(scan.declared, name)) << name;
    EXPECT_EQ(scan.unit_keys, c.keys);
    EXPECT_FALSE(scan.unreadable_name);
  }
}

TEST(UnitScan, AnExtendedOrNonAsciiUnitNameMakesTheFileUnreadable) {
  for (const char* text : {"package \\My Pkg\\ is end;", "entity caf\xe9 is end;"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(scan_unit_headers(text, VhdlStandard::VHDL2008).unreadable_name);
  }
}

TEST(UnitScan, FindsTheLibrariesUsedWhole) {
  const NameIndex index({"vendor"});
  const NamedWords words = named_words("library Vendor; use vendor.all; use other . -- c\n all; use a.b.c;",
                                       VhdlStandard::VHDL2008, index);
  EXPECT_EQ(words.whole_libraries, (Names{"other", "vendor"}));
  EXPECT_EQ(words.names, std::vector<std::size_t>{0});
}

TEST(UnitScan, FindsNamedWordsInAnyLetterCaseOutsideCommentsAndLiterals) {
  const Names names = {"numeric_std", "std_logic_1164", "textio"};
  const NameIndex index(names);
  struct Case {
    const char* text;
    std::vector<std::size_t> found;
  };
  const std::vector<Case> cases = {
      {"use IEEE.Numeric_Std.all; use std.TEXTIO.all;", {0, 2}},
      {"-- textio\n/* numeric_std */ x <= \"std_logic_1164\"; y <= %textio%;", {}},
      {"numeric_stdx textio_ xtextio \\textio\\", {}},
      // A character literal of a quote, a minus or a slash opens nothing.
      {"case c is when '\"' => x := textio.a; when '-' => y := numeric_std.b; end case;", {0, 2}},
      {"x := character'('\"') & std_logic_1164.c;", {1}},
      // After a word that is not reserved, a tick is an attribute's: 'a' is no literal there.
      {"x := s'a'numeric_std;", {0}},
      {"s := \"--\" & textio.c; -- numeric_std", {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(find_named_words(c.text, VhdlStandard::VHDL2008, index), c.found);
  }
}

// Words are hashed eight bytes at a time, the last chunk by one load where the text goes on
// and byte by byte at its very end, and a word with sixteen bytes after its start is measured
// and hashed from one load of them: every length and letter case must hash as the name does.
TEST(UnitScan, FindsNamesOfEveryLengthWrittenInAnyCaseAnywhere) {
  Names names;
  for (std::size_t length = 1; length <= 19; ++length) {
    std::string name;
    for (std::size_t i = 0; i < length; ++i) name += static_cast<char>('a' + (length + i) % 26);
    names.push_back(name);
  }
  names.push_back("x_9z");
  const NameIndex index(names);
  for (std::size_t n = 0; n < names.size(); ++n) {
    std::string upper = names[n];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string tail = "; -- a tail of more than sixteen bytes";
    for (const std::string& text : {names[n], upper, "use " + upper + ";", "x <= " + upper, upper + tail,
                                    std::string(40, ' ') + upper + tail, "\t\r\n\xa0 " + upper + "(0)" + tail}) {
      SCOPED_TRACE(text);
      EXPECT_EQ(find_named_words(text, VhdlStandard::VHDL2008, index), std::vector<std::size_t>{n});
    }
  }
  // A longer or shorter word is another name, and a Latin-1 capital is not lower-cased.
  for (const std::string tail : {"", "                    -- more than sixteen bytes"}) {
    EXPECT_EQ(find_named_words("abcdefghi abcdefgh_ X_9Z_ X\xc9" "9z" + tail, VhdlStandard::VHDL2008, index),
              std::vector<std::size_t>{});
  }
}

// Whether a tick opens a character literal depends on the last token before it, even with
// comments between; the edition decides which words are reserved.
TEST(UnitScan, ReadsATickByTheTokenBeforeItAcrossComments) {
  const NameIndex index({"textio"});
  struct Case {
    const char* text;
    VhdlStandard standard;
    std::vector<std::size_t> found;
  };
  const std::vector<Case> cases = {
      // After a reserved word or an operator, '"' is a character literal...
      {"when -- c\n'\"' => textio", VhdlStandard::VHDL2008, {0}},
      {"x + -- c\n'\"' => textio", VhdlStandard::VHDL2008, {0}},
      {"x + /* c */ '\"' => textio", VhdlStandard::VHDL2008, {0}},
      // ... after a name, the tick is an attribute's and the quote opens a string.
      {"x -- c\n -- d\n'\"' textio \"", VhdlStandard::VHDL2008, {}},
      {"x /* c */ '\"' textio \"", VhdlStandard::VHDL2008, {}},
      {"f(1) '\"' textio \"", VhdlStandard::VHDL2008, {}},
      // `context` is reserved from 2008 on.
      {"y := context'('\"') & textio.c;", VhdlStandard::VHDL1993, {0}},
      {"y := context'('\"') & textio.c;", VhdlStandard::VHDL2008, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(find_named_words(c.text, c.standard, index), c.found);
    // The scan of a design file passes over the words it does not look up, and still reads
    // the tick after one by it.
    NamedWords words;
    ASSERT_TRUE(scan_design_units(c.text, c.standard, &index, &words).has_value());
    EXPECT_EQ(words.names, c.found);
  }
}

// The bytes are read in blocks: a word, comment, literal or tick must read the same wherever
// a block's edge falls within or next to it.
TEST(UnitScan, ReadsTheSameWhereverABlockEnds) {
  const Names names = {"numeric_std", "textio", "abcdefghijklmnopqrstuvwxyz_abcdefghijklmnopqrstuvwxyz_abcdefghijkl"};
  const NameIndex index(names);
  const std::vector<std::string> texts = {
      "x := s'a'numeric_std; -- textio\n",
      "case c is when '\"' => x := textio.a; when '-' => y := numeric_std.b; end case;",
      "s := \"--\" & textio.c; /* numeric_std */ _textio",
      "x -- c\n'\"' numeric_std \"\ntextio",
      "y <= " + names[2] + " & numeric_std_ & \\textio\\;",
  };
  for (const std::string& text : texts) {
    const std::vector<std::size_t> expected = find_named_words(text, VhdlStandard::VHDL2008, index);
    EXPECT_FALSE(expected.empty()) << text;
    for (std::size_t pad = 1; pad <= 140; ++pad) {
      for (const std::string& padded : {std::string(pad, ' ') + text, "--" + std::string(pad, 'x') + "\n" + text,
                                        std::string(pad, ';') + text}) {
        SCOPED_TRACE(padded);
        EXPECT_EQ(find_named_words(padded, VhdlStandard::VHDL2008, index), expected);
      }
    }
  }
}

// The header scan looks closely at few words, and reads a tick by the token before it, which
// it finds looking back. A character literal '"' hides no header; read as an attribute's
// tick, the quote after it opens a string to the line's end.
TEST(UnitScan, ReadsATickBeforeAHeaderByTheTokenBeforeIt) {
  struct Case {
    const char* before;
    bool hidden;
  };
  const std::vector<Case> cases = {
      {"x", true},          {"x_1", true},         {"ALL", true},       {"f(a)", true},     {"v[0]", true},
      {"'a'", true},        {"\\ext id\\", true},  {"x --c\n", true},   {"x /*c*/ ", true}, {"\xe9t\xe9", true},
      {"is", false},        {"IS --c\n", false},   {"=>", false},       {",", false},       {"16#F#", false},
      {"1", false},         {"_is", false},        {"\"s\"", false},    {"x'", false},      {"a.", false},
      {"-", false},         {"--c\n", false},      {"'a' '", false},    {"x -- '\n", true}, {"\"'\" ", false},
      {"__x", true},
  };
  for (const Case& c : cases) {
    for (const char* keyword : {"package", "Entity"}) {
      // The tick at every place of a 64-byte block.
      for (std::size_t pad = 0; pad < 70; pad += 3) {
        const std::string text = std::string(pad, ' ') + c.before + "'\"'; " + keyword + " p is end;";
        SCOPED_TRACE(text);
        const UnitScan scan = scan_unit_headers(text, VhdlStandard::VHDL2008);
        EXPECT_EQ(scan.unit_keys, c.hidden ? Names{} : Names{"p:p"});
        EXPECT_EQ(holds(scan.declared, "p"), !c.hidden);
      }
    }
  }
}

// After every reserved word but `all`, in any letter case, a tick may open a character
// literal; after a name of the same first letters and length it is an attribute's, and the
// quote after it opens a string that hides the header.
TEST(UnitScan, ReadsATickAfterEveryReservedWordAndNoOtherWord) {
  for (VhdlStandard standard : {VhdlStandard::VHDL1993, VhdlStandard::VHDL2008, VhdlStandard::VHDL2019}) {
    std::vector<std::string> reserved;
    for (Kind kind : reserved_words(standard)) reserved.emplace_back(kind_str(kind));
    for (const std::string& word : reserved) {
      std::string upper = word;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // The same first letters and length, the last letter changed to make a name.
      std::string name = word;
      for (char last = 'a'; std::find(reserved.begin(), reserved.end(), name) != reserved.end(); ++last) {
        name.back() = last;
      }
      const bool opens = word != "all";
      for (const auto& [before, literal] :
           std::vector<std::pair<std::string, bool>>{{word, opens}, {upper, opens}, {name, false}}) {
        const std::string text = "x := " + before + "'\"'; package p is end;";
        SCOPED_TRACE(text);
        EXPECT_EQ(scan_unit_headers(text, standard).unit_keys, literal ? Names{"p:p"} : Names{});
      }
    }
  }
}

// A string, a literal of percent signs or an extended identifier of any length ends at its
// closing mark or, left open, at the end of its line or of the file, however many bytes are
// left after it.
TEST(UnitScan, PassesOverLiteralsOfAnyLengthToTheirEnd) {
  for (const char mark : {'"', '%', '\\'}) {
    for (std::size_t length = 0; length <= 40; ++length) {
      const std::string inside = std::string(length / 2, 'a') + (length % 2 ? "package i is" : "") +
                                 std::string(length / 2, ' ');
      const std::string closed = "x := " + std::string(1, mark) + inside + std::string(1, mark) + "; package p is end;";
      const std::string open = "x := " + std::string(1, mark) + inside + "\npackage q is end;";
      const std::string at_end = "x := " + std::string(1, mark) + inside + " package r is";
      for (const auto& [text, key] : std::vector<std::pair<std::string, Names>>{
               {closed, {"p:p"}}, {open, {"p:q"}}, {at_end, {}}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(scan_unit_headers(text, VhdlStandard::VHDL2008).unit_keys, key);
        const std::optional<std::vector<ScannedUnit>> units = scan_design_units(text, VhdlStandard::VHDL2008);
        ASSERT_TRUE(units.has_value());
        EXPECT_EQ(units->size(), key.size());
      }
    }
  }
}

// Words that only look like a header's are passed over: the header keywords after other
// letters, underscores or digits, within comments and literals; a header inside parentheses
// is a generic's; and reserved words name nothing.
TEST(UnitScan, FindsEveryHeaderWhereverItsWordsStandAndNoOther) {
  struct Case {
    std::string text;
    Names keys;
    bool unreadable;
  };
  const std::vector<Case> cases = {
      {"xpackage p is end; package_x q is end; _package r is end; 1package s is end;", {"p:r"}, false},
      {"-- package p is\n/* entity e is */ \"context c is\" %body b is% \\group g\\ is", {}, false},
      {"package p is generic (package g is new work.q generic map (<>)); end; package body p is end;",
       {"p:p", "b:p"},
       false},
      {"architecture a of e is begin end; configuration c of e is for a end for; end; group g : t (s);",
       {"a:e:a", "p:c"},
       false},
      {"package \\ext\\ is end; entity caf\xe9 is end; package body is end;", {"p:caf\xe9"}, true},
      {"(entity e is end;) ) entity f is end; ((] entity g is end;", {"p:f"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (std::size_t pad = 0; pad < 70; pad += 5) {
      const std::string padded = std::string(pad, '\n') + c.text;
      for (VhdlStandard standard : {VhdlStandard::VHDL1993, VhdlStandard::VHDL2008, VhdlStandard::VHDL2019}) {
        const UnitScan scan = scan_unit_headers(padded, standard);
        EXPECT_EQ(scan.unit_keys, c.keys);
        EXPECT_EQ(scan.unreadable_name, c.unreadable);
      }
    }
  }
}

// A word goes on through digits, underscores and Latin-1 letters and ends at any other byte,
// the signs of multiplication and division among them, whether or not sixteen bytes follow.
TEST(UnitScan, EndsAWordWhereTheTokenizerWould) {
  const Names names = {"caf\xe9_1", "a", "b", "abcdefghijklmnopq"};
  const NameIndex index(names);
  struct Case {
    std::string text;
    std::vector<std::size_t> found;
  };
  const std::vector<Case> cases = {
      {"caf\xe9_1 <= 0;", {0}},
      {"caf\xe9_12 CAF\xc9_1", {}},
      {"a\xd7" "b", {1, 2}},
      {"a\xf7" "b", {1, 2}},
      {"a\xa0" "b", {1, 2}},
      {"a[b]", {1, 2}},
      {"abcdefghijklmnopq(a)", {1, 3}},
      {"abcdefghijklmnopqr abcdefghijklmnop", {}},
  };
  for (const Case& c : cases) {
    const std::string padded = std::string(17, '\n') + c.text + ";" + std::string(32, ' ');
    for (const std::string& text : {c.text, c.text + std::string(20, ' ') + ";", padded}) {
      SCOPED_TRACE(text);
      EXPECT_EQ(find_named_words(text, VhdlStandard::VHDL2008, index), c.found);
    }
  }
}

// The units a file is filed under before its parse: kind, name (and entity) as written and
// where the name stands; a file the scan cannot be sure of is parsed up front instead.
TEST(UnitScan, TellsTheDesignUnitsOfAFileOrThatItCannot) {
  struct Case {
    const char* text;
    // Each unit as "kind name [entity]"; empty with `sure` false when the scan gives none.
    Names units;
    bool sure = true;
  };
  const auto describe = [](const ScannedUnit& unit) {
    static const char* const kKinds[] = {"entity", "architecture", "package", "instance", "body", "configuration",
                                         "context"};
    std::string text = std::string(kKinds[static_cast<int>(unit.kind)]) + " " + unit.written_name;
    if (!unit.written_entity.empty()) text += " " + unit.written_entity;
    return text;
  };
  const std::vector<Case> cases = {
      {"library ieee; use ieee.std_logic_1164.all;\nentity E is port (a : bit); end entity;\n"
       "architecture RTL of E is begin end architecture;",
       {"entity E", "architecture RTL E"}},
      {"package P is end package P; package body P is end package body;", {"package P", "body P"}},
      {"package I is new work.g generic map (n => 1); package J is new work.g;", {"instance I", "instance J"}},
      {"configuration C of lib.E is for rtl end for; end; context X is library l; end;",
       {"configuration C E", "context X"}},
      // Instances and headers within brackets, attribute specifications and comments are none.
      {"entity e is generic (package g is new work.q generic map (<>)); attribute a of e : entity is 1; "
       "-- package q is\n end;",
       {"entity e"}},
      // After an end without a name, an entity or architecture still opens a unit of its own.
      {"entity e is end; architecture a of e is begin end;", {"entity e", "architecture a e"}},
      // A package that may be nested, or a name the scan cannot compare: no answer.
      {"package p is end; package body p is end;", {}, false},
      {"architecture a of e is package n is end package; begin end;", {}, false},
      {"entity \\odd name\\ is end;", {}, false},
      {"package p is end package p; -- nothing else", {"package p"}},
      // An instance within a unit is a declaration once the unit's own end follows it...
      {"package body p is package q is new work.g; procedure x is begin end; end package body p; entity e is end;",
       {"body p", "entity e"}},
      {"package p is package q is new work.g; end p;", {"package p"}},
      // ... and may have followed an end that was the unit's: no answer then.
      {"package body p is end; package q is new work.g; entity e is end;", {}, false},
      {"package body p is end; package q is new work.g;", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::vector<ScannedUnit>> units = scan_design_units(c.text, VhdlStandard::VHDL2008);
    ASSERT_EQ(units.has_value(), c.sure);
    if (!units) continue;
    Names found;
    for (const ScannedUnit& unit : *units) found.push_back(describe(unit));
    EXPECT_EQ(found, c.units);
  }
}

// The parse checks what the scan filed against its own tokens: the identifier's bytes and
// the names after `package` must be exactly those the tokens give.
TEST(UnitScan, GivesEachUnitsNamePlaceAndItsNamesAfterPackage) {
  const std::string text =
      "package Pkg is\n  generic (package N is new work.g generic map (<>));\nend package Pkg;\nentity e is end;";
  const std::optional<std::vector<ScannedUnit>> units = scan_design_units(text, VhdlStandard::VHDL2008);
  ASSERT_TRUE(units.has_value());
  ASSERT_EQ(units->size(), 2u);
  const ScannedUnit& package = (*units)[0];
  EXPECT_EQ(text.substr(package.name_offset, package.name_size), "Pkg");
  EXPECT_EQ(package.names_after_package,
            (std::vector<std::pair<std::string, bool>>{{"pkg", false}, {"n", true}, {"pkg", false}}));
  EXPECT_EQ(text.substr((*units)[1].name_offset, (*units)[1].name_size), "e");
  EXPECT_EQ(package.bytes + (*units)[1].bytes, text.size());
}

// The files filed from their scans tell which installed files they may reach by the same
// words as the scan of a needed installed file's words.
TEST(UnitScan, GivesTheSameWordsAsTheWordScan) {
  const std::string text =
      "library ieee, Osvvm; use ieee.std_logic_1164.all; use OSVVM . all;\n"
      "entity e is end; -- comment words\narchitecture a of e is signal s : Std_Logic; begin end;";
  const NameIndex index({"comment", "ieee", "signal", "std_logic", "std_logic_1164", "textio"});
  NamedWords words;
  ASSERT_TRUE(scan_design_units(text, VhdlStandard::VHDL2008, &index, &words).has_value());
  const NamedWords all = named_words(text, VhdlStandard::VHDL2008, index);
  EXPECT_EQ(words.names, all.names);
  EXPECT_EQ(words.names, (std::vector<std::size_t>{1, 2, 3, 4}));
  EXPECT_EQ(words.whole_libraries, all.whole_libraries);
  EXPECT_EQ(words.whole_libraries, (Names{"osvvm", "std_logic_1164"}));
}

// The scan of a design file looks a word up only if a name of its first letter and length
// exists: a word of any case and length is found, a word one letter longer or shorter or of
// another first letter is not.
TEST(UnitScan, FindsTheNamesOfADesignFileWhateverTheirLengthAndCase) {
  std::vector<std::string> names;
  for (std::size_t length : {1, 2, 7, 15, 16, 17, 62, 63, 64, 90}) {
    for (char first : {'a', 'q', 'z'}) {
      std::string name(length, 'k');
      name[0] = first;
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  const NameIndex index(names);
  for (std::size_t n = 0; n < names.size(); ++n) {
    std::string upper = names[n];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string longer = names[n] + "k";
    const std::string other = "b" + names[n].substr(1);
    for (const std::string& word : {names[n], upper}) {
      const std::string text = "entity ent is end; architecture rtl of ent is begin " + word + " <= " + longer + " + " +
                               other + "; end;";
      SCOPED_TRACE(text);
      NamedWords words;
      ASSERT_TRUE(scan_design_units(text, VhdlStandard::VHDL2008, &index, &words).has_value());
      std::vector<std::size_t> expected = {n};
      // A longer name may be the word one letter longer.
      const auto found = std::find(names.begin(), names.end(), longer);
      if (found != names.end()) expected.push_back(static_cast<std::size_t>(found - names.begin()));
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(words.names, expected);
    }
  }
}

// Every answer of the three scans over `bytes`, as text to compare.
std::string all_answers(const std::string& bytes, VhdlStandard standard, const NameIndex& index) {
  std::ostringstream out;
  const UnitScan headers = scan_unit_headers(bytes, standard);
  for (const std::string& name : headers.declared) out << "declared " << name << '\n';
  for (const std::string& key : headers.unit_keys) out << "key " << key << '\n';
  out << "unreadable " << headers.unreadable_name << '\n';
  NamedWords words;
  const std::optional<std::vector<ScannedUnit>> units = scan_design_units(bytes, standard, &index, &words);
  if (units) {
    for (const ScannedUnit& unit : *units) {
      out << "unit " << static_cast<int>(unit.kind) << ' ' << unit.name << ' ' << unit.entity << ' '
          << unit.written_name << ' ' << unit.written_entity << ' ' << unit.name_offset << ' ' << unit.name_size
          << ' ' << unit.bytes;
      for (const auto& [name, instance] : unit.names_after_package) out << ' ' << name << '/' << instance;
      out << '\n';
    }
    for (std::size_t n : words.names) out << "word " << n << '\n';
    for (const std::string& library : words.whole_libraries) out << "whole " << library << '\n';
  } else {
    out << "no units\n";
  }
  const NamedWords named = named_words(bytes, standard, index);
  for (std::size_t n : named.names) out << "named " << n << '\n';
  for (const std::string& library : named.whole_libraries) out << "named whole " << library << '\n';
  return out.str();
}

// Where the processor has 32-byte vectors the bytes are classified with them: every scan must
// answer the same as with 16-byte ones, over text made of the bytes that decide anything
// (marks, word bytes, blanks, Latin-1 letters and signs) and over real headers, whatever their
// place in a block.
TEST(UnitScan, AnswersTheSameWhateverTheVectorWidth) {
  if (!wide_scan_blocks()) GTEST_SKIP() << "no 32-byte vectors here";
  const NameIndex index({"e", "ieee", "numeric_std", "p", "std_logic_1164", "textio", "work"});
  const std::string alphabet =
      "abcdefgpqxzABEGPZ09_ \n\t;.,'\"%\\()[]-/*#&+:=<>" "\xA0\xC0\xD7\xDF\xE9\xF7\xFF\x80\x9F\x01";
  const std::vector<std::string> words = {"package ", "body ", "entity ", "architecture ", "of ", "is ",
                                          "new ", "end ", "context ", "configuration ", "group ", "all ",
                                          "ieee.", "work.all ", "numeric_std ", "textio ", "--", "/*", "*/"};
  std::mt19937 random(12345);
  std::vector<std::string> texts = {
      "library ieee; use ieee.std_logic_1164.all;\npackage p is end package;\npackage body p is end;",
      "entity e is end; architecture a of e is begin x <= s'a'numeric_std; end architecture a;",
      "configuration c of work.e is for a end for; end; context x is library ieee; end context;"};
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    const std::size_t length = random() % 400;
    while (text.size() < length) {
      if (random() % 4 == 0) {
        text += words[random() % words.size()];
      } else {
        text += alphabet[random() % alphabet.size()];
      }
    }
    texts.push_back(std::move(text));
  }
  for (const std::string& text : texts) {
    for (VhdlStandard standard : {VhdlStandard::VHDL1993, VhdlStandard::VHDL2008}) {
      set_wide_scan_blocks(false);
      const std::string narrow = all_answers(text, standard, index);
      set_wide_scan_blocks(true);
      ASSERT_EQ(all_answers(text, standard, index), narrow) << text;
    }
  }
  EXPECT_TRUE(wide_scan_blocks());
}

}  // namespace
}  // namespace zevrik

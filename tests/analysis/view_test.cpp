/// @file view_test.cpp
/// @brief Mode view declarations (2019) with the elements they name or leave out, and file
/// declarations.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_helpers.h"

namespace zevrik {
namespace {

using analysis_test::AnalysisFixture;
using analysis_test::diag;
using analysis_test::with_note;
using Strings = std::vector<std::string>;

// Element names end their lines: a name before a comma or a colon may be declared by
// something unanalysed, and a missing one is then not reported.
constexpr std::string_view kRecords = R"(package records is
  type r is record
    a : bit;
    b : bit;
    c : bit;
  end record;
  type wide is record
    w1, w2, w3, w4, w5 : bit;
  end record;
  subtype r_sub is r;
  constant k : integer := 0;
end package;
)";

// Loads kRecords as records.vhd beside the given package in library work, then returns every
// diagnostic of the run. The caller must construct the fixture with VHDL2019, since nothing here
// selects the standard, and keeps it so that f.at can turn snippets of p.vhd into positions
// afterwards.
Strings analyze_2019(AnalysisFixture& f, std::string_view package) {
  f.add("work", "records.vhd", kRecords);
  f.add("work", "p.vhd", package);
  return f.analyze();
}

// Views that name a, b and c once each, in one list or several, are silent. Naming an unknown
// element leaves the known ones counted, so extra gets an error for d and none for missing
// elements. In bad_mode, c counts as named although k is a constant and not a view.
TEST(ModeViews, NameEachElementOfTheirRecordOnce) {
  AnalysisFixture f(VhdlStandard::VHDL2019);
  const Strings diagnostics = analyze_2019(f, R"(use work.records.all;
package p is
  view full of r is
    a, b : in;
    c : out;
  end view;
  view alias_ok of r is
    a, b, c : view full;
  end view;
  view only_c of r is
    c : in;
  end view;
  view extra of r is
    a, b, c : in;
    d : out;
  end view;
  view bad_mode of r is
    a, b : in;
    c : view k;
  end view;
  view not_record of integer is
    a : in;
  end view;
  view of_subtype of r_sub is
    a, b : in;
    c : out;
    e : in;
  end view;
  view later of r is
    a, b, c : view extra;
  end view;
  view never of r is
    a, b, c : view not_record;
  end view;
end package;
)");
  // The order follows the source. The view later adds no entry, because extra stays declared
  // despite its bad element d, whereas never fails as not_record was dropped. That name is shared
  // by three elements but reported once.
  EXPECT_EQ(diagnostics,
            (Strings{
                diag(f.at("p.vhd", "only_c"), "Missing association of elements 'a' and 'b'", "Unassociated"),
                diag(f.at("p.vhd", "d : out"), "Not a part of record type 'r'", "Unresolved"),
                diag(f.at("p.vhd", "k;"), "Expected view", "MismatchedKinds"),
                with_note(diag(f.at("p.vhd", "integer is"),
                               "The type of a view must be a record type, not integer type 'INTEGER'", "TypeMismatch"),
                          f.at("standard.vhd", "INTEGER"), "Integer type 'INTEGER' declared here"),
                // A subtype of a record type has the record's elements.
                diag(f.at("p.vhd", "e : in"), "Not a part of subtype 'r_sub'", "Unresolved"),
                // A view that failed declares nothing.
                diag(f.at("p.vhd", "not_record;"), "No declaration of 'not_record'", "Unresolved"),
            }));
}

TEST(ModeViews, ListTheMissingElementsInDeclarationOrder) {
  struct Case {
    std::string_view named;
    std::string_view message;
  };
  // Up to three missing names are spelled out; with four, the first three are followed by a count,
  // so naming only w3 gives 'w1', 'w2', 'w4' and 1 more. Entries with a semicolon splice in a
  // second element line: "w2 : in; w2" names w2 twice, which counts once.
  const Case cases[] = {
      {"w2, w3, w4, w5", "Missing association of element 'w1'"},
      {"w1, w3", "Missing association of elements 'w2', 'w4' and 'w5'"},
      {"w4, w5", "Missing association of elements 'w1', 'w2' and 'w3'"},
      {"w3", "Missing association of elements 'w1', 'w2', 'w4' and 1 more"},
      {"w5 : in; w1", "Missing association of elements 'w2', 'w3' and 'w4'"},
      {"w2 : in; w2", "Missing association of elements 'w1', 'w3', 'w4' and 1 more"},
  };
  // A fresh fixture per case keeps the package p of one case out of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    AnalysisFixture f(VhdlStandard::VHDL2019);
    const std::string package = "use work.records.all;\npackage p is\n  view v of wide is\n    " + std::string(c.named) +
                                " : in;\n  end view;\nend package;\n";
    const Strings diagnostics = analyze_2019(f, package);
    EXPECT_EQ(diagnostics, (Strings{diag(f.at("p.vhd", "v of"), c.message, "Unassociated")}));
  }
}

// The first lost fails on its type, yet its open and file name expressions are still analysed,
// giving three errors. It declares nothing, so the second lost is no duplicate, unlike the second
// f1.
TEST(FileDeclarations, DeclareEachFileAndAnalyseBothExpressions) {
  AnalysisFixture f;
  f.add("work", "p.vhd", R"(package p is
  type ft is file of integer;
  file f1, f2 : ft open read_mode is "name";
  file f1 : ft;
  file lost : missing_t open missing_kind is missing_name;
  file lost : ft;
end package;
)");
  // The snippet "f1 :" picks the second declaration, because in the first one f1 is followed by a
  // comma.
  EXPECT_EQ(f.analyze(), (Strings{
                             with_note(diag(f.at("p.vhd", "f1 :"), "Duplicate declaration of 'f1'", "Duplicate"),
                                       f.at("p.vhd", "f1"), "Previously defined here"),
                             diag(f.at("p.vhd", "missing_t"), "No declaration of 'missing_t'", "Unresolved"),
                             diag(f.at("p.vhd", "missing_kind"), "No declaration of 'missing_kind'", "Unresolved"),
                             diag(f.at("p.vhd", "missing_name"), "No declaration of 'missing_name'", "Unresolved"),
                         }));
}

}  // namespace
}  // namespace zevrik

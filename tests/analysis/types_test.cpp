/// @file types_test.cpp
/// @brief Type and subtype declarations: what each kind declares, what a failure leaves
/// declared, the messages of physical units, protected types and records, types that would
/// contain themselves, and the shipped library std.
#include "analysis/types.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_helpers.h"
#include "analysis/standard.h"
#include "data/internal_error.h"

namespace zevrik {
namespace {

using analysis_test::AnalysisFixture;
using analysis_test::diag;
using analysis_test::with_note;
using Strings = std::vector<std::string>;

// The helpers below rely on this wrapping: read_package looks for a package p, and the tests that
// use it add the text to library lib. Occurrence counts passed to at() run over the wrapped text,
// including the package line and the end line.
std::string in_package(std::string_view declarations) {
  return "package p is\n" + std::string(declarations) + "\nend package;\n";
}

// The needle and the name are separate because the needle often needs more text to hit the use and
// not the declaration: "t;" finds the use in "subtype later is t;" and passes over "type t is".
std::string no_declaration(const AnalysisFixture& f, std::string_view needle, std::string_view name,
                           std::size_t nth = 0) {
  return diag(f.at("a.vhd", needle, nth), fmt::format("No declaration of '{}'", name), "Unresolved");
}

// The region of package lib.p, read under the guard.
const Region& package_region(const UnitReadGuard& guard) {
  // The unit must have been analysed, since its decl is dereferenced without a test, and it must
  // be a package, since the results of both as calls are too. The returned region lives in the
  // arena reached through the guard, so callers keep the guard alive for as long as they use it.
  const AnyEnt& package = guard.result()->arena.get(*guard.unit().ident().decl.get());
  return package.kind.as<Design>()->as<Design::Package>()->region;
}

// Call it after analyze(): package_region needs the result that analysis leaves in the unit. A
// missing unit stops at the check instead of being dereferenced.
UnitReadGuard read_package(AnalysisFixture& f) {
  const LibraryUnit* unit = f.root().get_unit(UnitId{f.sym("lib"), PrimaryKind::Package, UnitKey::primary(f.sym("p"))});
  check(unit != nullptr, "no package lib.p");
  return unit->lock().read();
}

// Looks in the given region itself, so a name that is declared only inside a record comes back as
// null. Enumeration literals such as blue are looked up by the test directly in the region.
const AnyEnt* declared(AnalysisFixture& f, const Region& region, std::string_view name) {
  const NamedEntities* found = region.lookup_immediate(Designator(f.sym(name)));
  return found != nullptr ? found->as_single() : nullptr;
}

// Keeps the order of declaration and any repeated names, so overloads appear once for each
// declaration: a file type lists FILE_OPEN twice.
std::vector<std::string> implicit_names(const AnyEnt& type) {
  std::vector<std::string> names;
  for (const AnyEnt* implicit : type.implicits) names.push_back(implicit->designator.to_string());
  return names;
}

// ---- What each kind declares ----------------------------------------------------------------

TEST(TypeDeclarations, EachKindDeclaresItsTypeWithItsLiteralsUnitsElementsAndOperations) {
  AnalysisFixture f;
  f.add("lib", "a.vhd", in_package(R"(  type colour is (red, 'g', blue);
  type count is range 0 to 10;
  type ratio is range 0.0 to 1.0;
  type length is range 0 to 1000 units nm; um = 1000 nm; mm = 1000 um; end units;
  type counts is array (natural range <>) of count;
  type pair is record first, second : colour; end record;
  type pointer is access pair;
  type log is file of string;
  subtype small is count;)"));
  // Analysis has to run before the package is read below, and an empty list makes sure the rows
  // are not judged on a partly failed package.
  EXPECT_EQ(f.analyze(), Strings{});

  const UnitReadGuard guard = read_package(f);
  const Region& region = package_region(guard);
  struct Row {
    std::string_view name;
    Type::Variant kind;
    // The first implicit declarations, in order.
    Strings first_implicits;
  };
  // An empty list makes no statement about the implicit declarations: for counts and small the
  // names are cut to length 0 and only the kind of type is tested.
  const std::vector<Row> rows = {
      {"colour", Type::Variant::Enum, {"red", "'g'", "blue", "TO_STRING", "MINIMUM", "MAXIMUM", "\"=\""}},
      {"count", Type::Variant::Integer, {"MINIMUM", "MAXIMUM", "TO_STRING"}},
      {"ratio", Type::Variant::Real, {"MINIMUM", "MAXIMUM", "TO_STRING"}},
      {"length", Type::Variant::Physical, {"nm", "um", "mm", "MINIMUM"}},
      {"counts", Type::Variant::Array, {}},
      {"pair", Type::Variant::Record, {"\"=\"", "\"/=\""}},
      {"pointer", Type::Variant::Access, {"DEALLOCATE", "\"=\"", "\"/=\""}},
      {"log", Type::Variant::File, {"FILE_OPEN", "FILE_OPEN", "FILE_CLOSE", "READ"}},
      {"small", Type::Variant::Subtype, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AnyEnt* ent = declared(f, region, row.name);
    // Stops the test at an undeclared name or, on the next line, at an entity that is no type,
    // because the code after that dereferences both.
    ASSERT_NE(ent, nullptr);
    ASSERT_TRUE(ent->kind.is<Type>());
    EXPECT_EQ(ent->kind.as<Type>()->variant(), row.kind);
    Strings names = implicit_names(*ent);
    // Cuts the names to the length of the expected list, so later implicit declarations are
    // ignored. Taking the smaller size matters when a type has fewer than expected: resizing up
    // would add empty strings, whereas the short list stays short and fails the comparison
    // plainly.
    names.resize(std::min(names.size(), row.first_implicits.size()));
    EXPECT_EQ(names, row.first_implicits);
  }
  // Integer types get "mod" and "rem", real types do not.
  const auto has_mod = [&](std::string_view name) {
    // Operators print with their quotes, so the search is for "mod" with the quotes as part of the
    // name. The lookup is dereferenced without a test because the rows above have already found
    // count and ratio.
    const Strings names = implicit_names(*declared(f, region, name));
    return std::find(names.begin(), names.end(), "\"mod\"") != names.end();
  };
  EXPECT_TRUE(has_mod("count"));
  EXPECT_FALSE(has_mod("ratio"));
  // Literals and units are declared beside the type; record elements only in the record.
  EXPECT_NE(region.lookup_immediate(Designator(f.sym("blue"))), nullptr);
  EXPECT_NE(declared(f, region, "um"), nullptr);
  EXPECT_EQ(region.lookup_immediate(Designator(f.sym("first"))), nullptr);
  // The single declaration "first, second : colour" must give two elements in the order written.
  const auto& elements = declared(f, region, "pair")->kind.as<Type>()->as<Type::Record>()->elements;
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[1]->designator.to_string(), "second");
}

// A later subtype of each type shows whether the type was declared.
TEST(TypeDeclarations, AFileOfAnArrayWithoutBoundsIsReadWithItsLength) {
  AnalysisFixture f;
  // The read procedure takes a third parameter for the length when the file holds bit_vector,
  // which has no bounds. The subtype byte has fixed bounds, so its file is read with two
  // parameters, as is a file of integer. The last two calls reverse this, one with a length too
  // many and one with a length missing.
  f.add("work", "p.vhd", R"(package p is
  subtype byte is bit_vector(0 to 7);
  type vectors is file of bit_vector;
  type bytes is file of byte;
  type numbers is file of integer;
end package;
package body p is
  procedure get is
    file fv : vectors;
    file fb : bytes;
    file fn : numbers;
    variable v : bit_vector(0 to 7);
    variable i : integer;
    variable n : natural;
  begin
    read(fv, v, n);
    read(fb, v);
    read(fn, i);
    read(fn, i, n);
    read(fv, v);
  end procedure;
end package body;
)");
  const Strings found = f.analyze();
  // Stops before the indexing below if a report is missing or added, and prints the list that was
  // found.
  ASSERT_EQ(found.size(), 2u) << ::testing::PrintToString(found);
  // Just the start of each message is compared, since what follows it is not the subject here. The
  // needle "read(fv, v);" has the closing parenthesis so that it does not hit the valid call
  // read(fv, v, n).
  EXPECT_TRUE(found[0].starts_with(f.at("p.vhd", "read(fn, i, n)") + ": Could not resolve call to 'read'")) << found[0];
  EXPECT_TRUE(found[1].starts_with(f.at("p.vhd", "read(fv, v);") + ": Could not resolve call to 'read'")) << found[1];
}

TEST(TypeDeclarations, AReportedFailureDeclaresNothingExceptAFileType) {
  struct Case {
    std::string_view declaration;
    bool declared;
  };
  // The flag tells whether t exists after the error. An array, access or subtype declaration with
  // an unknown type leaves nothing behind, but a file type stays declared, and so does a record of
  // which one element failed.
  const std::vector<Case> cases = {
      {"type t is array (0 to 1) of missing;", false},
      {"type t is access missing;", false},
      {"subtype t is missing;", false},
      {"type t is file of missing;", true},
      {"type t is record a : missing; b : integer; end record;", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    AnalysisFixture f;
    // The subtype later is the probe: if t was not declared, its use here brings a second report,
    // and if it was, the unknown name stays the only error.
    f.add("lib", "a.vhd", in_package(std::string(c.declaration) + "\n  subtype later is t;"));
    Strings expected = {no_declaration(f, "missing", "missing")};
    if (!c.declared) expected.push_back(no_declaration(f, "t;", "t"));
    EXPECT_EQ(f.analyze(), expected);
  }
}

// A name that a package nested elsewhere may declare proves nothing when missing: the type
// is declared all the same, so its own uses are not reported.
TEST(TypeDeclarations, AFailureThatReportedNothingStillDeclaresTheType) {
  for (std::string_view declaration : {"type t is array (0 to 1) of word;", "type t is access word;",
                                       "subtype t is word;", "type t is range 0 to word;"}) {
    SCOPED_TRACE(declaration);
    AnalysisFixture f;
    // The package word is nested in holder and not visible in p. That such a name exists is enough
    // to hold back the report about word in a.vhd.
    f.add("lib", "holder.vhd", "package holder is\n  package word is\n  end package;\nend package;\n");
    f.add("lib", "a.vhd", in_package("  " + std::string(declaration) + "\n  subtype later is t;"));
    // The empty list shows two things at once: word itself was not reported, and the subtype later
    // found t in spite of the unresolved name.
    EXPECT_EQ(f.analyze(), Strings{});
  }
}

// ---- Numeric ranges -------------------------------------------------------------------------

TEST(TypeDeclarations, ARangeOfNeitherIntegersNorRealsDeclaresNothing) {
  AnalysisFixture f;
  // FALSE to TRUE is a proper range of an enumeration, but a range type definition needs integer
  // or real bounds. As t is then not declared, both later uses are reported: occurrence 0 of "t;"
  // is in the subtype, occurrence 1 in the signal.
  f.add("lib", "a.vhd",
        "entity e is end entity;\narchitecture a of e is\n  type t is range FALSE to TRUE;\n"
        "  subtype s is t;\n  signal sig : t;\nbegin\nend architecture;\n");
  EXPECT_EQ(f.analyze(), (Strings{diag(f.at("a.vhd", "FALSE"), "Expected real or integer range", "TypeMismatch"),
                                  no_declaration(f, "t;", "t"), no_declaration(f, "t;", "t", 1)}));
}

// ---- Physical types -------------------------------------------------------------------------

TEST(TypeDeclarations, ASecondaryUnitOfAnotherPhysicalTypeIsReportedAndStillDeclared) {
  AnalysisFixture f;
  // The unit bad is refused for its base unit fs, which belongs to TIME, but worse = 2 bad brings
  // no report, so bad was declared all the same. FALSE is an enumeration literal and therefore an
  // overloaded name, which has a message of its own. In self = 2 self the unit is not yet visible
  // in its own definition.
  f.add("lib", "a.vhd", in_package(R"(  type length is range 0 to 1000 units
    nm;
    bad = 10 fs;
    worse = 2 bad;
    odd = 1 FALSE;
    self = 2 self;
  end units;)"));
  EXPECT_EQ(f.analyze(),
            (Strings{diag(f.at("a.vhd", "fs"), "Physical unit of type 'TIME' does not match physical type 'length'",
                          "TypeMismatch"),
                     diag(f.at("a.vhd", "FALSE"), "Overloaded name may not be physical unit", "MismatchedKinds"),
                     no_declaration(f, "self;", "self")}));
}

// ---- Protected types ------------------------------------------------------------------------

TEST(TypeDeclarations, ProtectedBodiesNeedOneDeclarationAndDeclarationsOneBody) {
  AnalysisFixture f;
  // Only shared_counter is completed properly, by its first body. The others each break one rule:
  // its second body is a duplicate, stray has no declaration, plain is declared as an integer
  // type, and lonely never gets a body.
  f.add("lib", "a.vhd", R"(package p is
  type shared_counter is protected
    procedure increment;
  end protected;
  type lonely is protected end protected;
  type plain is range 0 to 1;
end package;
package body p is
  type shared_counter is protected body
    variable count : integer := 0;
    procedure increment is begin end procedure;
  end protected body;
  type shared_counter is protected body end protected body;
  type stray is protected body end protected body;
  type plain is protected body end protected body;
end package body;
)");
  // Occurrence 0 of shared_counter is the declaration, 1 the first body and 2 the second, so the
  // duplicate is noted against the first body. The missing body of lonely comes last although its
  // declaration stands first in the file: it can be known only at the end of the package body.
  EXPECT_EQ(f.analyze(),
            (Strings{with_note(diag(f.at("a.vhd", "shared_counter", 2), "Duplicate declaration of 'shared_counter'",
                                    "Duplicate"),
                               f.at("a.vhd", "shared_counter", 1), "Previously defined here"),
                     diag(f.at("a.vhd", "stray"), "No declaration of protected type 'stray'", "Unresolved"),
                     diag(f.at("a.vhd", "plain", 1), "'plain' is not a protected type", "TypeMismatch"),
                     diag(f.at("a.vhd", "lonely"), "Missing body for protected type 'lonely'",
                          "MissingProtectedBodyType")}));
}

// ---- Records --------------------------------------------------------------------------------

TEST(TypeDeclarations, RecordElementsDeclaredTwiceAreReported) {
  AnalysisFixture f;
  // Covers a repetition within one identifier list and one across two declarations. The second a
  // has another type than the first, which makes no difference: record elements cannot be
  // overloaded.
  f.add("lib", "a.vhd", in_package(R"(  type r is record
    a : integer;
    b, b : bit;
    a : boolean;
  end record;)"));
  // The parameter pos is the repeated element, where the error is placed, and first is the earlier
  // element, where the note points.
  const auto duplicate = [&](std::string_view name, const std::string& pos, const std::string& first) {
    return with_note(diag(pos, fmt::format("Duplicate declaration of '{}'", name), "Duplicate"), first,
                     "Previously defined here");
  };
  EXPECT_EQ(f.analyze(), (Strings{duplicate("b", f.at("a.vhd", "b :"), f.at("a.vhd", "b,")),
                                  duplicate("a", f.at("a.vhd", "a : boolean"), f.at("a.vhd", "a : integer"))}));
}

// ---- Types that name themselves ------------------------------------------------------------

TEST(TypeDeclarations, ATypeNamedInItsOwnDefinitionIsReportedOnce) {
  struct Case {
    std::string_view declarations;
    std::string_view needle;
    std::string_view message;
    std::string_view code;
  };
  // The message depends on whether t can be found at all. Without an incomplete declaration the
  // name is unknown inside its own definition; with one it is found, and the cycle itself is
  // reported. Cycles may be indirect: t contains v, whose elements are t, and a designates b,
  // which designates a. In both cases the report is at the use that closes the cycle.
  const std::vector<Case> cases = {
      // Not declared yet where it is named.
      {"type t is array (0 to 1) of t;", "t;", "No declaration of 't'", "Unresolved"},
      {"subtype t is t;", "t;", "No declaration of 't'", "Unresolved"},
      {"type t is record a : t; end record;", "t;", "No declaration of 't'", "Unresolved"},
      // Named through an earlier incomplete declaration.
      {"type t;\n  type t is array (0 to 1) of t;", "t;", "Type 't' cannot contain itself", "TypeMismatch"},
      {"type t;\n  subtype t is t;", "t;", "Type 't' cannot contain itself", "TypeMismatch"},
      {"type t;\n  type t is record a : t; end record;", "t;", "Type 't' cannot contain itself", "TypeMismatch"},
      {"type t;\n  type t is access t;", "t;", "Access type 't' cannot designate itself", "TypeMismatch"},
      {"type t;\n  type v is array (0 to 1) of t;\n  type t is record a : v; end record;", "v;",
       "Type 't' cannot contain itself", "TypeMismatch"},
      {"type a;\n  type b is access a;\n  type a is access b;", "b;", "Access type 'a' cannot designate itself",
       "TypeMismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations);
    AnalysisFixture f;
    f.add("lib", "a.vhd", in_package("  " + std::string(c.declarations)));
    // The last occurrence of the needle is the use.
    std::size_t uses = 0;
    // Builds the same text that was added to the fixture, so that the count below agrees with what
    // at() searches.
    const std::string text = in_package("  " + std::string(c.declarations));
    for (std::size_t at = text.find(c.needle); at != std::string::npos; at = text.find(c.needle, at + 1)) ++uses;
    // Occurrences count from 0, so the last is uses - 1. For "type t;" followed by "type t is
    // array (0 to 1) of t;" the needle "t;" occurs twice and the index is 1. A needle that does
    // not occur would make the unsigned subtraction wrap round. The list of one element also shows
    // that the cycle is reported once.
    EXPECT_EQ(f.analyze(), Strings{diag(f.at("a.vhd", c.needle, uses - 1), c.message, c.code)});
  }
}

// Only the first full declaration completes an incomplete type; a second is a homograph.
TEST(TypeDeclarations, ASecondFullDeclarationAfterAnIncompleteOneIsADuplicate) {
  AnalysisFixture f;
  f.add("lib", "a.vhd", in_package("  type t;\n  type t is range 0 to 1;\n  type t is range 0 to 2;"));
  // The needle "t is" passes over the incomplete "type t;", so the note is expected at the first
  // full declaration and not at the incomplete one.
  EXPECT_EQ(f.analyze(), Strings{with_note(diag(f.at("a.vhd", "t is", 1), "Duplicate declaration of 't'", "Duplicate"),
                                           f.at("a.vhd", "t is"), "Previously defined here")});
}

TEST(TypeDeclarations, ALiteralNamedLikeItsTypeIsDeclaredAndTheTypeReported) {
  AnalysisFixture f;
  f.add("lib", "a.vhd", in_package("  type t is (a, t);"));
  // The literals are declared before the type name, so it is the type that is reported, and the
  // "previous" definition is the literal that stands after it in the text.
  EXPECT_EQ(f.analyze(), Strings{with_note(diag(f.at("a.vhd", "t is"), "Duplicate declaration of 't'", "Duplicate"),
                                           f.at("a.vhd", "t)"), "Previously defined here")});
}

// ---- Library std ----------------------------------------------------------------------------

// A Latin-1 file as UTF-8 text, the form the fixture parses.
std::string read_latin1_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // ASSERT_TRUE cannot be used in a function that returns a value, so an unreadable file records a
  // failure and the function goes on with empty text.
  EXPECT_TRUE(in) << path;
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string text;
  for (const char c : bytes.str()) {
    // A plain char may be signed, and bytes from 0x80 up would then be negative and fail the
    // comparison and the shift below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      // A Latin-1 byte is its own code point, at most 0xFF, so two UTF-8 bytes are enough. For
      // 0xE9, the upper two bits are 3 and give 0xC3; the lower six are 0x29 and give 0xA9.
      text += static_cast<char>(0xC0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

TEST(StandardLibrary, TheShippedStdAnalysesCleanAndCompletesEveryStandardType) {
  struct Edition {
    VhdlStandard standard;
    std::string folder;
    std::vector<std::string_view> files;
  };
  // The 1993 edition is listed without env.vhd, and standard.vhd leads each list.
  for (const Edition& edition : {Edition{VhdlStandard::VHDL1993, "std/1993/", {"standard.vhd", "textio.vhd"}},
                                 Edition{VhdlStandard::VHDL2008, "std/", {"standard.vhd", "textio.vhd", "env.vhd"}},
                                 Edition{VhdlStandard::VHDL2019, "std/2019/", {"standard.vhd", "textio.vhd", "env.vhd"}}}) {
    SCOPED_TRACE(edition.folder);
    // Leaves out the fixture's own std, so that the library under test is the one read from the
    // files below.
    AnalysisFixture f(edition.standard, /*with_std=*/false);
    for (std::string_view file : edition.files) {
      f.add("std", file,
            read_latin1_file(std::string(ZEVRIK_SOURCE_DIR) + "/vhdl_libraries/" + edition.folder + std::string(file)));
    }
    // The unit in lib uses line from textio, which shows that the shipped packages can also be
    // used from another library.
    f.add("lib", "a.vhd", "use std.textio.all;\npackage p is\n  subtype t is line;\nend package;\n");
    EXPECT_EQ(f.analyze(), Strings{});
    // The ids are set when the package standard has been found complete; the assertion keeps the
    // next line from dereferencing an empty optional.
    ASSERT_TRUE(f.root().standard_types.has_value());
    const StandardTypes& ids = *f.root().standard_types;
    // Only VHDL-1993 lacks BOOLEAN_VECTOR.
    EXPECT_EQ(ids.boolean_vector.has_value(), edition.standard != VhdlStandard::VHDL1993);
    // Every id must lead to an entity that the source file has filled in: it is no longer of the
    // incomplete kind and has the position of its declaration. The scope trace names the type,
    // which an EntityId alone would not show in a failure.
    for (EntityId id : {ids.boolean, ids.bit, ids.bit_vector, ids.character, ids.string, ids.integer, ids.natural,
                        ids.real, ids.time, ids.file_open_kind, ids.file_open_status, ids.severity_level}) {
      const AnyEnt& ent = f.root().arenas.get(id);
      SCOPED_TRACE(ent.designator.to_string());
      EXPECT_FALSE(ent.kind.as<Type>()->is<Type::Incomplete>());
      EXPECT_EQ(ent.decl_pos.has_value(), true);
    }
    EXPECT_TRUE(f.root().arenas.get(ids.real).kind.as<Type>()->is<Type::Real>());
    EXPECT_TRUE(f.root().arenas.get(ids.time).kind.as<Type>()->is<Type::Physical>());
  }
}

TEST(StandardLibrary, AStandardTypeInLowerCaseLeavesTheStandardPackageUnset) {
  AnalysisFixture f(VhdlStandard::VHDL2008, /*with_std=*/false);
  std::string text(analysis_test::kStandardPackage);
  // The needle with " is" selects the declaration of the type, and 7 is the length of BOOLEAN, so
  // the rest of the line stays. If the text were not found, replace would throw for a position
  // past the end.
  text.replace(text.find("BOOLEAN is"), 7, "boolean");
  f.add("std", "standard.vhd", text);
  // Declares an integer, an enumeration and an array type, which would normally get implicit
  // operations. The analysis must finish without the standard types to build them from.
  f.add("lib", "a.vhd", in_package("  type t is range 0 to 1;\n  type u is (x, y);\n  type w is array (0 to 1) of u;"));
  DiagnosticList diagnostics;
  f.root().analyze(diagnostics);
  Strings messages;
  // The problem is reported through the messages of the design root, not through a diagnostic at a
  // source position, so the list filled by analyze() is not examined. A single message is
  // expected, however many types were declared meanwhile.
  for (const Message& message : f.root().messages()) messages.push_back(message.message);
  EXPECT_EQ(messages, Strings{"Package 'standard' of library 'std' does not declare the type BOOLEAN: the standard "
                              "types and operations are not defined"});
}

}  // namespace
}  // namespace zevrik

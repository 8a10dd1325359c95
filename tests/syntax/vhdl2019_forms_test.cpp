/// @file vhdl2019_forms_test.cpp
/// @brief VHDL-2019 forms read into the tree: conditional initial values and returns, generic
/// type classes, an interface list ending in a semicolon, named return subtypes, sequential
/// blocks and the type attributes of 2019 as type marks; each parses clean, formats to
/// the same tokens, and its 2008 neighbour still errors.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "formatting/formatter.h"
#include "outline.h"
#include "parse_helpers.h"
#include "syntax/parser.h"

namespace zevrik {
namespace {

struct Parsed {
  // The tree's names live in the parser's symbol table: it is kept as long as the tree.
  std::shared_ptr<SymbolTable> symbols;
  DesignFile file;
  std::vector<Diagnostic> diagnostics;
};

Parsed parse(std::string_view text, VhdlStandard standard) {
  const VhdlParser parser(standard);
  DiagnosticList diagnostics;
  DesignFile file = parser.parse_design_source(Source::inline_source("/test/v19.vhd", text), diagnostics);
  return Parsed{parser.symbols, std::move(file), diagnostics.take()};
}

std::string token_kinds(const DesignFile& file) {
  std::string out;
  for (const auto& [tokens, unit] : file.design_units) {
    for (const Token& token : tokens) out += std::string(kind_name(token.kind)) + " ";
  }
  return out;
}

// The outline of the declarations of a package, a package body's subprograms' statements,
// or an entity's generics: whichever the unit is.
std::string outline_of(const DesignFile& file) {
  std::string out;
  for (const auto& [tokens, unit] : file.design_units) {
    if (const AnyPrimaryUnit* primary = unit.as_primary()) {
      if (const auto* package = std::get_if<PackageDeclaration>(&primary->value)) {
        out += test_helpers::outline(package->declarations);
      } else if (const auto* entity = std::get_if<EntityDeclaration>(&primary->value)) {
        if (entity->generic_clause) out += test_helpers::outline(*entity->generic_clause);
      }
    } else if (const auto* body = std::get_if<PackageBody>(&unit.as_secondary()->value)) {
      for (const auto& declaration : body->declarations) {
        if (const auto* subprogram = get_node_if<SubprogramBody>(&declaration.item.value)) {
          out += test_helpers::outline(subprogram->statements);
        }
      }
    }
  }
  return out;
}

TEST(Vhdl2019Forms, ParseFormatAndKeepTheirTokens) {
  struct Row {
    std::string text;
    std::string outline;  // a piece of the tree's outline
    std::string error_2008;
  };
  const std::vector<Row> rows = {
      {"package p is\n  constant c : integer := 1 when true else 2 when false else 3;\nend package;\n",
       "constant c : integer := 1 when true else 2 when false else 3", "Expected ';'"},
      {"package body p is\n  function f(x : integer) return integer is\n  begin\n    return x when x > 0 else -x;\n"
       "  end function;\nend package body;\n",
       "return x when x > 0 else -x", "Expected ';'"},
      {"entity e is\n  generic (\n    type t1 is private;\n    type t2 is (<>);\n    type t3 is range <>;\n"
       "    type t4 is array (natural range <>) of type is private;\n    type t5 is access type is private\n  );\n"
       "end entity;\n",
       "type t1; type t2; type t3; type t4; type t5", ""},
      {"entity e is\n  generic (\n    n : integer := 1;\n  );\nend entity;\n", "n", "Last interface element may not end with ';'"},
      // A named return subtype, in a declaration and in a body.
      {"package p is\n  function f(x : integer) return rv of bit_vector;\nend package;\n",
       "function f (constant x : integer) return rv of bit_vector", "Expected 'is' or ';'"},
      {"package body p is\n  function f return rv of bit_vector is\n    variable v : rv;\n  begin\n    return v;\n"
       "  end function;\nend package body;\n",
       "[return v]", "Expected 'is' or ';'"},
      // Sequential blocks: labelled with is, and bare, ending in end block or end.
      {"package body p is\n  procedure q is\n  begin\n    b : block is\n      variable v : integer;\n    begin\n"
       "      v := 1;\n    end block b;\n    block\n    begin\n      null;\n    end;\n  end procedure;\nend package body;\n",
       "[b: block [variable v : integer] begin [v := 1] end block; block [] begin [null] end block]",
       "Expected 'wait', 'assert'"},
      // Type attributes of 2019 as type marks.
      {"package p is\n  constant k : ap'designated_subtype := 1;\n  signal v : ints8'index;\n"
       "  variable e : arr'element;\n  variable s : sig'subtype;\nend package;\n",
       "constant k : ap'designated_subtype := 1; signal v : ints8'index; variable e : arr'element; "
       "variable s : sig'subtype",
       "Expected ';'"},
  };
  for (const Row& row : rows) {
    const Parsed parsed = parse(row.text, VhdlStandard::VHDL2019);
    EXPECT_TRUE(parsed.diagnostics.empty()) << row.text << test_helpers::describe(parsed.diagnostics);
    EXPECT_NE(outline_of(parsed.file).find(row.outline), std::string::npos) << outline_of(parsed.file);

    const std::string formatted = format_design_file(parsed.file);
    const Parsed again = parse(formatted, VhdlStandard::VHDL2019);
    EXPECT_TRUE(again.diagnostics.empty()) << formatted;
    EXPECT_EQ(token_kinds(again.file), token_kinds(parsed.file)) << formatted;
    EXPECT_EQ(format_design_file(again.file), formatted);

    if (!row.error_2008.empty()) {
      const Parsed old = parse(row.text, VhdlStandard::VHDL2008);
      ASSERT_FALSE(old.diagnostics.empty()) << row.text;
      EXPECT_EQ(old.diagnostics[0].message.substr(0, row.error_2008.size()), row.error_2008) << row.text;
    }
  }
}

// A malformed form is one syntax error, and the declarations after it are read.
TEST(Vhdl2019Forms, MalformedFormsRecover) {
  const Parsed missing_else = parse(
      "package p is\n  constant c : integer := 1 when true;\n  constant d : integer := 2;\nend package;\n",
      VhdlStandard::VHDL2019);
  ASSERT_EQ(missing_else.diagnostics.size(), 1u) << test_helpers::describe(missing_else.diagnostics);
  EXPECT_EQ(missing_else.diagnostics[0].message, "Expected 'else'");
  EXPECT_NE(outline_of(missing_else.file).find("constant d"), std::string::npos);

  // A block without begin is one error; the statements after it are read.
  const Parsed no_begin = parse(
      "package body p is\n  procedure q is\n  begin\n    block is\n      variable v : integer;\n    end block;\n"
      "    null;\n  end procedure;\nend package body;\n",
      VhdlStandard::VHDL2019);
  ASSERT_EQ(no_begin.diagnostics.size(), 1u) << test_helpers::describe(no_begin.diagnostics);
  EXPECT_EQ(no_begin.diagnostics[0].message, "Expected 'begin'");
  EXPECT_NE(outline_of(no_begin.file).find("end block; null]"), std::string::npos) << outline_of(no_begin.file);

  // A return identifier without its type mark recovers as a return without one does.
  auto messages = [](const Parsed& parsed) {
    std::string out;
    for (const Diagnostic& d : parsed.diagnostics) out += d.message + "\n";
    return out;
  };
  const std::string after = "\n  constant d : integer := 2;\nend package;\n";
  EXPECT_EQ(messages(parse("package p is\n  function f return rv of;" + after, VhdlStandard::VHDL2019)),
            messages(parse("package p is\n  function f return ;" + after, VhdlStandard::VHDL2019)));

  // An attribute that is no type stays out of the type mark, in 2019 as before.
  const std::string not_type = "package p is\n  signal v : arr'length;" + after;
  const Parsed not_type_2019 = parse(not_type, VhdlStandard::VHDL2019);
  ASSERT_FALSE(not_type_2019.diagnostics.empty());
  EXPECT_EQ(not_type_2019.diagnostics[0].message, "Expected ';'");
  EXPECT_EQ(not_type_2019.diagnostics.size(), parse(not_type, VhdlStandard::VHDL2008).diagnostics.size());
  EXPECT_NE(outline_of(not_type_2019.file).find("constant d"), std::string::npos) << outline_of(not_type_2019.file);

  const Parsed no_class = parse("entity e is\n  generic (type t is; n : integer);\nend entity;\n", VhdlStandard::VHDL2019);
  ASSERT_EQ(no_class.diagnostics.size(), 1u) << test_helpers::describe(no_class.diagnostics);
  EXPECT_EQ(no_class.diagnostics[0].message, "Expected 'private', '<>' or '('");
  EXPECT_NE(outline_of(no_class.file).find("constant n : integer"), std::string::npos) << outline_of(no_class.file);
}

}  // namespace
}  // namespace zevrik

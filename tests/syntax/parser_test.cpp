/// @file parser_test.cpp
/// @brief The token loop of a design source (tokenizer errors, ignored regions and tool
/// directives) and the parse of whole sources and files into design files.
#include "syntax/parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace zevrik {
namespace {

struct Read {
  std::string tokens;  // kind names, identifiers by name
  std::vector<Diagnostic> diagnostics;
};

Read read(std::string_view text) {
  VhdlParser parser(VhdlStandard::VHDL2008);
  const Source source = Source::inline_source("/test/design.vhd", text);
  DiagnosticList diagnostics;
  Read out;
  out.tokens = parser.with_parsing_context(source, diagnostics, [](ParsingContext& ctx) {
    std::string joined;
    for (const Token& t : ctx.stream.tokens()) {
      joined += joined.empty() ? "" : " ";
      joined += t.symbol() ? t.symbol()->to_string() : std::string(kind_name(t.kind));
    }
    return joined;
  });
  out.diagnostics = diagnostics.take();
  return out;
}

std::string messages(const Read& r) {
  std::string out;
  for (const Diagnostic& d : r.diagnostics) {
    out += (out.empty() ? "" : "; ") + d.message + " @" + std::to_string(d.pos.range.start.line) + ":" +
           std::to_string(d.pos.range.start.character);
  }
  return out;
}

TEST(VhdlParser, SharesOneSymbolTableForItsEdition) {
  VhdlParser parser(VhdlStandard::VHDL1993);
  EXPECT_EQ(parser.standard, VhdlStandard::VHDL1993);
  EXPECT_EQ(parser.symbols->keyword_count(), 97u);
}

TEST(VhdlParser, TokenLoop) {
  struct Row {
    const char* text;
    const char* tokens;
    const char* diagnostics;
  };
  const Row rows[] = {
      {"", "", ""},
      {"-- morvane off\nentity e is\n-- morvane on\n", "", ""},
      {"a $ b", "a b", "Illegal token @0:2"},
      // A directive line leaves no token and no diagnostic.
      {"begin\n`protect begin_protected\nend", "Begin End", ""},
      {"a\n`define x = \"1\" then -- c\nb", "a b", ""},
      // At the very end of the source: reported at the grave accent.
      {"a `", "a", "Expecting identifier @0:2"},
      // Followed by anything but an identifier: reported there, the rest of the line dropped.
      {"`42 abc\nnxt", "nxt", "Expecting identifier @0:1"},
      // A conditional analysis directive is evaluated: a malformed condition reads its branch.
      {"`if x\nnxt", "nxt", "Expected '=', '/=', '<', '<=', '>' or '>=' @0:3; Missing `end if @0:0"},
      {"` ; x\ny", "y", "Expecting identifier @0:2"},
      // A tokenizer error right after the grave accent is pushed; the line is dropped.
      {"`$ x\ny", "y", "Illegal token @0:1"},
      // A character above U+00FF in the directive text: the text after it is read as tokens.
      {"`tool ab\xe2\x82\xac z\ny", "z y",
       "Found invalid latin-1 character '\xe2\x82\xac' @0:8; Found invalid latin-1 character '\xe2\x82\xac' @0:8"},
      // Its error is dropped when the directive had no name.
      {"`1 ab\xe2\x82\xac z", "z", "Expecting identifier @0:1; Found invalid latin-1 character '\xe2\x82\xac' @0:5"},
      {"entity e is\n  -- morvane off\n  port (a : bit);\n  -- morvane on\nend;", "Entity e Is End SemiColon", ""},
  };
  for (const Row& row : rows) {
    const Read r = read(row.text);
    EXPECT_EQ(r.tokens, row.tokens) << row.text;
    EXPECT_EQ(messages(r), row.diagnostics) << row.text;
    for (const Diagnostic& d : r.diagnostics) EXPECT_EQ(d.code, ErrorCode::SyntaxError);
  }
}

TEST(VhdlParser, TokenLoopGoesOnAfterEveryError) {
  const Read r = read("entity \"open\n1.2.3 ; 12q x\xe2\x82\xac y /* never closed");
  EXPECT_EQ(r.tokens, "Entity");
  // The broken character inside the open string is reported; the string then runs to the end.
  EXPECT_EQ(messages(r), "Found invalid latin-1 character '\xe2\x82\xac' @1:13");
  const Read s = read("1.2.3 ; 12q x\xe2\x82\xac y /* never closed");
  EXPECT_EQ(s.tokens, "SemiColon y");
  EXPECT_EQ(messages(s),
            "invalid float literal @0:0; Invalid integer character 'q' @0:10; "
            "Found invalid latin-1 character '\xe2\x82\xac' @0:13; Incomplete multi-line comment @0:17");
}

TEST(VhdlParser, ParsesSourcesIntoDesignFiles) {
  struct Row {
    const char* text;
    std::size_t units;
    const char* diagnostics;
  };
  const Row rows[] = {
      {"", 0, ""},
      {"-- morvane off\nentity e is end;\n-- morvane on\n", 0, ""},
      // A directive line inside an architecture leaves no token behind.
      {"architecture a of e is\nbegin\n`protect begin_protected\nend;", 1, ""},
      {"entity e is end; `", 1, "Expecting identifier @0:17"},
      // A stray token at file level drops every unit of the file.
      {"entity e is end;\nend;", 0,
       "Expected 'library', 'use', 'context', 'entity', 'architecture', 'configuration' or 'package' @1:0"},
  };
  VhdlParser parser(VhdlStandard::VHDL2008);
  for (const Row& row : rows) {
    DiagnosticList diagnostics;
    const DesignFile file = parser.parse_design_source(Source::inline_source("/test/design.vhd", row.text), diagnostics);
    EXPECT_EQ(file.design_units.size(), row.units) << row.text;
    Read r;
    r.diagnostics = diagnostics.take();
    EXPECT_EQ(messages(r), row.diagnostics) << row.text;
  }
}

TEST(VhdlParser, ParsesFilesAsLatin1) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "zevrik_parser_test_latin1.vhd";
  {
    std::ofstream out(path, std::ios::binary);
    out << "entity e is end; -- caf\xe9\n";  // an e-acute in Latin-1
  }
  VhdlParser parser(VhdlStandard::VHDL2008);
  DiagnosticList diagnostics;
  auto parsed = parser.parse_design_file(path.string(), diagnostics);
  std::filesystem::remove(path);
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(diagnostics.take().empty());
  const auto& [source, file] = parsed.value();
  ASSERT_EQ(file.design_units.size(), 1u);
  const UnitTokens& tokens = file.design_units[0].first;
  const TokenComments* comments = tokens.comments(tokens.back());
  ASSERT_TRUE(comments && comments->trailing);
  EXPECT_EQ(comments->trailing->value, " caf\xc3\xa9");
  EXPECT_EQ(tokens.source(), source);

  auto missing = parser.parse_design_file("/no/such/dir/design.vhd", diagnostics);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error() == std::errc::no_such_file_or_directory);
  EXPECT_TRUE(diagnostics.take().empty());
}

}  // namespace
}  // namespace zevrik

/// @file conditional_analysis_test.cpp
/// @brief Conditional analysis directives: the conditions, the branch that is read for each
/// edition, the text of the others kept for writing back, and the malformed directives.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "syntax/tokens/conditional_analysis.h"
#include "syntax/tokens/ignored_regions.h"
#include "syntax/tokens/tokenizer.h"

namespace zevrik {
namespace {

TEST(ConditionalAnalysis, Conditions) {
  ConditionalAnalysisValues values = ConditionalAnalysisValues::predefined(VhdlStandard::VHDL2019);
  values.set("mine", "yes");
  struct Row {
    const char* text;
    bool value;
  };
  const std::vector<Row> rows = {
      {" VHDL_VERSION = \"2019\" then", true},
      {" vhdl_version >= \"2008\" then -- a comment", true},
      {" VHDL_VERSION < \"2008\" then", false},
      {" VHDL_VERSION /= \"2019\" or MINE = \"yes\" then", true},
      {" (TOOL_TYPE = \"SYNTHESIS\") and MINE = \"yes\" then", false},
      {" not (TOOL_NAME = \"zevrik\") xor UNDEFINED = \"\" then", true},
      {" MINE > \"no\" xnor (MINE <= \"yes\") then", true},
  };
  for (const Row& row : rows) {
    auto value = evaluate_analysis_condition(row.text, values);
    ASSERT_TRUE(value.ok()) << row.text << ": " << value.error();
    EXPECT_EQ(value.value(), row.value) << row.text;
  }
  struct Bad {
    const char* text;
    const char* message;
  };
  const std::vector<Bad> bad = {
      {" VHDL_VERSION = \"2019\"", "Expected 'then'"},
      {" VHDL_VERSION == \"2019\" then", "Expected '=', '/=', '<', '<=', '>' or '>='"},
      {" VHDL_VERSION = 2019 then", "Expected string literal"},
      {" not VHDL_VERSION = \"2019\" then", "Expected '('"},
      {" (VHDL_VERSION = \"2019\" then", "Expected ')'"},
      {" = \"2019\" then", "Expected a conditional analysis identifier"},
  };
  for (const Bad& row : bad) {
    auto value = evaluate_analysis_condition(row.text, values);
    ASSERT_FALSE(value.ok()) << row.text;
    EXPECT_EQ(value.error(), row.message) << row.text;
  }
}

// The words of the tokens that reach the parser, the kept texts, and the diagnostics.
struct Read {
  std::string words;
  std::vector<std::string> kept;
  std::vector<std::string> diagnostics;
};

Read read(std::string_view text, VhdlStandard standard) {
  auto symbols = SymbolTable::create(standard);
  const Source source = Source::inline_source("/test/cond.vhd", text);
  const auto contents = source.contents();
  Tokenizer tokenizer(symbols, source, *contents);
  DiagnosticList diagnostics;
  Read out;
  auto keep = [&](const std::vector<Comment>& comments) {
    for (const Comment& c : comments) {
      if (c.verbatim) out.kept.push_back(c.value);
    }
  };
  for (const Token& token : read_design_source_tokens(tokenizer, diagnostics, KeepComments::Yes, standard)) {
    if (const TokenComments* comments = tokenizer.comments(token)) keep(comments->leading);
    out.words += (out.words.empty() ? "" : " ") +
                 (token.symbol() ? token.symbol()->to_string() : std::string(kind_str(token.kind)));
  }
  if (tokenizer.final_comments()) keep(*tokenizer.final_comments());
  for (const Diagnostic& d : diagnostics.take()) out.diagnostics.push_back(d.message);
  return out;
}

TEST(ConditionalAnalysis, OneBranchIsRead) {
  const std::string text =
      "a\n`if VHDL_VERSION >= \"2019\" then\nb\n`elsif VHDL_VERSION = \"2008\" then\nc\n"
      "`if TOOL_NAME = \"x\" then\nnested\n`else\nd\n`end if\n`else\ne }\n`end if\nf";
  EXPECT_EQ(read(text, VhdlStandard::VHDL2019).words, "a b f");
  EXPECT_EQ(read(text, VhdlStandard::VHDL2008).words, "a c d f");
  EXPECT_EQ(read(text, VhdlStandard::VHDL1993).words, "a e } f");
  // The branches passed over are kept with the directives around them, as they stand.
  EXPECT_EQ(read(text, VhdlStandard::VHDL2019).kept,
            (std::vector<std::string>{"`if VHDL_VERSION >= \"2019\" then",
                                      "`elsif VHDL_VERSION = \"2008\" then\nc\n`if TOOL_NAME = \"x\" then\nnested\n"
                                      "`else\nd\n`end if\n`else\ne }\n`end if"}));
  EXPECT_TRUE(read(text, VhdlStandard::VHDL2019).diagnostics.empty());
}

// A `warning is a warning of its own code, an `error a syntax error: only the latter fails a run.
TEST(ConditionalAnalysis, WarningAndErrorCodes) {
  auto symbols = SymbolTable::create(VhdlStandard::VHDL2019);
  const Source source = Source::inline_source("/test/cond.vhd", "`warning \"check w\"\n`error \"stop\"\na");
  const auto contents = source.contents();
  Tokenizer tokenizer(symbols, source, *contents);
  DiagnosticList diagnostics;
  read_design_source_tokens(tokenizer, diagnostics, KeepComments::No, VhdlStandard::VHDL2019);
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].message, "check w");
  EXPECT_EQ(diagnostics[0].code, ErrorCode::AnalysisDirective);
  EXPECT_EQ(SeverityMap().get(diagnostics[0].code), Severity::Warning);
  EXPECT_EQ(diagnostics[1].code, ErrorCode::SyntaxError);
}

TEST(ConditionalAnalysis, MalformedDirectives) {
  using V = std::vector<std::string>;
  EXPECT_EQ(read("`error \"not for this tool\"\na", VhdlStandard::VHDL2019).diagnostics, V{"not for this tool"});
  // An `error in a branch not taken says nothing, nor does a `warning there.
  EXPECT_EQ(read("`if TOOL_NAME = \"x\" then\n`error \"no\"\n`warning \"not read\"\n`end if\n`warning \"w\"",
                 VhdlStandard::VHDL2019)
                .diagnostics,
            V{"w"});
  EXPECT_EQ(read("`error no quotes", VhdlStandard::VHDL2019).diagnostics, V{"Expected string literal"});
  EXPECT_EQ(read("a\n`end if\n`else\nb", VhdlStandard::VHDL2019).diagnostics,
            (V{"`end without `if", "`else without `if"}));
  // Never closed: one diagnostic, in a branch read or passed over.
  const Read open_read = read("`if VHDL_VERSION = \"2019\" then\na", VhdlStandard::VHDL2019);
  EXPECT_EQ(open_read.words, "a");
  EXPECT_EQ(open_read.diagnostics, V{"Missing `end if"});
  const Read open_skipped = read("`if VHDL_VERSION = \"1\" then\na", VhdlStandard::VHDL2019);
  EXPECT_EQ(open_skipped.words, "");
  EXPECT_EQ(open_skipped.diagnostics, V{"Missing `end if"});
  // A malformed condition is reported and its branch read.
  const Read bad = read("`if VHDL_VERSION then\na\n`end if", VhdlStandard::VHDL2019);
  EXPECT_EQ(bad.words, "a");
  EXPECT_EQ(bad.diagnostics, V{"Expected '=', '/=', '<', '<=', '>' or '>='"});
}

}  // namespace
}  // namespace zevrik

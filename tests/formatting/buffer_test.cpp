/// @file buffer_test.cpp
/// @brief The output buffer and the file entry: tokens with their comments, blank lines,
/// unit separation, letter case, extended identifiers, text above ASCII kept in its encoding
/// and the comments after the last token.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "driver/format_mode.h"
#include "format_helpers.h"
#include "formatting/formatter.h"
#include "syntax/parse_helpers.h"

namespace zevrik {
namespace {

using test_helpers::expect_golden_file;
using test_helpers::format_text;

// Checks how tokens, comments and blank lines become text, first on OutputBuffer directly and then
// on whole sources through format_text. Expected results are compared as complete strings, so each
// space and line end counts, including the absence of a final newline. The placement test also
// formats its own result again and expects no change. The encoding test instead parses files from
// disk, and compares their bytes above ASCII with those of the formatted text.
TEST(OutputBuffer, IndentsFourSpacesPerLevelAndHoldsSpacesWhileANewlineIsPending) {
  OutputBuffer buffer;
  buffer.increase_indent();
  buffer.increase_indent();
  // Two levels give 8 spaces, and the pushed space makes 9. After one decrease the second break is
  // followed by 4.
  buffer.line_break();
  buffer.push_space();
  buffer.decrease_indent();
  buffer.line_break();
  EXPECT_EQ(buffer.text(), "\n         \n    ");

  const VhdlParser parser(VhdlStandard::VHDL2008);
  DiagnosticList diagnostics;
  const DesignFile file =
      parser.parse_design_source(Source::inline_source("t.vhd", "entity e is -- note  \t\nend;"), diagnostics);
  // The tokens are entity, e, is, end and the semicolon, so index 2 is "is" and index 3 is "end".
  const auto& tokens = file.design_units.at(0).first;
  OutputBuffer out;
  out.push_token(tokens[2], tokens.comments(tokens[2]));  // "is" with its trailing comment
  // A line comment runs to the end of its line, so the next token needs a new one or it would
  // become part of the comment. The buffer records that need and writes the newline only when more
  // text arrives.
  EXPECT_TRUE(out.newline_pending());
  // This space must not show up: with the newline still to come it would end the comment's line or
  // indent "end".
  out.push_space();
  out.push_token(tokens[3], tokens.comments(tokens[3]));
  EXPECT_EQ(out.text(), "is -- note\nend");
}

TEST(FormatDesignFile, EmptyFileGivesEmptyText) { EXPECT_EQ(format_text(""), ""); }

TEST(FormatDesignFile, UnitsAreSeparatedByExactlyOneEmptyLine) {
  // The first two units have no line break between them and the last two have five, yet both pairs
  // end up one empty line apart.
  EXPECT_EQ(format_text("entity a is end;entity b is end;\n\n\n\n\npackage p is end;"),
            "entity a is\nend;\n\nentity b is\nend;\n\npackage p is\nend;");
}

TEST(FormatDesignFile, LeadingCommentsKeepTheirBlankLinesAndEndOnTheLineBeforeTheToken) {
  // The two empty lines between the comments stay, while the two between the last comment and its
  // unit are dropped.
  EXPECT_EQ(format_text("entity a is end;\n-- one\n\n\n-- two\n\n\nentity b is end;"),
            "entity a is\nend;\n\n-- one\n\n\n-- two\nentity b is\nend;");
}

TEST(FormatDesignFile, BlockCommentsStayOnTheirTokensLineOnlyWhenAloneAndOnIt) {
  // One comment on its token's line stays there. Two on that line are each given a line of their
  // own, and the token follows on the next.
  EXPECT_EQ(format_text("/* inline */ entity a is end;"), "/* inline */ entity a is\nend;");
  EXPECT_EQ(format_text("/* above */\nentity a is end;"), "/* above */\nentity a is\nend;");
  EXPECT_EQ(format_text("/* one */ /* two */ entity a is end;"), "/* one */\n/* two */\nentity a is\nend;");
  // A block comment keeps its text, line ends and spaces included.
  EXPECT_EQ(format_text("/* a  \n   b */\nentity a is end;"), "/* a  \n   b */\nentity a is\nend;");
}

TEST(FormatDesignFile, TrailingCommentEndsTheLineAndLosesTrailingWhiteSpace) {
  EXPECT_EQ(format_text("entity a is -- header   \t\n port (x : bit); end;"),
            "entity a is -- header\n    port (\n        x: bit\n    );\nend;");
  // The comment after x forces a line break in the middle of the port, so the colon starts the
  // next line at the indentation of x.
  EXPECT_EQ(format_text("entity a is port (x -- the x\n: bit); end;"),
            "entity a is\n    port (\n        x -- the x\n        : bit\n    );\nend;");
}

// Comment placements that once moved on every run: a line comment written after other text on
// a line reads back as that text's trailing comment, and "?/" as the start of "?/=".
TEST(FormatDesignFile, CommentsStayWhereTheFirstRunPutThem) {
  struct Placement {
    const char* name;
    const char* code;
    const char* expected;
  };
  const Placement placements[] = {
      {"after (", "package p is constant t : tab := (\n-- forward\n1, 2); end;",
       "package p is\n    constant t: tab := (\n    -- forward\n    1, 2);\nend;"},
      {"on the line of (", "package p is constant t : tab := ( -- forward\n1, 2); end;",
       "package p is\n    constant t: tab := ( -- forward\n    1, 2);\nend;"},
      {"before ;", "package p is constant v : integer := 3\n  -- why\n  ; end;",
       "package p is\n    constant v: integer := 3\n    -- why\n    ;\nend;"},
      {"before )", "package p is constant u : integer := f(a, b\n-- closing\n); end;",
       "package p is\n    constant u: integer := f(a, b\n    -- closing\n    );\nend;"},
      {"after is", "package p is type e is\n-- after is\n(a, b); end;",
       "package p is\n    type e is\n    -- after is\n    (a, b);\nend;"},
      {"after is, before begin", "architecture a of e is\n-- none\nbegin end;",
       "architecture a of e is\n-- none\nbegin\nend;"},
      {"on the line of begin", "architecture a of e is begin -- body\n x <= y; end;",
       "architecture a of e is\nbegin -- body\n    x <= y;\nend;"},
      {"before begin on its line", "architecture a of e is /* body */ begin end;",
       "architecture a of e is\n/* body */ begin\nend;"},
      {"after =>", "architecture a of e is begin u : c port map (a =>\n-- to b\nb); end;",
       "architecture a of e is\nbegin\n    u: c\n        port map (\n            a =>\n            -- to b\n"
       "            b\n        );\nend;"},
      {"block comment after ?", "architecture a of e is begin process begin case? s is when others => end case? /* c */ ; "
       "end process; end;",
       "architecture a of e is\nbegin\n    process\n    begin\n        case? s is\n            when others =>\n"
       "        end case? /* c */ ;\n    end process;\nend;"},
  };
  for (const Placement& p : placements) {
    // The result is formatted a second time, because a comment may look right after one run and
    // still be attached to another token when that output is read back.
    const std::string once = format_text(p.code);
    EXPECT_EQ(once, p.expected) << p.name;
    EXPECT_EQ(format_text(once), once) << p.name;
  }
}

TEST(FormatDesignFile, ReservedWordsLowerCaseIdentifiersAndLiteralsAsWritten) {
  // ENTITY, IS, GENERIC and END are lowered, while MyEnt, W, Integer and the digits of 16#FF# keep
  // their case.
  EXPECT_EQ(format_text("ENTITY MyEnt IS GENERIC (W : Integer := 16#FF#); END ENTITY MyEnt;"),
            "entity MyEnt is\n    generic (\n        W: Integer := 16#FF#\n    );\nend entity MyEnt;");
}

TEST(FormatDesignFile, ExtendedIdentifiersAreWrittenAsTheyStand) {
  // Inside an extended identifier a doubled backslash stands for one, so writing the decoded name
  // would change it. The raw strings show the names exactly as the source has them.
  for (const std::string_view name : {R"(\Weird\\Name\)", R"(\plain\)", R"(\\\\)", R"(\a\\\\b "c" \)"}) {
    const std::string code = "entity " + std::string(name) + " is end " + std::string(name) + ";";
    EXPECT_EQ(format_text(code), "entity " + std::string(name) + " is\nend " + std::string(name) + ";") << name;
  }
}

// The text is written back in the encoding it was read in: a Latin-1 file keeps its bytes, and
// a UTF-8 file (read as Latin-1) is not encoded a second time. Only spacing and layout change.
TEST(FormatDesignFile, BytesAboveAsciiAreWrittenBackAsTheyWereRead) {
  for (const std::string family : {"latin1", "utf8"}) {
    expect_golden_file(family);
    const std::string folder = std::string(ZEVRIK_TEST_DATA) + "/formatting/" + family;
    std::ifstream in(folder + "/input.vhd", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const VhdlParser parser(VhdlStandard::VHDL2008);
    DiagnosticList diagnostics;
    auto parsed = parser.parse_design_file(folder + "/input.vhd", diagnostics);
    // The parsed value is used below, so a failed parse must end the test here.
    ASSERT_TRUE(parsed.ok() && diagnostics.empty()) << family;
    const std::string text = format_design_file(parsed.value().second);
    auto high_bytes = [](std::string_view bytes) {
      std::string high;
      for (const char byte : bytes) {
        // Plain char may be signed, in which case a byte such as 0xE9 would be negative and never
        // reach 0x80 without the cast.
        if (static_cast<unsigned char>(byte) >= 0x80) high.push_back(byte);
      }
      return high;
    };
    // Input without such bytes would make the next check compare two empty strings and prove
    // nothing.
    EXPECT_FALSE(high_bytes(input).empty()) << family;
    // Encoding twice would show here: the UTF-8 pair C3 A9, read as Latin-1 and encoded again,
    // becomes the four bytes C3 83 C2 A9.
    EXPECT_EQ(high_bytes(text), high_bytes(input)) << family;
    EXPECT_FALSE(compare_format_round_trip(folder + "/input.vhd", parser, parsed.value().second, text).failed());
  }
}

TEST(FormatDesignFile, CommentsAfterTheLastTokenAreKept) {
  // No later token can carry these comments, so they are written after the last one. The three
  // spaces before the trailing comment become one, the empty lines stay, and the final line end is
  // dropped.
  EXPECT_EQ(format_text("entity a is end;   -- trailing\n\n-- final one\n\n\n/* final two */\n"),
            "entity a is\nend; -- trailing\n\n-- final one\n\n\n/* final two */");
  EXPECT_EQ(format_text("entity a is end; -- last\n-- final"), "entity a is\nend; -- last\n-- final");
  EXPECT_EQ(format_text("-- only a comment\n"), "-- only a comment");
}

TEST(FormatDesignFile, BlankLinesBetweenListElementsArePreserved) {
  // Unlike design units, declarations keep any number of empty lines between them, here five and
  // then two. The empty line between the comment and the constant it precedes is still removed.
  EXPECT_EQ(format_text("package p is constant a : bit := '0';\n\n\n\n\n\nconstant b : bit := '1';\n\n\n"
                        "-- about c\n\nconstant c : bit := '1'; end;"),
            "package p is\n    constant a: bit := '0';\n\n\n\n\n\n    constant b: bit := '1';\n\n\n"
            "    -- about c\n    constant c: bit := '1';\nend;");
}

}  // namespace
}  // namespace zevrik

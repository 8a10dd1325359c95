/// @file ignored_regions_test.cpp
/// @brief Regions between the "morvane off" and "morvane on" pragmas, and the rest-of-line
/// read of tool directives.
#include "syntax/tokens/ignored_regions.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/diagnostic.h"
#include "syntax/tokens/tokenizer.h"

namespace zevrik {
namespace {

// The identifiers and errors that come out of the region filter, in order.
std::string filtered(std::string_view text) {
  auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
  const Source source = Source::inline_source("/test/regions.vhd", text);
  const auto contents = source.contents();
  Tokenizer tokenizer(symbols, source, *contents);
  std::string out;
  for (int guard = 0; guard < 1000; ++guard) {
    auto r = tokenizer.pop_outside_ignored_regions();
    std::string item;
    if (!r) {
      item = "error(" + r.error().message + ")";
    } else if (!r.value()) {
      break;
    } else if (const Symbol* s = r.value()->symbol()) {
      item = s->to_string();
    } else {
      item = std::string(kind_name(r.value()->kind));
    }
    out += (out.empty() ? "" : " ") + item;
  }
  return out;
}

TEST(IgnoredRegions, PragmaComments) {
  struct Row {
    const char* text;
    Pragma pragma;
  };
  for (const Row& row : {Row{" morvane off", Pragma::Off}, Row{"morvane off", Pragma::Off},
                         Row{" morvane off \t ", Pragma::Off}, Row{"\n morvane on\n", Pragma::On},
                         Row{"\xc2\xa0morvane on\xe2\x80\x83", Pragma::On}, Row{" morvane OFF", Pragma::None},
                         Row{" Morvane off", Pragma::None}, Row{" morvane  off", Pragma::None},
                         Row{" morvane off now", Pragma::None}, Row{"", Pragma::None},
                         Row{"\t morvane on", Pragma::On}, Row{"\v\fmorvane off", Pragma::Off},
                         Row{" -morvane on", Pragma::None}, Row{" \t ", Pragma::None}}) {
    EXPECT_EQ(comment_pragma(row.text), row.pragma) << row.text;
  }
}

TEST(IgnoredRegions, HiddenTokens) {
  struct Row {
    const char* text;
    const char* expected;
  };
  const Row rows[] = {
      // Off before a token, on before a later one: the later token comes back.
      {"a\n-- morvane off\nb c\n-- morvane on\nd e", "a d e"},
      // Off and on as consecutive leading comments of one token: nothing is hidden.
      {"-- morvane off\n-- morvane on\na b", "a b"},
      // Off as a leading comment and on as the token's own trailing comment: that token alone.
      {"-- morvane off\na -- morvane on\nb", "b"},
      // The semicolon whose trailing comment is the on-pragma is the last hidden token.
      {"x\n-- morvane off\ny ; -- morvane on\nz", "x z"},
      // Block comments count, with white space around the words.
      {"a /* morvane off */ b c\n/*\n morvane on\n*/ d", "a d"},
      {"-- morvane OFF\na", "a"},
      // Never closed: everything up to the end is hidden, errors included.
      {"a\n-- morvane off\nb ! \"open", "a"},
      // An off-pragma trailing a token opens nothing.
      {"a -- morvane off\nb", "a b"},
      // A further off after the on in the same list does not reopen a region.
      {"-- morvane off\nx\n-- morvane on\n-- morvane off\ny z", "y z"},
      // Errors outside regions are reported as diagnostics.
      {"a $ b", "a error(Illegal token) b"},
  };
  for (const Row& row : rows) EXPECT_EQ(filtered(row.text), row.expected) << row.text;
}

// The verbatim texts the filter kept, in order: "@token: text" for those in front of a token,
// "@end: text" for those among the final comments.
std::vector<std::string> kept_texts(std::string_view text) {
  auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
  const Source source = Source::inline_source("/test/kept.vhd", text);
  const auto contents = source.contents();
  Tokenizer tokenizer(symbols, source, *contents);
  DiagnosticList diagnostics;
  std::vector<std::string> out;
  auto add = [&](const std::vector<Comment>& comments, const std::string& where) {
    for (const Comment& c : comments) out.push_back("@" + where + ": " + (c.verbatim ? c.value : "--" + c.value));
  };
  for (const Token& token : read_design_source_tokens(tokenizer, diagnostics)) {
    if (const TokenComments* comments = tokenizer.comments(token)) {
      add(comments->leading, token.symbol() ? token.symbol()->to_string() : "?");
    }
  }
  if (tokenizer.final_comments()) add(*tokenizer.final_comments(), "end");
  return out;
}

TEST(IgnoredRegions, PassedOverTextIsKeptForWritingBack) {
  using V = std::vector<std::string>;
  // A region, with the comment before it kept as a comment.
  EXPECT_EQ(kept_texts("a\n-- note\n-- morvane off\nb  c\n-- morvane on\nd"),
            (V{"@d: -- note", "@d: -- morvane off\nb  c\n-- morvane on"}));
  // Closed by the trailing comment of the last hidden token; the next token's comments follow.
  EXPECT_EQ(kept_texts("-- morvane off\nx ; -- morvane on\n-- after\ny"),
            (V{"@y: -- morvane off\nx ; -- morvane on", "@y: -- after"}));
  // Ends on a line with characters beyond ASCII (columns count UTF-16 units, the text is UTF-8).
  EXPECT_EQ(kept_texts("-- morvane off\ny\n/* \xc3\xa9\xf0\x9f\x98\x80 */ -- morvane on\nz"),
            (V{"@z: -- morvane off\ny\n/* \xc3\xa9\xf0\x9f\x98\x80 */ -- morvane on"}));
  // Never closed: the rest of the file, without its last line end.
  EXPECT_EQ(kept_texts("a\n-- morvane off\nb -- \xc3\xa9\n-- c\n"), (V{"@end: -- morvane off\nb -- \xc3\xa9\n-- c"}));
  // Tool directives, with their own leading comments, before a token or at the end.
  EXPECT_EQ(kept_texts("-- d\n`protect begin \"k\" -- y\nz\n`tool end\n-- last"),
            (V{"@z: -- d", "@z: `protect begin \"k\" -- y", "@end: `tool end", "@end: -- last"}));
}

// A checking run drops comments as it goes: the regions and directives they open must act
// exactly as when comments are kept, and no token may keep any.
TEST(IgnoredRegions, DroppedCommentsStillSwitchRegionsOff) {
  auto words = [](std::string_view text, KeepComments keep) {
    auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
    const Source source = Source::inline_source("/test/dropped.vhd", text);
    const auto contents = source.contents();
    Tokenizer tokenizer(symbols, source, *contents);
    DiagnosticList diagnostics;
    std::string out;
    for (const Token& token : read_design_source_tokens(tokenizer, diagnostics, keep)) {
      if (keep == KeepComments::No && tokenizer.comments(token)) out += "[comments]";
      out += (out.empty() ? "" : " ") + (token.symbol() ? token.symbol()->to_string() : std::string(kind_name(token.kind)));
    }
    return out + " / " + std::to_string(diagnostics.size());
  };
  for (const char* text : {"a\n-- morvane off\nb c\n-- morvane on\nd e", "-- morvane off\na -- morvane on\nb",
                           "x\n-- morvane off\ny ; -- morvane on\nz", "a /* morvane off */ b c\n/*\n morvane on\n*/ d",
                           "-- d\n`protect begin \"k\" -- y\nz\n`tool end\n-- last", "a -- c\n-- morvane off\nb ! \"open",
                           "-- one\n-- two\nx -- three\n` 5\ny", "a ` -- c\nb", "`warning \"w\" -- c\nx -- d\n`end -- e",
                           "p -- morvane off\nq\n--morvane on\nr"}) {
    EXPECT_EQ(words(text, KeepComments::No), words(text, KeepComments::Yes)) << text;
  }
}

// What the filter gives one token at a time, and what the token loop gives with and without
// comments kept, as lines "kind line:start-end [comments]" and "error message line".
struct LoopAndFilter {
  std::vector<std::string> one_by_one;
  std::vector<std::string> uncommented;
  std::vector<std::string> looped[2];
};

LoopAndFilter read_both_ways(const std::string& text) {
  auto describe = [](const Token& token, const TokenComments* comments) {
    const Symbol* symbol = token.symbol();
    // Literals by their values, which the loop stores for those it reads itself.
    const std::string value = symbol ? " " + symbol->to_string()
                              : token.value_index == value_index_of<NoValue>() ? ""
                                                                               : " " + debug_value(token.value(), false);
    return fmt::format("{}{} {}:{}-{}{}", kind_name(token.kind), value, token.line, token.start_character,
                       token.end_character,
                       comments ? fmt::format(" [{}]", comments->leading.size() + (comments->trailing ? 1 : 0)) : "");
  };
  auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
  const Source source = Source::inline_source("/test/batches.vhd", text);
  LoopAndFilter both;
  {
    const auto contents = source.contents();
    Tokenizer tokenizer(symbols, source, *contents);
    for (;;) {
      auto r = tokenizer.pop_outside_ignored_regions();
      if (!r) {
        both.one_by_one.push_back("error " + r.error().message + " " + std::to_string(r.error().pos.range.start.line));
        continue;
      }
      if (!r.value()) break;
      both.one_by_one.push_back(describe(*r.value(), tokenizer.comments(*r.value())));
    }
  }
  // Without comments kept, the tokens carry none: their counts are not compared then.
  for (const std::string& item : both.one_by_one) both.uncommented.push_back(item.substr(0, item.find(" [")));
  for (const KeepComments keep : {KeepComments::Yes, KeepComments::No}) {
    const auto contents = source.contents();
    Tokenizer tokenizer(symbols, source, *contents);
    DiagnosticList diagnostics;
    const TokenList tokens = read_design_source_tokens(tokenizer, diagnostics, keep);
    // The errors stand where the filter gave them, between the tokens around them.
    std::vector<std::string>& looped = both.looped[keep == KeepComments::Yes];
    std::size_t t = 0;
    std::size_t e = 0;
    for (const std::string& expected : both.one_by_one) {
      if (expected.starts_with("error ") && e < diagnostics.size()) {
        const Diagnostic& d = diagnostics[e++];
        looped.push_back("error " + d.message + " " + std::to_string(d.pos.range.start.line));
      } else if (!expected.starts_with("error ") && t < tokens.size()) {
        const Token& token = tokens[t++];
        looped.push_back(describe(token, keep == KeepComments::Yes ? tokenizer.comments(token) : nullptr));
      }
    }
    if (t != tokens.size() || e != diagnostics.size()) looped.push_back("more than the filter gave");
  }
  return both;
}

// The token loop reads most tokens itself and hands the rest to the tokenizer one by one:
// over a source of many batches, with errors, commented tokens and a region at their edges,
// it must give what the filter gives one token at a time, in the same order.
TEST(IgnoredRegions, TokenLoopGivesWhatTheFilterGivesOneByOne) {
  std::string text;
  for (int line = 0; line < 400; ++line) {
    text += "  sig_" + std::to_string(line) + " <= a(3 downto 0) & \"01\";";
    if (line % 37 == 0) text += " $";
    if (line % 53 == 0) text += " -- note";
    if (line == 120) text += "\n-- morvane off";
    if (line == 131) text += "\n-- morvane on";
    text += "\n";
  }
  const LoopAndFilter both = read_both_ways(text);
  EXPECT_EQ(both.looped[1], both.one_by_one);
  EXPECT_EQ(both.looped[0], both.uncommented);
  // Eleven statements report their "$"; none of them lies in the region.
  EXPECT_EQ(std::count_if(both.one_by_one.begin(), both.one_by_one.end(), [](const std::string& item) {
              return item.starts_with("error ");
            }),
            11);
  EXPECT_GT(both.one_by_one.size(), 3000u);
}

// Where the loop must hand a token over: comments right after a delimiter or a word, words that
// may open a bit-string literal, characters beyond ASCII (above U+00FF too) right after a token
// or its blanks, words of sixteen bytes and more, and tokens within sixteen bytes of the end.
TEST(IgnoredRegions, TokenLoopHandsOverWhereTheTokenizerMust) {
  const char* const cases[] = {
      "a--c\nb-- d\nc - -d\ne -\xc3\xa9\nf-\xe2\x82\xac",
      "a;\n-- c\n  --d\nb /* x */ c\n/* y */d",
      "x<=y;z/=w;q/*c*/r;s/ t;u:=v=>w<>x<<y>>z>=a**b*c",
      "b\"01\" o\"7\" x\"F\" d\"9\" sx\"F\" ub\"1\" b%01% bo bx\" s u sb ux",
      "ab\xc3\xa9 cd\xe2\x82\xac ef \xe2\x82\xac gh\t\xc3\xa9 ;\xc3\xa9",
      "abcdefghijklmno abcdefghijklmnop abcdefghijklmnopq abcdefghijklmnopqrstuvwxyz_0123456789 "
      "ABCDEFGHIJKLMNOPQRSTU abcdefghijklmnopqrstuvwxyz_0123456780",
      "\xc3\xa9 a; b c'd e'('x') f.all'g",
      "a(1) b 12 3.5 16#F# c",
      "x",
      "x-",
      "ab <",
      "  \t\n\n  z  ",
      // Comments a checking run drops as it reads: with text beyond ASCII, empty, at the end of
      // the source, after characters beyond ASCII, and those that may be pragmas.
      "a -- \xc3\xa9\xe2\x82\xac x\nb;-- m\nc --\n--\r\n  -- x\n\n-- y\nd --",
      "\xc3\xa9 a -- c\n b -- \xc2\xa0morvane off\n c\n-- morvane on\n d",
      "-- lead\n-- morvane off\nx\n-- morvane on\ny -- tail",
      "z -- m\n-- \tq\n--morvane on\n-",
  };
  for (const char* text : cases) {
    // Each case also at the end of a source longer than sixteen bytes, and alone at its start.
    for (const std::string& source : {std::string(text), std::string(40, ' ') + "w := 1;\n" + text}) {
      const LoopAndFilter both = read_both_ways(source);
      EXPECT_EQ(both.looped[1], both.one_by_one) << source;
      EXPECT_EQ(both.looped[0], both.uncommented) << source;
    }
  }
}

// Literals: the loop reads the common forms itself and hands every other to the tokenizer,
// which must come out the same, errors included: numbers of every kind and length, strings
// and bit strings with doubled or missing quotes, over two lines or with characters beyond
// ASCII, and what may follow a literal (a comment, a minus, a character above U+00FF).
TEST(IgnoredRegions, TokenLoopReadsLiteralsAsTheTokenizerDoes) {
  const std::string cases[] = {
      "0 7 42 1234567890123456789 12345678901234567890 99999999999999999999 1_000 007",
      "1.0 3.25 0.5e3 2.5E-2 1.5e 1. 1.5.3 1.5f 12.5_0 1.0ns 100ns 1e3 1E+2 1e-3 3x 2:3",
      "16#FF# 2#1010# 16:FF: 8#7 16#F.8# 1#0# 36#Z# 1.7976931348623157e308 1" + std::string(400, '0') + ".5",
      "0." + std::string(400, '0') + "1 " + std::string(320, '9') + ".0",
      "\"\" \"a\" \"ab\"\"cd\" \"x\"\"\" \"long string of more than sixteen bytes\" \"\xc3\xa9\" \"\xe2\x82\xac\"",
      "%pct% %a%%b% \"open\n  next\" \"tail",
      "x\"0F\" X\"ab_cd\" b\"\" o\"17\" d\"99\" ub\"1\" SX\"F\" uo\"7\" 12x\"F\" 4d\"9\" x\"a\"\"b\" x%0F% x\"\xc3\xa9\"",
      "x\"0\nb\" ux\"open",
      "'a' ' ' ''' 'x'y a'b f(1)'c q.all'd ' '\t' '\xc3\xa9' 'a\xc3\xa9 '",
      "1--c\n\"s\" -- c\nx\"F\"--\n'a' -- t\n2 - 1\n3-4\n5\xc3\xa9 6 \xe2\x82\xac \"7\"\xe2\x82\xac 8\t;",
      "17", "\"z\"", "x\"1\"", "'q'", "'", "2.5", "''",
  };
  for (const std::string& text : cases) {
    for (const std::string& source : {text, std::string(40, ' ') + "w := 1;\n" + text}) {
      const LoopAndFilter both = read_both_ways(source);
      EXPECT_EQ(both.looped[1], both.one_by_one) << source;
      EXPECT_EQ(both.looped[0], both.uncommented) << source;
    }
  }
}

TEST(IgnoredRegions, RestOfLine) {
  auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
  const Source source = Source::inline_source("/test/directive.vhd", "`protect begin \"x\" -- y\n`tool ab\xe2\x82\xac z");
  const auto contents = source.contents();
  Tokenizer tokenizer(symbols, source, *contents);
  ASSERT_EQ(tokenizer.pop().value()->kind, Kind::GraveAccent);
  ASSERT_EQ(tokenizer.pop().value()->symbol()->to_string(), "protect");
  auto text = tokenizer.rest_of_line();
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value().kind, Kind::Text);
  EXPECT_EQ((*text.value().get_if<TextValue>()).text, Latin1String(" begin \"x\" -- y"));
  EXPECT_EQ(text.value().range(), (Range{{0, 8}, {0, 23}}));
  EXPECT_FALSE(text.value().has_comments());

  // A character above U+00FF stops the read and stays for the next pop.
  ASSERT_EQ(tokenizer.pop().value()->kind, Kind::GraveAccent);
  ASSERT_EQ(tokenizer.pop().value()->symbol()->to_string(), "tool");
  auto broken = tokenizer.rest_of_line();
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().message, "Found invalid latin-1 character '\xe2\x82\xac'");
  EXPECT_EQ(broken.error().pos.range, (Range{{1, 8}, {1, 9}}));
  auto again = tokenizer.pop();
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().range, (Range{{1, 8}, {1, 9}}));
  EXPECT_EQ(tokenizer.pop().value()->symbol()->to_string(), "z");
}

}  // namespace
}  // namespace zevrik

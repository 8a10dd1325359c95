/// @file tokenizer_test.cpp
/// @brief Lexemes to kinds and values, every lexical error with its range, comments, and the
/// IEEE sources tokenized without a diagnostic.
#include "syntax/tokens/tokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace zevrik {
namespace {

// Runs short VHDL texts through Tokenizer and compares the outcome, flattened to one string, with
// an expected one. lex() calls pop() until it succeeds without a token, and describe() and
// describe_range() render tokens and error ranges, so the string shows both in the order they
// came. run_cases() does the comparing for the table tests. What the string leaves out, such as
// comments, token ranges and the percent flag, is checked on the tokens and store kept in Lexed.
// Lines and columns count from zero, and a range ends one past its last character.
std::string describe_range(const Range& r) {
  return fmt::format("{}:{}-{}:{}", r.start.line, r.start.character, r.end.line, r.end.character);
}

// One token in a compact form: the kind name, and the value where there is one.
std::string describe(const Token& t) {
  // A token that carries none of the values below, such as a delimiter or a reserved word, comes
  // out as its kind name alone.
  std::string out(kind_name(t.kind));
  if (const Symbol* v = t.symbol()) {
    out += "(" + v->to_string() + ")";
  } else if (const auto* v = t.get_if<StringValue>()) {
    out += "(" + v->text.to_utf8() + ")";
  } else if (const auto* v = t.get_if<BitStringValue>()) {
    // Both the spelling and the decoded value are printed, since they differ: x"a""b" keeps its
    // doubled quote in the text but has the value a"b. A missing length prints as none, so it
    // can't be mistaken for a length of 0.
    out += fmt::format("({} len={} base={} value={})", v->text.to_utf8(),
                       v->bit_string.length ? std::to_string(*v->bit_string.length) : "none",
                       base_specifier_name(v->bit_string.base), v->bit_string.value.to_utf8());
  } else if (const auto* v = t.get_if<AbstractLiteralValue>()) {
    // The label tells which alternative the literal holds: 1e3 prints int=1000, while 1.0e+2
    // prints real=100.0.
    if (const auto* i = std::get_if<AbstractLiteral::Integer>(&v->literal.number)) {
      out += fmt::format("({} int={})", v->text.to_utf8(), i->value);
    } else {
      out += fmt::format("({} real={})", v->text.to_utf8(), debug_real(std::get<AbstractLiteral::Real>(v->literal.number).value));
    }
  } else if (const auto* v = t.get_if<CharacterValue>()) {
    // The byte is printed as a number so that blanks and control characters stay readable: a
    // quoted line feed gives Character(10).
    out += fmt::format("({})", static_cast<int>(v->byte));
  }
  return out;
}

// Result of one lex() run. items holds errors as well, tokens only the successes, so the indices
// of the two drift apart after the first error.
struct Lexed {
  std::vector<std::string> items;  // tokens and errors in order
  std::vector<Token> tokens;
  // Shared ownership keeps the store alive after lex() returns and its local tokenizer is gone.
  std::shared_ptr<TokenStore> store;  // what the tokens point into
  // Null means that no comment is attached to the token, which the Comments test checks for
  // directly.
  const TokenComments* comments(const Token& token) const { return store->comments(token); }
  std::optional<std::vector<Comment>> final_comments;
  std::string joined() const {
    std::string out;
    // The parentheses around the conditional are needed: + binds tighter than ?:, so without them
    // an empty out would add "" instead of the item and the result would stay empty.
    for (const auto& i : items) out += (out.empty() ? "" : " ") + i;
    return out;
  }
};

// Tokenizes the whole text under the given standard. The source and its contents are held in named
// locals so that they live as long as the tokenizer that reads them.
Lexed lex(std::string_view text, VhdlStandard standard = VhdlStandard::VHDL2008) {
  auto symbols = SymbolTable::create(standard);
  const Source source = Source::inline_source("/test/lex.vhd", text);
  const auto contents = source.contents();
  Tokenizer tokenizer(symbols, source, *contents);
  Lexed out;
  // The bound keeps a tokenizer that stops advancing from hanging the test; the run then ends with
  // a long list of items that fails the comparison.
  for (int guard = 0; guard < 10000; ++guard) {
    auto r = tokenizer.pop();
    // An error doesn't end the run. The next pop() resumes behind the text the error took, so 0x1F
    // gives an error for 0x1 and then Identifier(F).
    if (!r) {
      out.items.push_back("error(" + r.error().message + " @" + describe_range(r.error().range) + ")");
      continue;
    }
    // Success without a token marks the end of the text and has to be tested before the value is
    // dereferenced below.
    if (!r.value()) break;
    // The description must be made before the token is moved into tokens, or it would read a
    // moved-from token.
    out.items.push_back(describe(*r.value()));
    out.tokens.push_back(std::move(*r.value()));
  }
  // Read after the loop, because these are the comments that no token follows, known once the end
  // of the text is reached.
  out.final_comments = tokenizer.final_comments();
  out.store = tokenizer.store();
  return out;
}

// Holds bare pointers and owns nothing, so the strings behind them must live until the comparison
// is done. The input ends at its first NUL byte, so a case can't contain one.
struct Case {
  const char* input;
  const char* expected;
};

void run_cases(const std::vector<Case>& cases) {
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the input in the
  // message tells which one failed.
  for (const Case& c : cases) EXPECT_EQ(lex(c.input).joined(), c.expected) << "input: " << c.input;
}

TEST(Tokenizer, TickVersusCharacterLiteral) {
  // What stands before the tick decides. After an identifier, a closing parenthesis or bracket,
  // all, or a character literal it is a Tick, so f(1)'x' gives Tick, x, Tick. After an opening
  // parenthesis, a comma or an equals sign, or at the start of the text, a quoted character is a
  // literal, even ''' for the quote itself. Without a closing quote in place, as in (' followed by
  // a blank, it is a Tick again.
  run_cases({
      {"x'length", "Identifier(x) Tick Identifier(length)"},
      {"f(1)'x'", "Identifier(f) LeftPar AbstractLiteral(1 int=1) RightPar Tick Identifier(x) Tick"},
      {"('a')", "LeftPar Character(97) RightPar"},
      {"(''')", "LeftPar Character(39) RightPar"},
      {"all'", "All Tick"},
      {"v(1)'range", "Identifier(v) LeftPar AbstractLiteral(1 int=1) RightPar Tick Range"},
      {"s]'x", "Identifier(s) RightSquare Tick Identifier(x)"},
      // After a character literal a tick: '1''a'right is the attribute a of '1', then 'right.
      {"'1''a'right", "Character(49) Tick Identifier(a) Tick Identifier(right)"},
      {"('0','1')", "LeftPar Character(48) Comma Character(49) RightPar"},
      {"'a'", "Character(97)"},
      {"' '", "Character(32)"},
      {"'", "Tick"},
      {"(' ", "LeftPar Tick"},
      {"='\n'", "EQ Character(10)"},
  });
}

TEST(Tokenizer, IdentifiersAndReservedWords) {
  run_cases({
      {"ENTITY entity Entity", "Entity Entity Entity"},
      {"a_b1 x__", "Identifier(a_b1) Identifier(x__)"},
      {"_x", "error(Illegal token @0:0-0:1) Identifier(x)"},
      {"\\Foo\\", "Identifier(\\Foo\\)"},
      {"\\a\\\\b\\", "Identifier(\\a\\b\\)"},
      {"\\entity\\", "Identifier(\\entity\\)"},
      {"abs xnor sll", "Abs Xnor SLL"},
      {"view", "Identifier(view)"},
  });
  // The standard given to the symbol table decides which words are reserved: view is an identifier
  // under the 2008 default above but a reserved word here, and context is still an identifier in
  // 1993.
  EXPECT_EQ(lex("view private", VhdlStandard::VHDL2019).joined(), "View Private");
  EXPECT_EQ(lex("Signal context", VhdlStandard::VHDL1993).joined(), "Signal Identifier(context)");
}

TEST(Tokenizer, BitStrings) {
  // The base is normalized to upper case while the text keeps its spelling. The digits are not
  // checked against the base and underscores stay in the value, so 8sx"zz" and b"1_0" pass as
  // written. A word that is no base specifier, like bus, us or u, is read as a token of its own
  // before the string. After a length, a wrong specifier takes the character behind it into the
  // error: 12b; yields no SemiColon. For a missing end quote the range starts at the opening
  // quote, not at the specifier.
  run_cases({
      {"X\"0F\"", "BitString(X\"0F\" len=none base=X value=0F)"},
      {"12UX\"0F\"", "BitString(12UX\"0F\" len=12 base=UX value=0F)"},
      {"b\"1_0\" o\"7\" d\"9\"", "BitString(b\"1_0\" len=none base=B value=1_0) BitString(o\"7\" len=none base=O value=7) "
                                 "BitString(d\"9\" len=none base=D value=9)"},
      {"sx\"F\" SB\"1\" uo\"7\"", "BitString(sx\"F\" len=none base=SX value=F) BitString(SB\"1\" len=none base=SB value=1) "
                                  "BitString(uo\"7\" len=none base=UO value=7)"},
      {"8sx\"zz\"", "BitString(8sx\"zz\" len=8 base=SX value=zz)"},
      {"x\"a\"\"b\"", "BitString(x\"a\"\"b\" len=none base=X value=a\"b)"},
      {"bus\"1\"", "Bus StringLiteral(1)"},
      {"xyz \"1\"", "Identifier(xyz) StringLiteral(1)"},
      {"us\"1\"", "Identifier(us) StringLiteral(1)"},
      {"u\"1\" b", "Identifier(u) StringLiteral(1) Identifier(b)"},
      {"12b;", "error(Invalid bit string literal @0:0-0:4)"},
      {"0x1F", "error(Invalid bit string literal @0:0-0:3) Identifier(F)"},
      {"12sq x", "error(Invalid bit string literal @0:0-0:4) Identifier(x)"},
      {"x\"1", "error(Reached EOF before end quote @0:1-0:3)"},
  });
}

TEST(Tokenizer, DecimalAndBasedLiterals) {
  // A point makes the literal a real; an exponent alone leaves it an integer. 0e19 passes because
  // 10 to the 19th fits in 64 unsigned bits. Reals don't fail on size: 1.0e400 becomes inf and
  // 2.0e-2147483648 becomes 0.0. An empty digit part, as in 16##, reads as 0, and an E without
  // digits leaves the value unchanged.
  run_cases({
      {"0 42 1_000", "AbstractLiteral(0 int=0) AbstractLiteral(42 int=42) AbstractLiteral(1_000 int=1000)"},
      {"18446744073709551615", "AbstractLiteral(18446744073709551615 int=18446744073709551615)"},
      {"16#FF#", "AbstractLiteral(16#FF# int=255)"},
      {"2#1010_1010#", "AbstractLiteral(2#1010_1010# int=170)"},
      {"16#ff#", "AbstractLiteral(16#ff# int=255)"},
      {"16##", "AbstractLiteral(16## int=0)"},
      {"1e3", "AbstractLiteral(1e3 int=1000)"},
      {"1E+3", "AbstractLiteral(1E+3 int=1000)"},
      {"0e19", "AbstractLiteral(0e19 int=0)"},
      {"1.5", "AbstractLiteral(1.5 real=1.5)"},
      {"1_000.5", "AbstractLiteral(1_000.5 real=1000.5)"},
      {"2.5E-3", "AbstractLiteral(2.5E-3 real=0.0025)"},
      {"1.0e+2", "AbstractLiteral(1.0e+2 real=100.0)"},
      {"1.0e400", "AbstractLiteral(1.0e400 real=inf)"},
      {"2.0e-2147483648", "AbstractLiteral(2.0e-2147483648 real=0.0)"},
      {"1.0E", "AbstractLiteral(1.0E real=1.0)"},
      {"3.14)", "AbstractLiteral(3.14 real=3.14) RightPar"},
  });
}

// The exponent of a based literal counts powers of its base, and a point makes it a real.
TEST(Tokenizer, BasedLiteralsWithPointAndExponent) {
  // Worked values: 16#FF#E2 is 255 * 16^2 = 65280, 2#1.1#e-2 is 1.5 / 4 = 0.375, and 16#F.F#E1 is
  // 15.9375 * 16 = 255.0. At the 64-bit limit, 16#F#E15 is 15 * 2^60 and fits, while 16#1#E16 is
  // 2^64 and fails. 2#0#E64 fails too, although its product would be 0, because the power itself
  // doesn't fit.
  run_cases({
      {"16#FF#E2", "AbstractLiteral(16#FF#E2 int=65280)"},
      {"2#1#e+3", "AbstractLiteral(2#1#e+3 int=8)"},
      {"16#FF#e0 x", "AbstractLiteral(16#FF#e0 int=255) Identifier(x)"},
      {"16#F.F#E1", "AbstractLiteral(16#F.F#E1 real=255.0)"},
      {"2#1.1#e-2", "AbstractLiteral(2#1.1#e-2 real=0.375)"},
      {"8#0.4#", "AbstractLiteral(8#0.4# real=0.5)"},
      {"10#1.5#E1", "AbstractLiteral(10#1.5#E1 real=15.0)"},
      {"16#F_F.8_0#", "AbstractLiteral(16#F_F.8_0# real=255.5)"},
      {"16#1.0#e-1);", "AbstractLiteral(16#1.0#e-1 real=0.0625) RightPar SemiColon"},
      {"16#FFFF_FFFF_FFFF_FFFF#", "AbstractLiteral(16#FFFF_FFFF_FFFF_FFFF# int=18446744073709551615)"},
      // The errors of a malformed based literal stay those of the integer form.
      {"16#F.G#", "error(Invalid integer character 'G' @0:5-0:6)"},
      {"8#1.9#", "error(Illegal digit '9' for base 8 @0:4-0:5)"},
      {"17#1.0#", "error(Base must be at least 2 and at most 16, got 17 @0:0-0:2)"},
      {"16#F.F", "error(Based integer did not end with # @0:0-0:6)"},
      {"16#F.F#E", "AbstractLiteral(16#F.F#E real=15.9375)"},
      {"2#1#e-1", "error(Integer literals may not have negative exponent @0:0-0:7)"},
      {"16#1#E16", "error(Integer too large for 64-bit unsigned @0:0-0:8)"},
      {"2#0#E64", "error(Integer too large for 64-bit unsigned @0:0-0:7)"},
      {"16#F#E15", "AbstractLiteral(16#F#E15 int=17293822569102704640)"},
      {"16#1#E2147483648", "error(Exponent too large for 32-bits signed @0:6-0:16)"},
  });
  // One third has no finite decimal form, so the expected text is made with debug_real, the same
  // function describe() uses.
  EXPECT_EQ(lex("3#0.1#").joined(), fmt::format("AbstractLiteral(3#0.1# real={})", debug_real(1.0 / 3.0)));
}

// Hostile sizes end with a value or one clear error, in time linear in the text.
TEST(Tokenizer, BasedLiteralsOutOfRange) {
  const std::string ones(1000, '1');
  // A thousand binary digits exceed 64 bits, and the range covers the digits alone, from column 2
  // to 1002.
  EXPECT_EQ(lex("2#" + ones + "#").joined(), "error(Integer too large for 64-bit unsigned @0:2-0:1002)");
  // The point turns the same kind of overflow into inf: the value is near 2^3996, far beyond the
  // largest double, which lies just under 2^1024.
  EXPECT_EQ(lex("16#" + ones + ".0#").joined(),
            fmt::format("AbstractLiteral(16#{}.0# real=inf)", ones));
  // The exact value is 1 - 2^-1000; a double has 53 significant bits, so it rounds to 1.0.
  EXPECT_EQ(lex("2#0." + ones + "#").joined(), fmt::format("AbstractLiteral(2#0.{}# real=1.0)", ones));
  // Exponents of a billion still fit in 32 bits, so they are no exponent error; the real goes to
  // inf or 0.0, for bases that are powers of two and for 10 and 7.
  EXPECT_EQ(lex("2#1.0#E1000000000").joined(), "AbstractLiteral(2#1.0#E1000000000 real=inf)");
  EXPECT_EQ(lex("10#1.0#E1000000000").joined(), "AbstractLiteral(10#1.0#E1000000000 real=inf)");
  EXPECT_EQ(lex("16#1.0#E-1000000000").joined(), "AbstractLiteral(16#1.0#E-1000000000 real=0.0)");
  EXPECT_EQ(lex("7#1.0#E-1000000000").joined(), "AbstractLiteral(7#1.0#E-1000000000 real=0.0)");
  // 2^-1074 is the smallest positive double, a subnormal, and must not be flushed to zero.
  EXPECT_EQ(lex("2#1.0#E-1074").joined(), fmt::format("AbstractLiteral(2#1.0#E-1074 real={})", debug_real(std::ldexp(1.0, -1074))));
  // A zero mantissa has to win over the huge exponent; multiplying 0.0 by an infinite power would
  // give NaN.
  EXPECT_EQ(lex("16#0.0#E1000000000").joined(), "AbstractLiteral(16#0.0#E1000000000 real=0.0)");
  EXPECT_EQ(lex("2#1#E1000000000").joined(), "error(Integer too large for 64-bit unsigned @0:0-0:15)");
}

TEST(Tokenizer, NumberErrors) {
  // The letters a to f count as digits, so 12a is an illegal digit for base 10, while q is no
  // digit in any base and gives the other message. One literal yields one error: 1g2h3 reports h,
  // the later of its two bad letters. 0e20 fails although its value would be 0, because 10^20
  // exceeds 64 bits. When the base itself overflows, reading resumes right at the #, which
  // explains the two errors that follow. An exponent error covers just the exponent with its sign,
  // as in 1.0e-2147483649.
  run_cases({
      {"12q", "error(Invalid integer character 'q' @0:2-0:3)"},
      {"12a", "error(Illegal digit 'a' for base 10 @0:2-0:3)"},
      {"12c", "error(Illegal digit 'c' for base 10 @0:2-0:3)"},
      {"12g", "error(Invalid integer character 'g' @0:2-0:3)"},
      {"1g2h3", "error(Invalid integer character 'h' @0:3-0:4)"},
      {"8#9#", "error(Illegal digit '9' for base 8 @0:2-0:3)"},
      {"16#FX#", "error(Invalid integer character 'X' @0:4-0:5)"},
      {"17#1#", "error(Base must be at least 2 and at most 16, got 17 @0:0-0:2)"},
      {"1#0#", "error(Base must be at least 2 and at most 16, got 1 @0:0-0:1)"},
      {"16#FF\n", "error(Based integer did not end with # @0:0-0:5)"},
      {"16#FF", "error(Based integer did not end with # @0:0-0:5)"},
      {"1e-3", "error(Integer literals may not have negative exponent @0:0-0:4)"},
      {"0e20", "error(Integer too large for 64-bit unsigned @0:0-0:4)"},
      {"2e19", "error(Integer too large for 64-bit unsigned @0:0-0:4)"},
      {"18446744073709551616", "error(Integer too large for 64-bit unsigned @0:0-0:20)"},
      {"99999999999999999999#1#", "error(Integer too large for 64-bit unsigned @0:0-0:20) error(Illegal token @0:20-0:21) "
                                   "error(Based integer did not end with # @0:21-0:23)"},
      {"1e2147483648", "error(Exponent too large for 32-bits signed @0:2-0:12)"},
      {"1.0e-2147483649", "error(Exponent too large for 32-bits signed @0:4-0:15)"},
      {"1e1f", "error(Illegal digit 'f' for base 10 @0:3-0:4)"},
      {"1.2.3", "error(invalid float literal @0:0-0:5)"},
      {"1.5f", "error(invalid float literal @0:0-0:4)"},
      {"1.5 x", "AbstractLiteral(1.5 real=1.5) Identifier(x)"},
  });
}

TEST(Tokenizer, StringLiterals) {
  // A string that runs over a line end is consumed up to its closing quote before the error is
  // reported, so the lexer is back in step for x. The end 1:6 counts the five letters of lines and
  // the quote. An unclosed extended identifier gives the same message as an unclosed string.
  run_cases({
      {"\"abc\"", "StringLiteral(abc)"},
      {"\"\"", "StringLiteral()"},
      {"\"a\"\"b\"", "StringLiteral(a\"b)"},
      {"\"no end", "error(Reached EOF before end quote @0:0-0:7)"},
      {"\"two\nlines\" x", "error(Multi line string @0:0-1:6) Identifier(x)"},
      {"x \"a\" y", "Identifier(x) StringLiteral(a) Identifier(y)"},
      {"\\ext", "error(Reached EOF before end quote @0:0-0:4)"},
  });
}

// A literal's plain bytes are passed over in runs: wherever its closing mark, a doubled mark,
// a character beyond ASCII or its missing end stands, the literal reads the same.
TEST(Tokenizer, LiteralsOfEveryLengthEndAtTheirMark) {
  // Lengths 0 to 40 place the closing mark at many offsets from the start of the literal,
  // including an empty run, where the opening mark meets it directly.
  for (std::size_t n = 0; n <= 40; ++n) {
    const std::string run(n, 'a');
    // End column of the unterminated case: the opening quote plus n characters, so n = 3 ends at
    // column 4.
    const std::string width = std::to_string(n + 1);
    // The c_str() pointers belong to temporaries that last until the end of this full expression,
    // thus through the whole call. Moving the list into a named vector first would leave them
    // dangling.
    run_cases({
        {("\"" + run + "\" x").c_str(), ("StringLiteral(" + run + ") Identifier(x)").c_str()},
        {("%" + run + "%% %").c_str(), ("StringLiteral(" + run + "% )").c_str()},
        {("\"" + run + "\"\"" + run + "\"").c_str(), ("StringLiteral(" + run + "\"" + run + ")").c_str()},
        {("\"" + run + "\xc3\xa9" + run + "\"").c_str(), ("StringLiteral(" + run + "\xc3\xa9" + run + ")").c_str()},
        {("\\" + run + "\\ x").c_str(), ("Identifier(\\" + run + "\\) Identifier(x)").c_str()},
        {("\"" + run).c_str(), ("error(Reached EOF before end quote @0:0-0:" + width + ")").c_str()},
        {("\"" + run + "\n\" x").c_str(), ("error(Multi line string @0:0-1:1) Identifier(x)")},
    });
  }
}

TEST(Tokenizer, Delimiters) {
  // The longest delimiter wins, so ?/= is one token. ?/ alone is none, and its error takes both
  // characters before x is read. The letter é is valid Latin-1 but starts no token, so it is an
  // illegal token of one column although it has two bytes in UTF-8.
  run_cases({
      {"( ) [ ] ; , . & @ ^ + - | `", "LeftPar RightPar LeftSquare RightSquare SemiColon Comma Dot Concat CommAt Circ "
                                      "Plus Minus Bar GraveAccent"},
      {"* ** / /= : := = => < << <> <= > >> >=",
       "Times Pow Div NE Colon ColonEq EQ RightArrow LT LtLt BOX LTE GT GtGt GTE"},
      {"? ?? ?= ?/= ?< ?<= ?> ?>=", "Que QueQue QueEQ QueNE QueLT QueLTE QueGT QueGTE"},
      {"a<=b", "Identifier(a) LTE Identifier(b)"},
      {"?/x", "error(Illegal token @0:0-0:2) Identifier(x)"},
      {"a # b", "Identifier(a) error(Illegal token @0:2-0:3) Identifier(b)"},
      {"\f", "error(Illegal token @0:0-0:1)"},
      {"\xc3\xa9", "error(Illegal token @0:0-0:1)"},
      {"a - b", "Identifier(a) Minus Identifier(b)"},
      {"a/b", "Identifier(a) Div Identifier(b)"},
  });
}

// VHDL-1993's replacement characters read as the characters they replace.
TEST(Tokenizer, ReplacementCharacters) {
  // The closing mark must be the same as the opening one: 16:FF# stays unterminated, and its #
  // becomes a second error. Inside percent signs a doubled % stands for one, while a quote needs
  // no doubling. 16:F.8:E1 is 15.5 * 16 = 248.0. A blank before the colon is enough to end the
  // number at 16.
  run_cases({
      {"16:FF:", "AbstractLiteral(16:FF: int=255)"},
      {"2:1010_1010:", "AbstractLiteral(2:1010_1010: int=170)"},
      {"16:F.8:E1", "AbstractLiteral(16:F.8:E1 real=248.0)"},
      {"16:FF#", "error(Based integer did not end with # @0:0-0:5) error(Illegal token @0:5-0:6)"},
      // A colon that no digit follows stays a delimiter.
      {"16:=x", "AbstractLiteral(16 int=16) ColonEq Identifier(x)"},
      {"16 :FF:", "AbstractLiteral(16 int=16) Colon Identifier(FF) Colon"},
      {"%abc%", "StringLiteral(abc)"},
      {"%100%% sure%", "StringLiteral(100% sure)"},
      {"%\"%", "StringLiteral(\")"},
      {"%no end", "error(Reached EOF before end quote @0:0-0:7)"},
      {"X%0F%", "BitString(X%0F% len=none base=X value=0F)"},
      {"8ux%f%", "BitString(8ux%f% len=8 base=UX value=f)"},
      {"1 ! 2", "AbstractLiteral(1 int=1) Bar AbstractLiteral(2 int=2)"},
  });
  // describe() prints both string forms alike, so the flag that tells them apart is checked on the
  // token itself.
  EXPECT_TRUE(lex("%a%").tokens[0].get_if<StringValue>()->percent);
  EXPECT_FALSE(lex("\"a\"").tokens[0].get_if<StringValue>()->percent);
}

TEST(Tokenizer, CharactersAboveLatin1) {
  // A character beyond Latin-1 takes the token being read down with it: ab€ gives no
  // Identifier(ab), and even (€ loses its LeftPar. A Latin-1 letter such as é merely ends the
  // identifier, which is still delivered. Inside a string the rest is skipped through the closing
  // quote, so c follows the error, whereas in a character literal the closing quote comes back as
  // a Tick. Comments may contain such characters.
  run_cases({
      {"ab\xe2\x82\xac cd", "error(Found invalid latin-1 character '\xe2\x82\xac' @0:2-0:3) Identifier(cd)"},
      {"x\xe2\x82\xac cd", "error(Found invalid latin-1 character '\xe2\x82\xac' @0:1-0:2) Identifier(cd)"},
      // Where the quote of a base specifier may stand, after one or two letters.
      {"s\xe2\x82\xac cd", "error(Found invalid latin-1 character '\xe2\x82\xac' @0:1-0:2) Identifier(cd)"},
      {"sx\xe2\x82\xac cd", "error(Found invalid latin-1 character '\xe2\x82\xac' @0:2-0:3) Identifier(cd)"},
      {"x\xc3\xa9", "Identifier(x) error(Illegal token @0:1-0:2)"},
      {"ab \xe2\x82\xac", "error(Found invalid latin-1 character '\xe2\x82\xac' @0:3-0:4)"},
      {"\xf0\x9f\x98\x80 a", "error(Found invalid latin-1 character '\xf0\x9f\x98\x80' @0:0-0:2) Identifier(a)"},
      {"\"a\xe2\x82\xac b\" c", "error(Found invalid latin-1 character '\xe2\x82\xac' @0:2-0:3) Identifier(c)"},
      {"12\xe2\x82\xac 3", "error(Found invalid latin-1 character '\xe2\x82\xac' @0:2-0:3) AbstractLiteral(3 int=3)"},
      {"-- \xe2\x82\xac ok\nx", "Identifier(x)"},
      {"/\xe2\x82\xac", "error(Found invalid latin-1 character '\xe2\x82\xac' @0:1-0:2)"},
      {"(\xe2\x82\xac", "error(Found invalid latin-1 character '\xe2\x82\xac' @0:1-0:2)"},
      {"'\xe2\x82\xac'", "error(Found invalid latin-1 character '\xe2\x82\xac' @0:1-0:2) Tick"},
      {"<\xe2\x82\xac", "error(Found invalid latin-1 character '\xe2\x82\xac' @0:1-0:2)"},
  });
}

TEST(Tokenizer, Comments) {
  const Lexed a = lex("-- head\n/* block */ a -- note\nb");
  // The size is asserted because the lines below index into tokens.
  ASSERT_EQ(a.tokens.size(), 2u);
  ASSERT_TRUE(a.comments(a.tokens[0]));
  const TokenComments& c0 = *a.comments(a.tokens[0]);
  ASSERT_EQ(c0.leading.size(), 2u);
  // The value leaves out the comment marks, while the range includes them: " head" covers columns
  // 0 to 7. The last field is true for a block comment.
  EXPECT_EQ(c0.leading[0], (Comment{" head", Range{{0, 0}, {0, 7}}, false}));
  EXPECT_EQ(c0.leading[1], (Comment{" block ", Range{{1, 0}, {1, 11}}, true}));
  ASSERT_TRUE(c0.trailing);
  EXPECT_EQ(*c0.trailing, (Comment{" note", Range{{1, 14}, {1, 21}}, false}));
  EXPECT_FALSE(a.comments(a.tokens[1]));

  // A block comment after a token on its line leads the next token.
  const Lexed b = lex("a /* x\ny */ b\n-- tail\n/* end */");
  ASSERT_EQ(b.tokens.size(), 2u);
  EXPECT_FALSE(b.comments(b.tokens[0]));
  ASSERT_TRUE(b.comments(b.tokens[1]));
  EXPECT_EQ(b.comments(b.tokens[1])->leading, (std::vector<Comment>{{" x\ny ", Range{{0, 2}, {1, 4}}, true}}));
  // No token follows these two comments, so they end up here instead of leading one.
  ASSERT_TRUE(b.final_comments);
  EXPECT_EQ(b.final_comments->size(), 2u);
  EXPECT_EQ((*b.final_comments)[0].value, " tail");

  // Only spaces and tabs may stand between a token and its trailing comment.
  const Lexed c = lex("a\t--t\n");
  ASSERT_TRUE(c.comments(c.tokens[0]));
  EXPECT_EQ(c.comments(c.tokens[0])->trailing->range, (Range{{0, 2}, {0, 5}}));

  // The token before the open comment is still delivered, and the error runs from the opening mark
  // to the end of the text.
  EXPECT_EQ(lex("a /* open").joined(), "Identifier(a) error(Incomplete multi-line comment @0:2-0:9)");
  // A star and a slash with a blank between them don't close the comment.
  EXPECT_EQ(lex("/* ** / */x").joined(), "Identifier(x)");
  {
    const Lexed x = lex("x--");
    // Two dashes with nothing behind them still make a trailing comment, with an empty value
    // rather than none.
    EXPECT_EQ(x.comments(x.tokens[0])->trailing->value, "");
  }
  EXPECT_EQ(lex("-- only").final_comments->size(), 1u);
}

TEST(Tokenizer, TokenPositions) {
  const Lexed a = lex("ab  cd\n  \"s\"\n16#F#");
  ASSERT_EQ(a.tokens.size(), 4u);
  EXPECT_EQ(a.tokens[0].range(), (Range{{0, 0}, {0, 2}}));
  EXPECT_EQ(a.tokens[1].range(), (Range{{0, 4}, {0, 6}}));
  EXPECT_EQ(a.tokens[2].range(), (Range{{1, 2}, {1, 5}}));
  EXPECT_EQ(a.tokens[3].range(), (Range{{2, 0}, {2, 5}}));
  // After a line with a character above U+FFFF, columns count UTF-16 units.
  const Lexed b = lex("-- \xf0\x9f\x98\x80\n\xc3\xa9 x -- \xc3\xa9");
  // The é before x is an illegal token, so the first item is an error and x is the last one.
  EXPECT_EQ(b.items.back(), "Identifier(x)");
  EXPECT_EQ(b.tokens.back().range(), (Range{{1, 2}, {1, 3}}));
}

// The kinds and ranges of the tokens, errors included, where the column counting is easy to
// get wrong: characters beyond ASCII before a token on its line (columns count UTF-16 units,
// not bytes), comments that end such a line or span lines, line ends of every form, and words
// whose end (or a run of blanks whose end) the scan finds past its first sixteen bytes or at
// the very end of the text.
TEST(Tokenizer, PositionsAfterWideCharactersAndLineEnds) {
  // Like lex(), but prints kinds and ranges without values or messages, so a case shows nothing
  // but the positions.
  auto placed = [](std::string_view text) {
    auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
    const Source source = Source::inline_source("/test/lex.vhd", text);
    const auto contents = source.contents();
    Tokenizer tokenizer(symbols, source, *contents);
    std::string out;
    for (int guard = 0; guard < 100; ++guard) {
      auto r = tokenizer.pop();
      // Only a success without a token ends the loop; an error has no value to look at and is
      // printed below with its own range.
      if (r && !r.value()) break;
      if (!out.empty()) out += " ";
      out += r ? fmt::format("{}@{}", kind_name(r.value()->kind), describe_range(r.value()->range()))
               : fmt::format("error@{}", describe_range(r.error().range));
    }
    return out;
  };
  const std::vector<Case> cases = {
      // Two bytes, one unit: the string and what follows count the character once.
      {"\"\xc3\xa9\" x", "StringLiteral@0:0-0:3 Identifier@0:4-0:5"},
      {"'\xc3\xa9' x", "Character@0:0-0:3 Identifier@0:4-0:5"},
      {"x\"\xc3\xa9\" y", "BitString@0:0-0:4 Identifier@0:5-0:6"},
      {"\\\xc3\xa9\\ y", "Identifier@0:0-0:3 Identifier@0:4-0:5"},
      // A character above U+FFFF takes two units, in a comment or in the Latin-1 error.
      {"/* \xf0\x9f\x98\x80 */ x", "Identifier@0:9-0:10"},
      // The trailing-comment check meets it after a and drops a with it.
      {"a \xf0\x9f\x98\x80 b", "error@0:2-0:4 Identifier@0:5-0:6"},
      {"/* \xc3\xa9\n\xe2\x82\xac */ x", "Identifier@1:5-1:6"},
      {"x -- \xc3\xa9\ny", "Identifier@0:0-0:1 Identifier@1:0-1:1"},
      // Carriage returns end lines alone or with a line feed; tabs are one unit.
      {"a\r\nb\rc\n\td", "Identifier@0:0-0:1 Identifier@1:0-1:1 Identifier@2:0-2:1 Identifier@3:1-3:2"},
      {"a /* x\r\n */ b", "Identifier@0:0-0:1 Identifier@1:4-1:5"},
      {"abcdefghijklmnopqrstuvwxyz_0123456789 x", "Identifier@0:0-0:37 Identifier@0:38-0:39"},
      {"abcdefghijklmnop", "Identifier@0:0-0:16"},
      {"abcdefghijklmnopq;", "Identifier@0:0-0:17 SemiColon@0:17-0:18"},
      {"abcdefghijklmnopq\xc3\xa9", "Identifier@0:0-0:17 error@0:17-0:18"},
      {"abcdefghijklmnopq\xe2\x82\xac x", "error@0:17-0:18 Identifier@0:19-0:20"},
      // Runs of blanks longer than sixteen bytes, tabs among them, before a token, at a line's
      // start and before a line end.
      {"a                    b", "Identifier@0:0-0:1 Identifier@0:21-0:22"},
      {"a\n                  \t x", "Identifier@0:0-0:1 Identifier@1:20-1:21"},
      {"a \t                 \n \t                b", "Identifier@0:0-0:1 Identifier@1:18-1:19"},
      {"a                 -- c\nb", "Identifier@0:0-0:1 Identifier@1:0-1:1"},
      // Nineteen digits always fit in 64 bits; twenty may not.
      {"9999999999999999999 18446744073709551615 18446744073709551616",
       "AbstractLiteral@0:0-0:19 AbstractLiteral@0:20-0:40 error@0:41-0:61"},
  };
  for (const Case& c : cases) EXPECT_EQ(placed(c.input), c.expected) << "input: " << c.input;
}

TEST(Tokenizer, IeeeSourcesTokenizeWithoutDiagnostics) {
  const std::filesystem::path root = "/usr/lib/ghdl/src";
  // Without the library sources on the machine the test is skipped, not failed.
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "no VHDL library sources under " << root;
  // One symbol table serves all the files, while each file gets its own tokenizer.
  auto symbols = SymbolTable::create(VhdlStandard::VHDL2008);
  std::size_t files = 0;
  std::size_t tokens = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".vhd" && ext != ".vhdl")) continue;
    // Read as Latin-1, where each byte is a character of its own, so no byte sequence is
    // malformed.
    auto source = Source::from_latin1_file(entry.path().string());
    ASSERT_TRUE(source.ok()) << entry.path();
    const auto contents = source.value().contents();
    Tokenizer tokenizer(symbols, source.value(), *contents);
    for (;;) {
      // Unlike lex(), this loop doesn't use plain pop(), so text in ignored regions is left out of
      // the check and of the count.
      auto r = tokenizer.pop_outside_ignored_regions();
      // Stops at the first diagnostic; the line is raised by one because ranges count from zero.
      ASSERT_TRUE(r.ok()) << entry.path() << ": " << r.error().message << " at line " << r.error().pos.range.start.line + 1;
      if (!r.value()) break;
      ++tokens;
    }
    ++files;
  }
  // These lower bounds keep the test from passing on a nearly empty directory or on a tokenizer
  // that reports the end too early.
  EXPECT_GT(files, 10u);
  EXPECT_GT(tokens, 100000u);
}

}  // namespace
}  // namespace zevrik

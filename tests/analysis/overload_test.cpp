/// @file overload_test.cpp
/// @brief Calls: the choice among overloads by actuals and expected type, the association
/// of actuals with formals, and the messages with their candidate notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis_helpers.h"
#include "data/large_stack.h"

namespace zevrik {
namespace {

using analysis_test::AnalysisFixture;
using analysis_test::diag;
using analysis_test::with_note;
using Strings = std::vector<std::string>;

// `t1` and `t2` are distinct integer types, so a literal such as 1 fits both versions of `pick`.
// The three versions of `cnt` differ in count, defaults and the type of `c`. Tests find places by
// the first match of pieces of this text, some running over a line end into the next declaration,
// so changes to its order or spacing can move the expected places.
constexpr std::string_view kFunctions = R"(package funcs is
  type t1 is range 0 to 9;
  type t2 is range 0 to 9;
  type ptr is access integer;
  type arr is array (0 to 1) of integer;
  function one (a : integer; b : integer) return integer;
  function two (a : integer; b : integer) return integer;
  function two (a : bit; b : bit) return integer;
  function num (x : integer) return bit;
  function num (x : real) return boolean;
  function pick (x : t1) return integer;
  function pick (x : t2) return integer;
  function deref (p : ptr) return integer;
  function deref (x : real) return integer;
  function part (x : arr) return integer;
  function cnt (a : integer) return integer;
  function cnt (a : integer; b : integer := 0; c : integer := 1) return bit;
  function cnt (a : integer; b : integer; c : real) return boolean;
  function conv (x : real) return integer;
end package;
)";

// The declarations are pasted straight before `end package;`, so they must end with a line break
// or a blank. The use clause makes the functions callable by their simple names.
Strings analyze_calls(AnalysisFixture& fixture, std::string_view declarations) {
  fixture.add("work", "funcs.vhd", kFunctions);
  fixture.add("work", "p.vhd", "use work.funcs.all;\npackage p is\n" + std::string(declarations) + "end package;\n");
  return fixture.analyze();
}

// `one` has a single version, so there is nothing to choose and each association fault gets its
// own message instead of a failed resolution. The last constant names its formals in reverse
// order, which is correct and gives no diagnostic.
TEST(Calls, AssociationErrorsOfTheOneCandidateAreReportedInOrder) {
  AnalysisFixture fixture;
  const Strings diagnostics = analyze_calls(fixture, R"(  constant a : integer := one(a => 1, 2);
  constant b : integer := one(a => 1, b => 2, 3);
  constant c : integer := one(1, 2, 3);
  constant d : integer := one(1);
  constant e : integer := one(b => 1, a => 2);
)");
  // The whole list is compared, so the order counts as well as the content. Search texts that run
  // on to the next constant, such as the one ending in `constant d`, tell equal endings like `3);`
  // in the calls for `b` and `c` apart.
  EXPECT_EQ(diagnostics,
            (Strings{
                diag(fixture.at("p.vhd", "a => 1, 2"), "Named arguments are not allowed before positional arguments",
                     "NamedBeforePositional"),
                // Both named elements before the positional one, the last first.
                diag(fixture.at("p.vhd", "b => 2, 3"), "Named arguments are not allowed before positional arguments",
                     "NamedBeforePositional"),
                diag(fixture.at("p.vhd", "a => 1, b"), "Named arguments are not allowed before positional arguments",
                     "NamedBeforePositional"),
                diag(fixture.at("p.vhd", "3);\n  constant d"), "Unexpected extra argument", "TooManyArguments"),
                with_note(diag(fixture.at("p.vhd", "one(1);"), "No association of parameter 'b'", "Unassociated"),
                          fixture.at("funcs.vhd", "b : integer) return integer;\n  function two"), "Defined here"),
            }));
}

// A literal 1.0 selects the `real` version of `num` and 1 the `integer` one. `pick(1)` stays open
// because 1 fits both `t1` and `t2`, and the qualified `t1'(1)` settles it. An allocator can only
// give an access value, which leaves the `ptr` version of `deref`.
TEST(Calls, AreResolvedByActualsAndExpectedTypeOrReportedWithTheirCandidates) {
  AnalysisFixture fixture;
  const Strings diagnostics = analyze_calls(fixture, R"(  constant by_integer : bit := num(1);
  constant by_real : boolean := num(1.0);
  constant wrong : bit := num(1.0);
  constant none : integer := two(1.0, 2.0);
  constant both : integer := pick(1);
  constant chosen : integer := pick(t1'(1));
  constant allocated : integer := deref(new integer'(1));
)");
  // Four of the seven constants are correct and add nothing here. The notes are part of the same
  // string as their diagnostic and follow the order in which the candidates are declared.
  EXPECT_EQ(diagnostics,
            (Strings{
                // The actual leaves one candidate, whose return type then does not fit.
                diag(fixture.at("p.vhd", "num(1.0);\n  constant none"),
                     "Expression of type 'BOOLEAN' does not match type 'BIT'", "TypeMismatch"),
                diag(fixture.at("p.vhd", "two(1.0"), "Could not resolve call to 'two'", "AmbiguousCall") + " | note " +
                    fixture.at("funcs.vhd", "two (a : integer") +
                    ": Does not match function two[INTEGER, INTEGER return INTEGER] | note " +
                    fixture.at("funcs.vhd", "two (a : bit") + ": Does not match function two[BIT, BIT return INTEGER]",
                diag(fixture.at("p.vhd", "pick(1)"), "Ambiguous call to 'pick'", "AmbiguousCall") + " | note " +
                    fixture.at("funcs.vhd", "pick (x : t1)") + ": Might be function pick[t1 return INTEGER] | note " +
                    fixture.at("funcs.vhd", "pick (x : t2)") + ": Might be function pick[t2 return INTEGER]",
            }));
}

// Named actuals are tried against each candidate's formals before any is typed: a candidate
// without such a formal, or with a formal left that needs an actual, is out.
TEST(Calls, NamedActualsLeaveTheCandidatesWithThoseFormals) {
  // The first call drops the `cnt` with only `a`, then `3.0` for `c` selects the version returning
  // `boolean`. In the second, the one-formal version lacks `b` and the last one is left without an
  // actual for `c`, so one candidate remains.
  AnalysisFixture fixture;
  const Strings diagnostics = analyze_calls(fixture, R"(  constant named : boolean := cnt(c => 3.0, b => 2, a => 1);
  constant named_one : bit := cnt(b => 2.0, a => 1);
  constant named_none : integer := two(b => 1.0, a => 2.0);
  constant named_bit : integer := two(b => '1', a => '0');
)");
  // With one candidate left, the second call gets a message about the literal itself. Both
  // versions of `two` have formals `a` and `b`, so the names drop neither and the third call
  // reports a failed resolution with both as notes.
  EXPECT_EQ(diagnostics,
            (Strings{
                // Only the candidate with `b` and a default for `c` is left: its formal decides.
                diag(fixture.at("p.vhd", "2.0, a => 1"), "real literal does not match integer type 'INTEGER'",
                     "TypeMismatch"),
                diag(fixture.at("p.vhd", "two(b => 1.0"), "Could not resolve call to 'two'", "AmbiguousCall") +
                    " | note " + fixture.at("funcs.vhd", "two (a : integer") +
                    ": Does not match function two[INTEGER, INTEGER return INTEGER] | note " +
                    fixture.at("funcs.vhd", "two (a : bit") + ": Does not match function two[BIT, BIT return INTEGER]",
            }));
}

// `cnt(1)` fits two versions, the one with a single formal and the one whose `b` and `c` have
// defaults; the expected type picks `bit` for the first constant and `integer` for the third. Four
// actuals are more than any version takes.
TEST(Calls, PositionalActualsFitCandidatesByCountAndDefaults) {
  AnalysisFixture fixture;
  const Strings diagnostics = analyze_calls(fixture, R"(  constant a : bit := cnt(1);
  constant b : boolean := cnt(1, 2, 3.0);
  constant c : integer := cnt(1);
  constant d : integer := cnt(1, 2, 3, 4);
)");
  // When the count alone rules out all candidates, all are listed. A signature shows formals with
  // defaults too, so the second version reads as three INTEGER parameters.
  EXPECT_EQ(diagnostics,
            (Strings{diag(fixture.at("p.vhd", "cnt(1, 2, 3, 4)"), "Could not resolve call to 'cnt'", "AmbiguousCall") +
                     " | note " + fixture.at("funcs.vhd", "cnt (a : integer) return") +
                     ": Does not match function cnt[INTEGER return INTEGER] | note " +
                     fixture.at("funcs.vhd", "cnt (a : integer; b : integer :=") +
                     ": Does not match function cnt[INTEGER, INTEGER, INTEGER return BIT] | note " +
                     fixture.at("funcs.vhd", "cnt (a : integer; b : integer; c") +
                     ": Does not match function cnt[INTEGER, INTEGER, REAL return BOOLEAN]"}));
}

// `x(0)` and `x(1)` together cover the array formal `x` and count as its association. Once `x` has
// been given as a whole, a part of it is a duplicate, and the note leads back to the first
// association.
TEST(Calls, PartsOfAFormalMayBeAssociatedApartButNotBesideTheWhole) {
  AnalysisFixture fixture;
  const Strings diagnostics = analyze_calls(fixture, R"(  constant parts : integer := part(x(0) => 1, x(1) => 2);
  constant twice : integer := part(x => (1, 2), x(1) => 2);
  constant converted : integer := conv(bit(x) => 1.0);
)");
  // The invalid conversion `bit(x)` does not count as an association of `x`, so the same call is
  // also reported as lacking that parameter. The conversion comes first although `conv(` stands
  // earlier in the text.
  EXPECT_EQ(
      diagnostics,
      (Strings{
          with_note(diag(fixture.at("p.vhd", "x(1) => 2);\n  constant converted"),
                         "Parameter 'x' has already been associated", "AlreadyAssociated"),
                    fixture.at("p.vhd", "x => (1, 2)"), "Previously associated here"),
          diag(fixture.at("p.vhd", "x) => 1.0"), "Real type 'REAL' cannot be converted to type 'BIT'", "TypeMismatch"),
          with_note(diag(fixture.at("p.vhd", "conv("), "No association of parameter 'x'", "Unassociated"),
                    fixture.at("funcs.vhd", "x : real) return integer;\nend"), "Defined here"),
      }));
}

TEST(Calls, ManyActualsManyCandidatesAndDeepNestingResolve) {
  std::string declarations = "package big is\n";
  for (int i = 0; i < 1000; ++i) {
    // Each overload has its own type for both parameter and result, so a choice can be made from
    // either side.
    declarations += fmt::format("  type t{0} is range 0 to 9;\n  function many (x : t{0}) return t{0};\n", i);
  }
  std::string formals;
  std::string actuals;
  for (int i = 0; i < 1000; ++i) {
    // The separator is left out before the first formal, and likewise before the first actual
    // below. The result is `a0 : integer; a1 : integer` and so on, called with a thousand zeros.
    formals += fmt::format("{}a{} : integer", i == 0 ? "" : "; ", i);
    actuals += i == 0 ? "0" : ", 0";
  }
  declarations += "  function wide (" + formals + ") return integer;\n  function wide (x : real) return integer;\n";
  declarations += "  function nest (x : t1) return t1;\n  function nest (x : t2) return t2;\n";
  std::string nested = "1";
  // Both versions of `nest` fit at each of the 500 levels, and only the expected type `t1` on the
  // outside decides them. Analysing the inner call anew for each outer candidate would double the
  // work per level.
  for (int i = 0; i < 500; ++i) nested = "nest(" + nested + ")";
  // `many` is chosen once by its actual, of type `t500`, and once by the result alone: the literal
  // 1 fits all thousand formals, and only the expected type `t3` separates them.
  declarations += "  constant a : t500 := many(t500'(1));\n  constant b : t3 := many(1);\n";
  declarations += "  constant c : integer := wide(" + actuals + ");\n  constant d : t1 := " + nested + ";\n";
  // The one deliberate error. `wide` itself resolves, since the version with one `real` formal
  // cannot take a thousand actuals, and then its INTEGER result does not fit `bit`. A single
  // diagnostic thus shows that the other constants resolved.
  declarations += "  constant e : bit := wide(" + actuals + ");\nend package;\n";
  // The parser recurses once per nested call, on any thread: this runs where every worker
  // does, on a large stack.
  run_with_large_stack([&] {
    AnalysisFixture fixture;
    fixture.add("work", "big.vhd", declarations);
    const Strings diagnostics = fixture.analyze();
    // A failing ASSERT returns from the lambda only, which is enough here because nothing follows
    // the call.
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_NE(diagnostics[0].find("Expression of integer type 'INTEGER' does not match type 'BIT'"), std::string::npos)
        << diagnostics[0];
  });
}

// The message of each diagnostic, without its place and notes.
Strings messages_of(std::string_view text) {
  AnalysisFixture fixture;
  fixture.add("work", "t.vhd", text);
  Strings messages;
  for (const std::string& shown : fixture.analyze()) {
    // The message starts after the first colon and blank, so the place in front must not contain
    // that pair itself.
    const std::size_t start = shown.find(": ") + 2;
    // The end is searched from the start of the message, so brackets in the place do not matter.
    // From `place: text [code] | note ...` this keeps `text`; a message with a blank and an
    // opening bracket of its own would be cut short there.
    messages.push_back(shown.substr(start, shown.find(" [", start) - start));
  }
  return messages;
}

// `messages` holds the expected texts in the order they are reported, and an empty list means the
// design must be clean. The unnamed namespace keeps this type apart from the one of the same name
// in the tests of names.
struct DesignCase {
  std::string_view name;
  std::string_view text;
  Strings messages;
};

void expect_design_cases(const std::vector<DesignCase>& cases) {
  // `messages_of` sets up a new fixture on each call, so the cases can reuse unit names such as
  // `p` and `e`.
  for (const DesignCase& c : cases) EXPECT_EQ(messages_of(c.text), c.messages) << c.name;
}

// A logic type with its vector and operators, as a package of its own.
constexpr std::string_view kLogic = R"(package logic is
  type sl is ('0', '1');
  type slv is array (natural range <>) of sl;
  function "xor" (a, b : sl) return sl;
  function "xor" (a, b : slv) return slv;
  function ite (c : boolean; a, b : sl) return sl;
  function ite (c : boolean; a, b : slv) return slv;
end package;
)";

// `f` differs only in its result, `real` or `natural`. As `natural` is a subtype of `integer`,
// `f(1) + 2` must find the integer operator, while `+ 2.0` leads to the real one. A call must
// therefore keep both meanings until the operator or the procedure around it has been chosen.
TEST(Calls, ResultTypeOverloadsKeepEveryInterpretationThatFits) {
  // The text stops inside package `p`. The cases below either close it through `with` or begin
  // with their own `end package;` before adding an entity.
  const std::string prelude = std::string(kLogic) + R"(use work.logic.all;
package p is
  function f (x : integer) return real;
  function f (x : integer) return natural;
  procedure chk (a, b : integer);
  procedure chk (a, b : real);
  procedure one (a : integer);
)";
  const auto with = [&](std::string_view line) { return prelude + std::string(line) + "\nend package;\n"; };
  expect_design_cases({
      {"natural result as an integer actual", with(R"(  signal s : sl;
  signal t : sl := ite(true, '1', '0') xor s;
  signal u : slv(0 to 1) := ite(true, "01", "10") xor "11";
  constant i : integer := f(1) + 2;
  constant r : real := f(1) + 2.0;)"), {}},
      {"neither interpretation fits", with("  constant b : bit := f(1);"),
       {"Could not resolve call to 'f'"}},
  });
  // In statements: a procedure call with an actual that is itself overloaded on its result.
  expect_design_cases({
      {"procedure call", prelude + R"(end package;
use work.logic.all;
use work.p.all;
entity e is end entity;
architecture a of e is
begin
  process
    variable v : integer;
  begin
    chk(f(1), 2);
    chk(f(1), v);
    chk(f(1), 2.0);
    one(f(1));
    wait;
  end process;
end architecture;
)", {}},
      {"the other actual fits neither", prelude + R"(end package;
use work.p.all;
entity e is end entity;
architecture a of e is
begin
  process
  begin
    chk(f(1), true);
    wait;
  end process;
end architecture;
)", {"Could not resolve call to 'chk'"}},
  });
}

// A body may call itself and the versions declared before it. In the second `g`, the call `g('1')`
// is its own recursion, while `g(0)` goes to the integer version. A set of candidates taken before
// the current body was added would miss the recursion.
TEST(Calls, ASubprogramBodySeesEveryOverloadOfItsOwnDesignator) {
  // In the last case the `bit` version follows the body that calls `g('1')`, so only the integer
  // version is a candidate there. That is why the message is about the literal and not about a
  // failed resolution.
  expect_design_cases({
      {"two recursive overloads declared in the body", R"(package p is
  procedure run;
end package;
package body p is
  function g (x : integer) return integer is
  begin
    if x = 0 then return 0; end if;
    return g(x - 1);
  end function;
  function g (x : bit) return bit is
  begin
    if x = '0' then return g('1'); end if;
    if g(0) = 0 then return '1'; end if;
    return x;
  end function;
  procedure run is
    variable b : bit;
  begin
    b := g('0');
  end procedure;
end package body;
)", {}},
      {"a later overload is still unknown before its declaration", R"(package p is
  procedure run;
end package;
package body p is
  function g (x : integer) return integer is
  begin
    return g('1');
  end function;
  function g (x : bit) return integer is
  begin
    return 0;
  end function;
  procedure run is begin end procedure;
end package body;
)", {"character literal does not match integer type 'INTEGER'"}},
  });
}

// The candidates of a call are read once per overload set and kept for the unit: a set that
// gains members after a call must be read anew.
TEST(Calls, ACallChoosesAmongTheOverloadsVisibleWhereItStands) {
  // In both designs the first call reads a set with one `f`. If that reading were still used for
  // the next constant, `true` or `'1'` would be checked against the integer formal and reported.
  // The third constant checks that the older member is still found in the larger set.
  expect_design_cases({
      {"an overload declared after a call of its name", R"(package p is
  procedure run;
end package;
package body p is
  function f (x : integer) return integer is begin return x; end function;
  constant c1 : integer := f(1);
  function f (x : boolean) return integer is begin return 0; end function;
  constant c2 : integer := f(true);
  constant c3 : integer := f(2);
  procedure run is begin end procedure;
end package body;
)", {}},
      {"a use clause after a call adds overloads", R"(package q1 is
  function f (x : integer) return integer;
end package;
package q2 is
  function f (x : bit) return integer;
end package;
entity e is end entity;
architecture a of e is
  use work.q1.all;
  constant c1 : integer := f(1);
  use work.q2.all;
  constant c2 : integer := f('1');
  constant c3 : integer := f(3);
begin
end architecture;
)", {}},
  });
}

TEST(Calls, UnitsCallingOneSharedOverloadSetResolveAlike) {
  // The first unit reads the set for itself, formal by formal as its calls need them; the
  // later ones share one reading of the whole set. Each formal position has its own type in
  // each candidate, so a formal read for the wrong candidate or place changes the choice.
  AnalysisFixture fixture;
  // `h(t1'(1), t2'(2))` fits only the second version, with `c` left to its default, and swapped
  // types lead to the third. One `t1` actual leaves the first version, since the second still
  // needs `b`; one `'1'` leaves the last, whose `b` has a default.
  fixture.add("work", "ops.vhd", R"(package ops is
  type t1 is range 0 to 9;
  type t2 is range 0 to 9;
  function h (a : t1) return bit;
  function h (a : t1; b : t2; c : integer := 0) return integer;
  function h (a : t2; b : t1) return integer;
  function h (a : bit; b : t2 := 0) return boolean;
end package;
)");
  // The first five constants resolve. The last passes `t1` twice, which fails on `b` in the second
  // version and on `a` in the third and fourth.
  const std::string calls = R"(  constant a : integer := h(t1'(1), t2'(2));
  constant b : integer := h(t2'(1), t1'(2));
  constant c : bit := h(t1'(1));
  constant d : boolean := h('1');
  constant e : integer := h(t1'(1), t2'(2), 3);
  constant f : integer := h(t1'(1), t1'(2));
end package;
)";
  const std::vector<std::string> units{"p1", "p2", "p3"};
  for (const std::string& name : units) {
    // The units differ in name only, so a difference between their results must come from how the
    // overload set was read.
    fixture.add("work", name + ".vhd", "use work.ops.all;\npackage " + name + " is\n" + calls);
  }
  Strings expected;
  for (const std::string& name : units) {
    // The version of `h` with a single formal is missing from the notes: it cannot take two
    // actuals and drops out by count, before types are compared. The units are expected in the
    // order in which their files were added.
    expected.push_back(diag(fixture.at(name + ".vhd", "h(t1'(1), t1'(2))"), "Could not resolve call to 'h'",
                            "AmbiguousCall") +
                       " | note " + fixture.at("ops.vhd", "h (a : t1; b") +
                       ": Does not match function h[t1, t2, INTEGER return INTEGER] | note " +
                       fixture.at("ops.vhd", "h (a : t2") + ": Does not match function h[t2, t1 return INTEGER] | note " +
                       fixture.at("ops.vhd", "h (a : bit") + ": Does not match function h[BIT, t2 return BOOLEAN]");
  }
  EXPECT_EQ(fixture.analyze(), expected);
}

// `h(2)` has two readings: a call with `n` = 2, or a call using the default 3 whose result is
// indexed with 2. `f` and `get` have no formals, so parentheses after them can only be an index.
TEST(Calls, AFunctionWithoutActualsMayBeCalledThenIndexed) {
  // The text ends inside the body of procedure `q`, after `begin`. A case supplies statements on
  // the variables declared there, and `with` closes the procedure and the package body.
  const std::string prelude = R"(package p is
  type pt is protected
    impure function get return bit_vector;
  end protected;
  function f return bit_vector;
  function h (n : integer := 3) return bit_vector;
  function name (d : string := " ") return string;
  function g return bit_vector;
  function g (a : integer; b : integer) return bit_vector;
  function g (a : integer; b : integer; c : integer := 0) return integer;
end package;
package body p is
  type pt is protected body
    impure function get return bit_vector is begin return "01"; end function;
  end protected body;
  function f return bit_vector is begin return "01"; end function;
  function h (n : integer := 3) return bit_vector is begin return "01"; end function;
  function name (d : string := " ") return string is begin return d; end function;
  function g return bit_vector is begin return "01"; end function;
  function g (a : integer; b : integer) return bit_vector is begin return "01"; end function;
  function g (a : integer; b : integer; c : integer := 0) return integer is begin return a; end function;
  procedure q is
    variable v : pt;
    variable b : bit;
    variable i : integer;
    variable w : bit_vector(0 to 1);
  begin
)";
  const auto with = [&](std::string_view lines) {
    return prelude + std::string(lines) + "\n  end procedure;\nend package body;\n";
  };
  // An operand can settle the reading: `h(3)(1)` is a bit, so `h(2)` beside it is an element,
  // while the literal "01" makes it a call. For `h(2) = h(3)` an equality of bits and one of bit
  // vectors both fit, which leaves the operator ambiguous. `g(1)` indexes the version without
  // formals, as the other two need at least two actuals.
  expect_design_cases({
      // h(2) is a call where an array is wanted and the element of h's result where a bit is.
      {"indexed results", with("    b := f(1);\n    b := v.get(0);\n    b := h(2);\n    w := h(2);\n    w := f;"), {}},
      // With no type expected both readings stand until the operator around them chooses.
      {"operands", with("    assert h(2) = '1';\n    assert '1' = h(0);\n    assert v.get(0) = '1';\n"
                        "    assert (h(2) and '1') = '1';\n    assert h(2) /= h(3)(1);\n    assert h(2) = \"01\";"),
       {}},
      // A string actual is no index: name(" ") is only the call.
      {"an actual that is no index", with("    report ' ' & name(\" \") & \" \";"), {}},
      {"both readings fit the operator", with("    assert h(2) = h(3);"), {"ambiguous use of operator \"=\""}},
      // g(1) can call no g that needs two actuals; g(1, 2) is a call, of the g its target takes.
      {"decided by the count of actuals", with("    b := g(1);\n    w := g(1, 2);\n    i := g(1, 2);"), {}},
      {"too few actuals for every call", with("    i := g(1);"),
       {"Expression of type 'BIT' does not match integer type 'INTEGER'"}},
      {"the element is no integer", with("    i := f(1);"),
       {"Expression of type 'BIT' does not match integer type 'INTEGER'"}},
      {"the call's result is no bit", with("    b := f(1, 2);"),
       {"Unexpected extra argument", "Unexpected extra argument",
        "Expression of array type 'BIT_VECTOR' does not match type 'BIT'"}},
  });
}

// For an `inout` port, values pass both ways: `to_int(s)` turns the boolean signal into what `f`
// takes, and `to_bool(f)` turns the port back into what `s` holds. The object inside the actual is
// compared with the type the formal converts to.
TEST(Calls, ConversionsOnBothSidesOfAPortAssociation) {
  const auto design = [](std::string_view actuals) {
    return R"(entity sub is port (f : inout integer; r : inout real); end entity;
architecture a of sub is begin end architecture;
entity top is end entity;
architecture a of top is
  function to_bool (x : integer) return boolean is begin return x /= 0; end function;
  function to_int (x : boolean) return integer is begin if x then return 1; end if; return 0; end function;
  signal s : boolean;
  signal i : integer;
begin
  u : entity work.sub port map ()" +
           std::string(actuals) + ");\nend architecture;\n";
  };
  // In the second case `i` is an integer while `to_bool(f)` gives a boolean, so the message names
  // the signal and not the call of `to_int` around it. The last case has two faulty associations
  // and gets one message for each.
  expect_design_cases({
      {"function and type conversions", design("to_bool(f) => to_int(s), integer(r) => real(i)"), {}},
      {"the object is not what the formal converts to", design("to_bool(f) => to_int(i), integer(r) => real(i)"),
       {"signal 'i' of integer type 'INTEGER' does not match type 'BOOLEAN'"}},
      {"a conversion of the formal only", design("to_bool(f) => s, integer(r) => i"), {}},
      // One mismatch is enough: the actual's own conversion is not reported after the object's.
      {"neither side fits", design("to_bool(f) => to_bool(i), r => i"),
       {"signal 'i' of integer type 'INTEGER' does not match type 'BOOLEAN'",
        "signal 'i' of integer type 'INTEGER' does not match real type 'REAL'"}},
  });
}

// The literal "ab" needs an element type with the character literals 'a' and 'b'. `names` has only
// identifiers, so that version of `pr` drops out and `char_array` is left.
TEST(Calls, AStringLiteralFitsOnlyArraysOfACharacterType) {
  const auto design = [](std::string_view call) {
    return R"(package p is
  type names is (aa, bb);
  type chars is ('a', 'b');
  type name_array is array (natural range <>) of names;
  type char_array is array (natural range <>) of chars;
  type other_chars is array (natural range <>) of chars;
  procedure pr (x : name_array);
  procedure pr (x : char_array);
  procedure pn (x : name_array);
  procedure pc (x : char_array);
  procedure pc (x : other_chars);
  procedure q;
end package;
package body p is
  procedure q is
  begin
    )" + std::string(call) +
           R"(;
  end procedure;
end package body;
)";
  };
  // `other_chars` has the same element type as `char_array`, so the literal cannot decide between
  // them. `pn` has no other version to turn to, so its message explains what is wrong with the
  // literal instead of reporting a failed choice.
  expect_design_cases({
      {"the array of names is no candidate", design("pr(\"ab\")"), {}},
      {"two arrays of characters", design("pc(\"ab\")"), {"Ambiguous call to 'pc'"}},
      {"an array of names alone", design("pn(\"ab\")"), {"Type 'names' does not define character 'a'"}},
  });
}

TEST(Calls, ToStringIsDeclaredForArraysOfCharacterLiteralsOnly) {
  // CHARACTER has identifier literals (NUL), so STRING has no TO_STRING and a call
  // overloaded on a STRING and an INTEGER result is no ambiguity.
  const auto design = [](std::string_view value) {
    return R"(package p is
  type chars is ('a', 'b');
  type mixed is (nul, 'x');
  type char_array is array (natural range <>) of chars;
  type mixed_array is array (natural range <>) of mixed;
  impure function line_of return natural;
  impure function line_of return string;
  constant c : string := )" + std::string(value) + R"(;
end package;
)";
  };
  // If STRING had a TO_STRING of its own, the first case would be ambiguous between the two
  // results of `line_of`. The type `mixed` shows the rule on a small scale: one identifier, `nul`,
  // beside a character literal is enough to leave its array type without the function.
  expect_design_cases({
      {"INTEGER and STRING results", design("to_string(line_of)"), {}},
      {"character literals only", design("to_string(char_array'(\"ab\"))"), {}},
      {"an identifier literal too", design("to_string(mixed_array'(\"x\"))"),
       {"Could not resolve call to 'to_string'"}},
  });
}

// The actuals cannot choose here, since both versions of `f` take an integer, as do both of `g`.
// Only the selected element can: `a` exists in `r1` and `b` in `r2`.
TEST(Calls, ACallPrefixingASelectionIsResolvedByTheSuffix) {
  const auto design = [](std::string_view statement) {
    return R"(package p is
  type r1 is record a : integer; end record;
  type r2 is record b : integer; end record;
  type r3 is record a : integer; end record;
  function f (x : integer) return r1;
  function f (x : integer) return r2;
  function g (x : integer) return r1;
  function g (x : integer) return r3;
  procedure q;
end package;
package body p is
  procedure q is
    variable i : integer;
  begin
    )" + std::string(statement) +
           R"(;
  end procedure;
end package body;
)";
  };
  // In `r1` and `r3` the element `a` is an integer in both, so the target type does not help with
  // `g(1).a`. When no result has the element, as with `c`, both candidates remain and the call is
  // reported as ambiguous too.
  expect_design_cases({
      {"only one result has the element", design("i := f(1).a + f(1).b"), {}},
      {"two results have it", design("i := g(1).a"), {"Ambiguous call to 'g'"}},
      {"no result has it", design("i := f(1).c"), {"Ambiguous call to 'f'"}},
  });
}

// An actual or operand is typed without target before the choice; what that typing decided
// stands, what it could not decide is decided by the chosen formal, and its problems are
// reported once.
TEST(Calls, ActualsTypedBeforeTheChoiceAreDecidedByTheChosenFormalAndReportedOnce) {
  // `g` yields `t1` or `t2` for the same actual, while `q` yields `t1` alone. The two "+"
  // operators take the same right operand but differ in left operand and result, so a choice may
  // depend on the formal outside, the target, or both.
  const std::string prelude = R"(package p is
  type t1 is range 0 to 9;
  type t2 is range 0 to 9;
  subtype s1 is t1 range 0 to 5;
  constant n1 : s1 := 0;
  function g (x : integer) return t1;
  function g (x : integer) return t2;
  function q (x : integer) return t1;
  function h (a : t1; b : integer) return integer;
  function h (a : bit; b : bit) return integer;
  function k (a : t1) return integer;
  function k (a : t2) return integer;
  function "+" (a : t1; b : bit) return t1;
  function "+" (a : t2; b : bit) return bit;
)";
  const std::string mismatch = "'true' does not match integer type 'INTEGER'";
  const std::string missing = "No declaration of 'nothing'";
  // `h(g(1), 2)` settles on `t1` because 2 does not fit the version with two bits. `k(g(1))` has a
  // matching pair for `t1` and another for `t2`, hence the ambiguity. In `k(g(1) + '1')` the sum
  // is `t1` or `bit`, and `k` accepts only the first. For `h(n1, '1')` each version fails on a
  // different actual.
  const std::vector<std::pair<std::string_view, Strings>> cases = {
      // Typed without target to two meanings, then decided by the chosen formal.
      {"constant c : integer := h(g(1), 2);", {}},
      {"constant c : integer := k(g(1));", {"Ambiguous call to 'k'"}},
      {"constant c : t1 := g(1) + '1';", {}},
      {"constant c : integer := h(g(1) + '1', 2);", {}},
      {"constant c : integer := k(g(1) + '1');", {}},
      // One meaning found without target.
      {"constant c : integer := h(q(2) + '1', 2);", {}},
      // Of a subtype: the formals and operands of its base type alone fit.
      {"constant c : integer := k(n1);", {}},
      {"constant c : integer := h(n1, '1');", {"Could not resolve call to 'h'"}},
      {"constant c : t1 := n1 + '1';", {}},
      {"constant c : bit := n1 + '1';", {"Integer type 't1' does not match type 'BIT'"}},
      // Problems inside actuals and operands, once.
      {"constant c : integer := h(nothing, 2);", {missing}},
      {"constant c : integer := h(q(true), 2);", {mismatch}},
      {"constant c : t1 := g(1) + nothing;", {missing}},
      {"constant c : t1 := q(true) + '1';", {mismatch}},
      {"constant c : integer := h(q(2) + nothing, 2);", {missing}},
  };
  for (const auto& [declaration, messages] : cases) {
    // The prelude leaves the package open, so the tested declaration sees all the overloads and
    // its line is the only possible source of messages.
    EXPECT_EQ(messages_of(prelude + "  " + std::string(declaration) + "\nend package;\n"), messages) << declaration;
  }
}

// A large set is read once into lists by kind and count of positional actuals: each way of
// calling it leaves the candidates, and the messages, that going through the set would.
TEST(Calls, ALargeSetChoosesByKindAndCountAsTheWholeSetWould) {
  // Functions and procedures share the name `f`, and the last function comes after the procedures,
  // so the kinds are interleaved. Defaults let one member serve several counts: the function with
  // `b` and `c` defaulted can be called with one, two or three actuals.
  const std::string prelude = R"(package p is
  type t1 is range 0 to 9;
  function f return integer;
  function f (a : integer) return integer;
  function f (a : real) return integer;
  function f (a : integer; b : integer := 0; c : integer := 0) return bit;
  function f (a : real; b : real) return bit;
  function f (a : t1; b : t1; c : t1; d : t1) return integer;
  procedure f (a : integer);
  procedure f (a : integer; b : real := 0.0);
  procedure f (a : t1; b : t1; c : t1);
  function f (a : bit; b : bit := '0') return boolean;
)";
  const std::string unresolved = "Could not resolve call to 'f'";
  // `f(1)` gives `integer` from the one-formal version or `bit` from the one with defaults, as the
  // target asks. `f(1, 2, 3, 4)` reaches the version with four `t1` formals, and a fifth actual
  // leaves nothing. `f(1, 2.0)` would suit the procedure with an integer and a real formal, but a
  // procedure is no candidate in an expression.
  const std::vector<std::pair<std::string_view, Strings>> cases = {
      {"constant c : integer := f;", {}},
      {"constant c : integer := f(1);", {}},
      {"constant c : integer := f(1.0);", {}},
      {"constant c : bit := f(1);", {}},
      {"constant c : bit := f(1, 2);", {}},
      {"constant c : bit := f(1.0, 2.0);", {}},
      {"constant c : boolean := f('1', '0');", {}},
      {"constant c : integer := f(1, 2, 3, 4);", {}},
      {"constant c : integer := f(1, 2, 3, 4, 5);", {unresolved}},
      {"constant c : bit := f(a => 1, c => 2);", {}},
      {"constant c : bit := f(b => 1.0, a => 2.0);", {}},
      {"constant c : integer := f(e => 1);", {unresolved}},
      {"constant c : boolean := f(1, 2.0);", {unresolved}},
      {"constant c : t1 := f(1);", {unresolved}},
      {"constant c : integer := f(1) + f(1);", {}},
  };
  for (const auto& [declaration, messages] : cases) {
    EXPECT_EQ(messages_of(prelude + "  " + std::string(declaration) + "\nend package;\n"), messages) << declaration;
  }
  // Procedure calls choose among the procedures alone.
  const std::vector<std::pair<std::string_view, Strings>> calls = {
      {"f(1);", {"Ambiguous call to 'f'"}},
      {"f(1, 2.0);", {}},
      {"f(b => 2.0, a => 1);", {}},
      {"f(1, 2, 3);", {}},
      {"f(1.0);", {unresolved}},
      {"f(1, 2, 3, 4);", {unresolved}},
  };
  for (const auto& [statement, messages] : calls) {
    // A procedure call is a statement, so unlike the declarations above it needs a body to stand
    // in. The prelude's package is closed first, after declaring `run`.
    EXPECT_EQ(messages_of(prelude + "  procedure run;\nend package;\npackage body p is\n  procedure run is\n  begin\n    " +
                          std::string(statement) + "\n  end procedure;\nend package body;\n"),
              messages)
        << statement;
  }
}

TEST(Calls, ASetPastTheUnitsBudgetResolvesAsItsBodiesCompleteAndItGrows) {
  // More overloads than a unit keeps readings of: each completed body changes the set, and
  // each call reads it again from the reading before.
  constexpr int kTypes = 33;
  // With 33 types, the two loops below declare a version for each ordered pair, 33 * 33 = 1089 in
  // all. The result type follows the first parameter.
  std::string text = "package p is\n";
  for (int i = 0; i < kTypes; ++i) text += "  type t" + std::to_string(i) + " is range 0 to 9;\n";
  for (int i = 0; i < kTypes; ++i) {
    for (int j = 0; j < kTypes; ++j) {
      text += "  function g (a : t" + std::to_string(i) + "; b : t" + std::to_string(j) + ") return t" +
              std::to_string(i) + ";\n";
    }
  }
  text += "end package;\npackage body p is\n";
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const std::string a = "t" + std::to_string(i);
      const std::string b = "t" + std::to_string(j);
      // For `i` = 1 and `j` = 2 this completes `g[t1, t2 return t1]`. Its constant calls the
      // version with the types swapped, which returns `t2`, and its return statement calls the
      // function itself. Each of the 16 bodies thus makes calls while the set is still changing.
      text += "  function g (a : " + a + "; b : " + b + ") return " + a + " is\n    constant c : " + b +
              " := g(b, a);\n  begin\n    return g(a, b);\n  end function;\n";
    }
  }
  // A member declared here makes the set grow past the readings before.
  text += "  function g (a : t0) return t0 is\n  begin\n    return a;\n  end function;\n";
  // Constants of a definite type are used as actuals because a literal would fit the formals of
  // all 33 types.
  text += "  constant x0 : t0 := 1;\n  constant x1 : t1 := 1;\n";
  // `g(x0)` and `g(x1)` can reach only the one-formal member added in the body. For `x1` both ends
  // are wrong, the actual against `t0` and the result against `t1`, and both are reported. The
  // named call reverses the order of its actuals and still means the version for `t0` and `t1`.
  const std::vector<std::pair<std::string_view, Strings>> cases = {
      {"constant c : t0 := g(x0, x1);", {}},
      {"constant c : t1 := g(x1, x0);", {}},
      {"constant c : t0 := g(x0);", {}},
      {"constant c : t1 := g(x1);",
       {"constant 'x1' of integer type 't1' does not match integer type 't0'",
        "Expression of integer type 't0' does not match integer type 't1'"}},
      {"constant c : t0 := g(b => x1, a => x0);", {}},
  };
  for (const auto& [declaration, messages] : cases) {
    // The generated text is analysed anew for each case, with the tested constant as the last
    // declaration of the body, after all completions and the added member.
    EXPECT_EQ(messages_of(text + "  " + std::string(declaration) + "\nend package body;\n"), messages) << declaration;
  }
}

}  // namespace
}  // namespace zevrik

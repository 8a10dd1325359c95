/// @file sensitivity_list_test.cpp
/// @brief The sensitivity-list lint: missing and superfluous signals, what counts as a read,
/// the clocked-process exemption, the library filter, the cache, and a list of thousands.
#include "lint/sensitivity_list.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/large_stack.h"
#include "lint/lint_helpers.h"

namespace zevrik::lint_test {
namespace {

// The codes are compared as text, as the last argument of `diag`; the test with thousands of
// signals compares `ErrorCode` values instead.
constexpr std::string_view kMissing = "MissingInSensitivityList";
constexpr std::string_view kSuperfluous = "SuperfluousInSensitivityList";

// The package declares its own `rising_edge` over `bit`, so the designs need no further library.
// Declarations without bodies are enough, since the code is analysed and not run. `put` has an
// `out` signal parameter for the case about procedure actuals.
constexpr std::string_view kClock = R"(package clock is
  function rising_edge(signal s : bit) return boolean;
  procedure put(signal target : out bit; value : bit);
end package;
)";

/// An architecture whose statement part is `statements`, with signals of several kinds.
std::string architecture(std::string_view statements) {
  return fmt::format(R"(use work.clock.all;
entity e is
end entity;
architecture a of e is
  type rec_t is record
    f : bit;
  end record;
  type bits_t is array (0 to 3) of bit;
  signal a, b, c, y, clk, rst : bit;
  signal r : rec_t;
  signal v : bits_t;
  signal i, n : integer;
  alias b_alias : bit is b;
begin
{}
end architecture;
)",
                     statements);
}

// One process and the diagnostics it must give. Positions are written as pieces of source text and
// turned into line and column by `at_statement`, so a change to the surrounding architecture does
// not upset them.
struct ProcessCase {
  std::string_view name;
  std::string_view statements;
  /// Each expected diagnostic: the message, the text it stands at and, for missing signals, the
  /// notes with the texts they stand at (each the first occurrence within the statements).
  struct Expected {
    std::string_view message;
    // The piece must be long enough for its first occurrence to be the wanted one: `b;` finds the
    // read of `b`, where a plain `b` would find the start of `begin`.
    std::string_view at;
    std::string_view code;
    // Pairs of note message and source text, in the order the notes are expected. The empty
    // default lets superfluous entries leave them out.
    std::vector<std::pair<std::string_view, std::string_view>> notes = {};
  };
  std::vector<Expected> expected;
};

/// "e.vhd:line:col" of the first occurrence of `needle` within the statements of `text`.
std::string at_statement(const std::string& text, std::string_view statements, std::string_view needle) {
  // Both searches must succeed, because the results are added without a check for `npos`. The
  // needle is looked up in `statements` alone, so equal text in the declarations above cannot be
  // taken for it.
  const std::size_t offset = text.find(statements) + statements.find(needle);
  // Lines count from 1, so the number is one more than the newlines before the offset.
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
  const std::size_t column = offset - text.rfind('\n', offset - 1);
  return fmt::format("e.vhd:{}:{}", line, column);
}

// The caller supplies a fresh fixture for each design, as the file names are the same every time.
// The lint is local, so no cached result passes from one case to the next. `run_lint` also fails
// the test if the design itself gives a diagnostic, so a mistyped snippet cannot pass as one
// without findings.
std::vector<std::string> lint_architecture(std::string_view statements, const LibraryConfigs& libraries,
                                           AnalysisFixture& fixture) {
  fixture.add("work", "clock.vhd", kClock);
  fixture.add("work", "e.vhd", architecture(statements));
  SensitivityListLint lint;
  return run_lint(fixture, lint, libraries);
}

TEST(SensitivityListTest, ReportsMissingAndSuperfluousSignals) {
  // Missing signals share one diagnostic at the word `process`, with a note per signal; a
  // superfluous signal gets its own diagnostic at its list entry. Missing signals are ordered by
  // first read: `y <= c or a; y <= b or c;` with `a` listed gives `c`, then `b`, and the second
  // read of `c` adds nothing. In the `image` case the read of `n` in the report is passed over, so
  // the note stands at the later assert condition.
  const std::vector<ProcessCase> cases = {
      {"one missing",
       "process (a) begin y <= a and b; end process;",
       {{"The signal 'b' is not read in the sensitivity list",
         "process",
         kMissing,
         {{"signal 'b' first read here", "b;"}}}}},
      {"two missing in position order, first read wins",
       "process (a) begin y <= c or a; y <= b or c; end process;",
       {{"Signals 'c', 'b' are not read in the sensitivity list",
         "process",
         kMissing,
         {{"signal 'c' first read here", "c or"}, {"signal 'b' first read here", "b or"}}}}},
      {"superfluous",
       "process (a, b) begin y <= a; end process;",
       {{"Signal is never read in the process", "b)", kSuperfluous}}},
      {"missing before superfluous",
       "process (a, c) begin y <= a and b; end process;",
       {{"The signal 'b' is not read in the sensitivity list",
         "process",
         kMissing,
         {{"signal 'b' first read here", "b;"}}},
        {"Signal is never read in the process", "c)", kSuperfluous}}},
      {"indexed name reads the array and the index",
       "process (a) begin y <= a and v(i); end process;",
       {{"Signals 'v', 'i' are not read in the sensitivity list",
         "process",
         kMissing,
         {{"signal 'v' first read here", "v(i)"}, {"signal 'i' first read here", "i)"}}}}},
      {"procedure actuals are reads at the whole call, whatever their mode",
       "process (a) begin put(y, a); end process;",
       {{"The signal 'y' is not read in the sensitivity list",
         "process",
         kMissing,
         {{"signal 'y' first read here", "put(y, a)"}}}}},
      {"image reads its argument",
       "process (a) begin assert a = '1' report integer'image(n); assert integer'image(n) /= \"\"; y <= a; end "
       "process;",
       {{"The signal 'n' is not read in the sensitivity list",
         "process",
         kMissing,
         {{"signal 'n' first read here", "n) /="}}}}},
      {"nested statements and loop bounds are read",
       "process (a) begin if a = '1' then for k in 0 to i loop case b is when others => null; end case; end loop; end "
       "if; end process;",
       {{"Signals 'i', 'b' are not read in the sensitivity list",
         "process",
         kMissing,
         {{"signal 'i' first read here", "i loop"}, {"signal 'b' first read here", "b is"}}}}},
      {"an edge tested in a nested if exempts nothing",
       "process (a) begin if a = '1' then if rising_edge(clk) then y <= c; end if; end if; end process;",
       {{"Signals 'clk', 'c' are not read in the sensitivity list",
         "process",
         kMissing,
         {{"signal 'clk' first read here", "clk)"}, {"signal 'c' first read here", "c;"}}}}},
      {"index and slice expressions of a target are read, the target is not",
       "process (a) begin v(i) <= a; v(n to 3) <= (others => a); (r.f, v(i + n)) <= bit_vector'(a, a); end "
       "process;",
       {{"Signals 'i', 'n' are not read in the sensitivity list",
         "process",
         kMissing,
         {{"signal 'i' first read here", "i)"}, {"signal 'n' first read here", "n to"}}}}},
      {"a listed signal only in the initial value of a variable is never read",
       "process (a, b) variable x : bit := b; begin y <= a; end process;",
       {{"Signal is never read in the process", "b)", kSuperfluous}}},
  };
  for (const ProcessCase& c : cases) {
    AnalysisFixture fixture;
    const std::vector<std::string> found = lint_architecture(c.statements, work_library(), fixture);
    // This rebuilds the same text the fixture was given, so the computed positions apply to the
    // analysed file.
    const std::string text = architecture(c.statements);
    std::vector<std::string> expected;
    for (const auto& e : c.expected) {
      std::string shown = diag(at_statement(text, c.statements, e.at), e.message, e.code);
      // Each note is appended to the text built so far, which makes the order of the notes part of
      // the comparison.
      for (const auto& [note, at] : e.notes) shown = with_note(shown, at_statement(text, c.statements, at), note);
      expected.push_back(shown);
    }
    // The vectors are compared element by element, so the order of the diagnostics is checked too:
    // missing before superfluous.
    EXPECT_EQ(found, expected) << c.name;
  }
}

TEST(SensitivityListTest, ReadsThatDoNotCountAndExemptProcessesGiveNothing) {
  // Some processes are exempt as a whole: those with `all` or no list, and those whose outermost
  // `if` tests a clock edge, even in an `elsif` and with further branches after it. In the others
  // the read itself does not count as missing. The rule for listed signals is wider: `r.f` does
  // not make an unlisted `r` missing, but it does keep a listed `r` from being superfluous, and so
  // does a read inside a subprogram of the process.
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"all", "process (all) begin y <= a and b; end process;"},
      {"no list", "process begin y <= a and b; wait on a; end process;"},
      {"rising_edge", "process (clk) begin if rising_edge(clk) then y <= a; end if; end process;"},
      {"'event", "process (clk) begin if clk'event and clk = '1' then y <= a; end if; end process;"},
      {"reset, then edge",
       "process (clk, rst) begin if rst = '1' then y <= '0'; elsif rising_edge(clk) then y <= a; end if; end process;"},
      {"record element", "process (a) begin y <= a and r.f; end process;"},
      {"listed record read through an element", "process (r) begin y <= r.f; end process;"},
      {"alias of a signal", "process (a) begin y <= a and b_alias; end process;"},
      {"attributes other than image",
       "process (a) begin y <= a; n <= v'length; if b'event then null; end if; end process;"},
      {"reset, then edge, then further branches",
       "process (clk, rst) begin if rst = '1' then y <= '0'; elsif rising_edge(clk) then y <= a; elsif clk'event then "
       "y <= b; end if; end process;"},
      {"a listed index read in a target only", "process (a, i) begin v(i) <= a; end process;"},
      {"targets, choices, after, report and severity",
       "process (a) begin v(0) <= a after n * 1 fs; case a is when '0' => null; when others => null; end case; "
       "report \"\" severity note; assert a = '1' report integer'image(n); end process;"},
      {"declarations", "process (a) variable x : bit := b; begin y <= a; end process;"},
      {"a listed signal read by a subprogram of the process",
       "process (a, b) procedure drive is begin y <= b; end procedure; begin if a = '1' then drive; end if; end "
       "process;"},
  };
  for (const auto& [name, statements] : cases) {
    AnalysisFixture fixture;
    EXPECT_EQ(lint_architecture(statements, work_library(), fixture), std::vector<std::string>{}) << name;
  }
}

// Checks that the search reaches processes nested in blocks and in for, if and case generates, and
// that findings follow the source and not the depth. Generates are not expanded: `p2` is reported
// once though its range has two values, and `p3` is reported though its condition is `false`.
TEST(SensitivityListTest, ProcessesInBlocksGenerateBodiesAndEntitiesInSourceOrder) {
  // Each process lists one signal it never reads, so each finding names its process.
  const std::string_view statements =
      "p0: process (a, b) begin assert a = '1'; end process;\n"
      "blk: block begin p1: process (a, c) begin assert a = '1'; end process; end block;\n"
      "fg: for k in 0 to 1 generate p2: process (a, clk) begin assert a = '1'; end process; end generate;\n"
      "ig: if false generate p3: process (a, rst) begin assert a = '1'; end process;\n"
      "  elsif true generate p4: process (a, n) begin assert a = '1'; end process;\n"
      "  else generate p5: process (a, i) begin assert a = '1'; end process; end generate;\n"
      "cg: case 1 generate when 0 => p6: process (a, r) begin assert a = '1'; end process;\n"
      "  when others => nb: block begin ng: for k in 0 to 1 generate\n"
      "    p7: process (a, v) begin assert a = '1'; end process; end generate; end block; end generate;\n"
      "p8: process (a, y) begin assert a = '1'; end process;";
  AnalysisFixture fixture;
  const std::string text = architecture(statements);
  std::vector<std::string> expected;
  // The trailing `) begin` ties each needle to the end of a sensitivity list; a bare `b` or `c`
  // would match earlier text.
  for (std::string_view at : {"b) begin", "c) begin", "clk) begin", "rst) begin", "n) begin", "i) begin",
                              "r) begin", "v) begin", "y) begin"}) {
    expected.push_back(diag(at_statement(text, statements, at), "Signal is never read in the process", kSuperfluous));
  }
  EXPECT_EQ(lint_architecture(statements, work_library(), fixture), expected);

  // An entity can hold processes of its own, and there the listed names are ports. The source is
  // added directly because `architecture` would wrap it in a design of its own. `q` is the
  // fifteenth character of the fourth line.
  AnalysisFixture entity_fixture;
  entity_fixture.add("work", "e.vhd",
                     "entity e is\n  port (p, q : in bit);\nbegin\n"
                     "  process (p, q) begin assert p = '1'; end process;\nend entity;\n");
  SensitivityListLint lint;
  EXPECT_EQ(run_lint(entity_fixture, lint, work_library()),
            std::vector<std::string>{diag("e.vhd:4:15", "Signal is never read in the process", kSuperfluous)});
}

TEST(SensitivityListTest, OnlyConfiguredUserLibrariesAreReported) {
  // Two ways for `work` to be left out: configured as third-party, and not configured at all. With
  // the user's own library the same process gives both a missing `b` and a superfluous `c`, so the
  // empty result comes from the library filter.
  for (const LibraryConfigs& libraries : {work_library(true), LibraryConfigs{}}) {
    AnalysisFixture fixture;
    EXPECT_EQ(lint_architecture("process (a, c) begin y <= a and b; end process;", libraries, fixture),
              std::vector<std::string>{});
  }
}

TEST(SensitivityListTest, CachesUnitsAcrossRuns) {
  AnalysisFixture fixture;
  fixture.add("work", "clock.vhd", kClock);
  fixture.add("work", "e.vhd", architecture("process (a, b) begin y <= a; end process;"));
  // One lint object serves the three runs below, since the cache lives in it.
  SensitivityListLint lint;
  const std::string text = architecture("process (a, b) begin y <= a; end process;");
  // The beginning of the process is enough to locate the statements, as the position is computed
  // from where they start.
  const std::vector<std::string> expected{
      diag(at_statement(text, "process (a, b)", "b)"), "Signal is never read in the process", kSuperfluous)};
  EXPECT_EQ(run_lint(fixture, lint, work_library()), expected);
  // The package, the entity and its architecture; library std is not reported, so its
  // package standard is not searched.
  EXPECT_EQ(lint.cached_units(), 3u);
  // The root is unchanged, so analysing it again must not lose the finding: a unit that was
  // already searched still has to be reported.
  EXPECT_EQ(run_lint(fixture, lint, work_library()), expected);

  // A root without units, sharing the first one's symbol table. Running the same lint over it must
  // drop the entries of units the root does not hold, so the count falls from 3 to 0.
  DesignRoot other(fixture.root().symbols());
  DiagnosticList found;
  lint.lint(other, work_library(), {}, found);
  EXPECT_EQ(lint.cached_units(), 0u);
}

// Ten thousand listed signals, ten thousand unlisted ones read in one expression: every
// lookup is a hash lookup, so the lint's time grows with the size of the process alone.
TEST(SensitivityListTest, ThousandsOfSignalsInOneProcess) {
  constexpr int kSignals = 10000;
  std::string declarations;
  std::string list;
  std::string reads;
  // The `s` signals are listed and not read, the `t` signals read and not listed, so no name is in
  // both groups. The first entry goes without a separator to keep the VHDL valid.
  for (int k = 0; k < kSignals; ++k) {
    declarations += fmt::format("  signal s{0}, t{0} : bit;\n", k);
    list += fmt::format("{}s{}", k == 0 ? "" : ", ", k);
    reads += fmt::format("{}t{}", k == 0 ? "" : " or ", k);
  }
  const std::string text = fmt::format(
      "entity big is\nend entity;\narchitecture a of big is\n{}  signal y : bit;\nbegin\n  process ({})\n  begin\n    "
      "y <= {};\n  end process;\nend architecture;\n",
      declarations, list, reads);
  // The operands joined by `or` form one very deeply nested expression, and walking it recursively
  // needs more stack than usual. The fixture is created inside the lambda, so the design is built
  // and destroyed there as well.
  run_with_large_stack([&] {
    AnalysisFixture fixture;
    fixture.add("work", "big.vhd", text);
    DiagnosticList analysis;
    const std::vector<UnitId> analyzed = fixture.root().analyze(analysis);
    EXPECT_TRUE(analysis.empty());
    SensitivityListLint lint;
    DiagnosticList found;
    // The lint is called directly and not through `run_lint`, because the checks below need the
    // diagnostics' fields and not their printed text.
    lint.lint(fixture.root(), work_library(), analyzed, found);
    // One diagnostic for the missing signals together and one per superfluous signal: 1 + 10000.
    // This has to be an assertion that stops, since the lines below index into `found`.
    ASSERT_EQ(found.size(), static_cast<std::size_t>(1 + kSignals));
    EXPECT_EQ(found[0].code, ErrorCode::MissingInSensitivityList);
    ASSERT_EQ(found[0].related.size(), static_cast<std::size_t>(kSignals));
    // The notes follow the order of reading, so the last one belongs to `t9999`.
    EXPECT_EQ(found[0].related.back().second, fmt::format("signal 't{}' first read here", kSignals - 1));
    EXPECT_EQ(found[1].code, ErrorCode::SuperfluousInSensitivityList);
    // Superfluous entries come in list order.
    EXPECT_LT(found[1].pos.start(), found[2].pos.start());
  });
}

}  // namespace
}  // namespace zevrik::lint_test

/// @file expression_bench.cpp
/// @brief Parsing speed of expressions and names over a generated file of many expressions,
/// in MB/s of source text, with the heap allocations made per syntax node.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "data/diagnostic.h"
#include "data/source.h"
#include "syntax/expression.h"
#include "syntax/names.h"
#include "syntax/parser.h"

// Every allocation of the process is counted, so the figures below show what one parse costs.
namespace {
// Counts calls to operator new, not live blocks: no release lowers it. Readers therefore take the
// difference between two readings around the code they measure; the absolute value includes
// everything the process allocated since start-up.
std::atomic<std::size_t> g_allocations{0};
}  // namespace

// Out of line, so the compiler does not pair the inlined malloc with a sized delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
  // Relaxed order is enough, as the counter publishes no other data; only the sum has to be exact.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc may return null for a size of zero, which would look like a failure here, while
  // operator new must give a non-null pointer. A request for 0 bytes therefore asks for 1.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Replaced together with operator new, since a block that came from malloc has to go back through
// free.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace zevrik {
namespace {

/// Expressions as real code writes them: names with suffixes, literals, aggregates, calls,
/// attributes, qualified expressions and operator chains.
const char* const kTemplates[] = {
    "a + b * c - d / 2",
    "f(x, y => z)(1 to 3)",
    "ieee.numeric_std.to_unsigned(count, 8) & \"0101\"",
    "(others => '0')",
    "(a => 1, b | c => x\"FF\", 0 to 3 => '1')",
    "clk'event and clk = '1'",
    "rec_t'(1, 2)",
    "not (a and b) or c xor d",
    "mem(to_integer(addr))(7 downto 0)",
    "regs(i).field'length - 1",
    "10 ns + delay * 2",
    "new node_t'(value => v, next_node => null)",
    "s(s'high downto s'low + 1) & s(s'low)",
    "resize(signed(a), 16) + resize(signed(b), 16)",
    "data_in(3) = '1' and (state = idle or state = busy)",
    "2.5e-3 * real(n) ** 2",
    "<< signal .tb.dut.sig : std_logic >>",
    "a(i, j) /= b(j, i)",
};

// The fixed seed and the plain modulo on the generator's output give the same text in each run, so
// times from different runs compare, and both benchmarks below parse the same input.
std::string generate_source(std::size_t expressions) {
  std::mt19937 random(42);
  std::string text;
  for (std::size_t i = 0; i < expressions; ++i) {
    text += kTemplates[random() % std::size(kTemplates)];
    // Each expression ends in a semicolon, which the parse loops skip as the separator. Indexes 0,
    // 1 and 2 get a blank after it and index 3 a line break, so four expressions share a line.
    text += (i % 4 == 3) ? ";\n" : "; ";
  }
  return text;
}

// Declared ahead because names and expressions contain each other, so the two overloads recurse
// into one another.
std::size_t count_nodes(const Expression& expr);

// Counts the name itself as one and adds the parts of whichever form it has; a name matching no
// form below stays at 1. A call on a plain name with two plain names as actuals gives 1 + 1 + 2 +
// 2 = 6, as each actual counts as an expression and as the name in it.
std::size_t count_nodes(const Name& name) {
  std::size_t n = 1;
  if (const auto* s = name.as_selected()) n += count_nodes(s->prefix.item);
  if (const auto* s = name.as_selected_all()) n += count_nodes(s->prefix->item);
  if (const auto* s = name.as_slice()) {
    n += count_nodes(s->prefix->item);
    // Only a range written with two bounds has expressions to descend into; a slice with another
    // kind of range counts itself and its prefix.
    if (const RangeExpression* r = s->range->as_range(); r && r->as_range()) {
      n += count_nodes(r->as_range()->left_expr->item) + count_nodes(r->as_range()->right_expr->item);
    }
  }
  if (const auto* a = name.as_attribute()) {
    n += count_nodes(a->name.item);
    if (a->expr) n += count_nodes(a->expr->item);
  }
  if (const auto* c = name.as_call()) {
    n += count_nodes(c->name.item);
    for (const auto& p : c->parameters.items) {
      if (p.formal) n += count_nodes(p.formal->item);
      // The formal is present only in a named association, and an actual that is not an expression
      // adds nothing.
      if (const Expression* e = p.actual.item.as_expression()) n += count_nodes(*e);
    }
  }
  return n;
}

// Counts the expression as one plus its operands, so a binary operator over two plain names gives
// 1 + 2 + 2 = 5. A form not tested below, such as a literal, counts as 1. The result is the
// divisor of the allocations-per-node figure, so a change here shifts that figure without any
// change in the parser.
std::size_t count_nodes(const Expression& expr) {
  std::size_t n = 1;
  if (const auto* b = expr.as_binary()) n += count_nodes(b->left->item) + count_nodes(b->right->item);
  if (const auto* u = expr.as_unary()) n += count_nodes(u->operand->item);
  if (const auto* a = expr.as_aggregate()) {
    for (const auto& element : *a) {
      if (const auto* p = element.item.as_positional()) n += count_nodes(p->item);
      if (const auto* named = element.item.as_named()) {
        // Each choice counts as one and is not descended into: two choices with a literal value
        // add 1 + 2 = 3.
        n += count_nodes(named->expr.item) + named->choices.size();
      }
    }
  }
  if (const auto* q = expr.as_qualified()) n += count_nodes(q->type_mark.item) + count_nodes(q->expr.item);
  if (const Name* name = expr.as_name()) n += count_nodes(*name);
  if (const auto* p = std::get_if<ParenthesizedExpression>(&expr.value)) n += count_nodes(p->expr->item);
  return n;
}

// Opens one parsing context around the whole timing loop and rewinds its token stream for each
// iteration, so the cost of opening the context stays out of the time.
void BM_ParseExpressions(benchmark::State& state) {
  const std::string text = generate_source(20'000);
  VhdlParser parser(VhdlStandard::VHDL2008);
  const Source source = Source::inline_source("bench.vhd", text);
  DiagnosticList diagnostics;

  std::size_t nodes = 0;
  std::size_t allocations = 0;
  std::size_t parses = 0;
  parser.with_parsing_context(source, diagnostics, [&](ParsingContext& ctx) {
    std::vector<WithTokenSpan<Expression>> trees;
    // Has to match the number of expressions generated above; a smaller reserve would let the
    // vector regrow inside the counted window.
    trees.reserve(20'000);
    for (auto _ : state) {
      state.PauseTiming();
      // Destroys the last iteration's trees while the clock is stopped. The capacity stays, so the
      // reserve above serves every iteration.
      trees.clear();
      // Without the rewind, each iteration after the first would start at the end of the stream
      // and parse nothing.
      ctx.stream.set_current_index(0);
      state.ResumeTiming();
      // Read after the clock resumes, so allocations made by the pause and resume calls fall
      // outside the window.
      const std::size_t before = g_allocations.load(std::memory_order_relaxed);
      while (!ctx.stream.at_end()) {
        // When no expression comes back, the loop skips ahead in the stream, so it still moves on
        // towards the end.
        auto expr = parse_expression(ctx);
        if (expr) trees.push_back(std::move(expr).value());
        else ctx.stream.skip();
        ctx.stream.skip_if_kind(Kind::SemiColon);
      }
      // Sums over all iterations; dividing by `parses` afterwards gives the allocations of one
      // parse.
      allocations += g_allocations.load(std::memory_order_relaxed) - before;
      ++parses;
      state.PauseTiming();
      // Each iteration parses the same tokens, so the trees are counted once, with the clock
      // stopped.
      if (nodes == 0) {
        for (const auto& tree : trees) nodes += count_nodes(tree.item);
      }
      state.ResumeTiming();
    }
    return 0;
  });
  // The list gathers diagnostics from all iterations, and a single one marks the run as failed,
  // since the figures would then include error handling.
  if (!diagnostics.empty()) state.SkipWithError("the generated source gave diagnostics");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["nodes"] = static_cast<double>(nodes);
  // The trees vector grows once per run and is reserved, so nearly every allocation is a node's.
  state.counters["allocs_per_node"] = parses && nodes ? static_cast<double>(allocations) / parses / nodes : 0;
}
BENCHMARK(BM_ParseExpressions)->Unit(benchmark::kMillisecond);

/// Tokenizing is part of every real parse; shown beside the parse for scale.
void BM_TokenizeAndParseExpressions(benchmark::State& state) {
  const std::string text = generate_source(20'000);
  VhdlParser parser(VhdlStandard::VHDL2008);
  const Source source = Source::inline_source("bench.vhd", text);
  // Here the context is opened anew in each iteration, within the time. Each tree is dropped at
  // the end of its loop pass, so its destruction is timed too, unlike in the benchmark above.
  for (auto _ : state) {
    DiagnosticList diagnostics;
    std::size_t count = parser.with_parsing_context(source, diagnostics, [&](ParsingContext& ctx) {
      std::size_t parsed = 0;
      while (!ctx.stream.at_end()) {
        auto expr = parse_expression(ctx);
        if (expr) ++parsed;
        else ctx.stream.skip();
        ctx.stream.skip_if_kind(Kind::SemiColon);
      }
      return parsed;
    });
    // The count of parsed expressions leaves the callback as its result and is used here, so the
    // compiler cannot treat it as dead.
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TokenizeAndParseExpressions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zevrik

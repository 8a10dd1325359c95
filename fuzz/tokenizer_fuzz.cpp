/// @file tokenizer_fuzz.cpp
/// @brief Any byte sequence is valid tokenizer input: every call either yields a token, an
/// error, or the end, moves on, and stays inside the source.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/contents.h"
#include "data/source.h"
#include "data/symbol_table.h"
#include "syntax/parser.h"
#include "syntax/tokens/tokenizer.h"

namespace {

using namespace zevrik;

bool within(const Range& r, Position end) { return !(end < r.start) && r.start <= r.end; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the reading: a file read as Latin-1, or an inline UTF-8 text, which
  // may hold characters above U+00FF.
  const bool as_utf8 = (data[0] & 1) != 0;
  const VhdlStandard standard = static_cast<VhdlStandard>((data[0] >> 1) % 3);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const Contents made = as_utf8 ? Contents::from_str(bytes) : Contents::from_latin1(bytes);
  const Source source(FileId(FilePath::from_raw("/fuzz/input.vhd")), made);

  // One parser (and so one symbol table) per edition for the whole run, as a project keeps it.
  static const VhdlParser parsers[] = {VhdlParser(VhdlStandard::VHDL1993), VhdlParser(VhdlStandard::VHDL2008),
                                       VhdlParser(VhdlStandard::VHDL2019)};
  const VhdlParser& parser = parsers[static_cast<std::size_t>(standard)];
  const auto& table = parser.symbols;
  const auto contents = source.contents();
  const Position end = contents->end();

  // Raw calls: at most one per character plus the final end.
  {
    Tokenizer tokenizer(table, source, *contents);
    std::size_t calls = 0;
    for (;;) {
      if (++calls > bytes.size() + 2) __builtin_trap();
      auto r = tokenizer.pop();
      if (!r) {
        if (!within(r.error().range, Position{end.line + 1, 0})) __builtin_trap();
        continue;
      }
      if (!r.value()) break;
      const Token& token = *r.value();
      if (!within(token.pos.range, Position{end.line + 1, 0})) __builtin_trap();
      if (!token.eq(token)) __builtin_trap();
      (void)token.debug();
    }
  }

  // The full token loop of a parse, with regions and directives, and the stream over it.
  NullDiagnostics diagnostics;
  parser.with_parsing_context(source, diagnostics, [](ParsingContext& ctx) {
    while (!ctx.stream.at_end()) {
      (void)ctx.stream.pos_after_previous(*ctx.stream.peek());
      if (ctx.stream.next_kind_is(Kind::Tick)) {
        ctx.stream.skip();
        (void)ctx.stream.expect_attribute_designator();
        continue;
      }
      (void)ctx.expect_semicolon();
      ctx.stream.skip_if_kind(ctx.stream.peek_kind().value_or(Kind::Text));
    }
    (void)ctx.stream.slice_tokens();
    return 0;
  });
  return 0;
}

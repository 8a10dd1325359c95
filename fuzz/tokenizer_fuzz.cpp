/// @file tokenizer_fuzz.cpp
/// @brief Any byte sequence is valid tokenizer input: every call either yields a token, an
/// error, or the end, moves on, and stays inside the source.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/contents.h"
#include "data/source.h"
#include "syntax/tokens/ignored_regions.h"
#include "syntax/tokens/symbol_table.h"
#include "syntax/tokens/tokenizer.h"
#include "syntax/tokens/tokenstream.h"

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

  // One symbol table per edition for the whole run, as a project keeps it.
  static const std::shared_ptr<SymbolTable> tables[] = {SymbolTable::create(VhdlStandard::VHDL1993),
                                                        SymbolTable::create(VhdlStandard::VHDL2008),
                                                        SymbolTable::create(VhdlStandard::VHDL2019)};
  const auto& table = tables[static_cast<std::size_t>(standard)];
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
      if (!within(token.range(), Position{end.line + 1, 0})) __builtin_trap();
      if (!token.eq(token)) __builtin_trap();
      (void)token.debug(source, tokenizer.comments(token));
    }
  }

  // The token loop of a parse, with regions and directives, and the stream over its tokens.
  NullDiagnostics diagnostics;
  std::shared_ptr<const TokenBuffer> tokens;
  {
    Tokenizer tokenizer(table, source, *contents);
    tokens = read_token_buffer(tokenizer, diagnostics);
  }
  TokenStream stream(std::move(tokens), table, *contents);
  ParsingContext ctx(stream, diagnostics, standard);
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
}

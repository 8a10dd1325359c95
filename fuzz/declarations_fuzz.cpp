/// @file declarations_fuzz.cpp
/// @brief Drives the declarative-part, sequential-statement and interface-list parsers with
/// arbitrary bytes in every edition: none may crash, loop or move the cursor backwards.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "data/diagnostic.h"
#include "data/internal_error.h"
#include "data/large_stack.h"
#include "data/source.h"
#include "syntax/declarative_part.h"
#include "syntax/interface_declaration.h"
#include "syntax/parser.h"
#include "syntax/sequential_statement.h"

namespace zevrik {
namespace {

bool closes_statement_list(Kind kind) {
  return kind == Kind::End || kind == Kind::Else || kind == Kind::Elsif || kind == Kind::When;
}

/// One parse chosen by the selector; returns whether it made progress.
bool parse_one(ParsingContext& ctx, std::uint8_t selector) {
  TokenStream& stream = ctx.stream;
  const std::size_t start = stream.get_current_index();
  switch (selector % 3) {
    case 0: {
      auto declarations = parse_declarative_part(ctx);
      if (declarations) {
        check(stream.at_end() || stream.next_kind_is(Kind::Begin) || stream.next_kind_is(Kind::End),
              "a declarative part stopped before a token that does not close it");
      }
      break;
    }
    case 1: {
      auto statements = parse_sequential_statements(ctx);
      if (statements) {
        check(!stream.at_end() && closes_statement_list(*stream.peek_kind()),
              "a statement list stopped before a token that does not close it");
      }
      break;
    }
    default: {
      const auto kind = static_cast<InterfaceListKind>((selector / 3) % 3);
      auto list = parse_interface_list(ctx, kind);
      (void)list;
      break;
    }
  }
  check(stream.get_current_index() >= start, "a parser moved the cursor before its start");
  return stream.get_current_index() != start;
}

}  // namespace
}  // namespace zevrik

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zevrik;
  if (size == 0) return 0;
  static std::unique_ptr<VhdlParser> parsers[3];
  static std::size_t runs = 0;
  // A fresh symbol table now and then keeps interned garbage from piling up over a run.
  if (++runs % 4096 == 0) {
    for (auto& parser : parsers) parser.reset();
  }
  const std::uint8_t selector = data[0];
  const std::size_t edition = (selector / 9) % 3;
  if (!parsers[edition]) parsers[edition] = std::make_unique<VhdlParser>(static_cast<VhdlStandard>(edition));

  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const Source source = Source::inline_source("fuzz.vhd", text);
  // Parsing recurses per nesting level; production parses on big stacks, and so does this.
  run_with_large_stack([&] {
    DiagnosticList diagnostics;
    parsers[edition]->with_parsing_context(source, diagnostics, [&](ParsingContext& ctx) {
      while (!ctx.stream.at_end()) {
        if (!parse_one(ctx, selector)) ctx.stream.skip();
      }
      return 0;
    });
  });
  return 0;
}

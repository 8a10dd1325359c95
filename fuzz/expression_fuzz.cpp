/// @file expression_fuzz.cpp
/// @brief Drives the expression, name, choice, subtype-indication and association-list
/// parsers with arbitrary bytes: none may crash, loop or break their cursor contracts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "ast/display.h"
#include "data/diagnostic.h"
#include "data/internal_error.h"
#include "data/large_stack.h"
#include "data/source.h"
#include "syntax/aggregate.h"
#include "syntax/association.h"
#include "syntax/expression.h"
#include "syntax/names.h"
#include "syntax/parser.h"
#include "syntax/subtype_indication.h"

namespace zevrik {
namespace {

/// The parse functions a first byte selects; each returns whether it made progress.
bool parse_one(ParsingContext& ctx, std::uint8_t selector) {
  TokenStream& stream = ctx.stream;
  const std::size_t start = stream.get_current_index();
  switch (selector % 5) {
    case 0: {
      auto expr = parse_expression(ctx);
      if (expr) {
        (void)to_vhdl(expr->item);
      } else {
        check(stream.get_current_index() == start, "parse_expression left the cursor moved");
      }
      break;
    }
    case 1: {
      auto name = parse_name(ctx);
      if (name) {
        (void)to_vhdl(name->item);
      } else {
        check(stream.get_current_index() == start, "parse_name left the cursor moved");
      }
      break;
    }
    case 2: {
      auto choices = parse_choices(ctx);
      (void)choices;
      break;
    }
    case 3: {
      auto subtype = parse_subtype_indication(ctx);
      if (subtype) (void)to_vhdl(*subtype);
      break;
    }
    default: {
      if (auto left_par = stream.pop_if_kind(Kind::LeftPar)) {
        auto list = parse_association_list(ctx, *left_par);
        if (list) check(list->right_par < stream.get_current_token_id(), "list ended after its ')'");
      } else {
        auto aggregate = parse_aggregate(ctx);
        (void)aggregate;
      }
      break;
    }
  }
  return stream.get_current_index() != start;
}

}  // namespace
}  // namespace zevrik

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zevrik;
  if (size == 0) return 0;
  // A fresh symbol table now and then keeps interned garbage from piling up over a run.
  static std::unique_ptr<VhdlParser> parser;
  static std::size_t runs = 0;
  if (!parser || ++runs % 4096 == 0) parser = std::make_unique<VhdlParser>(VhdlStandard::VHDL2008);

  const std::uint8_t selector = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const Source source = Source::inline_source("fuzz.vhd", text);
  // Parsing recurses per nesting level; production parses on big stacks, and so does this.
  run_with_large_stack([&] {
    DiagnosticList diagnostics;
    parser->with_parsing_context(source, diagnostics, [&](ParsingContext& ctx) {
      while (!ctx.stream.at_end()) {
        if (!parse_one(ctx, selector)) ctx.stream.skip();
      }
      return 0;
    });
  });
  return 0;
}

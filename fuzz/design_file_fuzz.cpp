/// @file design_file_fuzz.cpp
/// @brief Parses arbitrary bytes as a whole design file and walks every unit it yields:
/// nothing may crash, loop, or leave a token id outside its unit's own token list.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "ast/search_walker.h"
#include "data/diagnostic.h"
#include "data/internal_error.h"
#include "data/large_stack.h"
#include "data/source.h"
#include "syntax/parser.h"

#include "fuzz_parsers.h"

namespace zevrik {
namespace {

/// Turns every position and slot the walk shows into a source position, which checks the
/// token ids against the unit's list.
struct PositionChecker : SearcherBase {
  std::size_t visits = 0;

  template <typename Slot>
  SearchState visit_node(const TokenAccess&, const BasicSearchNode<Slot>&) {
    ++visits;
    return SearchState::NotFinished;
  }
  template <typename Slot>
  SearchState visit_reference(const TokenAccess& ctx, SearchPos pos, Slot& slot) {
    check(!slot.is_set(), "the parser filled a reference slot");
    (void)pos.get(ctx);
    return SearchState::NotFinished;
  }
  SearchState visit_position(const TokenAccess& ctx, SearchPos pos) {
    (void)pos.get(ctx);
    return SearchState::NotFinished;
  }
};

void check_file(const DesignFile& file) {
  for (const auto& [tokens, unit] : file.design_units) {
    check(!tokens.empty(), "a design unit without tokens");
    const TokenSpan span = unit.span();
    check(span.start_token <= span.end_token && span.end_token < tokens.size(), "a unit span outside its tokens");
    const TokenListAccess access(tokens);
    PositionChecker checker;
    (void)search_walker(std::as_const(unit), access, checker);
  }
}

}  // namespace
}  // namespace zevrik

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zevrik;
  if (size == 0) return 0;
  const VhdlParser& parser = fuzz_parser(data[0]);

  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const Source source = Source::inline_source("fuzz.vhd", text);
  // Parsing and walking recurse per nesting level; production runs them on big stacks too.
  run_with_large_stack([&] {
    DiagnosticList diagnostics;
    const DesignFile file = parser.parse_design_source(source, diagnostics);
    check_file(file);
  });
  return 0;
}

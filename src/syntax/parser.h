/// @file parser.h
/// @brief The parse entry: a symbol table shared by every source of a run, the language
/// edition, the reading of a source into a token stream and its parse into design units.
#pragma once

#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "data/diagnostic.h"
#include "data/result.h"
#include "data/source.h"
#include "data/vhdl_standard.h"
#include "syntax/design_unit.h"
#include "syntax/tokens/ignored_regions.h"
#include "syntax/tokens/symbol_table.h"
#include "syntax/tokens/tokenizer.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// The one object through which the system parses VHDL. Thread-safe: sources may be parsed
/// side by side, sharing the symbol table.
class VhdlParser {
 public:
  /// A parser with a new symbol table for the edition.
  explicit VhdlParser(VhdlStandard standard);

  /// Shared with whoever needs the same symbol ids (the design root).
  std::shared_ptr<SymbolTable> symbols;
  VhdlStandard standard;

  /// Tokenizes `source` under its read lock, builds the token stream and the parsing
  /// context, and hands the context to `parse`, whose result it returns; the lock is held
  /// until `parse` is done. Every diagnostic goes to `diagnostics`.
  template <typename Parse>
  auto with_parsing_context(const Source& source, DiagnosticHandler& diagnostics, Parse&& parse) const {
    const ContentsReadGuard contents = source.contents();
    std::shared_ptr<const TokenBuffer> tokens;
    {
      Tokenizer tokenizer(symbols, source, *contents);
      tokens = read_token_buffer(tokenizer, diagnostics, KeepComments::Yes, standard);
    }
    TokenStream stream(std::move(tokens), symbols, *contents);
    ParsingContext context(stream, diagnostics, standard);
    return std::forward<Parse>(parse)(context);
  }

  /// The design file of a source; never fails. A file-level token that starts nothing is
  /// pushed and gives an empty design file; every other error is pushed on the way.
  DesignFile parse_design_source(const Source& source, DiagnosticHandler& diagnostics,
                                 KeepComments keep = KeepComments::Yes) const;

  /// Reads a file as Latin-1 and parses it; the read error is returned with nothing parsed.
  Result<std::pair<Source, DesignFile>, std::error_code> parse_design_file(std::string_view path,
                                                                           DiagnosticHandler& diagnostics) const;
};

}  // namespace zevrik

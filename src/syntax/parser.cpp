/// @file parser.cpp
/// @brief The parser object and the parse of a whole source or file into its design units.
#include "syntax/parser.h"

#include "syntax/design_unit.h"

namespace zevrik {

VhdlParser::VhdlParser(VhdlStandard standard) : symbols(SymbolTable::create(standard)), standard(standard) {}

DesignFile VhdlParser::parse_design_source(const Source& source, DiagnosticHandler& diagnostics,
                                           KeepComments keep) const {
  // As with_parsing_context, but the tokenizer's final comments are kept: no token holds
  // them, and the formatter must not lose them.
  const ContentsReadGuard contents = source.contents();
  std::shared_ptr<const TokenBuffer> tokens;
  std::vector<Comment> final_comments;
  {
    Tokenizer tokenizer(symbols, source, *contents);
    tokens = read_token_buffer(tokenizer, diagnostics, keep, standard);
    if (keep == KeepComments::Yes && tokenizer.final_comments()) final_comments = *tokenizer.final_comments();
  }
  TokenStream stream(std::move(tokens), symbols, *contents);
  ParsingContext ctx(stream, diagnostics, standard);
  auto units = parse_design_file_units(ctx);
  if (!units) {
    // A file-level token that starts nothing: the file yields no units.
    diagnostics.push(std::move(units).error());
    return DesignFile{};
  }
  return DesignFile{std::move(units).value(), std::move(final_comments)};
}

Result<std::pair<Source, DesignFile>, std::error_code> VhdlParser::parse_design_file(
    std::string_view path, DiagnosticHandler& diagnostics) const {
  auto source = Source::from_latin1_file(path);
  if (!source) return make_err(source.error());
  DesignFile file = parse_design_source(*source, diagnostics);
  return std::pair<Source, DesignFile>(std::move(source).value(), std::move(file));
}

}  // namespace zevrik

/// @file parser.cpp
/// @brief The parser object, the token loop that turns a source into its token list, and
/// the parse of a whole source or file into its design units.
#include "syntax/parser.h"

#include "syntax/design_unit.h"

namespace zevrik {

VhdlParser::VhdlParser(VhdlStandard standard) : symbols(SymbolTable::create(standard)), standard(standard) {}

std::vector<Token> read_design_source_tokens(Tokenizer& tokenizer, DiagnosticHandler& diagnostics) {
  std::vector<Token> tokens;
  // Library sources hold about four tokens a line; reserving spares most regrowth copies.
  tokens.reserve(tokenizer.line_count() * 4);
  for (;;) {
    auto next = tokenizer.pop_outside_ignored_regions();
    if (!next) {
      diagnostics.push(std::move(next).error());
      continue;
    }
    if (!next.value()) break;
    Token& token = *next.value();
    if (token.kind != Kind::GraveAccent) {
      tokens.push_back(std::move(token));
      continue;
    }

    // A tool directive: the grave accent, its name and the rest of the line are dropped.
    auto name = tokenizer.pop_outside_ignored_regions();
    if (!name) {
      diagnostics.push(std::move(name).error());
    } else if (!name.value()) {
      diagnostics.push(Diagnostic(token.pos, "Expecting identifier", ErrorCode::SyntaxError));
      break;
    } else if (name.value()->kind != Kind::Identifier) {
      diagnostics.push(Diagnostic(name.value()->pos, "Expecting identifier", ErrorCode::SyntaxError));
      (void)tokenizer.rest_of_line();
      continue;
    }
    auto rest = tokenizer.rest_of_line();
    if (!rest) diagnostics.push(std::move(rest).error());
  }
  return tokens;
}

DesignFile VhdlParser::parse_design_source(const Source& source, DiagnosticHandler& diagnostics) const {
  return with_parsing_context(source, diagnostics, [&](ParsingContext& ctx) {
    auto units = parse_design_file_units(ctx);
    if (!units) {
      // A file-level token that starts nothing: the file yields no units.
      diagnostics.push(std::move(units).error());
      return DesignFile{};
    }
    return DesignFile{std::move(units).value()};
  });
}

Result<std::pair<Source, DesignFile>, std::error_code> VhdlParser::parse_design_file(
    std::string_view path, DiagnosticHandler& diagnostics) const {
  auto source = Source::from_latin1_file(path);
  if (!source) return make_err(source.error());
  DesignFile file = parse_design_source(*source, diagnostics);
  return std::pair<Source, DesignFile>(std::move(source).value(), std::move(file));
}

}  // namespace zevrik

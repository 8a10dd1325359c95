/// @file analysis_helpers.h
/// @brief Test helpers: a design root built from a few VHDL files plus a minimal library std,
/// analysed as a whole, with its diagnostics as plain comparable strings.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "analysis/design_root.h"
#include "data/diagnostic.h"
#include "data/source.h"
#include "syntax/parser.h"

namespace zevrik::analysis_test {

/// The thirteen types the analysis needs from package standard, written as little as parses.
inline constexpr std::string_view kStandardPackage = R"(package standard is
  type BOOLEAN is (FALSE, TRUE);
  type BIT is ('0', '1');
  type CHARACTER is (NUL, ' ');
  type SEVERITY_LEVEL is (NOTE, WARNING, ERROR, FAILURE);
  type INTEGER is range -2147483647 to 2147483647;
  subtype NATURAL is INTEGER range 0 to INTEGER'high;
  type REAL is range -1.0e308 to 1.0e308;
  type TIME is range -9223372036854775807 to 9223372036854775807 units fs; end units;
  type STRING is array (NATURAL range <>) of CHARACTER;
  type BOOLEAN_VECTOR is array (NATURAL range <>) of BOOLEAN;
  type BIT_VECTOR is array (NATURAL range <>) of BIT;
  type FILE_OPEN_KIND is (READ_MODE, WRITE_MODE, APPEND_MODE);
  type FILE_OPEN_STATUS is (OPEN_OK, STATUS_ERROR, NAME_ERROR, MODE_ERROR);
end package;
)";

/// "file:line:col" (1-based) of a source position's start.
inline std::string show_pos(const SrcPos& pos) {
  const Position start = pos.start();
  return fmt::format("{}:{}:{}", std::filesystem::path(pos.source.file_name()).filename().string(), start.line + 1,
                     start.character + 1);
}

/// One diagnostic as one string: "pos: message [Code]", then " | note pos: text" per note.
inline std::string show(const Diagnostic& diagnostic) {
  std::string out = fmt::format("{}: {} [{}]", show_pos(diagnostic.pos), diagnostic.message,
                                error_code_name(diagnostic.code));
  for (const auto& [pos, note] : diagnostic.related) out += fmt::format(" | note {}: {}", show_pos(pos), note);
  return out;
}

/// A design root of the files added to it, analysed by `analyze`.
class AnalysisFixture {
 public:
  explicit AnalysisFixture(VhdlStandard standard = VhdlStandard::VHDL2008, bool with_std = true)
      : parser_(standard), root_(parser_.symbols) {
    if (with_std) add("std", "standard.vhd", kStandardPackage);
  }

  /// Parses `text` as file `file` (which must parse cleanly) and files its units in `library`.
  void add(std::string_view library, std::string_view file, std::string_view text) {
    texts_[std::string(file)] = std::string(text);
    DiagnosticList diagnostics;
    DesignFile parsed = parser_.parse_design_source(Source::inline_source(file, text), diagnostics);
    for (const Diagnostic& d : diagnostics) ADD_FAILURE() << "parse: " << show(d);
    root_.add_design_file(sym(library), std::move(parsed));
  }

  /// Analyses the root; its diagnostics in report order, each as `show` prints it.
  std::vector<std::string> analyze() {
    DiagnosticList diagnostics;
    root_.analyze(diagnostics);
    for (const Message& message : root_.messages()) ADD_FAILURE() << "root message: " << message.message;
    std::vector<std::string> shown;
    for (const Diagnostic& d : diagnostics) shown.push_back(show(d));
    return shown;
  }

  /// "file:line:col" of the `nth` (0-based) occurrence of `needle` in an added file.
  std::string at(std::string_view file, std::string_view needle, std::size_t nth = 0) const {
    const auto found = texts_.find(std::string(file));
    if (found == texts_.end()) {
      ADD_FAILURE() << "no file " << file;
      return "";
    }
    const std::string& text = found->second;
    std::size_t offset = text.find(needle);
    for (std::size_t i = 0; i < nth && offset != std::string::npos; ++i) offset = text.find(needle, offset + 1);
    if (offset == std::string::npos) {
      ADD_FAILURE() << "'" << needle << "' not in " << file;
      return "";
    }
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
      column = text[i] == '\n' ? 1 : column + 1;
      line += text[i] == '\n' ? 1 : 0;
    }
    return fmt::format("{}:{}:{}", file, line, column);
  }

  Symbol sym(std::string_view name) { return parser_.symbols->insert(name); }
  DesignRoot& root() { return root_; }

 private:
  VhdlParser parser_;
  DesignRoot root_;
  std::map<std::string, std::string> texts_;
};

/// The expected form of a diagnostic, as `show` prints one.
inline std::string diag(const std::string& pos, std::string_view message, std::string_view code) {
  return fmt::format("{}: {} [{}]", pos, message, code);
}

/// `diagnostic` followed by one related note.
inline std::string with_note(std::string diagnostic, const std::string& pos, std::string_view note) {
  return diagnostic + fmt::format(" | note {}: {}", pos, note);
}

/// One declaration of a package `p` that sees package `types`, and the one diagnostic it
/// must give (none when `message` is empty).
struct DeclarationCase {
  std::string_view declaration;
  // Where the diagnostic stands: the first occurrence of this text within the declaration.
  std::string_view at;
  std::string_view message;
  std::string_view code;
};

/// Analyses each case in a package of its own beside `types_package` (package `types`), so
/// that each expects its diagnostic once.
inline void expect_declaration_cases(std::string_view types_package, const std::vector<DeclarationCase>& cases) {
  for (const DeclarationCase& c : cases) {
    AnalysisFixture fixture;
    fixture.add("work", "types.vhd", types_package);
    const std::string text = "use work.types.all;\npackage p is\n  " + std::string(c.declaration) + "\nend package;\n";
    fixture.add("work", "p.vhd", text);
    const std::vector<std::string> diagnostics = fixture.analyze();
    std::vector<std::string> expected;
    if (!c.message.empty()) {
      const std::size_t offset = text.find(c.declaration) + std::string_view(c.declaration).find(c.at);
      std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
      std::size_t column = offset - text.rfind('\n', offset - 1);
      expected.push_back(diag(fmt::format("p.vhd:{}:{}", line, column), c.message, c.code));
    }
    EXPECT_EQ(diagnostics, expected) << c.declaration;
  }
}

}  // namespace zevrik::analysis_test

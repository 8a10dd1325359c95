/// @file end_names_test.cpp
/// @brief The checks of names repeated after "end": identifiers (letter case aside),
/// subprogram designators (operators quoted) and statement labels.
#include "syntax/end_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/outline.h"
#include "syntax/subprogram.h"

namespace zevrik {
namespace {

using test_helpers::expect_diagnostics;
using test_helpers::ExpectedDiagnostic;
using test_helpers::parse_with;

/// Reads "declared [end]" as two identifiers (or none for "-") and runs one check on them.
struct EndCase {
  // Two names in source order: the declared one first, then the one after "end", with "-" standing
  // for a name left out.
  std::string_view code;
  // True when the check must return the token of the end name, false when that name is absent or
  // does not match.
  bool kept;
  std::vector<ExpectedDiagnostic> diagnostics;
};

// The dash takes up a token, so a missing first name still leaves the second one in its place: "-
// q" gives no label and the end label q.
std::optional<Ident> ident_or_dash(TokenStream& stream) {
  if (stream.skip_if_kind(Kind::Minus)) return std::nullopt;
  return stream.pop_optional_ident();
}

TEST(EndNames, Identifiers) {
  const EndCase cases[] = {
      {"Counter counter", true, {}},
      {"rtl -", false, {}},
      {"rtl other", false, {{"End identifier mismatch, expected rtl", "other"}}},
      {"\\Ab\\ \\ab\\", false, {{"End identifier mismatch, expected \\Ab\\", "\\ab\\"}}},
  };
  for (const EndCase& c : cases) {
    auto p = parse_with(c.code, [](ParsingContext& ctx) -> ParseResult<std::optional<TokenId>> {
      // The result is dereferenced unchecked, so a case here must begin with an identifier and
      // cannot use "-" for the declared name.
      const Ident declared = *ctx.stream.pop_optional_ident();
      const std::optional<Ident> end = ident_or_dash(ctx.stream);
      return check_end_identifier(ctx, declared, end);
    });
    // A mismatch does not fail the check: the result stays ok without a token, and the complaint
    // goes to the diagnostics.
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.value().has_value(), c.kept) << c.code;
    if (c.kept) {
      // The declared name is token 0 and the end name token 1, so this shows that the position of
      // the repeated name is returned and not that of the declaration.
      EXPECT_EQ(*p.value(), 1u);
    }
    expect_diagnostics(c.code, p.diagnostics, c.diagnostics);
  }
}

TEST(EndNames, Designators) {
  // Quoted operators also match with letter case aside, as "AND" and "and" do. A quoted operator
  // never equals an identifier, so "+" and plus are a mismatch whichever of them comes first.
  const EndCase cases[] = {
      {"\"+\" \"+\"", true, {}},
      {"\"AND\" \"and\"", true, {}},
      {"f F", true, {}},
      {"\"+\" \"-\"", false, {{"End identifier mismatch, expected \"+\"", "\"-\""}}},
      {"\"+\" plus", false, {{"End identifier mismatch, expected \"+\"", "plus"}}},
      {"plus \"+\"", false, {{"End identifier mismatch, expected plus", "\"+\""}}},
  };
  for (const EndCase& c : cases) {
    auto p = parse_with(c.code, [](ParsingContext& ctx) -> ParseResult<std::optional<TokenId>> {
      auto declared = parse_subprogram_designator(ctx.stream);
      auto end = parse_subprogram_designator(ctx.stream);
      // Both designators are dereferenced unchecked, so each case needs two well-formed ones. A
      // designator left out after "end" cannot be written in this table.
      return check_end_designator(ctx, *declared, std::optional(*end));
    });
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.value().has_value(), c.kept) << c.code;
    expect_diagnostics(c.code, p.diagnostics, c.diagnostics);
  }
}

TEST(EndNames, Labels) {
  // Either side may be missing. Only an end label without a label before the statement is an error
  // then, and it has a message of its own because there is no expected name to quote.
  const EndCase cases[] = {
      {"p p", true, {}},
      {"p -", false, {}},
      {"- -", false, {}},
      {"p q", false, {{"End label mismatch, expected p", "q"}}},
      {"- q", false, {{"End label 'q' found for unlabeled statement", "q"}}},
  };
  for (const EndCase& c : cases) {
    auto p = parse_with(c.code, [](ParsingContext& ctx) -> ParseResult<std::optional<TokenId>> {
      const std::optional<Ident> label = ident_or_dash(ctx.stream);
      const std::optional<Ident> end = ident_or_dash(ctx.stream);
      return check_end_label(ctx, label, end);
    });
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.value().has_value(), c.kept) << c.code;
    expect_diagnostics(c.code, p.diagnostics, c.diagnostics);
  }
}

}  // namespace
}  // namespace zevrik

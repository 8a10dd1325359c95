/// @file diagnostic_test.cpp
/// @brief Error codes, severity maps, diagnostics, their handlers and their printed form.
#include "data/diagnostic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zevrik {
namespace {

// Rows follow the numeric order of ErrorCode, because row i is checked against
// all_error_codes()[i] and that code's own value must be i. A code inserted in the middle of the
// enum therefore needs its row at the same place; appended at the end of the table it would shift
// every row between the two and fail each of them.
TEST(ErrorCode, NamesConfigNamesAndDefaultSeverities) {
  struct Row {
    std::string_view name;
    std::string_view config_name;
    Severity severity;
  };
  constexpr Severity E = Severity::Error;
  constexpr Severity W = Severity::Warning;
  const std::vector<Row> table = {
      {"SyntaxError", "syntax_error", E},
      {"CircularDependency", "circular_dependency", E},
      {"InvalidFormal", "invalid_formal", E},
      {"InvalidFormalConversion", "invalid_formal_conversion", E},
      {"TypeMismatch", "type_mismatch", E},
      {"AmbiguousCall", "ambiguous_call", E},
      {"NamedBeforePositional", "named_before_positional", E},
      {"TooManyArguments", "too_many_arguments", E},
      {"Unassociated", "unassociated", E},
      {"AlreadyAssociated", "already_associated", E},
      {"InterfaceModeMismatch", "interface_mode_mismatch", E},
      {"DisallowedInSensitivityList", "disallowed_in_sensitivity_list", E},
      {"DeclarationNotAllowed", "declaration_not_allowed", E},
      {"MismatchedEntityClass", "mismatched_entity_class", E},
      {"MismatchedObjectClass", "mismatched_object_class", E},
      {"MisplacedAttributeSpec", "misplaced_attribute_spec", E},
      {"NoOverloadedWithSignature", "no_overloaded_with_signature", E},
      {"IllegalSignature", "illegal_signature", E},
      {"SignatureRequired", "signature_required", E},
      {"AmbiguousExpression", "ambiguous_expression", E},
      {"Duplicate", "duplicate", E},
      {"ConflictingUseClause", "conflicting_use_clause", E},
      {"MissingProtectedBodyType", "missing_protected_body_type", E},
      {"IllegalDeferredConstant", "illegal_deferred_constant", E},
      {"SignatureMismatch", "signature_mismatch", E},
      {"AmbiguousInstantiation", "ambiguous_instantiation", E},
      {"MismatchedSubprogramInstantiation", "mismatched_subprogram_instantiation", E},
      {"VoidReturn", "void_return", E},
      {"NonVoidReturn", "non_void_return", E},
      {"IllegalReturn", "illegal_return", E},
      {"ExitOutsideLoop", "exit_outside_loop", E},
      {"NextOutsideLoop", "next_outside_loop", E},
      {"InvalidLoopLabel", "invalid_loop_label", E},
      {"MismatchedKinds", "mismatched_kinds", E},
      {"TooManyConstraints", "too_many_constraints", E},
      {"TooFewConstraints", "too_few_constraints", E},
      {"IllegalConstraint", "illegal_constraint", E},
      {"InvalidOperatorSymbol", "invalid_operator_symbol", E},
      {"Unresolved", "unresolved", E},
      {"DimensionMismatch", "dimension_mismatch", E},
      {"InvalidLiteral", "invalid_literal", E},
      {"DeclaredBefore", "declared_before", E},
      {"ConfigNotInSameLibrary", "config_not_in_same_library", E},
      {"NoImplicitConversion", "no_implicit_conversion", E},
      {"ExpectedSubAggregate", "expected_sub_aggregate", E},
      {"IllegalAttribute", "illegal_attribute", E},
      {"CannotBePrefixed", "cannot_be_prefixed", E},
      {"NonScalarInRange", "non_scalar_in_range", E},
      {"UnexpectedSignature", "unexpected_signature", E},
      {"MissingDeferredDeclaration", "missing_deferred_declaration", E},
      {"MissingFullTypeDeclaration", "missing_full_type_declaration", E},
      {"InvalidCall", "invalid_call", E},
      {"Unused", "unused", W},
      {"UnnecessaryWorkLibrary", "unnecessary_work_library", W},
      {"UnassociatedContext", "unassociated_context", W},
      {"MissingInSensitivityList", "missing_in_sensitivity_list", W},
      {"SuperfluousInSensitivityList", "superfluous_in_sensitivity_list", W},
      {"AnalysisDirective", "analysis_directive", W},
      {"Internal", "internal", E},
      {"Related", "related", Severity::Hint},
  };
  // A fatal check, since the loop below indexes all_error_codes() by the size of this table, and a
  // table with too many rows would read past the last code.
  ASSERT_EQ(table.size(), kErrorCodeCount);
  // Nothing is set on this map, so get() returns the built-in severity of each code.
  const SeverityMap defaults;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ErrorCode code = all_error_codes()[i];
    EXPECT_EQ(static_cast<std::size_t>(code), i);
    EXPECT_EQ(error_code_name(code), table[i].name) << i;
    EXPECT_EQ(error_code_config_name(code), table[i].config_name) << i;
    // The config name has to lead back to the same code, so two codes cannot share one: the lookup
    // would return a single code and fail for the other row.
    EXPECT_EQ(error_code_from_config_name(table[i].config_name), code) << i;
    EXPECT_EQ(defaults.get(code), table[i].severity) << i;
  }
  // Lookup accepts the config spelling alone. The enum spelling, which differs by case and
  // underscore, and the empty text both give nullopt instead of some default code.
  EXPECT_EQ(error_code_from_config_name("SyntaxError"), std::nullopt);
  EXPECT_EQ(error_code_from_config_name(""), std::nullopt);
}

TEST(Severity, WordsBothWays) {
  for (auto [severity, word] : std::vector<std::pair<Severity, std::string_view>>{
           {Severity::Hint, "hint"}, {Severity::Info, "info"}, {Severity::Warning, "warning"}, {Severity::Error, "error"}}) {
    EXPECT_EQ(severity_word(severity), word);
    EXPECT_EQ(severity_from_word(word), severity);
  }
  // Words match by exact case: "error" is found above, "Error" is not.
  EXPECT_EQ(severity_from_word("Error"), std::nullopt);
}

TEST(SeverityMap, EntriesCanBeChangedAndSwitchedOff) {
  SeverityMap map;
  map.set(ErrorCode::Unused, Severity::Error);
  // nullopt is a stored setting meaning that the code is switched off; it does not bring back the
  // default, which for SyntaxError would be Error.
  map.set(ErrorCode::SyntaxError, std::nullopt);
  EXPECT_EQ(map.get(ErrorCode::Unused), Severity::Error);
  EXPECT_EQ(map.get(ErrorCode::SyntaxError), std::nullopt);
  // A code that was not touched keeps its default after its neighbours change.
  EXPECT_EQ(map.get(ErrorCode::TypeMismatch), Severity::Error);
  EXPECT_NE(map, SeverityMap::defaults());
}

// Gives each test a two-line source to point into. Lines and columns count from zero and the end
// column is exclusive, so at(1, 4, 10) covers the word "entity" in "end entity;" and at(0, 7, 8)
// covers the single "e" in the first line.
class DiagnosticTest : public testing::Test {
 protected:
  Source source = Source::inline_source("/w/d.vhd", "entity e is\nend entity;\n");
  SrcPos at(std::uint32_t line, std::uint32_t start, std::uint32_t end) {
    return SrcPos(source, Range{{line, start}, {line, end}});
  }
};

TEST_F(DiagnosticTest, WhenAppendsTheContextAndKeepsPositionAndCode) {
  Diagnostic d(at(1, 4, 10), "Expected ';'", ErrorCode::SyntaxError);
  // Added only so that the last check means something: without a note here, an empty related list
  // in the result would not show that when() leaves notes behind.
  d.add_related(at(0, 0, 6), "dropped");
  const Diagnostic w = d.when("parsing index constraint");
  EXPECT_EQ(w.message, "Expected ';', when parsing index constraint");
  EXPECT_EQ(w.pos, d.pos);
  EXPECT_EQ(w.code, ErrorCode::SyntaxError);
  EXPECT_TRUE(w.related.empty());
}

// add_related and opt_related can be chained, and the finished chain initialises a Diagnostic.
// Three calls are made but two notes result, because opt_related without a position adds nothing,
// not even a note lacking a place.
TEST_F(DiagnosticTest, RelatedNotesKeepTheirOrder) {
  Diagnostic d = Diagnostic(at(1, 0, 3), "Duplicate declaration", ErrorCode::Duplicate)
                     .add_related(at(0, 0, 6), "first")
                     .opt_related(std::nullopt, "never added")
                     .opt_related(at(0, 7, 8), "second");
  // Fatal, because the checks after it index both notes.
  ASSERT_EQ(d.related.size(), 2u);
  EXPECT_EQ(d.related[0].second, "first");
  EXPECT_EQ(d.related[1].second, "second");
  EXPECT_EQ(d.related[1].first, at(0, 7, 8));
}

TEST_F(DiagnosticTest, ShowPrintsRelatedBlocksFirstEachFollowedByAnEmptyLine) {
  Diagnostic d(at(1, 4, 10), "Duplicate declaration of 'e'", ErrorCode::Duplicate);
  d.add_related(at(0, 0, 6), "Previously defined here");
  d.add_related(at(0, 7, 8), "And here");
  const std::string expected =
      "related: Previously defined here\n"
      "  --> /w/d.vhd:1\n"
      "   |\n"
      "1 --> entity e is\n"
      "   |  ~~~~~~\n"
      "2  |  end entity;\n"
      "\n"
      "related: And here\n"
      "  --> /w/d.vhd:1\n"
      "   |\n"
      "1 --> entity e is\n"
      "   |         ~\n"
      "2  |  end entity;\n"
      "\n"
      "error: Duplicate declaration of 'e'\n"
      "  --> /w/d.vhd:2\n"
      "   |\n"
      "1  |  entity e is\n"
      "2 --> end entity;\n"
      "   |      ~~~~~~\n";
  EXPECT_EQ(d.show(SeverityMap()), expected);
}

// The severity word is looked up in the map on each call to show() and is not kept in the
// diagnostic. One const diagnostic thus prints as a warning, then as a hint, and finally gives no
// text at all once its code is switched off. Callers have to test the result before using it, as
// the arrow used here is valid only while the code has a severity.
TEST_F(DiagnosticTest, ShowFollowsTheSeverityMap) {
  const Diagnostic d(at(0, 0, 6), "Unused declaration", ErrorCode::Unused);
  SeverityMap map;
  EXPECT_TRUE(d.show(map)->starts_with("warning: Unused declaration\n"));
  map.set(ErrorCode::Unused, Severity::Hint);
  EXPECT_TRUE(d.show(map)->starts_with("hint: Unused declaration\n"));
  map.set(ErrorCode::Unused, std::nullopt);
  EXPECT_EQ(d.show(map), std::nullopt);
}

// The message is printed quoted with its inner quotes escaped, so say "x" becomes "say \"x\"". The
// form of the source and of the ranges is left open: only the start, the middle and the end of the
// text are compared.
TEST_F(DiagnosticTest, DebugFormNamesEveryField) {
  Diagnostic d(at(0, 0, 1), "say \"x\"", ErrorCode::SyntaxError);
  d.add_related(at(0, 1, 2), "n");
  const std::string debug = d.debug();
  EXPECT_TRUE(debug.starts_with("Diagnostic { pos: SrcPos { source: Source(")) << debug;
  EXPECT_NE(debug.find(", message: \"say \\\"x\\\"\", related: [(SrcPos {"), std::string::npos) << debug;
  EXPECT_TRUE(debug.ends_with(", \"n\")], code: SyntaxError }")) << debug;
}

TEST_F(DiagnosticTest, Handlers) {
  DiagnosticList list;
  list.push(Diagnostic(at(0, 0, 1), "a", ErrorCode::SyntaxError));
  // A batch goes in behind what was pushed earlier and keeps its own order, which gives a, b, c.
  list.add_diagnostics({Diagnostic(at(0, 1, 2), "b", ErrorCode::SyntaxError),
                        Diagnostic(at(0, 2, 3), "c", ErrorCode::Unused)});
  // The free function is called with an empty batch, so the size checked next must still be three.
  add_diagnostics(list, {});
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].message, "a");
  EXPECT_EQ(list[2].message, "c");
  // take() hands over the whole content and leaves the list empty, so a second take() without new
  // pushes would have nothing to return.
  const std::vector<Diagnostic> taken = list.take();
  EXPECT_EQ(taken.size(), 3u);
  EXPECT_TRUE(list.empty());

  NullDiagnostics null;
  // Calls go through the base reference, the way code that knows only DiagnosticHandler reports.
  // There is nothing to read back, so the two calls just have to complete.
  DiagnosticHandler& handler = null;
  handler.push(Diagnostic(at(0, 0, 1), "dropped", ErrorCode::SyntaxError));
  handler.add_diagnostics(taken);
}

}  // namespace
}  // namespace zevrik

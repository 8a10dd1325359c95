/// @file literals.cpp
/// @brief Literals against the type they must have.
#include "analysis/literals.h"

#include <fmt/format.h>

#include <algorithm>
#include <bitset>

#include "analysis/bit_string.h"
#include "analysis/declarative.h"
#include "analysis/expression.h"
#include "data/latin_1.h"

namespace zevrik {

namespace {

// A base that is no enumeration answers false, so analyze_literal_with_target reports a character
// literal against an integer or array type the same way as a character the enumeration lacks.
bool enum_has_character(TypeEnt base, std::uint8_t byte) {
  const auto* literals = base.kind().as<Type::Enum>();
  return literals != nullptr && literals->literals.contains(Designator::character(byte));
}

// The last return takes whatever alternative was not tested above. It reads the length from the
// literal, not from the error, and shows 0 when the literal carries none.
std::string expansion_message(const BitStringExpansionError& error, const BitString& bits) {
  if (const auto* digit = std::get_if<BitStringExpansionError::IllegalDecimalDigit>(&error.value)) {
    // The digit is a single Latin-1 byte. Converting it keeps the message valid UTF-8 when the
    // byte is above 127, where UTF-8 needs two bytes.
    return fmt::format("Illegal digit '{}' for base 10", latin1_to_utf8(std::string(1, static_cast<char>(digit->character))));
  }
  if (std::holds_alternative<BitStringExpansionError::EmptySigned>(error.value)) {
    return "Cannot expand an empty signed bit string";
  }
  return fmt::format("Truncating vector to length {} would lose information", bits.length.value_or(0));
}

}  // namespace

Result<TypeEnt, Diagnostic> physical_unit_type(AnalyzeContext& ctx, Scope& scope, WithRef<Ident>& unit) {
  const SrcPos pos = ctx.pos(unit.item.token);
  auto found = scope.lookup(Designator(unit.item.item));
  if (!found.ok()) return make_err(no_declaration(found.error(), ctx.token_access, unit.item.token));
  const AnyEnt* single = found.value().as_single();
  if (single == nullptr) {
    return make_err(Diagnostic(pos, "Overloaded name may not be physical unit", ErrorCode::MismatchedKinds));
  }
  // Set before the kind is tested, so a name that turns out to be no physical unit still refers to
  // the entity found. The reference keeps an alias as written, while the test below looks through
  // it.
  unit.reference.set(single->id);
  const auto* physical = single->unaliased().kind.as<AnyEntKind::PhysicalLiteral>();
  if (physical == nullptr) {
    return make_err(
        Diagnostic(pos, capitalize(fmt::format("{} is not a physical unit", single->describe())), ErrorCode::InvalidLiteral));
  }
  return physical->type;
}

ExprResult<TypeEnt> analyze_physical_unit(AnalyzeContext& ctx, Scope& scope, WithRef<Ident>& unit,
                                          DiagnosticHandler& diagnostics) {
  // Units of physical types come with the analysis of type declarations: a unit missing
  // today may be declared by one.
  if (auto found = scope.lookup(Designator(unit.item.item)); !found.ok() && !lookup_failure_is_known(ctx, found.error())) {
    // Nothing is pushed here, although the caller gets the same answer as after a reported
    // problem.
    return reported();
  }
  // From here on the unit was either found or is known to be missing, so whatever diagnostic comes
  // back may be pushed.
  Result<TypeEnt, Diagnostic> type = physical_unit_type(ctx, scope, unit);
  if (type.ok()) return type.value();
  diagnostics.push(std::move(type).error());
  return reported();
}

void analyze_string_literal(AnalyzeContext& ctx, TokenSpan span, const Latin1String& bytes, TypeEnt base,
                            TypeEnt target, DiagnosticHandler& diagnostics) {
  if (!base.is_string_like()) {
    const auto* array = base.kind().as<Type::Array>();
    // An element type still waiting for its declaration's analysis decides nothing.
    if (array != nullptr && is_unanalysed_type(array->elem_type)) return;
    // The message names `target`, the type as the context gave it, although the test was made on
    // its base type.
    diagnostics.push(Diagnostic(ctx.pos(span), fmt::format("string literal does not match {}", target.describe()),
                                ErrorCode::TypeMismatch));
    return;
  }
  // Relies on is_string_like holding only for array types: the array kind is dereferenced without
  // a test of its own.
  check_string_characters(ctx, span, bytes, base.kind().as<Type::Array>()->elem_type, diagnostics);
}

void check_string_characters(AnalyzeContext& ctx, TokenSpan span, const Latin1String& bytes, TypeEnt element,
                             DiagnosticHandler& diagnostics) {
  // Fetched once for the whole string and indexed by byte value, so each character below costs one
  // bit test however many literals the element type has.
  const std::bitset<256> defined = ctx.enum_characters(element.base_type());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (defined[bytes[i]]) continue;
    diagnostics.push(Diagnostic(ctx.pos(span),
                                capitalize(fmt::format("{} does not define character {}", element.describe(),
                                                       Designator::character(bytes[i]).to_string())),
                                ErrorCode::InvalidLiteral));
    // One wrong character is enough: with an element type that defines only '0' and '1', the
    // string "0xz" is reported for 'x', and 'z' is not looked at.
    return;
  }
}

bool analyze_string_sub_aggregate(AnalyzeContext& ctx, TokenSpan span, const Literal& literal, TypeEnt element,
                                  DiagnosticHandler& diagnostics) {
  if (literal.as_string() == nullptr && literal.as_bit_string() == nullptr) return false;
  const TypeEnt element_base = element.base_type();
  // Counts as handled without a check: false would let the caller treat the literal as misplaced,
  // which is not known while the element type waits for its analysis.
  if (is_unanalysed_type(element_base)) return true;
  const auto* literals = element_base.kind().as<Type::Enum>();
  if (literals == nullptr) return false;
  // One character literal among the enumeration's literals makes it a character type; the others
  // may be identifiers.
  const bool is_character_type = std::any_of(literals->literals.begin(), literals->literals.end(),
                                             [](const auto& literal) { return literal.as_character() != nullptr; });
  if (!is_character_type) return false;
  if (const Latin1String* string = literal.as_string()) {
    check_string_characters(ctx, span, *string, element, diagnostics);
    return true;
  }
  // The first test let through only strings and bit strings, and a string has returned above, so
  // the bit string is there to dereference.
  Result<Latin1String, BitStringExpansionError> expanded = bit_string_to_string(*literal.as_bit_string());
  if (expanded.ok()) {
    check_string_characters(ctx, span, expanded.value(), element, diagnostics);
  } else {
    diagnostics.push(Diagnostic(ctx.pos(span), expansion_message(expanded.error(), *literal.as_bit_string()),
                                ErrorCode::InvalidLiteral));
  }
  // True also after a failed expansion: the problem is pushed, and false would promise the caller
  // that nothing was.
  return true;
}

StepResult analyze_literal_with_target(AnalyzeContext& ctx, Scope& scope, TypeEnt target, TokenSpan span,
                                       Literal& literal, DiagnosticHandler& diagnostics) {
  const TypeEnt base = target.base_type();
  if (is_unanalysed_type(base)) return step_ok();
  // The position is only wanted for a diagnostic, and most literals fit their target.
  const auto pos = [&]() { return ctx.pos(span); };
  const auto mismatch = [&](std::string_view what) {
    diagnostics.push(Diagnostic(pos(), fmt::format("{} literal does not match {}", what, target.describe()),
                                ErrorCode::TypeMismatch));
  };
  if (const Latin1String* string = literal.as_string()) {
    analyze_string_literal(ctx, span, *string, base, target, diagnostics);
  } else if (const BitString* bits = literal.as_bit_string()) {
    // A bit string is judged by its expanded characters: X"F" without a length stands for "1111",
    // so the element type must define '1' and need not define 'F'.
    Result<Latin1String, BitStringExpansionError> expanded = bit_string_to_string(*bits);
    if (expanded.ok()) {
      analyze_string_literal(ctx, span, expanded.value(), base, target, diagnostics);
    } else {
      diagnostics.push(Diagnostic(pos(), expansion_message(expanded.error(), *bits), ErrorCode::InvalidLiteral));
    }
  } else if (const auto* character = std::get_if<Literal::Character>(&literal.value)) {
    if (!enum_has_character(base, character->byte)) mismatch("character");
  } else if (const AbstractLiteral* number = literal.as_abstract()) {
    // universal_integer fits integer types and itself, universal_real real types and itself.
    if (std::holds_alternative<AbstractLiteral::Integer>(number->number)) {
      if (!base.is_universal_or_integer()) mismatch("integer");
    } else if (!base.is_universal_or_real()) {
      mismatch("real");
    }
  } else if (PhysicalLiteral* physical = literal.as_physical()) {
    ExprResult<TypeEnt> unit = analyze_physical_unit(ctx, scope, physical->unit, diagnostics);
    // A failed unit has been dealt with by analyze_physical_unit. Base types are compared on both
    // sides, so a target that is a subtype of the physical type accepts its units.
    if (unit.ok() && !(unit.value().base_type() == base)) {
      diagnostics.push(type_mismatch(pos(), capitalize(unit.value().describe()), target));
    }
  } else if (!base.kind().is<Type::Access>()) {
    // The kinds of literal tested above are excluded by now; what is left is treated as null,
    // which needs an access type.
    mismatch("null");
  }
  return step_ok();
}

}  // namespace zevrik

/// @file subtype_indication.h
/// @brief Subtype indications with resolution indications, constraints, ranges, discrete
/// ranges and array index definitions.
#pragma once

#include <optional>
#include <variant>

#include "ast/declarations.h"
#include "ast/expression.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// A name or a range: what `parse_name_or_range` read before the caller knew which it
/// needed. Never stored in the tree.
using NameOrRange = std::variant<Name, RangeExpression>;

/// [resolution] type_mark [constraint].
ParseResult<SubtypeIndication> parse_subtype_indication(ParsingContext& ctx);

/// `parse_subtype_indication` read into the node that keeps it (a fresh one); the error when
/// it fails.
std::optional<Diagnostic> read_subtype_indication(ParsingContext& ctx, SubtypeIndication& subtype);

/// A resolution indication written in parentheses: an element resolution "(f)" or a record
/// resolution "(a f, b (g))".
ParseResult<ResolutionIndication> parse_element_resolution(ParsingContext& ctx);

/// A constraint in parentheses, a "range" constraint, or none (nothing consumed).
ParseResult<std::optional<WithTokenSpan<SubtypeConstraint>>> parse_optional_constraint(ParsingContext& ctx);

/// A constraint in parentheses: tried as an index constraint first and, when that fails,
/// read again from the "(" as a record constraint.
ParseResult<WithTokenSpan<SubtypeConstraint>> parse_constraint(ParsingContext& ctx);

/// One "element (constraint)" of a record constraint.
ParseResult<ElementConstraint> parse_record_element_constraint(ParsingContext& ctx);

/// An expression, then "to"/"downto" and another expression for a range; a range attribute
/// name is a range too, any other name stays a name. Else "Expected name or range". On a
/// failing expression the cursor goes back to where it began.
ParseResult<WithTokenSpan<NameOrRange>> parse_name_or_range(ParsingContext& ctx);

/// A range: "l to r", "l downto r" or a range attribute name; else "Expected range".
ParseResult<WithTokenSpan<RangeExpression>> parse_range(ParsingContext& ctx);

/// A range, or a type mark with an optional "range" constraint. The caller gives it its span.
ParseResult<DiscreteRange> parse_discrete_range(ParsingContext& ctx);

/// `parse_discrete_range` read into the node that keeps it (a fresh one), with the span of
/// what was read (a range's own, or from the first token to the last for a subtype); the
/// error when it fails.
std::optional<Diagnostic> read_discrete_range(ParsingContext& ctx, DiscreteRange& range, TokenSpan& span);

/// An index of an array type definition: a discrete range, or "type_mark range <>".
/// The caller gives it its span.
ParseResult<ArrayIndex> parse_array_index_constraint(ParsingContext& ctx);

}  // namespace zevrik

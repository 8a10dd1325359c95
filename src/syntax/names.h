/// @file names.h
/// @brief Names: simple, selected, indexed, sliced, attribute and external names, and the
/// smaller name readers (designators, selected names, type marks, identifier lists).
#pragma once

#include <optional>
#include <vector>

#include "ast/expression.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// A full name with all its suffixes. On failure the cursor goes back to where the name
/// began. A `'` followed by `(` is left for the qualified expression; a `[` signature that
/// is not followed by `'` is left for the caller (cursor back on the `[`). A bad designator
/// after `.` or `'` is pushed and the name read so far is the result.
ParseResult<WithTokenSpan<Name>> parse_name(ParsingContext& ctx);

/// `parse_name` read into the slots of the node that keeps the name, so it is not moved up
/// through results; the error when it fails (the slots then hold an unfinished name).
std::optional<Diagnostic> parse_name_into(ParsingContext& ctx, Name& name, TokenSpan& span);

/// As `parse_name`, but the name ends at its first type attribute ('subtype, 'element): a
/// parenthesis after it is left to the caller (a subtype indication's constraint).
ParseResult<WithTokenSpan<Name>> parse_name_to_type_attribute(ParsingContext& ctx);

/// An identifier, an operator symbol (string literal) or a character literal; consumed.
ParseResult<WithToken<Designator>> parse_designator(ParsingContext& ctx);

/// A designator followed by ".designator" and ".all" suffixes only; stops before `'`, `(`
/// and `[`. The result is a `Designator`, `Selected` or `SelectedAll` name.
ParseResult<WithTokenSpan<Name>> parse_selected_name(ParsingContext& ctx);

/// `parse_selected_name` read into the slots of the node that keeps the name; the error when
/// it fails.
std::optional<Diagnostic> read_selected_name(ParsingContext& ctx, Name& name, TokenSpan& span);

/// A selected name, optionally followed by `'subtype` or `'element`.
ParseResult<WithTokenSpan<Name>> parse_type_mark(ParsingContext& ctx);

/// `name` followed by `'subtype` or `'element` when these follow; any other tick is left
/// in the stream (cursor back on it) and `name` is returned unchanged.
ParseResult<WithTokenSpan<Name>> parse_type_mark_starting_with_name(ParsingContext& ctx,
                                                                    WithTokenSpan<Name> name);

/// The attribute after a consumed tick: designator and optional parenthesised argument.
/// A bad designator is pushed and `prefix` is returned (the signature is dropped).
ParseResult<WithTokenSpan<Name>> parse_attribute_suffix(ParsingContext& ctx, WithTokenSpan<Name> prefix,
                                                        std::optional<WithTokenSpan<TypeMarkSignature>> signature);

/// One or more identifiers separated by commas.
ParseResult<std::vector<Ident>> parse_identifier_list(ParsingContext& ctx);

/// `parse_identifier_list` read into the identifiers a declaration keeps, each with an empty
/// declaration reference; the error when it fails.
std::optional<Diagnostic> read_declared_identifiers(ParsingContext& ctx, std::vector<WithDecl<Ident>>& idents);

/// Names separated by commas (use clauses, context references, "on" of a wait statement):
/// a missing comma before an identifier is reported as "Expected ','", doubled commas as
/// "Extraneous ','"; a failing name fails the list.
ParseResult<std::vector<WithTokenSpan<Name>>> parse_name_list(ParsingContext& ctx);

/// The identifier of a simple name; else "Expected simple name" over the whole name.
ParseResult<Ident> expect_simple_name(const TokenAccess& access, WithTokenSpan<Name> name);

}  // namespace zevrik

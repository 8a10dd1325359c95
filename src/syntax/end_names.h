/// @file end_names.h
/// @brief Checks of the name repeated after "end": identifiers, subprogram designators and
/// statement labels. A mismatch is reported and never fails the parse.
#pragma once

#include <optional>

#include "ast/designator.h"
#include "syntax/tokens/token_span.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// The end identifier's token when it names `ident`; none when absent. A different name
/// pushes "End identifier mismatch, expected {ident}" at the end identifier.
std::optional<TokenId> check_end_identifier(ParsingContext& ctx, const Ident& ident,
                                            const std::optional<Ident>& end_ident);

/// As check_end_identifier for subprogram designators: identifiers match by symbol,
/// operator symbols by operator; an operator is shown quoted in the message ("+").
std::optional<TokenId> check_end_designator(ParsingContext& ctx, const WithToken<SubprogramDesignator>& designator,
                                            const std::optional<WithToken<SubprogramDesignator>>& end_designator);

/// The end label's token when it repeats `label`; pushes "End label mismatch, expected
/// {label}" for another name, or "End label '{end}' found for unlabeled statement".
std::optional<TokenId> check_end_label(ParsingContext& ctx, const std::optional<Ident>& label,
                                       const std::optional<Ident>& end_label);

}  // namespace zevrik

/// @file disconnection.h
/// @brief Disconnection specifications of guarded signals.
#pragma once

#include "ast/declarations.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// disconnect (names | others | all) : type_mark after time_expression ; with the cursor on
/// "disconnect".
ParseResult<WithTokenSpan<DisconnectionSpecification>> parse_disconnection_specification(ParsingContext& ctx);

}  // namespace zevrik

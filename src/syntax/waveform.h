/// @file waveform.h
/// @brief Waveforms of signal assignments and the delay mechanisms before them.
#pragma once

#include <optional>

#include "ast/statements.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// unaffected, or value [after time] {, value [after time]}. The token that ends the
/// waveform is left for the caller.
ParseResult<Waveform> parse_waveform(ParsingContext& ctx);

/// transport, inertial or reject time inertial; none, with nothing consumed, for any
/// other token. "Unexpected EOF" at the end of the tokens.
ParseResult<std::optional<WithTokenSpan<DelayMechanism>>> parse_delay_mechanism(ParsingContext& ctx);

}  // namespace zevrik

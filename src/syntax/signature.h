/// @file signature.h
/// @brief Signatures "[T1, T2 return R]" that select one overloaded subprogram.
#pragma once

#include "ast/expression.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// A signature from its "[" (the cursor must stand on it) through the "]". Never moves the
/// cursor back.
ParseResult<WithTokenSpan<TypeMarkSignature>> parse_signature(ParsingContext& ctx);

}  // namespace zevrik

/// @file subprogram.h
/// @brief Subprogram designators, specifications, declarations, bodies and instantiations.
#pragma once

#include "ast/declarations.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// An identifier, or a string literal naming an operator ("Invalid operator symbol" when
/// it names none); consumed.
ParseResult<WithToken<SubprogramDesignator>> parse_subprogram_designator(TokenStream& stream);

/// [pure | impure] function designator [generic (...) [generic map (...)]] [[parameter]
/// (...)] return type_mark, or procedure designator with the same optional lists.
ParseResult<SubprogramSpecification> parse_subprogram_specification(ParsingContext& ctx);

/// A subprogram declaration, body or instantiation, told apart by its first four tokens and
/// the token after the specification. A wrong designator after "end" and a missing final
/// ";" are reported; every other error is returned.
ParseResult<Declaration> parse_subprogram(ParsingContext& ctx);

}  // namespace zevrik

/// @file view.h
/// @brief Mode view declarations (2019).
#pragma once

#include "ast/declarations.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// view v of record_subtype is {names : mode ;} end view [v] ; with the cursor on "view".
/// Missing element ";"s and a wrong end name are reported; every other error is returned.
ParseResult<ModeViewDeclaration> parse_mode_view_declaration(ParsingContext& ctx);

}  // namespace zevrik

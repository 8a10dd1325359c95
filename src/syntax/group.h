/// @file group.h
/// @brief Group template declarations and group declarations.
#pragma once

#include "ast/declarations.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// group t is ( entity_class [<>] {, entity_class [<>]} ) ; with the cursor on "group".
ParseResult<WithTokenSpan<GroupTemplateDeclaration>> parse_group_template_declaration(ParsingContext& ctx);

/// group g : template_name ( name_or_character {, name_or_character} ) ; with the cursor on
/// "group".
ParseResult<WithTokenSpan<GroupDeclaration>> parse_group_declaration(ParsingContext& ctx);

}  // namespace zevrik

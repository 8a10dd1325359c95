/// @file interface_declaration.h
/// @brief Interface lists (generic, port and parameter lists) with their recovery, generic
/// and port clauses with their order checks, and component declarations.
#pragma once

#include <optional>

#include "ast/declarations.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// The mode a mode word names (in, out, inout, buffer, linkage); none for any other kind.
std::optional<Mode> mode_of(Kind kind);

/// ( element {; element} ) with the cursor on "("; spans "(" to ")". A bad element is
/// pushed and skipped; fails only when "(" is missing or the tokens end.
ParseResult<InterfaceList> parse_interface_list(ParsingContext& ctx, InterfaceListKind kind);

/// The first generic clause; later ones are reported ("Duplicate generic clause") and
/// dropped. None, with nothing consumed, when the current token is not "generic".
ParseResult<std::optional<InterfaceList>> parse_generic_clause(ParsingContext& ctx);

/// The first port clause of the port and generic clauses that follow the generic clause;
/// later port clauses and every generic clause here are reported and dropped.
ParseResult<std::optional<InterfaceList>> parse_generic_and_port_clauses(ParsingContext& ctx);

/// component c [is] [generic clause] [port clause] end component [c] ; ("component" after
/// "end" is optional in 2019).
ParseResult<ComponentDeclaration> parse_component_declaration(ParsingContext& ctx);

}  // namespace zevrik

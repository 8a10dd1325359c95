/// @file object_declaration.h
/// @brief Object, alias, attribute and package-instantiation declarations.
#pragma once

#include <vector>

#include "ast/declarations.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// signal | constant | variable | shared variable idents : subtype [register | bus] [:= expression] ;
/// with `object_class` matching the keyword at the cursor; only a signal takes a kind.
ParseResult<WithTokenSpan<ObjectDeclaration>> parse_object_declaration(ParsingContext& ctx, ObjectClass object_class);

/// alias designator [: subtype] is name [signature] ;
ParseResult<WithTokenSpan<AliasDeclaration>> parse_alias_declaration(ParsingContext& ctx);

/// attribute a : type_mark ; (one declaration item) or attribute a of names : class is
/// expression ; (one specification item per entity name, all sharing the span).
ParseResult<std::vector<WithTokenSpan<AttributeItem>>> parse_attribute(ParsingContext& ctx);

/// all, others, or designators with optional signatures separated by commas (after "of").
ParseResult<std::vector<EntityName>> parse_entity_name_list(ParsingContext& ctx);

/// One of the sixteen entity-class keywords, consumed.
ParseResult<EntityClass> parse_entity_class(TokenStream& stream);

/// package p is new uninstantiated [generic map] ; with an empty context clause.
ParseResult<PackageInstantiation> parse_package_instantiation(ParsingContext& ctx);

/// Each identifier as a declared identifier with an empty slot, in order.
std::vector<WithDecl<Ident>> collect_declared_identifiers(std::vector<Ident> idents);

/// The "when condition else value" parts after the first value of a VHDL-2019 conditional
/// expression; none in earlier editions, where the caller then finds the "when".
ParseResult<std::vector<ConditionalElse>> parse_conditional_else(ParsingContext& ctx);

}  // namespace zevrik

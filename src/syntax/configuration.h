/// @file configuration.h
/// @brief Configuration declarations and specifications, with what both are made of:
/// entity aspects, binding indications, component specifications, block and component
/// configurations and verification-unit bindings. Nothing here recovers: the first error
/// ends the construct and is returned.
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "ast/any_design_unit.h"
#include "ast/configuration.h"
#include "ast/declarations.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// configuration c of e is {use clause} [vunit bindings] block_configuration end
/// [configuration] [c] ; with the cursor on "configuration"; the context clause is left
/// empty.
ParseResult<ConfigurationDeclaration> parse_configuration_declaration(ParsingContext& ctx);

/// for component_specification [use entity_aspect] [maps] ; [use vunit ...; end for ;]
/// (or end for ;) with the cursor on "for". Returns the first diagnostic; nothing is pushed.
ParseResult<ConfigurationSpecification> parse_configuration_specification(ParsingContext& ctx);

/// entity lib.e [(arch)], configuration lib.c or open, with the cursor after "use".
ParseResult<EntityAspect> parse_entity_aspect(ParsingContext& ctx);

/// The map aspects and the ";" after the (optional) entity aspect; the span runs from
/// `start` to the ";".
ParseResult<BindingIndication> parse_binding_indication(ParsingContext& ctx, std::optional<EntityAspect> entity_aspect,
                                                        TokenId start);

/// A component specification, or the plain name read when neither ":" nor "," follows it
/// (a block specification), with the cursor after "for" (whose token is `for_token`).
ParseResult<std::variant<ComponentSpecification, WithTokenSpan<Name>>> parse_component_specification(
    ParsingContext& ctx, TokenId for_token);

/// [binding indication] [vunit bindings] [block configuration] end for ; after the
/// component specification.
ParseResult<ComponentConfiguration> parse_component_configuration(ParsingContext& ctx, ComponentSpecification spec);

/// The block specification's name and its block configuration, after "for".
ParseResult<BlockConfiguration> parse_block_specification(ParsingContext& ctx, TokenId for_token);

/// The items of a block configuration up to and including its end for ; after the block
/// specification `name`.
ParseResult<BlockConfiguration> parse_block_configuration(ParsingContext& ctx, WithTokenSpan<Name> name,
                                                          TokenId for_token);

/// vunit names ; {use vunit names ;} after the first "use" (whose token is `use_token`).
ParseResult<std::vector<VUnitBindingIndication>> parse_vunit_binding_indications(ParsingContext& ctx,
                                                                                 TokenId use_token);

}  // namespace zevrik

/// @file type_declaration.h
/// @brief Type, subtype and incomplete type declarations with every kind of type definition.
#pragma once

#include <optional>
#include <vector>

#include "ast/declarations.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// A definition that may repeat the type's name after its "end", with that name.
template <typename T>
struct EndNamedDefinition {
  T definition;
  std::optional<Ident> end_ident;
};

/// type t [is definition] ; or subtype s is subtype_indication ; (cursor on type or
/// subtype). A wrong name after "end" and a missing ";" are reported, not failed.
ParseResult<TypeDeclaration> parse_type_declaration(ParsingContext& ctx);

/// literal {, literal} ) after the "(" of an enumeration type.
ParseResult<TypeDefinition> parse_enumeration_type_definition(TokenStream& stream);

/// ( index {, index} ) of subtype_indication after "array".
ParseResult<TypeDefinition> parse_array_type_definition(ParsingContext& ctx);

/// Element declarations up to "end [record] [name]" after "record".
ParseResult<EndNamedDefinition<std::vector<WithTokenSpan<ElementDeclaration>>>> parse_record_type_definition(
    ParsingContext& ctx);

/// Subprogram specifications up to "end protected [name]" after "protected" (not "body").
ParseResult<EndNamedDefinition<ProtectedTypeDeclaration>> parse_protected_type_definition(ParsingContext& ctx);

/// primary_unit ; {unit = [literal] unit ;} end units [name] after "units" (its token is
/// `units_token`), for the range read before it.
ParseResult<EndNamedDefinition<PhysicalTypeDeclaration>> parse_physical_type_definition(ParsingContext& ctx,
                                                                                        RangeExpression range,
                                                                                        TokenId units_token);

}  // namespace zevrik

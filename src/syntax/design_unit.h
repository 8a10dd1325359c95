/// @file design_unit.h
/// @brief Design files: the file-level loop over context items and design units, and the
/// parsers of entities, architectures, packages and package bodies.
#pragma once

#include <utility>
#include <vector>

#include "ast/any_design_unit.h"
#include "syntax/tokens/token.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// One parsed unit with the tokens its `TokenId`s index (a run of its file's shared buffer);
/// the run starts at the first token after the previous unit that parsed (its context
/// clause included).
using DesignUnitWithTokens = std::pair<UnitTokens, AnyDesignUnit>;

/// The design units of one source, in source order.
struct DesignFile {
  std::vector<DesignUnitWithTokens> design_units;
  /// The comments after the source's last token, which no unit holds.
  std::vector<Comment> final_comments;
};

/// Every context item and design unit of the stream. A failing unit or clause is pushed and
/// the loop goes on where it stopped; a file-level token that starts neither ends the parse
/// with that one error (the units read so far are dropped). Context items left at the end
/// are reported with the code `UnassociatedContext`.
ParseResult<std::vector<DesignUnitWithTokens>> parse_design_file_units(ParsingContext& ctx);

/// entity e is [generics] [ports] declarations [begin statements] end [entity] [e] ;
/// with the cursor on "entity"; the context clause is left empty.
ParseResult<EntityDeclaration> parse_entity_declaration(ParsingContext& ctx);

/// architecture a of e is declarations begin statements end [architecture] [a] ;
ParseResult<ArchitectureBody> parse_architecture_body(ParsingContext& ctx);

/// package p is [generics] declarations end [package] [p] ;
ParseResult<PackageDeclaration> parse_package_declaration(ParsingContext& ctx);

/// package body p is declarations end [package body] [p] ;
ParseResult<PackageBody> parse_package_body(ParsingContext& ctx);

}  // namespace zevrik

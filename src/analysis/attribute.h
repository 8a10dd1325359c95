/// @file attribute.h
/// @brief User attributes: their declarations, and specifications that attach a value of
/// one to a named entity of the same declarative region.
#pragma once

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/declarations.h"
#include "named_entity/any_ent.h"

namespace zevrik {

/// Whether an entity is of the class an attribute specification or group template writes:
/// its own class, or subtype for a type declaration that declares a named subtype too.
bool is_of_entity_class(const AnyEnt& ent, EntityClass written);

/// Declares the attribute in `scope`; a type mark that denotes no type declares nothing.
StepResult analyze_attribute_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent, TokenSpan span,
                                         AttributeDeclaration& attribute, DiagnosticHandler& diagnostics);

/// Checks the attribute, its value, the named entity, its class and its place, and records
/// the value on the entity.
StepResult analyze_attribute_specification(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                                           AttributeSpecification& specification, DiagnosticHandler& diagnostics);

/// Completes an entity in place (Arena::update) and keeps the attribute specifications it
/// took while it was being built: a unit's or a label's own specifications stand inside it.
const AnyEnt& complete_keeping_attributes(AnalyzeContext& ctx, const AnyEnt& ent, AnyEntKind kind);

}  // namespace zevrik

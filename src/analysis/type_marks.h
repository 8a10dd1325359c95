/// @file type_marks.h
/// @brief Names that must denote a type, an object or a mode view, and formals written with indexes.
#pragma once

#include <string_view>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/resolved_name.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "named_entity/views.h"

namespace zevrik {

/// The type a type mark denotes; "Expected type, got ..." for anything else.
ExprResult<TypeEnt> resolve_type_mark(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Name& name,
                                      DiagnosticHandler& diagnostics);

/// The object a name denotes; anything else is "{description} {tail}" with the caller's code
/// (a sensitivity list and an assignment target word their refusals differently).
ExprResult<ObjectName> resolve_object_name(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Name& name,
                                           std::string_view tail, ErrorCode code, DiagnosticHandler& diagnostics);

/// The mode view a resolved name denotes (the alias itself when named by an alias); else
/// "{description} is not a view".
ExprResult<const AnyEnt*> expect_view(AnalyzeContext& ctx, const ResolvedName& name, const SrcPos& pos,
                                      DiagnosticHandler& diagnostics);

/// The element subtype of a formal written with indexes (`pos` the formal's position,
/// `prefix_pos` its prefix's); the formal's type must be an array or an access to one.
ExprResult<TypeEnt> resolve_formal_name(AnalyzeContext& ctx, Scope& scope, const SrcPos& pos,
                                        const SrcPos& prefix_pos, TypeEnt type,
                                        SeparatedList<AssociationElement>& indexes, DiagnosticHandler& diagnostics);

}  // namespace zevrik

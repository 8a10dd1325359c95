/// @file type_marks.cpp
/// @brief Names that must denote a type.
#include "analysis/type_marks.h"

#include <fmt/format.h>

#include "analysis/names.h"

namespace zevrik {

ExprResult<TypeEnt> resolve_type_mark(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Name& name,
                                      DiagnosticHandler& diagnostics) {
  ExprResult<ResolvedName> resolved = resolve_name(ctx, scope, span, name, std::nullopt, false, diagnostics);
  if (!resolved.ok()) return make_err(std::move(resolved).error());
  if (const auto* type = resolved.value().as<ResolvedName::Type>()) return type->type;
  diagnostics.push(Diagnostic(ctx.pos(span), fmt::format("Expected type, got {}", resolved.value().describe()),
                              ErrorCode::MismatchedKinds)
                       .opt_related(resolved.value().decl_pos(), "Defined here"));
  return reported();
}

}  // namespace zevrik

/// @file type_marks.cpp
/// @brief Names that must denote a type, an object or a mode view, and formals written with indexes.
#include "analysis/type_marks.h"

#include <fmt/format.h>

#include "analysis/expression.h"
#include "analysis/indexed.h"
#include "analysis/names.h"
#include "named_entity/any_ent.h"

namespace zevrik {

// Turns a name, or a formal written with indexes, into the one kind of thing its place in the
// source allows. The two functions that resolve a name pass a resolution error on unchanged, so
// the caller can still tell a fatal one from one already reported; expect_view starts from a name
// that is already resolved. A name of the wrong kind pushes one diagnostic and comes back as
// reported(). resolve_formal_name works from the prefix's type instead and yields the array's
// element subtype.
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

ExprResult<ObjectName> resolve_object_name(AnalyzeContext& ctx, Scope& scope, TokenSpan span, Name& name,
                                           std::string_view tail, ErrorCode code, DiagnosticHandler& diagnostics) {
  ExprResult<ResolvedName> resolved = resolve_name(ctx, scope, span, name, std::nullopt, false, diagnostics);
  if (!resolved.ok()) return make_err(std::move(resolved).error());
  if (const auto* object = resolved.value().as<ObjectName>()) return *object;
  diagnostics.push(Diagnostic(ctx.pos(span), fmt::format("{} {}", resolved.value().describe(), tail), code));
  return reported();
}

ExprResult<const AnyEnt*> expect_view(AnalyzeContext& /*ctx*/, const ResolvedName& name, const SrcPos& pos,
                                      DiagnosticHandler& diagnostics) {
  if (const auto* other = name.as<ResolvedName::OtherEntity>()) {
    if (other->ent->unaliased().kind.is<AnyEntKind::View>()) return other->ent;
  }
  diagnostics.push(Diagnostic(pos, fmt::format("{} is not a view", name.describe()), ErrorCode::MismatchedKinds));
  return reported();
}

ExprResult<TypeEnt> resolve_formal_name(AnalyzeContext& ctx, Scope& scope, const SrcPos& pos,
                                        const SrcPos& prefix_pos, TypeEnt type,
                                        SeparatedList<AssociationElement>& indexes, DiagnosticHandler& diagnostics) {
  TypeEnt base = type.base_type();
  // One access level is taken off, and the base type is asked for again because the designated
  // type may itself be a subtype. An access to an access to an array is not followed further.
  if (std::optional<TypeEnt> designated = base.accessed_type()) base = designated->base_type();
  const auto array = base.array_type();
  if (!array) {
    diagnostics.push(Diagnostic(prefix_pos, fmt::format("{} cannot be indexed", type.describe()),
                                ErrorCode::MismatchedKinds));
    return reported();
  }
  const std::size_t dimensions = array->first->size();
  // A wrong count is reported but does not stop the work: two indexes on a one-dimensional array
  // are both still analysed, and the caller still gets the element subtype.
  if (indexes.items.size() != dimensions) {
    diagnostics.push(dimension_mismatch(pos, base, indexes.items.size(), dimensions));
  }
  for (AssociationElement& index : indexes.items) {
    Expression* expression = index.actual.item.as_expression();
    // An actual that is not an expression has nothing to type, so it counts towards the dimensions
    // above and is otherwise passed over.
    if (expression == nullptr) continue;
    // Typed only for what it reports; a cycle stops the unit.
    ExprResult<ExpressionType> typed = expression_type(ctx, scope, index.actual.span, *expression, diagnostics);
    if (!typed.ok() && typed.error().is_fatal()) return make_err(std::move(typed).error());
  }
  return array->second;
}

}  // namespace zevrik

/// @file signature.cpp
/// @brief Written signatures resolved into signature keys.
#include "analysis/signature.h"

#include <optional>
#include <vector>

#include "analysis/type_marks.h"

namespace zevrik {

namespace {

// Builds the key of a written signature from the base types of its marks. The helper hands out the
// parameter marks by reference from whichever alternative the variant holds, function or
// procedure, so the resolver can work on the nodes themselves. Results are collected first and
// unpacked afterwards, parameters in written order and then the return mark, which decides whose
// error is returned.
std::vector<WithTokenSpan<Name>>& parameter_marks(TypeMarkSignature& signature) {
  if (auto* function = std::get_if<TypeMarkSignature::Function>(&signature.value)) return function->type_marks;
  return std::get<TypeMarkSignature::Procedure>(signature.value).type_marks;
}

}  // namespace

ExprResult<SignatureKey> resolve_signature(AnalyzeContext& ctx, Scope& scope, TypeMarkSignature& signature,
                                           DiagnosticHandler& diagnostics) {
  // All marks are resolved before any failure is looked at, so each bad one is reported.
  std::vector<ExprResult<TypeEnt>> parameters;
  for (WithTokenSpan<Name>& mark : parameter_marks(signature)) {
    parameters.push_back(resolve_type_mark(ctx, scope, mark.span, mark.item, diagnostics));
  }
  std::optional<ExprResult<TypeEnt>> return_type;
  if (auto* function = std::get_if<TypeMarkSignature::Function>(&signature.value)) {
    return_type.emplace(resolve_type_mark(ctx, scope, function->return_mark.span, function->return_mark.item,
                                          diagnostics));
  }
  std::vector<EntityId> formal_types;
  for (ExprResult<TypeEnt>& parameter : parameters) {
    if (!parameter.ok()) return make_err(std::move(parameter).error());
    // Going to the base type makes subtypes of one type give equal keys: [NATURAL return BOOLEAN]
    // is filed with INTEGER's id as its parameter.
    formal_types.push_back(parameter.value().base_type().id());
  }
  std::optional<EntityId> return_id;
  if (return_type) {
    if (!return_type->ok()) return make_err(std::move(*return_type).error());
    return_id = return_type->value().base_type().id();
  }
  return SignatureKey(false, formal_types, return_id);
}

}  // namespace zevrik

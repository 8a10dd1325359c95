/// @file signature.h
/// @brief Signatures written in aliases and attribute specifications ([T1, T2 return R]),
/// turned into the key that overloaded entities are filed under.
#pragma once

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/expression.h"
#include "named_entity/signature_key.h"

namespace zevrik {

/// The base types of the signature's parameter type marks and of its return type mark.
/// Every type mark is resolved, so each one that denotes no type is reported; the first
/// failure is the result.
ExprResult<SignatureKey> resolve_signature(AnalyzeContext& ctx, Scope& scope, TypeMarkSignature& signature,
                                           DiagnosticHandler& diagnostics);

}  // namespace zevrik

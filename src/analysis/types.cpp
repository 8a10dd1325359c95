/// @file types.cpp
/// @brief The analysis of type and subtype declarations.
#include "analysis/types.h"

namespace zevrik {

// Type declarations are not analysed yet: they declare nothing and report nothing, so a
// valid design gets no false error from it.
StepResult analyze_type_declaration(AnalyzeContext& /*ctx*/, Scope& /*scope*/, const AnyEnt& /*parent*/,
                                    TypeDeclaration& /*type*/, std::optional<EntityId> /*existing*/,
                                    DiagnosticHandler& /*diagnostics*/) {
  return step_ok();
}

}  // namespace zevrik

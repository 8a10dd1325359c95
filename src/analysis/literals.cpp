/// @file literals.cpp
/// @brief Literals against the type they must have.
#include "analysis/literals.h"

#include <fmt/format.h>

#include "analysis/declarative.h"
#include "data/latin_1.h"

namespace zevrik {

Result<TypeEnt, Diagnostic> physical_unit_type(AnalyzeContext& ctx, Scope& scope, WithRef<Ident>& unit) {
  const SrcPos pos = ctx.pos(unit.item.token);
  auto found = scope.lookup(Designator(unit.item.item));
  if (!found.ok()) return make_err(no_declaration(found.error(), ctx.token_access, unit.item.token));
  const AnyEnt* single = found.value().as_single();
  if (single == nullptr) {
    return make_err(Diagnostic(pos, "Overloaded name may not be physical unit", ErrorCode::MismatchedKinds));
  }
  unit.reference.set(single->id);
  const auto* physical = single->unaliased().kind.as<AnyEntKind::PhysicalLiteral>();
  if (physical == nullptr) {
    return make_err(
        Diagnostic(pos, capitalize(fmt::format("{} is not a physical unit", single->describe())), ErrorCode::InvalidLiteral));
  }
  return physical->type;
}

}  // namespace zevrik

/// @file util.cpp
/// @brief Small queries over syntax nodes.
#include "ast/util.h"

namespace zevrik {

// Gives up at the first element that does not fit, dropping the actuals gathered so far; the call
// must outlive the result.
std::optional<PositionalActuals> positional_actuals(const CallOrIndexed& call) {
  PositionalActuals result;
  result.name = &call.name;
  result.actuals.reserve(call.parameters.items.size());
  for (const AssociationElement& element : call.parameters.items) {
    if (element.formal) return std::nullopt;
    const Expression* actual = element.actual.item.as_expression();
    if (actual == nullptr) return std::nullopt;
    result.actuals.push_back(PositionalActual{actual, element.actual.span});
  }
  // A call without parameters gives an empty list, not none.
  return result;
}

}  // namespace zevrik

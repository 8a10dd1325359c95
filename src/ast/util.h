/// @file util.h
/// @brief Small queries over syntax nodes that the analysis shares.
#pragma once

#include <optional>
#include <vector>

#include "ast/expression.h"
#include "syntax/tokens/token_span.h"

namespace zevrik {

/// One actual of an all-positional call, with its span.
struct PositionalActual {
  const Expression* expr = nullptr;
  TokenSpan span;
};

/// The prefix and actuals of a call whose associations are all positional.
struct PositionalActuals {
  const WithTokenSpan<Name>* name = nullptr;
  std::vector<PositionalActual> actuals;
};

/// The called name and its actual expressions in source order, or none when any element
/// has a formal part or an open actual. The result points into the call.
std::optional<PositionalActuals> positional_actuals(const CallOrIndexed& call);

}  // namespace zevrik

/// @file psl.h
/// @brief PSL embedded in VHDL-2008: declarations and directives kept as runs of tokens.
#pragma once

#include <vector>

#include "syntax/tokens/token_span.h"
#include "syntax/tokens/kind.h"

namespace zevrik {

/// property, sequence or default clock in a declarative part, read up to its semicolon.
/// The analysis does not check PSL; the formatter writes its source text back unchanged.
/// Its span runs from the first word to the semicolon.
struct PslDeclaration {
  /// Property, Sequence or Default.
  Kind keyword = Kind::Property;
  /// Every identifier of the text; the analysis resolves those it can see, so what PSL
  /// uses counts as used, and reports none it cannot.
  std::vector<WithRef<Ident>> names;
};

/// A PSL directive among the concurrent statements (assert always ..., cover, assume,
/// restrict, fairness), read like a declaration. Its span runs from the verb to the semicolon.
struct PslDirective {
  /// Assert, Assume, AssumeGuarantee, Cover, Restrict, RestrictGuarantee, Fairness or Strong.
  Kind verb = Kind::Assert;
  /// As for a declaration.
  std::vector<WithRef<Ident>> names;
};

}  // namespace zevrik

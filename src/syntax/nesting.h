/// @file nesting.h
/// @brief A bound on how deeply the recursive parsers nest, so hostile input gives a syntax
/// error instead of a stack overflow.
#pragma once

#include <cstddef>

#include "data/diagnostic.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// Deepest nesting the parsers accept: far above any real VHDL, and low enough that a tree at
/// the limit can be parsed, printed, walked and destroyed on a `run_with_large_stack` thread,
/// also in the sanitizer build.
inline constexpr std::size_t kMaxNestingDepth = 2000;

namespace detail {
// Defined here so that entering and leaving a level inline: the expression parsers do it
// at nearly every token.
inline constinit thread_local std::size_t nesting_depth = 0;
}  // namespace detail

/// Counts one level of nesting for as long as it lives. The depth is per thread: one source
/// is parsed by one thread at a time, and no parser struct has to carry it.
///
///     NestingGuard guard(ctx);
///     if (guard.exceeded()) return make_err(guard.error());
class NestingGuard {
 public:
  /// Enters one level; remembers the context for the error position.
  explicit NestingGuard(ParsingContext& ctx) : ctx_(ctx), exceeded_(++detail::nesting_depth > kMaxNestingDepth) {}
  ~NestingGuard() { --detail::nesting_depth; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

  /// True when this level lies beyond `kMaxNestingDepth`.
  bool exceeded() const { return exceeded_; }
  /// "Maximum nesting depth exceeded" (code `SyntaxError`) at the current token, or at the
  /// end of the source when the tokens have run out.
  Diagnostic error() const;

  /// The current thread's depth (for tests).
  static std::size_t depth();

 private:
  ParsingContext& ctx_;
  bool exceeded_;
};

/// "Maximum nesting depth exceeded" (code `SyntaxError`) at the current token, or at the end
/// of the source when the tokens have run out.
Diagnostic nesting_error(const ParsingContext& ctx);

/// Whether a diagnostic is the one `nesting_error` makes. A parser that would retry
/// another reading after a failure gives up instead: the retry could only hide the limit.
bool is_nesting_error(const Diagnostic& diagnostic);

}  // namespace zevrik

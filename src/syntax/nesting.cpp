/// @file nesting.cpp
/// @brief The error of the parsers' nesting bound.
#include "syntax/nesting.h"

#include <string>
#include <string_view>

namespace zevrik {

namespace {

// Builds the syntax error for input nested too deeply and recognises it again by code and text, so
// both directions must keep using this one constant.
constexpr std::string_view kMessage = "Maximum nesting depth exceeded";

}  // namespace

Diagnostic NestingGuard::error() const { return nesting_error(ctx_); }

Diagnostic nesting_error(const ParsingContext& ctx) {
  if (const Token* token = ctx.stream.peek()) {
    return diagnostic_at(ctx.stream.source(), *token, std::string(kMessage), ErrorCode::SyntaxError);
  }
  // With no token left to point at, the end-of-source error supplies the position and its message
  // is replaced.
  Diagnostic eof = ctx.stream.eof_error();
  eof.message = kMessage;
  return eof;
}

std::size_t NestingGuard::depth() { return detail::nesting_depth; }

bool is_nesting_error(const Diagnostic& diagnostic) {
  return diagnostic.code == ErrorCode::SyntaxError && diagnostic.message == kMessage;
}

}  // namespace zevrik

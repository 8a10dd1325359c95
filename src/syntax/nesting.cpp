/// @file nesting.cpp
/// @brief The per-thread nesting counter of the parsers.
#include "syntax/nesting.h"

#include <string>
#include <string_view>

namespace zevrik {

namespace {

thread_local std::size_t nesting_depth = 0;

constexpr std::string_view kMessage = "Maximum nesting depth exceeded";

}  // namespace

NestingGuard::NestingGuard(ParsingContext& ctx) : ctx_(ctx), exceeded_(++nesting_depth > kMaxNestingDepth) {}

NestingGuard::~NestingGuard() { --nesting_depth; }

Diagnostic NestingGuard::error() const { return nesting_error(ctx_); }

Diagnostic nesting_error(const ParsingContext& ctx) {
  if (const Token* token = ctx.stream.peek()) {
    return diagnostic_at(ctx.stream.source(), *token, std::string(kMessage), ErrorCode::SyntaxError);
  }
  Diagnostic eof = ctx.stream.eof_error();
  eof.message = kMessage;
  return eof;
}

std::size_t NestingGuard::depth() { return nesting_depth; }

bool is_nesting_error(const Diagnostic& diagnostic) {
  return diagnostic.code == ErrorCode::SyntaxError && diagnostic.message == kMessage;
}

}  // namespace zevrik

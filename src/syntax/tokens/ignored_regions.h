/// @file ignored_regions.h
/// @brief The comment pragmas that switch regions of a source off and on again.
#pragma once

#include <string_view>

#include "syntax/tokens/token.h"

namespace zevrik {

/// What a comment says to the region filter.
enum class Pragma : std::uint8_t { None, Off, On };

/// The pragma a comment holds: its text, with Unicode white space trimmed at both ends,
/// must read exactly "morvane off" or "morvane on".
Pragma comment_pragma(std::string_view comment_text);
inline Pragma comment_pragma(const Comment& comment) { return comment_pragma(comment.value); }

}  // namespace zevrik

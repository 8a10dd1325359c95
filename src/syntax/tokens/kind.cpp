/// @file kind.cpp
/// @brief Names and message texts of token kinds, and kind lists for syntax-error messages.
#include "syntax/tokens/kind.h"

#include <array>

namespace zevrik {
namespace {

// Both tables expand the same rows as the enum, so row i belongs to the kind whose value is i.
constexpr std::array<std::string_view, kKindCount> kNames = {
#define ZEVRIK_KIND_NAME(name, text) #name,
    ZEVRIK_TOKEN_KINDS(ZEVRIK_KIND_NAME)
#undef ZEVRIK_KIND_NAME
};

constexpr std::array<std::string_view, kKindCount> kTexts = {
#define ZEVRIK_KIND_TEXT(name, text) text,
    ZEVRIK_TOKEN_KINDS(ZEVRIK_KIND_TEXT)
#undef ZEVRIK_KIND_TEXT
};

}  // namespace

std::string_view kind_name(Kind kind) { return kNames[static_cast<std::size_t>(kind)]; }

std::string_view kind_str(Kind kind) { return kTexts[static_cast<std::size_t>(kind)]; }

std::string kinds_str(std::span<const Kind> kinds) {
  std::string out;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    out += '\'';
    out += kind_str(kinds[i]);
    out += '\'';
    // For three kinds, i = 0 adds a comma, i = 1 adds " or " and i = 2 adds nothing. Writing i + 2
    // avoids the unsigned wrap of size() - 2 for one kind.
    if (i + 2 == kinds.size()) {
      out += " or ";
    } else if (i + 1 < kinds.size()) {
      out += ", ";
    }
  }
  return out;
}

}  // namespace zevrik

/// @file symbol.h
/// @brief An interned name: its number in the symbol table and its text as first written.
#pragma once

#include <cstddef>
#include <string>

#include <fmt/format.h>

#include "data/hash.h"
#include "data/latin_1.h"

namespace zevrik {

/// An interned name. Symbols compare and hash by id alone: all written forms of one
/// ordinary identifier share an id, while `name` keeps the form of this occurrence. The
/// text belongs to the symbol table, which outlives every tree and token made with it, so
/// a symbol is two words that copy without touching a shared counter.
struct Symbol {
  std::size_t id = 0;
  const Latin1String* name = nullptr;

  friend bool operator==(const Symbol& a, const Symbol& b) { return a.id == b.id; }
  friend auto operator<=>(const Symbol& a, const Symbol& b) { return a.id <=> b.id; }

  /// The name as UTF-8 text (the display form).
  std::string to_string() const { return name ? name->to_utf8() : std::string(); }
  /// Debug form: "Symbol { id: 3, name: \"Foo\" }".
  std::string debug() const {
    return "Symbol { id: " + std::to_string(id) + ", name: " + (name ? name->debug() : "\"\"") + " }";
  }
};

/// Symbols hash as the 8 bytes of their id; the name is not fed.
inline void hash_append(FnvHasher& hasher, const Symbol& symbol) { hasher.write_u64(symbol.id); }

}  // namespace zevrik

/// Formats a Symbol as its name.
template <>
struct fmt::formatter<zevrik::Symbol> : fmt::formatter<std::string_view> {
  auto format(const zevrik::Symbol& s, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(s.to_string(), ctx);
  }
};

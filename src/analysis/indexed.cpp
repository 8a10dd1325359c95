/// @file indexed.cpp
/// @brief Indexed and sliced names.
#include "analysis/indexed.h"

#include <fmt/format.h>

#include "data/latin_1.h"
#include "named_entity/any_ent.h"

namespace zevrik {

Diagnostic dimension_mismatch(const SrcPos& pos, TypeEnt array, std::size_t indexes, std::size_t dimensions) {
  Diagnostic diagnostic(pos, "Number of indexes does not match array dimension", ErrorCode::DimensionMismatch);
  if (const std::optional<SrcPos>& decl = array->decl_pos) {
    diagnostic.add_related(*decl, capitalize(fmt::format("{} has {} {}, got {} {}", array.describe(), dimensions,
                                                         dimensions == 1 ? "dimension" : "dimensions", indexes,
                                                         indexes == 1 ? "index" : "indexes")));
  }
  return diagnostic;
}

}  // namespace zevrik

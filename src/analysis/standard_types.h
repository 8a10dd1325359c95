/// @file standard_types.h
/// @brief The ids of the thirteen types of the standard package that the analysis refers to.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "data/entity_id.h"

namespace zevrik {

/// The standard package's types by role, in this fixed order.
struct StandardTypes {
  EntityId boolean;
  /// Absent under VHDL-1993, whose standard package has no BOOLEAN_VECTOR.
  std::optional<EntityId> boolean_vector;
  EntityId bit;
  EntityId bit_vector;
  EntityId character;
  EntityId string;
  EntityId integer;
  EntityId natural;
  EntityId real;
  EntityId time;
  EntityId file_open_kind;
  EntityId file_open_status;
  EntityId severity_level;
};

/// The names the standard package declares them by, as written there (upper case), in the
/// order of the fields.
inline constexpr std::array<std::string_view, 13> kStandardTypeNames = {
    "BOOLEAN", "BOOLEAN_VECTOR", "BIT",  "BIT_VECTOR",     "CHARACTER",        "STRING",         "INTEGER",
    "NATURAL", "REAL",           "TIME", "FILE_OPEN_KIND", "FILE_OPEN_STATUS", "SEVERITY_LEVEL",
};

/// The position of BOOLEAN_VECTOR among the names: the one type an edition may lack.
inline constexpr std::size_t kBooleanVectorIndex = 1;

/// The types in field order, from an array of ids in that order; only BOOLEAN_VECTOR may be
/// absent.
inline StandardTypes standard_types_from(const std::array<std::optional<EntityId>, 13>& ids) {
  return StandardTypes{*ids[0], ids[1],  *ids[2],  *ids[3],  *ids[4], *ids[5], *ids[6],
                       *ids[7], *ids[8], *ids[9], *ids[10], *ids[11], *ids[12]};
}

}  // namespace zevrik

/// @file indexed.h
/// @brief Indexed and sliced names.
#pragma once

#include <cstddef>

#include "data/diagnostic.h"
#include "named_entity/views.h"

namespace zevrik {

/// "Number of indexes does not match array dimension", with a note at the array type that
/// says how many dimensions it has and how many indexes were written.
Diagnostic dimension_mismatch(const SrcPos& pos, TypeEnt array, std::size_t indexes, std::size_t dimensions);

}  // namespace zevrik

/// @file lint_support.cpp
/// @brief Entity lookup through the root's arenas and the library filter of the lints.
#include "lint/lint_support.h"

#include "named_entity/arena.h"

namespace zevrik {

const AnyEnt* find_entity(const DesignRoot& root, EntityId id) { return find_entity(root.arenas, id); }

const AnyEnt* find_entity(const LinkedArenas& arenas, EntityId id) {
  const ArenaStorage* storage = arenas.find(id.arena());
  if (storage == nullptr || id.local().value >= storage->count()) return nullptr;
  return &storage->get(id.local());
}

const AnyEnt* EntityFinder::find(EntityId id) {
  if (!has_last_ || id.arena() != last_id_) {
    last_ = arenas_.find(id.arena());
    last_id_ = id.arena();
    has_last_ = true;
  }
  if (last_ == nullptr || id.local().value >= last_->count()) return nullptr;
  return &last_->get(id.local());
}

bool reports_library(const LibraryConfigs& libraries, const Symbol& library_name) {
  auto found = libraries.find(library_name.to_string());
  return found != libraries.end() && !found->second.is_third_party;
}

}  // namespace zevrik

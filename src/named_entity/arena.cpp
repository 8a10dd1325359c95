/// @file arena.cpp
/// @brief Chunked entity storage, allocation, in-place changes and linked arenas.
#include "named_entity/arena.h"

#include <fmt/format.h>

#include <bit>
#include <cstdio>
#include <string>

#include "data/internal_error.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

LocalId checked_local_id(std::uint64_t n) {
  if (n > 0xFFFF'FFFFULL) internal_error("Entity index overflow");
  return LocalId{static_cast<std::uint32_t>(n)};
}

// ---------------------------------------------------------------------------------------
// ArenaStorage

std::pair<std::size_t, std::size_t> ArenaStorage::slot_of(std::uint64_t local) {
  // One leading-zero count: chunk k covers local ids 2^k - 1 .. 2^(k+1) - 2.
  std::size_t chunk = static_cast<std::size_t>(std::bit_width(local + 1) - 1);
  std::size_t offset = static_cast<std::size_t>(local + 1 - (std::uint64_t{1} << chunk));
  return {chunk, offset};
}

void ArenaStorage::check_present(LocalId local) const {
  if (local.value < count_) return;
  std::string report =
      fmt::format("Could not find {} within arena {}\nFound these entities:\n", debug_string(local), debug_string(id_));
  for (std::uint64_t i = 0; i < count_; ++i) {
    auto [chunk, offset] = slot_of(i);
    const AnyEnt& ent = chunks_[chunk][offset];
    report += fmt::format("{} {} {}\n", debug_string(ent.id.arena()), debug_string(ent.id.local()), ent.describe());
  }
  std::fwrite(report.data(), 1, report.size(), stderr);
  internal_error("Panic on missing id in arena");
}

const AnyEnt& ArenaStorage::get(LocalId local) const {
  check_present(local);
  auto [chunk, offset] = slot_of(local.value);
  return chunks_[chunk][offset];
}

AnyEnt& ArenaStorage::get_mut(LocalId local) {
  check_present(local);
  auto [chunk, offset] = slot_of(local.value);
  return chunks_[chunk][offset];
}

AnyEnt& ArenaStorage::push(AnyEnt ent) {
  check(ent.id == EntityId::create(id_, checked_local_id(count_)), "Entity pushed out of order");
  auto [chunk, offset] = slot_of(count_);
  std::vector<AnyEnt>& slots = chunks_[chunk];
  if (slots.capacity() == 0) slots.reserve(std::size_t{1} << chunk);
  check(slots.size() == offset, "Arena chunk out of step with its count");
  // Never beyond the reserved capacity, so the vector never reallocates.
  slots.push_back(std::move(ent));
  ++count_;
  return slots.back();
}

// ---------------------------------------------------------------------------------------
// LinkedArenas

namespace {

/// Sets a reentrancy flag for one scope; finding it set already is an internal error.
class InUse {
 public:
  InUse(bool& flag, const char* what) : flag_(flag) {
    if (flag_) internal_error(what);
    flag_ = true;
  }
  ~InUse() { flag_ = false; }
  InUse(const InUse&) = delete;
  InUse& operator=(const InUse&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void LinkedArenas::link(const LinkedArenas& other) {
  InUse guard(in_use_, "Linked arenas mutated while in use");
  for (const auto& [id, storage] : other.arenas_) arenas_.try_emplace(id, storage);
}

void LinkedArenas::insert(std::shared_ptr<const ArenaStorage> storage) {
  InUse guard(in_use_, "Linked arenas mutated while in use");
  ArenaId id = storage->id();
  arenas_.insert_or_assign(id, std::move(storage));
}

const ArenaStorage* LinkedArenas::find(ArenaId id) const {
  auto it = arenas_.find(id);
  return it == arenas_.end() ? nullptr : it->second.get();
}

const AnyEnt& LinkedArenas::get(EntityId id) const {
  const ArenaStorage* storage = find(id.arena());
  if (!storage) internal_error("no entry found for key");
  return storage->get(id.local());
}

// ---------------------------------------------------------------------------------------
// Arena

class Arena::MutationGuard {
 public:
  explicit MutationGuard(Arena& arena) : guard_(arena.storage_in_use_, "Entity arena mutated while in use") {}

 private:
  InUse guard_;
};

SrcPos Arena::position_of(const TokenAccess& tokens, TokenId token) { return tokens.get_pos(token); }

const AnyEnt& Arena::alloc(Designator designator, const AnyEnt* parent, Relation related, AnyEntKind kind,
                           std::optional<SrcPos> decl_pos, TokenSpan src_span, std::optional<Source> source) {
  MutationGuard guard(*this);
  EntityId id = EntityId::create(storage_.id(), checked_local_id(storage_.count()));
  AnyEnt& ent = storage_.push(AnyEnt(id, parent, related, std::move(designator), std::move(kind), std::move(decl_pos),
                                     src_span, std::move(source)));
  storage_.get(id.local());
  return ent;
}

AnyEnt& Arena::own_entity(EntityId id) {
  if (id.arena() != storage_.id()) {
    internal_error(fmt::format("assertion failed: left == right: {} != {}", debug_string(id.arena()),
                               debug_string(storage_.id())));
  }
  return storage_.get_mut(id.local());
}

const AnyEnt& Arena::update(EntityId id, Designator designator, const AnyEnt* parent, Relation related, AnyEntKind kind,
                            std::optional<SrcPos> decl_pos, TokenSpan src_span, std::optional<Source> source) {
  MutationGuard guard(*this);
  AnyEnt& ent = own_entity(id);
  ent = AnyEnt(id, parent, related, std::move(designator), std::move(kind), std::move(decl_pos), src_span,
               std::move(source));
  return ent;
}

void Arena::add_implicit(EntityId id, const AnyEnt& implicit) {
  MutationGuard guard(*this);
  own_entity(id).implicits.push_back(&implicit);
}

std::optional<Diagnostic> Arena::add_attr(EntityId id, AttributeEnt attribute, SrcPos value_pos) {
  MutationGuard guard(*this);
  return own_entity(id).add_attribute(attribute, std::move(value_pos));
}

const AnyEnt& Arena::get(EntityId id) const {
  if (id.arena() == storage_.id()) return storage_.get(id.local());
  return links_.get(id);
}

TypeEnt Arena::get_type(EntityId id) const { return TypeEnt::create(get(id)); }

LinkedArenas Arena::finish() && {
  // Moving the chunk vectors keeps their buffers, so every entity stays where it is.
  links_.insert(std::make_shared<const ArenaStorage>(std::move(storage_)));
  return std::move(links_);
}

}  // namespace zevrik

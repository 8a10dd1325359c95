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
  static_assert(std::has_single_bit(kChunkEntities));
  constexpr std::size_t kDoubling = std::bit_width(kChunkEntities) - 1;
  constexpr std::uint64_t kInDoubling = kChunkEntities - 1;
  if (local < kInDoubling) {
    // One leading-zero count: chunk k covers local ids 2^k - 1 .. 2^(k+1) - 2.
    std::size_t chunk = static_cast<std::size_t>(std::bit_width(local + 1) - 1);
    std::size_t offset = static_cast<std::size_t>(local + 1 - (std::uint64_t{1} << chunk));
    return {chunk, offset};
  }
  const std::uint64_t rest = local - kInDoubling;
  return {kDoubling + static_cast<std::size_t>(rest / kChunkEntities), static_cast<std::size_t>(rest % kChunkEntities)};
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

std::vector<AnyEnt>& ArenaStorage::next_slot(EntityId id) {
  check(id == EntityId::create(id_, checked_local_id(count_)), "Entity pushed out of order");
  auto [chunk, offset] = slot_of(count_);
  // Ids grow one at a time, so a new chunk is always the next one.
  if (chunk == chunks_.size()) {
    chunks_.emplace_back();
    constexpr std::size_t kDoubling = std::bit_width(kChunkEntities) - 1;
    chunks_.back().reserve(chunk < kDoubling ? std::size_t{1} << chunk : kChunkEntities);
  }
  std::vector<AnyEnt>& slots = chunks_[chunk];
  check(slots.size() == offset, "Arena chunk out of step with its count");
  return slots;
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

// A treap keyed by arena id whose nodes never change. The priority of a node is a fixed
// mix of its id, so a set of ids has one shape whatever order it was built in: maps built
// from one another share their unchanged subtrees, and a union stops where both sides hold
// the same subtree. Linking a unit's few arenas with the many of what it uses copies a few
// paths, not every entry.
// The count sits beside the 32-bit id, in what would be padding: a run keeps tens of
// thousands of nodes.
struct LinkedArenaNode {
  ArenaId id;
  std::uint32_t size = 1;
  std::uint64_t priority = 0;
  std::shared_ptr<const ArenaStorage> storage;
  std::shared_ptr<const LinkedArenaNode> left;
  std::shared_ptr<const LinkedArenaNode> right;
};

namespace {

using NodePtr = std::shared_ptr<const LinkedArenaNode>;

// The finaliser of splitmix64: a bijection, so two ids never tie.
std::uint64_t priority_of(ArenaId id) {
  std::uint64_t x = id.value + 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

std::size_t size_of(const NodePtr& node) { return node ? node->size : 0; }

NodePtr make_node(ArenaId id, std::uint64_t priority, std::shared_ptr<const ArenaStorage> storage, NodePtr left,
                  NodePtr right) {
  auto node = std::make_shared<LinkedArenaNode>();
  node->id = id;
  node->priority = priority;
  node->storage = std::move(storage);
  // Arena ids are 32 bits, so no map holds more entries than this counts.
  node->size = static_cast<std::uint32_t>(1 + size_of(left) + size_of(right));
  node->left = std::move(left);
  node->right = std::move(right);
  return node;
}

NodePtr with_children(const LinkedArenaNode& node, NodePtr left, NodePtr right) {
  return make_node(node.id, node.priority, node.storage, std::move(left), std::move(right));
}

struct Split {
  NodePtr less;
  NodePtr equal;
  NodePtr greater;
};

// Recursion depth is the treap's depth, logarithmic in its size.
Split split(const NodePtr& tree, ArenaId id) {
  if (!tree) return {};
  if (id < tree->id) {
    Split below = split(tree->left, id);
    return {std::move(below.less), std::move(below.equal), with_children(*tree, std::move(below.greater), tree->right)};
  }
  if (tree->id < id) {
    Split below = split(tree->right, id);
    return {with_children(*tree, tree->left, std::move(below.less)), std::move(below.equal), std::move(below.greater)};
  }
  return {tree->left, tree, tree->right};
}

// Every entry of both; where both hold an id, the entry of `kept` stays.
NodePtr unite(const NodePtr& kept, const NodePtr& added) {
  if (!kept) return added;
  if (!added || kept == added) return kept;
  if (kept->id == added->id) {
    // Returning whichever side already holds the result keeps the union sharing its nodes
    // with both, so the next union with either stops early again.
    NodePtr left = unite(kept->left, added->left);
    NodePtr right = unite(kept->right, added->right);
    if (left == kept->left && right == kept->right) return kept;
    if (kept->storage == added->storage && left == added->left && right == added->right) return added;
    return with_children(*kept, std::move(left), std::move(right));
  }
  if (kept->priority > added->priority) {
    Split parts = split(added, kept->id);
    NodePtr left = unite(kept->left, parts.less);
    NodePtr right = unite(kept->right, parts.greater);
    if (left == kept->left && right == kept->right) return kept;
    return with_children(*kept, std::move(left), std::move(right));
  }
  Split parts = split(kept, added->id);
  NodePtr left = unite(parts.less, added->left);
  NodePtr right = unite(parts.greater, added->right);
  std::shared_ptr<const ArenaStorage> storage = parts.equal ? parts.equal->storage : added->storage;
  if (storage == added->storage && left == added->left && right == added->right) return added;
  return make_node(added->id, added->priority, std::move(storage), std::move(left), std::move(right));
}

}  // namespace

namespace {

// Whether every id of the small tree is in the large one: then a union changes nothing.
bool all_present(const LinkedArenaNode* small, const LinkedArenas& large) {
  if (small == nullptr) return true;
  return large.find(small->id) != nullptr && all_present(small->left.get(), large) &&
         all_present(small->right.get(), large);
}

}  // namespace

void LinkedArenas::link(const LinkedArenas& other) {
  InUse guard(in_use_, "Linked arenas mutated while in use");
  // Most links bring a library's or the standard package's arenas, linked already: found
  // without building the paths a union would.
  constexpr std::size_t kFewArenas = 4;
  if (size_of(other.root_) <= kFewArenas && all_present(other.root_.get(), *this)) return;
  if (other.finished_ != nullptr && find(other.finished_->id()) == other.finished_) return;
  NodePtr united = unite(root_, other.root_);
  if (united != root_) finished_ = nullptr;
  root_ = std::move(united);
}

void LinkedArenas::insert(std::shared_ptr<const ArenaStorage> storage) {
  InUse guard(in_use_, "Linked arenas mutated while in use");
  const ArenaId id = storage->id();
  root_ = unite(make_node(id, priority_of(id), std::move(storage), nullptr, nullptr), root_);
  finished_ = nullptr;
}

void LinkedArenas::insert_finished(std::shared_ptr<const ArenaStorage> storage) {
  const ArenaStorage* finished = storage.get();
  insert(std::move(storage));
  finished_ = finished;
}

const ArenaStorage* LinkedArenas::find(ArenaId id) const {
  const LinkedArenaNode* node = root_.get();
  while (node != nullptr) {
    if (id < node->id) {
      node = node->left.get();
    } else if (node->id < id) {
      node = node->right.get();
    } else {
      return node->storage.get();
    }
  }
  return nullptr;
}

std::size_t LinkedArenas::size() const { return size_of(root_); }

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
  AnyEnt& ent = storage_.emplace(id, parent, related, std::move(designator), std::move(kind), std::move(decl_pos),
                                 src_span, std::move(source));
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
  links_.insert_finished(std::make_shared<const ArenaStorage>(std::move(storage_)));
  return std::move(links_);
}

}  // namespace zevrik

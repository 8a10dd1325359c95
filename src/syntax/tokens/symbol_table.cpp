/// @file symbol_table.cpp
/// @brief Interning of names under a reader-writer lock, and the per-edition reserved words.
#include "syntax/tokens/symbol_table.h"

#include <array>
#include <cstring>
#include <utility>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "data/internal_error.h"

namespace zevrik {
namespace {

using K = Kind;

// Interning order fixes the ids, so these lists must keep their order (alphabetical but for
// "xor" before "xnor" and a few later additions).
constexpr std::array kReserved1993 = {
    K::Abs,       K::Access,     K::After,     K::Alias,     K::All,       K::And,
    K::Architecture, K::Array,   K::Assert,    K::Attribute, K::Begin,     K::Block,
    K::Body,      K::Buffer,     K::Bus,       K::Case,      K::Component, K::Configuration,
    K::Constant,  K::Disconnect, K::Downto,    K::Else,      K::Elsif,     K::End,
    K::Entity,    K::Exit,       K::File,      K::For,       K::Function,  K::Generate,
    K::Generic,   K::Group,      K::Guarded,   K::If,        K::Impure,    K::In,
    K::Inertial,  K::InOut,      K::Is,        K::Label,     K::Library,   K::Linkage,
    K::Literal,   K::Loop,       K::Map,       K::Mod,       K::Nand,      K::New,
    K::Next,      K::Nor,        K::Not,       K::Null,      K::Of,        K::On,
    K::Open,      K::Or,         K::Others,    K::Out,       K::Package,   K::Port,
    K::Postponed, K::Procedure,  K::Process,   K::Pure,      K::Range,     K::Record,
    K::Register,  K::Reject,     K::Rem,       K::Report,    K::Return,    K::ROL,
    K::ROR,       K::Select,     K::Severity,  K::Signal,    K::Shared,    K::SLA,
    K::SLL,       K::SRA,        K::SRL,       K::Subtype,   K::Then,      K::To,
    K::Transport, K::Type,       K::Unaffected, K::Units,    K::Until,     K::Use,
    K::Variable,  K::Wait,       K::When,      K::While,     K::With,      K::Xor,
    K::Xnor,
};
// A word's position is its id, so the count catches an entry dropped or added by accident. It
// doesn't catch two entries that have changed places.
static_assert(kReserved1993.size() == 97);

// Ids belong to one edition: Attribute is at position 9 in the 1993 list, 11 here and 10 in the
// 2019 list. A symbol from a table of one edition therefore means nothing in a table of another.
constexpr std::array kReserved2008 = {
    K::Abs,        K::Access,     K::After,       K::Alias,      K::All,
    K::And,        K::Architecture, K::Array,     K::Assert,     K::Assume,
    K::AssumeGuarantee, K::Attribute, K::Begin,   K::Block,      K::Body,
    K::Buffer,     K::Bus,        K::Case,        K::Component,  K::Configuration,
    K::Constant,   K::Context,    K::Cover,       K::Default,    K::Disconnect,
    K::Downto,     K::Else,       K::Elsif,       K::End,        K::Entity,
    K::Exit,       K::Fairness,   K::File,        K::For,        K::Force,
    K::Function,   K::Generate,   K::Generic,     K::Group,      K::Guarded,
    K::If,         K::Impure,     K::In,          K::Inertial,   K::InOut,
    K::Is,         K::Label,      K::Library,     K::Linkage,    K::Literal,
    K::Loop,       K::Map,        K::Mod,         K::Nand,       K::New,
    K::Next,       K::Nor,        K::Not,         K::Null,       K::Of,
    K::On,         K::Open,       K::Or,          K::Others,     K::Out,
    K::Package,    K::Parameter,  K::Port,        K::Postponed,  K::Procedure,
    K::Process,    K::Property,   K::Protected,   K::Pure,       K::Range,
    K::Record,     K::Register,   K::Reject,      K::Release,    K::Rem,
    K::Report,     K::Restrict,   K::RestrictGuarantee, K::Return, K::ROL,
    K::ROR,        K::Select,     K::Sequence,    K::Severity,   K::Signal,
    K::Shared,     K::SLA,        K::SLL,         K::SRA,        K::SRL,
    K::Strong,     K::Subtype,    K::Then,        K::To,         K::Transport,
    K::Type,       K::Unaffected, K::Units,       K::Until,      K::Use,
    K::Variable,   K::Vmode,      K::Vprop,       K::Vunit,      K::Wait,
    K::When,       K::While,      K::With,        K::Xor,        K::Xnor,
};
static_assert(kReserved2008.size() == 115);

// Against the 2008 list this one lacks AssumeGuarantee and RestrictGuarantee and gains Private,
// View and Vpkg: 115 - 2 + 3 = 116.
constexpr std::array kReserved2019 = {
    K::Abs,        K::Access,     K::After,       K::Alias,      K::All,
    K::And,        K::Architecture, K::Array,     K::Assert,     K::Assume,
    K::Attribute,  K::Begin,      K::Block,       K::Body,       K::Buffer,
    K::Bus,        K::Case,       K::Component,   K::Configuration, K::Constant,
    K::Context,    K::Cover,      K::Default,     K::Disconnect, K::Downto,
    K::Else,       K::Elsif,      K::End,         K::Entity,     K::Exit,
    K::Fairness,   K::File,       K::For,         K::Force,      K::Function,
    K::Generate,   K::Generic,    K::Group,       K::Guarded,    K::If,
    K::Impure,     K::In,         K::Inertial,    K::InOut,      K::Is,
    K::Label,      K::Library,    K::Linkage,     K::Literal,    K::Loop,
    K::Map,        K::Mod,        K::Nand,        K::New,        K::Next,
    K::Nor,        K::Not,        K::Null,        K::Of,         K::On,
    K::Open,       K::Or,         K::Others,      K::Out,        K::Package,
    K::Parameter,  K::Port,       K::Postponed,   K::Procedure,  K::Process,
    K::Property,   K::Protected,  K::Private,     K::Pure,       K::Range,
    K::Record,     K::Register,   K::Reject,      K::Release,    K::Rem,
    K::Report,     K::Restrict,   K::Return,      K::ROL,        K::ROR,
    K::Select,     K::Sequence,   K::Severity,    K::Signal,     K::Shared,
    K::SLA,        K::SLL,        K::SRA,         K::SRL,        K::Strong,
    K::Subtype,    K::Then,       K::To,          K::Transport,  K::Type,
    K::Unaffected, K::Units,      K::Until,       K::Use,        K::Variable,
    K::View,       K::Vpkg,       K::Vmode,       K::Vprop,      K::Vunit,
    K::Wait,       K::When,       K::While,       K::With,       K::Xor,
    K::Xnor,
};
static_assert(kReserved2019.size() == 116);


}  // namespace

// The spans view constant arrays with static storage, so callers may keep them without owning
// anything.
std::span<const Kind> reserved_words(VhdlStandard standard) {
  switch (standard) {
    case VhdlStandard::VHDL1993: return kReserved1993;
    case VhdlStandard::VHDL2008: return kReserved2008;
    case VhdlStandard::VHDL2019: return kReserved2019;
  }
  internal_error("unknown VHDL standard");
}

// The reserved words must go in first, while the key counter is at zero: `is_reserved` and
// `keyword_kind` compare a symbol's id with the list length and index the list by it.
SymbolTable::SymbolTable(VhdlStandard standard) : standard_(standard) {
  const std::span<const Kind> words = reserved_words(standard);
  keywords_.reserve(words.size());
  for (Kind kind : words) {
    const Symbol symbol = insert(kind_str(kind));
    // `keywords_.size()` is still the position of the current word here. A word listed twice would
    // come back with its earlier id, and one with a capital letter would take two ids and put the
    // next word one too high; both end up in this check.
    if (symbol.id != keywords_.size()) {
      internal_error(fmt::format("assertion `left == right` failed: reserved word id {} at list position {}",
                                 symbol.id, keywords_.size()));
    }
    keywords_.push_back(kind);
  }
  // Runs after the reserved words so that new attribute names get ids above theirs. A name that is
  // already interned keeps its existing id, and a later designator for the same symbol replaces
  // the earlier one.
  for (const auto& [text, designator] : predefined_attributes(standard)) {
    attributes_.insert_or_assign(insert_utf8(text), designator);
  }
}

std::shared_ptr<SymbolTable> SymbolTable::create(VhdlStandard standard) {
  return std::make_shared<SymbolTable>(standard);
}

namespace {

// Lower-cases the bytes of one word by the Latin-1 rule: all at once when they are ASCII.
std::uint64_t folded_word(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  // The sums below need each byte to be at most 0x7F, so a word with one high bit set anywhere
  // takes the byte-wise path instead.
  if ((word & kHigh) == 0) {
    // The high bit of each byte tells: at least 'A' and not above 'Z' (no byte carries into
    // the next, as none is above 0x7F).
    const std::uint64_t upper = (word + 0x3F3F3F3F3F3F3F3Full) & ~(word + 0x2525252525252525ull) & kHigh;
    // Moves each marker from 0x80 down to 0x20, the ASCII case bit. 'A' (0x41) gives 0x80 in the
    // first sum and 0x66 in the second, so it is marked and becomes 0x61, 'a'. '[' (0x5B) gives
    // 0x80 in the second sum and stays as it is.
    return word | (upper >> 2);
  }
  std::uint64_t folded = 0;
  for (int i = 0; i < 8; ++i) {
    folded |= std::uint64_t{latin1_lowercase(static_cast<std::uint8_t>(word >> (8 * i)))} << (8 * i);
  }
  return folded;
}

}  // namespace

std::size_t SymbolTable::folded_hash(std::string_view name) {
  // Extended identifiers are folded too: they only share a hash with their other cases,
  // and equality of the exact text still tells them apart. Eight bytes at a time, the tail
  // zero-padded (the length is mixed in first).
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  // The added one keeps the start value of an empty name from being zero. Mixing in the length
  // tells a short name from the same name followed by zero bytes, which the padding would
  // otherwise make alike.
  std::uint64_t h = (name.size() + 1) * kMultiplier;
  for (std::size_t i = 0; i < name.size(); i += 8) {
    std::uint64_t word = 0;
    if (name.size() - i >= 8) {
      std::memcpy(&word, name.data() + i, 8);
    } else {
      // Runs from the last byte to the first, so that `name[i]` ends in the lowest byte: a tail of
      // "ab" becomes 0x6261.
      for (std::size_t j = name.size(); j-- > i;) word = (word << 8) | static_cast<std::uint8_t>(name[j]);
    }
    h = (h ^ folded_word(word)) * kMultiplier;
    // A multiplication carries differences only towards the higher bits; the shift brings them
    // back down before the next word is mixed in.
    h ^= h >> 29;
  }
  // The lowest bits choose the shard and the ones above them the slot, so the upper half is folded
  // into them.
  return static_cast<std::size_t>(h ^ (h >> 32));
}

const Symbol* SymbolTable::find_in(const Shard& shard, HashedName name) {
  // A shard that has stored nothing has no slots at all, and the mask below would wrap round to a
  // huge number.
  if (shard.count == 0) return nullptr;
  // The slot count is 32 doubled any number of times, so the mask does the work of a remainder.
  const std::size_t mask = shard.slots.size() - 1;
  for (std::size_t i = (name.hash / kShards) & mask;; i = (i + 1) & mask) {
    const Slot& slot = shard.slots[i];
    // A free slot ends the search: names are not removed, so a stored name has no gap between its
    // first slot and its own. The index is at most half full, so the loop does meet a free slot.
    if (slot.record == nullptr) return nullptr;
    // Comparing hashes first spares most text comparisons. The text must still match exactly,
    // since "Foo" and "foo" have the same hash but separate records.
    if (slot.hash == name.hash && slot.record->name->bytes() == name.text) return slot.record;
  }
}

// The pointer may be used after the lock is released, because a record stays at its address and
// isn't changed once stored.
const Symbol* SymbolTable::find(std::string_view name) const {
  const HashedName key{name, folded_hash(name)};
  const Shard& shard = shard_of(key.hash);
  std::shared_lock lock(shard.mutex);
  return find_in(shard, key);
}

std::optional<Symbol> SymbolTable::lookup(std::string_view name) const {
  if (const Symbol* found = find(name)) return *found;
  return std::nullopt;
}

void SymbolTable::place(std::vector<Slot>& slots, Slot slot) {
  // The low bits of a hash chose the shard, so the slot is picked by the bits above them.
  const std::size_t mask = slots.size() - 1;
  // Must start and step exactly as `find_in` does, or stored names could not be found again.
  // Duplicates aren't looked for here; callers have already checked that the text is new.
  std::size_t i = (slot.hash / kShards) & mask;
  while (slots[i].record != nullptr) i = (i + 1) & mask;
  slots[i] = slot;
}

const Symbol* SymbolTable::store(Shard& shard, std::size_t id, HashedName text) {
  // The text is copied into the shard first, so the caller's bytes may be temporary, and the
  // record then points at the copy.
  const Latin1String& stored = shard.texts.emplace_back(text.text);
  const Symbol* record = &shard.records.emplace_back(Symbol{id, &stored});
  // Keeps the index at most half full with the new name counted: 32 slots take 16 names, and the
  // 17th doubles them to 64. The old slots are filed again by their saved hashes, without reading
  // the texts.
  if ((shard.count + 1) * 2 > shard.slots.size()) {
    const std::size_t size = shard.slots.empty() ? 32 : shard.slots.size() * 2;
    std::vector<Slot> old = std::exchange(shard.slots, std::vector<Slot>(size));
    for (const Slot& slot : old) {
      if (slot.record != nullptr) place(shard.slots, slot);
    }
  }
  place(shard.slots, Slot{text.hash, record});
  ++shard.count;
  return record;
}

const Symbol* SymbolTable::insert_in(Shard& shard, HashedName name, bool is_extended) {
  std::unique_lock lock(shard.mutex);
  // Another thread may have stored the name between the caller's look-up and this lock; a second
  // record for the same text would break the rule of one id per text.
  if (const Symbol* found = find_in(shard, name)) return found;
  // A new name's id is the number of keys stored before it, as if one map held them all.
  if (is_extended) return store(shard, keys_.fetch_add(1, std::memory_order_relaxed), name);

  std::string lower(name.text);
  latin1_make_lowercase(lower.data(), lower.size());
  // The lower-case form has the same folded hash.
  const HashedName lower_key{lower, name.hash};
  // Any ordinary form is stored together with its lower-case form, so this one look-up finds the
  // id whichever way the name was first written.
  if (const Symbol* known = find_in(shard, lower_key)) {
    // A new way of writing a known identifier: same id, its own text.
    keys_.fetch_add(1, std::memory_order_relaxed);
    // The counter has still moved on although the id is reused, so ids can have gaps.
    return store(shard, known->id, name);
  }
  // With the counter at 200, a new "Foo" stores "foo" and "Foo", both with id 200, and leaves 202.
  // "FOO" later reuses 200 and leaves 203, the id of the next new name. Relaxed order is enough
  // because the counter only has to hand out distinct numbers; the shard's lock publishes the
  // records.
  const std::size_t id = keys_.fetch_add(lower != name.text ? 2 : 1, std::memory_order_relaxed);
  if (lower != name.text) store(shard, id, lower_key);
  return store(shard, id, name);
}

const Symbol* SymbolTable::insert_record(std::string_view name, bool is_extended) {
  const HashedName key{name, folded_hash(name)};
  return insert_in(shard_of(key.hash), key, is_extended);
}

const Symbol* SymbolTable::intern_record(std::string_view name, bool is_extended) {
  const HashedName key{name, folded_hash(name)};
  Shard& shard = shard_of(key.hash);
  {
    // The inner block gives up the shared lock before `insert_in` asks for the exclusive one; a
    // shared mutex cannot be upgraded, and the thread would wait for itself.
    std::shared_lock lock(shard.mutex);
    if (const Symbol* found = find_in(shard, key)) return found;
  }
  return insert_in(shard, key, is_extended);
}

Symbol SymbolTable::insert(std::string_view name) {
  // On a miss the text is hashed a second time in `insert_record`; `intern_record` avoids that.
  if (const Symbol* found = find(name)) return *found;
  return insert_new(name, false);
}

Symbol SymbolTable::insert_extended(std::string_view name) {
  if (const Symbol* found = find(name)) return *found;
  return insert_new(name, true);
}

Symbol SymbolTable::insert_utf8(std::string_view utf8) {
  auto latin1 = Latin1String::from_utf8(utf8);
  if (!latin1) internal_error(fmt::format("called `Result::unwrap()` on an `Err` value: {}", latin1.error().debug()));
  return insert(latin1.value());
}

const AttributeDesignator* SymbolTable::predefined_attribute(const Symbol& symbol) const {
  const auto it = attributes_.find(symbol);
  return it == attributes_.end() ? nullptr : &it->second;
}

// Shards are locked one after another, so while other threads insert, the sum need not match the
// table at any single moment.
std::size_t SymbolTable::key_count() const {
  std::size_t count = 0;
  for (const Shard& shard : shards_) {
    std::shared_lock lock(shard.mutex);
    count += shard.count;
  }
  return count;
}

SymbolCache::SymbolCache(std::shared_ptr<SymbolTable> table)
    : table_(std::move(table)), entries_(1024), mask_(entries_.size() - 1) {}

std::shared_ptr<SymbolCache> SymbolCache::shared_for_this_thread(const std::shared_ptr<SymbolTable>& table) {
  // Sources are parsed one at a time per worker thread, so one cache serves a thread's files.
  thread_local std::shared_ptr<SymbolCache> cache;
  // The cache shares ownership of its table, so a new table cannot reuse the old one's address and
  // be mistaken for it.
  if (!cache || cache->table_ != table) cache = std::make_shared<SymbolCache>(table);
  return cache;
}

SymbolCache& SymbolCache::for_this_thread(const std::shared_ptr<SymbolTable>& table) {
  return *shared_for_this_thread(table);
}

std::uint64_t SymbolCache::hash_rest(std::uint64_t h, const char* data, std::size_t size) {
  const char* const end = data + size;
  // The first sixteen bytes are already in the hash through the head. A name of 21 bytes makes one
  // pass here, with 5 bytes left.
  for (const char* q = data + 16; q < end; q += 8) {
    const auto left = static_cast<std::size_t>(end - q);
    std::uint64_t word = 0;
    if (left >= 8) {
      std::memcpy(&word, q, 8);
    } else {
      // Passing `end` as the readable limit keeps the load within the name. The result depends on
      // the name's bytes alone, so `grow` gets the same hash from the stored text.
      word = tail_word(q, left, end);
    }
    h = mix(h, word);
  }
  return h;
}

const SymbolCache::Entry& SymbolCache::insert(std::string_view name, std::uint64_t hash, Head head,
                                              bool is_extended) {
  // The cache has missed: one exclusive lock finds the name or interns it, where a shared
  // look-up first would take a lock more for every name no other thread has interned yet.
  const Symbol* symbol = table_->insert_record(name, is_extended);
  // Growing comes before the slot is chosen because it changes `mask_`. With 1024 entries it
  // happens at the 513th name. It also moves the entries, so references returned earlier don't
  // survive it.
  if (2 * (used_ + 1) > entries_.size()) grow();
  std::size_t i = hash & mask_;
  while (entries_[i].key != nullptr) i = (i + 1) & mask_;
  // The kind goes by id, so "BEGIN", which shares the id of "begin", is found to be the same
  // reserved word.
  const std::optional<Kind> keyword = table_->keyword_kind(*symbol);
  // The table returns the symbol stored under exactly this text, so its name can be the key.
  entries_[i] = Entry{head, symbol->name->data(), symbol, static_cast<std::uint32_t>(name.size()),
                      keyword.value_or(Kind::Identifier), keyword.has_value()};
  ++used_;
  return entries_[i];
}

void SymbolCache::grow() {
  std::vector<Entry> old = std::exchange(entries_, std::vector<Entry>(entries_.size() * 2));
  mask_ = entries_.size() - 1;
  for (const Entry& entry : old) {
    if (entry.key == nullptr) continue;
    // Entries don't keep their hash, so it is worked out again; for names of up to sixteen bytes
    // the size and head are enough, and longer ones are read through `key`.
    std::size_t i = hash_of(entry.key, entry.size, entry.head) & mask_;
    while (entries_[i].key != nullptr) i = (i + 1) & mask_;
    entries_[i] = entry;
  }
}

}  // namespace zevrik

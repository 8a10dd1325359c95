/// @file symbol_table.h
/// @brief The project's table of interned names: reserved words first, then predefined
/// attribute names, then every identifier met, shared by all threads.
#pragma once

#include <cstddef>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/latin_1.h"
#include "data/symbol.h"
#include "data/vhdl_standard.h"
#include "syntax/tokens/attribute_designator.h"
#include "syntax/tokens/kind.h"

namespace zevrik {

/// Interns names for one language edition. Lookups share a reader-writer lock and inserts
/// take it exclusively, so every thread gets the same id for the same text. The reserved
/// words hold ids 0 to n - 1, so `is_reserved` is one comparison.
class SymbolTable {
 public:
  /// Builds the table for an edition: its reserved words in their fixed order, then its
  /// predefined attribute names.
  explicit SymbolTable(VhdlStandard standard);
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  /// A new shared table: one per project, handed to every parse and analysis thread.
  static std::shared_ptr<SymbolTable> create(VhdlStandard standard);

  /// The edition the table was built for.
  VhdlStandard standard() const { return standard_; }

  /// The symbol stored under exactly this text, if any (shared lock, never inserts).
  std::optional<Symbol> lookup(std::string_view name) const;
  /// As `lookup`, the table's own record: it stays at its address for the table's life.
  const Symbol* find(std::string_view name) const;
  std::optional<Symbol> lookup(const Latin1String& name) const { return lookup(name.bytes()); }

  /// Interns a text under the exclusive lock, checking again for it first: another thread
  /// may have interned it since the caller's lookup. An ordinary identifier shares the id
  /// of its lower-case form; an extended identifier is stored exactly as written.
  Symbol insert_new(std::string_view name, bool is_extended) { return *insert_record(name, is_extended); }
  /// As `insert_new`, the table's own record.
  const Symbol* insert_record(std::string_view name, bool is_extended);
  Symbol insert_new(const Latin1String& name, bool is_extended) { return insert_new(name.bytes(), is_extended); }

  /// `find`, then `insert_record` on a miss, hashing the text once for both.
  const Symbol* intern_record(std::string_view name, bool is_extended);

  /// `lookup`, then `insert_new` of an ordinary identifier on a miss.
  Symbol insert(std::string_view name);
  Symbol insert(const Latin1String& name) { return insert(name.bytes()); }

  /// `lookup` of the unchanged text, then `insert_new` of an extended identifier on a miss.
  Symbol insert_extended(std::string_view name);
  Symbol insert_extended(const Latin1String& name) { return insert_extended(name.bytes()); }

  /// Interns a UTF-8 name the system itself supplies ("std", "ieee", attribute names).
  /// A character above U+00FF is an internal error.
  Symbol insert_utf8(std::string_view utf8);

  /// Number of reserved words of the edition (97, 115 or 116).
  std::size_t keyword_count() const { return keywords_.size(); }
  /// Whether the symbol is one of the edition's reserved words.
  bool is_reserved(const Symbol& symbol) const { return symbol.id < keywords_.size(); }
  /// The token kind of a reserved word, or none for any other symbol.
  std::optional<Kind> keyword_kind(const Symbol& symbol) const {
    if (symbol.id < keywords_.size()) return keywords_[symbol.id];
    return std::nullopt;
  }
  /// The reserved words' kinds in interning order (entry i is the kind of id i).
  std::span<const Kind> keywords() const { return keywords_; }

  /// The predefined attribute named by a symbol, or null for a user-defined name. The map
  /// is filled before the table is shared and never changes, so no lock is taken.
  const AttributeDesignator* predefined_attribute(const Symbol& symbol) const;

  /// Number of keys in the name map (written forms counted separately).
  std::size_t key_count() const;

 private:
  // Names are spread over shards by the hash of their lower-case text, so every form of an
  // identifier meets its lower-case form in one shard, and threads interning different
  // names rarely wait for each other. Ids come from one counter of the keys of all shards.
  // A map key with its hash, so a name is hashed once however often it is looked up.
  // The hash is of the lower-case text, so it also serves every written form's shard.
  struct HashedName {
    std::string_view text;
    std::size_t hash;
  };
  // One slot of a shard's open-addressed index: a stored form's hash and its record, whose
  // name is the key (null marks a free slot).
  struct Slot {
    std::size_t hash = 0;
    const Symbol* record = nullptr;
  };
  struct Shard {
    mutable std::shared_mutex mutex;
    // Texts and records never move (deques grow at the end), so symbols, tokens and the
    // index can point at them for the table's whole life.
    std::deque<Latin1String> texts;
    std::deque<Symbol> records;
    // At most half full. Most names are seen once by one thread; a node-based map made an
    // allocation and a division for each of them.
    std::vector<Slot> slots;
    std::size_t count = 0;
  };
  static constexpr std::size_t kShards = 64;
  // The hash of a name's lower-case text, without making it.
  static std::size_t folded_hash(std::string_view name);
  Shard& shard_of(std::size_t hash) const { return shards_[hash % kShards]; }
  // Must hold the shard's read or write lock.
  static const Symbol* find_in(const Shard& shard, HashedName name);
  // Takes the shard's write lock and checks again first.
  const Symbol* insert_in(Shard& shard, HashedName name, bool is_extended);
  // Must hold the shard's write lock. Stores a new form under its own text.
  static const Symbol* store(Shard& shard, std::size_t id, HashedName text);
  // Files a slot in an index with room for it.
  static void place(std::vector<Slot>& slots, Slot slot);

  VhdlStandard standard_;
  std::vector<Kind> keywords_;
  std::unordered_map<Symbol, AttributeDesignator, FnvHash> attributes_;
  mutable std::array<Shard, kShards> shards_;
  std::atomic<std::size_t> keys_{0};
};

/// The reserved words of an edition as token kinds, in interning order.
std::span<const Kind> reserved_words(VhdlStandard standard);

/// A front of the shared table for one thread: remembers every text it has resolved, so
/// repeated identifiers skip the shared lock. Ids are the table's. The cache is private to
/// its thread, so it uses a word-at-a-time hash and open addressing instead of the
/// byte-wise FNV-1a of the shared map. Each entry also keeps the reserved word's kind, so
/// the tokenizer learns a word's kind from the same look-up that finds its symbol.
class SymbolCache {
 public:
  explicit SymbolCache(std::shared_ptr<SymbolTable> table);

  /// The calling thread's cache in front of `table`. A thread that moves to another table
  /// starts a new cache; the thread keeps its last table alive until it ends. The reference
  /// holds until this thread asks again for another table.
  static SymbolCache& for_this_thread(const std::shared_ptr<SymbolTable>& table);
  /// The same cache, shared: it stays alive for its holder even after the thread has moved
  /// to another table. Only the calling thread may use it.
  static std::shared_ptr<SymbolCache> shared_for_this_thread(const std::shared_ptr<SymbolTable>& table);

  /// The table's symbol for an ordinary identifier written this way (interned on a miss).
  const Symbol& intern(std::string_view name) {
    return *find_or_insert(name.data(), name.size(), head_of(name.data(), name.size(), name.data() + name.size()),
                           false)
                .symbol;
  }
  /// The table's symbol for an extended identifier (backslashes included). Extended texts
  /// begin with a backslash and ordinary ones never do, so one map serves both.
  const Symbol& intern_extended(std::string_view name) {
    return *find_or_insert(name.data(), name.size(), head_of(name.data(), name.size(), name.data() + name.size()),
                           true)
                .symbol;
  }

  /// The first sixteen bytes of a name, zero-padded, as two little-endian numbers: a look-up
  /// compares them in registers, and only the bytes after them in memory.
  struct Head {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
  };
  /// The head of the `size` bytes at `data`; the bytes up to `readable` may be read (they
  /// spare the byte-wise loads), but only the name's own count.
  [[gnu::always_inline]] static Head head_of(const char* data, std::size_t size, const char* readable) {
    Head head;
    if (size >= 8) {
      std::memcpy(&head.low, data, 8);
      if (size >= 16) {
        std::memcpy(&head.high, data + 8, 8);
      } else if (size > 8) {
        head.high = tail_word(data + 8, size - 8, readable);
      }
    } else {
      head.low = tail_word(data, size, readable);
    }
    return head;
  }

  /// What the cache knows of a word: its symbol, and its token kind (`Identifier`, or the
  /// reserved word's).
  struct Entry {
    Head head;
    const char* key = nullptr;  // the symbol's own name; null marks a free entry
    const Symbol* symbol = nullptr;
    std::uint32_t size = 0;
    Kind kind = Kind::Identifier;
    bool keyword = false;
  };
  /// An ordinary identifier or reserved word of `size` bytes at `data`, whose head the
  /// caller has taken (`head_of`, or the tokenizer's own sixteen-byte load).
  [[gnu::always_inline]] const Entry& find_word(const char* data, std::size_t size, Head head) {
    return find_or_insert(data, size, head, false);
  }

  /// What a word of the source is: its symbol, and its kind when it is a reserved word.
  struct Word {
    const Symbol* symbol;
    std::optional<Kind> keyword;
  };
  /// An ordinary identifier or reserved word of `size` bytes at `data`; the bytes up to
  /// `readable` may be read (they speed up the hash), but only the word's own count.
  [[gnu::always_inline]] Word intern_word(const char* data, std::size_t size, const char* readable) {
    const Entry& entry = find_word(data, size, head_of(data, size, readable));
    return Word{entry.symbol, entry.keyword ? std::optional<Kind>(entry.kind) : std::nullopt};
  }

  const std::shared_ptr<SymbolTable>& table() const { return table_; }

 private:
  // The 1 to 7 bytes at `tail` as a little-endian number (0 for none).
  [[gnu::always_inline]] static std::uint64_t tail_word(const char* tail, std::size_t left, const char* readable) {
    std::uint64_t word = 0;
    if (readable - tail >= 8) {
      std::memcpy(&word, tail, 8);
      return word & ((std::uint64_t{1} << (8 * left)) - 1);
    }
    // Fixed-size loads, which stay in registers (a memcpy of a variable length is a call).
    std::size_t shift = 0;
    if (left & 4) {
      std::uint32_t part;
      std::memcpy(&part, tail, 4);
      word = part;
      tail += 4;
      shift = 32;
    }
    if (left & 2) {
      std::uint16_t part;
      std::memcpy(&part, tail, 2);
      word |= std::uint64_t{part} << shift;
      tail += 2;
      shift += 16;
    }
    if (left & 1) word |= std::uint64_t{static_cast<unsigned char>(*tail)} << shift;
    return word;
  }

  [[gnu::always_inline]] static std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 32);
  }
  // The hash of a name: its size and head, then its later bytes eight at a time (the last
  // ones zero-padded). Names of sixteen bytes or fewer, nearly all, hash from registers.
  [[gnu::always_inline]] static std::uint64_t hash_of(const char* data, std::size_t size, Head head) {
    std::uint64_t h = mix(mix(size * 0xFF51AFD7ED558CCDULL, head.low), head.high);
    if (size > 16) [[unlikely]] h = hash_rest(h, data, size);
    return h;
  }
  static std::uint64_t hash_rest(std::uint64_t h, const char* data, std::size_t size);

  // Inlined into the tokenizer's word reading: a hit costs no call.
  [[gnu::always_inline]] const Entry& find_or_insert(const char* data, std::size_t size, Head head,
                                                     bool is_extended) {
    const std::uint64_t hash = hash_of(data, size, head);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Entry& entry = entries_[i];
      if (entry.head.low == head.low && entry.head.high == head.high && entry.size == size && entry.key != nullptr &&
          (size <= 16 || std::memcmp(entry.key + 16, data + 16, size - 16) == 0)) [[likely]] {
        return entry;
      }
      if (entry.key == nullptr) break;
    }
    return insert(std::string_view(data, size), hash, head, is_extended);
  }
  const Entry& insert(std::string_view name, std::uint64_t hash, Head head, bool is_extended);
  void grow();

  std::shared_ptr<SymbolTable> table_;
  std::vector<Entry> entries_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
};

}  // namespace zevrik

/// @file unit_scan.h
/// @brief A pass over a file's bytes, far cheaper than tokenizing, that tells which design
/// units the file may declare and which names it may refer to: enough to leave the files of
/// the installed libraries unparsed until a unit of theirs can be needed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/vhdl_standard.h"

namespace zevrik {

/// What the scan of one file found. Comments and literals are passed over as the tokenizer
/// would; every other answer errs on the side of more (a name in an ignored region counts too).
struct UnitScan {
  /// Lower-case names after `package`, `body`, `entity`, `context`, `configuration`,
  /// `architecture` (and its `of`) and `group`: every unit the file declares, every group
  /// and nested package, and some words besides. Sorted, each once.
  std::vector<std::string> declared;
  /// The unit keys of the headers that end with `is` ("p:name" for a primary unit, "b:name"
  /// for a package body, "a:entity:name" for an architecture), as often as they occur:
  /// a key met twice in one library may be a duplicate unit.
  std::vector<std::string> unit_keys;
  /// A header names something the scan cannot compare as an ordinary identifier (an extended
  /// identifier, a letter beyond ASCII): the file must be parsed to be known.
  bool unreadable_name = false;
};

/// Whether the scans classify their bytes 32 at a time, as they do where the processor can:
/// the answers are the same either way. Set off (or back on, where it can) by the tests that
/// compare both ways; no scan may run meanwhile.
bool wide_scan_blocks();
void set_wide_scan_blocks(bool wide);

/// A file of package bodies only declares nothing another unit can see: no unit depends on an
/// installed package's body, so only a duplicate key makes such a file needed.
bool holds_bodies_only(const UnitScan& scan);

/// Scans the Latin-1 bytes of a file, read under the edition, for its unit headers. It looks
/// closely only at the words that may be header keywords and at what may hide one.
UnitScan scan_unit_headers(std::string_view bytes, VhdlStandard standard);

/// One design unit as a scan of its file's bytes finds it.
struct ScannedUnit {
  enum class Kind : std::uint8_t {
    Entity,
    Architecture,
    Package,
    PackageInstance,
    PackageBody,
    Configuration,
    Context,
  };
  Kind kind = Kind::Entity;
  /// The unit's name in lower case; for a package body its package's name.
  std::string name;
  /// The entity of an architecture (of a configuration, the last name of its entity), in
  /// lower case.
  std::string entity;
  /// `name` and `entity` as written, for the messages that name the unit.
  std::string written_name;
  std::string written_entity;
  /// The bytes of the unit's identifier.
  std::size_t name_offset = 0;
  std::size_t name_size = 0;
  /// From the unit's first keyword to the next unit's, for weighing units against each other.
  std::size_t bytes = 0;
  /// The identifiers written right after `package` within the unit, in order, each with
  /// whether `is new` follows it.
  std::vector<std::pair<std::string, bool>> names_after_package;
};

/// A fixed set of lower-case names, each with its index, found by the hashes of words.
class NameIndex {
 public:
  explicit NameIndex(const std::vector<std::string>& names);
  /// How many names there are.
  std::size_t size() const { return count_; }
  /// Whether a word of `length` bytes that begins with `first` may be one of the names, in
  /// any letter case: most words of a file are told apart by these two before they are hashed.
  bool may_hold(unsigned char first, std::size_t length) const {
    return (lengths_[first_slot(first)] & length_bit(length)) != 0;
  }
  /// Sets `seen[n]` for each name n with the hash of a word's lower-case form (two words with
  /// one hash can only make a file look needed that is not).
  void mark(std::uint64_t hash, std::vector<char>& seen) const {
    if (hash == 0) hash = 1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask; slots_[slot].index != 0; slot = (slot + 1) & mask) {
      if (slots_[slot].hash == hash) seen[slots_[slot].index - 1] = 1;
    }
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    // The name's index + 1; 0 for a free slot.
    std::size_t index = 0;
  };
  // A letter's slot is the same in either case; other bytes share slots with letters.
  static std::size_t first_slot(unsigned char first) { return (first | 0x20U) & 31U; }
  static std::uint64_t length_bit(std::size_t length) { return std::uint64_t{1} << (length < 63 ? length : 63); }
  std::vector<Slot> slots_;
  // Per first byte's slot, a bit per length of the names (the last for 63 bytes or more).
  std::array<std::uint64_t, 32> lengths_{};
  std::size_t count_ = 0;
};

/// The words of a file that tell which units it may use: which of a set of names the file
/// may refer to, and the libraries it may use whole.
struct NamedWords {
  /// Indices into the `NameIndex` of the names among the file's words, in any letter case,
  /// outside comments and literals. Sorted, each once.
  std::vector<std::size_t> names;
  /// Lower-case words written before `. all`: libraries the file may use whole. Sorted, each once.
  std::vector<std::string> whole_libraries;
};

/// The names of `index` among the words of the bytes, and the libraries they use whole. Only
/// the words that a name of the same first letter and length could be are hashed.
NamedWords named_words(std::string_view bytes, VhdlStandard standard, const NameIndex& index);

/// The design units of a file, in file order, as far as its bytes tell them without a parse;
/// none when they cannot (a package that may be nested in another unit, an extended or
/// non-ASCII name after a unit keyword or `package`). The answer is a prediction: a parse of
/// a malformed file may find other units. With an answer, `words` (when given, with `index`)
/// gets what `named_words` finds.
std::optional<std::vector<ScannedUnit>> scan_design_units(std::string_view bytes, VhdlStandard standard,
                                                          const NameIndex* index = nullptr,
                                                          NamedWords* words = nullptr);

/// The names of `named_words`.
std::vector<std::size_t> find_named_words(std::string_view bytes, VhdlStandard standard, const NameIndex& index);

}  // namespace zevrik

/// @file unit_scan.h
/// @brief A pass over a file's bytes, far cheaper than tokenizing, that tells which design
/// units the file may declare and which names it may refer to: enough to leave the files of
/// the installed libraries unparsed until a unit of theirs can be needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
  /// The hashes of the lower-case forms of every word, sorted, each once (0 stands for 1):
  /// two words with one hash can only make a file look needed that is not.
  std::vector<std::uint64_t> word_hashes;
  /// Lower-case words written before `. all`: libraries the file may use whole. Sorted, each once.
  std::vector<std::string> whole_libraries;
  /// A header names something the scan cannot compare as an ordinary identifier (an extended
  /// identifier, a letter beyond ASCII): the file must be parsed to be known.
  bool unreadable_name = false;
};

/// Scans the Latin-1 bytes of a file, read under the edition, for its unit headers.
UnitScan scan_unit_headers(std::string_view bytes, VhdlStandard standard);

/// A fixed set of lower-case names, each with its index, found by the hashes of words.
class NameIndex {
 public:
  explicit NameIndex(const std::vector<std::string>& names);
  /// The indices of the names whose hashes are among `hashes` (see `UnitScan::word_hashes`).
  /// Sorted, each once.
  std::vector<std::size_t> find_all(const std::vector<std::uint64_t>& hashes) const;

 private:
  struct Slot {
    std::uint64_t hash = 0;
    // The name's index + 1; 0 for a free slot.
    std::size_t index = 0;
  };
  void find_hash(std::uint64_t hash, std::vector<std::size_t>& found) const;
  std::vector<Slot> slots_;
};

/// The indices of the names of `index` that occur among the words of the bytes, in any
/// letter case, outside comments and literals. Sorted, each once.
std::vector<std::size_t> find_named_words(std::string_view bytes, VhdlStandard standard, const NameIndex& index);

}  // namespace zevrik

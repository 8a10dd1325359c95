/// @file unit_scan.cpp
/// @brief The scan of a file's bytes for unit headers, `.all` uses and named words: a lexer
/// that knows only what decides where comments, literals and words begin and end.
#include "project/unit_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

#include "syntax/tokens/kind.h"
#include "syntax/tokens/symbol_table.h"

namespace zevrik {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Byte classes, looked up: the scan runs over every byte of the installed libraries.
constexpr std::uint8_t kLetter = 1;
constexpr std::uint8_t kWord = 2;
constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    const bool word = letter || (c >= '0' && c <= '9') || c == '_';
    classes[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((letter ? kLetter : 0) | (word ? kWord : 0));
  }
  return classes;
}();

bool is_letter(unsigned char c) { return (kClasses[c] & kLetter) != 0; }
bool is_word_byte(unsigned char c) { return (kClasses[c] & kWord) != 0; }

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

bool equals_lower(std::string_view word, std::string_view lower_text) {
  if (word.size() != lower_text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (ascii_lower(word[i]) != lower_text[i]) return false;
  }
  return true;
}

std::string lower(std::string_view word) {
  std::string out(word);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool is_ascii(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The edition's reserved words in lower case, sorted: after one of them a tick starts a
// character literal, after any other word it is an attribute's tick.
const std::vector<std::string_view>& reserved_texts(VhdlStandard standard) {
  static const std::array<std::vector<std::string_view>, 3> kTexts = [] {
    std::array<std::vector<std::string_view>, 3> texts;
    for (VhdlStandard edition : {VhdlStandard::VHDL1993, VhdlStandard::VHDL2008, VhdlStandard::VHDL2019}) {
      std::vector<std::string_view>& list = texts[static_cast<std::size_t>(edition)];
      for (Kind kind : reserved_words(edition)) list.push_back(kind_str(kind));
      std::sort(list.begin(), list.end());
    }
    return texts;
  }();
  return kTexts[static_cast<std::size_t>(standard)];
}

enum class Item : std::uint8_t { End, Word, Extended, Dot };

// Splits the bytes the way the tokenizer does where it matters here: comments, string,
// character and extended-identifier literals are passed over whole, numbers are skipped, and
// words, extended identifiers and dots are handed out. Every other token is passed over.
class Lexer {
 public:
  Lexer(std::string_view bytes, const std::vector<std::string_view>& reserved) : bytes_(bytes), reserved_(&reserved) {}

  Item next() {
    const std::size_t size = bytes_.size();
    while (at_ < size) {
      const auto c = static_cast<unsigned char>(bytes_[at_]);
      if (c <= ' ' || c == 0xA0) {
        ++at_;
      } else if (is_letter(c)) {
        const std::size_t start = at_;
        std::uint64_t hash = kFnvOffset;
        for (; at_ < size && is_word_byte(static_cast<unsigned char>(bytes_[at_])); ++at_) {
          hash = (hash ^ static_cast<unsigned char>(ascii_lower(bytes_[at_]))) * kFnvPrime;
        }
        word_ = bytes_.substr(start, at_ - start);
        hash_ = hash;
        previous_ = Previous::Word;
        return Item::Word;
      } else if (c >= '0' && c <= '9') {
        while (at_ < size && is_word_byte(static_cast<unsigned char>(bytes_[at_]))) ++at_;
        previous_ = Previous::Other;
      } else if (c == '-' && peek(1) == '-') {
        skip_line();
      } else if (c == '/' && peek(1) == '*') {
        const std::size_t end = bytes_.find("*/", at_ + 2);
        at_ = end == std::string_view::npos ? size : end + 2;
      } else if (c == '"' || c == '%') {
        skip_quoted(static_cast<char>(c));
        previous_ = Previous::Other;
      } else if (c == '\\') {
        skip_quoted('\\');
        previous_ = Previous::Identifier;
        return Item::Extended;
      } else if (c == '\'') {
        if (!tick_follows_previous() && peek(2) == '\'' && peek(1) != '\n') {
          at_ += 3;
          previous_ = Previous::Character;
        } else {
          ++at_;
          previous_ = Previous::Other;
        }
      } else if (c == '.') {
        ++at_;
        previous_ = Previous::Other;
        return Item::Dot;
      } else {
        ++at_;
        previous_ = c == ')' || c == ']' ? Previous::Close : Previous::Other;
        if (c == '(') ++depth_;
        if (c == ')' && depth_ > 0) --depth_;
      }
    }
    return Item::End;
  }

  /// The last word handed out, as written, and the hash of its lower-case form.
  std::string_view word() const { return word_; }
  std::uint64_t hash() const { return hash_; }
  /// How many parentheses are open: a header inside them is a generic's, no unit's.
  std::size_t depth() const { return depth_; }

 private:
  enum class Previous : std::uint8_t { Other, Word, Identifier, Close, Character };

  char peek(std::size_t ahead) const { return at_ + ahead < bytes_.size() ? bytes_[at_ + ahead] : '\0'; }

  void skip_line() {
    const void* end = std::memchr(bytes_.data() + at_, '\n', bytes_.size() - at_);
    at_ = end == nullptr ? bytes_.size() : static_cast<std::size_t>(static_cast<const char*>(end) - bytes_.data());
  }

  // A literal ends at its closing mark or, left open, at the end of its line. A doubled mark
  // inside reads as two literals side by side, which skips the same bytes.
  void skip_quoted(char mark) {
    ++at_;
    while (at_ < bytes_.size() && bytes_[at_] != mark && bytes_[at_] != '\n') ++at_;
    if (at_ < bytes_.size() && bytes_[at_] == mark) ++at_;
  }

  // As the tokenizer decides: after an identifier, `all`, a closing bracket or a character
  // literal a tick is an attribute's; elsewhere it may open a character literal.
  bool tick_follows_previous() const {
    switch (previous_) {
      case Previous::Identifier:
      case Previous::Close:
      case Previous::Character:
        return true;
      case Previous::Word: {
        if (equals_lower(word_, "all")) return true;
        std::array<char, 16> lowered{};
        if (word_.size() > lowered.size()) return true;  // longer than any reserved word
        for (std::size_t i = 0; i < word_.size(); ++i) lowered[i] = ascii_lower(word_[i]);
        return !std::binary_search(reserved_->begin(), reserved_->end(), std::string_view(lowered.data(), word_.size()));
      }
      case Previous::Other:
        return false;
    }
    return false;
  }

  std::string_view bytes_;
  const std::vector<std::string_view>* reserved_;
  std::size_t at_ = 0;
  std::string_view word_;
  std::uint64_t hash_ = 0;
  Previous previous_ = Previous::Other;
  std::size_t depth_ = 0;
};

enum class Header : std::uint8_t { None, Package, Body, Entity, Context, Configuration, Architecture, Group };

Header header_of(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, Header>, 7> kHeaders = {{
      {"package", Header::Package},
      {"body", Header::Body},
      {"entity", Header::Entity},
      {"context", Header::Context},
      {"configuration", Header::Configuration},
      {"architecture", Header::Architecture},
      {"group", Header::Group},
  }};
  if (word.size() < 4 || word.size() > 13) return Header::None;
  switch (ascii_lower(word[0])) {
    case 'p': case 'b': case 'e': case 'c': case 'a': case 'g': break;
    default: return Header::None;
  }
  for (const auto& [text, header] : kHeaders) {
    if (equals_lower(word, text)) return header;
  }
  return Header::None;
}

// The distinct hashes of a file's words, gathered as they come: a file holds thousands of
// words but only a few thousand distinct ones, and sorting every occurrence would cost more
// than the scan.
class HashSet {
 public:
  void insert(std::uint64_t hash) {
    if (hash == 0) hash = 1;  // 0 marks a free slot
    if ((size_ + 1) * 2 > slots_.size()) grow();
    std::size_t slot = static_cast<std::size_t>(hash) & (slots_.size() - 1);
    while (slots_[slot] != 0) {
      if (slots_[slot] == hash) return;
      slot = (slot + 1) & (slots_.size() - 1);
    }
    slots_[slot] = hash;
    ++size_;
  }
  std::vector<std::uint64_t> take() {
    std::vector<std::uint64_t> hashes;
    hashes.reserve(size_);
    for (std::uint64_t hash : slots_) {
      if (hash != 0) hashes.push_back(hash);
    }
    std::sort(hashes.begin(), hashes.end());
    return hashes;
  }

 private:
  void grow() {
    const std::size_t slots = std::max<std::size_t>(1024, slots_.size() * 2);
    std::vector<std::uint64_t> old = std::exchange(slots_, std::vector<std::uint64_t>(slots, 0));
    size_ = 0;
    for (std::uint64_t hash : old) {
      if (hash != 0) insert(hash);
    }
  }
  std::vector<std::uint64_t> slots_;
  std::size_t size_ = 0;
};

void sort_unique(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

std::uint64_t lower_hash(std::string_view word) {
  std::uint64_t hash = kFnvOffset;
  for (char c : word) hash = (hash ^ static_cast<unsigned char>(ascii_lower(c))) * kFnvPrime;
  return hash;
}

}  // namespace

UnitScan scan_unit_headers(std::string_view bytes, VhdlStandard standard) {
  UnitScan scan;
  const std::vector<std::string_view>& reserved = reserved_texts(standard);
  Lexer lexer(bytes, reserved);
  // The two items before the current one, for `name . all`.
  HashSet hashes;
  Item before_last = Item::End;
  Item last = Item::End;
  std::string_view last_word;
  for (Item item = lexer.next(); item != Item::End; before_last = last, last = item, item = lexer.next()) {
    if (item != Item::Word) continue;
    const std::string_view word = lexer.word();
    hashes.insert(lexer.hash());
    if (last == Item::Dot && before_last == Item::Word && equals_lower(word, "all")) {
      scan.whole_libraries.push_back(lower(last_word));
    }
    last_word = word;

    const Header header = header_of(word);
    if (header == Header::None) continue;
    // Read ahead on a copy: the words after a keyword are scanned as usual too (`package body`).
    Lexer ahead = lexer;
    const Item name_item = ahead.next();
    if (name_item == Item::Extended) scan.unreadable_name = true;
    if (name_item != Item::Word) continue;
    const std::string_view name = ahead.word();
    if (!is_ascii(name)) scan.unreadable_name = true;
    const std::string name_lower = lower(name);
    // A reserved word names nothing: `package body`, `entity is` of an attribute specification.
    if (std::binary_search(reserved.begin(), reserved.end(), std::string_view(name_lower))) continue;
    scan.declared.push_back(name_lower);

    Item follower = ahead.next();
    std::optional<std::string> entity;
    if ((header == Header::Architecture || header == Header::Configuration) && follower == Item::Word &&
        equals_lower(ahead.word(), "of")) {
      const Item of_item = ahead.next();
      if (of_item == Item::Extended) scan.unreadable_name = true;
      if (of_item != Item::Word) continue;
      if (!is_ascii(ahead.word())) scan.unreadable_name = true;
      entity = lower(ahead.word());
      scan.declared.push_back(*entity);
      follower = ahead.next();
    }
    if (follower != Item::Word || !equals_lower(ahead.word(), "is") || lexer.depth() > 0) continue;
    switch (header) {
      case Header::Package:
      case Header::Entity:
      case Header::Context:
        scan.unit_keys.push_back("p:" + name_lower);
        break;
      case Header::Body:
        scan.unit_keys.push_back("b:" + name_lower);
        break;
      case Header::Configuration:
        if (entity) scan.unit_keys.push_back("p:" + name_lower);
        break;
      case Header::Architecture:
        if (entity) scan.unit_keys.push_back("a:" + *entity + ":" + name_lower);
        break;
      case Header::Group:
      case Header::None:
        break;
    }
  }
  sort_unique(scan.declared);
  sort_unique(scan.whole_libraries);
  scan.word_hashes = hashes.take();
  return scan;
}

NameIndex::NameIndex(const std::vector<std::string>& names) {
  std::size_t slots = 16;
  while (slots < names.size() * 4) slots *= 2;
  slots_.assign(slots, Slot{});
  for (std::size_t n = 0; n < names.size(); ++n) {
    std::uint64_t hash = lower_hash(names[n]);
    if (hash == 0) hash = 1;  // as the scan keeps it
    std::size_t slot = static_cast<std::size_t>(hash) & (slots - 1);
    while (slots_[slot].index != 0) slot = (slot + 1) & (slots - 1);
    slots_[slot] = Slot{hash, n + 1};
  }
}

void NameIndex::find_hash(std::uint64_t hash, std::vector<std::size_t>& found) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = static_cast<std::size_t>(hash) & mask; slots_[slot].index != 0; slot = (slot + 1) & mask) {
    if (slots_[slot].hash == hash) found.push_back(slots_[slot].index - 1);
  }
}

std::vector<std::size_t> NameIndex::find_all(const std::vector<std::uint64_t>& hashes) const {
  std::vector<std::size_t> found;
  for (std::uint64_t hash : hashes) find_hash(hash, found);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::vector<std::size_t> find_named_words(std::string_view bytes, VhdlStandard standard, const NameIndex& index) {
  return index.find_all(scan_unit_headers(bytes, standard).word_hashes);
}

}  // namespace zevrik

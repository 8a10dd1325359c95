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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Where the processor may have 32-byte vectors, the blocks are classified with them when it
// does: at every run's start the scan of the installed files is bound by that classification.
#if defined(__x86_64__) && defined(__GNUC__)
#define ZEVRIK_WIDE_BLOCKS 1
#include <atomic>
#include <immintrin.h>
#endif

#include "syntax/tokens/kind.h"
#include "syntax/tokens/symbol_table.h"

namespace zevrik {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Byte classes, looked up: the scan runs over every byte of the installed libraries, so each
// byte costs one load and one branch on its class.
enum Class : std::uint8_t { kOther, kSpace, kLetter, kDigit, kDash, kSlash, kQuote, kBackslash, kTick, kDot, kOpen, kClose };
constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    Class k = kOther;
    if (c <= ' ' || c == 0xA0) k = kSpace;
    else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7)) k = kLetter;
    else if (c >= '0' && c <= '9') k = kDigit;
    else if (c == '-') k = kDash;
    else if (c == '/') k = kSlash;
    else if (c == '"' || c == '%') k = kQuote;
    else if (c == '\\') k = kBackslash;
    else if (c == '\'') k = kTick;
    else if (c == '.') k = kDot;
    else if (c == '(') k = kOpen;
    else if (c == ')' || c == ']') k = kClose;
    classes[static_cast<std::size_t>(c)] = k;
  }
  return classes;
}();
constexpr std::array<bool, 256> kWordBytes = [] {
  std::array<bool, 256> word{};
  for (int c = 0; c < 256; ++c) word[static_cast<std::size_t>(c)] = kClasses[static_cast<std::size_t>(c)] == kLetter || kClasses[static_cast<std::size_t>(c)] == kDigit || c == '_';
  return word;
}();

bool is_word_byte(unsigned char c) { return kWordBytes[c]; }

constexpr std::uint64_t repeat_byte(std::uint8_t b) { return 0x0101010101010101ULL * b; }
constexpr std::uint64_t kHigh = repeat_byte(0x80);
constexpr std::uint64_t kLow7 = repeat_byte(0x7F);
constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ULL;

// Eight bytes with the ASCII capitals among them lower-cased (other bytes unchanged).
constexpr std::uint64_t ascii_lower8(std::uint64_t w) {
  const std::uint64_t low7 = w & kLow7;
  const std::uint64_t at_least_a = low7 + repeat_byte(0x80 - 'A');
  const std::uint64_t above_z = low7 + repeat_byte(0x80 - 'Z' - 1);
  const std::uint64_t capitals = at_least_a & ~above_z & ~w & kHigh;
  return w | (capitals >> 2);
}

constexpr std::uint64_t mix(std::uint64_t h, std::uint64_t chunk) {
  h = (h ^ chunk) * kMix;
  return h ^ (h >> 32);
}

// The hash of a word's lower-case form, eight bytes at a time. `readable` bytes may be read
// from `p` on (at least `n`): the last chunk is then one load, masked.
[[gnu::always_inline]] inline std::uint64_t lower_hash(const char* p, std::size_t n, std::size_t readable) {
  std::uint64_t h = kMix ^ (n * 0xFF51AFD7ED558CCDULL);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p + i, 8);
    h = mix(h, ascii_lower8(chunk));
  }
  const std::size_t tail = n - i;
  if (tail == 0) return h;
  std::uint64_t chunk = 0;
  if (readable - i >= 8) {
    std::memcpy(&chunk, p + i, 8);
    chunk &= (std::uint64_t{1} << (8 * tail)) - 1;
  } else {
    for (std::size_t k = 0; k < tail; ++k) chunk |= std::uint64_t{static_cast<unsigned char>(p[i + k])} << (8 * k);
  }
  return mix(h, ascii_lower8(chunk));
}

#if defined(__SSE2__)
// Sixteen bytes at a time: which of them continue a word (a bit per byte, bit k for byte k),
// and their lower-case form for a word's hash.

[[gnu::always_inline]] inline __m128i load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The bytes of `v` that lie in [first, first + count): an unsigned range as one signed compare.
[[gnu::always_inline]] inline __m128i in_range(__m128i v, char first, int count) {
  const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - static_cast<unsigned char>(first))));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + count)));
}

// Which bytes continue a word, as `kWordBytes` tells them.
[[gnu::always_inline]] inline unsigned word_bits(__m128i v) {
  const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
  const __m128i ascii = _mm_or_si128(_mm_or_si128(in_range(folded, 'a', 26), in_range(v, '0', 10)),
                                     _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
  // Most text is ASCII: the Latin-1 letters are looked for only where a byte has its top bit.
  if (_mm_movemask_epi8(v) == 0) return static_cast<unsigned>(_mm_movemask_epi8(ascii));
  // Latin-1 letters: 0xC0 to 0xFF but for the signs of multiplication and division.
  const __m128i high =
      _mm_andnot_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8(static_cast<char>(0xF7))), in_range(v, '\xC0', 64));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ascii, high)));
}

// The sixteen bytes with ASCII capitals lower-cased.
[[gnu::always_inline]] inline __m128i ascii_lower16(__m128i v) {
  return _mm_or_si128(v, _mm_and_si128(in_range(v, 'A', 26), _mm_set1_epi8(0x20)));
}

// `lower_hash` of a word of fewer than sixteen bytes, from its bytes already lower-cased.
[[gnu::always_inline]] inline std::uint64_t lower_hash16(__m128i lowered, std::size_t n) {
  const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(lowered));
  const std::uint64_t h = kMix ^ (n * 0xFF51AFD7ED558CCDULL);
  if (n < 8) return mix(h, low & ((std::uint64_t{1} << (8 * n)) - 1));
  const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lowered, lowered)));
  const std::uint64_t with_low = mix(h, low);
  if (n == 8) return with_low;
  return mix(with_low, high & ((std::uint64_t{1} << (8 * (n - 8))) - 1));
}
#endif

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

// The edition's reserved words: after one of them a tick starts a character literal, after
// any other word it is an attribute's tick. Looked up by the hash of the lower-case form, in
// any letter case, as the scan asks this at every tick after a word.
class ReservedWords {
 public:
  explicit ReservedWords(VhdlStandard edition) {
    for (Kind kind : reserved_words(edition)) {
      const std::string_view text = kind_str(kind);
      longest_ = std::max(longest_, text.size());
      std::size_t slot = static_cast<std::size_t>(lower_hash(text.data(), text.size(), text.size())) & kMask;
      while (!slots_[slot].empty()) slot = (slot + 1) & kMask;
      slots_[slot] = text;
      if (text.size() >= 2) lengths_[pair_slot(text[0], text[1])] |= length_bit(text.size());
    }
  }
  bool holds(std::string_view word) const {
    // Most words before a tick are names: their first two letters and length rule them out.
    if (word.size() > longest_ || word.size() < 2 || (lengths_[pair_slot(word[0], word[1])] & length_bit(word.size())) == 0) {
      return false;
    }
    for (std::size_t slot = static_cast<std::size_t>(lower_hash(word.data(), word.size(), word.size())) & kMask;
         !slots_[slot].empty(); slot = (slot + 1) & kMask) {
      if (equals_lower(word, slots_[slot])) return true;
    }
    return false;
  }

 private:
  static constexpr std::size_t kMask = 255;  // a quarter full or less
  // A letter's slot is the same in either case; other bytes share slots with letters.
  static std::size_t pair_slot(char first, char second) {
    return ((static_cast<unsigned char>(first) | 0x20U) & 31U) * 32 + ((static_cast<unsigned char>(second) | 0x20U) & 31U);
  }
  static std::uint32_t length_bit(std::size_t length) { return std::uint32_t{1} << (length < 31 ? length : 31); }
  std::array<std::string_view, kMask + 1> slots_{};
  // Per slot of a word's first two bytes, a bit per length of the reserved words there (the
  // last for 31 bytes or more).
  std::array<std::uint32_t, 32 * 32> lengths_{};
  std::size_t longest_ = 0;
};

const ReservedWords& reserved_words_of(VhdlStandard standard) {
  static const std::array<ReservedWords, 3> kWords = {
      ReservedWords(VhdlStandard::VHDL1993), ReservedWords(VhdlStandard::VHDL2008),
      ReservedWords(VhdlStandard::VHDL2019)};
  return kWords[static_cast<std::size_t>(standard)];
}

enum class Item : std::uint8_t { End, Word, Extended, Dot, Semicolon };

// Which second letters may follow a first one in a header keyword (`pa`ckage, `bo`dy,
// `en`tity, `co`ntext and `co`nfiguration, `ar`chitecture, `gr`oup), a bit per letter in
// either case: most words fail this test on their first two bytes.
constexpr std::uint32_t letter_bit(int c) {
  return (c >= 'a' && c <= 'z') ? std::uint32_t{1} << (c - 'a') : (c >= 'A' && c <= 'Z') ? std::uint32_t{1} << (c - 'A') : 0;
}
constexpr std::array<std::uint32_t, 256> kLetterBits = [] {
  std::array<std::uint32_t, 256> bits{};
  for (int c = 0; c < 256; ++c) bits[static_cast<std::size_t>(c)] = letter_bit(c);
  return bits;
}();
constexpr std::array<std::uint32_t, 256> kHeaderSeconds = [] {
  std::array<std::uint32_t, 256> seconds{};
  for (const char* keyword : {"package", "body", "entity", "context", "configuration", "architecture", "group"}) {
    for (int c : {int{keyword[0]}, keyword[0] - 'a' + 'A'}) seconds[static_cast<std::size_t>(c)] |= letter_bit(keyword[1]);
  }
  return seconds;
}();

// A bit per byte of 64 bytes (bit k for byte k): the bytes that continue a word, and the
// marks that may begin a token the scan must see (quotes, the tick, brackets, the minus and
// the slash of comments, the dot, the backslash; `;` when asked for). The marks come from two
// ranges, 0x22-0x2F and 0x5C-0x5D, so # $ & * + , are among them and passed over one by one.
struct BlockBits {
  std::uint64_t words = 0;
  std::uint64_t marks = 0;
  /// When asked for: bytes that may begin a header keyword (a to g or p in either case, and
  /// some bytes beyond ASCII that the scan then passes over) and the underscore, which begins
  /// no word but may stand before one.
  std::uint64_t firsts = 0;
};

#if !defined(__SSE2__)
constexpr std::array<bool, 256> kMarkBytes = [] {
  std::array<bool, 256> marks{};
  for (int c = 0x22; c <= 0x2F; ++c) marks[static_cast<std::size_t>(c)] = true;
  marks['\\'] = true;
  marks[']'] = true;
  return marks;
}();
#endif

// `p` has 64 readable bytes.
[[gnu::always_inline]] inline BlockBits block_bits(const char* p, bool semicolons, bool firsts = false) {
  BlockBits bits;
#if defined(__SSE2__)
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    const __m128i v = load16(p + 16 * k);
    __m128i marks = _mm_or_si128(in_range(v, '\x22', 14), in_range(v, '\\', 2));
    if (semicolons) marks = _mm_or_si128(marks, _mm_cmpeq_epi8(v, _mm_set1_epi8(';')));
    bits.words |= std::uint64_t{word_bits(v)} << (16 * k);
    bits.marks |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(marks))} << (16 * k);
    if (firsts) {
      // a to g and p, a little more than the keywords begin with, in two compares of the
      // sum `word_bits` makes for the letters (the shared add is computed once).
      const __m128i from_a =
          _mm_add_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(static_cast<char>(0x80 - 'a')));
      const __m128i letters = _mm_or_si128(_mm_cmplt_epi8(from_a, _mm_set1_epi8(static_cast<char>(-128 + 7))),
                                           _mm_cmpeq_epi8(from_a, _mm_set1_epi8(static_cast<char>(-128 + 'p' - 'a'))));
      const __m128i first = _mm_or_si128(letters, _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
      bits.firsts |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(first))} << (16 * k);
    }
  }
#else
  for (int k = 0; k < 64; ++k) {
    const auto c = static_cast<unsigned char>(p[k]);
    if (kWordBytes[c]) bits.words |= std::uint64_t{1} << k;
    if (kMarkBytes[c] || (semicolons && c == ';')) bits.marks |= std::uint64_t{1} << k;
    if (firsts && (kHeaderSeconds[c] != 0 || c == '_')) bits.firsts |= std::uint64_t{1} << k;
  }
#endif
  return bits;
}

#if defined(ZEVRIK_WIDE_BLOCKS)
std::atomic<bool>& wide_blocks_flag() {
  static std::atomic<bool> wide{__builtin_cpu_supports("avx2") != 0};
  return wide;
}

// Each byte the classification compares or adds, repeated over a vector, read from memory as
// an instruction's operand. (Left to see them, the compiler builds each from a register at
// three instructions apiece.)
struct alignas(32) Repeated {
  std::array<char, 32> bytes;
};
constexpr Repeated repeated(int byte) {
  Repeated r{};
  for (char& b : r.bytes) b = static_cast<char>(byte);
  return r;
}
// The sums and bounds that tell ranges apart as `in_range` does: for the range [first, first
// + count), the byte plus (0x80 - first) is below -128 + count.
struct WideConstants {
  Repeated case_bit = repeated(0x20);
  Repeated from_a = repeated(0x80 - 'a');
  Repeated from_digit = repeated(0x80 - '0');
  Repeated from_high = repeated(0x80 - 0xC0);
  Repeated from_quote = repeated(0x80 - 0x22);
  Repeated from_backslash = repeated(0x80 - '\\');
  Repeated below_26 = repeated(-128 + 26);
  Repeated below_10 = repeated(-128 + 10);
  Repeated below_64 = repeated(-128 + 64);
  Repeated below_14 = repeated(-128 + 14);
  Repeated below_2 = repeated(-128 + 2);
  Repeated below_7 = repeated(-128 + 7);
  Repeated at_p = repeated(-128 + 'p' - 'a');
  Repeated underscore = repeated('_');
  Repeated semicolon = repeated(';');
  Repeated division = repeated(0xF7);
};
constexpr WideConstants kWideConstants;

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i vec(const Repeated& r) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(r.bytes.data()));
}

struct WideBits {
  std::uint32_t words;
  std::uint32_t marks;
  std::uint32_t firsts;
};

// `block_bits` of 32 bytes.
template <bool kSemicolons, bool kFirsts>
[[gnu::target("avx2"), gnu::always_inline]] inline WideBits wide_bits(const char* p, const WideConstants& k) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i folded = _mm256_or_si256(v, vec(k.case_bit));
  const __m256i from_a = _mm256_add_epi8(folded, vec(k.from_a));
  const __m256i underscore = _mm256_cmpeq_epi8(v, vec(k.underscore));
  __m256i word = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpgt_epi8(vec(k.below_26), from_a),
                      _mm256_cmpgt_epi8(vec(k.below_10), _mm256_add_epi8(v, vec(k.from_digit)))),
      underscore);
  if (_mm256_movemask_epi8(v) != 0) {
    const __m256i high =
        _mm256_andnot_si256(_mm256_cmpeq_epi8(folded, vec(k.division)),
                            _mm256_cmpgt_epi8(vec(k.below_64), _mm256_add_epi8(v, vec(k.from_high))));
    word = _mm256_or_si256(word, high);
  }
  __m256i marks = _mm256_or_si256(_mm256_cmpgt_epi8(vec(k.below_14), _mm256_add_epi8(v, vec(k.from_quote))),
                                  _mm256_cmpgt_epi8(vec(k.below_2), _mm256_add_epi8(v, vec(k.from_backslash))));
  if constexpr (kSemicolons) marks = _mm256_or_si256(marks, _mm256_cmpeq_epi8(v, vec(k.semicolon)));
  WideBits bits{static_cast<std::uint32_t>(_mm256_movemask_epi8(word)),
                static_cast<std::uint32_t>(_mm256_movemask_epi8(marks)), 0};
  if constexpr (kFirsts) {
    const __m256i letters =
        _mm256_or_si256(_mm256_cmpgt_epi8(vec(k.below_7), from_a), _mm256_cmpeq_epi8(from_a, vec(k.at_p)));
    bits.firsts = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(letters, underscore)));
  }
  return bits;
}

// `block_bits`, 32 bytes at a time: the same bits for the same bytes.
template <bool kSemicolons, bool kFirsts>
[[gnu::target("avx2"), gnu::noinline]] BlockBits wide_block_bits(const char* p) {
  // The constants' values hidden from the compiler, so that it reads them as operands.
  const WideConstants* constants = &kWideConstants;
  asm("" : "+r"(constants));
  const WideBits low = wide_bits<kSemicolons, kFirsts>(p, *constants);
  const WideBits high = wide_bits<kSemicolons, kFirsts>(p + 32, *constants);
  BlockBits bits;
  bits.words = low.words | (std::uint64_t{high.words} << 32);
  bits.marks = low.marks | (std::uint64_t{high.marks} << 32);
  if constexpr (kFirsts) bits.firsts = low.firsts | (std::uint64_t{high.firsts} << 32);
  return bits;
}
#endif

// Splits the bytes the way the tokenizer does where it matters here: comments, string,
// character and extended-identifier literals are passed over whole, numbers are skipped, and
// words, extended identifiers and dots are handed out. Every other token is passed over.
//
// The bytes are read 64 at a time into bits of word bytes and marks: blanks and the plain
// operators between them cost nothing of their own, and each word's end comes from its bits.
// The ends of the runs both scans pass over whole.

// The end of the run of word bytes from `p`, a byte of the 64-byte block at `base` whose word
// bytes `words` marks.
[[gnu::always_inline]] inline std::size_t word_end(std::string_view bytes, std::size_t base, std::uint64_t words,
                                                   std::size_t p) {
  const std::size_t offset = p - base;
  // A block of word bytes only has no end in it (and ctz of zero is undefined).
  const std::uint64_t rest = ~(words >> offset);
  if (rest != 0) {
    const auto length = static_cast<std::size_t>(__builtin_ctzll(rest));
    if (offset + length < 64) return p + length;
  }
  std::size_t end = base + 64;
  while (end < bytes.size() && is_word_byte(static_cast<unsigned char>(bytes[end]))) ++end;
  return end;
}

std::size_t line_end(std::string_view bytes, std::size_t p) {
  const void* end = std::memchr(bytes.data() + p, '\n', bytes.size() - p);
  return end == nullptr ? bytes.size() : static_cast<std::size_t>(static_cast<const char*>(end) - bytes.data());
}

std::size_t block_comment_end(std::string_view bytes, std::size_t p) {
  const std::size_t end = bytes.find("*/", p + 2);
  return end == std::string_view::npos ? bytes.size() : end + 2;
}

// A literal ends at its closing mark or, left open, at the end of its line. A doubled mark
// inside reads as two literals side by side, which skips the same bytes.
std::size_t quoted_end(std::string_view bytes, std::size_t p, char mark) {
  std::size_t at = p + 1;
#if defined(__SSE2__)
  // Report texts run long: sixteen bytes at a time while that many are left.
  const __m128i marks = _mm_set1_epi8(mark);
  for (; bytes.size() - at >= 16; at += 16) {
    const __m128i v = load16(bytes.data() + at);
    const auto stops = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, marks), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
    if (stops != 0) {
      at += static_cast<std::size_t>(__builtin_ctz(stops));
      return bytes[at] == mark ? at + 1 : at;
    }
  }
#endif
  while (at < bytes.size() && bytes[at] != mark && bytes[at] != '\n') ++at;
  if (at < bytes.size() && bytes[at] == mark) ++at;
  return at;
}

// Where a scan stands: the 64-byte block it reads (fewer bytes at the end, the rest read as
// blanks), its word bytes, and the bytes not yet passed over where a word or a mark begins.
// With `semicolons` each `;` is a mark; `kFirsts` keeps of the words' starts only those whose
// first letters may begin a header keyword (that scan marks no `;`).
template <bool kFirsts>
class BlockCursor {
 protected:
  BlockCursor(std::string_view bytes, bool semicolons) : bytes_(bytes), semicolons_(semicolons) {}

  // `in_word` when the byte before `base` continues a word.
  void load(std::size_t base, bool in_word) {
    base_ = base;
    const std::size_t size = bytes_.size();
    if (base >= size) {
      words_ = 0;
      pending_ = 0;
      return;
    }
    if (size - base >= 64) {
      take(block_of(bytes_.data() + base), in_word);
    } else {
      alignas(16) std::array<char, 64> tail{};
      std::memcpy(tail.data(), bytes_.data() + base, size - base);
      take(block_of(tail.data()), in_word);
    }
  }

  // The next block, kept inline in the header scan's loop: its usual step, a whole block ahead.
  [[gnu::always_inline]] void load_next() {
    const std::size_t base = base_ + 64;
    if (bytes_.size() - base < 64) {
      load(base, (words_ >> 63) != 0);
      return;
    }
    const bool in_word = (words_ >> 63) != 0;
    base_ = base;
    take(block_of(bytes_.data() + base), in_word);
  }

 private:
  // `p` has 64 readable bytes. Each kind of cursor reads its blocks with no test inside.
  [[gnu::always_inline]] BlockBits block_of(const char* p) const {
#if defined(ZEVRIK_WIDE_BLOCKS)
    if (wide_) {
      if constexpr (kFirsts) return wide_block_bits<false, true>(p);
      return semicolons_ ? wide_block_bits<true, false>(p) : wide_block_bits<false, false>(p);
    }
#endif
    if constexpr (kFirsts) return block_bits(p, false, true);
    return semicolons_ ? block_bits(p, true, false) : block_bits(p, false, false);
  }

  [[gnu::always_inline]] void take(const BlockBits& bits, bool in_word) {
    words_ = bits.words;
    std::uint64_t starts = bits.words & ~((bits.words << 1) | (in_word ? 1 : 0));
    if constexpr (kFirsts) starts &= bits.firsts;
    pending_ = starts | bits.marks;
  }

 protected:

  // The scan goes on at `at`, a token's end: the byte before it never continues a word the
  // scan must see.
  [[gnu::always_inline]] void moved_to(std::size_t at) {
    const std::size_t offset = at - base_;
    if (offset < 64) {
      pending_ &= ~std::uint64_t{0} << offset;
    } else {
      load(at, false);
    }
  }

  std::string_view bytes_;
  bool semicolons_;
#if defined(ZEVRIK_WIDE_BLOCKS)
  bool wide_ = wide_blocks_flag().load(std::memory_order_relaxed);
#endif
  std::size_t base_ = 0;
  std::uint64_t words_ = 0;
  std::uint64_t pending_ = 0;
};

// The words the unit scan acts on, whatever comes before them: the unit keywords, `end`,
// and `all` after a dot. Every other word it passes over unless it may be a name it looks for.
[[gnu::always_inline]] inline bool is_scan_word(std::string_view word) {
  switch (word.size()) {
    case 3: return equals_lower(word, "end") || equals_lower(word, "all");
    case 6: return equals_lower(word, "entity");
    case 7: return equals_lower(word, "package") || equals_lower(word, "context");
    case 12: return equals_lower(word, "architecture");
    case 13: return equals_lower(word, "configuration");
    default: return false;
  }
}

class Lexer : BlockCursor<false> {
 public:
  /// With `semicolons`, each `;` is handed out too (a unit ends at one); with `hashes`, each
  /// word's hash is taken.
  Lexer(std::string_view bytes, const ReservedWords& reserved, bool semicolons = false,
        bool hashes = true)
      : BlockCursor(bytes, semicolons), reserved_(&reserved), hashes_(hashes) {
    load(0, false);
  }

  /// A lexer that goes on right after the word `word` of `bytes`, with `depth` parentheses
  /// open: as one that had read every item up to it would.
  Lexer(std::string_view bytes, const ReservedWords& reserved, std::string_view word, std::size_t depth)
      : BlockCursor(bytes, false), reserved_(&reserved), hashes_(false), word_(word),
        previous_(Previous::Word), depth_(depth) {
    previous_end_ = static_cast<std::size_t>(word.data() - bytes.data()) + word.size();
    load(previous_end_, false);
  }

  /// The next item, kept inline in the two scan loops that take every item of a file.
  [[gnu::always_inline]] inline Item next() { return next_item<false>(); }

  /// As `next`, but passes over the words that are neither a name the hashes are taken for
  /// nor a word the unit scan looks at (`skipped` tells how many, up to two, and the last):
  /// in a project's files most words are neither.
  [[gnu::always_inline]] inline Item next_skipping() { return next_item<true>(); }

  /// The words `next_skipping` passed over before the item it gave: none, one, or two for
  /// two or more; and the last of them.
  unsigned skipped() const { return skipped_; }
  std::string_view skipped_word() const { return skipped_word_; }

 private:
  template <bool kSkip>
  [[gnu::always_inline]] inline Item next_item() {
    const char* const data = bytes_.data();
    const std::size_t size = bytes_.size();
    skipped_ = 0;
    for (;;) {
      if (pending_ == 0) {
        if (base_ + 64 >= size) return Item::End;
        load(base_ + 64, (words_ >> 63) != 0);
        continue;
      }
      const std::size_t p = base_ + static_cast<std::size_t>(__builtin_ctzll(pending_));
      const auto c = static_cast<unsigned char>(data[p]);
      switch (kClasses[c]) {
        case kLetter: {
          const std::size_t end = word_end(bytes_, base_, words_, p);
          const std::size_t length = end - p;
          word_ = std::string_view(data + p, length);
          hashed_ = hashes_ && (names_ == nullptr || names_->may_hold(c, length));
          if constexpr (kSkip) {
            if (!hashed_ && !is_scan_word(word_)) {
              // Read as the word it is: a tick after it is an attribute's.
              took(Previous::Word, end);
              skipped_word_ = word_;
              skipped_ = skipped_ == 0 ? 1 : 2;
              break;
            }
          }
          if (hashed_) {
#if defined(__SSE2__)
            if (size - p >= 16 && length < 16) {
              hash_ = lower_hash16(ascii_lower16(load16(data + p)), length);
            } else {
              hash_ = lower_hash(data + p, length, size - p);
            }
#else
            hash_ = lower_hash(data + p, length, size - p);
#endif
          }
          took(Previous::Word, end);
          return Item::Word;
        }
        case kDigit:
          moved_to(word_end(bytes_, base_, words_, p));
          break;
        case kDash:
          moved_to(p + 1 < size && data[p + 1] == '-' ? line_end(bytes_, p) : p + 1);
          break;
        case kSlash:
          moved_to(p + 1 < size && data[p + 1] == '*' ? block_comment_end(bytes_, p) : p + 1);
          break;
        case kQuote:
          moved_to(quoted_end(bytes_, p, static_cast<char>(c)));
          break;
        case kBackslash:
          took(Previous::Identifier, quoted_end(bytes_, p, '\\'));
          return Item::Extended;
        case kTick:
          if (!tick_follows_previous(p) && p + 2 < size && data[p + 2] == '\'' && data[p + 1] != '\n') {
            took(Previous::Character, p + 3);
          } else {
            moved_to(p + 1);
          }
          break;
        case kDot:
          moved_to(p + 1);
          return Item::Dot;
        case kOpen:
          ++depth_;
          moved_to(p + 1);
          break;
        case kClose:
          if (c == ')' && depth_ > 0) --depth_;
          took(Previous::Close, p + 1);
          break;
        default:
          if (c == '_') {
            // An underscore is no word's start: the letters after it begin one.
            load(p + 1, false);
            break;
          }
          moved_to(p + 1);
          if (c == ';' && semicolons_) return Item::Semicolon;
          break;
      }
    }
  }

 public:
  /// The next item, for the few reads ahead of a unit keyword.
  [[gnu::noinline]] Item next_ahead() { return next(); }

  /// Where the last word handed out starts in the bytes.
  std::size_t word_offset() const { return static_cast<std::size_t>(word_.data() - bytes_.data()); }

  /// The last word handed out, as written, and the hash of its lower-case form.
  std::string_view word() const { return word_; }
  std::uint64_t hash() const { return hash_; }
  /// How many parentheses are open: a header inside them is a generic's, no unit's.
  std::size_t depth() const { return depth_; }

  /// Hashes only the words that may be one of `names`.
  void set_names(const NameIndex* names) { names_ = names; }
  /// Whether the last word handed out was hashed.
  bool hashed() const { return hashed_; }

 private:
  enum class Previous : std::uint8_t { Other, Word, Identifier, Close, Character };

  // A token that decides what a tick after it is.
  [[gnu::always_inline]] void took(Previous previous, std::size_t end) {
    previous_ = previous;
    previous_end_ = end;
    moved_to(end);
  }

  // As the tokenizer decides: after an identifier, `all`, a closing bracket or a character
  // literal a tick is an attribute's; elsewhere it may open a character literal. The last
  // such token counts only if no other token but blanks and comments came after it.
  bool tick_follows_previous(std::size_t tick) const {
    for (std::size_t at = previous_end_; at < tick;) {
      const auto c = static_cast<unsigned char>(bytes_[at]);
      if (kClasses[c] == kSpace) {
        ++at;
      } else if (c == '-' && bytes_[at + 1] == '-') {
        at = line_end(bytes_, at);
      } else if (c == '/' && bytes_[at + 1] == '*') {
        at = block_comment_end(bytes_, at);
      } else {
        return false;
      }
    }
    switch (previous_) {
      case Previous::Identifier:
      case Previous::Close:
      case Previous::Character:
        return true;
      case Previous::Word: {
        return equals_lower(word_, "all") || !reserved_->holds(word_);
      }
      case Previous::Other:
        return false;
    }
    return false;
  }

  const ReservedWords* reserved_;
  bool hashes_ = true;
  bool hashed_ = false;
  const NameIndex* names_ = nullptr;
  std::string_view word_;
  std::string_view skipped_word_;
  unsigned skipped_ = 0;
  std::uint64_t hash_ = 0;
  Previous previous_ = Previous::Other;
  std::size_t previous_end_ = 0;
  std::size_t depth_ = 0;
};

enum class Header : std::uint8_t { None, Package, Body, Entity, Context, Configuration, Architecture, Group };

// By length first: the scan asks this of every word of the installed files.
[[gnu::always_inline]] inline Header header_of(std::string_view word) {
  switch (word.size()) {
    case 4: return equals_lower(word, "body") ? Header::Body : Header::None;
    case 5: return equals_lower(word, "group") ? Header::Group : Header::None;
    case 6: return equals_lower(word, "entity") ? Header::Entity : Header::None;
    case 7:
      if (equals_lower(word, "package")) return Header::Package;
      return equals_lower(word, "context") ? Header::Context : Header::None;
    case 12: return equals_lower(word, "architecture") ? Header::Architecture : Header::None;
    case 13: return equals_lower(word, "configuration") ? Header::Configuration : Header::None;
    default: return Header::None;
  }
}

// The header scan's own pass over the bytes, when it leaves the words: it stops only at the
// words that may open a header. Comments and literals are passed over as `Lexer` passes them,
// and a tick is read by the token before it, found by looking back from the tick: every
// comment and literal is visited, so between the last one and the tick lie only words,
// numbers, blanks and plain operators.
class HeaderLexer : BlockCursor<true> {
 public:
  HeaderLexer(std::string_view bytes, const ReservedWords& reserved)
      : BlockCursor(bytes, false), reserved_(&reserved) {
    load(0, false);
  }

  /// The next word that is a header keyword, or `Header::None` at the end.
  Header next() {
    const char* const data = bytes_.data();
    const std::size_t size = bytes_.size();
    for (;;) {
      if (pending_ == 0) {
        if (base_ + 64 >= size) return Header::None;
        load_next();
        continue;
      }
      const auto offset = static_cast<unsigned>(__builtin_ctzll(pending_));
      const std::size_t p = base_ + offset;
      const auto c = static_cast<unsigned char>(data[p]);
      pending_ &= pending_ - 1;
      if ((words_ >> offset) & 1) {
        // A word, a number or an underscore begins: most fail on their first two bytes.
        const auto second = p + 1 < size ? static_cast<unsigned char>(data[p + 1]) : 0;
        if ((kHeaderSeconds[c] & kLetterBits[second]) != 0) {
          const std::size_t end = word_end(bytes_, base_, words_, p);
          const Header header = header_of(std::string_view(data + p, end - p));
          if (header != Header::None) {
            word_ = std::string_view(data + p, end - p);
            return header;
          }
        } else if (c == '_') {
          // An underscore is no word's start: the letters after it begin one.
          load(p + 1, false);
        }
        continue;
      }
      switch (c) {
        case '-':
          if (p + 1 < size && data[p + 1] == '-') skip_comment(p, line_end(bytes_, p));
          break;
        case '/':
          if (p + 1 < size && data[p + 1] == '*') skip_comment(p, block_comment_end(bytes_, p));
          break;
        case '"':
        case '%':
          took(Previous::Other, quoted_end(bytes_, p, static_cast<char>(c)));
          break;
        case '\\':
          took(Previous::Identifier, quoted_end(bytes_, p, '\\'));
          break;
        case '\'':
          settle(p);
          if (!tick_follows_previous() && p + 2 < size && data[p + 2] == '\'' && data[p + 1] != '\n') {
            took(Previous::Character, p + 3);
          } else {
            took(Previous::Other, p + 1);
          }
          break;
        case '(':
          ++depth_;
          break;
        case ')':
          if (depth_ > 0) --depth_;
          break;
        default:
          // A dot and the plain operators: looked back at only from a tick.
          break;
      }
    }
  }

  /// The keyword last handed out, and how many parentheses were open before it.
  std::string_view word() const { return word_; }
  std::size_t depth() const { return depth_; }

  /// An item lexer for the words after the keyword, as the item lexer would stand there.
  Lexer ahead() const { return Lexer(bytes_, *reserved_, word_, depth_); }

 private:
  enum class Previous : std::uint8_t { Other, Word, Identifier, Close, Character };

  // A token that the bytes after it cannot extend, and that decides a tick after it.
  void took(Previous previous, std::size_t end) {
    previous_ = previous;
    settled_ = end;
    moved_to(end);
  }

  // A comment from `p` to `end`: a tick after it is read by the token before it.
  void skip_comment(std::size_t p, std::size_t end) {
    settle(p);
    settled_ = end;
    moved_to(end);
  }

  // Takes the last token before `p` since the last one visited, if there is one, as the
  // token a tick at `p` follows.
  void settle(std::size_t p) {
    const char* const data = bytes_.data();
    std::size_t at = p;
    while (at > settled_ && kClasses[static_cast<unsigned char>(data[at - 1])] == kSpace) --at;
    if (at > settled_) {
      const auto c = static_cast<unsigned char>(data[at - 1]);
      if (is_word_byte(c)) {
        std::size_t start = at - 1;
        while (start > settled_ && is_word_byte(static_cast<unsigned char>(data[start - 1]))) --start;
        // Leading underscores begin no word; a digit begins a number.
        while (start < at && data[start] == '_') ++start;
        if (start < at && kClasses[static_cast<unsigned char>(data[start])] == kLetter) {
          previous_ = Previous::Word;
          previous_word_ = std::string_view(data + start, at - start);
        } else {
          previous_ = Previous::Other;
        }
      } else {
        previous_ = c == ')' || c == ']' ? Previous::Close : Previous::Other;
      }
    }
    settled_ = p;
  }

  // As `Lexer` decides, from the token `settle` found.
  bool tick_follows_previous() const {
    switch (previous_) {
      case Previous::Identifier:
      case Previous::Close:
      case Previous::Character:
        return true;
      case Previous::Word:
        return equals_lower(previous_word_, "all") || !reserved_->holds(previous_word_);
      case Previous::Other:
        return false;
    }
    return false;
  }

  const ReservedWords* reserved_;
  std::string_view word_;
  std::size_t depth_ = 0;
  // The token a tick would follow, as of `settled_`: everything before that has been read.
  Previous previous_ = Previous::Other;
  std::string_view previous_word_;
  std::size_t settled_ = 0;
};

void sort_unique(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

}  // namespace

bool wide_scan_blocks() {
#if defined(ZEVRIK_WIDE_BLOCKS)
  return wide_blocks_flag().load(std::memory_order_relaxed);
#else
  return false;
#endif
}

void set_wide_scan_blocks(bool wide) {
#if defined(ZEVRIK_WIDE_BLOCKS)
  wide_blocks_flag().store(wide && __builtin_cpu_supports("avx2") != 0, std::memory_order_relaxed);
#else
  static_cast<void>(wide);
#endif
}

bool holds_bodies_only(const UnitScan& scan) {
  return !scan.unreadable_name && !scan.unit_keys.empty() &&
         std::all_of(scan.unit_keys.begin(), scan.unit_keys.end(),
                     [](const std::string& key) { return key.starts_with("b:"); });
}

namespace {

// Reads the header that the keyword `header` opens from the items after it, as `ahead` hands
// them out, with `depth` parentheses open before the keyword.
void read_header(Header header, Lexer& ahead, std::size_t depth, const ReservedWords& reserved, UnitScan& scan) {
  const Item name_item = ahead.next_ahead();
  if (name_item == Item::Extended) scan.unreadable_name = true;
  if (name_item != Item::Word) return;
  const std::string_view name = ahead.word();
  if (!is_ascii(name)) scan.unreadable_name = true;
  const std::string name_lower = lower(name);
  // A reserved word names nothing: `package body`, `entity is` of an attribute specification.
  if (reserved.holds(name_lower)) return;
  scan.declared.push_back(name_lower);

  Item follower = ahead.next_ahead();
  std::optional<std::string> entity;
  if ((header == Header::Architecture || header == Header::Configuration) && follower == Item::Word &&
      equals_lower(ahead.word(), "of")) {
    const Item of_item = ahead.next_ahead();
    if (of_item == Item::Extended) scan.unreadable_name = true;
    if (of_item != Item::Word) return;
    if (!is_ascii(ahead.word())) scan.unreadable_name = true;
    entity = lower(ahead.word());
    scan.declared.push_back(*entity);
    follower = ahead.next_ahead();
  }
  if (follower != Item::Word || !equals_lower(ahead.word(), "is") || depth > 0) return;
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

}  // namespace

UnitScan scan_unit_headers(std::string_view bytes, VhdlStandard standard) {
  UnitScan scan;
  const ReservedWords& reserved = reserved_words_of(standard);
  HeaderLexer lexer(bytes, reserved);
  for (Header header = lexer.next(); header != Header::None; header = lexer.next()) {
    Lexer ahead = lexer.ahead();
    read_header(header, ahead, lexer.depth(), reserved, scan);
  }
  sort_unique(scan.declared);
  return scan;
}

NamedWords named_words(std::string_view bytes, VhdlStandard standard, const NameIndex& index) {
  NamedWords words;
  Lexer lexer(bytes, reserved_words_of(standard));
  lexer.set_names(&index);
  std::vector<char> seen(index.size(), 0);
  // The two items before the current one, for `name . all`.
  Item before_last = Item::End;
  Item last = Item::End;
  std::string_view last_word;
  for (Item item = lexer.next(); item != Item::End; before_last = last, last = item, item = lexer.next()) {
    if (item != Item::Word) continue;
    if (lexer.hashed()) index.mark(lexer.hash(), seen);
    if (last == Item::Dot && before_last == Item::Word && equals_lower(lexer.word(), "all")) {
      words.whole_libraries.push_back(lower(last_word));
    }
    last_word = lexer.word();
  }
  sort_unique(words.whole_libraries);
  for (std::size_t n = 0; n < seen.size(); ++n) {
    if (seen[n]) words.names.push_back(n);
  }
  return words;
}

namespace {

// The keyword that opens a design unit, and that `end` repeats to close it.
enum class UnitWord : std::uint8_t { None, Entity, Architecture, Package, Configuration, Context };

// By length first: the scan asks this of every word of the project's files.
[[gnu::always_inline]] inline UnitWord unit_word_of(std::string_view word) {
  switch (word.size()) {
    case 6: return equals_lower(word, "entity") ? UnitWord::Entity : UnitWord::None;
    case 7:
      if (equals_lower(word, "package")) return UnitWord::Package;
      return equals_lower(word, "context") ? UnitWord::Context : UnitWord::None;
    case 12: return equals_lower(word, "architecture") ? UnitWord::Architecture : UnitWord::None;
    case 13: return equals_lower(word, "configuration") ? UnitWord::Configuration : UnitWord::None;
    default: return UnitWord::None;
  }
}

UnitWord closing_word(ScannedUnit::Kind kind) {
  switch (kind) {
    case ScannedUnit::Kind::Entity: return UnitWord::Entity;
    case ScannedUnit::Kind::Architecture: return UnitWord::Architecture;
    case ScannedUnit::Kind::Package:
    case ScannedUnit::Kind::PackageBody: return UnitWord::Package;
    case ScannedUnit::Kind::PackageInstance: return UnitWord::None;
    case ScannedUnit::Kind::Configuration: return UnitWord::Configuration;
    case ScannedUnit::Kind::Context: return UnitWord::Context;
  }
  return UnitWord::None;
}

// Units that cannot hold a package declaration or body.
bool holds_no_package(ScannedUnit::Kind kind) {
  return kind == ScannedUnit::Kind::Configuration || kind == ScannedUnit::Kind::Context ||
         kind == ScannedUnit::Kind::PackageInstance;
}

}  // namespace

std::optional<std::vector<ScannedUnit>> scan_design_units(std::string_view bytes, VhdlStandard standard,
                                                          const NameIndex* index, NamedWords* words) {
  if (index == nullptr) words = nullptr;
  const ReservedWords& reserved = reserved_words_of(standard);
  const auto is_reserved = [&](const std::string& lower_word) { return reserved.holds(lower_word); };
  const auto word_is = [](Item item, const Lexer& lexer, std::string_view text) {
    return item == Item::Word && equals_lower(lexer.word(), text);
  };
  std::vector<ScannedUnit> units;
  // The last unit has begun and no `end` has yet been seen that can only be its own.
  bool open = false;
  // Within `end ... ;`: the words seen after `end`.
  bool in_end = false;
  std::size_t end_words = 0;
  // The previous item was the word `package`.
  bool after_package = false;
  // An instance was seen within the open unit, not yet proved nested by the unit's own end.
  bool nested_instance = false;
  // For `words`: the names seen, and the two items before the current one and the last word,
  // for `name . all`.
  std::vector<char> seen(words != nullptr ? index->size() : 0, 0);
  Item before_last = Item::End;
  Item last = Item::End;
  std::string_view last_word;
  Lexer lexer(bytes, reserved, true, words != nullptr);
  lexer.set_names(index);
  // The item after `package`, and the first word after a unit's possible `end`, are read
  // whatever they are; elsewhere the words the scan does not act on are passed over.
  for (Item item = lexer.next_skipping(); item != Item::End; before_last = last, last = item,
            item = after_package || (in_end && end_words == 0 && open) ? lexer.next() : lexer.next_skipping()) {
    const bool follows_package = std::exchange(after_package, false);
    if (words != nullptr && lexer.skipped() != 0) {
      before_last = lexer.skipped() > 1 ? Item::Word : last;
      last = Item::Word;
      last_word = lexer.skipped_word();
    }
    if (words != nullptr && item == Item::Word) {
      if (lexer.hashed()) index->mark(lexer.hash(), seen);
      if (last == Item::Dot && before_last == Item::Word && equals_lower(lexer.word(), "all")) {
        words->whole_libraries.push_back(lower(last_word));
      }
      last_word = lexer.word();
    }
    if (item == Item::Semicolon) {
      in_end = false;
      continue;
    }
    if (item == Item::Extended) {
      // Recorded by the parse as a name after `package`, which the scan cannot compare.
      if (follows_package) return std::nullopt;
      continue;
    }
    if (item != Item::Word) continue;
    const std::string_view word = lexer.word();
    if (follows_package && !units.empty()) {
      if (!is_ascii(word)) return std::nullopt;
      std::string name = lower(word);
      if (!is_reserved(name)) {
        Lexer ahead = lexer;
        const Item is_item = ahead.next_ahead();
        const bool instance = word_is(is_item, ahead, "is") && word_is(ahead.next_ahead(), ahead, "new");
        units.back().names_after_package.emplace_back(std::move(name), instance);
      }
    }
    if (word.size() == 7 && equals_lower(word, "package")) after_package = true;
    if (lexer.depth() > 0) continue;
    if (word.size() == 3 && !in_end && equals_lower(word, "end")) {
      in_end = true;
      end_words = 0;
      continue;
    }
    if (in_end) {
      // `end package`, `end entity`, ...: only the unit itself can close with its keyword
      // here, as a nested package would have ended the scan at its header.
      if (end_words++ == 0 && open && unit_word_of(word) == closing_word(units.back().kind)) open = false;
      if (end_words == 1 && open && equals_lower(word, units.back().name)) open = false;
      if (!open) nested_instance = false;
      continue;
    }
    const UnitWord unit_word = unit_word_of(word);
    if (unit_word == UnitWord::None) continue;

    Lexer ahead = lexer;
    Item name_item = ahead.next_ahead();
    ScannedUnit unit;
    const std::size_t begin = lexer.word_offset();
    switch (unit_word) {
      case UnitWord::Entity: unit.kind = ScannedUnit::Kind::Entity; break;
      case UnitWord::Architecture: unit.kind = ScannedUnit::Kind::Architecture; break;
      case UnitWord::Configuration: unit.kind = ScannedUnit::Kind::Configuration; break;
      case UnitWord::Context: unit.kind = ScannedUnit::Kind::Context; break;
      case UnitWord::Package:
        unit.kind = ScannedUnit::Kind::Package;
        if (word_is(name_item, ahead, "body")) {
          unit.kind = ScannedUnit::Kind::PackageBody;
          name_item = ahead.next_ahead();
        }
        break;
      case UnitWord::None: break;
    }
    if (name_item == Item::Extended) return std::nullopt;
    if (name_item != Item::Word) continue;
    if (!is_ascii(ahead.word())) return std::nullopt;
    unit.written_name = std::string(ahead.word());
    unit.name = lower(ahead.word());
    // A reserved word names nothing: `entity is` of an attribute specification.
    if (is_reserved(unit.name)) continue;
    unit.name_offset = ahead.word_offset();
    unit.name_size = ahead.word().size();
    Item follower = ahead.next_ahead();
    if (unit.kind == ScannedUnit::Kind::Architecture || unit.kind == ScannedUnit::Kind::Configuration) {
      if (!word_is(follower, ahead, "of")) continue;
      const Item entity_item = ahead.next_ahead();
      if (entity_item == Item::Extended) return std::nullopt;
      if (entity_item != Item::Word) continue;
      if (!is_ascii(ahead.word())) return std::nullopt;
      unit.written_entity = std::string(ahead.word());
      unit.entity = lower(ahead.word());
      follower = ahead.next_ahead();
      // A configuration may name its entity by library: `of lib.e`.
      while (unit.kind == ScannedUnit::Kind::Configuration && follower == Item::Dot) {
        if (ahead.next_ahead() != Item::Word) break;
        unit.written_entity = std::string(ahead.word());
        unit.entity = lower(ahead.word());
        follower = ahead.next_ahead();
      }
    }
    if (!word_is(follower, ahead, "is")) continue;
    if (unit.kind == ScannedUnit::Kind::Package && word_is(ahead.next_ahead(), ahead, "new")) {
      unit.kind = ScannedUnit::Kind::PackageInstance;
    }
    const bool may_nest = unit.kind == ScannedUnit::Kind::Package || unit.kind == ScannedUnit::Kind::PackageBody ||
                          unit.kind == ScannedUnit::Kind::PackageInstance;
    if (open && may_nest && !holds_no_package(units.back().kind)) {
      // An instance within an open unit is most likely one of its declarations (a package
      // body's queue instance): taken as such only once the unit's own end follows.
      if (unit.kind != ScannedUnit::Kind::PackageInstance) return std::nullopt;
      nested_instance = true;
      continue;
    }
    if (nested_instance) return std::nullopt;
    if (!units.empty()) units.back().bytes = begin - units.back().bytes;
    unit.bytes = begin;  // the start, until the next unit's start gives the length
    // An instance ends at its semicolon: nothing can be nested in it.
    open = unit.kind != ScannedUnit::Kind::PackageInstance;
    units.push_back(std::move(unit));
  }
  if (nested_instance) return std::nullopt;
  if (!units.empty()) units.back().bytes = bytes.size() - units.back().bytes;
  if (words != nullptr) {
    sort_unique(words->whole_libraries);
    for (std::size_t n = 0; n < seen.size(); ++n) {
      if (seen[n]) words->names.push_back(n);
    }
  }
  return units;
}

NameIndex::NameIndex(const std::vector<std::string>& names) : count_(names.size()) {
  for (const std::string& name : names) {
    if (!name.empty()) lengths_[first_slot(static_cast<unsigned char>(name[0]))] |= length_bit(name.size());
  }
  std::size_t slots = 16;
  while (slots < names.size() * 4) slots *= 2;
  slots_.assign(slots, Slot{});
  for (std::size_t n = 0; n < names.size(); ++n) {
    std::uint64_t hash = lower_hash(names[n].data(), names[n].size(), names[n].size());
    if (hash == 0) hash = 1;  // as the scan keeps it
    std::size_t slot = static_cast<std::size_t>(hash) & (slots - 1);
    while (slots_[slot].index != 0) slot = (slot + 1) & (slots - 1);
    slots_[slot] = Slot{hash, n + 1};
  }
}

std::vector<std::size_t> find_named_words(std::string_view bytes, VhdlStandard standard, const NameIndex& index) {
  return named_words(bytes, standard, index).names;
}

}  // namespace zevrik

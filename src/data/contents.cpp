/// @file contents.cpp
/// @brief Line splitting of source text, reading of Latin-1 files, and the character reader.
#include "data/contents.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zevrik {
namespace {

constexpr std::uint64_t repeat_byte(std::uint8_t b) { return 0x0101010101010101ULL * b; }
constexpr std::uint64_t kHigh = repeat_byte(0x80);
constexpr std::uint64_t kOnes = repeat_byte(0x01);

// The high bit of every byte of `v` that is zero, and of no other: exact, unlike the
// shorter test whose borrow can mark a byte above a zero one.
constexpr std::uint64_t zero_bytes(std::uint64_t v) {
  constexpr std::uint64_t kLow7 = repeat_byte(0x7F);
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// The high bit of every byte that needs attention: a line terminator or a byte above 0x7F.
// Most words of VHDL text have none, so they are copied whole.
constexpr std::uint64_t special_bytes(std::uint64_t w) {
  return (w & kHigh) | zero_bytes(w ^ repeat_byte('\n')) | zero_bytes(w ^ repeat_byte('\r'));
}

std::size_t count_high_bytes(std::string_view bytes) {
  std::size_t count = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    // Sum of the high bits, one per byte, without a popcount instruction.
    count += static_cast<std::size_t>((((w & kHigh) >> 7) * kOnes) >> 56);
  }
  for (; i < bytes.size(); ++i) count += static_cast<std::uint8_t>(bytes[i]) >> 7;
  return count;
}

std::error_code last_os_error() { return std::error_code(errno, std::system_category()); }

}  // namespace

void LineOffsets::clear() {
  narrow_.clear();
  wide_.clear();
}

void LineOffsets::shrink_to_fit() {
  narrow_.shrink_to_fit();
  wide_.shrink_to_fit();
}

void LineOffsets::push_wide(std::size_t offset) {
  if (wide_.empty()) {
    wide_.reserve(narrow_.size() + 1);
    wide_.assign(narrow_.begin(), narrow_.end());
    narrow_ = std::vector<std::uint32_t>();
  }
  wide_.push_back(offset);
}

/// Builds a Contents in one pass: copies (and for Latin-1 widens) the text into the line
/// buffer and records the start of every line as it goes.
class ContentsBuilder {
 public:
  // ASCII text without a carriage return, the common case: the text is copied whole and only
  // the line feeds are looked for, in the same pass that makes sure of the case. Gives
  // nothing for text that holds a carriage return or a byte beyond ASCII.
  // With `owned` (the storage `input` views), that storage becomes the line buffer itself.
  static std::optional<Contents> plain_lines(std::string_view input, std::string* owned = nullptr) {
    Contents c;
    LineOffsets& starts = c.line_starts_;
    starts.reserve(input.size() / 32 + 2);
    starts.push_back(0);
    const char* const data = input.data();
    const std::size_t size = input.size();
    std::size_t i = 0;
    bool special = false;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the line feeds' places, and whether any byte has its high bit
    // set or is a carriage return.
    __m128i seen = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      seen = _mm_or_si128(seen, _mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
      for (auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
           feeds != 0; feeds &= feeds - 1) {
        starts.push_back(i + static_cast<std::size_t>(std::countr_zero(feeds)) + 1);
      }
    }
    special = _mm_movemask_epi8(seen) != 0;
#endif
    for (; i < size; ++i) {
      const auto b = static_cast<std::uint8_t>(data[i]);
      special = special || b >= 0x80 || b == '\r';
      if (b == '\n') starts.push_back(i + 1);
    }
    if (special) return std::nullopt;
    // The last line need not end with a line feed.
    if (starts.back() != size) starts.push_back(size);
    if (starts.size() == 1) starts.clear();
    starts.shrink_to_fit();
    if (owned) {
      c.text_ = std::move(*owned);
    } else {
      c.text_.assign(input);
    }
    return c;
  }

  // `from_latin1` of bytes the caller gives up: plain ASCII keeps them as they are.
  static Contents from_latin1_owned(std::string&& bytes) {
    if (auto plain = plain_lines(bytes, &bytes)) return std::move(*plain);
    return split<true>(bytes, bytes.size() + count_high_bytes(bytes));
  }

  // kLatin1: every byte above 0x7F becomes two UTF-8 bytes; otherwise bytes are copied.
  template <bool kLatin1>
  static Contents split(std::string_view input, std::size_t output_size) {
    Contents c;
    c.text_.resize(output_size);
    c.line_starts_.reserve(input.size() / 32 + 2);
    c.line_starts_.push_back(0);

    char* const base = c.text_.data();
    char* dst = base;
    const char* src = input.data();
    const char* const end = src + input.size();
    bool ascii = true;
    auto end_line = [&] {
      if (!ascii) {
        const std::size_t line = c.line_starts_.size() - 1;
        if (c.non_ascii_.size() <= line / 64) c.non_ascii_.resize(line / 64 + 1, 0);
        c.non_ascii_[line / 64] |= std::uint64_t{1} << (line % 64);
      }
      c.line_starts_.push_back(static_cast<std::size_t>(dst - base));
      ascii = true;
    };

    while (src != end) {
      if (end - src >= 8) {
        std::uint64_t w;
        std::memcpy(&w, src, 8);
        // The output has room for the eight bytes: it is never shorter than the input left.
        std::memcpy(dst, &w, 8);
        const std::uint64_t special = special_bytes(w);
        // Skip to the first byte that needs attention, or past all eight.
        const std::size_t plain = special == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(special)) / 8;
        src += plain;
        dst += plain;
        if (plain == 8) continue;
      }
      const auto b = static_cast<std::uint8_t>(*src++);
      if (b == '\n') {
        *dst++ = '\n';
        end_line();
      } else if (b == '\r') {
        *dst++ = '\n';
        if (src != end && *src == '\n') ++src;
        end_line();
      } else if (b < 0x80) {
        *dst++ = static_cast<char>(b);
      } else {
        ascii = false;
        if constexpr (kLatin1) {
          *dst++ = static_cast<char>(b < 0xC0 ? 0xC2 : 0xC3);
          *dst++ = static_cast<char>(b < 0xC0 ? b : b - 0x40);
        } else {
          *dst++ = static_cast<char>(b);
        }
      }
    }
    if (static_cast<std::size_t>(dst - base) > c.line_starts_.back()) end_line();
    c.text_.resize(static_cast<std::size_t>(dst - base));
    if (c.line_starts_.size() == 1) c.line_starts_.clear();
    c.line_starts_.shrink_to_fit();
    return c;
  }
};

Contents Contents::from_str(std::string_view text) {
  if (auto plain = ContentsBuilder::plain_lines(text)) return std::move(*plain);
  if (count_high_bytes(text) == 0) return ContentsBuilder::split<false>(text, text.size());
  const std::string clean = utf8_lossy(text);
  return ContentsBuilder::split<false>(clean, clean.size());
}

Contents Contents::from_latin1(std::string_view bytes) {
  if (auto plain = ContentsBuilder::plain_lines(bytes)) return std::move(*plain);
  return ContentsBuilder::split<true>(bytes, bytes.size() + count_high_bytes(bytes));
}

namespace {

// Reads the file whole into storage that `grow(capacity, kept)` provides: storage of at least
// `capacity` bytes whose first `kept` bytes hold what was read so far. Gives the size read.
template <class Grow>
Result<std::size_t, std::error_code> read_whole_file(std::string_view path, Grow&& grow) {
  const std::string name(path);
  // Non-blocking, so that opening a FIFO cannot wait for a writer forever.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return make_err(last_os_error());
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};

  struct stat st {};
  if (::fstat(fd, &st) != 0) return make_err(last_os_error());
  // A FIFO, socket or device may never end (/dev/zero) or never start: only files and
  // folders (whose read gives the system's own "Is a directory") are read.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return make_err(std::make_error_code(std::errc::invalid_argument));

  // Read straight into storage of the file's size, growing it only if the file grew.
  std::size_t capacity = (st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0) + 1;
  std::size_t size = 0;
  char* data = grow(capacity, size);
  for (;;) {
    if (size == capacity) {
      capacity *= 2;
      data = grow(capacity, size);
    }
    const ssize_t n = ::read(fd, data + size, capacity - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_err(last_os_error());
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  return size;
}

}  // namespace

Result<std::string_view, std::error_code> read_file_into(std::string_view path, std::vector<char>& buffer) {
  auto size = read_whole_file(path, [&buffer](std::size_t capacity, std::size_t) {
    if (buffer.size() < capacity) buffer.resize(capacity);
    return buffer.data();
  });
  if (!size.ok()) return make_err(size.error());
  return std::string_view(buffer.data(), size.value());
}

Result<Contents, std::error_code> Contents::read_latin1_file(std::string_view path) {
  // Read into a string that a plain ASCII text keeps as its line buffer, so the file is in
  // memory once, not twice, while its lines are made. The zero fill of the growth costs less
  // than the copy it saves.
  std::string bytes;
  auto size = read_whole_file(path, [&bytes](std::size_t capacity, std::size_t) {
    bytes.resize(capacity);
    return bytes.data();
  });
  if (!size.ok()) return make_err(size.error());
  bytes.resize(size.value());
  return ContentsBuilder::from_latin1_owned(std::move(bytes));
}

std::vector<std::string_view> Contents::lines() const {
  std::vector<std::string_view> out;
  out.reserve(num_lines());
  for (std::size_t i = 0; i < num_lines(); ++i) out.push_back(line(i));
  return out;
}

Position Contents::end() const {
  if (num_lines() == 0) return Position{0, 0};
  const std::size_t last = num_lines() - 1;
  const std::string_view text = line(last);
  std::uint32_t units = 0;
  if (line_is_ascii(last)) {
    units = static_cast<std::uint32_t>(text.size());
  } else {
    for (std::size_t i = 0; i < text.size();) {
      const Utf8Char ch = decode_utf8(text, i);
      units += utf16_length(ch.code_point);
      i += ch.length;
    }
  }
  return Position{static_cast<std::uint32_t>(last), units};
}

ContentReader::ContentReader(const Contents& contents) : contents_(&contents) { load_line(); }

void ContentReader::load_line() {
  const auto line = contents_->get_line(state_.pos.line);
  line_ = line ? *line : std::string_view();
}

void ContentReader::set_state(const ReaderState& state) {
  const bool same_line = state.pos.line == state_.pos.line;
  state_ = state;
  if (!same_line) load_line();
}

void ContentReader::advance(std::uint32_t length, char32_t code_point) {
  if (code_point == '\n') {
    ++state_.pos.line;
    state_.pos.character = 0;
    state_.idx = 0;
    load_line();
  } else {
    state_.pos.character += utf16_length(code_point);
    state_.idx += length;
  }
}

ContentReader::Char ContentReader::peek_slow() const {
  if (at_end()) return std::optional<std::uint8_t>();
  const auto b = static_cast<std::uint8_t>(line_[state_.idx]);
  if (b < 0x80) return std::optional<std::uint8_t>(b);
  const Utf8Char ch = decode_utf8(line_, state_.idx);
  if (ch.code_point > 0xFF) return make_err(Utf8ToLatin1Error{state_.pos, ch.code_point});
  return std::optional<std::uint8_t>(static_cast<std::uint8_t>(ch.code_point));
}

ContentReader::Char ContentReader::peek_lowercase() const {
  Char c = peek();
  if (c.ok() && c.value()) *c.value() = latin1_lowercase(*c.value());
  return c;
}

ContentReader::Char ContentReader::pop_slow() {
  if (at_end()) return std::optional<std::uint8_t>();
  const auto b = static_cast<std::uint8_t>(line_[state_.idx]);
  if (b < 0x80) {
    advance(1, b);
    return std::optional<std::uint8_t>(b);
  }
  const Utf8Char ch = decode_utf8(line_, state_.idx);
  const Position at = state_.pos;
  advance(ch.length, ch.code_point);
  if (ch.code_point > 0xFF) return make_err(Utf8ToLatin1Error{at, ch.code_point});
  return std::optional<std::uint8_t>(static_cast<std::uint8_t>(ch.code_point));
}

void ContentReader::skip_slow() {
  if (at_end()) return;
  const auto b = static_cast<std::uint8_t>(line_[state_.idx]);
  if (b < 0x80) {
    advance(1, b);
    return;
  }
  const Utf8Char ch = decode_utf8(line_, state_.idx);
  advance(ch.length, ch.code_point);
}

Result<bool, Utf8ToLatin1Error> ContentReader::skip_if(std::uint8_t byte) {
  Char c = peek();
  if (!c.ok()) return make_err(std::move(c).error());
  if (c.value() != byte) return false;
  skip();
  return true;
}

std::optional<Latin1String> ContentReader::value_at(std::size_t line, std::uint32_t start,
                                                    std::uint32_t end) const {
  const auto text = contents_->get_line(line);
  if (!text || start > end) return std::nullopt;
  if (contents_->line_is_ascii(line)) {
    if (end > text->size()) return std::nullopt;
    return Latin1String(text->substr(start, end - start));
  }
  // Walk to the byte offsets of both UTF-16 offsets; landing inside a pair means a cut.
  std::size_t i = 0;
  std::uint32_t units = 0;
  auto seek = [&](std::uint32_t target) {
    while (units < target && i < text->size()) {
      const Utf8Char ch = decode_utf8(*text, i);
      units += utf16_length(ch.code_point);
      i += ch.length;
    }
    return units == target;
  };
  if (!seek(start)) return std::nullopt;
  const std::size_t first = i;
  if (!seek(end)) return std::nullopt;
  auto value = Latin1String::from_utf8(text->substr(first, i - first));
  if (!value.ok()) return std::nullopt;
  return std::move(value).value();
}

}  // namespace zevrik

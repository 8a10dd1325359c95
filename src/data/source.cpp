/// @file source.cpp
/// @brief File paths and identities, sources, position order, and source excerpts.
#include "data/source.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "data/latin_1.h"

namespace zevrik {
namespace {

// ---- Path components ------------------------------------------------------------------

// Rank of a component in the order of paths: the root first, then "..", then names.
enum class ComponentRank : std::uint8_t { Root, Parent, Normal };

struct Component {
  ComponentRank rank;
  std::string_view text;
};

// Walks the components of a POSIX path, skipping empty and "." components.
class ComponentIter {
 public:
  explicit ComponentIter(std::string_view path) : path_(path) {}
  // Starts just after a separator at `from`: what lies before is taken as already walked.
  ComponentIter(std::string_view path, std::size_t from) : path_(path), pos_(from) {}

  std::optional<Component> next() {
    if (pos_ == 0 && !path_.empty() && path_[0] == '/') {
      pos_ = 1;
      return Component{ComponentRank::Root, path_.substr(0, 1)};
    }
    while (pos_ < path_.size()) {
      std::size_t end = path_.find('/', pos_);
      if (end == std::string_view::npos) end = path_.size();
      const std::string_view text = path_.substr(pos_, end - pos_);
      pos_ = end + 1;
      if (text.empty() || text == ".") continue;
      return Component{text == ".." ? ComponentRank::Parent : ComponentRank::Normal, text};
    }
    return std::nullopt;
  }

 private:
  std::string_view path_;
  std::size_t pos_ = 0;
};

std::strong_ordering compare_components(const Component& a, const Component& b) {
  if (a.rank != b.rank) return a.rank <=> b.rank;
  return a.text.compare(b.text) <=> 0;
}

// ---- Verbatim paths ---------------------------------------------------------------------

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char ch = decode_utf8(text, i);
    if (ch.code_point == 0xFFFD && ch.length == 1) return false;
    i += ch.length;
  }
  return true;
}

std::size_t utf16_units(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char ch = decode_utf8(utf8, i);
    units += utf16_length(ch.code_point);
    i += ch.length;
  }
  return units;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

constexpr std::array<std::string_view, 22> kReservedDeviceNames = {
    "AUX",  "NUL",  "PRN",  "CON",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool is_acceptable_file_name(std::string_view name) {
  if (name.empty()) return false;
  if (name.size() > 255 && utf16_units(name) > 255) return false;
  for (char c : name) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x20 || std::strchr("\"*/:<>?\\|", c) != nullptr) return false;
  }
  if (name.back() == ' ' || name.back() == '.') return false;

  const std::size_t dot = name.rfind('.');
  std::string_view stem = (dot == std::string_view::npos || dot == 0) ? name : name.substr(0, dot);
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.remove_suffix(1);
  for (std::string_view reserved : kReservedDeviceNames) {
    if (equals_ignoring_ascii_case(stem, reserved)) return false;
  }
  return true;
}

// ---- Absolute paths ---------------------------------------------------------------------

std::string current_folder(std::string& error) {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) {
      error = std::strerror(errno);
      return std::string();
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The path joined to the current folder when relative, with repeated separators and "."
// components dropped; ".." stays, since links are not resolved.
std::optional<std::string> make_absolute(std::string_view path, std::string& error) {
  if (path.empty()) {
    error = "cannot make an empty path absolute";
    return std::nullopt;
  }
  std::string result;
  if (path[0] != '/') {
    result = current_folder(error);
    if (!error.empty()) return std::nullopt;
  }
  ComponentIter it(path);
  while (auto c = it.next()) {
    if (c->rank == ComponentRank::Root) continue;
    if (result.empty() || result.back() != '/') result += '/';
    result += c->text;
  }
  if (result.empty()) result = "/";
  if (path.back() == '/' && result.back() != '/') result += '/';
  return result;
}

// ---- Excerpts ---------------------------------------------------------------------------

std::size_t decimal_digits(std::uint64_t n) {
  std::size_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

std::string_view trim_line_feeds(std::string_view text) {
  while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

void append_marker_line(std::string& out, std::size_t width, std::uint32_t index, std::string_view text,
                        const Range& range) {
  out.append(width, ' ');
  out += "  |  ";
  const Position s = range.start;
  const Position e = range.end;
  std::uint32_t column = 0;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char ch = decode_utf8(text, i);
    const Position place{index, column};
    char mark;
    if (place < s) {
      mark = ' ';
    } else if (place < e) {
      mark = '~';
    } else {
      break;
    }
    out.append(ch.code_point == '\t' ? 4 : 1, mark);
    column += utf16_length(ch.code_point);
    i += ch.length;
  }
  if (index == e.line && column < e.character) out.append(e.character - column, '~');
  out += '\n';
}

void append_excerpt_line(std::string& out, std::size_t width, std::uint32_t index, std::string_view line,
                         const Range& range) {
  const std::string_view text = trim_line_feeds(line);
  const std::string number = std::to_string(static_cast<std::uint64_t>(index) + 1);
  if (number.size() < width) out.append(width - number.size(), ' ');
  out += number;
  const bool inside = range.start.line <= index && index <= range.end.line;
  out += inside ? " --> " : "  |  ";
  // The runs between tabs in one append each: a report of many diagnostics is mostly these.
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t tab = text.find('\t', from);
    out.append(text.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
    if (tab == std::string_view::npos) break;
    out += "    ";
    from = tab + 1;
  }
  out += '\n';
  if (inside) append_marker_line(out, width, index, text, range);
}

}  // namespace

// ---- Verbatim paths ---------------------------------------------------------------------

bool is_simplifiable_verbatim_path(std::string_view path) {
  constexpr std::string_view kVerbatim = "\\\\?\\";
  if (!path.starts_with(kVerbatim) || !is_valid_utf8(path)) return false;
  std::string_view rest = path.substr(kVerbatim.size());
  // The prefix component runs up to the first separator and must be exactly "X:".
  const std::size_t sep = rest.find('\\');
  const std::string_view prefix = rest.substr(0, sep);
  const auto letter = prefix.empty() ? 0 : static_cast<unsigned char>(prefix[0]);
  if (prefix.size() != 2 || prefix[1] != ':' || !((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) {
    return false;
  }
  rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep);
  // Verbatim paths separate by backslashes only; empty components are skipped.
  std::size_t pos = 0;
  while (pos < rest.size()) {
    std::size_t end = rest.find('\\', pos);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view name = rest.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty()) continue;
    if (name == "." || name == "..") return false;
    if (!is_acceptable_file_name(name)) return false;
  }
  return path.size() <= 260 || utf16_units(path) <= 260;
}

std::string simplify_verbatim_path(std::string_view path) {
  if (is_simplifiable_verbatim_path(path)) return std::string(path.substr(4));
  return std::string(path);
}

// ---- FilePath, FileId -------------------------------------------------------------------

FilePath FilePath::create(std::string_view path) {
  std::string error;
  std::optional<std::string> absolute = make_absolute(path, error);
  if (!absolute) {
    // One write, so the line is never split by output of other threads.
    const std::string line = "Could not create absolute path " + utf8_lossy(path) + ": " + error + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return FilePath(std::string(path));
  }
  return FilePath(simplify_verbatim_path(*absolute));
}

std::string FilePath::to_string() const { return utf8_lossy(path_); }

std::string FilePath::debug() const { return "FilePath(" + debug_quoted(to_string()) + ")"; }

std::vector<std::string_view> FilePath::components() const {
  std::vector<std::string_view> out;
  ComponentIter it(path_);
  while (auto c = it.next()) out.push_back(c->text);
  return out;
}

bool operator==(const FilePath& a, const FilePath& b) { return (a <=> b) == 0; }

std::strong_ordering operator<=>(const FilePath& a, const FilePath& b) {
  if (a.path_ == b.path_) return std::strong_ordering::equal;
  // Sorted maps of files compare long paths that share most of their folders: the
  // components of a common prefix up to a separator are equal, so the walk starts after it.
  const std::string_view pa = a.path_;
  const std::string_view pb = b.path_;
  const std::size_t common = static_cast<std::size_t>(
      std::mismatch(pa.begin(), pa.begin() + static_cast<std::ptrdiff_t>(std::min(pa.size(), pb.size())), pb.begin())
          .first -
      pa.begin());
  const std::size_t slash = common == 0 ? std::string_view::npos : pa.rfind('/', common - 1);
  const std::size_t from = slash == std::string_view::npos ? 0 : slash + 1;
  ComponentIter ia = from == 0 ? ComponentIter(pa) : ComponentIter(pa, from);
  ComponentIter ib = from == 0 ? ComponentIter(pb) : ComponentIter(pb, from);
  for (;;) {
    const auto ca = ia.next();
    const auto cb = ib.next();
    if (!ca || !cb) return ca.has_value() <=> cb.has_value();
    if (const auto order = compare_components(*ca, *cb); order != 0) return order;
  }
}

std::uint64_t hash_path_components(const FilePath& path) {
  FnvHasher hasher;
  ComponentIter it(path.native());
  while (auto c = it.next()) {
    hasher.write_variant(static_cast<std::uint64_t>(c->rank));
    hasher.write_text(c->text);
  }
  return hasher.finish();
}

FileId FileId::create(std::string_view path) { return FileId(FilePath::create(path)); }

std::string FileId::debug() const {
  return "FileId { name: " + name.debug() + ", hash: " + std::to_string(hash) + " }";
}

// ---- Sources ----------------------------------------------------------------------------

std::uint64_t text_digest(std::string_view text) {
  // Four lanes of add and multiply by an odd constant, 32 bytes a step. Each step is a
  // bijection of a lane's state for a fixed word, so a change of one word always changes
  // that lane; the lanes and the tail are folded together at the end.
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t lane[4] = {text.size(), 1, 2, 3};
  const char* p = text.data();
  for (std::size_t steps = text.size() / 32; steps > 0; --steps, p += 32) {
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint64_t word;
      std::memcpy(&word, p + 8 * k, 8);
      lane[k] = (lane[k] + word) * kMul;
    }
  }
  std::uint64_t h = 0;
  for (std::size_t k = 0; k < 4; ++k) h = ((h ^ lane[k] ^ (lane[k] >> 29)) + k) * kMul;
  for (std::size_t rest = text.size() % 32; rest > 0;) {
    const std::size_t n = std::min<std::size_t>(8, rest);
    std::uint64_t word = 0;
    std::memcpy(&word, p, n);
    h = (h + word) * kMul;
    p += n;
    rest -= n;
  }
  return h ^ (h >> 32);
}

namespace {

// All lines of a text lie in one buffer, one after another.
std::string_view whole_text(const Contents& contents) {
  if (contents.num_lines() == 0) return {};
  const std::string_view last = contents.line(contents.num_lines() - 1);
  const char* first = contents.line(0).data();
  return std::string_view(first, static_cast<std::size_t>(last.data() + last.size() - first));
}

// The text a thread read back last. The report shows the diagnostics of one file after
// another (a thread a run of them), so one file suffices, and its room is bounded.
struct ReadBack {
  FilePath path;
  std::uint64_t digest = 0;
  std::shared_ptr<const Contents> contents;
};

}  // namespace

ContentsReadGuard UniqueSource::contents() const {
  std::shared_lock lock(lock_);
  if (!released_) return ContentsReadGuard(std::move(lock), contents_);
  lock.unlock();
  return ContentsReadGuard(read_back());
}

void UniqueSource::release_text() const {
  if (origin_ != TextOrigin::File) return;
  const std::unique_lock write(lock_);
  if (released_) return;
  released_digest_ = text_digest(whole_text(contents_));
  // Moved out, not assigned over: a string assigned an empty one keeps its buffer.
  { const Contents gone = std::move(contents_); }
  contents_ = Contents();
  released_ = true;
}

std::shared_ptr<const Contents> UniqueSource::read_back() const {
  thread_local ReadBack last;
  if (last.contents && last.digest == released_digest_ && last.path == file_id_.name) return last.contents;
  // The text before it goes first: a reader still holding it keeps it alive.
  last.contents.reset();
  // A file gone or changed no longer holds the text the positions point into: none of it is
  // shown rather than lines of another text.
  auto contents = std::make_shared<Contents>();
  if (auto read = Contents::read_latin1_file(file_id_.name.native())) {
    if (text_digest(whole_text(read.value())) == released_digest_) *contents = std::move(read).value();
  }
  last = ReadBack{file_id_.name, released_digest_, contents};
  return contents;
}

std::string UniqueSource::debug() const {
  return "UniqueSource { file_id: " + file_id_.debug() + ", contents: \"...\" }";
}

void Source::free_file(Shared* shared) noexcept { std::unique_ptr<Shared>(shared).reset(); }

Source Source::inline_source(std::string_view path, std::string_view text) {
  return Source(FileId::create(path), Contents::from_str(text));
}

Source Source::from_latin1_bytes(std::string_view path, std::string_view bytes) {
  return Source(FileId::create(path), Contents::from_latin1(bytes));
}

Result<Source, std::error_code> Source::from_latin1_file(std::string_view path) {
  auto contents = Contents::read_latin1_file(path);
  if (!contents.ok()) return make_err(contents.error());
  return Source(FileId::create(path), std::move(contents).value(), TextOrigin::File);
}

// ---- Positions --------------------------------------------------------------------------

SrcPos SrcPos::combine(const SrcPos& other) const {
  return SrcPos(source, Range{std::min(range.start, other.range.start), std::max(range.end, other.range.end)});
}

std::weak_ordering operator<=>(const SrcPos& a, const SrcPos& b) {
  if (!a.source.same_object(b.source)) {
    if (const auto order = a.source.file_path() <=> b.source.file_path(); order != 0) return order;
  }
  return a.range.start <=> b.range.start;
}

std::string SrcPos::debug() const { return "SrcPos { source: " + source.debug() + ", range: " + range.debug() + " }"; }

std::string SrcPos::show(std::string_view message) const {
  const Position s = range.start;
  const Position e = range.end;
  // The gutter fits the start line's number plus two, whatever lines are shown.
  const std::size_t width = decimal_digits(static_cast<std::uint64_t>(s.line) + 3);

  std::string excerpt;
  {
    const ContentsReadGuard contents = source.contents();
    const std::uint32_t first = s.line < 2 ? 0 : s.line - 2;
    const std::uint64_t last = static_cast<std::uint64_t>(e.line) + 2;
    bool any = false;
    for (std::uint64_t index = first; index <= last && index < contents->num_lines(); ++index) {
      any = true;
      append_excerpt_line(excerpt, width, static_cast<std::uint32_t>(index), contents->line(index), range);
    }
    if (!any) append_excerpt_line(excerpt, width, s.line, std::string_view(), range);
  }

  std::string out;
  out.reserve(message.size() + excerpt.size() + 64);
  out += message;
  out += '\n';
  out.append(width, ' ');
  out += " --> ";
  out += source.file_name();
  out += ':';
  out += std::to_string(static_cast<std::uint64_t>(s.line) + 1);
  out += '\n';
  out.append(width, ' ');
  out += "  |\n";
  out += excerpt;
  return out;
}

}  // namespace zevrik

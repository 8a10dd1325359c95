/// @file source.h
/// @brief Source files held in memory, their identities, and positions within them.
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "data/contents.h"
#include "data/hash.h"
#include "data/position.h"
#include "data/result.h"

namespace zevrik {

/// Whether a Windows verbatim path (`\\?\C:\...`) may lose its prefix without changing its
/// meaning: a verbatim disk prefix, then only normal names that are valid file names, are
/// no reserved device names, and a path of at most 260 UTF-16 units.
bool is_simplifiable_verbatim_path(std::string_view path);

/// The path without its `\\?\` prefix when it may be simplified, else the path unchanged.
/// POSIX paths never carry the prefix, so for them this is the identity.
std::string simplify_verbatim_path(std::string_view path);

/// The absolute path of a file, as made when the path was first given to the system. Paths
/// compare component by component: repeated separators and "." components do not count.
class FilePath {
 public:
  FilePath() = default;

  /// Makes `path` absolute against the current folder without resolving links. On failure
  /// (the empty path among them) writes "Could not create absolute path {path}: {error}" to
  /// standard error and keeps the path unchanged.
  static FilePath create(std::string_view path);

  /// Takes a path as it is, with no absolute-making and no report (tests, inline sources
  /// whose path is already final).
  static FilePath from_raw(std::string path) { return FilePath(std::move(path)); }

  /// The path bytes as the platform holds them.
  const std::string& native() const { return path_; }
  /// The path as text, with invalid UTF-8 replaced (the display form).
  std::string to_string() const;
  /// Debug form: FilePath("...").
  std::string debug() const;

  /// The components compared for equality and order; a leading "/" is the first component.
  std::vector<std::string_view> components() const;

  friend bool operator==(const FilePath& a, const FilePath& b);
  friend std::strong_ordering operator<=>(const FilePath& a, const FilePath& b);

 private:
  explicit FilePath(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

/// A 64-bit hash of a path's components, equal for paths that compare equal.
std::uint64_t hash_path_components(const FilePath& path);

/// The identity of a source file: its absolute path and the hash of that path, computed once.
struct FileId {
  FilePath name;
  std::uint64_t hash = 0;

  /// FilePath::create of the path and the hash of the result.
  static FileId create(std::string_view path);
  explicit FileId(FilePath path) : name(std::move(path)), hash(hash_path_components(name)) {}

  /// Equal hashes first, then equal paths.
  friend bool operator==(const FileId& a, const FileId& b) { return a.hash == b.hash && a.name == b.name; }
  std::string debug() const;
};

/// Read access to a source's contents: while the source's read lock is held, or, for a text
/// read back from its file, while the guard holds that copy.
class ContentsReadGuard {
 public:
  ContentsReadGuard(std::shared_lock<std::shared_mutex> lock, const Contents& contents)
      : lock_(std::move(lock)), contents_(&contents) {}
  explicit ContentsReadGuard(std::shared_ptr<const Contents> read_back)
      : contents_(read_back.get()), read_back_(std::move(read_back)) {}

  const Contents& get() const { return *contents_; }
  const Contents& operator*() const { return *contents_; }
  const Contents* operator->() const { return contents_; }

 private:
  std::shared_lock<std::shared_mutex> lock_;
  const Contents* contents_;
  std::shared_ptr<const Contents> read_back_;
};

/// Where a source's text came from: only a file's text can be let go, as only a file can
/// give it back.
enum class TextOrigin : std::uint8_t { Inline, File };

/// One source file: its identity and its lines, which sit behind a reader-writer lock.
///
/// Once a file is parsed, a checking run reads its text again only for the excerpts of its
/// diagnostics, so the text may be let go: a reader then gets the file read again, and an
/// empty text when the file no longer holds the text that was let go.
class UniqueSource {
 public:
  UniqueSource(FileId file_id, Contents contents, TextOrigin origin = TextOrigin::Inline)
      : file_id_(std::move(file_id)), contents_(std::move(contents)), origin_(origin) {}
  UniqueSource(const UniqueSource&) = delete;
  UniqueSource& operator=(const UniqueSource&) = delete;

  const FileId& file_id() const { return file_id_; }
  /// Takes the read lock; the contents stay readable while the guard lives. After
  /// `release_text`, the text read back from the file instead.
  ContentsReadGuard contents() const;
  /// Lets go of the text of a source read from its file; the next readers read it from there.
  /// Waits for the readers that hold the lock. Nothing for an inline source.
  void release_text() const;
  /// Debug form; the text is shown as "..." and never printed.
  std::string debug() const;

 private:
  // The text read back from the file: the same text, or an empty one.
  std::shared_ptr<const Contents> read_back() const;

  FileId file_id_;
  mutable std::shared_mutex lock_;
  // Empty once let go; changed only under the write lock.
  mutable Contents contents_;
  TextOrigin origin_;
  mutable bool released_ = false;
  // The digest of the text let go, set before `released_`.
  mutable std::uint64_t released_digest_ = 0;
};

/// A 64-bit digest of a text, to tell whether a file read again still holds it. Eight bytes
/// a step, so taking it of every file costs little beside the parse.
std::uint64_t text_digest(std::string_view text);

/// A shared handle to one UniqueSource; copies share the file. Equal and hashed by FileId,
/// ordered by file path.
///
/// Every position holds one, and so every entity, token position and diagnostic: the handle
/// is one pointer to the file and its count of holders, half the size of a shared_ptr.
class Source {
 public:
  /// A source with the given path (made absolute) and text; no file is read.
  static Source inline_source(std::string_view path, std::string_view text);
  /// A source with the given path (made absolute) over Latin-1 bytes, read as a file holding
  /// them would be.
  static Source from_latin1_bytes(std::string_view path, std::string_view bytes);
  /// Reads a file as Latin-1 text; the operating system's error is returned unchanged and
  /// nothing is made when reading fails.
  static Result<Source, std::error_code> from_latin1_file(std::string_view path);
  /// A source over contents already made, under an existing identity; `TextOrigin::File`
  /// when they are the text of the file at its path as read, which lets the text be let go.
  Source(FileId file_id, Contents contents, TextOrigin origin = TextOrigin::Inline)
      : shared_(std::make_unique<Shared>(std::move(file_id), std::move(contents), origin).release()) {}
  Source(const Source& other) noexcept : shared_(other.shared_) {
    if (shared_) shared_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  Source(Source&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
  Source& operator=(const Source& other) noexcept {
    Source copy(other);
    std::swap(shared_, copy.shared_);
    return *this;
  }
  Source& operator=(Source&& other) noexcept {
    std::swap(shared_, other.shared_);
    return *this;
  }
  ~Source() { release(); }

  const FileId& file_id() const { return shared_->source.file_id(); }
  const FilePath& file_path() const { return shared_->source.file_id().name; }
  /// The file path as text, as messages show it.
  std::string file_name() const { return file_path().to_string(); }
  /// Takes the read lock; the contents stay readable while the guard lives.
  ContentsReadGuard contents() const { return shared_->source.contents(); }
  /// Lets go of the text of a source read from its file, once it is parsed: the readers after
  /// it (excerpts, mostly) read the file again. Nothing for an inline source.
  void release_text() const { shared_->source.release_text(); }
  /// True when both handles share one UniqueSource.
  bool same_object(const Source& other) const { return shared_ == other.shared_; }
  /// Debug form: Source(UniqueSource { .. }).
  std::string debug() const { return "Source(" + shared_->source.debug() + ")"; }

  friend bool operator==(const Source& a, const Source& b) {
    return a.shared_ == b.shared_ || a.file_id() == b.file_id();
  }
  friend std::strong_ordering operator<=>(const Source& a, const Source& b) {
    return a.file_path() <=> b.file_path();
  }

 private:
  struct Shared {
    Shared(FileId file_id, Contents contents, TextOrigin origin)
        : source(std::move(file_id), std::move(contents), origin) {}
    std::atomic<std::size_t> holders{1};
    const UniqueSource source;
  };

  void release() noexcept {
    // The last holder frees the file; acquire-release orders every holder's reads before it.
    if (shared_ && shared_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) free_file(shared_);
  }
  // Out of line: the file's teardown would otherwise be copied into every handle's destructor.
  [[gnu::noinline]] static void free_file(Shared* shared) noexcept;

  // The empty state of an OptionalSrcPos, which never lets it be read.
  Source() noexcept : shared_(nullptr) {}
  friend class OptionalSrcPos;

  // Null only in a handle that was moved from, and in an OptionalSrcPos without a position.
  Shared* shared_;
};

/// Maps keyed by source feed only the FileId's hash.
inline void hash_append(FnvHasher& hasher, const Source& source) { hasher.write_u64(source.file_id().hash); }

/// A range in a source: the position of every token, node, declaration and diagnostic.
struct SrcPos {
  Source source;
  Range range;

  SrcPos(Source src, Range r) : source(std::move(src)), range(r) {}

  Position start() const { return range.start; }
  Position end() const { return range.end; }

  /// A position on this source from the smaller start to the larger end of both.
  SrcPos combine(const SrcPos& other) const;

  /// The message, the location line and the source excerpt with markers under the range.
  std::string show(std::string_view message) const;

  /// Debug form: SrcPos { source: Source(..), range: Range { .. } }.
  std::string debug() const;

  /// Same source and same range.
  friend bool operator==(const SrcPos& a, const SrcPos& b) { return a.range == b.range && a.source == b.source; }
  /// The order of every sort by position: file path, then start line, then start character.
  /// Ends are not compared, so positions that differ only in their end are equivalent.
  friend std::weak_ordering operator<=>(const SrcPos& a, const SrcPos& b);
};

/// An optional position in the room of the position itself: the source handle is null
/// when there is none. Every entity holds one (its declaring identifier), and a
/// `std::optional<SrcPos>` would add 8 bytes to each. Reads as a `std::optional<SrcPos>` and
/// converts to one.
class OptionalSrcPos {
 public:
  OptionalSrcPos() noexcept : pos_(Source(), Range{}) {}
  OptionalSrcPos(std::nullopt_t) noexcept : OptionalSrcPos() {}
  OptionalSrcPos(SrcPos pos) noexcept : pos_(std::move(pos)) {}
  OptionalSrcPos(std::optional<SrcPos> pos) noexcept : pos_(pos ? std::move(*pos) : SrcPos(Source(), Range{})) {}

  bool has_value() const noexcept { return pos_.source.shared_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  /// The position; there must be one.
  const SrcPos& operator*() const noexcept { return pos_; }
  const SrcPos* operator->() const noexcept { return &pos_; }
  operator std::optional<SrcPos>() const {
    if (!has_value()) return std::nullopt;
    return pos_;
  }

  /// Both without a position, or both with the same one.
  friend bool operator==(const OptionalSrcPos& a, const OptionalSrcPos& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || a.pos_ == b.pos_);
  }
  friend bool operator==(const OptionalSrcPos& a, const std::optional<SrcPos>& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || a.pos_ == *b);
  }

 private:
  SrcPos pos_;
};

}  // namespace zevrik

/// Formats a FilePath as text.
template <>
struct fmt::formatter<zevrik::FilePath> : fmt::formatter<std::string_view> {
  auto format(const zevrik::FilePath& p, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(p.to_string(), ctx);
  }
};

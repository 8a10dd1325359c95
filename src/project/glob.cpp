/// @file glob.cpp
/// @brief Compiling file patterns into components and expanding them by a walk that lists
/// only the folders a wildcard needs.
#include "project/glob.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <system_error>

#include "data/latin_1.h"

namespace zevrik {

namespace fs = std::filesystem;

namespace {

bool has_wildcard(std::string_view component) {
  return component.find_first_of("*?[") != std::string_view::npos;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Who a folder is, so that a link back to a folder on the current path is recognised.
struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

std::optional<FolderIdentity> identity_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FolderIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The operating system's calls want "." where the pattern is relative and has no start folder.
const fs::path& os_path(const fs::path& path) {
  static const fs::path current{"."};
  return path.empty() ? current : path;
}

GlobError read_error(const fs::path& folder, const std::error_code& ec) {
  return GlobError{folder, "Could not read folder " + os_path(folder).string() + ": " + ec.message()};
}

bool is_missing(const std::error_code& ec) { return ec == std::errc::no_such_file_or_directory; }

}  // namespace

bool GlobPattern::NamePattern::matches(std::string_view name) const {
  // One step of a token that is not `*`: on success `at` moves past what it matched.
  const auto step = [&](const NameToken& token, std::size_t& at) {
    if (const auto* text = std::get_if<std::string>(&token)) {
      if (name.substr(at, text->size()) != *text) return false;
      at += text->size();
      return true;
    }
    if (at >= name.size()) return false;
    const Utf8Char ch = decode_utf8(name, at);
    if (const auto* cls = std::get_if<CharClass>(&token)) {
      const bool in = std::any_of(cls->ranges.begin(), cls->ranges.end(), [&](const auto& range) {
        return range.first <= ch.code_point && ch.code_point <= range.second;
      });
      if (in == cls->negated) return false;
    }
    at += ch.length;
    return true;
  };

  // Every token but `*` has a fixed length, so on a mismatch it is enough to let the latest
  // `*` take one more character and retry from there: linear for the usual `*.vhd`.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t token = 0;
  std::size_t at = 0;
  std::size_t star_token = kNone;
  std::size_t star_at = 0;
  while (true) {
    if (token < tokens.size()) {
      if (std::holds_alternative<AnyRun>(tokens[token])) {
        star_token = token++;
        star_at = at;
        continue;
      }
      if (step(tokens[token], at)) {
        ++token;
        continue;
      }
    } else if (at == name.size()) {
      return true;
    }
    if (star_token == kNone || star_at >= name.size()) return false;
    star_at += decode_utf8(name, star_at).length;
    at = star_at;
    token = star_token + 1;
  }
}

Result<GlobPattern, std::string> GlobPattern::compile(std::string_view text) {
  if (text.empty()) return make_err(std::string("is empty"));

  // Character classes are read per component, so a class never spans a separator.
  const auto compile_name = [](std::string_view component) -> Result<NamePattern, std::string> {
    NamePattern pattern;
    std::size_t at = 0;
    while (at < component.size()) {
      const char c = component[at];
      if (c == '*') {
        if (at + 1 < component.size() && component[at + 1] == '*') {
          return make_err("has '**' inside the component " + quoted(component) +
                          "; '**' must be a whole component");
        }
        pattern.tokens.emplace_back(AnyRun{});
        ++at;
      } else if (c == '?') {
        pattern.tokens.emplace_back(AnyChar{});
        ++at;
      } else if (c == '[') {
        CharClass cls;
        std::size_t i = at + 1;
        if (i < component.size() && (component[i] == '!' || component[i] == '^')) {
          cls.negated = true;
          ++i;
        }
        // A `]` right after the opening (or the negation) is a member, not the end.
        bool first = true;
        while (true) {
          if (i >= component.size()) {
            return make_err("has an unclosed '[' in " + quoted(component));
          }
          if (component[i] == ']' && !first) break;
          first = false;
          const Utf8Char low = decode_utf8(component, i);
          i += low.length;
          char32_t high = low.code_point;
          if (i + 1 < component.size() && component[i] == '-' && component[i + 1] != ']') {
            const Utf8Char end = decode_utf8(component, i + 1);
            if (end.code_point < low.code_point) {
              return make_err("has the reversed range " +
                              quoted(component.substr(i - low.length, low.length + 1 + end.length)) +
                              " in " + quoted(component));
            }
            high = end.code_point;
            i += 1 + end.length;
          }
          cls.ranges.emplace_back(low.code_point, high);
        }
        pattern.tokens.emplace_back(std::move(cls));
        at = i + 1;
      } else {
        // Runs of plain characters become one literal, compared in one go.
        const std::size_t end = std::min(component.find_first_of("*?[", at), component.size());
        pattern.tokens.emplace_back(std::string(component.substr(at, end - at)));
        at = end;
      }
    }
    return pattern;
  };

  GlobPattern result;
  const fs::path path{std::string(text)};
  result.base_ = path.root_path();
  bool in_base = true;
  for (const fs::path& part : path.relative_path()) {
    const std::string& component = part.native();
    if (component.empty()) {
      // Only a trailing separator leaves an empty last component.
      result.folders_only_ = true;
      continue;
    }
    if (component == "**") {
      in_base = false;
      // `**/**` means nothing more than `**`.
      if (result.segments_.empty() || !std::holds_alternative<AnyFolders>(result.segments_.back())) {
        result.segments_.emplace_back(AnyFolders{});
      }
    } else if (has_wildcard(component)) {
      in_base = false;
      auto name = compile_name(component);
      if (!name) return make_err(std::move(name).error());
      result.segments_.emplace_back(std::move(name).value());
    } else if (in_base) {
      result.base_ /= part;
    } else {
      result.segments_.emplace_back(LiteralName{component});
    }
  }
  return result;
}

// One expansion: the walk from the start folder with the set of pattern positions that are
// still alive in each folder, so every folder is read at most once whatever the pattern.
// Children are visited in byte order of their names, depth first, each folder's error right
// after the folder's own path: that is already the sorted order of paths, component by
// component, so the items need no sorting afterwards.
class GlobPattern::Walk {
 public:
  Walk(const GlobPattern& pattern, std::vector<GlobItem>& items)
      : segments_(pattern.segments_), folders_only_(pattern.folders_only_), items_(items) {}

  // Positions are indexes into the segments; the size means "the whole pattern matched".
  using States = std::vector<std::size_t>;

  // Adds the positions reached without reading a name (a `**` may match no folder at all)
  // and sorts the set.
  void close(States& states) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
      const std::size_t s = states[i];
      if (s < segments_.size() && std::holds_alternative<AnyFolders>(segments_[s])) {
        states.push_back(s + 1);
      }
    }
    normalise(states);
  }

  bool is_final(const States& states) const {
    return !states.empty() && states.back() == segments_.size();
  }

  // The folder where the walk starts, the first frame of the path.
  void enter(const fs::path& folder) { path_.push_back(Frame{folder, std::nullopt, false}); }

  // `folder` is a folder; `states` is closed and holds no final position.
  void walk(const fs::path& folder, const States& states) {
    check(!states.empty() && !is_final(states), "glob walk without a position to match");
    std::vector<Child> children;
    if (!collect_children(folder, states, children)) return;

    States step;
    States stay;
    States next;
    for (Child& child : children) {
      step.clear();
      stay.clear();
      for (const std::size_t s : states) {
        const Segment& segment = segments_[s];
        if (const auto* literal = std::get_if<LiteralName>(&segment)) {
          if (literal->name == child.name) step.push_back(s + 1);
        } else if (child.literal_only) {
          // "." and ".." are reachable by their names only, never by a wildcard.
        } else if (const auto* name = std::get_if<NamePattern>(&segment)) {
          if (name->matches(child.name)) step.push_back(s + 1);
        } else if (child.is_folder(folder)) {
          stay.push_back(s);
          stay.push_back(s + 1);
        }
      }
      if (step.empty() && stay.empty()) continue;
      close(step);
      normalise(stay);

      next.clear();
      std::set_union(step.begin(), step.end(), stay.begin(), stay.end(), std::back_inserter(next));
      if (is_final(next)) {
        if (!folders_only_ || child.is_folder(folder)) items_.emplace_back(child.path(folder));
        next.pop_back();
      }
      if (next.empty() || !child.is_folder(folder)) continue;

      // A `**` that stays in a linked folder already on the path would walk the same folders
      // again and again; only the steps that consume components go on there.
      if (!stay.empty() && child.kind == Kind::Link && closes_loop(child.path(folder))) {
        next = step;
        if (is_final(next)) next.pop_back();
        if (next.empty()) continue;
      }
      const fs::path& path = child.path(folder);
      path_.push_back(Frame{path, std::nullopt, false});
      walk(path, next);
      path_.pop_back();
    }
  }

  void error(const fs::path& folder, const std::error_code& ec) {
    // One folder that fails for several names is reported once.
    if (!items_.empty()) {
      const auto* last = std::get_if<GlobError>(&items_.back());
      if (last != nullptr && last->folder == folder) return;
    }
    items_.emplace_back(read_error(folder, ec));
  }

 private:
  enum class Kind { Folder, Link, Other };

  struct Child {
    std::string name;
    Kind kind = Kind::Other;
    bool literal_only = false;  // found by its name, not by listing the folder
    std::optional<bool> folder;
    std::optional<fs::path> full_path;

    // Paths are built only for the few children that match or are walked into: building
    // one splits it into components, which costs more than the rest of a name's test.
    const fs::path& path(const fs::path& parent) {
      if (!full_path) full_path = parent.empty() ? fs::path(name) : parent / name;
      return *full_path;
    }

    // Follows links; only a link costs a system call.
    bool is_folder(const fs::path& parent) {
      if (!folder) {
        std::error_code ec;
        folder = kind == Kind::Folder || (kind == Kind::Link && fs::is_directory(path(parent), ec));
      }
      return *folder;
    }
  };

  struct Frame {
    fs::path path;
    std::optional<FolderIdentity> identity;
    bool looked_up = false;
  };

  static void normalise(States& states) {
    std::sort(states.begin(), states.end());
    states.erase(std::unique(states.begin(), states.end()), states.end());
  }

  static Kind kind_of(fs::file_type type) {
    switch (type) {
      case fs::file_type::directory: return Kind::Folder;
      case fs::file_type::symlink: return Kind::Link;
      default: return Kind::Other;
    }
  }

  // The entries of `folder` that the live positions can use, sorted by name. A folder is
  // listed only when a wildcard or `**` needs its names; literal names are looked up one by
  // one. False when the folder is gone or could not be read (the error is recorded).
  bool collect_children(const fs::path& folder, const States& states, std::vector<Child>& children) {
    bool list = false;
    std::vector<std::string> literals;
    for (const std::size_t s : states) {
      if (const auto* literal = std::get_if<LiteralName>(&segments_[s])) {
        literals.push_back(literal->name);
      } else {
        list = true;
      }
    }

    if (list) {
      std::error_code ec;
      fs::directory_iterator it(os_path(folder), ec);
      if (ec) {
        if (!is_missing(ec)) error(folder, ec);
        return false;
      }
      for (; it != fs::directory_iterator(); it.increment(ec)) {
        // The name is cut from the entry's path text; asking the path for its file name
        // would build a new path per entry.
        const std::string& full = it->path().native();
        std::string name = full.substr(full.find_last_of(fs::path::preferred_separator) + 1);
        // The entry knows its own type from the listing, so these ask no system call.
        std::error_code type_ec;
        const Kind kind = it->is_symlink(type_ec)     ? Kind::Link
                          : it->is_directory(type_ec) ? Kind::Folder
                                                      : Kind::Other;
        children.push_back(Child{std::move(name), kind, false, std::nullopt, std::nullopt});
      }
      // Keep what was read before a failure; the folder is still reported.
      if (ec) error(folder, ec);
      // Listings never show "." and ".."; every other literal name is among the entries.
      std::erase_if(literals, [](const std::string& name) { return name != "." && name != ".."; });
    }

    std::sort(literals.begin(), literals.end());
    literals.erase(std::unique(literals.begin(), literals.end()), literals.end());
    for (std::string& name : literals) {
      Child child{std::move(name), Kind::Other, true, std::nullopt, std::nullopt};
      std::error_code ec;
      const fs::file_status status = fs::symlink_status(child.path(folder), ec);
      if (status.type() == fs::file_type::not_found) continue;
      if (ec) {
        error(folder, ec);
        continue;
      }
      child.kind = kind_of(status.type());
      children.push_back(std::move(child));
    }

    std::sort(children.begin(), children.end(),
              [](const Child& a, const Child& b) { return a.name < b.name; });
    return true;
  }

  bool closes_loop(const fs::path& folder) {
    const std::optional<FolderIdentity> target = identity_of(folder);
    if (!target) return false;
    // Identities of the path are looked up only once a link appears, and then once each.
    return std::any_of(path_.begin(), path_.end(), [&](Frame& frame) {
      if (!frame.looked_up) {
        frame.identity = identity_of(os_path(frame.path));
        frame.looked_up = true;
      }
      return frame.identity == target;
    });
  }

  const std::vector<Segment>& segments_;
  bool folders_only_;
  std::vector<GlobItem>& items_;
  std::vector<Frame> path_;  // the folders from the start folder down to the current one
};

std::vector<GlobItem> GlobPattern::expand() const {
  std::vector<GlobItem> items;
  std::error_code ec;

  if (segments_.empty()) {
    // Nothing but fixed components: the one path, when it exists.
    const fs::file_status status = fs::symlink_status(base_, ec);
    if (ec || status.type() == fs::file_type::not_found) return items;
    if (!folders_only_ || fs::is_directory(base_, ec)) items.emplace_back(base_);
    return items;
  }

  Walk walk(*this, items);
  Walk::States start{0};
  walk.close(start);
  // The start folder is opened without a look at its contents; it must be a folder when it
  // exists, or the pattern cannot match below it.
  const fs::file_status status = fs::status(os_path(base_), ec);
  if (status.type() == fs::file_type::not_found) return items;
  if (ec) {
    walk.error(base_, ec);
    return items;
  }
  if (!fs::is_directory(status)) {
    walk.error(base_, std::make_error_code(std::errc::not_a_directory));
    return items;
  }
  if (walk.is_final(start)) {
    // A relative `**` matching no folder would name the current folder by an empty path.
    if (!base_.empty()) items.emplace_back(base_);
    start.pop_back();
  }
  walk.enter(base_);
  walk.walk(base_, start);
  return items;
}

}  // namespace zevrik

/// @file test_support.h
/// @brief Fixtures shared by the tests that touch the file system, the environment or messages.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "data/message.h"

namespace zevrik::test_support {

/// Keeps the messages it receives, in order, in their display form.
class MessageLog final : public MessageHandler {
 public:
  void push(Message message) override { lines.push_back(message.to_string()); }
  std::vector<std::string> lines;
};

/// Sets (or, with no value, unsets) an environment variable for the life of the guard.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ~ScopedEnv() {
    if (saved_) {
      ::setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

/// A folder of its own under the system's temporary folder, removed with everything below it.
/// A sub-folder called "shut" gets its permissions back first, so tests may lock it.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("zevrik_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // A folder left by an earlier process with the same id would bring its files along.
    std::error_code ec;
    std::filesystem::permissions(root_ / "shut", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
    std::filesystem::create_directories(root_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(root_ / "shut", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::string path(const std::string& rel) const { return (root_ / rel).string(); }

  /// Writes a file with the given text (bytes as they are), creating its folders.
  std::filesystem::path write(const std::string& rel, const std::string& text) const {
    const std::filesystem::path path = root_ / rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  /// Writes a small file whose text names it.
  void file(const std::string& rel) const { write(rel, "-- " + rel + "\n"); }
  void folder(const std::string& rel) const { std::filesystem::create_directories(root_ / rel); }
  void link(const std::string& rel, const std::string& target) const {
    std::filesystem::create_directories((root_ / rel).parent_path());
    std::filesystem::create_symlink(target, root_ / rel);
  }

 private:
  std::filesystem::path root_;
};

}  // namespace zevrik::test_support

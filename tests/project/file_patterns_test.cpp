/// @file file_patterns_test.cpp
/// @brief Pattern expansion over temporary trees: plain paths, wildcards, exclusions, order,
/// and the messages for invalid patterns, missing files and unreadable folders.
#include "project/file_patterns.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "project/glob.h"

#include "test_support.h"

namespace zevrik {
namespace {

namespace fs = std::filesystem;
using test_support::MessageLog;
using test_support::TempFolder;

// Keeps the set's own iteration order, so comparing the result with a written list checks the
// sorting as well as the content.
std::vector<std::string> texts(const PathSet& paths) {
  std::vector<std::string> out;
  for (const fs::path& p : paths) out.push_back(p.string());
  return out;
}

// Nothing is sorted or merged here, so a repeated or misplaced path in the list still fails a
// comparison.
std::vector<std::string> texts(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const fs::path& p : paths) out.push_back(p.string());
  return out;
}

TEST(PathComponentOrder, IgnoresDoubledSeparatorsAndDots) {
  const PathComponentOrder less;
  // False both ways round makes the two spellings equivalent, which is why an ordered set using
  // this comparison keeps just one of them.
  EXPECT_FALSE(less("a//b", "a/b"));
  EXPECT_FALSE(less("a/b", "a//b"));
  EXPECT_FALSE(less("a/./b", "a/b"));
  EXPECT_TRUE(less("a/b", "a/c"));
  // By component, not by text: "a/b" comes before "a-b/c" although '-' sorts before '/'.
  EXPECT_TRUE(less("a/b", "a-b/c"));
  EXPECT_FALSE(less("a-b/c", "a/b"));
  // A path that is the beginning of another sorts first, so a folder comes before what it holds.
  EXPECT_TRUE(less("a/b", "a/b/c"));
}

TEST(ExpandFilePatterns, EachFileOnceInAscendingOrder) {
  const TempFolder tree;
  tree.file("src/b.vhd");
  tree.file("src/a.vhd");
  tree.file("src/c.txt");
  tree.file("lib/z.vhd");
  MessageLog log;
  // Five hits become three paths: the wildcard gives a.vhd and b.vhd, then src/a.vhd repeats one
  // and src//b.vhd respells the other. The texts are compared, so b.vhd must come out in the
  // single-slash spelling. lib/z.vhd is named second but sorts first.
  const PathSet paths = expand_file_patterns(
      {tree.path("src/*.vhd"), tree.path("lib/z.vhd"), tree.path("src/a.vhd"), tree.path("src//b.vhd")}, log);
  EXPECT_EQ(texts(paths), (std::vector<std::string>{tree.path("lib/z.vhd"), tree.path("src/a.vhd"),
                                                    tree.path("src/b.vhd")}));
  EXPECT_TRUE(log.lines.empty());
}

TEST(ExpandFilePatterns, FoldersAreAcceptedLikeFiles) {
  const TempFolder tree;
  tree.folder("dir/inner");
  tree.file("dir/x.vhd");
  tree.file("dir/.hidden.vhd");
  MessageLog log;
  // A plain path to a folder gives the folder itself, not its contents.
  EXPECT_EQ(texts(expand_file_patterns({tree.path("dir")}, log)), std::vector<std::string>{tree.path("dir")});
  // Wildcards return folders too, and match a leading dot.
  EXPECT_EQ(texts(expand_file_patterns({tree.path("dir/*")}, log)),
            (std::vector<std::string>{tree.path("dir/.hidden.vhd"), tree.path("dir/inner"), tree.path("dir/x.vhd")}));
  EXPECT_TRUE(log.lines.empty());
}

TEST(ExpandFilePatterns, Messages) {
  const TempFolder tree;
  tree.file("file.vhd");
  const std::string invalid = tree.path("a[");
  // Taking the reason from the compiler leaves its wording out of this test, which checks just the
  // text put around it. This relies on the pattern failing to compile.
  const std::string compile_error = GlobPattern::compile(invalid).error();
  struct Case {
    std::string pattern;
    std::string message;
  };
  // A wildcard that finds nothing gives the same warning whether its folder is missing or merely
  // holds no match; a plain path has its own wording, without quotes.
  const std::vector<Case> cases = {
      {tree.path("nowhere/*.vhd"), "warning: Pattern '" + tree.path("nowhere/*.vhd") + "' did not match any file"},
      {tree.path("*.txt"), "warning: Pattern '" + tree.path("*.txt") + "' did not match any file"},
      {tree.path("missing.vhd"), "warning: File " + tree.path("missing.vhd") + " does not exist"},
      {invalid, "error: Invalid pattern '" + invalid + "' " + compile_error},
      // A file where the matcher needs a folder: the matcher's own error, no no-match warning.
      {tree.path("file.vhd/*.vhd"), "error: Could not read folder " + tree.path("file.vhd") + ": Not a directory"},
  };
  for (const Case& c : cases) {
    // A fresh log for each case lets the comparison of all lines demand exactly one message.
    MessageLog log;
    EXPECT_TRUE(expand_file_patterns({c.pattern}, log).empty()) << c.pattern;
    EXPECT_EQ(log.lines, std::vector<std::string>{c.message}) << c.pattern;
  }
}

TEST(ExpandFilePatterns, UnreadableFolderStillGivesWhatWasFound) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  const TempFolder tree;
  tree.file("open/a.vhd");
  tree.file("shut/b.vhd");
  // The permissions go last, since b.vhd could not be created in a closed folder.
  fs::permissions(tree.path("shut"), fs::perms::none);
  MessageLog log;
  // The first star matches both open and shut, but only open can be listed.
  EXPECT_EQ(texts(expand_file_patterns({tree.path("*/*.vhd")}, log)), std::vector<std::string>{tree.path("open/a.vhd")});
  // Stops the test here on a wrong count, because the next check reads the first line.
  ASSERT_EQ(log.lines.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // leaves the system's reason open.
  EXPECT_EQ(log.lines[0].rfind("error: Could not read folder " + tree.path("shut"), 0), 0u) << log.lines[0];
}

TEST(ExpandFilePatterns, VerbatimPrefix) {
  const TempFolder tree;
  tree.file("v/a.vhd");
  // Unescaped, this is four characters: two backslashes, a question mark and a backslash.
  const std::string prefix = "\\\\?\\";
  MessageLog log;
  // A wildcard pattern is matched without the prefix, and its paths carry none.
  EXPECT_EQ(texts(expand_file_patterns({prefix + tree.path("v/*.vhd")}, log)),
            std::vector<std::string>{tree.path("v/a.vhd")});
  EXPECT_TRUE(log.lines.empty());
  // A plain path keeps it, also in its warning; its '?' is no wildcard.
  EXPECT_TRUE(expand_file_patterns({prefix + tree.path("v/a.vhd")}, log).empty());
  // The log was still empty after the wildcard half, so this one warning comes from the plain path
  // alone.
  EXPECT_EQ(log.lines, std::vector<std::string>{"warning: File " + prefix + tree.path("v/a.vhd") + " does not exist"});
}

TEST(LibraryFileNames, ExclusionsRemoveFilesAndReportLikePatterns) {
  const TempFolder tree;
  tree.file("src/a.vhd");
  tree.file("src/b.vhd");
  tree.file("src/old/c.vhd");
  MessageLog log;
  // The double star also matches no folder at all, so the pattern finds a.vhd and b.vhd as well as
  // old/c.vhd; the first exclusion then takes c.vhd away.
  LibraryConfig library{"lib", {tree.path("src/**/*.vhd")}, {tree.path("src/old/*.vhd"), tree.path("other.vhd")}};
  EXPECT_EQ(texts(library_file_names(library, VhdlStandard::VHDL2008, log)),
            (std::vector<std::string>{tree.path("src/a.vhd"), tree.path("src/b.vhd")}));
  // The exclusion that names nothing reports like any pattern, after the file patterns.
  EXPECT_EQ(log.lines, std::vector<std::string>{"warning: File " + tree.path("other.vhd") + " does not exist"});

  log.lines.clear();
  library.patterns.push_back(tree.path("nothing/*.vhd"));
  // Excluding with the very pattern that found the files leaves nothing, yet the only warning is
  // for the added pattern that matched no file.
  library.exclude_patterns = {tree.path("src/**/*.vhd")};
  EXPECT_TRUE(library_file_names(library, VhdlStandard::VHDL2008, log).empty());
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"warning: Pattern '" + tree.path("nothing/*.vhd") + "' did not match any file"});
}

TEST(LibraryFileNames, ExcludingEverythingIsSilent) {
  const TempFolder tree;
  tree.file("a.vhd");
  MessageLog log;
  // The file is listed by plain path and excluded by wildcard: what counts is the path each
  // expands to, not the pattern's text.
  const LibraryConfig library{"lib", {tree.path("a.vhd")}, {tree.path("*.vhd")}};
  EXPECT_TRUE(library_file_names(library, VhdlStandard::VHDL2008, log).empty());
  EXPECT_TRUE(log.lines.empty());
  // A library with no patterns at all is no error either: it gives an empty list and no message.
  EXPECT_TRUE(library_file_names(LibraryConfig{"empty", {}, {}}, VhdlStandard::VHDL2008, log).empty());
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
}  // namespace zevrik

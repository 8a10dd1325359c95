/// @file glob_test.cpp
/// @brief File patterns expanded over temporary trees: syntax, `**`, sorting, unreadable
/// folders, link loops and malformed patterns.
#include "project/glob.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace zevrik {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// Runs a body with the current folder set to `folder`, restoring it afterwards.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(saved_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path saved_;
};

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Expands a pattern and writes every item as text: paths as they are, errors as
// "error: {message}". With a `root`, that prefix is cut from paths and messages, so absolute
// and relative runs compare with the same expectation.
std::vector<std::string> expand_texts(const std::string& pattern, const std::string& root = "") {
  auto compiled = GlobPattern::compile(pattern);
  if (!compiled) {
    ADD_FAILURE() << "pattern " << pattern << " " << compiled.error();
    return {};
  }
  const std::string prefix = root.empty() ? "" : root + "/";
  std::vector<std::string> texts;
  for (const GlobItem& item : compiled->expand()) {
    if (const auto* path = std::get_if<fs::path>(&item)) {
      std::string text = path->string();
      if (!prefix.empty() && text.starts_with(prefix)) text.erase(0, prefix.size());
      texts.push_back(text == root ? "<root>" : text);
    } else {
      const GlobError& error = std::get<GlobError>(item);
      texts.push_back("error: " + (prefix.empty() ? error.message : replace_all(error.message, prefix, "")));
    }
  }
  return texts;
}

using Texts = std::vector<std::string>;

class GlobTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* rel : {"a.vhd", "b.vhd", "c.txt", ".hidden.vhd", "x1.vhd", "x2.vhd", "xa.vhd",
                            "\xc3\xa9.vhd", "[x].vhd", "src.vhd", "src/top.vhd", "src/util.vhd",
                            "src/sub/deep.vhd", "src/sub/more/deepest.vhd", ".git/conf.vhd", "lib-a/pkg.vhd",
                            "lib-b/pkg.vhd"}) {
      tree_.file(rel);
    }
    tree_.folder("data.vhd");
    tree_.folder("empty");
  }

  TempFolder tree_;
};

struct Case {
  const char* pattern;
  Texts expected;
};

// Every case runs twice: relative to the tree as the current folder, and as an absolute pattern.
void expect_cases(const fs::path& root, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    {
      InFolder in(root);
      EXPECT_EQ(expand_texts(c.pattern), c.expected) << "relative pattern " << c.pattern;
    }
    EXPECT_EQ(expand_texts((root / c.pattern).string(), root.string()), c.expected)
        << "absolute pattern " << c.pattern;
  }
}

TEST_F(GlobTreeTest, NameWildcardsAndClasses) {
  expect_cases(tree_.root(),
               {
                   // `*` also takes a leading dot, and folders match like files.
                   {"*.vhd",
                    {".hidden.vhd", "[x].vhd", "a.vhd", "b.vhd", "data.vhd", "src.vhd", "x1.vhd", "x2.vhd",
                     "xa.vhd", "\xc3\xa9.vhd"}},
                   // `?` is one character: a leading dot, or a two-byte UTF-8 letter.
                   {"?.vhd", {"a.vhd", "b.vhd", "\xc3\xa9.vhd"}},
                   {"?hidden.vhd", {".hidden.vhd"}},
                   // Several stars need backtracking: "data.vhd" has its "a" twice.
                   {"*a*.vhd", {"a.vhd", "data.vhd", "xa.vhd"}},
                   {"x[12].vhd", {"x1.vhd", "x2.vhd"}},
                   {"x[0-9].vhd", {"x1.vhd", "x2.vhd"}},
                   {"x[!0-9].vhd", {"xa.vhd"}},
                   {"x[^0-9].vhd", {"xa.vhd"}},
                   {"[\xc3\xa9].vhd", {"\xc3\xa9.vhd"}},
                   // Brackets themselves through one-member classes.
                   {"[[]x[]].vhd", {"[x].vhd"}},
                   {"*.VHD", {}},
                   {"c.tx?", {"c.txt"}},
                   {"lib-[ab]/pkg.vhd", {"lib-a/pkg.vhd", "lib-b/pkg.vhd"}},
                   {"*/pkg.vhd", {"lib-a/pkg.vhd", "lib-b/pkg.vhd"}},
                   {"*.nothing", {}},
                   {"missing/*.vhd", {}},
                   {"missing/*/x.vhd", {}},
               });
}

TEST_F(GlobTreeTest, AnyFoldersAtStartMiddleAndEnd) {
  expect_cases(tree_.root(),
               {
                   // Hidden folders are walked too. Results sort component by component, so
                   // everything in "src" comes before "src.vhd" although '.' sorts before '/'.
                   {"**/*.vhd",
                    {".git/conf.vhd", ".hidden.vhd", "[x].vhd", "a.vhd", "b.vhd", "data.vhd", "lib-a/pkg.vhd",
                     "lib-b/pkg.vhd", "src/sub/deep.vhd", "src/sub/more/deepest.vhd", "src/top.vhd",
                     "src/util.vhd", "src.vhd", "x1.vhd", "x2.vhd", "xa.vhd", "\xc3\xa9.vhd"}},
                   {"src/**/*.vhd",
                    {"src/sub/deep.vhd", "src/sub/more/deepest.vhd", "src/top.vhd", "src/util.vhd"}},
                   // At the end `**` matches folders only, the start folder among them.
                   {"src/**", {"src", "src/sub", "src/sub/more"}},
                   {"src/**/more", {"src/sub/more"}},
                   {"**/sub/**/*.vhd", {"src/sub/deep.vhd", "src/sub/more/deepest.vhd"}},
                   // Repeated `**` finds each path once.
                   {"**/**/deep*.vhd", {"src/sub/deep.vhd", "src/sub/more/deepest.vhd"}},
                   {"**/nothing.vhd", {}},
               });
}

TEST_F(GlobTreeTest, LiteralComponentsAfterWildcards) {
  expect_cases(tree_.root(),
               {
                   // A trailing separator keeps folders only.
                   {"*/", {".git", "data.vhd", "empty", "lib-a", "lib-b", "src"}},
                   // "." and ".." never come from a listing, yet work as written components.
                   {"s?c/*/../top.vhd", {"src/sub/../top.vhd"}},
                   {"s?c/./top.vhd", {"src/./top.vhd"}},
                   {"*/sub/deep.vhd", {"src/sub/deep.vhd"}},
                   {"*/sub/none.vhd", {}},
               });
}

TEST_F(GlobTreeTest, AnyFoldersAloneNamesTheStartFolderOnlyWhenAbsolute) {
  const Texts below{".git", "data.vhd", "empty", "lib-a", "lib-b", "src", "src/sub", "src/sub/more"};
  {
    InFolder in(tree_.root());
    EXPECT_EQ(expand_texts("**"), below);
  }
  Texts absolute{"<root>"};
  absolute.insert(absolute.end(), below.begin(), below.end());
  EXPECT_EQ(expand_texts((tree_.root() / "**").string(), tree_.root().string()), absolute);
}

TEST_F(GlobTreeTest, ItemsCarryPathsInThePatternsForm) {
  auto pattern = GlobPattern::compile((tree_.root() / "src" / "*.vhd").string());
  ASSERT_TRUE(pattern);
  const std::vector<GlobItem> items = pattern->expand();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(std::get<fs::path>(items[0]), tree_.root() / "src" / "top.vhd");
  EXPECT_EQ(std::get<fs::path>(items[1]), tree_.root() / "src" / "util.vhd");
}

TEST(GlobErrorTest, StartFolderThatIsAFileIsReported) {
  TempFolder tree;
  tree.file("a.vhd");
  tree.file("src/top.vhd");
  InFolder in(tree.root());
  EXPECT_EQ(expand_texts("a.vhd/*.vhd"), Texts{"error: Could not read folder a.vhd: Not a directory"});
  EXPECT_EQ(expand_texts("src/top.vhd/**"),
            Texts{"error: Could not read folder src/top.vhd: Not a directory"});
  // Below the start folder files are just not walked into.
  EXPECT_EQ(expand_texts("*/*.vhd"), Texts{"src/top.vhd"});
}

// Expands `*/*.vhd` in a tree with one folder that cannot be listed and checks that it is
// reported in its sorted place while the rest is still found. Returns a failure text or "".
std::string check_unreadable_folder(const fs::path& root) {
  const Texts expected{"ok/a.vhd", "error: Could not read folder shut: Permission denied", "z/c.vhd"};
  const Texts got = expand_texts((root / "*/*.vhd").string(), root.string());
  if (got == expected) return "";
  std::string text = "got:";
  for (const std::string& item : got) text += " [" + item + "]";
  return text;
}

TEST(GlobErrorTest, UnreadableFolderIsReportedAndTheWalkGoesOn) {
  TempFolder tree;
  tree.file("ok/a.vhd");
  tree.file("shut/b.vhd");
  tree.file("z/c.vhd");
  fs::permissions(tree.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(tree.root() / "shut", fs::perms::none);

  if (::geteuid() != 0) {
    EXPECT_EQ(check_unreadable_folder(tree.root()), "");
    return;
  }
  // Root reads every folder whatever its permissions, so the walk runs in a child process
  // that gives up root first.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
    const std::string failure = check_unreadable_folder(tree.root());
    if (!failure.empty()) {
      std::fprintf(stderr, "%s\n", failure.c_str());
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) {
    GTEST_SKIP() << "running as root and cannot give up root to make a folder unreadable";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's report above";
}

class GlobLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    tree_.file("loop/a/f.vhd");
    tree_.file("loop/a/b/g.vhd");
    tree_.link("loop/a/b/back", "..");
    tree_.link("loop/a/self", ".");
    tree_.file("ext/e.vhd");
    tree_.link("loop/a/ext", "../../ext");
    tree_.link("loop/a/knot", "knot");  // a link to itself: it names no folder
  }

  TempFolder tree_;
};

TEST_F(GlobLinkTest, LinksBackUpThePathAreMatchedButNotWalked) {
  const std::string a = (tree_.root() / "loop" / "a").string();
  EXPECT_EQ(expand_texts(a + "/**/*.vhd", a), (Texts{"b/g.vhd", "ext/e.vhd", "f.vhd"}));
  EXPECT_EQ(expand_texts(a + "/**", a), (Texts{"<root>", "b", "b/back", "ext", "self"}));
  // Steps that consume components still go through the links.
  EXPECT_EQ(expand_texts(a + "/**/back/f.vhd", a), Texts{"b/back/f.vhd"});
  EXPECT_EQ(expand_texts(a + "/*/*/*/g.vhd", a), (Texts{"b/back/b/g.vhd", "self/self/b/g.vhd"}));
  EXPECT_EQ(expand_texts(a + "/kn*", a), Texts{"knot"});
}

TEST_F(GlobLinkTest, LinkAboveTheStartFolderEnds) {
  tree_.link("loop/a/b/top", "../../..");
  const std::string a = (tree_.root() / "loop" / "a").string();
  const Texts got = expand_texts(a + "/**/g.vhd", a);
  // One lap round the loop (top leads back to a through a plain folder), then it stops.
  EXPECT_EQ(got, (Texts{"b/g.vhd", "b/top/loop/a/b/g.vhd"}));
}

TEST(GlobCompileTest, MalformedPatternsAreErrors) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"src/[", "has an unclosed '[' in '['"},
      {"x[abc", "has an unclosed '[' in 'x[abc'"},
      {"[!", "has an unclosed '[' in '[!'"},
      // A `]` first in a class is a member, so this class is still open.
      {"[]", "has an unclosed '[' in '[]'"},
      // A class never spans a separator.
      {"[a/b]", "has an unclosed '[' in '[a'"},
      {"x[z-a].vhd", "has the reversed range 'z-a' in 'x[z-a].vhd'"},
      {"src/**.vhd", "has '**' inside the component '**.vhd'; '**' must be a whole component"},
      {"a***", "has '**' inside the component 'a***'; '**' must be a whole component"},
      {"", "is empty"},
  };
  for (const auto& [pattern, message] : cases) {
    auto compiled = GlobPattern::compile(pattern);
    ASSERT_FALSE(compiled) << pattern;
    EXPECT_EQ(compiled.error(), message) << pattern;
  }
}

TEST(GlobCompileTest, EdgeClassesMatch) {
  TempFolder tree;
  for (const char* rel : {"-", "]", "a", "b", "!"}) tree.file(rel);
  InFolder in(tree.root());
  EXPECT_EQ(expand_texts("[]]"), Texts{"]"});
  EXPECT_EQ(expand_texts("[!]]"), (Texts{"!", "-", "a", "b"}));
  EXPECT_EQ(expand_texts("[a-]"), (Texts{"-", "a"}));
  EXPECT_EQ(expand_texts("[-b]"), (Texts{"-", "b"}));
  EXPECT_EQ(expand_texts("[!!]"), (Texts{"-", "]", "a", "b"}));
}

}  // namespace
}  // namespace zevrik

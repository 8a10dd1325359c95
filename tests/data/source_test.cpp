/// @file source_test.cpp
/// @brief File paths, sources, position order and the printed source excerpt.
#include "data/source.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zevrik {
namespace {

// Checks how paths are made absolute and compared, how sources and positions are ordered, how a
// released text is read back from its file, and the exact excerpt printed for a position.
// Positions are zero-based pairs of line and column, while printed line numbers start at one. Many
// tests use inline text and need no file; those that read a file write it to the test folder first
// and remove it before they end. The excerpt tests compare whole strings, so each space of the
// gutter and of the marker line counts.
std::string current_folder() {
  char buffer[4096];
  return std::string(::getcwd(buffer, sizeof buffer));
}

// The end is exclusive: {1, 7} to {1, 8} covers one character.
SrcPos pos_in(const Source& source, Position start, Position end) { return SrcPos(source, Range{start, end}); }

TEST(FilePath, RelativePathBecomesAbsoluteAgainstCurrentFolder) {
  EXPECT_EQ(FilePath::create("x/y.vhd").native(), current_folder() + "/x/y.vhd");
  EXPECT_EQ(FilePath::create("./x//y.vhd").native(), current_folder() + "/x/y.vhd");
  EXPECT_EQ(FilePath::create("/abs/./top.vhd").native(), "/abs/top.vhd");
  // If /abs were a symbolic link, dropping "abs/.." as text could name another file, so the two
  // dots stay.
  EXPECT_EQ(FilePath::create("/abs/../top.vhd").native(), "/abs/../top.vhd") << "links are not resolved";
}

TEST(FilePath, EmptyPathIsReportedOnStandardErrorAndKept) {
  testing::internal::CaptureStderr();
  const FilePath path = FilePath::create("");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not create absolute path : cannot make an empty path absolute\n");
  EXPECT_EQ(path.native(), "");
}

TEST(FilePath, ComparesComponentByComponent) {
  // A doubled slash and a "." in the middle yield no component, so both paths split into the same
  // four parts, with the root as a part of its own.
  const FilePath a = FilePath::from_raw("/work//src/./a.vhd");
  const FilePath b = FilePath::from_raw("/work/src/a.vhd");
  EXPECT_EQ(a, b);
  EXPECT_EQ(hash_path_components(a), hash_path_components(b));
  EXPECT_EQ(a.components(), (std::vector<std::string_view>{"/", "work", "src", "a.vhd"}));

  EXPECT_LT(FilePath::from_raw("/work/a.vhd"), FilePath::from_raw("/work/b.vhd"));
  EXPECT_LT(FilePath::from_raw("/work"), FilePath::from_raw("/work/a.vhd"));
  // The component work is a prefix of work0 and sorts first, which decides the order before z and
  // a are looked at.
  EXPECT_LT(FilePath::from_raw("/work/z.vhd"), FilePath::from_raw("/work0/a.vhd")) << "not a plain text order";
  EXPECT_NE(FilePath::from_raw("/work/a.vhd"), FilePath::from_raw("work/a.vhd"));
  // The same letters split at another place must hash differently, so the component boundaries
  // have to enter the hash.
  EXPECT_NE(hash_path_components(FilePath::from_raw("/ab/c")), hash_path_components(FilePath::from_raw("/a/bc")));
}

TEST(FilePath, DisplayReplacesInvalidUtf8) {
  // The byte E9 followed by a dot is not valid UTF-8; the display puts U+FFFD, the bytes EF BF BD,
  // in its place.
  const FilePath path = FilePath::from_raw("/tmp/caf\xE9.vhd");
  EXPECT_EQ(path.to_string(), "/tmp/caf\xEF\xBF\xBD.vhd");
  EXPECT_EQ(fmt::format("{}", path), path.to_string());
  EXPECT_EQ(FilePath::from_raw("C:\\work\\top.vhd").debug(), "FilePath(\"C:\\\\work\\\\top.vhd\")");
}

TEST(VerbatimPath, SimplifiedOnlyWhenTheMeaningStaysTheSame) {
  struct Case {
    std::string path;
    std::string result;
  };
  const std::string long_name(250, 'n');
  // Without the prefix this is 3 + 250 + 1 + 10 = 264 characters, above the classic Windows limit
  // of 260, so the prefix has to stay although each component is short enough by itself.
  const std::string too_long = "\\\\?\\C:\\" + long_name + "\\" + std::string(10, 'm');
  // A device name counts in any case and with an extension: aux.vhd, con.txt and LPT9 keep the
  // prefix, while console.vhd and com10.vhd only begin like one and lose it. The prefix also stays
  // for trailing dots or spaces, for "." and ".." components and for slashes, since ordinary path
  // handling would change these. A drive needs a letter, and a backslash if more follows. Paths
  // without the prefix pass through as they are.
  const std::vector<Case> cases = {
      {"\\\\?\\C:\\work\\top.vhd", "C:\\work\\top.vhd"},
      {"\\\\?\\d:\\x", "d:\\x"},
      {"\\\\?\\C:", "C:"},
      {"\\\\?\\C:\\work\\console.vhd", "C:\\work\\console.vhd"},
      {"\\\\?\\C:\\work\\com10.vhd", "C:\\work\\com10.vhd"},
      {"\\\\?\\C:\\work\\.hidden", "C:\\work\\.hidden"},
      {"\\\\?\\C:\\work\\aux.vhd", "\\\\?\\C:\\work\\aux.vhd"},
      {"\\\\?\\C:\\work\\con.txt", "\\\\?\\C:\\work\\con.txt"},
      {"\\\\?\\C:\\work\\Com1.. .vhd", "\\\\?\\C:\\work\\Com1.. .vhd"},
      {"\\\\?\\C:\\work\\LPT9", "\\\\?\\C:\\work\\LPT9"},
      {"\\\\?\\C:\\work\\name.", "\\\\?\\C:\\work\\name."},
      {"\\\\?\\C:\\work\\name ", "\\\\?\\C:\\work\\name "},
      {"\\\\?\\C:\\work\\a|b.vhd", "\\\\?\\C:\\work\\a|b.vhd"},
      {"\\\\?\\C:\\work\\a/b.vhd", "\\\\?\\C:\\work\\a/b.vhd"},
      {"\\\\?\\C:\\work\\a\tb.vhd", "\\\\?\\C:\\work\\a\tb.vhd"},
      {"\\\\?\\C:\\work\\..\\x.vhd", "\\\\?\\C:\\work\\..\\x.vhd"},
      {"\\\\?\\C:\\work\\.\\x.vhd", "\\\\?\\C:\\work\\.\\x.vhd"},
      {"\\\\?\\UNC\\server\\share\\x.vhd", "\\\\?\\UNC\\server\\share\\x.vhd"},
      {"\\\\?\\C:x.vhd", "\\\\?\\C:x.vhd"},
      {"\\\\?\\1:\\x.vhd", "\\\\?\\1:\\x.vhd"},
      {"\\\\.\\C:\\x.vhd", "\\\\.\\C:\\x.vhd"},
      {"C:\\work\\top.vhd", "C:\\work\\top.vhd"},
      {"/home/user/top.vhd", "/home/user/top.vhd"},
      {too_long, too_long},
      {"\\\\?\\C:\\work\\caf\xE9", "\\\\?\\C:\\work\\caf\xE9"},
  };
  for (const Case& c : cases) EXPECT_EQ(simplify_verbatim_path(c.path), c.result) << c.path;
}

TEST(Source, EqualByFileIdAndOrderedByPath) {
  const Source a1 = Source::inline_source("/work/a.vhd", "entity a is end;");
  // The text differs and the path is spelled differently, yet the source equals the first, because
  // only the path components count. To tell two separately built sources apart, use same_object.
  const Source a2 = Source::inline_source("/work//a.vhd", "other text");
  const Source b = Source::inline_source("/work/b.vhd", "");
  EXPECT_EQ(a1, a2);
  EXPECT_FALSE(a1.same_object(a2));
  // Equal sources must hash alike to work as keys of hashed containers, so the differing text must
  // not enter the hash.
  EXPECT_EQ(fnv_hash(a1), fnv_hash(a2));
  EXPECT_NE(a1, b);
  EXPECT_LT(a1, b);
  EXPECT_EQ(a1.file_name(), "/work/a.vhd");
  EXPECT_EQ(a1.contents()->lines(), (std::vector<std::string_view>{"entity a is end;"}));
}

TEST(Source, FromLatin1FileReadsOrReturnsTheError) {
  const std::string path = testing::TempDir() + "zevrik_source_test.vhd";
  {
    std::ofstream out(path, std::ios::binary);
    // E9 is one character in Latin-1 and becomes the two UTF-8 bytes C3 A9; the line end "\r\n" is
    // read as "\n".
    out << "-- caf\xE9\r\nend;";
  }
  auto source = Source::from_latin1_file(path);
  ASSERT_TRUE(source.ok());
  EXPECT_EQ(source->file_path(), FilePath::create(path));
  EXPECT_EQ(source->contents()->lines(), (std::vector<std::string_view>{"-- caf\xC3\xA9\n", "end;"}));
  // With the file gone, the same path now takes the error branch, where the system's error code
  // comes back in the result.
  std::remove(path.c_str());

  auto missing = Source::from_latin1_file(path);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(missing.error().message(), "No such file or directory");
}

// A file's text let go once parsed is read back for later readers, and only while the
// file still holds it: a reader never gets lines of another text.
class ReleasedText : public testing::Test {
 protected:
  // Opening the stream empties an existing file, so a second call with the same name replaces the
  // text. The stream closes on return, which puts the bytes in the file before a test reads it.
  static std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = testing::TempDir() + name;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
  }
  static Source read(const std::string& path) {
    auto source = Source::from_latin1_file(path);
    EXPECT_TRUE(source.ok());
    return std::move(source).value();
  }
};

TEST_F(ReleasedText, ReadsBackTheSameLinesAndExcerpts) {
  const std::string a_path = write("zevrik_released_a.vhd", "-- caf\xE9\r\nentity a is\r\nend;\n");
  const std::string b_path = write("zevrik_released_b.vhd", "package b is\nend;\n");
  const Source a = read(a_path);
  const Source b = read(b_path);
  const std::vector<std::string> a_lines = {"-- caf\xC3\xA9\n", "entity a is\n", "end;\n"};
  const SrcPos entity = pos_in(a, {1, 7}, {1, 8});
  // Taken while the text is still held, to be compared with the excerpt made after the release.
  const std::string shown = entity.show("m");
  a.release_text();
  b.release_text();
  // Releasing a text that is already released must change nothing.
  a.release_text();
  {
    // A reader keeps its text while other files are read back after it.
    const ContentsReadGuard held = a.contents();
    // The reads alternate between the two files, and the second round repeats them, so reading one
    // file back must not spoil a later read of the other.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(b.contents()->lines(), (std::vector<std::string_view>{"package b is\n", "end;\n"}));
      const std::vector<std::string_view> lines = a.contents()->lines();
      EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), a_lines);
    }
    EXPECT_EQ(b.contents()->num_lines(), 2u);
    EXPECT_EQ(held->num_lines(), 3u);
    EXPECT_EQ(held->line(0), a_lines[0]);
  }
  EXPECT_EQ(entity.show("m"), shown);
  std::remove(a_path.c_str());
  std::remove(b_path.c_str());
}

TEST_F(ReleasedText, ChangedOrMissingFileReadsAsNoText) {
  const std::string path = write("zevrik_released_changed.vhd", "entity a is\nend;\n");
  const Source source = read(path);
  const SrcPos end = pos_in(source, {1, 0}, {1, 3});
  source.release_text();
  // The new text is exactly as long as the old one, so comparing file sizes alone would not notice
  // the change.
  write("zevrik_released_changed.vhd", "entity b is\nend;\n");
  EXPECT_EQ(source.contents()->num_lines(), 0u);
  // Shown as a position past the end of a text is: the header and an empty line.
  const Source empty = Source::inline_source(source.file_name(), "");
  EXPECT_EQ(end.show("m"), pos_in(empty, {1, 0}, {1, 3}).show("m"));
  std::remove(path.c_str());
  const Source gone = read(write("zevrik_released_gone.vhd", "end;\n"));
  // The release comes before the removal, so the later read finds no file at all. It must give
  // zero lines, just as for a changed file.
  gone.release_text();
  std::remove((testing::TempDir() + "zevrik_released_gone.vhd").c_str());
  EXPECT_EQ(gone.contents()->num_lines(), 0u);
}

TEST_F(ReleasedText, InlineTextIsKept) {
  // The folder does not exist, so nothing could be read back from it; the lines seen after the
  // release must be the ones kept in memory.
  const Source source = Source::inline_source("/no/such/folder/t.vhd", "end;\n");
  source.release_text();
  EXPECT_EQ(source.contents()->lines(), (std::vector<std::string_view>{"end;\n"}));
}

TEST(Source, DebugNeverPrintsTheText) {
  const Source source(FileId(FilePath::from_raw("/w/t.vhd")), Contents::from_str("secret"));
  // The expected hash is taken from the source's own file id, so the test fixes the layout of the
  // output and not the hash value.
  EXPECT_EQ(source.debug(), "Source(UniqueSource { file_id: FileId { name: FilePath(\"/w/t.vhd\"), hash: " +
                                std::to_string(source.file_id().hash) + " }, contents: \"...\" })");
}

TEST(SrcPos, OrderByFileThenStartIgnoringEnds) {
  const Source a = Source::inline_source("/p/a.vhd", "");
  const Source b = Source::inline_source("/p/b.vhd", "");
  const SrcPos wide = pos_in(a, {2, 5}, {2, 9});
  const SrcPos narrow = pos_in(a, {2, 5}, {2, 6});
  // Neither position sorts before the other, though they are not equal. An ordered set using this
  // order would therefore keep just one of the two.
  EXPECT_TRUE((wide <=> narrow) == 0);
  EXPECT_NE(wide, narrow);
  EXPECT_LT(pos_in(a, {9, 0}, {9, 1}), pos_in(b, {0, 0}, {0, 1}));
  EXPECT_LT(pos_in(a, {1, 9}, {1, 10}), pos_in(a, {2, 0}, {2, 1}));
  // Start column 4 comes before 5, even though this range ends later, at 10 against 6.
  EXPECT_LT(pos_in(a, {2, 4}, {2, 10}), pos_in(a, {2, 5}, {2, 6}));
}

TEST(OptionalSrcPos, ReadsAndComparesAsAnOptionalPosition) {
  const Source source = Source::inline_source("a.vhd", "x\n");
  const SrcPos at(source, Range{Position{0, 0}, Position{0, 1}});
  const OptionalSrcPos none;
  const OptionalSrcPos some(at);
  EXPECT_FALSE(none.has_value());
  ASSERT_TRUE(some.has_value());
  EXPECT_EQ(some->range, at.range);
  EXPECT_EQ(static_cast<std::optional<SrcPos>>(none), std::nullopt);
  EXPECT_EQ(static_cast<std::optional<SrcPos>>(some), std::optional<SrcPos>(at));
  EXPECT_EQ(none, OptionalSrcPos(std::nullopt));
  EXPECT_EQ(none, std::optional<SrcPos>());
  EXPECT_EQ(some, std::optional<SrcPos>(at));
  EXPECT_FALSE(some == none);
  EXPECT_FALSE(none == std::optional<SrcPos>(at));
  // Moving from a copy leaves the original whole for the comparison below.
  OptionalSrcPos moved = some;
  const OptionalSrcPos taken = std::move(moved);
  EXPECT_EQ(taken, some);
}

TEST(SrcPos, CombineSpansBothOnTheFirstSource) {
  const Source a = Source::inline_source("/p/a.vhd", "");
  const Source b = Source::inline_source("/p/b.vhd", "");
  // The result takes the smaller start, {1, 0}, from the second position and the larger end, {2,
  // 9}, from the first. The files differ, and the first one's source is used for both.
  const SrcPos combined = pos_in(a, {2, 5}, {2, 9}).combine(pos_in(b, {1, 0}, {1, 3}));
  EXPECT_EQ(combined, pos_in(a, {1, 0}, {2, 9}));
  // Equality goes by path and would accept a rebuilt source too; this asks for the very same
  // object.
  EXPECT_TRUE(combined.source.same_object(a));
}

// ---- Excerpts -------------------------------------------------------------------------

std::string show(const std::string& text, Position start, Position end, const std::string& message = "m") {
  return pos_in(Source::inline_source("/w/t.vhd", text), start, end).show(message);
}

TEST(SrcPosShow, WorkedExample) {
  const Source source = Source::inline_source(
      "/work/top.vhd", "entity top is\nend entity;\narchitecture rtl of top is\n\tsignal s : bit\nbegin\nend architecture;\n");
  const std::string expected =
      "error: Expected ';'\n"
      "  --> /work/top.vhd:4\n"
      "   |\n"
      "2  |  end entity;\n"
      "3  |  architecture rtl of top is\n"
      "4 -->     signal s : bit\n"
      "   |                 ~~~\n"
      "5  |  begin\n"
      "6  |  end architecture;\n";
  EXPECT_EQ(pos_in(source, {3, 12}, {3, 15}).show("error: Expected ';'"), expected);
}

TEST(SrcPosShow, EveryTabOfAnExcerptLineIsFourSpaces) {
  // Tabs inside, side by side and at the end of a line, in the marked line and around it.
  EXPECT_EQ(show("x\ty\t\tz\t\n\t\ta\tbc\n", {1, 3}, {1, 5}),
            "m\n"
            "  --> /w/t.vhd:2\n"
            "   |\n"
            "1  |  x    y        z    \n"
            "2 -->         a    bc\n"
            "   |           ~~~~~\n");
}

TEST(SrcPosShow, LinesShownAroundTheRange) {
  // Nothing precedes the first line, so the excerpt starts with it, and "d" is left out as it lies
  // three lines below.
  EXPECT_EQ(show("a\nb\nc\nd\n", {0, 0}, {0, 1}),
            "m\n"
            "  --> /w/t.vhd:1\n"
            "   |\n"
            "1 --> a\n"
            "   |  ~\n"
            "2  |  b\n"
            "3  |  c\n");
  // The last line has no "\n" of its own, but the excerpt still puts its marker on a new line.
  EXPECT_EQ(show("a\nb\nc\nd", {3, 0}, {3, 1}),
            "m\n"
            "  --> /w/t.vhd:4\n"
            "   |\n"
            "2  |  b\n"
            "3  |  c\n"
            "4 --> d\n"
            "   |  ~\n");
}

// Both cases fit a gutter as wide as the number two lines after the start line, wherever the range
// ends: start 98 reaches 100 and gets three places, start 6 reaches 8 and gets one.
TEST(SrcPosShow, GutterWidthFollowsTheStartLine) {
  std::string text;
  // Each line's text repeats its printed number, so a shift between the two would show. In the
  // range over several lines the first is marked from its start column, the following ones from
  // column 0, and the line end gets no mark.
  for (int i = 1; i <= 120; ++i) text += "l" + std::to_string(i) + "\n";
  // An empty range: the arrow, and spaces only up to its place.
  EXPECT_EQ(show(text, {97, 2}, {97, 2}),
            "m\n"
            "    --> /w/t.vhd:98\n"
            "     |\n"
            " 96  |  l96\n"
            " 97  |  l97\n"
            " 98 --> l98\n"
            "     |  " "  \n"
            " 99  |  l99\n"
            "100  |  l100\n");
  // Lines 5 to 9: the gutter is one wide, so two-digit numbers push their line right.
  EXPECT_EQ(show(text, {5, 1}, {9, 2}),
            "m\n"
            "  --> /w/t.vhd:6\n"
            "   |\n"
            "4  |  l4\n"
            "5  |  l5\n"
            "6 --> l6\n"
            "   |   ~\n"
            "7 --> l7\n"
            "   |  ~~\n"
            "8 --> l8\n"
            "   |  ~~\n"
            "9 --> l9\n"
            "   |  ~~\n"
            "10 --> l10\n"
            "   |  ~~\n"
            "11  |  l11\n"
            "12  |  l12\n");
}

// Positions count U+1D11E as columns 0 and 1, as UTF-16 does, so "a" is column 2. Its marker is
// still indented by one place only, because a single character stands before it. Past the end of
// "end;" the mark goes to column 4, right after the last character.
TEST(SrcPosShow, MarkersUnderTabsWideCharactersAndPastTheEnd) {
  // A TAB inside the range is underlined by four marks.
  EXPECT_EQ(show("a\tb\n", {0, 1}, {0, 3}),
            "m\n"
            "  --> /w/t.vhd:1\n"
            "   |\n"
            "1 --> a    b\n"
            "   |   ~~~~~\n");
  // A character above U+FFFF takes two columns.
  EXPECT_EQ(show("\xF0\x9D\x84\x9E" "ab\n", {0, 2}, {0, 3}),
            "m\n"
            "  --> /w/t.vhd:1\n"
            "   |\n"
            "1 --> \xF0\x9D\x84\x9E" "ab\n"
            "   |   ~\n");
  // The end-of-file position after a last line without "\n".
  EXPECT_EQ(show("end;", {0, 4}, {0, 5}),
            "m\n"
            "  --> /w/t.vhd:1\n"
            "   |\n"
            "1 --> end;\n"
            "   |      ~\n");
  // An empty file still shows one empty line numbered with the start line.
  EXPECT_EQ(show("", {0, 0}, {0, 1}),
            "m\n"
            "  --> /w/t.vhd:1\n"
            "   |\n"
            "1 --> \n"
            "   |  ~\n");
}

}  // namespace
}  // namespace zevrik

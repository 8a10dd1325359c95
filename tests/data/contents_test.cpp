/// @file contents_test.cpp
/// @brief Line splitting, the end position, Latin-1 file reading and the character reader.
#include "data/contents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace zevrik {
namespace {

// Copies each view into a string of its own, so the result can be compared with a plain vector and
// does not depend on the contents staying alive.
std::vector<std::string> lines_of(const Contents& c) {
  std::vector<std::string> out;
  for (std::string_view line : c.lines()) out.emplace_back(line);
  return out;
}

// Writes bytes to a fresh file under the test temporary folder and returns its path.
std::string write_temp_file(const std::string& name, const std::string& bytes) {
  const std::string path = testing::TempDir() + "zevrik_contents_" + name;
  // Binary mode keeps CR and LF bytes as given. The stream is flushed and closed when the function
  // returns, so the caller can read the file at once; removing it is left to the caller.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return path;
}

// A CR, an LF or a CR LF pair each ends one line and is stored as a single "\n". The end position
// stays on the last line and counts its terminator: "a\n" ends at {0, 2}, not at {1, 0}, and no
// empty line is added after it.
TEST(ContentsFromStr, SplitsOnCrLfAndCrLfPairs) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    Position end;
  };
  // Only CR followed by LF makes a pair, so "\n\r" is two lines. The last case puts the pair well
  // beyond the first eight bytes.
  const std::vector<Case> cases = {
      {"", {}, {0, 0}},
      {"a", {"a"}, {0, 1}},
      {"a\n", {"a\n"}, {0, 2}},
      {"a\r\nb", {"a\n", "b"}, {1, 1}},
      {"a\r\rb", {"a\n", "\n", "b"}, {2, 1}},
      {"a\r\nb\r", {"a\n", "b\n"}, {1, 2}},
      {"\r\n\r\n", {"\n", "\n"}, {1, 1}},
      {"\n\r", {"\n", "\n"}, {1, 1}},
      {"a\n\nb", {"a\n", "\n", "b"}, {2, 1}},
      {"a line longer than eight bytes\r\nand more", {"a line longer than eight bytes\n", "and more"}, {1, 8}},
  };
  for (const Case& c : cases) {
    const Contents contents = Contents::from_str(c.text);
    EXPECT_EQ(lines_of(contents), c.lines) << testing::PrintToString(c.text);
    EXPECT_EQ(contents.end(), c.end) << testing::PrintToString(c.text);
  }
}

TEST(ContentsFromStr, EndCountsUtf16Units) {
  struct Case {
    std::string text;
    Position end;
  };
  // Lines hold UTF-8 but columns count UTF-16 units: "x€\n" takes five bytes and ends at column 3.
  // The literal before "a" is split because a hex escape would otherwise take the "a" as one more
  // digit.
  const std::vector<Case> cases = {
      {"\xC3\xA9", {0, 1}},                   // é: one unit
      {"x\xE2\x82\xAC\n", {0, 3}},            // €: one unit, plus the "\n"
      {"\xF0\x9D\x84\x9E" "a", {0, 3}},       // U+1D11E: two units
      {"ab\n\xF0\x9D\x84\x9E\xC3\xA9", {1, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(Contents::from_str(c.text).end(), c.end) << testing::PrintToString(c.text);
}

// The stray 0xFF and the lead byte cut off by the end of the text each become one U+FFFD, stored
// as three bytes but counted as one unit, hence the end at {1, 1}. The line break between them
// still splits.
TEST(ContentsFromStr, InvalidUtf8BecomesReplacementCharacter) {
  const Contents contents = Contents::from_str("a\xFF\n\xC3");
  EXPECT_EQ(lines_of(contents), (std::vector<std::string>{"a\xEF\xBF\xBD\n", "\xEF\xBF\xBD"}));
  EXPECT_EQ(contents.end(), (Position{1, 1}));
}

TEST(ContentsFromLatin1, WidensBytesAndSplits) {
  const Contents contents = Contents::from_latin1("caf\xE9\r\n\xA0x\rz");
  EXPECT_EQ(lines_of(contents), (std::vector<std::string>{"caf\xC3\xA9\n", "\xC2\xA0x\n", "z"}));
  EXPECT_FALSE(contents.line_is_ascii(0));
  EXPECT_TRUE(contents.line_is_ascii(2));
  EXPECT_EQ(contents.end(), (Position{2, 1}));
}

// The splitters look at eight or sixteen bytes at a time: a terminator or a byte above 0x7F at
// any offset of the first two blocks, a CR LF pair across two blocks and one just before the end
// must all land as the byte-by-byte rules say.
TEST(ContentsFromLatin1, SpecialBytesAtEveryOffsetOfAWord) {
  // A plain model of the rules that takes one byte at a time and returns the expected lines
  // together with their ASCII flags.
  auto reference = [](const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    std::vector<bool> ascii;
    bool plain = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == '\n' || b == '\r') {
        line += '\n';
        // Steps over the LF of a pair, which would otherwise end a second, empty line.
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        // Takes the finished line and resets the buffer in one step; the flag goes back to true so
        // that a wide byte marks only its own line.
        lines.push_back(std::exchange(line, {}));
        ascii.push_back(std::exchange(plain, true));
      } else if (b >= 0x80) {
        // Two-byte UTF-8 for 0x80 to 0xFF: below 0xC0 the byte itself follows C2, from there on
        // the byte less 0x40 follows C3, so 0xE9 gives C3 A9.
        line += static_cast<char>(b < 0xC0 ? 0xC2 : 0xC3);
        line += static_cast<char>(b < 0xC0 ? b : b - 0x40);
        plain = false;
      } else {
        line += static_cast<char>(b);
      }
    }
    // Text after the last terminator is a line only if it has bytes, so input that ends in a
    // terminator gets no empty last line.
    if (!line.empty()) {
      lines.push_back(line);
      ascii.push_back(plain);
    }
    return std::pair(lines, ascii);
  };
  for (const char* special : {"\n", "\r", "\r\n", "\xE9", "\x80\n", "\n\n", "\x01"}) {
    // Up to 33 bytes go in front, which moves the special bytes through two blocks of sixteen and
    // just into a third. The lengths after them let the text end at, just before and just after a
    // block of eight.
    for (std::size_t before = 0; before < 34; ++before) {
      for (std::size_t after : {0, 1, 7, 8, 9, 16}) {
        const std::string bytes = std::string(before, 'a') + special + std::string(after, 'b');
        SCOPED_TRACE(testing::PrintToString(bytes));
        const Contents contents = Contents::from_latin1(bytes);
        const auto [lines, ascii] = reference(bytes);
        // Has to be an ASSERT: the loop below indexes the contents by the model's line count.
        ASSERT_EQ(lines_of(contents), lines);
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(contents.line_is_ascii(i), ascii[i]) << i;
      }
    }
  }
}

// The lines beyond ASCII are bits of 64-line words: lines at and across word ends must keep
// their own answer, and an ASCII file has no words.
TEST(ContentsFromLatin1, NonAsciiLinesAcrossWordBoundaries) {
  // With 64 lines to a word, 0 and 63 are the first and last bit of word 0, 64 and 127 those of
  // word 1, and 130 lies inside word 2, which the 140 lines fill only in part.
  const std::vector<std::size_t> wide = {0, 63, 64, 127, 130};
  std::string bytes;
  for (std::size_t line = 0; line < 140; ++line) {
    const bool is_wide = std::find(wide.begin(), wide.end(), line) != wide.end();
    bytes += is_wide ? "x\xE9\r\n" : "x\n";
  }
  const Contents contents = Contents::from_latin1(bytes);
  ASSERT_EQ(contents.num_lines(), 140u);
  for (std::size_t line = 0; line < 140; ++line) {
    const bool is_wide = std::find(wide.begin(), wide.end(), line) != wide.end();
    EXPECT_EQ(contents.line_is_ascii(line), !is_wide) << line;
    EXPECT_EQ(contents.line(line), is_wide ? "x\xC3\xA9\n" : "x\n") << line;
  }
}

// Offsets are kept in 32 bits until one does not fit; then all of them move to 64 bits.
TEST(LineOffsets, WidenWhenAnOffsetPassesFourGiB) {
  const std::size_t big = std::size_t{1} << 32;
  // big - 1 is the largest offset that fits 32 bits and big the first that does not, so the move
  // happens with three offsets already kept. The 12 at the end checks that a small offset is still
  // kept correctly afterwards.
  const std::vector<std::size_t> offsets = {0, 7, big - 1, big, big + 9, 12};
  LineOffsets kept;
  for (std::size_t offset : offsets) kept.push_back(offset);
  kept.shrink_to_fit();
  ASSERT_EQ(kept.size(), offsets.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) EXPECT_EQ(kept[i], offsets[i]) << i;
  EXPECT_EQ(kept.back(), 12u);
  // A cleared list must be usable again, whatever width it had reached before.
  kept.clear();
  EXPECT_TRUE(kept.empty());
  kept.push_back(3);
  EXPECT_EQ(kept[0], 3u);
}

TEST(ContentsReadLatin1File, ReadsEveryByteAsOneCharacter) {
  std::string all;
  for (unsigned b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string path = write_temp_file("all_bytes.vhd", all);
  auto contents = Contents::read_latin1_file(path);
  ASSERT_TRUE(contents.ok());
  // LF (10) ends line 0; CR (13) ends line 1 and becomes "\n".
  ASSERT_EQ(contents->num_lines(), 3u);
  ContentReader reader(*contents);
  std::string read_back;
  while (true) {
    auto c = reader.pop();
    ASSERT_TRUE(c.ok());
    // The end is a successful pop without a value, not an error, so the ok check comes first and
    // this test ends the loop.
    if (!c.value()) break;
    read_back += static_cast<char>(*c.value());
  }
  // Byte 13 is followed by 14, so it is a lone CR and becomes "\n" without any byte being dropped.
  // The two strings keep the same length and differ from the input only there.
  std::string expected = all;
  expected[13] = '\n';
  EXPECT_EQ(read_back, expected);
  std::remove(path.c_str());
}

TEST(ContentsReadLatin1File, GivesTheLinesOfTheSameBytesInMemory) {
  // Plain ASCII keeps the read buffer as its lines; the rest is converted as in memory.
  const std::string long_plain = std::string(40, 'a') + "\n" + std::string(17, 'b') + "\n\n" + std::string(3, 'c');
  // The last text is plain up to its final byte, so the need to convert shows only after whole
  // lines of ASCII have gone by.
  const std::vector<std::string> texts = {"", "\n", "end;", "entity e is\nend;\n", long_plain,
                                          "a\r\nb\rc\n", "-- caf\xE9\nend;\n", long_plain + "\xFF"};
  for (const std::string& text : texts) {
    const std::string path = write_temp_file("same_bytes.vhd", text);
    auto read = Contents::read_latin1_file(path);
    // Removed before the first check, so a failed ASSERT leaves no file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(read.ok());
    const Contents in_memory = Contents::from_latin1(text);
    EXPECT_EQ(read->lines(), in_memory.lines()) << text;
    EXPECT_EQ(read->end(), in_memory.end()) << text;
    for (std::size_t i = 0; i < in_memory.num_lines(); ++i) EXPECT_EQ(read->line_is_ascii(i), in_memory.line_is_ascii(i));
  }
}

TEST(ContentsReadLatin1File, ReturnsTheOsError) {
  auto missing = Contents::read_latin1_file(testing::TempDir() + "zevrik_no_such_file.vhd");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().value(), ENOENT);

  // Opening a folder for reading can succeed on Linux, so this case needs its own check; it must
  // come back as EISDIR, not as empty contents.
  auto folder = Contents::read_latin1_file(testing::TempDir());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().value(), EISDIR);
}

TEST(ContentsReadLatin1File, RefusesWhatIsNeitherFileNorFolderWithoutWaiting) {
  // A FIFO without a writer would block an ordinary open; /dev/zero would never end.
  const std::string fifo = testing::TempDir() + "zevrik_fifo_" + std::to_string(::getpid()) + ".vhd";
  // mkfifo fails if the path exists; the process id in the name keeps test runs at the same time
  // from colliding.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto from_fifo = Contents::read_latin1_file(fifo);
  std::remove(fifo.c_str());
  ASSERT_FALSE(from_fifo.ok());
  EXPECT_EQ(from_fifo.error().value(), EINVAL);

  auto from_device = Contents::read_latin1_file("/dev/zero");
  ASSERT_FALSE(from_device.ok());
  EXPECT_EQ(from_device.error().value(), EINVAL);
}

TEST(ContentsReadLatin1File, IeeeSourceKeepsItsLines) {
  const std::string path = "/usr/lib/ghdl/src/ieee2008/std_logic_1164.vhdl";
  std::ifstream in(path, std::ios::binary);
  if (!in) GTEST_SKIP() << "IEEE sources are not installed";
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto contents = Contents::read_latin1_file(path);
  ASSERT_TRUE(contents.ok());
  std::string joined;
  for (std::string_view line : contents->lines()) joined += line;
  std::string expected;
  // Line ends are normalised on the raw bytes before the conversion to UTF-8. That order is
  // harmless, as CR and LF are the same single bytes in both encodings.
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      expected += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      expected += raw[i];
    }
  }
  EXPECT_EQ(joined, latin1_to_utf8(expected));
}

TEST(ContentReader, EmptyContentsAreAtTheEndAtOnce) {
  const Contents contents = Contents::from_str("");
  ContentReader reader(contents);
  EXPECT_TRUE(reader.at_end());
  auto c = reader.pop();
  ASSERT_TRUE(c.ok());
  EXPECT_FALSE(c.value().has_value());
  EXPECT_EQ(reader.pos(), (Position{0, 0}));
}

TEST(ContentReader, MovesByUtf16UnitsAndLines) {
  // é fills bytes 0 and 1 of its line but only one column, which is why the state's idx is 2 below
  // while the position is {0, 1}.
  const Contents contents = Contents::from_str("\xC3\xA9" "a\n\xF0\x9D\x84\x9E" "b");
  ContentReader reader(contents);

  auto e = reader.pop();
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(e.value(), std::optional<std::uint8_t>(0xE9));
  EXPECT_EQ(reader.pos(), (Position{0, 1}));
  EXPECT_EQ(reader.state().idx, 2u);

  EXPECT_EQ(reader.pop().value(), std::optional<std::uint8_t>('a'));
  EXPECT_EQ(reader.pop().value(), std::optional<std::uint8_t>('\n'));
  EXPECT_EQ(reader.pos(), (Position{1, 0}));

  // Above U+FFFF: the error, at the character's position, and two units on.
  auto wide = reader.pop();
  ASSERT_FALSE(wide.ok());
  EXPECT_EQ(wide.error(), (Utf8ToLatin1Error{{1, 0}, U'\U0001D11E'}));
  EXPECT_EQ(reader.pos(), (Position{1, 2}));
  EXPECT_EQ(reader.pop().value(), std::optional<std::uint8_t>('b'));
  EXPECT_FALSE(reader.pop().value().has_value());
}

TEST(ContentReader, NonLatin1CharacterGivesErrorOnlyPopMovesPast) {
  const Contents contents = Contents::from_str("x\xE2\x82\xAC" "y");
  ContentReader reader(contents);
  reader.skip();
  // The error carries the position of the character itself, so the same value is expected from
  // each call until pop moves on.
  const Utf8ToLatin1Error euro{{0, 1}, U'\u20AC'};

  EXPECT_EQ(reader.peek().error(), euro);
  EXPECT_EQ(reader.peek_lowercase().error(), euro);
  EXPECT_EQ(reader.skip_if('y').error(), euro);
  EXPECT_EQ(reader.pos(), (Position{0, 1})) << "peek and skip_if do not move";

  EXPECT_EQ(reader.pop().error(), euro);
  EXPECT_EQ(reader.pos(), (Position{0, 2})) << "pop moves one unit on";
  EXPECT_EQ(reader.peek().value(), std::optional<std::uint8_t>('y'));
}

TEST(ContentReader, InvalidUtf8InInlineTextIsAnErrorNotACrash) {
  // from_str has already turned 0xFF into U+FFFD, so the reader meets a valid character above
  // U+00FF and reports it just as it does the euro sign.
  const Contents contents = Contents::from_str("a\xFF");
  ContentReader reader(contents);
  reader.skip();
  auto bad = reader.pop();
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), (Utf8ToLatin1Error{{0, 1}, U'\uFFFD'}));
  EXPECT_TRUE(reader.at_end());
}

TEST(ContentReader, PeekLowercaseSkipIfAndStateRestore) {
  // A, É, ×, a line end and z. É (0xC9) has the lowercase form 0xE9, while × (0xD7) lies among the
  // capitals of Latin-1 but is no letter.
  const Contents contents = Contents::from_str("A\xC3\x89\xC3\x97\nz");
  ContentReader reader(contents);
  EXPECT_EQ(reader.peek_lowercase().value(), std::optional<std::uint8_t>('a'));
  EXPECT_EQ(reader.peek().value(), std::optional<std::uint8_t>('A'));

  const ReaderState start = reader.state();
  EXPECT_FALSE(reader.skip_if('a').value()) << "skip_if compares the byte as written";
  EXPECT_TRUE(reader.skip_if('A').value());
  EXPECT_EQ(reader.peek_lowercase().value(), std::optional<std::uint8_t>(0xE9));
  reader.skip();
  EXPECT_EQ(reader.peek_lowercase().value(), std::optional<std::uint8_t>(0xD7)) << "the multiplication sign stays";
  reader.skip();
  reader.skip();
  EXPECT_EQ(reader.pos(), (Position{1, 0}));

  // The saved state lies on the line before, so restoring it must bring back the line as well as
  // the place in it.
  reader.set_state(start);
  EXPECT_EQ(reader.state(), start);
  EXPECT_EQ(reader.peek().value(), std::optional<std::uint8_t>('A'));

  // Four skips pass A, É, × and the line end, which leaves the reader at z.
  reader.skip();
  reader.skip();
  reader.skip();
  reader.skip();
  EXPECT_TRUE(reader.skip_if('z').value());
  EXPECT_TRUE(reader.at_end());
  // At the end skip_if answers false without an error and skip does nothing, so callers need no
  // check of their own first.
  EXPECT_FALSE(reader.skip_if('z').value());
  reader.skip();
  EXPECT_TRUE(reader.at_end());
}

TEST(ContentReader, ValueAt) {
  const Contents contents = Contents::from_str("signal s\n\xC3\xA9t\xC3\xA9\n\xF0\x9D\x84\x9E" "x\n\xE2\x82\xAC");
  const ContentReader reader(contents);
  struct Case {
    std::size_t line;
    std::uint32_t start, end;
    std::optional<std::string> value;
  };
  const std::vector<Case> cases = {
      {0, 0, 6, "signal"},
      {0, 7, 9, "s\n"},          // the "\n" counts one unit
      {0, 3, 3, ""},
      {0, 7, 10, std::nullopt},  // past the line
      {1, 0, 3, "\xE9t\xE9"},    // Latin-1 bytes of é t é
      {1, 1, 2, "t"},
      {2, 2, 3, "x"},
      {2, 1, 3, std::nullopt},  // cuts the surrogate pair
      {2, 0, 2, std::nullopt},  // above U+00FF
      {3, 0, 1, std::nullopt},  // €
      {4, 0, 0, std::nullopt},  // no such line
      {0, 3, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto value = reader.value_at(c.line, c.start, c.end);
    ASSERT_EQ(value.has_value(), c.value.has_value()) << c.line << ":" << c.start << "-" << c.end;
    if (value) {
      EXPECT_EQ(value->bytes(), *c.value);
    }
  }
}

}  // namespace
}  // namespace zevrik

#include "io/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace telmony {
namespace {

constexpr const char* kFailingReadFile = "/sys/class/net/lo/speed";

std::string bytes(std::initializer_list<std::string_view> parts) {
  std::string result;
  for (std::string_view part : parts) result += part;
  return result;
}

const std::string kNul(1, '\0');

struct LineCase {
  const char* label;
  std::string fileBytes;
  Lines expected;
};

TEST_F(TempTreeTest, ReadLineAppliesTextModeRulesAndCutsPieces) {
  const std::string x1023(1023, 'x');
  const std::vector<LineCase> cases = {
      {"empty file", "", {}},
      {"lines keep their line feed", "a\nb\n", {"a\n", "b\n"}},
      {"last line without line feed", "a\nb", {"a\n", "b"}},
      {"empty line", "\n\n", {"\n", "\n"}},
      {"CR LF reads as LF", "a\r\nb\r\n", {"a\n", "b\n"}},
      {"CR not before LF stays", "a\rb\n\r", {"a\rb\n", "\r"}},
      {"only the CR right before LF goes", "a\r\r\n", {"a\r\n"}},
      {"final 0x1A after a line feed is no text", "a\n\x1a", {"a\n"}},
      {"final 0x1A ends an open line", "a\x1a", {"a"}},
      {"file of one 0x1A is empty", "\x1a", {}},
      {"0x1A elsewhere is a byte", "a\x1a\nb", {"a\x1a\n", "b"}},
      {"0x1A before the final one stays", "\x1a\x1a", {"\x1a"}},
      {"2000 characters arrive as 1023 and 977", std::string(2000, 'x') + "\n",
       {x1023, std::string(977, 'x') + "\n"}},
      {"exactly 1023 characters leave the line feed alone", x1023 + "\n", {x1023, "\n"}},
      {"CR LF counts as one character in a piece", std::string(1022, 'x') + "\r\n",
       {std::string(1022, 'x') + "\n"}},
      {"CR LF just behind a full piece", x1023 + "\r\nz", {x1023, "\n", "z"}},
      {"NUL at the start of a line gives a dot", bytes({kNul, "abc\ndef\n"}), {".", "def\n"}},
      {"NUL in the middle ends the visible text", bytes({"ab", kNul, "cd\nx"}), {"ab", "x"}},
      {"NUL starting the second piece", bytes({x1023, kNul, "yz\n"}), {x1023, "."}},
      {"NUL bytes still count towards the piece", bytes({"a", kNul, std::string(1500, 'q'), "\n"}),
       {"a", std::string(1500 - 1021, 'q') + "\n"}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(linesOf(c.fileBytes), c.expected) << c.label;
}

// A line tells where a NUL byte hid text behind it (a log that a crash cut goes on behind its NUL
// bytes): not where only NUL bytes and blanks follow, and not for the lines after it.
TEST_F(TempTreeTest, ReadLineTellsTheTextThatANulByteHid) {
  const struct {
    const char* label;
    std::string fileBytes;
    std::vector<bool> hid;  // of each line delivered
  } cases[] = {
      {"a connection behind NUL bytes", bytes({kNul, kNul, kNul, "DATE 12.04.2001\nnext\n"}), {true, false}},
      {"text behind a NUL in the middle", bytes({"ab", kNul, "cd\nx"}), {true, false}},
      {"only NUL bytes and blanks", bytes({"ab", kNul, kNul, "  \t\n", kNul, "\n"}), {false, false}},
      {"plain lines", "a\nb\n", {false, false}},
      {"text behind a NUL in a later piece", bytes({std::string(1023, 'x'), "y", kNul, "z\n"}), {false, true}},
  };
  for (const auto& c : cases) {
    writeFile("case.log", c.fileBytes);
    DataFileLookup lookup = lookUpDataFile("case", ".log");
    ASSERT_TRUE(lookup.reader.has_value());
    std::vector<bool> hid;
    std::string line;
    while (lookup.reader->next(line)) hid.push_back(lookup.reader->hidTextBehindNul());
    EXPECT_EQ(hid, c.hid) << c.label;
  }
}

TEST_F(TempTreeTest, AByteOrderMarkAtTheVeryStartIsNoPartOfTheFirstLine) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::vector<LineCase> cases = {
      {"mark before a header", mark + "[home]\nu 0.12 DM\n", {"[home]\n", "u 0.12 DM\n"}},
      {"mark before CR LF lines", mark + "a\r\nb\r\n", {"a\n", "b\n"}},
      {"mark alone", mark, {}},
      {"mark and an end-of-file mark", mark + "\x1a", {}},
      {"mark before an empty line", mark + "\n", {"\n"}},
      {"only the first mark goes", mark + mark + "x\n", {mark + "x\n"}},
      {"a mark later is text", "x\n" + mark + "y\n", {"x\n", mark + "y\n"}},
      {"part of a mark is text", "\xEF\xBBx\n", {"\xEF\xBBx\n"}},
      {"a mark's first byte alone is text", "\xEF", {"\xEF"}},
      {"a mark of another encoding is text", "\xFF\xFE" "a\n", {"\xFF\xFE" "a\n"}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(linesOf(c.fileBytes), c.expected) << c.label;
}

// The reader's rules applied one byte at a time to the whole file, with no read buffer and no
// skipping of plain text: a final 0x1A goes, a CR directly before a LF goes, the text is cut after
// each LF and after every 1023 characters, a NUL ends what a line shows, and an empty line is ".".
Lines referenceLines(std::string text) {
  if (!text.empty() && text.back() == '\x1a') text.pop_back();
  std::string translated;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    translated += text[i];
  }
  Lines lines;
  std::string piece;
  for (char c : translated) {
    piece += c;
    if (c == '\n' || piece.size() == kLineBufferSize - 1) {
      lines.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) lines.push_back(piece);
  for (std::string& line : lines) {
    line.resize(std::min(line.size(), line.find('\0')));
    if (line.empty()) line.push_back('.');
  }
  return lines;
}

TEST_F(TempTreeTest, ReadLineMatchesTheByteByByteRulesOnGeneratedFiles) {
  // Mostly plain text, so that whole words of it are skipped, with every byte that the rules
  // treat apart, other control bytes (tab, 0x1F) and bytes above 0x7F at any place in a word.
  const std::string alphabet = bytes({"aaaaaaaaaaaaaaaaZ0 ~", "\n\n\r\x1a\t\x1f\x7f\x80\xff", kNul});
  std::mt19937 random(20261216);
  for (int round = 0; round < 150; ++round) {
    std::string fileBytes;
    const std::size_t length = round < 100 ? random() % 200 : random() % 5000;
    const bool longLines = round % 3 == 0;  // fewer line feeds: pieces of 1023 characters
    for (std::size_t i = 0; i < length; ++i) {
      char c = alphabet[random() % alphabet.size()];
      if (longLines && c == '\n') c = 'b';
      fileBytes += c;
    }
    EXPECT_EQ(linesOf(fileBytes), referenceLines(fileBytes)) << "round " << round;
  }
}

TEST_F(TempTreeTest, ReadLineMatchesTheByteByByteRulesOnLongFilesOfBothLineEnds) {
  // Several read buffers of lines of any length up to past a piece, ended by LF or CR LF and now
  // and then holding a byte that the rules treat apart, so that lines of both ends are delivered
  // where they lie and the general way takes over and hands back at every place in a buffer.
  // Rounds 4 and 5 begin every line with a NUL or a 0x1A, so that no line is plain text.
  std::mt19937 random(19980430);
  for (int round = 0; round < 6; ++round) {
    std::string fileBytes;
    while (fileBytes.size() < 3 * kReadBufferSize) {
      if (round >= 4) fileBytes += round == 4 ? '\0' : '\x1a';
      const std::size_t length = random() % 8 == 0 ? 1015 + random() % 16 : random() % 120;
      for (std::size_t i = 0; i < length; ++i) {
        const unsigned pick = static_cast<unsigned>(random() % 3000);
        fileBytes += pick == 0 ? '\r' : pick == 1 ? '\x1a' : pick == 2 ? '\0' : static_cast<char>('a' + pick % 26);
      }
      fileBytes += round % 2 == 0 || random() % 3 == 0 ? "\r\n" : "\n";
    }
    if (round == 3) fileBytes += "\r";
    EXPECT_EQ(linesOf(fileBytes), referenceLines(fileBytes)) << "round " << round;
  }
}

TEST_F(TempTreeTest, ReadLineAtTheEndLeavesTheLineAsItWas) {
  writeFile("case.log", "only\n");
  std::optional<LineReader> file = LineReader::open("case.log");
  ASSERT_TRUE(file);
  std::string line;
  ASSERT_TRUE(file->next(line));
  EXPECT_FALSE(file->next(line));
  EXPECT_EQ(line, "only\n");
  EXPECT_FALSE(file->next(line));
}

// Filler lines that end `length` bytes into the file; returns them for the expectation.
Lines fillerLines(std::size_t length, std::string& fileBytes) {
  Lines lines;
  while (length > 0) {
    std::size_t size = std::min<std::size_t>(length, 100);
    lines.push_back(std::string(size - 1, 'f') + "\n");
    fileBytes += lines.back();
    length -= size;
  }
  return lines;
}

TEST_F(TempTreeTest, ReadLineHandlesSpecialBytesAtTheReadBufferBoundary) {
  // The byte at index kReadBufferSize - 1 is the last one of the first read.
  struct BoundaryCase {
    const char* label;
    std::string tail;  // its first byte sits at index kReadBufferSize - 1
    Lines expectedTail;
  };
  const std::vector<BoundaryCase> cases = {
      {"CR LF split by the refill", "yy\r\nz\n", {"yy\n", "z\n"}},
      {"CR as the file's last byte", "yy\r", {"yy\r"}},
      {"CR followed by another byte after the refill", "yy\rz\n", {"yy\rz\n"}},
      {"0x1A followed by more text", "yy\x1az\n", {"yy\x1az\n"}},
      {"0x1A as the file's last byte", "yy\x1a", {"yy"}},
  };
  for (const BoundaryCase& c : cases) {
    std::string fileBytes;
    Lines expected = fillerLines(kReadBufferSize - 3, fileBytes);
    fileBytes += c.tail;
    expected.insert(expected.end(), c.expectedTail.begin(), c.expectedTail.end());
    EXPECT_EQ(linesOf(fileBytes), expected) << c.label;
  }
}

TEST_F(TempTreeTest, ReadLineJoinsAPieceAcrossTheReadBufferBoundary) {
  std::string fileBytes;
  Lines expected = fillerLines(kReadBufferSize - 500, fileBytes);
  std::string longLine(1500, 'L');
  fileBytes += longLine + "\r\n";
  expected.push_back(longLine.substr(0, 1023));
  expected.push_back(longLine.substr(1023) + "\n");
  EXPECT_EQ(linesOf(fileBytes), expected);
}

// A read that fails is no end of file: the reader says so, with the system's reason. The speed of
// the loopback network device is a regular file of sysfs whose read fails: a loopback has none.
TEST_F(TempTreeTest, ReadLineTellsAFailedReadFromTheEnd) {
  if (!fs::exists(kFailingReadFile)) GTEST_SKIP() << kFailingReadFile << " is not there (no sysfs)";
  std::optional<LineReader> failing = LineReader::open(kFailingReadFile);
  ASSERT_TRUE(failing.has_value());
  EXPECT_TRUE(failing->failed()) << "the first read happens when the file is opened";
  EXPECT_EQ(failing->errorText(), std::strerror(EINVAL));
  std::string line = "kept";
  EXPECT_FALSE(failing->next(line));
  EXPECT_EQ(line, "kept");
  EXPECT_TRUE(failing->failed());
  const LineReader moved = std::move(*failing);
  EXPECT_TRUE(moved.failed()) << "a move keeps the failure";

  writeFile("case.log", "a\nb");
  std::optional<LineReader> whole = LineReader::open("case.log");
  ASSERT_TRUE(whole.has_value());
  while (whole->next(line)) {
  }
  EXPECT_FALSE(whole->failed()) << "the end of a file is no failure";
  EXPECT_EQ(whole->errorText(), "");
}

// The pieces of a long line share its number; a last line without a line feed still counts.
TEST_F(TempTreeTest, LineNumberingGivesEveryPieceTheNumberOfItsLine) {
  writeFile("case.log", "first\n" + std::string(2500, 'x') + "\n\nlast");
  std::optional<LineReader> reader = LineReader::open("case.log");
  ASSERT_TRUE(reader.has_value());
  LineNumbering numbering;
  EXPECT_EQ(numbering.current(), 0u);
  std::vector<std::size_t> numbers;
  std::string line;
  while (reader->next(line)) numbers.push_back(numbering.next(line));
  // The 2,500 characters arrive as pieces of 1023, 1023 and 455 with the line feed.
  EXPECT_EQ(numbers, (std::vector<std::size_t>{1, 2, 2, 2, 3, 4}));
  EXPECT_EQ(numbering.current(), 4u);
}

}  // namespace
}  // namespace telmony

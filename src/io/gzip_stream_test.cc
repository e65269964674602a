/*
 * Compresses texts in memory, writes them to files and checks what comes back when they are read.
 * Most tests go through LineReader, comparing its lines with those of the plain text, or its error
 * with the wording expected for damaged data. The last one drives GzipStream directly, because the
 * limit on a single read cannot be seen through the line reader.
 */
#include "io/gzip_stream.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "io/line_reader.h"
#include "support/temp_tree.h"

namespace telmony {
namespace {

// The text as one gzip member, as gzip writes it.
std::string gzipped(const std::string& text) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The single deflate call below has to finish the member, so the buffer must hold the worst
  // case; with too little room it would not return Z_STREAM_END.
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

struct ReadResult {
  Lines lines;
  bool failed = false;
  std::string error;
};

ReadResult readFile(const std::string& path, FileCoding coding) {
  ReadResult result;
  std::optional<LineReader> reader = LineReader::open(path, coding);
  EXPECT_TRUE(reader.has_value()) << path;
  // EXPECT_TRUE does not end the function, so a file that failed to open must leave here before
  // the reader is used.
  if (!reader) return result;
  std::string line;
  while (reader->next(line)) result.lines.push_back(line);
  // Asked only after next() gave false, which stands for the end of the text as well as for a
  // failed read.
  result.failed = reader->failed();
  result.error = reader->errorText();
  EXPECT_TRUE(reader->close());
  return result;
}

// Text with every byte that the reader's rules treat apart, long lines and a final 0x1A.
std::string awkwardText() {
  std::string text = "START 10:00:00 END 10:05:00 DATE 01.04.1998 DURATION 5 min\r\n";
  // Longer than two pieces: with its line feed it arrives as 1023, 1023 and 455 characters.
  text += std::string(2500, 'x') + "\n";
  // The explicit length keeps the NUL and what follows it; without it the string would end after
  // "a".
  text += std::string("a\0b\n", 4) + "\r\rc\r\n";
  // A fixed seed gives the same text in every run, so a failure can be repeated.
  std::mt19937 random(30);
  const std::string alphabet = std::string("abc \n\r\t\x1a\x80", 10) + std::string(1, '\0');
  for (int i = 0; i < 300000; ++i) text += alphabet[random() % alphabet.size()];
  return text + "\x1a";
}

TEST_F(TempTreeTest, AByteOrderMarkInTheDecompressedTextIsNoText) {
  // The literal is split after the mark because the D of DATE is a hex digit and would be read as
  // part of the escape.
  writeFile("marked.log.gz", gzipped("\xEF\xBB\xBF" "DATE 14.04.1998\nx\n"));
  const ReadResult read = readFile("marked.log.gz", FileCoding::gzip);
  EXPECT_FALSE(read.failed) << read.error;
  EXPECT_EQ(read.lines, (Lines{"DATE 14.04.1998\n", "x\n"}));
}

TEST_F(TempTreeTest, GzipFileGivesTheLinesOfItsText) {
  const std::string text = awkwardText();
  writeFile("plain.log", text);
  writeFile("one.log.gz", gzipped(text));
  // A file of several members, as concatenated gzip files are, holds the texts one after the other.
  const std::size_t half = text.size() / 2;
  writeFile("two.log.gz", gzipped(text.substr(0, half)) + gzipped(text.substr(half)));
  writeFile("empty.log.gz", gzipped(""));
  const ReadResult plain = readFile("plain.log", FileCoding::plain);
  // Guards the comparisons below against passing on a text that gave hardly any lines.
  ASSERT_GT(plain.lines.size(), 1000u);
  for (const char* path : {"one.log.gz", "two.log.gz"}) {
    const ReadResult compressed = readFile(path, FileCoding::gzip);
    EXPECT_FALSE(compressed.failed) << path << ": " << compressed.error;
    EXPECT_EQ(compressed.lines, plain.lines) << path;
  }
  const ReadResult empty = readFile("empty.log.gz", FileCoding::gzip);
  EXPECT_FALSE(empty.failed);
  EXPECT_TRUE(empty.lines.empty());
}

TEST_F(TempTreeTest, CutOffOrCorruptGzipFileIsAFailedRead) {
  const std::string text = awkwardText();
  const std::string whole = gzipped(text);
  std::string flipped = whole;
  flipped[whole.size() / 2] = static_cast<char>(flipped[whole.size() / 2] ^ 0x55);
  std::string badCheck = whole;
  // The trailer is four bytes of CRC and four of length, so the sixth byte from the end lies in
  // the CRC.
  badCheck[whole.size() - 6] = static_cast<char>(badCheck[whole.size() - 6] ^ 1);  // the CRC of the text
  struct Case {
    const char* label;
    std::string bytes;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"empty file", "", "unexpected end of compressed data"},
      {"header only", whole.substr(0, 10), "unexpected end of compressed data"},
      {"cut in the data", whole.substr(0, whole.size() / 3), "unexpected end of compressed data"},
      {"cut in the trailer", whole.substr(0, whole.size() - 3), "unexpected end of compressed data"},
      {"plain text", "START 10:00:00\n", "corrupt compressed data (incorrect header check)"},
      {"changed byte", flipped, "corrupt compressed data ("},
      {"wrong check value", badCheck, "corrupt compressed data (incorrect data check)"},
      {"garbage behind a member", whole + "trailing", "corrupt compressed data (incorrect header check)"},
  };
  for (const Case& c : cases) {
    writeFile("case.log.gz", c.bytes);
    const ReadResult result = readFile("case.log.gz", FileCoding::gzip);
    EXPECT_TRUE(result.failed) << c.label;
    // Only the start is compared, since the fault zlib names for the changed byte depends on where
    // it falls in the data.
    EXPECT_TRUE(result.error.starts_with(c.error)) << c.label << ": " << result.error;
  }
}

TEST_F(TempTreeTest, GzipStreamFillsNoMoreThanTheRoomGivenHoweverLargeTheText) {
  // 16 MB of line feeds in about 16 kB: every read gives at most the room it was given.
  writeFile("bomb.gz", gzipped(std::string(std::size_t{16} << 20, '\n')));
  const int descriptor = ::open("bomb.gz", O_RDONLY);
  ASSERT_GE(descriptor, 0);
  // The stream only borrows the descriptor, so the test closes it; the stream's destructor, which
  // runs later, releases just the zlib state.
  GzipStream stream(descriptor);
  std::vector<char> room(4096);
  std::size_t total = 0;
  // Only 0 ends the loop; a failure gives -1, which enters the body and stops the test with the
  // reason.
  for (std::ptrdiff_t got; (got = stream.read(room.data(), room.size())) != 0;) {
    ASSERT_GT(got, 0) << stream.errorText();
    ASSERT_LE(static_cast<std::size_t>(got), room.size());
    total += static_cast<std::size_t>(got);
  }
  ::close(descriptor);
  EXPECT_EQ(total, std::size_t{16} << 20);
}

}  // namespace
}  // namespace telmony

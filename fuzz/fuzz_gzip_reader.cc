// The line reader on gzip files: the first byte chooses what the rest becomes.
//   bit 0 clear: the rest is a text, compressed as gzip writes it (bit 1: as two members), then
//                cut short (bit 2) or with one byte changed (bit 3) at a place the second byte
//                chooses. A whole file gives the lines of its text; a cut one is a failed read
//                whose lines before the last are those of the text (unless the cut falls where
//                the first of two members ends: that is a whole file of the first half); a changed
//                one gives the lines of the text or fails.
//   bit 0 set:   the rest is the file itself: whatever it holds, the lines keep the reader's
//                bounds, and however much text it stands for, memory stays fixed (-rss_limit_mb).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "io/line_reader.h"

namespace telmony::fuzz {
namespace {

const std::string& scratchFile() {
  static const std::string path = [] {
    char pattern[] = "/tmp/telmony-fuzz-gzip-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern) + "/fuzz.log.1.gz";
  }();
  return path;
}

std::string gzipped(std::string_view text) {
  z_stream stream{};
  FUZZ_REQUIRE(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK);
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  FUZZ_REQUIRE(deflate(&stream, Z_FINISH) == Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

struct Reading {
  std::vector<std::string> lines;
  bool failed = false;
};

// Reads the file through the line reader; keeps the lines only where they are compared, since a
// small file may stand for megabytes of text.
Reading readGzip(std::string_view fileBytes, bool keepLines) {
  writeFile(scratchFile(), fileBytes);
  std::optional<LineReader> reader = LineReader::open(scratchFile(), FileCoding::gzip);
  FUZZ_REQUIRE(reader.has_value());
  Reading reading;
  std::string line;
  while (reader->next(line)) {
    FUZZ_REQUIRE(!line.empty() && line.size() <= kMaxPiece);
    FUZZ_REQUIRE(line.find('\0') == std::string::npos);
    const std::size_t lineFeed = line.find('\n');
    FUZZ_REQUIRE(lineFeed == std::string::npos || lineFeed + 1 == line.size());
    if (keepLines) reading.lines.push_back(line);
  }
  FUZZ_REQUIRE(!reader->next(line));
  reading.failed = reader->failed();
  FUZZ_REQUIRE(reading.failed == !reader->errorText().empty());
  FUZZ_REQUIRE(reader->close());
  return reading;
}

}  // namespace
}  // namespace telmony::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telmony::fuzz;
  if (size < 2) return 0;
  const std::uint8_t mode = data[0];
  const std::uint8_t place = data[1];
  const std::string_view rest = textView(data + 2, size - 2);
  if ((mode & 1) != 0) {
    readGzip(rest, false);
    return 0;
  }
  const bool twoMembers = (mode & 2) != 0;
  const std::string_view firstText = twoMembers ? rest.substr(0, rest.size() / 2) : rest;
  const std::string firstMember = gzipped(firstText);
  std::string file = twoMembers ? firstMember + gzipped(rest.substr(firstText.size())) : firstMember;
  const std::size_t at = file.size() * place / 256;
  bool cut = (mode & 4) != 0;
  const bool changed = !cut && (mode & 8) != 0;
  std::vector<std::string> expected = deliveredFileLines(rest);
  if (cut) file.resize(at);
  if (cut && twoMembers && at == firstMember.size()) {
    // Cut where the first member ends: a whole file of the first text.
    cut = false;
    expected = deliveredFileLines(firstText);
  }
  if (changed) file[at] = static_cast<char>(file[at] ^ (mode | 0x10));
  const Reading reading = readGzip(file, true);
  if (cut) {
    FUZZ_REQUIRE(reading.failed);
    // What a cut file gives is the start of the whole file's lines, its last line perhaps cut short.
    const auto startOf = [&reading](const std::vector<std::string>& whole) {
      if (reading.lines.size() > whole.size()) return false;
      for (std::size_t i = 0; i + 1 < reading.lines.size(); ++i) {
        if (reading.lines[i] != whole[i]) return false;
      }
      return true;
    };
    // A cut within a byte order mark leaves the reader a part of it, which is text.
    FUZZ_REQUIRE(startOf(expected) || (rest.starts_with("\xEF\xBB\xBF") && startOf(deliveredLines(rest))));
  } else if (!changed || !reading.failed) {
    FUZZ_REQUIRE(!reading.failed);
    FUZZ_REQUIRE(reading.lines == expected);
  }
  return 0;
}

// The line reader on arbitrary bytes. Below 128 the first byte says how often the rest is repeated
// in the file; from 128 on, the rest follows filler lines that end up to 4 KB before the end of
// the reader's buffer, so that its lines, CR LF pairs and NUL bytes cross the refill. The file is
// read through the data-file lookup, then loaded as a configuration file and searched for a section.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "base/text.h"
#include "io/config_file.h"
#include "io/data_file.h"

namespace telmony::fuzz {
namespace {

// The working directory of the reads, inside a fresh directory of this process, so that the
// lookup in the parent directory finds nothing.
const std::string& scratchDirectory() {
  static const std::string directory = [] {
    char pattern[] = "/tmp/telmony-fuzz-lines-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    const std::string cwd = std::string(pattern) + "/cwd";
    if (::mkdir(cwd.c_str(), 0700) != 0) std::abort();
    return cwd;
  }();
  return directory;
}

// Runs `body` with the scratch directory as working directory.
template <typename Body>
void inScratchDirectory(Body body) {
  char previous[PATH_MAX];
  FUZZ_REQUIRE(::getcwd(previous, sizeof previous) != nullptr);
  FUZZ_REQUIRE(::chdir(scratchDirectory().c_str()) == 0);
  body();
  FUZZ_REQUIRE(::chdir(previous) == 0);
}

std::vector<std::string> readAllLines(LineReader& file) {
  std::vector<std::string> lines;
  std::string line;
  while (file.next(line)) lines.push_back(line);
  // The end stays the end, and the end of a regular file is no failed read.
  FUZZ_REQUIRE(!file.next(line));
  FUZZ_REQUIRE(!file.failed());
  return lines;
}

}  // namespace
}  // namespace telmony::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telmony;
  using namespace telmony::fuzz;
  if (size < 1) return 0;
  const std::string_view unit = textView(data + 1, size - 1);
  std::string bytes;
  if (data[0] < 128) {
    for (int copy = 0; copy <= data[0] % 8; ++copy) bytes += unit;
  } else {
    const std::size_t filler = kReadBufferSize - static_cast<std::size_t>(data[0] - 128) * 32;
    bytes.reserve(filler + unit.size());
    while (bytes.size() < filler) bytes += std::string(1000, 'x') + '\n';
    bytes.resize(filler);
    bytes += unit;
  }
  writeFile(scratchDirectory() + "/fuzz.log", bytes);

  const std::string text = textOf(withoutByteOrderMark(bytes));
  const std::vector<std::string> pieces = piecesOf(text);
  std::vector<std::string> lines;
  std::optional<ConfigFile> config;
  inScratchDirectory([&] {
    DataFileLookup file = lookUpDataFile("FUZZ", ".LOG");
    FUZZ_REQUIRE(file.reader.has_value());
    lines = readAllLines(*file.reader);
    FUZZ_REQUIRE(file.reader->close());
    DataFileLookup again = lookUpDataFile("fuzz.log", ".log");
    FUZZ_REQUIRE(again.reader.has_value());
    config = loadConfigFile(*again.reader);
  });

  FUZZ_REQUIRE(lines.size() == pieces.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    FUZZ_REQUIRE(!line.empty() && line.size() <= kMaxPiece);
    FUZZ_REQUIRE(line.find('\0') == std::string::npos);
    const std::size_t lineFeed = line.find('\n');
    FUZZ_REQUIRE(lineFeed == std::string::npos || lineFeed + 1 == line.size());
    FUZZ_REQUIRE(line == deliveredOf(pieces[i]));
  }

  // The configuration keeps the lines of its sections: from the first header on, all but the empty
  // lines and the remarks.
  std::vector<std::string> sectionLines;
  for (const std::string& line : lines) {
    const bool header = line[0] == '[';
    if (!header && (sectionLines.empty() || line[0] == '\n' || line[0] == ';' || line[0] == '#')) continue;
    sectionLines.push_back(line);
  }
  FUZZ_REQUIRE(config->lines == sectionLines);
  FUZZ_REQUIRE(config->lineNumbers.size() == sectionLines.size());
  for (std::size_t i = 0; i < sectionLines.size(); ++i) {
    const std::string& line = sectionLines[i];
    if (line[0] != '[') continue;
    const std::string name = sectionNameOf(line);
    FUZZ_REQUIRE(name == lowered(name));
    FUZZ_REQUIRE(name.size() < line.size());
    const std::string header = "[" + name + "]";
    if (!lowered(line).starts_with(header)) continue;
    const std::optional<std::size_t> found = findHostSection(*config, name);
    // The section starts after the first header that begins with "[" + name + "]".
    FUZZ_REQUIRE(found.has_value() && *found >= 1 && *found <= i + 1);
    FUZZ_REQUIRE(lowered(sectionLines[*found - 1]).starts_with(header));
  }
  return 0;
}

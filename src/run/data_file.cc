#include "run/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "run/console.h"
#include "run/text.h"

namespace telmony {

DataFile::DataFile(DataFile&& other) noexcept { *this = std::move(other); }

DataFile& DataFile::operator=(DataFile&& other) noexcept {
  std::swap(descriptor, other.descriptor);
  std::swap(buffer, other.buffer);
  std::swap(capacity, other.capacity);
  std::swap(begin, other.begin);
  std::swap(end, other.end);
  std::swap(endOfFile, other.endOfFile);
  std::swap(plainEnd, other.plainEnd);
  return *this;
}

DataFile::~DataFile() {
  if (descriptor >= 0) ::close(descriptor);
}

namespace {

std::optional<DataFile> openForReading(const std::string& path) {
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  // A directory opens for reading on POSIX but holds no text; taking it for an empty file would
  // report a month without connections, or hide the real file in the next place of the lookup.
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    return std::nullopt;
  }
  DataFile file;
  file.descriptor = descriptor;
  file.buffer = std::make_unique_for_overwrite<char[]>(kReadBufferSize);
  file.capacity = kReadBufferSize;
  return file;
}

// Makes at least `wanted` unread bytes available, unless the file ends first, and returns how
// many are available. Unread bytes are moved to the front only when the buffer's tail is too
// short, which happens once per buffer at most.
std::size_t fill(DataFile& file, std::size_t wanted) {
  std::size_t available = file.end - file.begin;
  if (available >= wanted || file.endOfFile) return available;
  if (file.begin > 0) {
    std::memmove(file.buffer.get(), file.buffer.get() + file.begin, available);
    file.plainEnd = file.plainEnd > file.begin ? file.plainEnd - file.begin : 0;
    file.begin = 0;
    file.end = available;
  }
  while (file.end - file.begin < wanted && !file.endOfFile) {
    std::size_t room = file.capacity - file.end;
    ssize_t got = room == 0 ? 0 : ::read(file.descriptor, file.buffer.get() + file.end, room);
    if (got > 0) {
      file.end += static_cast<std::size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      // The end of the file, or a failure (a directory, an I/O error): either way no more text.
      file.endOfFile = true;
    }
  }
  return file.end - file.begin;
}

// The bytes that the text-mode rules treat apart inside a line.
constexpr std::array<char, 3> kTextModeBytes = {'\r', '\x1a', '\0'};

// Bytes that end a run of plain text: the line feed and the text-mode bytes.
constexpr std::array<bool, 256> kSpecialBytes = [] {
  std::array<bool, 256> table{};
  table[static_cast<unsigned char>('\n')] = true;
  for (char c : kTextModeBytes) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

inline bool isSpecialByte(char c) { return kSpecialBytes[static_cast<unsigned char>(c)]; }

// Every special byte is a control character (below 0x20), and plain text has almost none, so
// text is skipped eight bytes at a time while a word holds no byte below 0x20. The marks below
// are the high bit of every byte below 0x20, and possibly of bytes above such a byte (a borrow can
// only mark a byte above one that is really below 0x20): the test is exact for the word as a whole
// whatever the byte order, and in little-endian order the lowest mark is the first control byte.
inline std::uint64_t controlBytes(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  return (word - kOnes * 0x20) & ~word & kHighBits;
}

// The first position in [at, stop) that holds a special byte, or stop.
std::size_t skipPlainText(const char* data, std::size_t at, std::size_t stop) {
  for (;;) {
    // Two words per step while both are plain: a log line is a few of them.
    while (stop - at >= 16) {
      std::uint64_t low;
      std::uint64_t high;
      std::memcpy(&low, data + at, sizeof low);
      std::memcpy(&high, data + at + 8, sizeof high);
      if ((controlBytes(low) | controlBytes(high)) != 0) break;
      at += 16;
    }
    while (stop - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, data + at, sizeof word);
      if (const std::uint64_t marks = controlBytes(word); marks != 0) {
        // The bytes before the first control byte are plain; the byte loop starts at it.
        if constexpr (std::endian::native == std::endian::little) {
          at += static_cast<std::size_t>(std::countr_zero(marks)) / 8;
        }
        break;
      }
      at += 8;
    }
    // A word with a control byte, or the last few bytes: one at a time.
    const std::size_t wordEnd = std::min(stop, at + 8);
    while (at < wordEnd && !isSpecialByte(data[at])) ++at;
    if (at < wordEnd || at == stop) return at;
  }
}

inline bool isTextModeByte(char c) { return c != '\n' && isSpecialByte(c); }

// The first position in [at, end) that holds a text-mode byte, or end.
std::size_t firstTextModeByte(const char* data, std::size_t at, std::size_t end) {
  std::size_t stop = end;
  for (const char c : kTextModeBytes) {
    if (const void* found = std::memchr(data + at, c, stop - at)) {
      stop = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    }
  }
  return stop;
}

}  // namespace

std::optional<DataFile> openDataFile(std::string_view name, std::string_view label, std::string_view extension) {
  // The extension is searched in the name only: the parent prefix can never hold a text that
  // begins with "." and continues with a letter, so the result is the same as for the whole path.
  std::string local = lowered(name);
  if (local.find(lowered(extension)) == std::string::npos) local += lowered(extension);
  if (auto file = openForReading("../" + local)) return file;
  if (auto file = openForReading(local)) return file;
  printError("\nError: %s <..\\%s> or <%s> not found.\n", std::string(label).c_str(), local.c_str(), local.c_str());
  return std::nullopt;
}

namespace {

// The general way: a line that reaches past the buffered bytes or holds a byte that the
// text-mode rules treat apart is assembled in `line`.
bool assembleLine(DataFile& file, std::string& line) {
  constexpr std::size_t kPieceLimit = kLineBufferSize - 1;

  std::size_t available = fill(file, 1);
  if (available == 0) return false;
  if (file.buffer[file.begin] == '\x1a' && fill(file, 2) == 1) {
    // A lone end-of-file mark: not a single character is left.
    ++file.begin;
    return false;
  }

  line.clear();
  std::size_t taken = 0;  // characters of the piece, counted after the CR LF translation
  bool visible = true;    // false once a NUL byte has ended what the caller sees
  while (taken < kPieceLimit) {
    available = fill(file, 1);
    if (available == 0) break;
    const char* data = file.buffer.get();
    const std::size_t runStart = file.begin;
    const std::size_t stop = runStart + std::min(available, kPieceLimit - taken);
    const std::size_t at = skipPlainText(data, runStart, stop);
    if (visible) line.append(data + runStart, at - runStart);
    taken += at - runStart;
    file.begin = at;
    if (at == stop) continue;  // buffer used up or piece full; the loop decides which

    const char c = data[at];
    if (c == '\r') {
      if (fill(file, 2) >= 2 && file.buffer[file.begin + 1] == '\n') {
        ++file.begin;  // dropped: the line feed that follows is delivered instead
        continue;
      }
    } else if (c == '\x1a') {
      if (fill(file, 2) == 1) {
        ++file.begin;  // the file's very last byte is an end-of-file mark, not text
        break;
      }
    } else if (c == '\0') {
      visible = false;
    }
    if (visible) line.push_back(c);
    ++file.begin;
    ++taken;
    if (c == '\n') break;
  }
  if (line.empty()) line = ".";
  return true;
}

}  // namespace

bool readLine(DataFile& file, std::string& spill, std::string_view& line) {
  // Nearly every line of a log is plain text ending in a line feed, already in the buffer and
  // shorter than a piece: it is delivered where it lies. Such a line is what the general way
  // would deliver, since none of its bytes but the final line feed is treated apart. The buffered
  // bytes are searched for the three bytes that the text-mode rules treat apart once, not line
  // by line, so that a line costs one search for its line feed. The search looks a few
  // kilobytes ahead at a time, so that a file with such a byte in every line does not have the
  // rest of its buffer searched for every line; it goes on whenever the bytes known to be plain
  // end short of a piece at a byte not searched yet.
  constexpr std::size_t kPlainSearchAhead = 4096;
  const char* const data = file.buffer.get();
  if (file.plainEnd < file.begin) file.plainEnd = file.begin;
  if (file.plainEnd - file.begin < kLineBufferSize - 1 && file.plainEnd < file.end &&
      !isTextModeByte(data[file.plainEnd])) {
    file.plainEnd = firstTextModeByte(data, file.plainEnd, std::min(file.end, file.plainEnd + kPlainSearchAhead));
  }
  const std::size_t stop = std::min(file.plainEnd, file.begin + (kLineBufferSize - 1));
  if (const void* feed = std::memchr(data + file.begin, '\n', stop - file.begin)) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(feed) - data);
    line = std::string_view(data + file.begin, at + 1 - file.begin);
    file.begin = at + 1;
    return true;
  }
  // A line ended by CR LF is delivered where it lies as well, its CR overwritten by the line
  // feed: the bytes are consumed, and the text is the one the general way would assemble.
  const std::size_t cr = file.plainEnd;
  if (cr - file.begin < kLineBufferSize - 1 && cr + 1 < file.end && data[cr] == '\r' && data[cr + 1] == '\n') {
    file.buffer[cr] = '\n';
    line = std::string_view(data + file.begin, cr + 1 - file.begin);
    file.begin = cr + 2;
    return true;
  }
  if (!assembleLine(file, spill)) return false;
  line = spill;
  return true;
}

bool readLine(DataFile& file, std::string& line) {
  std::string_view view;
  if (!readLine(file, line, view)) return false;
  if (view.data() != line.data()) line.assign(view);
  return true;
}

bool closeDataFile(DataFile& file) {
  if (file.descriptor < 0) return true;
  int result = ::close(file.descriptor);
  file.descriptor = -1;
  return result == 0;
}

ConfigFile loadConfigFile(DataFile& file) {
  ConfigFile config;
  std::string line;
  while (readLine(file, line)) config.lines.push_back(line);
  for (std::size_t i = 0; i < config.lines.size(); ++i) {
    const std::string& text = config.lines[i];
    if (text.empty() || text[0] != '[') continue;
    std::size_t bracket = text.find(']', 1);
    // Without a "]" the line can begin with no "[" + name + "]" at all.
    if (bracket == std::string::npos) continue;
    config.headerIndex[lowered(std::string_view(text).substr(1, bracket - 1))].push_back(i);
  }
  return config;
}

std::string sectionNameOf(std::string_view headerLine) {
  std::string text = lowered(headerLine);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty()) text.pop_back();
  // A header of "[" alone, with or without its "]", names the empty section.
  if (text.empty()) return {};
  return text.substr(1);
}

std::optional<std::size_t> findHostSection(const ConfigFile& config, std::string_view hostName) {
  const std::string header = "[" + lowered(hostName) + "]";
  // A line that begins with the header has its first "]" where the host's first "]" is, so
  // its index key is the host name up to that "]"; only those lines need the full comparison.
  const std::size_t bracket = header.find(']', 1);
  auto entry = config.headerIndex.find(header.substr(1, bracket - 1));
  if (entry != config.headerIndex.end()) {
    for (std::size_t index : entry->second) {
      const std::string& text = config.lines[index];
      if (text.size() < header.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < header.size() && same; ++i) same = lowerAscii(text[i]) == header[i];
      if (same) return index + 1;
    }
  }
  printError("\nError: No section [%s] found in configuration file (Telmony.CFG).\n",
             std::string(hostName).c_str());
  return std::nullopt;
}

}  // namespace telmony

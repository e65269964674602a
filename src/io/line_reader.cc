#include "io/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "io/file_identity.h"
#include "io/gzip_stream.h"

namespace telmony {

LineReader::LineReader(LineReader&& other) noexcept { *this = std::move(other); }

LineReader& LineReader::operator=(LineReader&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  std::swap(gzip_, other.gzip_);
  std::swap(buffer_, other.buffer_);
  std::swap(capacity_, other.capacity_);
  std::swap(begin_, other.begin_);
  std::swap(end_, other.end_);
  std::swap(endOfFile_, other.endOfFile_);
  std::swap(readError_, other.readError_);
  std::swap(plainEnd_, other.plainEnd_);
  std::swap(hiddenText_, other.hiddenText_);
  std::swap(lastWritten_, other.lastWritten_);
  std::swap(stopReason_, other.stopReason_);
  return *this;
}

LineReader::~LineReader() {
  gzip_.reset();
  if (descriptor_ >= 0) ::close(descriptor_);
}

namespace {

// The reason a file that is no directory and no regular file is not read where a lookup found it.
const char* fileTypeText(mode_t mode) {
  if (S_ISFIFO(mode)) return "Is a FIFO";
  if (S_ISSOCK(mode)) return "Is a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "Is a device";
  return "Is not a regular file";
}

// The file system of an open file, as far as it tells what reading it does: a pipe (the other end
// is a process that the caller started, as `--config=<(...)` does), a file of procfs (a regular file
// that may never end or wait for ever, such as /proc/kmsg), or any other.
enum class FileSystemKind { pipe, procfs, other };

FileSystemKind fileSystemOf(int descriptor) {
#ifdef __linux__
  struct statfs system {};
  if (::fstatfs(descriptor, &system) != 0) return FileSystemKind::other;
  if (system.f_type == PIPEFS_MAGIC) return FileSystemKind::pipe;
  if (system.f_type == PROC_SUPER_MAGIC) return FileSystemKind::procfs;
#else
  (void)descriptor;
#endif
  return FileSystemKind::other;
}

// True where the regular file open at `descriptor`, of the file system of `device`, is one of procfs.
// The system is asked once per file system: a run opens the logs of thousands of hosts on one.
bool onProcfs(int descriptor, dev_t device) {
  static std::optional<std::pair<dev_t, bool>> last;
  if (!last || last->first != device) last = {device, fileSystemOf(descriptor) == FileSystemKind::procfs};
  return last->second;
}

// Why an open file is not read; nothing where it is. A regular file is read, but not one of procfs;
// a file named outright may also be a pipe, which is read once. A FIFO of a file system would wait
// for a writer that may never come, a device may never end: neither is read.
const char* refusalOf(int descriptor, const struct stat& status, FileSource source) {
  // A directory opens for reading on POSIX but holds no text; taking it for an empty file would
  // report a month without connections, or hide the real file in the next place of the lookup.
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  if (S_ISREG(status.st_mode)) return onProcfs(descriptor, status.st_dev) ? "Is a file of procfs" : nullptr;
  if (S_ISFIFO(status.st_mode) && source == FileSource::named && fileSystemOf(descriptor) == FileSystemKind::pipe) {
    return nullptr;
  }
  return fileTypeText(status.st_mode);
}

// Why `path` could not be opened, with the `error` of the open.
OpenFailure openFailureOf(const std::string& path, int error) {
  struct stat status {};
  // A socket is refused by the open itself, worded as a missing device.
  if (error == ENXIO && ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
    return {false, "Is a socket"};
  }
  return {error == ENOENT, std::strerror(error)};
}

std::size_t openedCount = 0;

}  // namespace

std::size_t LineReader::filesOpened() { return openedCount; }

int openFileThatEnds(const std::string& path, FileSource source, OpenFailure& failure, struct stat& status) {
  failure = {};
  // Opened without waiting, whatever it is (a FIFO would hold the open until a writer came), and read
  // only when it turns out to be a file that ends.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) {
    failure = openFailureOf(path, errno);
    return -1;
  }
  ++openedCount;
  const char* refusal = ::fstat(descriptor, &status) != 0 ? std::strerror(errno) : refusalOf(descriptor, status, source);
  if (refusal != nullptr) {
    ::close(descriptor);
    failure.reason = refusal;
    return -1;
  }
  // A pipe is waited for from here on: its writer is the caller's.
  if (const int flags = ::fcntl(descriptor, F_GETFL); flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  return descriptor;
}

std::optional<LineReader> LineReader::open(const std::string& path, FileCoding coding, FileSource source,
                                           OpenFailure* failure) {
  OpenFailure unused;
  struct stat status {};
  const int descriptor = openFileThatEnds(path, source, failure != nullptr ? *failure : unused, status);
  if (descriptor < 0) return std::nullopt;
  if (S_ISREG(status.st_mode)) noteFileRead({status.st_dev, status.st_ino}, path);
  LineReader file;
  file.descriptor_ = descriptor;
  if (S_ISREG(status.st_mode)) file.lastWritten_ = static_cast<std::int64_t>(status.st_mtime);
  if (coding == FileCoding::gzip) file.gzip_ = std::make_unique<GzipStream>(descriptor);
  file.buffer_ = std::make_unique_for_overwrite<char[]>(kReadBufferSize);
  file.capacity_ = kReadBufferSize;
  file.fill(1);
  file.skipByteOrderMark();
  return file;
}

// A byte order mark that an editor wrote in front of the text would hide the first line's start
// (a section header); it is read past once, when the file is opened.
void LineReader::skipByteOrderMark() {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  if (end_ == begin_ || buffer_[begin_] != kMark[0]) return;
  if (fill(kMark.size()) >= kMark.size() && std::string_view(buffer_.get() + begin_, kMark.size()) == kMark) {
    begin_ += kMark.size();
  }
}

// Makes at least `wanted` unread bytes available, unless the file ends first, and returns how
// many are available. Unread bytes are moved to the front only when the buffer's tail is too
// short, which happens once per buffer at most.
std::size_t LineReader::fill(std::size_t wanted) {
  std::size_t available = end_ - begin_;
  if (available >= wanted || endOfFile_) return available;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, available);
    plainEnd_ = plainEnd_ > begin_ ? plainEnd_ - begin_ : 0;
    begin_ = 0;
    end_ = available;
  }
  while (end_ - begin_ < wanted && !endOfFile_) {
    std::size_t room = capacity_ - end_;
    const std::ptrdiff_t got = room == 0 ? 0 : readSome(room);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      // The end of the file, or a failure (an I/O error), which failed() tells apart.
      if (got < 0) readError_ = errno != 0 ? errno : EIO;
      endOfFile_ = true;
    }
  }
  return end_ - begin_;
}

// Reads up to `room` bytes of text behind the valid bytes: from the file as it is, or decompressed.
// A failed decompression counts as a failed read; errorText() words it.
std::ptrdiff_t LineReader::readSome(std::size_t room) {
  if (!gzip_) return ::read(descriptor_, buffer_.get() + end_, room);
  const std::ptrdiff_t got = gzip_->read(buffer_.get() + end_, room);
  if (got < 0) errno = EIO;
  return got;
}

namespace {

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

// The general way: a line that reaches past the buffered bytes or holds a byte that the
// text-mode rules treat apart is assembled in `line`.
bool LineReader::assembleLine(std::string& line) {
  constexpr std::size_t kPieceLimit = kLineBufferSize - 1;

  std::size_t available = fill(1);
  if (available == 0) return false;
  if (buffer_[begin_] == '\x1a' && fill(2) == 1) {
    // A lone end-of-file mark: not a single character is left.
    ++begin_;
    return false;
  }

  line.clear();
  std::size_t taken = 0;  // characters of the piece, counted after the CR LF translation
  bool visible = true;    // false once a NUL byte has ended what the caller sees
  while (taken < kPieceLimit) {
    available = fill(1);
    if (available == 0) break;
    const char* data = buffer_.get();
    const std::size_t runStart = begin_;
    const std::size_t stop = runStart + std::min(available, kPieceLimit - taken);
    const std::size_t at = skipPlainText(data, runStart, stop);
    if (visible) {
      line.append(data + runStart, at - runStart);
    } else if (!hiddenText_) {
      hiddenText_ = std::string_view(data + runStart, at - runStart).find_first_not_of(" \t\n\v\f") !=
                    std::string_view::npos;
    }
    taken += at - runStart;
    begin_ = at;
    if (at == stop) continue;  // buffer used up or piece full; the loop decides which

    const char c = data[at];
    if (c == '\r') {
      if (fill(2) >= 2 && buffer_[begin_ + 1] == '\n') {
        ++begin_;  // dropped: the line feed that follows is delivered instead
        continue;
      }
    } else if (c == '\x1a') {
      if (fill(2) == 1) {
        ++begin_;  // the file's very last byte is an end-of-file mark, not text
        break;
      }
    } else if (c == '\0') {
      visible = false;
    }
    if (visible) line.push_back(c);
    ++begin_;
    ++taken;
    if (c == '\n') break;
  }
  if (line.empty()) line.push_back('.');
  return true;
}

bool LineReader::nextOtherwise(std::string& spill, std::string_view& line) {
  // Nearly every line of a log is plain text ending in a line feed, already in the buffer and
  // shorter than a piece: it is delivered where it lies. Such a line is what the general way
  // would deliver, since none of its bytes but the final line feed is treated apart. The buffered
  // bytes are searched for the three bytes that the text-mode rules treat apart once, not line
  // by line, so that a line costs one search for its line feed. The search looks a few
  // kilobytes ahead at a time, so that a file with such a byte in every line does not have the
  // rest of its buffer searched for every line; it goes on whenever the bytes known to be plain
  // end short of a piece at a byte not searched yet.
  constexpr std::size_t kPlainSearchAhead = 4096;
  hiddenText_ = false;
  const char* const data = buffer_.get();
  if (plainEnd_ < begin_) plainEnd_ = begin_;
  if (plainEnd_ - begin_ < kLineBufferSize - 1 && plainEnd_ < end_ &&
      !isTextModeByte(data[plainEnd_])) {
    plainEnd_ = firstTextModeByte(data, plainEnd_, std::min(end_, plainEnd_ + kPlainSearchAhead));
  }
  const std::size_t stop = std::min(plainEnd_, begin_ + (kLineBufferSize - 1));
  if (const void* feed = std::memchr(data + begin_, '\n', stop - begin_)) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(feed) - data);
    line = std::string_view(data + begin_, at + 1 - begin_);
    begin_ = at + 1;
    return true;
  }
  // A line ended by CR LF is delivered where it lies as well, its CR overwritten by the line
  // feed: the bytes are consumed, and the text is the one the general way would assemble.
  const std::size_t cr = plainEnd_;
  if (cr - begin_ < kLineBufferSize - 1 && cr + 1 < end_ && data[cr] == '\r' && data[cr + 1] == '\n') {
    buffer_[cr] = '\n';
    line = std::string_view(data + begin_, cr + 1 - begin_);
    begin_ = cr + 2;
    return true;
  }
  if (!assembleLine(spill)) return false;
  line = spill;
  return true;
}

bool LineReader::next(std::string& line) {
  std::string_view view;
  if (!next(line, view)) return false;
  if (view.data() != line.data()) line.assign(view);
  return true;
}

std::string LineReader::errorText() const {
  if (readError_ == 0) return {};
  if (!stopReason_.empty()) return stopReason_;
  if (gzip_ && gzip_->failed()) return gzip_->errorText();
  return std::strerror(readError_);
}

void LineReader::stop(std::string reason) {
  stopReason_ = std::move(reason);
  readError_ = EFBIG;
  endOfFile_ = true;
  begin_ = end_;
  plainEnd_ = end_;
}

bool LineReader::close() {
  if (descriptor_ < 0) return true;
  int result = ::close(descriptor_);
  descriptor_ = -1;
  return result == 0;
}

}  // namespace telmony

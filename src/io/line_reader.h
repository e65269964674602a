// The one line reader of the program, for the configuration file and the host logs.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace telmony {

class GzipStream;

// How a file's bytes hold its text: as they are, or compressed as gzip writes them.
enum class FileCoding { plain, gzip };

// Where the path of a file to read comes from: named outright (--config, --tariffs), where a pipe
// may be meant (`--config=<(...)`); or found by a lookup, which reads regular files alone. Neither
// reads a FIFO of a file system (it would wait for a writer that may never come), a device (it may
// never end) or a file of procfs (/proc/kmsg waits for ever).
enum class FileSource { named, found };

// Why a file was not opened.
struct OpenFailure {
  bool absent = false;  // nothing of that name exists
  std::string reason;   // as the system words it ("Permission denied", "Is a directory"), or "Is a FIFO"
};

// Opens `path` for reading as LineReader::open does: without waiting, and only where it is a file
// that ends (a regular file, or a pipe where it is named outright). The descriptor, which waits for a
// pipe's writer from then on, with `status` filled; -1 with the reason in `failure` otherwise.
int openFileThatEnds(const std::string& path, FileSource source, OpenFailure& failure, struct stat& status);

// Bytes fetched from the file per read; a host log of a gigabyte costs a few thousand reads.
inline constexpr std::size_t kReadBufferSize = std::size_t{1} << 17;

// The size of every line buffer: a delivered line holds at most 1023 characters.
inline constexpr std::size_t kLineBufferSize = 1024;

// An open file, read as bytes; the reader applies the text-mode rules itself (a CR directly
// before a LF is dropped, a 0x1A that is the file's very last byte is no text). A line longer than
// a piece of 1023 characters arrives in pieces.
class LineReader {
 public:
  // Opens the file at `path` for reading, without waiting, and reads its first bytes, so that a file
  // that cannot be read at all is failed() before a line is asked for. Nothing, with the reason in
  // `failure` when it is given, when it cannot be opened or is no file that ends: a directory, a FIFO,
  // a socket, a device or a file of procfs; a pipe is read where the file is named outright. A gzip
  // file is decompressed as it is read; compressed data that is cut off or corrupt is a failed read.
  // A UTF-8 byte order mark (EF BB BF) at the very start of the text is not part of its first line. A
  // regular file opened is noted as read (noteFileRead).
  static std::optional<LineReader> open(const std::string& path, FileCoding coding = FileCoding::plain,
                                        FileSource source = FileSource::named, OpenFailure* failure = nullptr);

  // How many files open() and openFileThatEnds() have opened in this process: a test counts the
  // readings of a run with it.
  static std::size_t filesOpened();

  LineReader(LineReader&& other) noexcept;
  LineReader& operator=(LineReader&& other) noexcept;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  // Delivers the next line into `line`: up to and including the next line feed, at most 1023
  // characters, cut at the first NUL byte ("." when that leaves nothing). False at the end, with
  // `line` left as it was; false as well once a read failed, which failed() tells apart.
  bool next(std::string& line);

  // The same line as a view: into the reader's buffer where the line lies there whole, otherwise
  // into `spill`. The view is valid until the next read or change of `spill`.
  bool next(std::string& spill, std::string_view& line) {
    // A line that ends within the bytes known to be plain, and within a piece, is delivered where
    // it lies without a call: the first line feed there is the one the general way finds.
    if (plainEnd_ > begin_) {
      const char* const data = buffer_.get();
      const std::size_t stop = std::min(plainEnd_, begin_ + (kLineBufferSize - 1));
      if (const void* feed = std::memchr(data + begin_, '\n', stop - begin_)) {
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(feed) - data);
        hiddenText_ = false;
        line = std::string_view(data + begin_, at + 1 - begin_);
        begin_ = at + 1;
        return true;
      }
    }
    return nextOtherwise(spill, line);
  }

  // Closes the file; false when the close fails.
  bool close();

  // True where the line last delivered held text behind a NUL byte, which it does not show: a log
  // that a crash cut leaves NUL bytes, and the lines written after them follow on the same line.
  bool hidTextBehindNul() const { return hiddenText_; }

  // True once a read of the file failed: the lines delivered are not the whole file.
  bool failed() const { return readError_ != 0; }

  // The reason of the failed read, as the system words it; empty while none failed.
  std::string errorText() const;

  // When the file was last written (its modification time, in seconds since 1970) as it was
  // opened; nothing for what is no regular file.
  std::optional<std::int64_t> lastWritten() const { return lastWritten_; }

  // Ends the reading here as a failed read of `reason`: next() delivers nothing more, failed() is
  // true and errorText() gives the reason. For a reader that will not take more of the file.
  void stop(std::string reason);

 private:
  LineReader() = default;
  std::size_t fill(std::size_t wanted);
  void skipByteOrderMark();
  std::ptrdiff_t readSome(std::size_t room);
  bool assembleLine(std::string& line);
  bool nextOtherwise(std::string& spill, std::string_view& line);  // next() the general way

  int descriptor_ = -1;
  std::unique_ptr<GzipStream> gzip_;  // the decompressor of a gzip file; null for a plain one
  std::unique_ptr<char[]> buffer_;  // left uninitialised: only bytes read are looked at
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;   // next unread byte in buffer
  std::size_t end_ = 0;     // end of the valid bytes in buffer
  bool endOfFile_ = false;  // no read will deliver more bytes
  int readError_ = 0;       // the errno of a failed read, which ended the file early
  std::string stopReason_;  // why the reading was stopped, where it was
  // Bytes from begin up to here hold no CR, 0x1A or NUL (nothing is known once begin passes it).
  std::size_t plainEnd_ = 0;
  bool hiddenText_ = false;  // the line last delivered held text behind a NUL byte
  std::optional<std::int64_t> lastWritten_;
};

// The numbers of the lines a LineReader delivers, from 1: the pieces of a long line share the number
// of the line they belong to. Every reader that names lines counts them with this.
class LineNumbering {
 public:
  // The number of the line that `piece`, the next piece delivered, belongs to.
  std::size_t next(std::string_view piece) {
    if (lineEnded_) ++number_;
    lineEnded_ = !piece.empty() && piece.back() == '\n';
    return number_;
  }

  // The number of the last piece's line; 0 before the first.
  std::size_t current() const { return number_; }

 private:
  std::size_t number_ = 0;
  bool lineEnded_ = true;
};

}  // namespace telmony

// Helpers shared by the fuzz targets: the lines as the line reader delivers them, a check that
// aborts with a message, standard output captured while the code under test runs, and a reader
// of CSV records, a run of the program in a directory of the fuzz tree, and a file written whole.
#pragma once

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/run.h"

namespace telmony::fuzz {

inline constexpr std::size_t kMaxPiece = 1023;

// Aborts with the broken law in the sanitizer's report stream, so that libFuzzer keeps the input.
#define FUZZ_REQUIRE(condition)                                                               \
  do {                                                                                        \
    if (!(condition)) ::telmony::fuzz::fail(#condition, __FILE__, __LINE__);                  \
  } while (false)

// The original error stream, kept apart from the one that the code under test writes to.
inline int& reportDescriptor() {
  static int descriptor = -1;
  return descriptor;
}

[[noreturn]] inline void fail(const char* condition, const char* file, int line) {
  const int descriptor = reportDescriptor() >= 0 ? reportDescriptor() : 2;
  char text[512];
  const int length = std::snprintf(text, sizeof text, "broken law at %s:%d: %s\n", file, line, condition);
  if (length > 0) {
    [[maybe_unused]] const auto written =
        ::write(descriptor, text, static_cast<std::size_t>(length) < sizeof text ? static_cast<std::size_t>(length) : sizeof text - 1);
  }
  std::abort();
}

// Sends standard output to a scratch file and the error stream to /dev/null while it lives; the
// text written to standard output is read back with text() once it is gone.
struct CapturedOutput {
  int savedOut = -1;
  int savedError = -1;

  static int scratchDescriptor() {
    static const int descriptor = [] {
      std::FILE* file = std::tmpfile();
      if (file == nullptr) std::abort();
      return ::fileno(file);
    }();
    return descriptor;
  }

  CapturedOutput() {
    static const int devNull = ::open("/dev/null", O_WRONLY);
    if (reportDescriptor() < 0) {
      reportDescriptor() = ::dup(2);
      __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(reportDescriptor())));
    }
    std::fflush(stdout);
    std::fflush(stderr);
    if (::ftruncate(scratchDescriptor(), 0) != 0 || ::lseek(scratchDescriptor(), 0, SEEK_SET) != 0) std::abort();
    savedOut = ::dup(1);
    savedError = ::dup(2);
    ::dup2(scratchDescriptor(), 1);
    ::dup2(devNull, 2);
  }
  ~CapturedOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, 1);
    ::dup2(savedError, 2);
    ::close(savedOut);
    ::close(savedError);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  // Everything written to standard output while the last capture lived.
  static std::string text() {
    std::string written;
    char buffer[1 << 14];
    off_t offset = 0;
    for (;;) {
      const ssize_t count = ::pread(scratchDescriptor(), buffer, sizeof buffer, offset);
      if (count < 0) std::abort();
      if (count == 0) break;
      written.append(buffer, static_cast<std::size_t>(count));
      offset += count;
    }
    return written;
  }
};

// The number of fields of every record of a CSV document as RFC 4180 reads it: fields separated
// by commas, records ended by CR LF, a field in double quotes may hold commas, CR, LF and doubled
// quotes. Nothing when the document breaks these rules: a quote inside an unquoted field, text
// after a closing quote, an unclosed quote, a CR or LF that is no record end, or a last record
// without its CR LF.
inline std::optional<std::vector<std::size_t>> csvFieldCounts(std::string_view document) {
  std::vector<std::size_t> counts;
  std::size_t i = 0;
  while (i < document.size()) {
    std::size_t fields = 0;
    for (;;) {
      ++fields;
      if (i < document.size() && document[i] == '"') {
        ++i;
        for (;;) {
          if (i >= document.size()) return std::nullopt;
          if (document[i] == '"') {
            if (i + 1 < document.size() && document[i + 1] == '"') {
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          ++i;
        }
      } else {
        while (i < document.size() && document[i] != ',' && document[i] != '\r' && document[i] != '\n') {
          if (document[i] == '"') return std::nullopt;
          ++i;
        }
      }
      if (i < document.size() && document[i] == ',') {
        ++i;
        continue;
      }
      if (document.substr(i, 2) != "\r\n") return std::nullopt;
      i += 2;
      break;
    }
    counts.push_back(fields);
  }
  return counts;
}

// The text that a file of these bytes holds: a CR directly before a LF is dropped, and a 0x1A
// that is the very last byte is no text.
inline std::string textOf(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.remove_suffix(1);
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(bytes[i]);
  }
  return text;
}

// The raw pieces of a text: up to and including a line feed, at most 1023 bytes each.
inline std::vector<std::string> piecesOf(std::string_view text) {
  std::vector<std::string> pieces;
  while (!text.empty()) {
    std::size_t length = text.find('\n');
    length = length == std::string_view::npos ? text.size() : length + 1;
    if (length > kMaxPiece) length = kMaxPiece;
    pieces.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return pieces;
}

// A piece as the program sees it: cut at its first NUL byte, "." when nothing is left.
inline std::string deliveredOf(const std::string& piece) {
  std::string line = piece.substr(0, piece.find('\0'));
  return line.empty() ? std::string(".") : line;
}

// Every line that the line reader delivers for a text of these bytes.
inline std::vector<std::string> deliveredLines(std::string_view bytes) {
  std::vector<std::string> lines;
  for (const std::string& piece : piecesOf(textOf(bytes))) lines.push_back(deliveredOf(piece));
  return lines;
}

// A file's bytes as text: a byte order mark in front is read past when the file is opened.
inline std::string_view withoutByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes;
}

// Every line that the line reader delivers for a file of these bytes.
inline std::vector<std::string> deliveredFileLines(std::string_view bytes) {
  return deliveredLines(withoutByteOrderMark(bytes));
}

// A delivered line without its line end, as the section parsers receive it.
inline std::string withoutLineEnd(std::string line) {
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// Writes the bytes to a file of that path, replacing what it held.
inline void writeFile(const std::string& path, std::string_view bytes) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_REQUIRE(descriptor >= 0);
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    FUZZ_REQUIRE(written > 0);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(descriptor);
}

inline std::string_view textView(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Runs the program in the directory `cwd` with `typed` as its standard input and its output
// captured (CapturedOutput::text() gives what it wrote), then returns to the directory it was
// called from; gives the exit status.
inline int runInDirectory(const std::string& cwd, int argc, const char* const* argv, std::string_view typed) {
  std::FILE* input = std::tmpfile();
  FUZZ_REQUIRE(input != nullptr);
  if (!typed.empty()) std::fwrite(typed.data(), 1, typed.size(), input);
  std::rewind(input);
  char previous[PATH_MAX];
  FUZZ_REQUIRE(::getcwd(previous, sizeof previous) != nullptr);
  FUZZ_REQUIRE(::chdir(cwd.c_str()) == 0);
  int status = -1;
  {
    CapturedOutput captured;
    status = runTelmony(argc, argv, input);
  }
  FUZZ_REQUIRE(::chdir(previous) == 0);
  std::fclose(input);
  return status;
}

}  // namespace telmony::fuzz

/*
 * Sends text to a stdio stream and remembers the first error, after which print, write and rule
 * put out nothing more. Short text goes through the stream's buffer, long text past it to the
 * descriptor.
 */
#include "io/writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace telmony {

void Writer::noteError(int error) {
  if (error_ == 0) error_ = error;
}

// A write that stdio reports as failed; its errno says why (EIO where it says nothing).
void Writer::noteFailedWrite() { noteError(errno != 0 ? errno : EIO); }

void Writer::writeBuffered(const char* data, std::size_t size) {
  if (error_ == 0 && std::fwrite(data, 1, size, file_) != size) noteFailedWrite();
}

void Writer::print(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  printList(format, arguments);
  va_end(arguments);
}

void Writer::printList(const char* format, va_list arguments) {
  if (error_ != 0) return;
  if (std::vfprintf(file_, format, arguments) < 0) noteFailedWrite();
}

void Writer::write(std::string_view text) {
  constexpr std::size_t kDirect = std::size_t{1} << 14;
  const int descriptor = ::fileno(file_);
  // A stream in memory has no descriptor, so its text is buffered whatever its length.
  if (text.size() < kDirect || descriptor < 0) {
    writeBuffered(text.data(), text.size());
    return;
  }
  // What is buffered was printed earlier and has to reach the file first, or the long text would
  // overtake it.
  flush();
  while (!text.empty() && error_ == 0) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) noteFailedWrite();
    if (written == 0) noteError(EIO);
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void Writer::flush() {
  if (std::fflush(file_) != 0) noteFailedWrite();
}

void Writer::rule(int count, char character) {
  // One write for the whole rule; the characters are the same as one print each.
  char line[256];
  std::size_t left = count > 0 ? static_cast<std::size_t>(count) : 0;
  for (; left >= sizeof line; left -= sizeof line) {
    std::memset(line, character, sizeof line);
    writeBuffered(line, sizeof line);
  }
  // Fewer than 256 characters are left here, so the line end fits: a count of 300 gives one full
  // block, then 44 characters and the line end.
  std::memset(line, character, left);
  line[left] = '\n';
  writeBuffered(line, left + 1);
}

StringWriter::StringWriter() : file_(::open_memstream(&data_, &size_)), writer_(std::make_unique<Writer>(file_)) {}

StringWriter::~StringWriter() {
  writer_.reset();
  // Closing may still update data_, so the memory is freed after it.
  std::fclose(file_);
  std::free(data_);
}

std::string StringWriter::text() {
  // The flush is what brings data_ and size_ up to date.
  std::fflush(file_);
  return std::string(data_, size_);
}

}  // namespace telmony

// A writer: where an output puts its text. Standard output, a file being written, or a buffer in
// memory; the outputs never know which.
//
// The first failed write is remembered (and what follows it is not written); the owner of the
// writer asks for it at the end.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace telmony {

class Writer {
 public:
  // Writes to `file`, which the caller keeps open for as long as the writer is used.
  explicit Writer(std::FILE* file) : file_(file) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // printf to the writer.
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void printList(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));

  // The text as it stands. A long text goes straight to the file behind the writer, after what is
  // buffered, instead of being copied through the buffer.
  void write(std::string_view text);

  // The character `character` `count` times, then a line end.
  void rule(int count, char character);

  // Hands what is buffered to the file.
  void flush();

  // Remembers a failed write, with its errno, unless one is remembered already.
  void noteError(int error);

  // The errno of the first failed write; 0 while every write succeeded.
  int error() const { return error_; }

  // Starts afresh after a failed write, as a writer that never failed.
  void forgetError() { error_ = 0; }

 private:
  void writeBuffered(const char* data, std::size_t size);
  void noteFailedWrite();

  std::FILE* file_;
  int error_ = 0;
};

// A writer into memory, for tests and for text that is put together before it is written.
class StringWriter {
 public:
  StringWriter();
  ~StringWriter();
  StringWriter(const StringWriter&) = delete;
  StringWriter& operator=(const StringWriter&) = delete;

  Writer& writer() { return *writer_; }
  // Everything written so far.
  std::string text();

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_ = nullptr;
  std::unique_ptr<Writer> writer_;
};

}  // namespace telmony

#include "io/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace telmony {

namespace {

// Large enough that a report of thousands of hosts costs few system calls.
char outputBuffer[1 << 16];

// The errno of the first failed write of output, 0 while there is none.
int firstWriteError = 0;

// A write that stdio reports as failed; its errno says why (EIO where it says nothing).
void noteFailedWrite() { noteWriteError(errno != 0 ? errno : EIO); }

void writeBuffered(const char* data, std::size_t size) {
  if (firstWriteError == 0 && std::fwrite(data, 1, size, stdout) != size) noteFailedWrite();
}

}  // namespace

void setUpConsole() {
  firstWriteError = 0;
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
}

void noteWriteError(int error) {
  if (firstWriteError == 0) firstWriteError = error;
}

int writeError() { return firstWriteError; }

void printOut(const char* format, ...) {
  if (firstWriteError != 0) return;
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vfprintf(stdout, format, arguments);
  va_end(arguments);
  if (written < 0) noteFailedWrite();
}

void writeOut(std::string_view text) {
  constexpr std::size_t kDirect = std::size_t{1} << 14;
  if (text.size() < kDirect) {
    writeBuffered(text.data(), text.size());
    return;
  }
  flushOut();
  while (!text.empty() && firstWriteError == 0) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) noteFailedWrite();
    if (written == 0) noteWriteError(EIO);
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void printError(const char* format, ...) {
  flushOut();
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
}

void flushOut() {
  if (std::fflush(stdout) != 0) noteFailedWrite();
}

int finishConsole(int status) {
  flushOut();
  // A standard output that was closed before the start is no failure when nothing was written.
  if (std::fclose(stdout) != 0 && errno != EBADF) noteFailedWrite();
  if (firstWriteError == 0) return status;
  std::fprintf(stderr, "telmony: write error: %s\n", std::strerror(firstWriteError));
  return 1;
}

void printRule(int count, char character) {
  // One write for the whole rule; the characters are the same as one print each.
  char line[256];
  int length = 0;
  for (int i = 0; i < count; ++i) {
    if (length == static_cast<int>(sizeof line) - 1) {
      writeBuffered(line, static_cast<std::size_t>(length));
      length = 0;
    }
    line[length++] = character;
  }
  line[length++] = '\n';
  writeBuffered(line, static_cast<std::size_t>(length));
}

void printDiagnostics(const DiagnosticList& diagnostics) {
  for (const Diagnostic& diagnostic : diagnostics) printError("%s", classicText(diagnostic).c_str());
}

}  // namespace telmony

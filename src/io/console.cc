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

Writer& standardWriter() {
  static Writer writer(stdout);
  return writer;
}

}  // namespace

Writer& standardOutput() { return standardWriter(); }

void setUpConsole() {
  standardWriter().forgetError();
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
}

void noteWriteError(int error) { standardWriter().noteError(error); }

int writeError() { return standardWriter().error(); }

void printOut(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  standardWriter().printList(format, arguments);
  va_end(arguments);
}

void printError(const char* format, ...) {
  flushOut();
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
}

bool errorStreamIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void flushOut() { standardWriter().flush(); }

namespace {

// Closes the error stream: false when a write to it failed, or its close did. A stream that was
// closed before the start is no failure when nothing was written to it.
bool closeErrorStream() {
  const bool written = std::ferror(stderr) == 0;
  errno = 0;
  const bool closed = std::fclose(stderr) == 0 || errno == EBADF;
  return written && closed;
}

}  // namespace

int finishConsole(int status) {
  flushOut();
  // A standard output that was closed before the start is no failure when nothing was written.
  if (std::fclose(stdout) != 0 && errno != EBADF) noteWriteError(errno != 0 ? errno : EIO);
  if (writeError() != 0) {
    std::fputs(classicText(diagnosticOf(DiagnosticKind::writeFailed, std::strerror(writeError()))).c_str(), stderr);
    status = 1;
  }
  // A message that could not be written is a failure too, though nothing is left to tell it on.
  if (!closeErrorStream()) status = 1;
  return status;
}

}  // namespace telmony

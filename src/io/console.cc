#include "io/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace telmony {

namespace {

// Large enough that a report of thousands of hosts costs few system calls.
char outputBuffer[1 << 16];

}  // namespace

void setUpConsole() { std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer); }

void printOut(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stdout, format, arguments);
  va_end(arguments);
}

void writeOut(std::string_view text) {
  constexpr std::size_t kDirect = std::size_t{1} << 14;
  if (text.size() < kDirect) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  std::fflush(stdout);
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    // Output failures are not examined anywhere in the program, nor here.
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void printError(const char* format, ...) {
  std::fflush(stdout);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
}

void flushOut() { std::fflush(stdout); }

void printRule(int count, char character) {
  // One write for the whole rule; the characters are the same as one print each.
  char line[256];
  int length = 0;
  for (int i = 0; i < count; ++i) {
    if (length == static_cast<int>(sizeof line) - 1) {
      std::fwrite(line, 1, static_cast<std::size_t>(length), stdout);
      length = 0;
    }
    line[length++] = character;
  }
  line[length++] = '\n';
  std::fwrite(line, 1, static_cast<std::size_t>(length), stdout);
}

void printDiagnostics(const DiagnosticList& diagnostics) {
  for (const Diagnostic& diagnostic : diagnostics) printError("%s", classicText(diagnostic).c_str());
}

}  // namespace telmony

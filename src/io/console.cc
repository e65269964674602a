#include "io/console.h"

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

void writeOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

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
  for (const Diagnostic& diagnostic : diagnostics) printError("%s", diagnostic.text.c_str());
}

}  // namespace telmony

/*
 * Writes the program's console text and keeps its two streams in step. Standard output gathers in
 * one 64 KiB buffer, so the error and usage routines flush it before they write to the other
 * stream. Rules and banner pass through the same buffer. setUpConsole has to run first, because
 * setvbuf is only valid before any other operation on the stream.
 */
#include "run/console.h"

#include <cstdarg>
#include <cstdio>

namespace telmony {

namespace {

constexpr double kVersionNumber = 0.14;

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
    // The last place stays free for the line feed: a count of 300 writes 255 characters, then 45
    // with the line end, while 255 exactly fills all 256 places.
    if (length == static_cast<int>(sizeof line) - 1) {
      std::fwrite(line, 1, static_cast<std::size_t>(length), stdout);
      length = 0;
    }
    line[length++] = character;
  }
  line[length++] = '\n';
  std::fwrite(line, 1, static_cast<std::size_t>(length), stdout);
}

void printBanner() {
  printRule(64, '*');
  printOut("%s%4.2f%s", "**  Telmony - Monthly online telephone cost calculator v", kVersionNumber,
           "  **\n");
  printOut("%s\n", "**  Costs of dial-up connections, per host and tariff level   **");
  printRule(64, '*');
}

void printUsageTo(std::FILE* stream) {
  static const char* const texts[] = {
      "Usage:\n\n",
      "  telmony <host> {month{.year}}\n\n",
      "Examples:\n\n",
      "  telmony default\n",
      "  - asks user for month (and year)\n\n",
      "  telmony default 4\n",
      "  - calculates telephone cost for April of current year\n\n",
      "  telmony default 4.98\n",
      "  telmony default 4.1998\n",
      "  - calculates telephone cost for April 1998\n",
      "  telmony def*\n",
      "  - asks for month\n",
      "  - calculates for all defined hostnames starting with 'def'\n",
  };
  if (stream != stdout) std::fflush(stdout);
  for (const char* text : texts) std::fputs(text, stream);
}

void printUsage() { printUsageTo(stderr); }

}  // namespace telmony

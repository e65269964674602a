// Console output of the whole program.
//
// Standard output is fully buffered for speed, but every write to the error stream, every read
// of standard input and the end of the program flush it first, so that a combined capture shows
// each message exactly where an unbuffered standard output would have put it.
#pragma once

#include <cstdio>

namespace telmony {

// Gives standard output a large buffer. Call once, before anything is printed.
void setUpConsole();

// printf to standard output.
void printOut(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf to the error stream, after flushing standard output.
void printError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Flushes standard output; called before standard input is read and at exit.
void flushOut();

// The character `character` `count` times, then a line end, on standard output.
void printRule(int count, char character);

// The four framed lines that open every run.
void printBanner();

// The usage text, on the error stream.
void printUsage();

// The usage text on standard output, for --help.
void printUsageTo(std::FILE* stream);

}  // namespace telmony

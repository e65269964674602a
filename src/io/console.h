// Console output: the one place that writes to standard output and the error stream.
//
// Standard output is fully buffered for speed, but every write to the error stream, every read
// of standard input and the end of the program flush it first, so that a combined capture shows
// each message exactly where an unbuffered standard output would have put it.
//
// The first failed write to standard output is remembered (and what follows it is not written);
// finishConsole() reports it at the end of the program, and fails the program when a write to the
// error stream failed as well.
#pragma once

#include <cstdio>
#include <string_view>

#include "base/diagnostic.h"
#include "io/writer.h"

namespace telmony {

// Standard output as a writer: what printOut() writes to, and what every output writes through.
Writer& standardOutput();

// Gives standard output a large buffer and forgets any earlier write error. Call once, before
// anything is printed.
void setUpConsole();

// printf to standard output.
void printOut(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf to the error stream, after flushing standard output.
void printError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True where the error stream is a terminal: a person reads the messages as they come.
bool errorStreamIsTerminal();

// Flushes standard output; called before standard input is read and at exit.
void flushOut();

// Remembers a failed write of output, with its errno, unless one is remembered already (as
// standardOutput().noteError() does, where the spool of the text output reports its failures).
void noteWriteError(int error);

// The errno of the first failed write of output; 0 while every write succeeded.
int writeError();

// Flushes and closes standard output, then the error stream; when a write to standard output
// failed, prints "telmony: write error: <reason>" on the error stream and returns 1; when a write
// to the error stream failed, returns 1 as well; else `status`.
int finishConsole(int status);

}  // namespace telmony

// The one place that tells the user what went wrong: every message of the program is a diagnostic,
// handed to the sink, which prints its classic text on the error stream and hands it to the
// listener (the output, where it lists problems and warnings in a document of its own).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "base/diagnostic.h"

namespace telmony {

// The note that follows an error that a lookup or the month's reading reported: where telmony
// looked (the parent directory, then the current one, by their paths) and what it wants; empty for
// every other diagnostic.
std::string hintOf(const Diagnostic& diagnostic);

class DiagnosticSink {
 public:
  using Listener = std::function<void(const Diagnostic&)>;

  // Every diagnostic reported from now on is handed to `listener` as well.
  void setListener(Listener listener) { listener_ = std::move(listener); }

  // Prints the diagnostic on the error stream and hands it to the listener.
  void report(const Diagnostic& diagnostic);

  // Prints the diagnostic alone, for a caller that has handed it to its output itself (to print it
  // after what the output shows).
  void print(const Diagnostic& diagnostic);

  // Reports those of `diagnostics` that earlier calls for the same reading have not reported: a
  // range reads a section again for every month and tells what it found once. Repeats are counted
  // by value, so a reading that finds the same thing twice tells it twice.
  void reportNew(const std::string& reading, const DiagnosticList& diagnostics);

  // True once a file could not be read to its end.
  bool readFailed() const { return readFailed_; }

  // After an error whose classic text leaves a person guessing (a log or the configuration not
  // found, a month that is no month), a note of where telmony looked and what it wants: for a
  // person at a terminal, as the classic text stays alone for scripts and logs.
  void showHints(bool shown) { hints_ = shown; }

  // How many notes were printed: what a report says of its figures beside its tables.
  std::size_t notesPrinted() const { return notesPrinted_; }

  // How many warnings were printed: each says that a line is left out of what is charged.
  std::size_t warningsPrinted() const { return warningsPrinted_; }

 private:
  Listener listener_;
  std::map<std::pair<std::string, Diagnostic>, int> reported_;
  bool readFailed_ = false;
  bool hints_ = false;
  std::size_t notesPrinted_ = 0;
  std::size_t warningsPrinted_ = 0;
};

}  // namespace telmony

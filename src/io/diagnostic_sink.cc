/*
 * Prints a diagnostic's classic text on the error stream, then a hint if hints are shown and one
 * applies. reportNew() filters out repeats and passes the rest to report(), which prints before it
 * calls the listener. The failure flag and the counts are kept in print(), so they cover both ways
 * in.
 */
#include "io/diagnostic_sink.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/format.h"
#include "base/text.h"
#include "io/console.h"

namespace telmony {

namespace {

// "/home/user (the parent directory), then /home/user/work (the current one)": where a lookup looks.
std::string placesLookedIn() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (error) return "the parent directory and the current one";
  return concat({printableText(current.parent_path().string()), " (the parent directory), then ",
                 printableText(current.string()), " (the current one)"});
}

// "4.2001" for a month written "2001-04", as dates are: the form telmony reads.
std::string monthAsWanted(const std::string& text) {
  int year = 0;
  int month = 0;
  char rest = '\0';
  // The %c catches whatever follows the month: 2001-04 converts two fields and passes, 2001-04-05
  // converts three and 4.2001 only one, so both give an empty text.
  if (std::sscanf(text.c_str(), "%4d-%2d%c", &year, &month, &rest) != 2 || month < 1 || month > 12) return {};
  return formatText("; %s is written %d.%d", text.c_str(), month, year);
}

}  // namespace

std::string hintOf(const Diagnostic& diagnostic) {
  switch (diagnostic.kind) {
    case DiagnosticKind::logNotFound:
      // A diagnostic that carries a reason gets no list of places.
      if (!diagnostic.reason.empty()) return {};
      return concat({"telmony looked for ", printableText(diagnostic.file), " in ", placesLookedIn(),
                     ": a host's log is named after its section in lower case, and --log-dir=DIR reads the logs "
                     "of another directory"});
    case DiagnosticKind::configNotFound:
      return concat({"telmony looked for ", printableText(diagnostic.file), " in ", placesLookedIn(),
                     ": --config=FILE reads another configuration"});
    // The prompt says what it wants; the month of the command line is told here.
    case DiagnosticKind::invalidMonthArgument:
      return concat({"telmony wants the month as MONTH or MONTH.YEAR, such as 4 or 4.2001 (4.98 is April 1998)",
                     printableText(monthAsWanted(diagnostic.subject))});
    default: return {};
  }
}

void DiagnosticSink::print(const Diagnostic& diagnostic) {
  printError("%s", classicText(diagnostic).c_str());
  if (hints_) {
    if (const std::string hint = hintOf(diagnostic); !hint.empty()) printError("\nNote: %s\n", hint.c_str());
  }
  // The flag stays set for the sink's lifetime; it and the counts do not depend on whether hints
  // are shown.
  if (isReadFailure(diagnostic.kind)) readFailed_ = true;
  if (diagnostic.severity == Severity::note) ++notesPrinted_;
  if (diagnostic.severity == Severity::warning) ++warningsPrinted_;
}

void DiagnosticSink::report(const Diagnostic& diagnostic) {
  print(diagnostic);
  if (listener_) listener_(diagnostic);
}

void DiagnosticSink::reportNew(const std::string& reading, const DiagnosticList& diagnostics) {
  std::map<Diagnostic, int> seen;
  for (const Diagnostic& diagnostic : diagnostics) {
    // The stored count is the most occurrences told for this reading so far. If one call finds a
    // diagnostic twice, both are reported; a later call that finds it three times reports only the
    // third, since occurrences 1 and 2 are not above the stored 2.
    int& reported = reported_[{reading, diagnostic}];
    const int occurrence = ++seen[diagnostic];
    if (occurrence <= reported) continue;
    reported = occurrence;
    report(diagnostic);
  }
}

}  // namespace telmony

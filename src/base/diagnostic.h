// What a reader of the configuration or a log found worth telling: the code below the run sequence
// never prints, it appends diagnostics that the caller prints, or shows otherwise, when it chooses.
// A diagnostic is a value: what happened and to what. Its text is made from it when it is shown.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <vector>

namespace telmony {

enum class DiagnosticKind {
  unitLine,           // a unit line was rejected; subject: the line
  levelLine,          // a tariff level line was rejected; subject: the line
  hoursLine,          // a tariff hours line was rejected; subject: the line
  holidayLine,        // a holiday line was rejected; subject: the line
  specialDateLine,    // a special date line was rejected; subject: the line
  missingUnit,        // the plan has no usable unit line
  incompletePlan,     // a minute of the plan falls on a level that cannot be charged; subject: its letter
  logNotFound,        // a host's log was found nowhere; subject: the host, file: the name looked for
  logNotReadable,     // a host's log in the directory of --log-dir cannot be read; subject: the
                      // host, file: its path
  hostNotDefined,     // a host's section was found nowhere; subject: the host, file: the configuration
  sectionNotFound,    // no header names the section; subject: the section, file: the configuration
  tariffsSectionNotFound,  // no header of the file of other tariffs names the section; subject: the
                           // section, file: that file
  logReadFailed,           // a host's log could not be read to its end; subject: the reason, file: the log
  configReadFailed,        // the configuration could not be read to its end; subject: the reason, file: it
  moneyTermLine,           // a money term line ("$ ...") was rejected; subject: the line
  configNotFound,          // the lookup found no configuration; file: the name looked for
  configNotReadable,       // the configuration of --config cannot be read; file: its path
  logDirectoryNotReadable,  // the directory of --log-dir cannot be read; file: its path
  tariffsNotReadable,       // the file of --tariffs cannot be read; file: its path
  tariffsReadFailed,        // the file of --tariffs could not be read to its end; subject: the reason
  noMatchingHost,           // no section matches the host argument; subject: it, file: the configuration
  invalidMonthArgument,     // the month of the command line is no month; subject: the text
  invalidMonthInput,        // a month typed at the prompt is no month; subject: the text
  invalidOption,            // a command line that cannot be run as given; subject: what is wrong
  outputNotWritable,        // the file of --output cannot be written; subject: the reason, file: it
  outputIsInput,            // the file of --output is one the run reads; subject: the path it is read
                            // by, file: the path of --output
  writeFailed,              // standard output could not be written; subject: the reason
  readOtherwise,            // a note: what a host's reading holds that is read otherwise than
                            // written, and the command that lists it; subject: the note
  logNotWritable,           // --record cannot append to a host's log; subject: the reason, file: the log
  versionCurrencies,        // versions of a host's tariff in one month or period are priced in other
                            // currencies; subject: the host, reason: the currencies, file: the configuration
  noMonthEntered,           // the input ended before a month was typed; the last kind
};

// The name of a kind as documents give it: "log_not_found".
const char* kindName(DiagnosticKind kind);

// True for the kinds of a file that could not be read to its end.
bool isReadFailure(DiagnosticKind kind);

// Warnings leave a line out and go on; errors skip the host; notes tell what to look at closer.
enum class Severity { warning, error, note };

struct Diagnostic {
  DiagnosticKind kind = DiagnosticKind::unitLine;
  Severity severity = Severity::warning;
  std::string subject;   // what the diagnostic is about, as its kind says
  std::string file;      // the file it comes from, where known
  std::size_t line = 0;  // its line in that file, from 1; 0 where no line is at fault
  std::string host;      // the host whose section or log it concerns, where known
  // Why a file named by `file` could not be read, or a log was not looked for, where the kind has
  // no subject for it: "Permission denied", "Is a directory"; empty where none is known.
  std::string reason;

  // Two diagnostics of the same value say the same thing of the same place.
  auto operator<=>(const Diagnostic&) const = default;
};

using DiagnosticList = std::vector<Diagnostic>;

// A diagnostic of the given kind about `subject`, with the severity of its kind.
Diagnostic diagnosticOf(DiagnosticKind kind, std::string subject, std::string file = {});

// The message exactly as the classic program prints it, its empty line first. The names and paths
// in it (section names, the host argument, files, and every note) show their control characters as
// printableText() does; the line of a warning and a month text are printed as they were read.
std::string classicText(const Diagnostic& diagnostic);

// What a lookup of a host's log that found nothing says of the log, as the message that skips the
// host words it (of a diagnostic of logNotFound or logNotReadable): "<..\home.log> or <home.log>
// not found", "<logs/home.log> cannot be read: Permission denied"; for a log not looked for at all,
// the reason.
std::string logLookupText(const Diagnostic& diagnostic);

// What the message says, in a few words and without its frame: "invalid holiday line",
// "Wrong or incomplete data in configuration file.", "log file acme.LOG not found".
std::string problemText(const Diagnostic& diagnostic);

}  // namespace telmony

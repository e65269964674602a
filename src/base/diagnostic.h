// What a reader of the configuration or a log found worth telling: the code below the run sequence
// never prints, it appends diagnostics that the caller prints, or shows otherwise, when it chooses.
// A diagnostic is a value: what happened and to what. Its text is made from it when it is shown.
#pragma once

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
  logNotFound,        // a host's log was found nowhere; subject: the host
  hostNotDefined,     // a host's section was found nowhere; subject: the host
  sectionNotFound,    // no header names the section; subject: the section, file: the configuration
  tariffsSectionNotFound,  // no header of the file of other tariffs names the section; subject: the
                           // section, file: that file
  logReadFailed,           // a host's log could not be read to its end; subject: the reason, file: the log
  configReadFailed,        // the configuration could not be read to its end; subject: the reason, file: it
  moneyTermLine,           // a money term line ("$ ...") was rejected; subject: the line
};

// Warnings leave a line out and go on; errors skip the host.
enum class Severity { warning, error };

struct Diagnostic {
  DiagnosticKind kind = DiagnosticKind::unitLine;
  Severity severity = Severity::warning;
  std::string subject;   // what the diagnostic is about, as its kind says
  std::string file;      // the file it comes from, where known
  std::size_t line = 0;  // its line in that file, from 1; 0 where no line is at fault
  std::string host;      // the host whose section or log it concerns, where known
};

using DiagnosticList = std::vector<Diagnostic>;

// A diagnostic of the given kind about `subject`, with the severity of its kind.
Diagnostic diagnosticOf(DiagnosticKind kind, std::string subject, std::string file = {});

// The message exactly as the classic program prints it, its empty line first.
std::string classicText(const Diagnostic& diagnostic);

// What the message says, in a few words and without its frame: "invalid holiday line",
// "Wrong or incomplete data in configuration file.", "log file acme.LOG not found".
std::string problemText(const Diagnostic& diagnostic);

}  // namespace telmony

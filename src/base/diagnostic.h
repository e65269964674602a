// What a reader of the configuration or a log found worth telling: the code below the run sequence
// never prints, it appends diagnostics that the caller prints, or shows otherwise, when it chooses.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace telmony {

enum class DiagnosticKind {
  unitLine,         // a unit line was rejected
  levelLine,        // a tariff level line was rejected
  hoursLine,        // a tariff hours line was rejected
  holidayLine,      // a holiday line was rejected
  specialDateLine,  // a special date line was rejected
  missingUnit,      // the plan has no usable unit line
  incompletePlan,   // a minute of the plan falls on a level that cannot be charged
};

// Warnings leave a line out and go on; errors skip the host.
enum class Severity { warning, error };

struct Diagnostic {
  DiagnosticKind kind = DiagnosticKind::unitLine;
  Severity severity = Severity::warning;
  std::string text;      // the message exactly as the program prints it, empty line first
  std::string file;      // the file it comes from, where known
  std::size_t line = 0;  // its line in that file, from 1; 0 where no line is at fault
  std::string host;      // the host whose section or log it concerns, where known
};

using DiagnosticList = std::vector<Diagnostic>;

}  // namespace telmony

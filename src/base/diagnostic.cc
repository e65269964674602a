#include "base/diagnostic.h"

#include <utility>

#include "base/text.h"

namespace telmony {

namespace {

// The line kind that a warning of a rejected line names.
const char* rejectedLineKind(DiagnosticKind kind) {
  switch (kind) {
    case DiagnosticKind::unitLine: return "tariff unit line";
    case DiagnosticKind::levelLine: return "tariff level line";
    case DiagnosticKind::hoursLine: return "tariff hours line";
    case DiagnosticKind::holidayLine: return "holiday line";
    case DiagnosticKind::specialDateLine: return "special date line";
    case DiagnosticKind::moneyTermLine: return "money term line";
    default: return nullptr;
  }
}

}  // namespace

Diagnostic diagnosticOf(DiagnosticKind kind, std::string subject, std::string file) {
  Diagnostic diagnostic;
  diagnostic.kind = kind;
  diagnostic.severity = rejectedLineKind(kind) != nullptr ? Severity::warning : Severity::error;
  diagnostic.subject = std::move(subject);
  diagnostic.file = std::move(file);
  return diagnostic;
}

std::string problemText(const Diagnostic& diagnostic) {
  if (const char* lineKind = rejectedLineKind(diagnostic.kind)) return concat({"invalid ", lineKind});
  switch (diagnostic.kind) {
    case DiagnosticKind::missingUnit: return "Wrong or missing unit in cfgfile.";
    case DiagnosticKind::incompletePlan: return "Wrong or incomplete data in configuration file.";
    case DiagnosticKind::logNotFound: return concat({"log file ", diagnostic.subject, ".LOG not found"});
    case DiagnosticKind::hostNotDefined: return concat({"host definition for ", diagnostic.subject, " not found"});
    case DiagnosticKind::sectionNotFound:
      return concat({"No section [", diagnostic.subject, "] found in configuration file (", diagnostic.file, ")."});
    case DiagnosticKind::tariffsSectionNotFound:
      return concat({"No section [", diagnostic.subject, "] found in tariffs file (", diagnostic.file, ")."});
    case DiagnosticKind::logReadFailed:
      return concat({"Host logfile <", diagnostic.file, "> cannot be read: ", diagnostic.subject});
    case DiagnosticKind::configReadFailed:
      return concat({"Configuration file <", diagnostic.file, "> cannot be read: ", diagnostic.subject});
    default: return {};
  }
}

std::string classicText(const Diagnostic& diagnostic) {
  if (rejectedLineKind(diagnostic.kind) != nullptr) {
    return concat({"\nWarning: ", problemText(diagnostic), ":\n", diagnostic.subject, "\n"});
  }
  return concat({"\nError: ", problemText(diagnostic), "\n"});
}

}  // namespace telmony

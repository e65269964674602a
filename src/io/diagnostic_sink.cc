#include "io/diagnostic_sink.h"

#include "io/console.h"

namespace telmony {

void DiagnosticSink::print(const Diagnostic& diagnostic) {
  printError("%s", classicText(diagnostic).c_str());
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
    int& reported = reported_[{reading, diagnostic}];
    const int occurrence = ++seen[diagnostic];
    if (occurrence <= reported) continue;
    reported = occurrence;
    report(diagnostic);
  }
}

}  // namespace telmony

// What a piece of code reported, for tests of messages.
#pragma once

#include <functional>
#include <string>

#include "base/diagnostic.h"

namespace telmony {

// The texts of the diagnostics, in order, as the program would print them.
inline std::string textOf(const DiagnosticList& diagnostics) {
  std::string text;
  for (const Diagnostic& diagnostic : diagnostics) text += classicText(diagnostic);
  return text;
}

// What `action` reports into a fresh list, as text.
inline std::string diagnosticsOf(const std::function<void(DiagnosticList&)>& action) {
  DiagnosticList diagnostics;
  action(diagnostics);
  return textOf(diagnostics);
}

}  // namespace telmony

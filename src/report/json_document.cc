/*
 * Builds the JSON values that several documents share: their head, an entry for a file and an
 * entry for a problem. They are ordered_json values, so a dump shows the members in the order in
 * which they are added here.
 */
#include "report/json_document.h"

#include <string>

#include "base/version.h"

namespace telmony {

namespace {

json textOrNull(const std::string& text) { return text.empty() ? json() : json(text); }

}  // namespace

json documentHead(const char* kind) {
  return {{"program", "telmony"},
          {"version", std::string(kVersion)},
          {"format_version", kDocumentFormatVersion},
          {"document", kind}};
}

json usedFileJson(const UsedFile& file) {
  // A file that is neither tariffs nor a bill is told apart by its host: with one it is a log,
  // without one the configuration.
  const char* role = file.role == UsedFile::Role::tariffs ? "tariffs"
                     : file.role == UsedFile::Role::bill  ? "bill"
                     : file.host.empty()                  ? "configuration"
                                                          : "log";
  json item = {{"role", role}, {"path", file.path}, {"read", file.read}};
  if (!file.host.empty()) item["host"] = file.host;
  return item;
}

json problemJson(const Diagnostic& problem, const std::optional<ReportMonth>& month) {
  json item = {{"kind", kindName(problem.kind)}, {"host", textOrNull(problem.host)}};
  item["month"] = month ? json{{"month", month->month}, {"year", month->year}} : json();
  item["file"] = textOrNull(problem.file);
  item["line"] = problem.line > 0 ? json(problem.line) : json();
  item["message"] = problemText(problem);
  return item;
}

}  // namespace telmony

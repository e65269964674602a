/*
 * Tallies findings for the report's notes in one pass, leaving out those that readsOtherwise()
 * refuses; a tally first picks the counts of the finding's host and file and then counts there.
 */
#include "check/finding_counts.h"

#include <algorithm>
#include <utility>

namespace telmony {

void FindingCounts::count(const Diagnostic& finding) {
  if (!readsOtherwise(finding.kind)) return;
  if (finding.kind == DiagnosticKind::lengthOverClockChange && !clockChangeDate) clockChangeDate = finding.date;
  const auto kind =
      std::find_if(kinds.begin(), kinds.end(), [&](const KindCount& each) { return each.kind == finding.kind; });
  if (kind == kinds.end()) {
    kinds.push_back({finding.kind, 1});
  } else {
    ++kind->findings;
  }
  if (lines > 0 && finding.line == lastLine) return;
  ++lines;
  lastLine = finding.line;
}

std::size_t FindingCounts::findingsOf(DiagnosticKind kind) const {
  for (const KindCount& count : kinds) {
    if (count.kind == kind) return count.findings;
  }
  return 0;
}

FindingCounts& FindingTally::of(std::string_view host, std::string_view file) {
  // The file read last is the one a finding most likely belongs to.
  for (auto entry = files.rbegin(); entry != files.rend(); ++entry) {
    if (entry->host == host && entry->file == file) return *entry;
  }
  FindingCounts& added = files.emplace_back();
  added.host = host;
  added.file = file;
  // The reference holds until the next new entry, which may move the vector's elements.
  return added;
}

void FindingTally::count(const Diagnostic& finding) {
  // Tested before of(), which would otherwise add an empty entry.
  if (readsOtherwise(finding.kind)) of(finding.host, finding.file).count(finding);
}

FindingCounts countsOf(const DiagnosticList& findings, std::string host, std::string file) {
  FindingCounts counts;
  counts.host = std::move(host);
  counts.file = std::move(file);
  for (const Diagnostic& finding : findings) counts.count(finding);
  return counts;
}

}  // namespace telmony

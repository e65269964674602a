// The findings that are read otherwise than written (see readsOtherwise()), counted per host, file
// and kind: what the report's notes say of a section or a log, where the check lists the findings
// themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic.h"

namespace telmony {

// The findings of one kind.
struct KindCount {
  DiagnosticKind kind = DiagnosticKind::sectionLineLeftOut;
  std::size_t findings = 0;
};

// The findings of one file of a host that are read otherwise.
struct FindingCounts {
  std::string host;
  std::string file;       // as opened
  std::size_t lines = 0;  // the lines they stand on: the findings of a line count it once
  std::vector<KindCount> kinds;  // in the order each kind was first counted
  // The DATE of the first connection whose length is off by what a clock change moves.
  std::optional<std::int64_t> clockChangeDate;
  std::size_t lastLine = 0;  // the line counted last

  // Counts a finding of this file that is read otherwise, and passes over any other; the findings
  // of a file come in the order of its lines.
  void count(const Diagnostic& finding);
  // The findings of the kind counted.
  std::size_t findingsOf(DiagnosticKind kind) const;
};

// The counts of the files of a reading, each host and file once, in the order first met.
struct FindingTally {
  std::vector<FindingCounts> files;

  // The counts of the file of the host, made empty where it has none yet.
  FindingCounts& of(std::string_view host, std::string_view file);
  // Counts a finding under its host and file, where it is read otherwise.
  void count(const Diagnostic& finding);
};

// The counts of `findings`, all of one host and file, as one.
FindingCounts countsOf(const DiagnosticList& findings, std::string host, std::string file);

}  // namespace telmony

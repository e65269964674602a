#pragma once

// A host's log as the run finds it: the lookup, the rotations beside it, and what skips the host
// where it is not found.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "base/month.h"
#include "io/data_file.h"
#include "io/rotations.h"

namespace telmony {

class DiagnosticSink;
struct RunNotes;
struct RunSettings;

// A host's log, open, and the rotations beside it.
struct HostLog {
  DataFileLookup log;
  std::vector<Rotation> rotations;
  std::size_t sectionStart = 0;  // the first line of the host's section, after its header
  // Whether the log, found in ../, hides one in the current directory: found out before a range lets
  // the log's reader go, and otherwise when the note is made.
  std::optional<bool> hidesOther;
  // The notes on the files that the lookup passed over, which name the log read in their place: made
  // as well before a range lets the log's reader go.
  std::optional<std::vector<std::string>> passedOver;
};

// A host's log as the lookup found it, with the rotations read in its place; or what skips the host
// for want of it, with the notes that follow that message.
struct FoundLog {
  DataFileLookup lookup;
  std::vector<Rotation> rotations;
  UsedFile used;
  std::optional<Diagnostic> notFound;
  std::string rotatedAway;           // the note on a log rotated away, where --rotated is not given
  std::vector<std::string> passedOver;  // the notes on the files of the lookup passed over
};

// Looks up the host's log and, with --rotated, the rotations read in its place; what skips the host
// where neither is found, with the notes that follow that message.
FoundLog findHostLog(const RunSettings& settings, RotationFinder& rotationFinder, const std::string& hostName,
                     const ReportMonth& month);

// Skips a host whose log was not found, with the notes that say more.
void skipNotFound(RunNotes& notes, DiagnosticSink& sink, const std::string& hostName, const FoundLog& found);

}  // namespace telmony

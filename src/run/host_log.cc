#include "run/host_log.h"

#include <string>
#include <utility>
#include <vector>

#include "run/notes.h"
#include "run/rotated_logs.h"
#include "run/run_context.h"

namespace telmony {

FoundLog findHostLog(const RunSettings& settings, RotationFinder& rotationFinder, const std::string& hostName,
                     const ReportMonth& month) {
  FoundLog found{.lookup = settings.files.openLog(hostName),
                 .rotations = {},
                 .used = {},
                 .notFound = {},
                 .rotatedAway = {},
                 .passedOver = {}};
  DataFileLookup& lookup = found.lookup;
  found.used = {.host = hostName,
                .path = lookup.reader ? lookup.path : settings.files.logLookedFor(lookup),
                .read = lookup.reader.has_value()};
  // With --rotated, a log rotated away with none written since is read from its rotations alone.
  if (!lookup.reader && settings.options.rotated && lookup.refusal.empty()) {
    found.rotations = rotationsInPlaceOf(rotationFinder, settings.files.logDirectories(), lookup);
  }
  if (lookup.reader || !found.rotations.empty()) return found;
  found.notFound = settings.files.logNotFound(hostName, lookup);
  if (!settings.options.rotated && lookup.refusal.empty()) {
    // A log rotated away with none written since: --rotated reads what is left of it.
    DataFileLookup rotatedAway{.name = lookup.name, .reader = std::nullopt, .path = lookup.path};
    const std::vector<Rotation> left = rotationsInPlaceOf(rotationFinder, settings.files.logDirectories(), rotatedAway);
    if (!left.empty())
      found.rotatedAway = rotatedAwayNote(lookup.name, left, rotatedCommand(settings.options, hostName, month));
  }
  if (settings.files.logsLookedUp()) found.passedOver = passedOverNotes(lookup);
  return found;
}

// Skips a host whose log was not found, with the notes that say more.
void skipNotFound(RunNotes& notes, DiagnosticSink& sink, const std::string& hostName, const FoundLog& found) {
  notes.skipNote = found.rotatedAway;
  skipHost(notes, sink, hostName, *found.notFound);
  for (const std::string& note : found.passedOver) printNote(notes, sink, textNote(note));
}

}  // namespace telmony

#include "run/host_log.h"

#include <string>
#include <utility>
#include <vector>

#include "run/notes.h"
#include "run/rotated_logs.h"
#include "run/run_context.h"

namespace telmony {

FoundLog findHostLog(RunContext& run, const std::string& hostName, const ReportMonth& month) {
  FoundLog found{.lookup = run.settings.files.openLog(hostName),
                 .rotations = {},
                 .used = {},
                 .notFound = {},
                 .rotatedAway = {},
                 .passedOver = {}};
  DataFileLookup& lookup = found.lookup;
  found.used = {.host = hostName,
                .path = lookup.reader ? lookup.path : run.settings.files.logLookedFor(lookup),
                .read = lookup.reader.has_value()};
  // With --rotated, a log rotated away with none written since is read from its rotations alone.
  if (!lookup.reader && run.settings.options.rotated && lookup.refusal.empty()) {
    found.rotations = rotationsInPlaceOf(run.rotationFinder, run.settings.files.logDirectories(), lookup);
  }
  if (lookup.reader || !found.rotations.empty()) return found;
  found.notFound = run.settings.files.logNotFound(hostName, lookup);
  if (!run.settings.options.rotated && lookup.refusal.empty()) {
    // A log rotated away with none written since: --rotated reads what is left of it.
    DataFileLookup rotatedAway{.name = lookup.name, .reader = std::nullopt, .path = lookup.path};
    const std::vector<Rotation> left =
        rotationsInPlaceOf(run.rotationFinder, run.settings.files.logDirectories(), rotatedAway);
    if (!left.empty())
      found.rotatedAway = rotatedAwayNote(lookup.name, left, rotatedCommand(run.settings.options, hostName, month));
  }
  if (run.settings.files.logsLookedUp()) found.passedOver = passedOverNotes(lookup);
  return found;
}

// Skips a host whose log was not found, with the notes that say more.
void skipNotFound(RunContext& run, const std::string& hostName, const FoundLog& found) {
  run.notes.skipNote = found.rotatedAway;
  skipHost(run.notes, run.sink, hostName, *found.notFound);
  for (const std::string& note : found.passedOver) printNote(run.notes, run.sink, textNote(note));
}

}  // namespace telmony

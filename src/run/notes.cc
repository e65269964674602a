#include "run/notes.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accounting/clock_change.h"
#include "base/format.h"
#include "base/text.h"
#include "report/rated_as.h"
#include "report/views.h"
#include "run/rotated_logs.h"
#include "run/run_context.h"

namespace telmony {

namespace {

// What a note on the lines of a log read otherwise adds where one of them is off by what a clock
// change moves: the option that reads it as DURATION says, with this system's zone where its clock
// changed around that day.
std::string clockChangeHint(const std::optional<std::int64_t>& date) {
  if (!date) return "";
  if (const std::optional<TimeZone> zone = systemTimeZone(); zone && clockChangesAround(*zone, *date)) {
    return "; a connection over a clock change is read as DURATION says with --time-zone=" + zone->name +
           " (this system's zone, whose clock changed then)";
  }
  return "; a connection over a clock change is read as DURATION says with --time-zone=ZONE (such as "
         "--time-zone=Europe/Berlin)";
}

}  // namespace

NoteKey keyOf(NoteAbout about, std::size_t listed, std::string name, std::size_t line, std::string text) {
  NoteKey key;
  key.about = about;
  key.listed = listed;
  key.name = std::move(name);
  key.line = line;
  key.text = std::move(text);
  return key;
}

// A note printed once per text.
Note textNote(std::string text) { return {keyOf(NoteAbout::text, 0, {}, 0, text), text}; }

// "3 lines of home.log are read otherwise than written: telmony --check home 4.1998 lists them", of
// the lines that `counts` counted.
std::string linesNote(const FindingCounts& counts, const std::string& where, const std::string& command) {
  const std::size_t count = counts.lines;
  return formatText("%zu line%s of %s %s read otherwise than written: %s lists %s", count, count == 1 ? "" : "s",
                    where.c_str(), count == 1 ? "is" : "are", command.c_str(), count == 1 ? "it" : "them");
}

std::string hiddenNote(const DataFileLookup& lookup, const std::string& command) {
  return concat({lookup.path, " is read in place of ", lookup.name, " in the current directory: ", command, " lists it"});
}

// Prints a note once: a range reports every month, and says each thing once.
void printNote(RunNotes& notes, DiagnosticSink& sink, const Note& note) {
  if (notes.notesPrinted.insert(note.key).second) sink.report(diagnosticOf(DiagnosticKind::readOtherwise, note.text));
}

// Tells why a host, or a section of --rate-as, is skipped: on the error stream and to the output,
// followed by the note that says more of why, where there is one.
void skipHost(RunNotes& notes, DiagnosticSink& sink, const std::string& hostName, Diagnostic problem) {
  problem.host = hostName;
  sink.report(problem);
  if (!notes.skipNote.empty()) {
    printNote(notes, sink, textNote(notes.skipNote));
    notes.skipNote.clear();
  }
}

// What the host's reading holds that is read otherwise than written, each note with what prints
// it once: a second header of the host's name, a configuration or log that hides another, the
// section's findings, the log's findings per file (counted by the check in the reading that charged
// it), its rotations that are not read and the sections of --rate-as.
std::vector<Note> notesOf(const RunSettings& settings, RunNotes& made, RotationFinder& rotationFinder,
                          const ListedHost& host, const ReportMonth& month, const HostLog& log,
                          const ReadOtherwise& readOtherwise) {
  const std::string& hostName = host.name;
  const std::size_t listed = host.listed;
  const FindingCounts& sectionReadOtherwise = readOtherwise.section;
  std::vector<Note> notes;
  const auto command = [&] { return checkCommand(settings.options, hostName, month, false); };
  for (const Diagnostic& header : made.repeatedHeaders) {
    if (header.host != hostName) continue;
    notes.push_back({keyOf(NoteAbout::repeatedHeader, listed, {}, header.line),
                     formatText("the section at line %zu of %s is never read (a second section of host %s): %s "
                                "lists it",
                                header.line, settings.configPath.c_str(), hostName.c_str(), command().c_str())});
  }
  for (const std::string& note : made.configNotes) notes.push_back(textNote(note));
  if (sectionReadOtherwise.lines > 0) {
    notes.push_back({keyOf(NoteAbout::section, listed),
                     linesNote(sectionReadOtherwise, concat({"the section [", hostName, "] in ", settings.configPath}),
                               command())});
  }
  for (const std::string& note : log.passedOver ? *log.passedOver : passedOverNotes(log.log)) {
    notes.push_back(textNote(note));
  }
  if (settings.options.rotated) {
    for (const std::string& note : passedOverRotationNotes(rotationFinder, log.log)) {
      notes.push_back(textNote(note));
    }
  }
  if (settings.files.logsLookedUp() && (log.hidesOther ? *log.hidesOther : hidesFileOfCurrentDirectory(log.log))) {
    notes.push_back({keyOf(NoteAbout::hiddenLog, listed), hiddenNote(log.log, command())});
  }
  for (const FindingCounts& file : readOtherwise.logFiles) {
    if (file.lines == 0) continue;
    // A month of a range whose count or command differs says so again.
    std::string note = linesNote(file, file.file, command()) + clockChangeHint(file.clockChangeDate);
    notes.push_back({keyOf(NoteAbout::logLines, listed, file.file, 0, note), note});
  }
  if (!settings.options.rotated && !log.rotations.empty()) {
    // Made for the run's first month, and printed once.
    auto [entry, isNew] = made.rotationNotes.try_emplace(hostName);
    if (isNew) {
      entry->second =
          unreadRotationsNote(log.log.name, log.rotations, rotatedCommand(settings.options, hostName, month));
    }
    notes.push_back({keyOf(NoteAbout::rotations, 0, hostName), entry->second});
  }
  for (const Note& note : made.ratedNotes) notes.push_back(note);
  return notes;
}

// "home cost 2.52 DM in April 1998, 0.52 DM over its budget of 2.00 DM".
std::string currencyCaseNote(const CurrencyTotalList& totals) {
  std::string pairs;
  for (std::size_t i = 0; i < totals.entries.size(); ++i) {
    for (std::size_t j = i + 1; j < totals.entries.size(); ++j) {
      const std::string& one = totals.entries[i].currency;
      const std::string& other = totals.entries[j].currency;
      if (lowered(one) != lowered(other)) continue;
      pairs += concat({pairs.empty() ? "" : ", ", one, " and ", other});
    }
  }
  if (pairs.empty()) return {};
  return concat({"the totals in ", pairs, " are kept apart: currencies are compared exactly, and these differ only "
                 "in case (a unit line that writes the currency alike bills it in one total)"});
}

std::string budgetNote(const HostResult& result, double over) {
  const std::string when = isBillingPeriod(result.month) ? "from " + periodText(result.month)
                                                         : "in " + monthAndYear(result.month);
  return formatText("%s cost %s %s %s, %s %s over its budget of %s %s", result.host.c_str(),
                    formatAmount(result.total.cost, result.precision).c_str(), result.currency.c_str(), when.c_str(),
                    formatAmount(over, result.precision).c_str(), result.currency.c_str(),
                    formatAmount(*result.budget, result.precision).c_str(), result.currency.c_str());
}

}  // namespace telmony

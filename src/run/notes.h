#pragma once

// The notes of a host's month: what its reading holds that is read otherwise than written, each with
// what prints it once (a range reports every month, and says each thing once).

#include <compare>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "base/month.h"
#include "check/check_log.h"
#include "io/data_file.h"
#include "io/diagnostic_sink.h"
#include "io/rotations.h"
#include "report/currency_totals.h"
#include "report/host_result.h"

namespace telmony {

struct RunNotes;
struct RunSettings;
struct HostLog;

// A matching host of the run: its name and its place in the list of matching hosts (a name listed
// twice is two hosts, each of which says what its reading found once).
struct ListedHost {
  const std::string& name;
  std::size_t listed = 0;
};

// What the reading of a host's month found read otherwise than written: its section's findings,
// and its log's per file, counted in the reading that charged it.
struct ReadOtherwise {
  const FindingCounts& section;
  std::span<const FindingCounts> logFiles;
};

// What a note is about: a range reports every month, and prints each note once.
enum class NoteAbout { text, repeatedHeader, section, hiddenLog, logLines, rotations, ratedSection, ratedVersions };

// What prints a note once: what it is about, and of what.
struct NoteKey {
  NoteAbout about = NoteAbout::text;
  std::size_t listed = 0;  // the host's place in the list of matching hosts
  std::string name;        // the host of its rotations, the section of --rate-as
  std::size_t line = 0;    // of a second header
  std::string text;        // of a note printed once per text: the note itself
  auto operator<=>(const NoteKey&) const = default;
};

// A note with what prints it once.
struct Note {
  NoteKey key;
  std::string text;
};

NoteKey keyOf(NoteAbout about, std::size_t listed = 0, std::string name = {}, std::size_t line = 0,
              std::string text = {});

// A note printed once per text.
Note textNote(std::string text);

// "3 lines of home.log are read otherwise than written: telmony --check home 4.1998 lists them", of
// the lines that `counts` counted.
std::string linesNote(const FindingCounts& counts, const std::string& where, const std::string& command);

std::string hiddenNote(const DataFileLookup& lookup, const std::string& command);

// Prints a note once: a range reports every month, and says each thing once.
void printNote(RunNotes& notes, DiagnosticSink& sink, const Note& note);

// Tells why a host, or a section of --rate-as, is skipped: on the error stream and to the output,
// followed by the note that says more of why, where there is one.
void skipHost(RunNotes& notes, DiagnosticSink& sink, const std::string& hostName, Diagnostic problem);

// What the host's reading holds that is read otherwise than written, each note with what prints
// it once: a second header of the host's name, a configuration or log that hides another, the
// section's findings, the log's findings per file (counted by the check in the reading that charged
// it), its rotations that are not read and the sections of --rate-as.
std::vector<Note> notesOf(const RunSettings& settings, RunNotes& notes, RotationFinder& rotationFinder,
                          const ListedHost& host, const ReportMonth& month, const HostLog& log,
                          const ReadOtherwise& readOtherwise);

// "the totals in EUR and Eur are kept apart: ...", where currencies of the totals differ only in
// case (each is a currency of its own, compared exactly); empty where none do.
std::string currencyCaseNote(const CurrencyTotalList& totals);

// "home cost 2.52 DM in April 1998, 0.52 DM over its budget of 2.00 DM".
std::string budgetNote(const HostResult& result, double over);

}  // namespace telmony

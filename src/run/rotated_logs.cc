/*
 * Looks up the rotated files of a host's log, words the notes and commands that tell the user of
 * them, and charges them together with the log. The lookups ask a `RotationFinder` for one
 * directory and log name, and their lists feed both the notes and `chargeRotatedLog`. The notes
 * take the command to suggest as ready text, in the form the two command builders here give.
 * Charging passes one file after another into a single reading, which is finished only when no
 * file failed.
 */
#include "run/rotated_logs.h"

#include <functional>
#include <optional>

#include "base/text.h"
#include "check/log_formats.h"
#include "io/file_system.h"
#include "run/files.h"

namespace telmony {

namespace {

// A word of the command as a shell reads it back: as it is, or in single quotes.
std::string shellWord(const std::string& word) {
  // The test for an empty word is needed: the search finds no odd character in it either, and
  // unquoted it would vanish from the command line.
  const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789_./,:=@%+-") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      // A single quote cannot stand within single quotes, so they are closed, an escaped quote is
      // added and they are opened again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The options that choose the files read, the hosts and the days, each after a space.
std::string readingOptions(const Options& options) {
  std::string words;
  if (options.configFile) words += " --config=" + shellWord(*options.configFile);
  if (options.logDirectory) words += " --log-dir=" + shellWord(*options.logDirectory);
  // A billing day of 1 and the classic log format add no word, which keeps the command short.
  if (options.billingDay != 1) words += " --billing-day=" + std::to_string(options.billingDay);
  if (options.logFormat != kClassicLogFormat) words += " --log-format=" + options.logFormat;
  if (options.exact) words += " --exact";
  if (options.timeZone) words += " --time-zone=" + shellWord(*options.timeZone);
  return words;
}

// The host and the month, last on the command line; a host that reads as an option after "--".
std::string hostAndMonth(const std::string& hostName, const ReportMonth& month) {
  // Quoting would not help a host such as -x, since the shell strips the quotes. The "--" ends the
  // options, so this part must be appended after all of them. March 2024 is written 3.2024.
  return concat({hostName.starts_with("-") ? " -- " : " ", shellWord(hostName), " ", std::to_string(month.month), ".",
                 std::to_string(month.year)});
}

}  // namespace

// Searches only the directory that `log.path` names, so the path must be set before the call.
std::vector<Rotation> rotationsOf(RotationFinder& finder, const DataFileLookup& log) {
  return finder.find(directoryOf(log.path), log.name);
}

// The order of the directories decides: the first with a rotation wins and the later ones are not
// searched. `log.path` then becomes the place of the log beside those rotations, and stays as it
// was when none is found. Directory and name are joined as they stand, so a directory must be
// empty or end in its separator.
std::vector<Rotation> rotationsInPlaceOf(RotationFinder& finder, const std::vector<std::string>& directories,
                                         DataFileLookup& log) {
  for (const std::string& directory : directories) {
    std::vector<Rotation> rotations = finder.find(directory, log.name);
    if (rotations.empty()) continue;
    log.path = directory + log.name;
    return rotations;
  }
  return {};
}

std::string rotatedCommand(const Options& options, const std::string& hostName, const ReportMonth& month) {
  std::string command = "telmony --rotated" + readingOptions(options);
  if (options.toMonth) command += " --to=" + shellWord(*options.toMonth);
  return command + hostAndMonth(hostName, month);
}

// Unlike `rotatedCommand`, this leaves out --to and so names a single month. --rotated is passed
// on only if this run has it, and the tariff options only when `rated` is set.
std::string checkCommand(const Options& options, const std::string& hostName, const ReportMonth& month, bool rated) {
  std::string command = "telmony --check" + readingOptions(options);
  if (options.rotated) command += " --rotated";
  if (rated) {
    if (options.tariffsFile) command += " --tariffs=" + shellWord(*options.tariffsFile);
    for (const std::string& section : options.rateAs) command += " --rate-as=" + shellWord(section);
  }
  return command + hostAndMonth(hostName, month);
}

std::string unreadRotationsNote(const std::string& logName, const std::vector<Rotation>& rotations,
                                const std::string& command) {
  const bool one = rotations.size() == 1;
  std::string names;
  for (const Rotation& rotation : rotations) {
    if (!names.empty()) names += ", ";
    names += rotation.name;
  }
  std::string note = concat({std::to_string(rotations.size()), one ? " rotation of " : " rotations of ", logName,
                              one ? " lies beside it and is not read (" : " lie beside it and are not read (", names,
                              "): ", command, one ? " reads it" : " reads them"});
  // What even --rotated does not read is said as well.
  for (const Rotation& rotation : rotations) {
    // An empty `unreadCompression` marks a rotation that can be read.
    if (rotation.unreadCompression.empty()) continue;
    note += concat({"; ", rotation.name, " is ", unreadCompressionText(rotation)});
  }
  return note;
}

// Needs at least one rotation, as the directory is taken from the first; the others are taken to
// lie there too.
std::string rotatedAwayNote(const std::string& logName, const std::vector<Rotation>& rotations,
                            const std::string& command) {
  const bool one = rotations.size() == 1;
  std::string paths;
  for (const Rotation& rotation : rotations) {
    if (!paths.empty()) paths += ", ";
    paths += rotation.path;
  }
  const std::string directory = directoryOf(rotations.front().path);
  return concat({logName, " was rotated away: ", std::to_string(rotations.size()), one ? " rotation" : " rotations",
                 " of it ", one ? "lies" : "lie", " in ", directory.empty() ? "the current directory" : directory,
                 " (", paths, "): ", command, one ? " reads it" : " reads them"});
}

std::vector<std::string> passedOverRotationNotes(RotationFinder& finder, const DataFileLookup& log) {
  std::vector<std::string> notes;
  for (const PassedOver& file : finder.passedOver(directoryOf(log.path), log.name)) {
    notes.push_back(concat({file.path, " is passed over, as it cannot be read (", file.reason, ")"}));
  }
  return notes;
}

std::string unreadCompressionText(const Rotation& rotation) {
  return concat({"compressed with ", rotation.unreadCompression,
                 ", which is not read: decompress it, or have it compressed with gzip"});
}

// Nothing returned means that the compression does not stand in the way of opening the file.
std::optional<Diagnostic> unreadCompressionFailure(const Rotation& rotation) {
  if (rotation.unreadCompression.empty()) return std::nullopt;
  return diagnosticOf(DiagnosticKind::logReadFailed, unreadCompressionText(rotation), rotation.path);
}

Diagnostic rotationNotOpened(const Rotation& rotation, const OpenFailure& why) {
  return diagnosticOf(DiagnosticKind::logReadFailed, why.reason, rotation.path);
}

namespace {

// Reads the rotations, the older first, then the log where it is there, through `charge`, which is
// told the reader and the file's path. False after the first file that cannot be opened or read to
// its end, with `failure` its message.
bool readRotatedLog(const std::vector<Rotation>& rotations, DataFileLookup& log, Diagnostic& failure,
                    const std::function<void(LineReader&, const std::string&)>& charge) {
  // Nothing is sorted here: the list must already run from the oldest to the newest.
  for (const Rotation& rotation : rotations) {
    if (std::optional<Diagnostic> unread = unreadCompressionFailure(rotation)) {
      failure = *unread;
      return false;
    }
    OpenFailure why;
    std::optional<LineReader> reader = fileSystem().open(rotation.path, rotation.coding, FileSource::found, &why);
    if (!reader) {
      // Gone or turned into a folder since it was listed, or not readable by this user.
      failure = rotationNotOpened(rotation, why);
      return false;
    }
    // A reader can be handed out already failed; it is then not charged, but still closed and
    // reported below. Asking again after `close()` catches whatever failed up to then.
    if (!reader->failed()) charge(*reader, rotation.path);
    reader->close();
    if (reader->failed()) {
      failure = diagnosticOf(DiagnosticKind::logReadFailed, reader->errorText(), rotation.path);
      return false;
    }
  }
  // Without a log beside them, the rotations alone make a complete reading.
  if (!log.reader) return true;
  charge(*log.reader, log.path);
  if (!log.reader->failed()) return true;
  failure = readFailure(DiagnosticKind::logReadFailed, log);
  return false;
}

}  // namespace

// False does not mean that nothing was charged: the files before the failing one have already gone
// through the reading.
bool chargeRotatedLog(const std::vector<Rotation>& rotations, DataFileLookup& log, std::span<MonthCharging> months,
                      Diagnostic& failure, LogFindingCount* count, const LogFormatEntry& format) {
  // One reading serves all the files, so it must outlive the loop over them.
  const std::unique_ptr<LogFilesReading> reading = format.readFiles(months);
  const bool read = readRotatedLog(rotations, log, failure, [&](LineReader& reader, const std::string& path) {
    readLogFile(*reading, reader, path, path, count);
  });
  if (read) reading->finish();
  return read;
}

}  // namespace telmony

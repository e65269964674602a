// The rotations of a host's log: read with --rotated, noted where they lie beside the log unread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "accounting/charging.h"
#include "accounting/log_charging.h"
#include "base/diagnostic.h"
#include "base/month.h"
#include "check/log_formats.h"
#include "io/data_file.h"
#include "io/rotations.h"
#include "run/options.h"

namespace telmony {

// The rotations that lie beside the log found, the older first.
std::vector<Rotation> rotationsOf(RotationFinder& finder, const DataFileLookup& log);

// The rotations of a log that is not there, in the first of the lookup's `directories` that holds
// any, the older first; `log`'s path becomes the one the log would have there. Nothing where no
// directory holds one.
std::vector<Rotation> rotationsInPlaceOf(RotationFinder& finder, const std::vector<std::string>& directories,
                                         DataFileLookup& log);

// The command that reports `hostName` as the options and `month` ask, with the rotations read:
// "telmony --rotated home 4.1998", with --config, --log-dir, --billing-day, --exact, --time-zone and
// --to as given.
std::string rotatedCommand(const Options& options, const std::string& hostName, const ReportMonth& month);

// The check that lists what a note names: "telmony --check home 4.1998", with the options that
// choose the files read, the hosts and the days as given, --rotated, and with `rated` the sections
// of --rate-as and the file of --tariffs.
std::string checkCommand(const Options& options, const std::string& hostName, const ReportMonth& month, bool rated);

// The note on rotations that are not read, without "Note: ": "2 rotations of home.log lie beside
// it and are not read (home.log.1, home.log.2.gz): telmony --rotated home 4.1998 reads them".
std::string unreadRotationsNote(const std::string& logName, const std::vector<Rotation>& rotations,
                                const std::string& command);

// The note that follows the not-found message of a log that was rotated away, without "Note: ":
// "home.log was rotated away: 2 rotations of it lie in ../ (../home.log.1, ../home.log.2.gz):
// telmony --rotated home 4.1998 reads them".
std::string rotatedAwayNote(const std::string& logName, const std::vector<Rotation>& rotations,
                            const std::string& command);

// The notes on the files beside the log named as its rotations that are not read, as they are no
// regular files: "home.log.1 is passed over, as it cannot be read (Is a FIFO)".
std::vector<std::string> passedOverRotationNotes(RotationFinder& finder, const DataFileLookup& log);

// What is said of a rotation compressed by a program whose files are not read, in every message:
// "compressed with bzip2, which is not read: decompress it, or have it compressed with gzip".
std::string unreadCompressionText(const Rotation& rotation);

// The read failure of a rotation compressed by a program whose files are not read; nothing for
// one that is read.
std::optional<Diagnostic> unreadCompressionFailure(const Rotation& rotation);

// The read failure of a rotation that cannot be opened, for the reason `why`:
// "Host logfile <home.log.1> cannot be read: Permission denied".
Diagnostic rotationNotOpened(const Rotation& rotation, const OpenFailure& why);

// Charges every entry of `months` (see chargeLogMonths) from the rotations, the older first, and
// then the log where it is there, kept in `format`, in one reading of each file; each connection is
// named by its file. False after the first file that cannot be opened or read to its end, with
// `failure` its message. `count`, when given, counts the findings read otherwise of every file as
// it is read.
bool chargeRotatedLog(const std::vector<Rotation>& rotations, DataFileLookup& log, std::span<MonthCharging> months,
                      Diagnostic& failure, LogFindingCount* count, const LogFormatEntry& format);

}  // namespace telmony

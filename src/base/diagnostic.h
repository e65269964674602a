// What a reader of the configuration or a log found worth telling: the code below the run sequence
// never prints, it appends diagnostics that the caller prints, or shows otherwise, when it chooses.
// A diagnostic is a value: what happened and to what. Its text is made from it when it is shown.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace telmony {

enum class DiagnosticKind {
  unitLine,           // a unit line was rejected; subject: the line
  levelLine,          // a tariff level line was rejected; subject: the line
  hoursLine,          // a tariff hours line was rejected; subject: the line
  holidayLine,        // a holiday line was rejected; subject: the line
  specialDateLine,    // a special date line was rejected; subject: the line
  missingUnit,        // the plan has no usable unit line
  incompletePlan,     // a minute of the plan falls on a level that cannot be charged; subject: its letter
  logNotFound,        // a host's log was found nowhere; subject: the host, file: the name looked for
  logNotReadable,     // a host's log in the directory of --log-dir cannot be read; subject: the
                      // host, file: its path
  hostNotDefined,     // a host's section was found nowhere; subject: the host, file: the configuration
  sectionNotFound,    // no header names the section; subject: the section, file: the configuration
  tariffsSectionNotFound,  // no header of the file of other tariffs names the section; subject: the
                           // section, file: that file
  logReadFailed,           // a host's log could not be read to its end; subject: the reason, file: the log
  configReadFailed,        // the configuration could not be read to its end; subject: the reason, file: it
  moneyTermLine,           // a money term line ("$ ...") was rejected; subject: the line
  configNotFound,          // the lookup found no configuration; file: the name looked for
  configNotReadable,       // the configuration of --config cannot be read; file: its path
  logDirectoryNotReadable,  // the directory of --log-dir cannot be read; file: its path
  tariffsNotReadable,       // the file of --tariffs cannot be read; file: its path
  tariffsReadFailed,        // the file of --tariffs could not be read to its end; subject: the reason
  noMatchingHost,           // no section matches the host argument; subject: it, file: the configuration
  invalidMonthArgument,     // the month of the command line is no month; subject: the text
  invalidMonthInput,        // a month typed at the prompt is no month; subject: the text
  invalidOption,            // a command line that cannot be run as given; subject: what is wrong
  outputNotWritable,        // the file of --output cannot be written; subject: the reason, file: it
  outputIsInput,            // the file of --output is one the run reads; subject: the path it is read
                            // by, file: the path of --output
  writeFailed,              // standard output could not be written; subject: the reason
  readOtherwise,            // a note: what a host's reading holds that is read otherwise than
                            // written, and the command that lists it; subject: the note
  logNotWritable,           // --record cannot append to a host's log; subject: the reason, file: the log
  billNotReadable,          // the bill of --bill cannot be read or has not the columns it needs; subject:
                            // the message, file: its path
  versionCurrencies,        // versions of a host's tariff in one month or period are priced in other
                            // currencies; subject: the host, reason: the currencies, file: the configuration
  amountsNotMoney,          // a host's amounts, or another tariff's price of them, are not finite or too
                            // large to print to their last decimal; subject: the section, reason: the
                            // largest, file: the file that holds it
  // The check's findings: what a reading passes over or reads otherwise than written. Subject: the
  // finding in one line; file, line and host: where. readsOtherwise() tells the kinds that change
  // the bill or drop a connection.
  sectionLineLeftOut,  // a section line that the reading rejected and leaves out
  versionLineLeftOut,  // a "$ from" line rejected, its version's lines left out with it
  unitDecimalComma,  // a decimal comma ends a unit line's price
  unitDecimalsNotPrinted,  // a price with decimals whose amounts are printed without
  unitDecimalsMiscounted,  // the decimals of the amounts are counted otherwise than written
  currencyCase,  // a unit line's currency differs only in case from an earlier one's: another currency
  holidayYearNotRead,  // the year behind a holiday's date is not read
  sectionDateCarried,  // a holiday or special date carried into another day
  levelNotChargeable,  // an hours line applies a level that cannot be charged
  moneyUnitsWords,  // words behind the units of a money term, passed over
  moneyFeeWords,  // words behind the fee of a money term, passed over
  indentedLine,  // an indented line of a kind, read as a comment
  indentedRemark,  // an indented line of no kind, a comment as meant
  mistypedLineKind,  // a line of no kind whose arguments are those of a kind
  noLineKind,  // a line of no kind, read as a comment
  levelDecimalComma,  // a decimal comma ends the seconds of a level
  oneDigitMinutes,  // a boundary of one digit behind the point, read as minutes
  wordAsLineKind,  // a word in the key's place, read as a line of its first letter
  unitLineReplaced,  // a second unit line replaces the first
  levelLineReplaced,  // a second line of a level replaces the first
  specialTypeWithoutHours,  // a special day type that no hours line lists
  sectionWithoutUnit,  // a section without unit line
  planNotChargeable,  // a plan that cannot be charged
  versionNotChargeable,  // a later version that cannot be charged
  repeatedHeader,  // a second section of a name, never read
  textBehindHeader,  // text behind a header's ']', read as part of the name
  utf16Log,  // a log of UTF-16 text
  binaryLog,  // a log with binary content
  textBehindNul,  // a line of a log with text behind a NUL byte, which is not read
  lowerCaseKeywords,  // a connection whose keywords are not in capitals
  fieldsNotRead,  // a line that names fields of a connection but is none
  otherProgramLog,  // a line of another program's connection log
  clockCarried,  // a START or END out of range, carried into the next minute, hour or day
  endNextDay,  // END read on the day after START, against DURATION
  endOffDuration,  // END differs from START plus DURATION
  lengthOverClockChange,  // a length off by what a clock change moves; date: the connection's DATE
  logDateCarried,  // a DATE that does not exist, carried into another day
  twoDigitYear,  // a DATE of a two-digit year, read as written
  endBeforeStart,  // a line whose clock fields put its end before its start
  readOverClockChange,  // a connection over a clock change of --time-zone, read as DURATION says
  overlappingConnection,  // a connection that begins before the one above it ended
  repeatedConnection,  // a connection that the log holds twice
  nonexistentDate,  // among a month's lines, a DATE that does not exist
  dateOutOfOrder,  // a DATE more than a day before the line above it
  noConnectionLine,  // a log of lines none of which is a connection
  unterminatedConnection,  // a connection of the system log without its end
  implausibleLength,  // a connection longer than a few days, charged in every month it covers
  connectTimeDisagrees,  // pppd's own "Connect time" differs from the time between its stamps
  hidesFile,  // a file found in ../ that hides one of the current directory
  filePassedOver,  // a file that the lookup passes over
  otherCaseFile,  // a file whose name differs in case from the one looked for
  monthTextPartlyRead,  // a month text read only in part
  logRefused,  // a host's log that is not looked for
  billLinePassedOver,  // a line of the bill of --bill that is no call, passed over
  billColumnPassedOver,  // a column of the bill whose name another column before it has, passed over
  rotationNotRead,  // a rotation of a log that the report does not read
  noMonthEntered,           // the input ended before a month was typed; the last kind
};

// The name of a kind as documents give it: "log_not_found".
const char* kindName(DiagnosticKind kind);

// True for the kinds of a file that could not be read to its end.
bool isReadFailure(DiagnosticKind kind);

// True for the kinds of the check's findings (from sectionLineLeftOut to rotationNotRead).
bool isFinding(DiagnosticKind kind);

// True for the findings of a line read otherwise than written in a way that changes the bill or
// drops a connection, of which the report says nothing but a note that counts such lines.
bool readsOtherwise(DiagnosticKind kind);

// Warnings leave a line out and go on; errors skip the host; notes tell what to look at closer;
// findings are what the check lists.
enum class Severity { warning, error, note, finding };

struct Diagnostic {
  DiagnosticKind kind = DiagnosticKind::unitLine;
  Severity severity = Severity::warning;
  std::string subject;   // what the diagnostic is about, as its kind says
  std::string file;      // the file it comes from, where known
  std::size_t line = 0;  // its line in that file, from 1; 0 where no line is at fault
  std::string host;      // the host whose section or log it concerns, where known
  // Why a file named by `file` could not be read, or a log was not looked for, where the kind has
  // no subject for it: "Permission denied", "Is a directory"; empty where none is known.
  std::string reason;
  // A day that the kind names, in days since 1 January 1970: of lengthOverClockChange, the DATE of
  // the connection.
  std::optional<std::int64_t> date;

  // Two diagnostics of the same value say the same thing of the same place.
  auto operator<=>(const Diagnostic&) const = default;
};

using DiagnosticList = std::vector<Diagnostic>;

// A diagnostic of the given kind about `subject`, with the severity of its kind.
Diagnostic diagnosticOf(DiagnosticKind kind, std::string subject, std::string file = {});

// A finding of the check of the given kind: `message` in one line, without line end, about line
// `line` (from 1) of `file`, of the host `host`.
Diagnostic findingOf(DiagnosticKind kind, std::string file, std::size_t line, std::string host, std::string message);

// The message exactly as the classic program prints it, its empty line first. The names and paths
// in it (section names, the host argument, files, and every note) show their control characters as
// printableText() does; the line of a warning and a month text are printed as they were read.
std::string classicText(const Diagnostic& diagnostic);

// What a lookup of a host's log that found nothing says of the log, as the message that skips the
// host words it (of a diagnostic of logNotFound or logNotReadable): "<..\home.log> or <home.log>
// not found", "<logs/home.log> cannot be read: Permission denied"; for a log not looked for at all,
// the reason.
std::string logLookupText(const Diagnostic& diagnostic);

// What the message says, in a few words and without its frame: "invalid holiday line",
// "Wrong or incomplete data in configuration file.", "log file acme.LOG not found".
std::string problemText(const Diagnostic& diagnostic);

}  // namespace telmony

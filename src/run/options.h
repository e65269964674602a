// The command line: the options, parsed in this one place, and the plain arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/log_formats.h"
#include "report/output.h"

namespace telmony {

struct Options {
  std::vector<std::string> arguments;  // every word that is no option, in order: host, month, ...
  bool help = false;
  bool version = false;
  bool connections = false;
  bool daily = false;
  bool check = false;
  bool listHosts = false;  // --list-hosts: the matching section names instead of a report
  std::string format = "text";  // --format: a name of the table of output formats
  std::optional<std::string> configFile;  // --config: the configuration file, named outright
  std::optional<std::string> logDirectory;  // --log-dir: the directory of the logs, named outright
  std::optional<std::string> toMonth;       // --to: the last month of a range, as written
  std::vector<std::string> rateAs;          // --rate-as: sections whose tariffs price each log too
  bool together = false;                    // --together: all hosts priced as one line under each --rate-as
  std::optional<std::string> tariffsFile;   // --tariffs: where the sections of --rate-as are read
  int billingDay = 1;                       // --billing-day: the day each period begins, 1 to 28
  bool rotated = false;                     // --rotated: each log's rotations beside it are read too
  bool exact = false;                       // --exact: the host argument matches whole section names
  std::optional<std::string> timeZone;      // --time-zone: the zone whose clock changes the logs follow
  std::optional<std::string> outputFile;    // --output, -o: the file that takes what standard output would
  bool strict = false;                      // --strict: a report that prints a note ends with status 1
  std::string logFormat = std::string(kClassicLogFormat);  // --log-format: a name of the table of log formats
  std::optional<long long> recordSeconds;   // --record: the length of a connection to append to a log
  std::optional<std::string> recordEnd;     // --end: its end, "YYYY-MM-DDTHH:MM:SS" in local time
  std::optional<std::string> currency;      // --currency: "EUR", every amount of the euro's legacy currencies in euro
  std::optional<std::string> bill;          // --bill: the provider's itemised bill, compared with the logs
  std::optional<long long> billTolerance;   // --bill-tolerance: seconds a call's start and length may differ
};

// Reads the command line. Only words that begin with "--" are options ("--name" or
// "--name=value"; a value may also follow as the next word), anywhere among the arguments, and "--"
// ends them; "-h" as the first word asks for help as it always has, and "-o FILE" is
// "--output FILE". Every other word is an
// argument. False, with a message that names the option and what it takes, when an option is
// unknown, lacks its value or has a bad one, or when options that exclude each other are combined.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// The views of a report that the options ask for.
OutputOptions outputOptionsOf(const Options& options);

}  // namespace telmony

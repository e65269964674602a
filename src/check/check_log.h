// Checking a host's log: every line that the classic reading passes over or reads otherwise than
// written. Values only; the caller prints them.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accounting/clock_change.h"
#include "accounting/log_charging.h"
#include "base/month.h"
#include "io/line_reader.h"
#include "check/finding_counts.h"
#include "check/section_check.h"

namespace telmony {

// Checks the lines of a host's log: every line without a month; with one, the lines that the
// classic report charges in that month, those written for it, and those that give no connection.
// The log as a whole is named when it holds lines but no connection, or binary content. With a
// time zone, a connection over one of its clock changes is read as DURATION says, and named.
DiagnosticList checkLog(LineReader& log, const std::string& logPath, const std::string& hostName,
                          const std::optional<ReportMonth>& month, const TimeZone* timeZone = nullptr);

// Where the findings of a log go, one by one in the order of its lines.
using FindingReceiver = std::function<void(Diagnostic&&)>;

// checkLog, with each finding handed to `receiver` as it is found: nothing is held, whatever the
// size of the log. A log whose reading fails part-way is not named as a whole (no connection in it).
void checkLog(LineReader& log, const std::string& logPath, const std::string& hostName,
              const std::optional<ReportMonth>& month, const TimeZone* timeZone, const FindingReceiver& receiver);

// The connections of a log seen so far, by their start, in memory of a fixed size: finds a
// connection that the log holds twice, such as a month appended again, or that two of its files
// hold (a copy of the log left among its rotations). One whose place a later connection took is
// not found again.
struct SeenConnections {
  struct Entry {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::size_t line = 0;    // 0: an empty place
    std::uint32_t file = 0;  // which of the files read one after another holds it
  };
  static constexpr std::size_t kPlaces = 4096;
  // Made at the first connection, uncleared: a place holds an entry only where `used` marks it, so
  // that a log of a few lines pays for no table of 128 kB.
  std::unique_ptr<Entry[]> entries;
  std::array<std::uint64_t, kPlaces / 64> used{};
};

// The place of an earlier connection with the same start and end (its line 0 where there is
// none); remembers this one, of line `line` (not 0) of file `file`.
inline SeenConnections::Entry repeatedConnection(SeenConnections& seen, std::int64_t start, std::int64_t end,
                                                 std::size_t line, std::uint32_t file = 0) {
  if (!seen.entries) seen.entries = std::make_unique_for_overwrite<SeenConnections::Entry[]>(SeenConnections::kPlaces);
  const std::size_t place = static_cast<std::uint64_t>(start) * 0x9E3779B97F4A7C15u >> 52 & (SeenConnections::kPlaces - 1);
  std::uint64_t& used = seen.used[place / 64];
  const std::uint64_t bit = std::uint64_t{1} << (place % 64);
  SeenConnections::Entry& entry = seen.entries[place];
  const SeenConnections::Entry earlier = (used & bit) != 0 && entry.start == start && entry.end == end
                                             ? entry
                                             : SeenConnections::Entry{};
  used |= bit;
  entry = {start, end, line, file};
  return earlier;
}

// What the check of a log's files read one after another (its rotations, the older first, then the
// log) keeps from file to file: the connections seen, so that one that two files hold is named.
struct LogFilesSeen {
  SeenConnections connections;
  std::vector<std::string> paths;  // of the files read so far
};

// checkLog on one of a log's files read one after another; `seen` is kept from file to file.
void checkLogFile(LineReader& log, const std::string& logPath, const std::string& hostName,
                  const std::optional<ReportMonth>& month, const TimeZone* timeZone,
                  const FindingReceiver& receiver, LogFilesSeen& seen);

// The check's rules on the lines of a log as the reading that charges it shows them: the findings
// that the check of each of `months` makes (checkLog, checkLogFile, and the findings of the format's
// own rules handed to finding()), counted per file and never kept, in the same pass as the charging.
// The files are those of a log read with its rotations, the older first; each begins with beginFile
// and ends with endFile.
class LogFindingCount final : public LogWatcher {
 public:
  LogFindingCount(std::span<const ReportMonth> months, std::string hostName, const TimeZone* timeZone);
  ~LogFindingCount();
  LogFindingCount(const LogFindingCount&) = delete;
  LogFindingCount& operator=(const LogFindingCount&) = delete;

  // Starts the count of another log, as a new count would, keeping the memory of the months'
  // tables of connections: a run of many hosts makes them once.
  void restart(std::span<const ReportMonth> months, std::string hostName, const TimeZone* timeZone);

  void beginFile(const std::string& path);
  void line(std::size_t number, std::string_view text, const ConnectionFields* fields) override;
  void textBehindNul(std::size_t number) override;
  // A finding of the format's own rules (the system log's connection without an end), counted in
  // the months the connection touches: in the file it names, or in the file begun last where it
  // names none that was begun.
  void finding(Diagnostic&& finding, const ConnectionFields& fields) override;
  // The end of the file begun last; `failed`: its reading failed part-way.
  void endFile(bool failed);

  // The counts of the month at `index` of the months, one for each file begun, in the order read.
  std::vector<FindingCounts> countsOf(std::size_t index) const;

 private:
  struct Month;
  std::span<Month> counted();  // the months of this count
  // What the check finds of a line that is no connection, which does not depend on the month:
  // found once, and counted in every month.
  void otherLine(std::span<Month> months, std::size_t number, std::string_view text);

  std::vector<Month> months_;
  std::size_t monthCount_ = 0;
  std::string hostName_;
  const TimeZone* timeZone_;
  std::pair<std::int64_t, std::int64_t> lastMonth_{-1, 0};  // of the last plain connection: its month and day 0
};

}  // namespace telmony

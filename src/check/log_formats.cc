/*
 * Lets a host log be checked or charged in either of two formats, each an entry of function
 * pointers in one table. The classic lines are worked through file by file within read(), so
 * finish() has nothing left to do. The system log is only gathered in read(); its findings and
 * charges come from finish(), which must therefore follow the last file. Checking and charging a
 * system log judge a connection through the same function, so both find the same, but only the
 * check narrows its findings to a month.
 */
#include "check/log_formats.h"

#include <cstdlib>
#include <deque>
#include <vector>

#include "accounting/record.h"
#include "accounting/syslog_source.h"
#include "base/calendar.h"
#include "base/format.h"
#include "base/text.h"
#include "check/check_log.h"

namespace telmony {

namespace {

// A connection of pppd whose end the log does not hold: charged up to its process's last message.
std::string unterminatedText(const SyslogConnection& connection) {
  const ConnectionFields& f = connection.fields;
  return formatText("pppd[%ld] connected at %02d:%02d:%02d on %02d.%02d.%04d and logged no 'Connection "
                    "terminated.' (killed, or its end rotated away): charged up to its last message, %02d:%02d:%02d "
                    "(%d min, %d sec)",
                    connection.pid, f.startHour, f.startMinute, f.startSecond, f.day, f.month, f.year, f.endHour,
                    f.endMinute, f.endSecond, f.durationMinutes, f.durationSeconds);
}


// What the check says of a connection, into `findings`.
void addConnectionFindings(const SyslogConnection& connection, const std::string& hostName, DiagnosticList& findings) {
  const std::string file(connection.file);
  const ConnectionFields& f = connection.fields;
  // The three tests are independent: one connection can yield a finding from each, in this order.
  if (!connection.terminated) {
    findings.push_back(findingOf(DiagnosticKind::unterminatedConnection, file, connection.line, hostName,
                                 unterminatedText(connection)));
  }
  const std::int64_t seconds = connection.endAt - connection.startAt;
  // A connection of exactly the limit passes. The message gives the limit in whole days, by
  // integer division.
  if (seconds > kLongestPlausibleSeconds) {
    findings.push_back(findingOf(
        DiagnosticKind::implausibleLength, file, connection.line, hostName,
        formatText("pppd[%ld] connected at %02d:%02d:%02d on %02d.%02d.%04d for %d min, %d sec, more than %lld days "
                   "(a clock set while it ran, or lines of several machines): charged in every month it covers",
                   connection.pid, f.startHour, f.startMinute, f.startSecond, f.day, f.month, f.year,
                   f.durationMinutes, f.durationSeconds,
                   static_cast<long long>(kLongestPlausibleSeconds / kSecondsPerDay))));
  }
  // The logged time is optional, and a connection without one is not compared. It is held in
  // tenths of a minute: 125 prints as 12.5 through the quotient 12 and the remainder 5.
  if (connection.connectTenths && !connectTimeAgrees(connection)) {
    findings.push_back(findingOf(
        DiagnosticKind::connectTimeDisagrees, file, connection.line, hostName,
        formatText("pppd[%ld] says 'Connect time %lld.%lld minutes.', but its stamps from %02d:%02d:%02d on "
                   "%02d.%02d.%04d are %d min, %d sec apart, and that is charged",
                   connection.pid, static_cast<long long>(*connection.connectTenths / 10),
                   static_cast<long long>(*connection.connectTenths % 10), f.startHour, f.startMinute,
                   f.startSecond, f.day, f.month, f.year, f.durationMinutes, f.durationSeconds)));
  }
}

// What the check says of each connection of the month, where its days are given (of every
// connection otherwise).
DiagnosticList connectionFindings(const std::vector<SyslogConnection>& connections, const std::string& hostName,
                                  const std::optional<ReportDays>& days) {
  DiagnosticList findings;
  for (const SyslogConnection& connection : connections) {
    ConnectionRecord record;
    // The record is filled only to learn whether the connection belongs to the days, and is then
    // dropped. Without days the test stops early and each connection is checked.
    if (days && !connectionRecordOf(connection.fields, record, *days)) continue;
    addConnectionFindings(connection, hostName, findings);
  }
  return findings;
}

DiagnosticList checkSyslog(LineReader& log, const std::string& logPath, const std::string& hostName,
                             const std::optional<ReportMonth>& month, const TimeZone* timeZone) {
  SyslogReading reading(timeZone);
  reading.read(log, logPath);
  return connectionFindings(reading.finish(), hostName, month ? std::optional(reportDaysOf(*month)) : std::nullopt);
}

// Charges every entry from the connections found, as the classic lines are, and shows the watcher
// what the check says of them, each finding with its connection.
void chargeSyslogMonths(const std::vector<SyslogConnection>& connections, std::span<MonthCharging> months,
                        LogWatcher* watcher) {
  // The connections are gathered once and gone through again for each entry. Charging stands
  // before the test for a watcher, so that it happens without one too.
  for (const MonthCharging& month : months) {
    chargeSyslogConnections(connections, *month.reportDays, *month.charger, *month.usage, month.receiver);
  }
  if (watcher == nullptr) return;
  DiagnosticList findings;
  for (const SyslogConnection& connection : connections) {
    addConnectionFindings(connection, {}, findings);
    for (Diagnostic& finding : findings) watcher->finding(std::move(finding), connection.fields);
    // The findings were moved from; left in the list, they would be handed on again with the next
    // connection.
    findings.clear();
  }
}

// Each file's findings as it is read.
class ClassicFilesCheck final : public LogFilesCheck {
 public:
  ClassicFilesCheck(const std::string& hostName, const std::optional<ReportMonth>& month, const TimeZone* timeZone)
      : hostName_(hostName), month_(month), timeZone_(timeZone) {}
  void read(LineReader& log, const std::string& logPath, const FindingReceiver& receiver) override {
    checkLogFile(log, logPath, hostName_, month_, timeZone_, receiver, *seen_);
  }
  DiagnosticList finish() override { return {}; }

 private:
  std::string hostName_;
  std::optional<ReportMonth> month_;
  // Borrowed: the zone must outlive this check, as each read() uses it.
  const TimeZone* timeZone_;
  // One object for the whole check, so that what checkLogFile keeps in it carries over from one
  // file to the next.
  std::unique_ptr<LogFilesSeen> seen_ = std::make_unique<LogFilesSeen>();
};

// The files read as one system log; its connections without end found at the end.
class SyslogFilesCheck final : public LogFilesCheck {
 public:
  SyslogFilesCheck(const std::string& hostName, const std::optional<ReportMonth>& month, const TimeZone* timeZone)
      : hostName_(hostName), month_(month), reading_(timeZone) {}
  // The receiver goes unused: a connection may still be open when its file ends, so findings wait
  // for finish().
  void read(LineReader& log, const std::string& logPath, const FindingReceiver&) override {
    // The reading gets the stored copy, not the caller's string. A deque leaves its elements in
    // place as it grows at the end; a vector could move them and leave earlier connections
    // pointing at freed text.
    reading_.read(log, paths_.emplace_back(logPath));
  }
  DiagnosticList finish() override {
    return connectionFindings(reading_.finish(), hostName_,
                              month_ ? std::optional(reportDaysOf(*month_)) : std::nullopt);
  }

 private:
  std::string hostName_;
  std::optional<ReportMonth> month_;
  std::deque<std::string> paths_;  // the files' names, which the reading's connections point into
  // Declared after the names, so it is destroyed before them.
  SyslogReading reading_;
};

// Gives the constructors of both checks one signature that the table can point to, since no
// pointer can be taken to a constructor.
template <typename Check>
std::unique_ptr<LogFilesCheck> checkFilesAs(const std::string& hostName, const std::optional<ReportMonth>& month,
                                            const TimeZone* timeZone) {
  return std::make_unique<Check>(hostName, month, timeZone);
}

// Each file charged as it is read, in the classic loop.
class ClassicFilesReading final : public LogFilesReading {
 public:
  explicit ClassicFilesReading(std::span<MonthCharging> months) : months_(months) {}
  void read(LineReader& log, std::string_view file, LogWatcher* watcher) override {
    chargeLogMonths(log, months_, file, watcher);
  }
  void finish() override {}

 private:
  std::span<MonthCharging> months_;
};

// The files read as one system log, charged at the end: each entry from the one gathering of its
// connections.
class SyslogFilesReading final : public LogFilesReading {
 public:
  // One reading has one clock zone, that of the first entry, whatever the others hold. The test
  // for no entries must come first, as front() of an empty span is undefined.
  explicit SyslogFilesReading(std::span<MonthCharging> months)
      : months_(months), reading_(months.empty() ? nullptr : months.front().reportDays->clockZone) {}
  void read(LineReader& log, std::string_view file, LogWatcher* watcher) override {
    reading_.read(log, file);
    // The last watcher given is kept, and a later file read without one does not clear it. It is
    // used in finish(), so it must live until then.
    if (watcher != nullptr) watcher_ = watcher;
  }
  void finish() override { chargeSyslogMonths(reading_.finish(), months_, watcher_); }

 private:
  std::span<MonthCharging> months_;
  SyslogReading reading_;
  LogWatcher* watcher_ = nullptr;
};

template <typename Reading>
std::unique_ptr<LogFilesReading> readFilesAs(std::span<MonthCharging> months) {
  return std::make_unique<Reading>(months);
}

// The order here is the order in which the names are listed. A further entry is found by name and
// listed without other changes.
constexpr LogFormatEntry kLogFormats[] = {
    {kClassicLogFormat, " lines", &checkLog, &readFilesAs<ClassicFilesReading>, &checkFilesAs<ClassicFilesCheck>},
    {"syslog", ": pppd's messages as the system log keeps them", &checkSyslog, &readFilesAs<SyslogFilesReading>,
     &checkFilesAs<SyslogFilesCheck>},
};

}  // namespace

std::span<const LogFormatEntry> logFormats() { return kLogFormats; }

// The name must match exactly, case included: "Syslog" finds nothing. The pointer leads into the
// static table, so it stays valid and is not the caller's to free.
const LogFormatEntry* findLogFormat(std::string_view name) {
  for (const LogFormatEntry& entry : kLogFormats) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

std::string logFormatNames() {
  std::vector<std::string> names;
  for (const LogFormatEntry& entry : kLogFormats) names.push_back(concat({"'", entry.name, "'"}));
  return listText(names, " and ");
}

// Leaves finish() to the caller, so that several files can go into one reading. A system log's
// reading keeps the count as its watcher and shows it findings only in finish(), after endFile(),
// so the count must outlive that call.
void readLogFile(LogFilesReading& reading, LineReader& log, const std::string& path, std::string_view file,
                 LogFindingCount* count) {
  if (count != nullptr) count->beginFile(path);
  reading.read(log, file, count);
  // Asked after the reading, since only then is it known whether the log failed on the way.
  if (count != nullptr) count->endFile(log.failed());
}

void chargeLogFile(const LogFormatEntry& format, LineReader& log, std::span<MonthCharging> months,
                   const std::string& path, LogFindingCount* count) {
  const std::unique_ptr<LogFilesReading> reading = format.readFiles(months);
  // The connections get an empty file name, while the count still learns the path.
  readLogFile(*reading, log, path, {}, count);
  // What was read is charged, as far as the file could be read.
  reading->finish();
}

}  // namespace telmony

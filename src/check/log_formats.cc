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


// What the check says of each connection of the month, where its days are given (of every
// connection otherwise).
DiagnosticList connectionFindings(const std::vector<SyslogConnection>& connections, const std::string& hostName,
                                  const std::optional<ReportDays>& days) {
  DiagnosticList findings;
  for (const SyslogConnection& connection : connections) {
    ConnectionRecord record;
    if (days && !connectionRecordOf(connection.fields, record, *days)) continue;
    const std::string file(connection.file);
    const ConnectionFields& f = connection.fields;
    if (!connection.terminated) {
      findings.push_back(findingOf(DiagnosticKind::unterminatedConnection, file, connection.line, hostName,
                                   unterminatedText(connection)));
    }
    const std::int64_t seconds = connection.endAt - connection.startAt;
    if (seconds > kLongestPlausibleSeconds) {
      findings.push_back(findingOf(
          DiagnosticKind::implausibleLength, file, connection.line, hostName,
          formatText("pppd[%ld] connected at %02d:%02d:%02d on %02d.%02d.%04d for %d min, %d sec, more than %lld days "
                     "(a clock set while it ran, or lines of several machines): charged in every month it covers",
                     connection.pid, f.startHour, f.startMinute, f.startSecond, f.day, f.month, f.year,
                     f.durationMinutes, f.durationSeconds,
                     static_cast<long long>(kLongestPlausibleSeconds / kSecondsPerDay))));
    }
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
  return findings;
}

DiagnosticList checkSyslog(LineReader& log, const std::string& logPath, const std::string& hostName,
                             const std::optional<ReportMonth>& month, const TimeZone* timeZone) {
  SyslogReading reading(timeZone);
  reading.read(log, logPath);
  return connectionFindings(reading.finish(), hostName, month ? std::optional(reportDaysOf(*month)) : std::nullopt);
}

// Charges the connections of the month as the classic lines are, and shows the watcher what the
// check says of them.
void chargeSyslogConnectionsWatched(const std::vector<SyslogConnection>& connections, const ReportDays& reportDays,
                                    Charger& charger, HostUsage& usage, const ConnectionReceiver& receiver,
                                    LogWatcher* watcher) {
  chargeSyslogConnections(connections, reportDays, charger, usage, receiver);
  if (watcher == nullptr) return;
  for (Diagnostic& finding : connectionFindings(connections, {}, reportDays)) watcher->finding(std::move(finding));
}

// chargeLog for the system log: the connections of the report month, charged as the classic lines
// are.
void chargeSyslogLog(LineReader& log, const ReportDays& reportDays, Charger& charger, HostUsage& usage,
                     const ConnectionReceiver& receiver, std::string_view file, LogWatcher* watcher) {
  SyslogReading reading(reportDays.clockZone);
  reading.read(log, file);
  chargeSyslogConnectionsWatched(reading.finish(), reportDays, charger, usage, receiver, watcher);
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
  const TimeZone* timeZone_;
  std::unique_ptr<LogFilesSeen> seen_ = std::make_unique<LogFilesSeen>();
};

// The files read as one system log; its connections without end found at the end.
class SyslogFilesCheck final : public LogFilesCheck {
 public:
  SyslogFilesCheck(const std::string& hostName, const std::optional<ReportMonth>& month, const TimeZone* timeZone)
      : hostName_(hostName), month_(month), reading_(timeZone) {}
  void read(LineReader& log, const std::string& logPath, const FindingReceiver&) override {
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
  SyslogReading reading_;
};

template <typename Check>
std::unique_ptr<LogFilesCheck> checkFilesAs(const std::string& hostName, const std::optional<ReportMonth>& month,
                                            const TimeZone* timeZone) {
  return std::make_unique<Check>(hostName, month, timeZone);
}

// What the readings of the two formats are charged into.
struct ChargingInto {
  const ReportDays& reportDays;
  Charger& charger;
  HostUsage& usage;
  const ConnectionReceiver& receiver;
};

// Each file charged as it is read, in the classic loop.
class ClassicFilesReading final : public LogFilesReading {
 public:
  explicit ClassicFilesReading(ChargingInto into) : into_(into) {}
  void read(LineReader& log, std::string_view file, LogWatcher* watcher) override {
    chargeLog(log, into_.reportDays, into_.charger, into_.usage, into_.receiver, file, watcher);
  }
  void finish() override {}

 private:
  ChargingInto into_;
};

// The files read as one system log, charged at the end.
class SyslogFilesReading final : public LogFilesReading {
 public:
  explicit SyslogFilesReading(ChargingInto into)
      : into_(into), reading_(into.reportDays.clockZone) {}
  void read(LineReader& log, std::string_view file, LogWatcher* watcher) override {
    reading_.read(log, file);
    if (watcher != nullptr) watcher_ = watcher;
  }
  void finish() override {
    chargeSyslogConnectionsWatched(reading_.finish(), into_.reportDays, into_.charger, into_.usage, into_.receiver,
                                   watcher_);
  }

 private:
  ChargingInto into_;
  SyslogReading reading_;
  LogWatcher* watcher_ = nullptr;
};

template <typename Reading>
std::unique_ptr<LogFilesReading> readFilesAs(const ReportDays& reportDays, Charger& charger, HostUsage& usage,
                                             const ConnectionReceiver& receiver) {
  return std::make_unique<Reading>(ChargingInto{reportDays, charger, usage, receiver});
}

constexpr LogFormatEntry kLogFormats[] = {
    {kClassicLogFormat, " lines", &chargeLog, &checkLog, &readFilesAs<ClassicFilesReading>,
     &checkFilesAs<ClassicFilesCheck>},
    {"syslog", ": pppd's messages as the system log keeps them", &chargeSyslogLog, &checkSyslog,
     &readFilesAs<SyslogFilesReading>, &checkFilesAs<SyslogFilesCheck>},
};

}  // namespace

std::span<const LogFormatEntry> logFormats() { return kLogFormats; }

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

}  // namespace telmony

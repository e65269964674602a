#include "check/log_formats.h"

#include <ctime>
#include <deque>
#include <vector>

#include "accounting/record.h"
#include "accounting/syslog_source.h"
#include "base/format.h"
#include "base/text.h"
#include "check/check_log.h"

namespace telmony {

namespace {

// The month whose year a stamp without year is read in: the checked one, or the current one.
ReportMonth monthOrNow(const std::optional<ReportMonth>& month) {
  if (month) return *month;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {local.tm_mon + 1, local.tm_year + 1900, 1};
}

// A connection of pppd whose end the log does not hold: charged up to its process's last message.
std::string unterminatedText(const SyslogConnection& connection) {
  const ConnectionFields& f = connection.fields;
  return formatText("pppd[%ld] connected at %02d:%02d:%02d on %02d.%02d.%04d and logged no 'Connection "
                    "terminated.' (killed, or its end rotated away): charged up to its last message, %02d:%02d:%02d "
                    "(%d min, %d sec)",
                    connection.pid, f.startHour, f.startMinute, f.startSecond, f.day, f.month, f.year, f.endHour,
                    f.endMinute, f.endSecond, f.durationMinutes, f.durationSeconds);
}

// The connections without end of a reading, of the month where one is given.
DiagnosticList unterminatedFindings(SyslogReading& reading, const std::string& hostName,
                                      const std::optional<ReportMonth>& month) {
  const std::optional<ReportDays> days = month ? std::optional(reportDaysOf(*month)) : std::nullopt;
  DiagnosticList findings;
  for (const SyslogConnection& connection : reading.finish()) {
    ConnectionRecord record;
    if (connection.terminated || (days && !connectionRecordOf(connection.fields, record, *days))) continue;
    findings.push_back(findingOf(DiagnosticKind::unterminatedConnection, std::string(connection.file), connection.line,
                                 hostName, unterminatedText(connection)));
  }
  return findings;
}

DiagnosticList checkSyslog(LineReader& log, const std::string& logPath, const std::string& hostName,
                             const std::optional<ReportMonth>& month, const TimeZone*) {
  const ReportMonth read = monthOrNow(month);
  SyslogReading reading(read.month, read.year);
  reading.read(log, logPath);
  return unterminatedFindings(reading, hostName, month);
}

FindingCounts countSyslogReadOtherwise(LineReader& log, const ReportMonth& month, const TimeZone* timeZone) {
  const std::string none;
  return countsOf(checkSyslog(log, none, none, month, timeZone), none, none);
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
  SyslogFilesCheck(const std::string& hostName, const std::optional<ReportMonth>& month, const TimeZone*)
      : hostName_(hostName), month_(month), reading_(monthOrNow(month).month, monthOrNow(month).year) {}
  void read(LineReader& log, const std::string& logPath, const FindingReceiver&) override {
    reading_.read(log, paths_.emplace_back(logPath));
  }
  DiagnosticList finish() override { return unterminatedFindings(reading_, hostName_, month_); }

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
  void read(LineReader& log, std::string_view file, LogScreen* screen) override {
    chargeLog(log, into_.reportDays, into_.charger, into_.usage, into_.receiver, file, screen);
  }
  void finish() override {}

 private:
  ChargingInto into_;
};

// The files read as one system log, charged at the end.
class SyslogFilesReading final : public LogFilesReading {
 public:
  explicit SyslogFilesReading(ChargingInto into)
      : into_(into), reading_(into.reportDays.month, into.reportDays.year) {}
  void read(LineReader& log, std::string_view file, LogScreen* screen) override {
    reading_.read(log, file);
    if (screen != nullptr) screen_ = screen;
  }
  void finish() override {
    chargeSyslogConnections(reading_.finish(), into_.reportDays, into_.charger, into_.usage, into_.receiver, screen_);
  }

 private:
  ChargingInto into_;
  SyslogReading reading_;
  LogScreen* screen_ = nullptr;
};

template <typename Reading>
std::unique_ptr<LogFilesReading> readFilesAs(const ReportDays& reportDays, Charger& charger, HostUsage& usage,
                                             const ConnectionReceiver& receiver) {
  return std::make_unique<Reading>(ChargingInto{reportDays, charger, usage, receiver});
}

constexpr LogFormatEntry kLogFormats[] = {
    {kClassicLogFormat, " lines", &chargeLog, &checkLog, &countLogLinesReadOtherwise,
     &readFilesAs<ClassicFilesReading>, &checkFilesAs<ClassicFilesCheck>},
    {"syslog", ": pppd's messages as the system log keeps them", &chargeSyslogLog, &checkSyslog,
     &countSyslogReadOtherwise, &readFilesAs<SyslogFilesReading>, &checkFilesAs<SyslogFilesCheck>},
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

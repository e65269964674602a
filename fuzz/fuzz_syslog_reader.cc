// The reader of pppd's messages in the system log on arbitrary bytes. The first two bytes pick the
// report month and a year 1990 to 2089, the file's last write (the 15th of that month) and the zone
// of its stamps (the first byte's high bit: Central Europe's, else UTC); the rest is the log. Every line's parse keeps its fields
// in range and its message inside the line; every connection found starts at a line of pppd's
// "Serial connection established.", runs forward in time, and is charged as the report charges it.
#include <sys/time.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "accounting/charging.h"
#include "accounting/clock_change.h"
#include "accounting/record.h"
#include "accounting/syslog_source.h"
#include "base/calendar.h"
#include "accounting/log_line.h"
#include "fuzz_support.h"
#include "io/line_reader.h"

namespace telmony::fuzz {
namespace {

// A file of this process to hold the log.
const std::string& scratchFile() {
  static const std::string path = [] {
    char pattern[] = "/tmp/telmony-fuzz-syslog-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern) + "/syslog.log";
  }();
  return path;
}

void checkLine(const std::string& line) {
  SyslogLine parsed;
  if (!parseSyslogLine(line, parsed)) return;
  FUZZ_REQUIRE(parsed.month >= 1 && parsed.month <= 12);
  FUZZ_REQUIRE(parsed.day >= 1 && parsed.day <= 31);
  FUZZ_REQUIRE(clockInRange(parsed.hour, parsed.minute, parsed.second));
  FUZZ_REQUIRE(parsed.year >= 0 && parsed.year <= 9999);
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  FUZZ_REQUIRE(parsed.message.data() >= begin && parsed.message.data() + parsed.message.size() <= end);
  FUZZ_REQUIRE(parsed.program.data() >= begin && !parsed.program.empty());
}

}  // namespace
}  // namespace telmony::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telmony;
  using namespace telmony::fuzz;
  if (size < 2) return 0;
  const int month = data[0] % 12 + 1;
  const int year = 1990 + data[1] % 100;
  const std::string_view bytes = textView(data + 2, size - 2);
  // The text of each line by the number the reader gives it: the pieces of a line share one.
  std::vector<std::string> lines(1);
  LineNumbering numbering;
  for (const std::string& piece : deliveredFileLines(bytes)) {
    checkLine(piece);
    const std::size_t number = numbering.next(piece);
    if (number >= lines.size()) lines.resize(number + 1);
    lines[number] += piece;
  }

  const std::string& path = scratchFile();
  writeFile(path, bytes);
  const std::int64_t lastWritten = daysBetween(1, 1, 1970, 15, month, year) * 86400;
  const timeval times[2] = {{static_cast<time_t>(lastWritten), 0}, {static_cast<time_t>(lastWritten), 0}};
  FUZZ_REQUIRE(::utimes(path.c_str(), times) == 0);
  static const std::optional<TimeZone> utc = findTimeZone("UTC");
  static const std::optional<TimeZone> central = findTimeZone("Europe/Berlin");
  FUZZ_REQUIRE(utc.has_value() && central.has_value());
  const TimeZone& zone = (data[0] & 0x80) ? *central : *utc;
  std::optional<LineReader> reader = LineReader::open(path);
  FUZZ_REQUIRE(reader.has_value());
  const std::vector<SyslogConnection> connections = readSyslogConnections(*reader, &zone);
  reader->close();
  std::size_t previousLine = 0;
  for (const SyslogConnection& connection : connections) {
    FUZZ_REQUIRE(connection.line >= 1 && connection.line < lines.size());
    FUZZ_REQUIRE(connection.line >= previousLine);
    previousLine = connection.line;
    FUZZ_REQUIRE(lines[connection.line].find("Serial connection established.") != std::string::npos);
    const ConnectionFields& f = connection.fields;
    FUZZ_REQUIRE(f.durationMinutes >= 0 && f.durationSeconds >= 0 && f.durationSeconds < 60);
    // The line the fields make is read back with the same fields, and charged within the month.
    ConnectionFields back;
    FUZZ_REQUIRE(readConnectionFields(connectionLineOf(f), back));
    FUZZ_REQUIRE(back.durationMinutes == f.durationMinutes && back.startHour == f.startHour && back.day == f.day);
    ConnectionRecord record;
    if (connectionRecordOf(f, record, month, year)) {
      FUZZ_REQUIRE(record.startSecond <= record.endSecond);
    }
  }
  return 0;
}

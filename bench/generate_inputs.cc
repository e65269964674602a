// Writes the inputs of the whole-program benchmark. Every output is a pure function of the
// arguments, so two runs of the script measure the same bytes.
//
//   telmony_bench_input log COUNT SEED          COUNT connection lines of the report month
//   telmony_bench_input month-long COUNT        COUNT connections of 30 whole days each
//   telmony_bench_input config HOST             a configuration with the one section HOST
//   telmony_bench_input hosts COUNT LINES DIR [MONTHS]
//                                               DIR/telmony.cfg with COUNT sections and a log of
//                                               LINES connections for each host, of January or,
//                                               with MONTHS, of the first MONTHS months of the
//                                               year, month after month
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "inputs.h"

namespace {

using telmony::bench::Random;

long countArgument(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0) {
    std::fprintf(stderr, "not a count: %s\n", text);
    std::exit(2);
  }
  return value;
}

bool writeSection(std::FILE* out, const std::string& host) {
  std::fprintf(out, "[%s]\n", host.c_str());
  for (const char* line : telmony::bench::kSectionBody) std::fputs(line, out);
  return std::ferror(out) == 0;
}

bool writeLog(std::FILE* out, long count, std::uint64_t seed, long months = 1) {
  Random random(seed);
  for (long i = 0; i < count; ++i) {
    // Month after month, as a log is written: a line of an earlier month after the lines of a
    // later one is what a mistyped date gives, which the report notes.
    const int month = telmony::bench::kReportMonth + static_cast<int>(i * months / count);
    std::fputs(telmony::bench::connectionLine(random, month).c_str(), out);
  }
  return std::ferror(out) == 0;
}

std::string hostName(long index) {
  char name[32];
  std::snprintf(name, sizeof name, "host%05ld", index);
  return name;
}

bool writeHosts(long count, long lines, const std::string& directory, long months) {
  const std::string configPath = directory + "/telmony.cfg";
  std::FILE* config = std::fopen(configPath.c_str(), "wb");
  if (config == nullptr) {
    std::perror(configPath.c_str());
    return false;
  }
  bool ok = true;
  for (long i = 1; i <= count && ok; ++i) {
    const std::string host = hostName(i);
    ok = writeSection(config, host);
    const std::string logPath = directory + "/" + host + ".log";
    std::FILE* log = std::fopen(logPath.c_str(), "wb");
    if (log == nullptr) {
      std::perror(logPath.c_str());
      ok = false;
      break;
    }
    ok = writeLog(log, lines, static_cast<std::uint64_t>(i), months) && ok;
    ok = std::fclose(log) == 0 && ok;
  }
  ok = std::fclose(config) == 0 && ok;
  return ok;
}

int usage() {
  std::fputs(
      "usage: telmony_bench_input log COUNT SEED | month-long COUNT | config HOST | hosts COUNT LINES DIR "
      "[MONTHS]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  static char outputBuffer[1 << 16];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  if (argc < 2) return usage();
  const std::string command = argv[1];
  bool ok = false;
  if (command == "log" && argc == 4) {
    ok = writeLog(stdout, countArgument(argv[2]), static_cast<std::uint64_t>(countArgument(argv[3])));
  } else if (command == "month-long" && argc == 3) {
    const std::string line = telmony::bench::monthLongConnectionLine();
    const long count = countArgument(argv[2]);
    for (long i = 0; i < count; ++i) std::fputs(line.c_str(), stdout);
    ok = std::ferror(stdout) == 0;
  } else if (command == "config" && argc == 3) {
    ok = writeSection(stdout, argv[2]);
  } else if (command == "hosts" && (argc == 5 || argc == 6)) {
    const long months = argc == 6 ? countArgument(argv[5]) : 1;
    if (months < 1 || months > 12) return usage();
    ok = writeHosts(countArgument(argv[2]), countArgument(argv[3]), argv[4], months);
  } else {
    return usage();
  }
  ok = std::fflush(stdout) == 0 && ok;
  return ok ? 0 : 1;
}

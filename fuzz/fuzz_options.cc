// The command line alone: options, the check mode, ranges, billing periods, comparisons, whole host
// names and clock changes against a fixed tree of the example configuration and logs, with one more host whose log a check has much
// to say about, and a file of offers for --tariffs. The input is a list of words, one per line; the
// first byte of a word chooses its kind from the table below (counted from 'E'), and the rest of
// the line (up to a NUL byte) is its text.
//
// Whatever the command line, the status is 0, 1 or 2; a command line that the option parser
// refuses prints nothing on standard output; help and version print something and succeed; a CSV,
// JSON or HTML document (a report, a range or a check) is the document alone; the host list names
// sections of the configuration only; a --tariffs file that does not exist never passes as read;
// and the tree is never changed.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/month.h"
#include "base/text.h"
#include "fuzz_support.h"
#include "run/month.h"
#include "run/options.h"
#include "run/run.h"

namespace telmony::fuzz {
namespace {

namespace fs = std::filesystem;

// A host of the example configuration's kind, with the faults that a check reports: keywords in
// lower case, a two-digit year, a date that does not exist, END not START plus DURATION, a line of
// another program, and connections over both clock changes of 1998 in Central Europe.
constexpr std::string_view kOddSection =
    "\n[odd]\n"
    "u 0,12 DM\n"
    "t a 90 Day\n"
    "t b 240 Night\n"
    "d 12345 08:00 b 18:00 a 24:00 b\n"
    "d 06 24:00 b\n"
    "h 1.1.1998\n"
    "h 1.e\n"
    "s a 24.12\n";
constexpr std::string_view kOddLog =
    "odd DATE 14.04.1998 START 10:00:00 END 10:00:00 DURATION 0 min, 0 sec\n"
    "odd date 15.04.1998 start 10:00:00 end 10:05:00 duration 5 min, 0 sec\n"
    "odd DATE 16.04.98 START 10:00:00 END 10:05:00 DURATION 5 min, 0 sec\n"
    "odd DATE 31.04.1998 START 10:00:00 END 10:05:00 DURATION 5 min, 0 sec\n"
    "odd DATE 31.12.1998 START 23:00:00 END 01:00:00 DURATION 120 min, 0 sec\n"
    "odd DATE 01.05.1998 START 10:00:00 END 10:00:01 DURATION 0 min, 1 sec\n"
    "odd DATE 29.03.1998 START 01:50:00 END 03:10:30 DURATION 20 min, 30 sec\n"
    "odd DATE 25.10.1998 START 02:50:00 END 02:10:00 DURATION 20 min, 0 sec\n"
    "Apr 17 10:00:00 pppd[123]: Connect time 5.0 minutes.\n"
    "NO CARRIER\n";
// The offers of --tariffs, in the working directory: one clean, one with a decimal comma, one
// without a unit line, and a header with text behind its "]".
constexpr std::string_view kOffersName = "offers.cfg";
constexpr std::string_view kMissingOffersName = "no-offers.cfg";
constexpr std::string_view kOffers =
    "; Offers to compare\n"
    "[cheap]\n"
    "u 0.08 DM\n"
    "t a 120 Flat\n"
    "d 01234567 a\n"
    "h 1.1\n"
    "[abroad]\n"
    "u 0,05 CHF\n"
    "t a 60 Flat\n"
    "[bare]\n"
    "t a 60 Flat\n"
    "[spare] new\n"
    "u 0.07 DM\n"
    "t a 60 Flat\n";

struct Tree {
  std::string parent;
  std::string cwd;
  std::set<std::string> sections;  // every section name of the configuration, lowered
};

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeText(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out.good()) std::abort();
}

// The configuration in the parent directory, the logs in the working directory.
const Tree& tree() {
  static const Tree made = [] {
    char pattern[] = "/tmp/telmony-fuzz-options-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    Tree t{std::string(pattern) + "/parent", std::string(pattern) + "/parent/cwd", {}};
    fs::create_directories(t.cwd);
    const fs::path examples = TELMONY_EXAMPLES_DIR;
    const std::string config = fileText(examples / "telmony.cfg") + std::string(kOddSection);
    writeText(fs::path(t.parent) / "telmony.cfg", config);
    for (const auto& entry : fs::directory_iterator(examples)) {
      if (entry.path().extension() == ".log") fs::copy_file(entry.path(), fs::path(t.cwd) / entry.path().filename());
    }
    writeText(fs::path(t.cwd) / "odd.log", kOddLog);
    writeText(fs::path(t.cwd) / kOffersName, kOffers);
    std::istringstream lines(config);
    for (std::string line; std::getline(lines, line);) {
      if (line.size() > 2 && line.front() == '[' && line.back() == ']') t.sections.insert(line.substr(1, line.size() - 2));
    }
    return t;
  }();
  return made;
}

// The kinds of word; a value is the rest of the word's line. The first byte of a word less 'E'
// chooses the kind: 'E' is check, 'Z' month, '[' word, '\\' a billing day as written.
enum class Kind {
  check, toValue, toNext, rateAsValue, rateAsNext, rateAsHost, daily, connections, formatValue, formatNext,
  formatKnown, listHosts, help, shortHelp, version, endOfOptions, configInTree, logDirInTree, configValue,
  logDirValue, host, month, word, billingDayValue, billingDayKnown, tariffsInTree, tariffsMissing, exact,
  timeZoneValue, timeZoneKnown, count
};

constexpr std::string_view kFormats[] = {"text", "csv", "json", "html"};
constexpr std::string_view kHosts[] = {"*", "nordnet", "campus", "alpnet", "odd", "n*", "?a*", "missing"};
constexpr std::string_view kTimeZones[] = {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "UTC",
                                           "Nowhere/Else", "../zoneinfo/UTC"};

// The words of the command line that one input word stands for.
void addWords(Kind kind, const std::string& value, std::uint8_t pick, std::vector<std::string>& words) {
  switch (kind) {
    case Kind::check: words.emplace_back("--check"); break;
    case Kind::toValue: words.push_back("--to=" + value); break;
    case Kind::toNext: words.emplace_back("--to"); words.push_back(value); break;
    case Kind::rateAsValue: words.push_back("--rate-as=" + value); break;
    case Kind::rateAsNext: words.emplace_back("--rate-as"); words.push_back(value); break;
    case Kind::rateAsHost: words.push_back("--rate-as=" + std::string(kHosts[pick % std::size(kHosts)])); break;
    case Kind::daily: words.emplace_back("--daily"); break;
    case Kind::connections: words.emplace_back("--connections"); break;
    case Kind::formatValue: words.push_back("--format=" + value); break;
    case Kind::formatNext: words.emplace_back("--format"); words.push_back(value); break;
    case Kind::formatKnown: words.push_back("--format=" + std::string(kFormats[pick % std::size(kFormats)])); break;
    case Kind::listHosts: words.emplace_back("--list-hosts"); break;
    case Kind::help: words.emplace_back("--help"); break;
    case Kind::shortHelp: words.emplace_back("-h"); break;
    case Kind::version: words.emplace_back("--version"); break;
    case Kind::endOfOptions: words.emplace_back("--"); break;
    case Kind::configInTree: words.push_back("--config=" + tree().parent + "/telmony.cfg"); break;
    case Kind::logDirInTree: words.push_back("--log-dir=" + tree().cwd); break;
    case Kind::configValue: words.push_back("--config=" + value); break;
    case Kind::logDirValue: words.push_back("--log-dir=" + value); break;
    case Kind::host: words.emplace_back(kHosts[pick % std::size(kHosts)]); break;
    case Kind::month: words.push_back(std::to_string(pick % 12 + 1) + "." + value.substr(value.empty() ? 0 : 1)); break;
    case Kind::billingDayValue: words.push_back("--billing-day=" + value); break;
    // 0 to 29: the valid days and one past each end.
    case Kind::billingDayKnown: words.push_back("--billing-day=" + std::to_string(pick % 30)); break;
    case Kind::tariffsInTree: words.push_back("--tariffs=" + std::string(kOffersName)); break;
    case Kind::tariffsMissing: words.push_back("--tariffs=" + std::string(kMissingOffersName)); break;
    case Kind::exact: words.emplace_back("--exact"); break;
    case Kind::timeZoneValue: words.push_back("--time-zone=" + value); break;
    case Kind::timeZoneKnown:
      words.push_back("--time-zone=" + std::string(kTimeZones[pick % std::size(kTimeZones)]));
      break;
    case Kind::word:
    case Kind::count: words.push_back(value); break;
  }
}

std::vector<std::string> commandLineOf(std::string_view text) {
  std::vector<std::string> words;
  while (!text.empty() && words.size() < 24) {
    std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    const auto kind =
        static_cast<Kind>(static_cast<std::uint8_t>(static_cast<std::uint8_t>(line[0]) - 'E') % static_cast<int>(Kind::count));
    std::string value(line.substr(1, 200));
    const auto pick = static_cast<std::uint8_t>(value.empty() ? 0 : value[0]);
    value.resize(std::min(value.size(), value.find('\0')));
    addWords(kind, value, pick, words);
  }
  return words;
}

// What standard input holds: a month the prompt refuses, then one it takes.
constexpr const char* kTypedInput = "13\n4.98\n";
constexpr const char* kTypedMonth = "4.98";

// The months of the range that the command line asks for; nothing without one.
std::optional<int> rangeLength(const Options& options) {
  if (!options.toMonth || !monthTextIsValid(*options.toMonth)) return std::nullopt;
  const std::string first = options.arguments.size() >= 2 ? options.arguments[1] : std::string(kTypedMonth);
  if (!monthTextIsValid(first)) return std::nullopt;
  const int year = currentLocalYear();
  return monthIndex(reportMonthOf(*options.toMonth, year)) - monthIndex(reportMonthOf(first, year)) + 1;
}

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string() + ":" + std::to_string(entry.is_directory() ? 0 : entry.file_size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void requireDocument(const Options& options, int status, const std::string& output) {
  if (status == 2) FUZZ_REQUIRE(output.empty());
  if (output.empty()) return;
  if (options.format == "json") {
    const nlohmann::json document = nlohmann::json::parse(output, nullptr, false);
    FUZZ_REQUIRE(!document.is_discarded());
    FUZZ_REQUIRE(document.is_object());
  } else if (options.format == "html") {
    FUZZ_REQUIRE(output.starts_with("<!DOCTYPE html>\n"));
    FUZZ_REQUIRE(output.ends_with("</html>\n"));
  } else {
    const std::optional<std::vector<std::size_t>> counts = csvFieldCounts(output);
    FUZZ_REQUIRE(counts.has_value());
    for (const std::size_t count : *counts) FUZZ_REQUIRE(count == counts->front());
  }
}

// With --exact, a host argument without wildcards lists that name alone.
void requireHostList(const Options& options, int status, const std::string& output) {
  if (status != 0) return;
  const std::string host = options.arguments.empty() ? "*" : lowered(options.arguments[0]);
  const bool literal = options.exact && host.find_first_of("*?") == std::string::npos;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    FUZZ_REQUIRE(tree().sections.count(line) == 1);
    if (literal) FUZZ_REQUIRE(line == host);
  }
}

}  // namespace
}  // namespace telmony::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telmony;
  using namespace telmony::fuzz;
  const std::vector<std::string> words = commandLineOf(textView(data, size));
  std::vector<const char*> argv{"telmony"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);

  Options options;
  std::string error;
  const bool parsed = parseOptions(argc, argv.data(), options, error);
  // A range is charged month by month: a century of them says nothing more than a few years.
  if (const std::optional<int> months = rangeLength(options); months && *months > 48) return 0;

  static const std::vector<std::string> parentBefore = namesIn(tree().parent);
  static const std::vector<std::string> cwdBefore = namesIn(tree().cwd);
  const int status = runInDirectory(tree().cwd, argc, argv.data(), kTypedInput);
  const std::string output = CapturedOutput::text();

  FUZZ_REQUIRE(status == 0 || status == 1 || status == 2);
  if (!parsed) {
    FUZZ_REQUIRE(status == 2);
    FUZZ_REQUIRE(output.empty());
  } else if (options.help || options.version) {
    FUZZ_REQUIRE(status == 0);
    FUZZ_REQUIRE(!output.empty());
  } else if (options.listHosts) {
    requireHostList(options, status, output);
  } else if (options.format != "text") {
    requireDocument(options, status, output);
  }
  if (parsed && !options.help && !options.version && options.tariffsFile == kMissingOffersName) {
    FUZZ_REQUIRE(status != 0);
  }
  FUZZ_REQUIRE(namesIn(tree().parent) == parentBefore);
  FUZZ_REQUIRE(namesIn(tree().cwd) == cwdBefore);
  return 0;
}

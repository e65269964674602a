#include "run/notes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/diagnostic.h"
#include "report/check_output.h"
#include "run/check.h"
#include "run/files.h"
#include "run/options.h"
#include "run/rotated_logs.h"
#include "run/run.h"
#include "support/temp_tree.h"

namespace telmony {
namespace {

// What is read otherwise, by where the note says it is ("the section [home] in t.cfg", a log's
// path, "header N" for a second section of the host's name): the lines of each.
using LinesByPlace = std::map<std::string, std::size_t>;

// The host's month as the report showed it: its notes.
struct ReportedMonth {
  std::string host;
  ReportMonth month;
  std::vector<std::string> notes;
};

class NotesCollector final : public ReportOutput {
 public:
  void endHost(const HostResult& result) override { months.push_back({result.host, result.month, result.notes}); }
  std::vector<ReportedMonth> months;
};

class FindingsCollector final : public CheckOutput {
 public:
  void finding(const Diagnostic& finding) override { findings.push_back(finding); }
  void end(const CheckResult& result) override {
    for (const Diagnostic& finding : result.findings) findings.push_back(finding);
  }
  DiagnosticList findings;
};

// Standard error goes nowhere while a run of the test prints its messages.
class QuietErrors {
 public:
  QuietErrors() : saved_(::dup(2)) {
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(null);
  }
  ~QuietErrors() {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  int saved_;
};

// Runs the report or the check with the words of a command line (the program's name first).
template <typename Output, typename Run>
void runWords(const std::vector<std::string>& words, Output& output, Run run) {
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  Options options;
  std::string error;
  ASSERT_TRUE(parseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
  const DataFiles files(options);
  DiagnosticSink sink;
  const RunSetting setting{.options = options,
                           .files = files,
                           .sink = sink,
                           .monthText = options.arguments.size() >= 2 ? std::optional(options.arguments[1])
                                                                      : std::nullopt,
                           .promptStream = stderr,
                           .input = stdin};
  const QuietErrors quiet;
  run(setting, output);
}

// The lines read otherwise that the notes of a host's month count, by place.
LinesByPlace countedByNotes(const std::vector<std::string>& notes) {
  static const std::regex kLines(R"(^(\d+) lines? of (.+) (is|are) read otherwise than written: .*)");
  static const std::regex kHeader(R"(^the section at line (\d+) of .* is never read .*)");
  LinesByPlace counted;
  for (const std::string& note : notes) {
    std::smatch match;
    if (std::regex_match(note, match, kLines)) {
      counted[match[2]] += std::stoul(match[1]);
    } else if (std::regex_match(note, match, kHeader)) {
      counted["header " + match[1].str()] += 1;
    }
  }
  return counted;
}

// The lines of the check's findings that are read otherwise, by the place its notes name.
LinesByPlace countedByCheck(const DiagnosticList& findings, const std::string& configPath) {
  std::map<std::string, std::set<std::size_t>> lines;
  for (const Diagnostic& finding : findings) {
    if (!readsOtherwise(finding.kind)) continue;
    if (finding.kind == DiagnosticKind::repeatedHeader) {
      lines["header " + std::to_string(finding.line)].insert(finding.line);
    } else if (finding.file == configPath) {
      lines["the section [" + finding.host + "] in " + configPath].insert(finding.line);
    } else {
      lines[finding.file].insert(finding.line);
    }
  }
  LinesByPlace counted;
  for (const auto& [place, numbers] : lines) counted[place] = numbers.size();
  return counted;
}

std::vector<std::string> wordsOf(const std::string& command) {
  std::istringstream in(command);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A setup: the configuration and the logs, each a list of lines, and the commands run on it.
struct Fixture {
  std::string name;
  std::map<std::string, std::vector<std::string>> files;  // by name in the folder
  std::vector<std::vector<std::string>> commands;          // the words after the program's name
};

std::string logLine(const std::string& date, const std::string& start, const std::string& end,
                    const std::string& duration) {
  return "home  DATE " + date + " START " + start + " END " + end + " DURATION " + duration;
}

const std::vector<std::string> kLog = {
    "# the dial-up log of home",
    logLine("28.03.1998", "10:00:00", "10:05:00", "5 min, 0 sec"),
    logLine("31.03.1998", "23:50:00", "00:10:00", "20 min, 0 sec"),
    "home  02.04.1998 18:59:48 dial-up failed: line busy, next try in 5 min",
    logLine("03.04.1998", "10:00:00", "10:05:00", "5 min, 0 sec"),
    logLine("14.04.1998", "23:50:00", "00:10:00", "20 min, 0 sec"),
    logLine("20.04.1998", "08:00:00", "09:30:15", "90 min, 15 sec"),
    logLine("30.04.1998", "23:00:00", "00:30:00", "90 min, 0 sec"),
    logLine("02.05.1998", "10:00:00", "10:05:00", "5 min, 0 sec"),
    logLine("16.05.1998", "19:00:00", "19:42:10", "42 min, 10 sec"),
    logLine("31.05.1998", "22:00:00", "22:01:00", "1 min, 0 sec"),
    logLine("04.06.1998", "12:00:00", "12:30:00", "30 min, 0 sec"),
};

const std::vector<std::string> kOlderLog = {
    logLine("10.03.1998", "09:00:00", "09:10:00", "10 min, 0 sec"),
    logLine("27.03.1998", "20:00:00", "20:45:00", "45 min, 0 sec"),
    logLine("01.04.1998", "07:00:00", "07:01:30", "1 min, 30 sec"),
};

const std::vector<std::string> kOther = {"[other]", "u 0.19 DM", "t a 60 Any time", "d 01234567 a"};

std::vector<std::string> configOf(std::vector<std::string> home) {
  home.insert(home.begin(), "[home]");
  home.insert(home.end(), kOther.begin(), kOther.end());
  return home;
}

std::vector<Fixture> fixtures() {
  const std::vector<std::vector<std::string>> months = {
      {"home", "4.98"}, {"home", "4.98", "--to=6.98"}, {"home", "5.98", "--billing-day=15"},
      {"home", "4.98", "--rate-as=other"}, {"*", "5.98", "--to=6.98", "--billing-day=10"}};
  std::vector<std::vector<std::string>> rotated = months;
  for (std::vector<std::string>& command : rotated) command.push_back("--rotated");
  return {
      {"money lines, holidays and special dates, comments",
       {{"t.cfg", configOf({"u 0.12 DM", "t a 90 Day", "t b 240 Night", "d 12345 b 8 a 18 b", "d 067 b", "h 1.1",
                            "h -2.e", "h 1.e Easter Monday", "h 25.12", "s e 24.12", "d e a 14 b",
                            "$ connection 0.06", "$ included 20", "; a remark"})},
        {"home.log", kLog}},
       months},
      {"versions",
       {{"t.cfg", configOf({"u 0.12 DM", "t a 60 Day", "t b 240 Night", "d 01234567 a 18.00 b", "$ period 2.00",
                            "$ from 15.04.1998 ; the new prices", "u 0.09 DM", "t a 90 Day", "$ from 01.06.1998",
                            "$ included 10"})},
        {"home.log", kLog}},
       months},
      {"rotations",
       {{"t.cfg", configOf({"u 0.12 DM", "t a 90 Day", "d 01234567 a", "h 1.e"})},
        {"home.log", kLog},
        {"home.log.1", kOlderLog}},
       rotated},
  };
}

// The edits of the issue's measurements that the report once missed, each a line put in place of
// another: a unit price whose point moves, a START carried by whole days, a DATE carried in from
// the month before, a line repeated far later.
struct Edit {
  std::string file;
  std::size_t line = 0;  // from 0; past the end: added at the end
  std::string text;
  bool remove = false;
};

std::vector<Edit> knownEdits() {
  return {
      {"t.cfg", 1, "u 0 .12 DM"},
      {"t.cfg", 1, "u1 0.12 DM"},
      {"home.log", 5, logLine("14.04.1998", "80:00:00", "10:10:00", "20 min, 0 sec")},
      {"home.log", 8, logLine("31.04.1998", "10:00:00", "10:05:00", "5 min, 0 sec")},
      {"home.log", 99, logLine("03.04.1998", "10:00:00", "10:05:00", "5 min, 0 sec")},
  };
}

// A random slip of one line of one file: a character dropped, doubled or replaced, the line
// indented, removed, or written again at the end.
Edit randomEdit(const Fixture& setup, std::mt19937& random) {
  std::vector<std::string> names;
  for (const auto& entry : setup.files) names.push_back(entry.first);
  const std::string& name = names[random() % names.size()];
  const std::vector<std::string>& lines = setup.files.at(name);
  const std::size_t line = random() % lines.size();
  std::string text = lines[line];
  static const std::string kCharacters = "0123456789.:,; -$#\taeDSTdhstu";
  const std::size_t at = random() % (text.size() + 1);
  switch (random() % 6) {
    case 0:
      if (at < text.size()) text.erase(at, 1);
      break;
    case 1:
      if (at < text.size()) text.insert(at, 1, text[at]);
      break;
    case 2:
      text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), kCharacters[random() % kCharacters.size()]);
      break;
    case 3:
      if (at < text.size()) text[at] = kCharacters[random() % kCharacters.size()];
      break;
    case 4:
      return {name, line, " " + text};
    default:
      return random() % 2 == 0 ? Edit{name, line, text, true} : Edit{name, 999, text};
  }
  return {name, line, text};
}

class NotesCountTheCheck : public TempTreeTest {
 protected:
  std::size_t compared = 0;   // the hosts' months compared
  std::size_t withNotes = 0;  // of them, those with a note of lines read otherwise

  void write(const Fixture& setup, const Edit& edit) {
    for (const auto& [name, original] : setup.files) {
      std::vector<std::string> lines = original;
      if (name == edit.file) {
        if (edit.line >= lines.size()) {
          lines.push_back(edit.text);
        } else if (edit.remove) {
          lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(edit.line));
        } else {
          lines[edit.line] = edit.text;
        }
      }
      std::string bytes;
      for (const std::string& line : lines) bytes += line + "\n";
      writeFile(name, bytes);
    }
  }

  // Every host's month that the report shows, against the check that its notes name.
  void expectNotesCountTheCheck(const std::vector<std::string>& command, const std::string& what) {
    std::vector<std::string> words = {"telmony", "--config=t.cfg", "--log-dir=."};
    words.insert(words.end(), command.begin(), command.end());
    NotesCollector report;
    runWords(words, report, &runReport);
    Options options;
    std::string error;
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    ASSERT_TRUE(parseOptions(static_cast<int>(argv.size()), argv.data(), options, error));
    for (const ReportedMonth& month : report.months) {
      // The command of the notes of the host and of the sections of --rate-as.
      const std::string check = checkCommand(options, month.host, month.month, !options.rateAs.empty());
      FindingsCollector findings;
      runWords(wordsOf(check), findings, &runCheck);
      const LinesByPlace noted = countedByNotes(month.notes);
      EXPECT_EQ(noted, countedByCheck(findings.findings, "t.cfg")) << what << "\n  " << check;
      ++compared;
      if (!noted.empty()) ++withNotes;
    }
  }
};

// The notes of the plain report count exactly the findings read otherwise that --check lists, over
// random one-line edits of several setups and commands (a month, a range, --rotated,
// --billing-day, --rate-as), and the edits that the report once missed.
TEST_F(NotesCountTheCheck, OverOneLineEditsOfSeveralSetups) {
  std::mt19937 random(43);
  std::size_t noted = 0;
  for (const Fixture& setup : fixtures()) {
    std::vector<Edit> edits = knownEdits();
    for (int i = 0; i < 120; ++i) edits.push_back(randomEdit(setup, random));
    for (const Edit& edit : edits) {
      write(setup, edit);
      const std::string what = setup.name + ": " + edit.file + " line " + std::to_string(edit.line) +
                               (edit.remove ? " removed" : " '" + edit.text + "'");
      for (const std::vector<std::string>& command : setup.commands) {
        expectNotesCountTheCheck(command, what);
        if (HasFailure()) return;
      }
      ++noted;
    }
  }
  EXPECT_GT(noted, 300u);
  // Most edits leave a month to compare, and many a note.
  EXPECT_GT(compared, 1500u);
  EXPECT_GT(withNotes, 300u);
}

}  // namespace
}  // namespace telmony

#include "check/finding_counts.h"

#include <gtest/gtest.h>

namespace telmony {
namespace {

Diagnostic finding(DiagnosticKind kind, const char* file, std::size_t line, const char* host = "home") {
  return findingOf(kind, file, line, host, "message");
}

// A line with two findings is one line of the note, each finding counts under its kind, and a
// finding that is read as written counts nowhere.
TEST(FindingCounts, CountLinesOnceAndFindingsPerKind) {
  const DiagnosticList findings = {
      finding(DiagnosticKind::indentedLine, "t.cfg", 3),
      finding(DiagnosticKind::unitLineReplaced, "t.cfg", 5),
      finding(DiagnosticKind::unitDecimalComma, "t.cfg", 5),
      finding(DiagnosticKind::indentedRemark, "t.cfg", 6),  // a comment as meant
      finding(DiagnosticKind::indentedLine, "t.cfg", 7),
  };
  const FindingCounts counts = countsOf(findings, "home", "t.cfg");
  EXPECT_EQ(counts.lines, 3u);
  EXPECT_EQ(counts.findingsOf(DiagnosticKind::indentedLine), 2u);
  EXPECT_EQ(counts.findingsOf(DiagnosticKind::unitLineReplaced), 1u);
  EXPECT_EQ(counts.findingsOf(DiagnosticKind::unitDecimalComma), 1u);
  EXPECT_EQ(counts.findingsOf(DiagnosticKind::indentedRemark), 0u);
  ASSERT_EQ(counts.kinds.size(), 3u);
  EXPECT_EQ(counts.kinds.front().kind, DiagnosticKind::indentedLine) << "in the order first counted";
  EXPECT_FALSE(counts.clockChangeDate);
}

// The findings of a log's files come file by file; each host and file has its counts, in the order
// first met, with the date of its first connection off by a clock change.
TEST(FindingCounts, ATallyKeepsEachHostAndFileApart) {
  FindingTally tally;
  tally.of("home", "home.log.1");
  Diagnostic overClockChange = finding(DiagnosticKind::lengthOverClockChange, "home.log.1", 4);
  overClockChange.date = 10525;
  Diagnostic later = overClockChange;
  later.line = 9;
  later.date = 10600;
  tally.count(overClockChange);
  tally.count(later);
  tally.count(finding(DiagnosticKind::repeatedConnection, "home.log", 4));
  tally.count(finding(DiagnosticKind::overlappingConnection, "home.log", 5));  // read as written
  tally.count(finding(DiagnosticKind::repeatedConnection, "home.log", 4, "work"));
  ASSERT_EQ(tally.files.size(), 3u);
  EXPECT_EQ(tally.files[0].file, "home.log.1");
  EXPECT_EQ(tally.files[0].lines, 2u);
  EXPECT_EQ(tally.files[0].clockChangeDate, 10525) << "the first";
  EXPECT_EQ(tally.files[1].file, "home.log");
  EXPECT_EQ(tally.files[1].host, "home");
  EXPECT_EQ(tally.files[1].lines, 1u);
  EXPECT_EQ(tally.files[2].host, "work");
  EXPECT_EQ(tally.files[2].findingsOf(DiagnosticKind::repeatedConnection), 1u);
}

}  // namespace
}  // namespace telmony

/*
 * Pins down the wording of diagnostics character by character, and with it their severity, the
 * grouping of kinds, the names for documents and comparison by value. The wording tests build a
 * value with diagnosticOf() and compare the text made from it with the full expected string, so a
 * change as small as a lost empty line fails here. printableText() is tested by itself first and
 * then through classicText(), which applies it to some fields and leaves others as they were read.
 */
#include "base/diagnostic.h"

#include <gtest/gtest.h>

#include "base/text.h"

#include <set>
#include <string>
#include <vector>

namespace telmony {
namespace {

// Takes both texts from the same diagnostic, so the framed message and the bare one are checked
// against each other's wording. No case sets a reason, hence the full stop after "cannot be read"
// for logNotReadable; a later test covers messages with a reason.
TEST(Diagnostic, ClassicTextAndProblemTextComeFromKindAndSubject) {
  struct Case {
    Diagnostic diagnostic;
    std::string classic;
    std::string problem;
    // What diagnosticOf() is expected to derive from the kind; the cases do not pass it in.
    Severity severity;
  };
  const std::vector<Case> cases = {
      {diagnosticOf(DiagnosticKind::unitLine, "u 0.12"), "\nWarning: invalid tariff unit line:\nu 0.12\n",
       "invalid tariff unit line", Severity::warning},
      {diagnosticOf(DiagnosticKind::levelLine, "t a 60"), "\nWarning: invalid tariff level line:\nt a 60\n",
       "invalid tariff level line", Severity::warning},
      {diagnosticOf(DiagnosticKind::hoursLine, "d 1 a 25 b"), "\nWarning: invalid tariff hours line:\nd 1 a 25 b\n",
       "invalid tariff hours line", Severity::warning},
      {diagnosticOf(DiagnosticKind::holidayLine, "h 1.13"), "\nWarning: invalid holiday line:\nh 1.13\n",
       "invalid holiday line", Severity::warning},
      {diagnosticOf(DiagnosticKind::specialDateLine, "s a 1"), "\nWarning: invalid special date line:\ns a 1\n",
       "invalid special date line", Severity::warning},
      {diagnosticOf(DiagnosticKind::missingUnit, ""), "\nError: Wrong or missing unit in cfgfile.\n",
       "Wrong or missing unit in cfgfile.", Severity::error},
      {diagnosticOf(DiagnosticKind::incompletePlan, "c"), "\nError: Wrong or incomplete data in configuration file.\n",
       "Wrong or incomplete data in configuration file.", Severity::error},
      // A host skipped for want of its log or section: what was looked for, then the skip.
      {diagnosticOf(DiagnosticKind::logNotFound, "acme", "acme.log"),
       "\nError: Host logfile <..\\acme.log> or <acme.log> not found.\n\nError: log file acme.LOG not found\n",
       "log file acme.LOG not found", Severity::error},
      {diagnosticOf(DiagnosticKind::logNotReadable, "acme", "logs/acme.log"),
       "\nError: Host logfile <logs/acme.log> cannot be read.\n\nError: log file acme.LOG not found\n",
       "log file acme.LOG not found", Severity::error},
      {diagnosticOf(DiagnosticKind::hostNotDefined, "acme", "Telmony.CFG"),
       "\nError: No section [acme] found in configuration file (Telmony.CFG).\n\nError: host definition for acme "
       "not found\n",
       "host definition for acme not found", Severity::error},
      // The lookup's and the month reader's messages, in the report's wording for every mode.
      {diagnosticOf(DiagnosticKind::configNotFound, "", "telmony.cfg"),
       "\nError: Configuration file <..\\telmony.cfg> or <telmony.cfg> not found.\n",
       "Configuration file <..\\telmony.cfg> or <telmony.cfg> not found.", Severity::error},
      {diagnosticOf(DiagnosticKind::noMatchingHost, "x*", "Telmony.CFG"),
       "\nError: No defined host in Telmony.CFG corresponds to \"x*\"\n",
       "No defined host in Telmony.CFG corresponds to \"x*\"", Severity::error},
      {diagnosticOf(DiagnosticKind::invalidMonthInput, "13"), "\nError: Invalid input: <13>\n", "Invalid input: <13>",
       Severity::error},
      {diagnosticOf(DiagnosticKind::noMonthEntered, ""), "\nError: No month entered.\n", "No month entered.",
       Severity::error},
      {diagnosticOf(DiagnosticKind::sectionNotFound, "night", "Telmony.CFG"),
       "\nError: No section [night] found in configuration file (Telmony.CFG).\n",
       "No section [night] found in configuration file (Telmony.CFG).", Severity::error},
      // The file of --output named as the program's own message, with the name the run reads it by.
      {diagnosticOf(DiagnosticKind::outputIsInput, "../telmony.cfg", "x/../telmony.cfg"),
       "telmony: x/../telmony.cfg: is a file the run reads (../telmony.cfg); it is left as it was\n",
       "x/../telmony.cfg: is a file the run reads (../telmony.cfg); it is left as it was",
       Severity::error},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classicText(c.diagnostic), c.classic);
    EXPECT_EQ(problemText(c.diagnostic), c.problem);
    // The classic text names the failing case, since a severity by itself is shared by many of
    // them.
    EXPECT_EQ(c.diagnostic.severity, c.severity) << c.classic;
  }
}

// A finding of the check says what the kind and the message say; whether it is read otherwise than
// written follows from its kind alone.
TEST(Diagnostic, AFindingIsItsMessageAndItsKindTellsWhetherItIsReadOtherwise) {
  // Of these arguments only the last, the message, shows up in problemText(); the others are
  // checked as fields below.
  const Diagnostic finding = findingOf(DiagnosticKind::indentedLine, "t.cfg", 4, "acme", "indented line");
  EXPECT_EQ(finding.severity, Severity::finding);
  EXPECT_EQ(problemText(finding), "indented line");
  EXPECT_EQ(finding.file, "t.cfg");
  EXPECT_EQ(finding.line, 4u);
  EXPECT_EQ(finding.host, "acme");
  EXPECT_TRUE(isFinding(finding.kind));
  // holidayLine is declared before sectionLineLeftOut, outside the range that isFinding() compares
  // with.
  EXPECT_FALSE(isFinding(DiagnosticKind::holidayLine));
  EXPECT_TRUE(readsOtherwise(DiagnosticKind::indentedLine));
  EXPECT_FALSE(readsOtherwise(DiagnosticKind::indentedRemark)) << "a remark indented is a comment as meant";
  // This and the next kind both concern clock changes but fall on different sides, which guards
  // the list written out in readsOtherwise() against taking in one for the other.
  EXPECT_TRUE(readsOtherwise(DiagnosticKind::lengthOverClockChange));
  EXPECT_FALSE(readsOtherwise(DiagnosticKind::readOverClockChange)) << "read as --time-zone asks";
  EXPECT_FALSE(readsOtherwise(DiagnosticKind::holidayLine)) << "a rejected line has its warning";
}

TEST(Diagnostic, EveryKindHasANameForDocumentsAndRepeatsCompareByValue) {
  EXPECT_STREQ(kindName(DiagnosticKind::logNotFound), "log_not_found");
  EXPECT_STREQ(kindName(DiagnosticKind::noMonthEntered), "no_month_entered");
  // Every kind, from the first to the last of the enumeration, has a name of its own.
  std::set<std::string> names;
  // Walks the enumeration by number, which works because its values run from 0 without gaps. The
  // bound is the last kind, so a kind declared behind noMonthEntered would not be visited unless
  // the bound moves with it.
  for (int kind = 0; kind <= static_cast<int>(DiagnosticKind::noMonthEntered); ++kind) {
    const std::string name = kindName(static_cast<DiagnosticKind>(kind));
    // Fails for a kind that was declared but has no row in the table of names.
    EXPECT_NE(name, "unknown") << "kind " << kind;
    // insert() reports false in `second` for a name already in the set, which catches a row copied
    // without changing its text. The set holds std::string, so the letters are compared and not
    // the pointers.
    EXPECT_TRUE(names.insert(name).second) << name << " names two kinds";
  }
  Diagnostic first = diagnosticOf(DiagnosticKind::holidayLine, "h 1.13", "telmony.cfg");
  first.line = 4;
  Diagnostic same = first;
  // The comparison covers every field, so the copy is equal until a single one, the line number
  // below, is changed.
  EXPECT_EQ(first, same);
  same.line = 5;
  EXPECT_NE(first, same) << "the same text on another line is no repeat";
}

}  // namespace
}  // namespace telmony

namespace telmony {
namespace {

TEST(PrintableText, ShowsControlCharactersButTabAndLineFeedAsHex) {
  // The doubled backslash in `shown` is one written backslash: the single byte 0x1b in `text` has
  // to come out as the four characters \x1b. The last case also holds 0xff, which is no valid
  // UTF-8 and still stays as it is.
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"home", "home"},
      {"my host\twith tab\n", "my host\twith tab\n"},
      {"esc\x1b[1mbold", "esc\\x1b[1mbold"},
      {"cr\rname", "cr\\x0dname"},
      {"del\x7f", "del\\x7f"},
      {std::string("\x01\x1f", 2), "\\x01\\x1f"},
      // Backslashes and bytes of UTF-8 stay as they are.
      {"a\\b caf\xc3\xa9 \xff", "a\\b caf\xc3\xa9 \xff"},
  };
  for (const auto& c : cases) EXPECT_EQ(printableText(c.text), c.shown) << c.text;
}

TEST(Diagnostic, ClassicTextShowsControlCharactersOfNamesNotOfLinesOrMonths) {
  // The escape byte is in both the host and the file, so the expected text shows it converted
  // three times: twice in the lookup's message, from the file, and once in the message behind it,
  // from the subject.
  Diagnostic missing = diagnosticOf(DiagnosticKind::logNotFound, "esc\x1b]0;x", "esc\x1b]0;x.log");
  EXPECT_EQ(classicText(missing),
            "\nError: Host logfile <..\\esc\\x1b]0;x.log> or <esc\\x1b]0;x.log> not found.\n"
            "\nError: log file esc\\x1b]0;x.LOG not found\n");
  // In the expected text "\\x0db" is the converted carriage return \x0d followed by the letter b
  // of the name.
  EXPECT_EQ(classicText(diagnosticOf(DiagnosticKind::hostNotDefined, "a\rb", "telmony.cfg")),
            "\nError: No section [a\\x0db] found in configuration file (telmony.cfg).\n"
            "\nError: host definition for a\\x0db not found\n");
  // A note is converted as a whole by classicText() and does not pass through
  // withPrintableNames().
  EXPECT_EQ(classicText(diagnosticOf(DiagnosticKind::readOtherwise, "../a\x1b.log is passed over")),
            "\nNote: ../a\\x1b.log is passed over\n");
  // The line of a warning and a typed month are shown as they were read.
  EXPECT_EQ(classicText(diagnosticOf(DiagnosticKind::unitLine, "u 0.12\r")), "\nWarning: invalid tariff unit line:\nu 0.12\r\n");
  // The carriage return stays in front of the ">", because the subject of a month kind is not
  // among those converted.
  EXPECT_EQ(classicText(diagnosticOf(DiagnosticKind::invalidMonthInput, "13\r")), "\nError: Invalid input: <13\r>\n");
}

TEST(Diagnostic, AReasonFollowsWhatCannotBeRead) {
  // diagnosticOf() takes no reason, so the helper sets it afterwards, as other code that knows one
  // has to do.
  const auto withReason = [](DiagnosticKind kind, std::string subject, std::string file, std::string reason) {
    Diagnostic diagnostic = diagnosticOf(kind, std::move(subject), std::move(file));
    diagnostic.reason = std::move(reason);
    return classicText(diagnostic);
  };
  EXPECT_EQ(withReason(DiagnosticKind::configNotReadable, "", "cfgdir", "Is a directory"),
            "\nError: Configuration file <cfgdir> cannot be read: Is a directory\n");
  // The same kind with an empty reason ends in a full stop, where the case above ends in its
  // reason without one.
  EXPECT_EQ(withReason(DiagnosticKind::configNotReadable, "", "cfg", ""),
            "\nError: Configuration file <cfg> cannot be read.\n");
  EXPECT_EQ(withReason(DiagnosticKind::tariffsNotReadable, "", "offers", "Permission denied"),
            "\nError: Tariffs file <offers> cannot be read: Permission denied\n");
  EXPECT_EQ(withReason(DiagnosticKind::logDirectoryNotReadable, "", "logs", "Not a directory"),
            "\nError: Log directory <logs> cannot be read: Not a directory\n");
  // The reason appears in the first message only; the second keeps the plain wording of a log not
  // found.
  EXPECT_EQ(withReason(DiagnosticKind::logNotReadable, "home", "logs/home.log", "Is a FIFO"),
            "\nError: Host logfile <logs/home.log> cannot be read: Is a FIFO\n\nError: log file home.LOG not found\n");
  // A log that is not looked for at all is named once, with its reason.
  EXPECT_EQ(withReason(DiagnosticKind::logNotFound, "../x", "../x.log", "no log"),
            "\nError: log file ../x.LOG not found: no log\n");
}

}  // namespace
}  // namespace telmony

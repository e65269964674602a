/*
 * Prints the two texts that explain the command line: a short usage text on the error stream and
 * the full help on standard output. The help is three fixed pieces with two generated items
 * between them, one for each table of formats, so a format added to a table appears in the help
 * with no text edited here. The two functions that make these items turn a table into one sentence
 * and hand it to a shared layout function, which pads and wraps it to the columns that the fixed
 * pieces keep by hand.
 */
#include "run/usage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/version.h"
#include "io/console.h"

namespace telmony {

void printUsage() {
  // The loop below adds nothing between the texts, so each carries its own line breaks; a second
  // one makes the blank line after a heading or a paragraph.
  static const char* const texts[] = {
      "Usage:\n\n",
      "  telmony <host> {month{.year}}\n\n",
      "Examples:\n\n",
      "  telmony default\n",
      "  - asks user for month (and year)\n\n",
      "  telmony default 4\n",
      "  - calculates telephone cost for April of current year\n\n",
      "  telmony default 4.98\n",
      "  telmony default 4.1998\n",
      "  - calculates telephone cost for April 1998\n",
      "  telmony def*\n",
      "  - asks for month\n",
      "  - calculates for all defined hostnames starting with 'def'\n",
  };
  // The text is an argument and not the format itself, so that a percent sign in it would print as
  // it stands.
  for (const char* text : texts) printError("%s", text);
}

namespace {

// The help in the pieces between the lines of the formats, which their tables give: the help grows
// with every option, and a text is no function. Up to --format:
constexpr const char* kHelpBeforeFormat =
      "Usage: telmony [OPTION]... HOST [MONTH[.YEAR]]\n"
      "Print what the dial-up connections of a month cost, per host and tariff level.\n"
      "\n"
      "HOST is a section name of the configuration file, or a pattern with '*' and '?'\n"
      "(quote it) that selects every section whose name begins as it describes.\n"
      "MONTH is 1 to 12; YEAR is 1991 to 2089, or short: 1 to 89 for 2001 to 2089 and\n"
      "90 to 189 for 1990 to 2089 (98 is 1998, 2.90 is February 1990, 2.1990 is\n"
      "refused). Without MONTH, telmony asks for one on standard input.\n"
      "\n"
      "Options:\n"
      "      --connections      after each host's table, list its connections of the\n"
      "                         month: line, date, start, end, time, units, cost and\n"
      "                         tariff level, or a row per level and money term\n"
      "      --daily            after each host's table, one line per day of the month\n"
      "                         with time, connections, units, cost and a bar chart\n";

// From the options after --format.
constexpr const char* kHelpAfterFormat =
      "      --rate-as=SECTION  also price each host's log with the tariff of SECTION\n"
      "                         and compare; may be given several times\n"
      "      --together         with --rate-as: also price the connections of all\n"
      "                         hosts as one line under each SECTION (one period fee,\n"
      "                         one set of included units) beside the sum of the\n"
      "                         hosts' own costs\n"
      "      --tariffs=FILE     read the sections of --rate-as from FILE, a file of\n"
      "                         the configuration's format, instead\n"
      "      --billing-day=N    report billing periods from day N (1 to 28) of MONTH\n"
      "                         to day N-1 of the next month instead of months\n"
      "      --to=MONTH.YEAR    report every month from MONTH[.YEAR] to this one, then\n"
      "                         a summary per host and the totals over the range\n"
      "      --currency=EUR     show the amounts of the currencies the euro replaced\n"
      "                         (DEM or DM, FRF or FF, ATS, ...) in euro at their fixed\n"
      "                         rates, so that hosts and months share one EUR total\n"
      "      --bill=FILE        compare each host's month with the provider's itemised\n"
      "                         bill FILE (CSV: date, start, length, units or amount):\n"
      "                         each call agrees, differs or is not logged, each\n"
      "                         connection not billed, with the likely causes\n"
      "      --bill-tolerance=SECONDS\n"
      "                         how far a call's start and length may lie from the\n"
      "                         connection's (default 120)\n"
      "      --check            check the matching sections and their logs instead of\n"
      "                         reporting: findings as FILE:LINE: host: message, the\n"
      "                         plans as read and the files used\n"
      "      --config=FILE      read the configuration from FILE, with no lookup\n"
      "      --log-dir=DIR      read the host logs from DIR, with no lookup\n"
      "      --rotated          also read each log's rotations beside it, numbered\n"
      "                         (<host>.log.1, .2.gz, ...) and dated (<host>.log-DATE,\n"
      "                         .gz too), the older first\n"
      "      --list-hosts       print the section names that HOST matches (all without\n"
      "                         HOST), one per line, instead of reporting\n"
      "      --exact            HOST is one whole section name, taken literally ('*' and\n"
      "                         '?' are plain characters), instead of a pattern\n"
      "      --time-zone=ZONE   read the logs on the clock of ZONE (a name of the system's\n"
      "                         time zone database, such as Europe/Berlin) instead of\n"
      "                         this system's zone: a connection that runs over a clock\n"
      "                         change is charged for the time its DURATION says; UTC\n"
      "                         reads every line as written\n"
      "      --strict           end with status 1 where the report prints a note (lines\n"
      "                         read otherwise than written, a budget passed, ...) or\n"
      "                         a warning (a line left out)\n";

// From the options after --log-format.
constexpr const char* kHelpAfterLogFormat =
      "      --record=SECONDS   instead of reporting, append a connection of SECONDS\n"
      "                         that ended now to HOST's log (the one a report reads,\n"
      "                         made in ./ where there is none); prints nothing\n"
      "      --end=DATE         with --record: the connection ended at DATE, a local\n"
      "                         date and time YYYY-MM-DDTHH:MM:SS, instead of now\n"
      "  -o, --output=FILE      write the report, document or check to FILE instead of\n"
      "                         standard output ('-' is standard output); a file is\n"
      "                         replaced only whole, and never one the run reads\n"
      "  -h, --help             show this help and exit\n"
      "      --version          show the version and exit\n"
      "Only words that begin with '--', and -h and -o, are options; '--' ends them.\n"
      "\n"
      "Files:\n"
      "  telmony.cfg is read from the parent directory if it is there, else from the\n"
      "  current directory; the log of a host, <host>.log in lower case, likewise.\n"
      "\n"
      "Exit status:\n"
      "  0  every matching host was reported (with --check: nothing was found)\n"
      "  1  a file or section was missing, a tariff was refused or a host skipped,\n"
      "     a file could not be read or the output not written (with --check:\n"
      "     something was found; with --strict: the report printed a note or a\n"
      "     warning, or a call of --bill does not agree)\n"
      "  2  a missing host argument, an invalid month or an invalid option\n"
      "\n"
      "Examples:\n"
      "  telmony default 4.98                  April 1998 for the host 'default'\n"
      "  telmony '*' 4.98 --connections        every host, with its connections\n"
      "  telmony '*' 4.98 --format=json        the same figures as one JSON document\n"
      "  telmony '*' 4.98 --format=html        a web page of the same, with charts\n"
      "  telmony home 1.98 --to=12.98          the whole year 1998, and its summary\n"
      "  telmony '*' 12.01 --to=1.02 --currency=EUR\n"
      "                                        over the changeover, every amount in euro\n"
      "  telmony home 4.98 --rate-as=other     April 1998 under home's and other's tariff\n"
      "  telmony '*' 4.98 --tariffs=offers.cfg --rate-as=cheap\n"
      "                                        every host also under cheap of offers.cfg\n"
      "  telmony '*' 4.98 --tariffs=offers.cfg --rate-as=flat --together\n"
      "                                        all hosts as one line under flat\n"
      "  telmony home 4.98 --billing-day=15    the period 15.04.1998 to 14.05.1998\n"
      "  telmony --check '*' 4.98              what the reading of April 1998 passes over\n"
      "  telmony home 4.98 --rotated           April 1998 from home.log and its rotations\n"
      "  telmony '*' 4.98 --format=json -o april.json\n"
      "                                        the JSON document, written to april.json\n"
      "\n"
      "See telmony(1).\n";

}  // namespace

// Builds all lines in one string and measures the current one as text.size() - lineStart, so
// lineStart has to move with every line break added. Each word goes on the current line if it fits
// there with the blank before it, else on a new one. Widths are counted in bytes: a character of
// several bytes would use up more room than it shows.
std::string optionHelp(std::string_view option, std::string_view description) {
  // The characters before the description, which therefore starts in column 26; the fixed pieces
  // of the help are indented by the same 25 blanks.
  constexpr std::size_t kColumn = 25;
  constexpr std::size_t kWidth = 80;
  std::string text(option);
  // At least two blanks part the option from its description. An option of 23 characters, such as
  // "      --rate-as=SECTION", just fits (23 + 2 = 25); one of 24 gets a line break. The break
  // also keeps the subtraction below from going under zero, which in an unsigned type would ask
  // for an enormous number of blanks.
  if (text.size() + 2 > kColumn) text += '\n';
  // npos is the largest value of its unsigned type, so adding 1 wraps it round to the start of the
  // only line.
  std::size_t lineStart = text.rfind('\n') + 1;  // 0 where there is none
  // The 4 characters of "  -x" get 21 blanks; after a line break the new line is still empty and
  // gets all 25.
  text.append(kColumn - (text.size() - lineStart), ' ');
  // Tells a line that holds only its indentation from one with text: the first word of a line
  // takes no blank before it and is not moved on.
  bool lineHasWord = false;
  std::size_t position = 0;
  while (position < description.size()) {
    // For the last word find returns npos, which min turns into the end of the description;
    // position then lands past that end and stops the loop.
    const std::size_t blank = std::min(description.find(' ', position), description.size());
    const std::string_view word = description.substr(position, blank - position);
    // Steps over one blank only: the second of two blanks in a row yields an empty word, so both
    // are kept within a line.
    position = blank + 1;
    // The 1 is the blank before the word. A line may be exactly 80 wide: after 25 blanks and a
    // word of 55, a further "y" would make 80 + 1 + 1 = 82 and wraps. Without lineHasWord, a word
    // wider than 55 would leave a line of nothing but indentation above it.
    if (lineHasWord && text.size() - lineStart + 1 + word.size() > kWidth) {
      text += '\n';
      // Taken after the break and before the padding, so that the 25 blanks count toward the width
      // of the new line.
      lineStart = text.size();
      text.append(kColumn, ' ');
      lineHasWord = false;
    }
    if (lineHasWord) text += ' ';
    text += word;
    lineHasWord = true;
  }
  text += '\n';
  return text;
}

// Makes one sentence of the table, in the table's order, such as "text (the default) or csv; all
// but text print the document alone on standard output", and leaves the line breaks to optionHelp.
std::string outputFormatsHelp(std::span<const OutputFormatEntry> formats) {
  std::vector<std::string> items;
  std::vector<std::string> notDocuments;
  for (const OutputFormatEntry& format : formats) {
    // The list is empty only while the first entry is handled, which marks the default. The gloss
    // follows the name directly, so it has to bring its own leading blank.
    items.push_back(concat({format.name, format.gloss, items.empty() ? " (the default)" : ""}));
    if (!format.document) notDocuments.emplace_back(format.name);
  }
  std::string description = listText(items, " or ");
  // Where every format is a document the clause is left out, as "all but" would have nothing to
  // name.
  if (!notDocuments.empty()) {
    description += concat({"; all but ", listText(notDocuments, " and "), " print the document alone on standard output"});
  }
  return optionHelp("      --format=FORMAT", description);
}

// Each entry becomes a phrase that continues "read the logs". The gloss brings its own blank or
// colon, which allows both "as classic lines" and "as syslog: ...".
std::string logFormatsHelp(std::span<const LogFormatEntry> formats) {
  std::vector<std::string> items;
  for (const LogFormatEntry& format : formats) {
    // The argument is evaluated before push_back adds it, so the list is empty here for the first
    // entry alone.
    items.push_back(items.empty() ? concat({"as ", format.name, format.gloss, " (the default)"})
                                  : concat({"as ", format.name, format.gloss}));
  }
  // With its indentation this option is 25 characters wide, so optionHelp starts the description
  // on the next line.
  return optionHelp("      --log-format=FORMAT", "read the logs " + listText(items, " or "));
}

void printHelp() {
  // The order of the pieces puts --format behind --daily and --log-format behind --strict. The
  // joined string is a temporary that lives until the end of the statement, so the pointer from
  // c_str() holds for this call but could not be kept for a later one.
  printOut("%s", concat({kHelpBeforeFormat, outputFormatsHelp(outputFormats()), kHelpAfterFormat,
                         logFormatsHelp(logFormats()), kHelpAfterLogFormat})
                     .c_str());
}

}  // namespace telmony

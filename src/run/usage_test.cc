/*
 * Checks the generated items of the help, and that the manual and the README name the same formats
 * as the tables. The layout tests compare whole strings made from small inputs, so a change of a
 * column, a blank or a wording shows. The tests of the names use the real tables and read both
 * documents below TELMONY_SOURCE_DIR, so a format added to a table fails here until both name it.
 */
#include "run/usage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"

namespace telmony {
namespace {

TEST(OptionHelp, PutsTheDescriptionInItsColumnAndWrapsItWithinEightyColumns) {
  const std::string full(55, 'x');  // from column 26 to column 80
  // The cases lie on both sides of each edge: an option of 23 characters shares its line and one
  // of 24 does not; a word that ends in column 80 stays, and what follows it wraps.
  const struct {
    std::string option;
    std::string description;
    std::string lines;
  } cases[] = {
      {"  -h, --help", "show this help and exit", "  -h, --help             show this help and exit\n"},
      {"      --rate-as=SECTION", "also price", "      --rate-as=SECTION  also price\n"},
      // An option that leaves fewer than two blanks before the column stands alone.
      {"      --log-format=FORMT", "read", "      --log-format=FORMT\n                         read\n"},
      {"      --log-format=FORMAT", "read", "      --log-format=FORMAT\n                         read\n"},
      {"  -x", full, "  -x" + std::string(21, ' ') + full + "\n"},
      {"  -x", full + " y", "  -x" + std::string(21, ' ') + full + "\n" + std::string(25, ' ') + "y\n"},
      {"  -x", "a " + full, "  -x" + std::string(21, ' ') + "a\n" + std::string(25, ' ') + full + "\n"},
      // A word wider than the line has a line of its own, and no line is empty.
      {"  -x", "a " + full + "yy b", "  -x                     a\n" + std::string(25, ' ') + full + "yy\n" +
                                          std::string(25, ' ') + "b\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(optionHelp(c.option, c.description), c.lines) << c.description;
}

// The tables are made up here, so the expected texts do not change with the real formats. The null
// members are not read by the help functions, which use the name, the gloss and, for output
// formats, the flag at the end.
TEST(OptionHelp, TheLinesOfTheFormatsNameEachEntryOfTheirTableTheFirstAsTheDefault) {
  const OutputFormatEntry outputs[] = {
      {"text", "text", "", nullptr, nullptr, nullptr, false},
      {"csv", "CSV", "", nullptr, nullptr, nullptr, true},
      {"json", "JSON", "", nullptr, nullptr, nullptr, true},
      {"html", "HTML", " (a web page with charts)", nullptr, nullptr, nullptr, true},
  };
  EXPECT_EQ(outputFormatsHelp(outputs),
            "      --format=FORMAT    text (the default), csv, json or html (a web page with\n"
            "                         charts); all but text print the document alone on\n"
            "                         standard output\n");
  EXPECT_EQ(outputFormatsHelp(std::span(outputs, 2)),
            "      --format=FORMAT    text (the default) or csv; all but text print the\n"
            "                         document alone on standard output\n");
  // With the flag set in every entry, the clause about documents is missing from the expected
  // line.
  const OutputFormatEntry documents[] = {{"a", "A", "", nullptr, nullptr, nullptr, true},
                                         {"b", "B", " (bee)", nullptr, nullptr, nullptr, true}};
  EXPECT_EQ(outputFormatsHelp(documents), "      --format=FORMAT    a (the default) or b (bee)\n");

  const LogFormatEntry logs[] = {
      {"classic", " lines", nullptr, nullptr, nullptr},
      {"syslog", ": pppd's messages as the system log keeps them", nullptr, nullptr, nullptr},
  };
  EXPECT_EQ(logFormatsHelp(logs),
            "      --log-format=FORMAT\n"
            "                         read the logs as classic lines (the default) or as\n"
            "                         syslog: pppd's messages as the system log keeps them\n");
  // An empty gloss leaves a bare "as b", and three entries show the comma before the final "or".
  const LogFormatEntry three[] = {{"a", " lines", nullptr, nullptr, nullptr},
                                  {"b", "", nullptr, nullptr, nullptr},
                                  {"c", ": the c way", nullptr, nullptr, nullptr}};
  EXPECT_EQ(logFormatsHelp(three),
            "      --log-format=FORMAT\n"
            "                         read the logs as a lines (the default), as b or as c:\n"
            "                         the c way\n");
  EXPECT_EQ(logFormatsHelp(std::span(logs, 1)),
            "      --log-format=FORMAT\n"
            "                         read the logs as classic lines (the default)\n");
}

// The lines of a file of the sources.
std::vector<std::string> sourceLines(const std::string& path) {
  std::ifstream file(std::string(TELMONY_SOURCE_DIR) + "/" + path);
  // A failure here does not end the test; the empty list returned then makes the callers report
  // the missing item or row too.
  EXPECT_TRUE(file.is_open()) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The words that the manual sets in bold alone (".B csv", ".BR json ,") in the item of `option`
// (".BI \-\-format= format"), up to its examples or the next item.
std::set<std::string> manualBoldWords(const std::string& option) {
  const std::vector<std::string> lines = sourceLines("docs/telmony.1");
  std::set<std::string> words;
  bool inItem = false;
  for (const std::string& line : lines) {
    // Tested before the heading is looked for and only inside the item, so the macros of earlier
    // items do not end the search.
    if (inItem && (line.starts_with(".TP") || line.starts_with(".RS"))) break;
    if (line == concat({".BI ", option, " format"})) inItem = true;
    // The blank after the macro matters: ".BI" does not match, so the heading itself gives no
    // word.
    if (!inItem || !(line.starts_with(".B ") || line.starts_with(".BR "))) continue;
    std::istringstream fields(line);
    std::string macro;
    std::string word;
    fields >> macro >> word;
    // Only a word made wholly of these characters counts as a name; an option such as "\-\-format"
    // has backslashes and is passed over.
    if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos) {
      words.insert(word);
    }
  }
  // Tells a heading that was not found from an item without bold words, as both give an empty set.
  EXPECT_TRUE(inItem) << option;
  return words;
}

// The names of the README's row of `option`: "| `--format=text\|csv` |" gives text and csv.
std::vector<std::string> readmeNames(const std::string& option) {
  const std::string head = concat({"| `", option, "="});
  for (const std::string& line : sourceLines("README.md")) {
    if (!line.starts_with(head)) continue;
    // Takes what lies between the equals sign and the closing backtick.
    const std::string values = line.substr(head.size(), line.find('`', head.size()) - head.size());
    std::vector<std::string> names;
    // For "text\|csv", 9 characters long, the bar is found at 4, the next name starts at 6 and
    // ends at 9, and start becomes 11, which ends the loop. As start may equal the size, a
    // separator at the very end gives an empty name, which the comparison with the table then
    // shows.
    for (std::size_t start = 0; start <= values.size();) {
      // A bar inside a cell of a Markdown table is escaped, so the separator is two characters, a
      // backslash and a bar.
      const std::size_t bar = std::min(values.find("\\|", start), values.size());
      names.push_back(values.substr(start, bar - start));
      start = bar + 2;
    }
    return names;
  }
  ADD_FAILURE() << "the README has no row of " << option;
  return {};
}

// The entry type is deduced from a span, so the argument must already be one: an array would not
// be converted.
template <typename Entry>
std::vector<std::string> namesOf(std::span<const Entry> table) {
  std::vector<std::string> names;
  for (const Entry& entry : table) names.emplace_back(entry.name);
  return names;
}

// What is written by hand about the formats names those of their tables, no more and no fewer: the
// manual's items of the options, the README's table of options; the help, the messages and the
// completion are made from the tables.
TEST(FormatNames, TheManualAndTheReadmeNameTheFormatsOfTheTables) {
  // The manual writes its hyphens as "\-", so each option is given in that spelling as well.
  const struct {
    std::string option;
    std::string manualOption;
    std::vector<std::string> names;
  } cases[] = {
      {"--format", "\\-\\-format=", namesOf(outputFormats())},
      {"--log-format", "\\-\\-log\\-format=", namesOf(logFormats())},
  };
  for (const auto& c : cases) {
    // Compared as sets, since the manual may name a format more than once and in another order.
    EXPECT_EQ(manualBoldWords(c.manualOption), std::set<std::string>(c.names.begin(), c.names.end())) << c.option;
    // Compared as lists, so the README's row must also keep the order of the table.
    EXPECT_EQ(readmeNames(c.option), c.names) << c.option;
  }
}

TEST(FormatNames, TheHelpAndTheMessagesNameEveryEntryInTheOrderOfItsTable) {
  for (const auto& [names, table] : {std::pair(outputFormatNames(), namesOf(outputFormats())),
                                     std::pair(logFormatNames(), namesOf(logFormats()))}) {
    std::size_t position = 0;
    for (const std::string& name : table) {
      // Each search starts where the last name was found, so a name out of order is not found. The
      // quotes keep a name from matching inside a longer one. After a miss position is npos, and
      // the names behind it fail too.
      position = names.find(concat({"'", name, "'"}), position);
      EXPECT_NE(position, std::string::npos) << name << " in " << names;
    }
  }
  const std::string help = outputFormatsHelp(outputFormats()) + logFormatsHelp(logFormats());
  // The blank before the name is there even when the name opens a wrapped line, because of the
  // indentation. The order is not checked here.
  for (const auto& name : namesOf(outputFormats())) EXPECT_NE(help.find(" " + name), std::string::npos) << name;
  for (const auto& name : namesOf(logFormats())) EXPECT_NE(help.find(" " + name), std::string::npos) << name;
}

}  // namespace
}  // namespace telmony

/*
 * Checks how a configuration is loaded and how a host's section is found in it. Most tests write a
 * text, load it and compare the kept lines with their numbers in the file; the section tests then
 * ask findHostSection for a host. Because that lookup goes through an index keyed by the text up
 * to the first "]", its results are also held against a plain scan of the same lines.
 */
#include "io/config_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "support/temp_tree.h"

namespace telmony {
namespace {

TEST(SectionName, IsTheLoweredTextBetweenBracketAndLastCharacter) {
  struct NameCase {
    std::string header;
    std::string name;
  };
  // The last character goes whatever it is: "[default] x" loses its x and then its "[", which
  // leaves "default] " with the bracket and the blank. For "[" alone nothing remains after the
  // first step, and the name is empty.
  const std::vector<NameCase> cases = {
      {"[Default]\n", "default"},  {"[default]", "default"},   {"[default] x\n", "default] "},
      {"[default]x", "default]"},  {"[MY-Host_2]\n", "my-host_2"}, {"[]\n", ""},
      {"[\n", ""},                 {"[", ""},
  };
  for (const NameCase& c : cases) EXPECT_EQ(sectionNameOf(c.header), c.name) << c.header;
}

// What no section reader and no check looks at is not kept: the text before the first header, and
// a section's empty lines and remarks. Every other line keeps the number it has in the file.
TEST_F(TempTreeTest, LoadConfigFileKeepsTheLinesOfItsSections) {
  struct KeptCase {
    const char* label;
    std::string bytes;
    Lines lines;
    std::vector<std::size_t> numbers;
  };
  // Lines that are dropped still count, so "[b]" after an empty third line has number 4. In the
  // remark case the ";" and 1022 x fill one piece of the line; the rest arrives as a piece of its
  // own that no longer begins with ";", so it is kept, under the remark's number 2.
  const std::vector<KeptCase> cases = {
      {"sections", "[a]\nu 1 DM\n\n[b]", {"[a]\n", "u 1 DM\n", "[b]"}, {1, 2, 4}},
      {"CR LF and an end-of-file mark", "[a]\r\nu 1 DM\r\n\r\n[b]\x1a", {"[a]\n", "u 1 DM\n", "[b]"}, {1, 2, 4}},
      {"text before the first header", "; telmony\nu 9 DM\n [x]\n[a]\nu 1 DM\n", {"[a]\n", "u 1 DM\n"}, {4, 5}},
      {"remarks of a section", "[a]\n; rate\n# rate\nu 1 DM\n", {"[a]\n", "u 1 DM\n"}, {1, 4}},
      {"comments the check names", "[a]\nx 1 DM\n u 1 DM\n", {"[a]\n", "x 1 DM\n", " u 1 DM\n"}, {1, 2, 3}},
      {"a remark's second piece", "[a]\n;" + std::string(1022, 'x') + "u 1 DM\n", {"[a]\n", "u 1 DM\n"}, {1, 2}},
      {"no header", "; nothing\nu 1 DM\n", {}, {}},
  };
  for (const KeptCase& c : cases) {
    const ConfigFile config = loadConfig(c.bytes);
    EXPECT_EQ(config.lines, c.lines) << c.label;
    EXPECT_EQ(config.lineNumbers, c.numbers) << c.label;
  }
}

// The memory of a configuration is bounded by its sections' lines: as many remarks as would pass the
// limit as lines cost nothing, the lines themselves stop the reading with the reason.
TEST_F(TempTreeTest, LoadConfigFileRefusesSectionsPastTheLimitButNotRemarks) {
  // Each two-character line really costs a size_t more than this divisor, so the count passes the
  // limit with room to spare. With a 32-byte string and an 8-byte size_t it is 1973791 lines of 42
  // bytes, about 83 million bytes against 67108864.
  const std::size_t pastLimit = kConfigMemoryLimit / (2 + sizeof(std::string)) + 1;
  std::string remarks = "[a]\n";
  for (std::size_t i = 0; i < pastLimit; ++i) remarks += ";\n";
  remarks += "u 1 DM\n";
  const ConfigFile commented = loadConfig(remarks);
  EXPECT_EQ(commented.lines, (Lines{"[a]\n", "u 1 DM\n"}));

  std::string lines = "[a]\n";
  for (std::size_t i = 0; i < pastLimit; ++i) lines += "x\n";
  writeFile("telmony.cfg", lines);
  // The file is looked up here because the reader itself is examined after the load, for its
  // failure and its text.
  DataFileLookup lookup = lookUpDataFile("Telmony.CFG", ".cfg");
  ASSERT_TRUE(lookup.reader.has_value());
  const ConfigFile refused = loadConfigFile(*lookup.reader);
  // A refused configuration comes back empty, not cut off at the limit.
  EXPECT_TRUE(refused.lines.empty());
  EXPECT_TRUE(lookup.reader->failed());
  EXPECT_EQ(lookup.reader->errorText(), "its sections hold more than 64 MiB of lines, more than any tariff needs");
  std::string line;
  // Lines are left in the file, but a stopped reader hands out no more of them.
  EXPECT_FALSE(lookup.reader->next(line));
}

TEST_F(TempTreeTest, LoadConfigFileNumbersThePiecesOfALongLineWithItsLine) {
  const ConfigFile config = loadConfig("[a]\n" + std::string(1500, 'x') + "\nu 1 DM\n");
  ASSERT_EQ(config.lines.size(), 4u);
  // The 1500 characters come as two pieces, both numbered 2; the line after them is 3, not 4.
  EXPECT_EQ(config.lineNumbers, (std::vector<std::size_t>{1, 2, 2, 3}));
}

TEST_F(TempTreeTest, FindHostSectionStartsAfterTheFirstMatchingHeader) {
  struct SectionCase {
    const char* label;
    std::string config;
    const char* host;
    std::size_t headerLine;  // the line of the file that holds the header found
  };
  const std::vector<SectionCase> cases = {
      {"plain header", "; intro\n[default]\nu 1 DM\n", "default", 2},
      {"first of two equal headers", "[default]\nu 1 DM\n[default]\nu 2 DM\n", "default", 1},
      {"header with text behind the bracket", "[other]\n[default] x\nu 1 DM\n[default]\n", "default", 2},
      {"a leading blank is no header", " [default]\nu 1 DM\n[default]\n", "default", 3},
      {"header as last line without line feed", "[other]\nu 1 DM\n[default]", "default", 3},
      {"cases differ", "[DeFault]\nu 1 DM\n", "DEFAULT", 1},
      {"longer name is another host", "[default2]\n[default]\n", "default", 2},
  };
  for (const SectionCase& c : cases) {
    const ConfigFile config = loadConfig(c.config);
    const std::optional<std::size_t> start = findHostSection(config, c.host);
    ASSERT_TRUE(start.has_value()) << c.label;
    // The result is the index just after the header, so one less is the header itself.
    EXPECT_EQ(config.lineNumbers[*start - 1], c.headerLine) << c.label;
  }
}

TEST_F(TempTreeTest, FindHostSectionReportsAMissingSection) {
  const ConfigFile config = loadConfig("[default] x\n[default2]\n[defaul]\n");
  // The line "[default] x" is found under the key "default", but the full comparison fails at its
  // x, where the header for this host has "]".
  EXPECT_FALSE(findHostSection(config, "default] "));
  EXPECT_FALSE(findHostSection(config, "defaults"));
}

// The first line that, lowered, begins with "[" + host + "]": the definition the index must keep.
std::optional<std::size_t> scanForSection(const Lines& lines, const std::string& host) {
  const std::string header = concat({"[", lowered(host), "]"});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Gives the index after the header, as findHostSection does, so that the two results can be
    // compared directly.
    if (lowered(lines[i]).starts_with(header)) return i + 1;
  }
  return std::nullopt;
}

TEST_F(TempTreeTest, FindHostSectionGivesTheScanResultForHostsWithBrackets) {
  // Many of these lines share the key "a", so the order within one key matters as well. For the
  // host "a]b" the header is "[a]b]": the first three lines are turned down, the fourth matches,
  // and the result is 4. The line "[b" has no "]" and is not in the index, and the scan cannot
  // match it either.
  const ConfigFile config = loadConfig(
      "[a] x]\n[a]\n[a]]\n[a]b]\n[A] X\n[a] x]]\n[b\n[]\n[]]\n[a]b]c\n[c]]] d\n[]x]\n");
  const Lines hosts = {"a",  "a]",  "a] x", "a] x]", "a] x]]", "a]b",  "a]b]", "a]b]c", "a] ", "A] X",
                       "",   "]",   "]x",   "b",     "c",      "c]]",  "c]] ", "c]]] d", "d",  "]]"};
  for (const std::string& host : hosts) {
    EXPECT_EQ(findHostSection(config, host), scanForSection(config.lines, host)) << "host '" << host << "'";
  }
}

}  // namespace
}  // namespace telmony

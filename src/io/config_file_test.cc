/*
 * Checks how a configuration text is cut into numbered lines, how a header yields its section name
 * and how a host's section is found through the header index. The fixture's loadConfig turns each
 * text into a ConfigFile for the searches. A plain scan of the same lines is the reference for
 * hosts with brackets in their names.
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
  // The last character goes whatever it is: "[default] x\n" loses its line feed, then the "x", and
  // keeps "default] " with the blank.
  const std::vector<NameCase> cases = {
      {"[Default]\n", "default"},  {"[default]", "default"},   {"[default] x\n", "default] "},
      {"[default]x", "default]"},  {"[MY-Host_2]\n", "my-host_2"}, {"[]\n", ""},
      {"[\n", ""},                 {"[", ""},
  };
  for (const NameCase& c : cases) EXPECT_EQ(sectionNameOf(c.header), c.name) << c.header;
}

TEST_F(TempTreeTest, LoadConfigFileKeepsEveryDeliveredLine) {
  const ConfigFile lf = loadConfig("[a]\nu 1 DM\n\n[b]");
  EXPECT_EQ(lf.lines, (Lines{"[a]\n", "u 1 DM\n", "\n", "[b]"}));
  // Neither the carriage returns nor the closing 0x1a may reach the lines.
  const ConfigFile crlf = loadConfig("[a]\r\nu 1 DM\r\n\r\n[b]\x1a");
  EXPECT_EQ(crlf.lines, lf.lines);
  EXPECT_EQ(lf.lineNumbers, (std::vector<std::size_t>{1, 2, 3, 4}));
}

TEST_F(TempTreeTest, LoadConfigFileNumbersThePiecesOfALongLineWithItsLine) {
  // The 1500 characters arrive in two pieces that both carry number 2, so the line after them is
  // still number 3.
  const ConfigFile config = loadConfig("[a]\n" + std::string(1500, 'x') + "\nu 1 DM\n");
  ASSERT_EQ(config.lines.size(), 4u);
  EXPECT_EQ(config.lineNumbers, (std::vector<std::size_t>{1, 2, 2, 3}));
}

TEST_F(TempTreeTest, FindHostSectionStartsAfterTheFirstMatchingHeader) {
  struct SectionCase {
    const char* label;
    std::string config;
    const char* host;
    // Index from 0 of the line after the header; it equals the number of lines when the header
    // comes last.
    std::size_t start;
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
    EXPECT_EQ(findHostSection(config, c.host), std::optional<std::size_t>(c.start)) << c.label;
  }
}

TEST_F(TempTreeTest, FindHostSectionReportsAMissingSection) {
  // Host "default] " has the key "default", so the first line is compared in full and fails at "x"
  // against "]"; "defaults" has no key here.
  const ConfigFile config = loadConfig("[default] x\n[default2]\n[defaul]\n");
  EXPECT_FALSE(findHostSection(config, "default] "));
  EXPECT_FALSE(findHostSection(config, "defaults"));
}

// The first line that, lowered, begins with "[" + host + "]": the definition the index must keep.
std::optional<std::size_t> scanForSection(const Lines& lines, const std::string& host) {
  const std::string header = concat({"[", lowered(host), "]"});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lowered(lines[i]).starts_with(header)) return i + 1;
  }
  return std::nullopt;
}

TEST_F(TempTreeTest, FindHostSectionGivesTheScanResultForHostsWithBrackets) {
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

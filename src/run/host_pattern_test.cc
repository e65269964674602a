#include "run/host_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telmony {
namespace {

using Names = std::vector<std::string>;

struct TokensCase {
  std::string text;
  Names tokens;
};

TEST(HostPatternTokens, WildcardRunsWithAStarBecomeOneStarCarryingTheFollowingText) {
  const TokensCase cases[] = {
      {"Def*", {"def", "*"}},
      {"*net*", {"*net", "*"}},
      {"a*b?c", {"a", "*b", "?", "c"}},
      {"x??*y", {"x", "*y"}},
      {"x*?y", {"x", "*y"}},
      {"*?*?", {"*"}},
      {"d??f", {"d", "?", "?", "f"}},
      {"?A", {"?", "a"}},
      {"DEFAULT", {"default"}},
      {"", {}},
  };
  for (const TokensCase& c : cases) {
    EXPECT_EQ(compileHostPattern(c.text).tokens, c.tokens) << c.text;
  }
}

TEST(HostPatternTokens, FreeingLeavesThePatternEmpty) {
  HostPattern pattern = compileHostPattern("a*b?c");
  freeHostPattern(pattern);
  EXPECT_TRUE(pattern.tokens.empty());
}

// Configuration lines with one header per name, and ordinary lines around them.
std::vector<std::string> configWithSections(const Names& names) {
  std::vector<std::string> lines = {"; hosts\n"};
  for (const std::string& name : names) {
    lines.push_back("[" + name + "]\n");
    lines.push_back("u 0.12 DM\n");
  }
  return lines;
}

struct ListCase {
  std::string pattern;
  Names sections;
  Names listed;
};

TEST(HostPatternList, ListsTheMatchingSectionNamesInFileOrder) {
  const ListCase cases[] = {
      {"default", {"default", "default2", "mydefault"}, {"default", "default2"}},
      {"def*", {"default", "def", "undefined"}, {"default", "def"}},
      {"DEF", {"Default"}, {"default"}},
      {"*net", {"mynet", "netzero", "other"}, {"mynet", "netzero"}},
      {"d?f", {"def", "df", "dxfy"}, {"def", "dxfy"}},
      {"a?", {"a", "ab", "b"}, {"a", "ab"}},
      {"?", {"x", "", "long name"}, {"x", "", "long name"}},
      // A name is listed once, at its first header.
      {"*", {"b", "a", "b"}, {"b", "a"}},
      // Only the first "ab" is tried; the later one that would fit is not.
      {"*ab?d", {"abxabcd"}, {}},
      {"x??*y", {"xy", "xzy"}, {"xy", "xzy"}},
      {"x*?y", {"xy", "xzy", "xz"}, {"xy", "xzy"}},
      {"", {"a", "", "b"}, {"a", "", "b"}},
      {"nomatch", {"a", "b"}, {}},
      // Names may hold blanks and brackets; the pattern is held against them as they are.
      {"my h*", {"my host", "myhost"}, {"my host"}},
      {"a]b", {"a]b", "a b"}, {"a]b"}},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(listMatchingHosts(configWithSections(c.sections), c.pattern).names, c.listed)
        << "pattern '" << c.pattern << "'";
  }
}

TEST(HostPatternList, AnExactPatternIsTheOneNameItMatchesWildcardsIncluded) {
  const ListCase cases[] = {
      {"home", {"home", "home2", "homeoffice", "HOME"}, {"home"}},
      {"HOME", {"home", "myhome"}, {"home"}},
      // "*" and "?" are characters of the name like any other.
      {"a*b", {"axxb", "ab", "a*b", "A*B"}, {"a*b"}},
      {"home*", {"home", "home2", "home*"}, {"home*"}},
      {"ab?", {"ab", "abc", "ab?"}, {"ab?"}},
      {"*", {"b", "", "*", "a b"}, {"*"}},
      {"?", {"x", "?"}, {"?"}},
      {"", {"a", "", "b"}, {""}},
      {"a]b", {"a]b", "a]bc"}, {"a]b"}},
      // Names that a script reads back from --list-hosts: blanks, a tab, a leading "-", other scripts.
      {"my host", {"my host", "my", "my hostel"}, {"my host"}},
      {"tab\there", {"tab\there", "tab here"}, {"tab\there"}},
      {"-x", {"-x", "-xy", "x"}, {"-x"}},
      {"Caf\xc3\xa9", {"caf\xc3\xa9", "Caf\xc3\xa9s", "cafe"}, {"caf\xc3\xa9"}},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(listMatchingHosts(configWithSections(c.sections), c.pattern, true).names, c.listed)
        << "pattern '" << c.pattern << "'";
  }
}

TEST(HostPatternList, TakesTheNameOfEachHeaderByTheHeaderRule) {
  const std::vector<std::string> lines = {
      "[default] x\n",    // text after the "]" belongs to the name, less its last character
      " [indented]\n",    // a blank before the "[" makes an ordinary line
      "u [notaheader]\n",
      "[MixedCase]\n",
      "[\n",              // nothing after the "[" once the last character is gone
      "[]\n",
      "[last]",           // the file's last line, without line end
  };
  // "[" and "[]" both name the empty section, listed once.
  EXPECT_EQ(listMatchingHosts(lines, "*").names, (Names{"default] ", "mixedcase", "", "last"}));
  EXPECT_EQ(listMatchingHosts(lines, "default").names, (Names{"default] "}));
  EXPECT_EQ(listMatchingHosts(lines, "MIXED*").names, (Names{"mixedcase"}));
}

// A later header of a name already listed, in any case, starts a section that is never read: the
// host is reported once, with its first section.
TEST(HostPatternMatch, EachSectionNameIsListedOnceInTheOrderOfItsFirstHeader) {
  const std::vector<std::string> lines = {"[home]\n", "[other]\n", "[HOME]\n", "[home2]\n", "[Other]\n", "[home]\n"};
  EXPECT_EQ(listMatchingHosts(lines, "*").names, (Names{"home", "other", "home2"}));
  EXPECT_EQ(listMatchingHosts(lines, "home").names, (Names{"home", "home2"}));
  EXPECT_EQ(listMatchingHosts(lines, "home", true).names, (Names{"home"}));
}

TEST(HostPatternMatch, AQuestionMarkAtTheEndOfTheNameStandsForNothing) {
  EXPECT_TRUE(matchHostPattern(compileHostPattern("ab??"), "ab"));
  EXPECT_TRUE(matchHostPattern(compileHostPattern("*b?"), "ab"));
  EXPECT_FALSE(matchHostPattern(compileHostPattern("ab?c"), "ab"));
}

}  // namespace
}  // namespace telmony

// The host-name pattern compiler and matcher, for beginnings of names and for whole names. The
// input's first line is the host argument; the rest is a configuration file whose header lines give
// the section names.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "io/config_file.h"
#include "run/host_pattern.h"
#include "base/text.h"

namespace telmony::fuzz {
namespace {

bool isWildcard(char c) { return c == '*' || c == '?'; }

std::string uppered(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string withoutWildcards(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (!isWildcard(c)) result.push_back(c);
  }
  return result;
}

void requireTokensWellFormed(const HostPattern& pattern, std::string_view argument) {
  std::string literals;
  for (std::size_t i = 0; i < pattern.tokens.size(); ++i) {
    const std::string& token = pattern.tokens[i];
    FUZZ_REQUIRE(!token.empty());
    FUZZ_REQUIRE(token == lowered(token));
    if (token == "?") continue;
    FUZZ_REQUIRE(token.find('?') == std::string::npos);
    FUZZ_REQUIRE(token.find('*', 1) == std::string::npos);
    if (token == "*") FUZZ_REQUIRE(i + 1 == pattern.tokens.size());
    literals += token[0] == '*' ? token.substr(1) : token;
  }
  // Compiling keeps every literal character of the argument, in order.
  FUZZ_REQUIRE(literals == lowered(withoutWildcards(argument)));
}

void checkName(const HostPattern& pattern, const HostPattern& starred, std::string_view argument,
               const std::string& name) {
  const bool matches = matchHostPattern(pattern, name);
  if (std::none_of(argument.begin(), argument.end(), isWildcard)) {
    FUZZ_REQUIRE(matches == std::string_view(name).starts_with(lowered(argument)));
  }
  // The rest of a name is never examined, and a final "*" takes whatever rest there is.
  FUZZ_REQUIRE(matchHostPattern(starred, name) == matches);
  if (matches) FUZZ_REQUIRE(matchHostPattern(pattern, name + "x?*[]"));
}

// A whole name, taken literally: the argument in lower case, "*" and "?" included; a name that it
// takes whole, a pattern without "?" also takes as a beginning.
void checkWholeName(const HostPattern& exact, const HostPattern& pattern, std::string_view argument,
                    const std::string& name) {
  const bool matches = matchHostPattern(exact, name);
  FUZZ_REQUIRE(matches == (name == lowered(argument)));
  if (matches && std::none_of(argument.begin(), argument.end(), isWildcard)) {
    FUZZ_REQUIRE(matchHostPattern(pattern, name));
  }
}

}  // namespace
}  // namespace telmony::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telmony;
  using namespace telmony::fuzz;
  const std::string_view bytes = textView(data, size);
  const std::size_t lineEnd = std::min(bytes.find('\n'), bytes.size());
  // A command-line argument holds no NUL byte.
  std::string_view argument = bytes.substr(0, lineEnd);
  argument = argument.substr(0, argument.find('\0'));
  const std::vector<std::string> lines = deliveredLines(bytes.substr(std::min(lineEnd + 1, bytes.size())));

  HostPattern pattern = compileHostPattern(argument);
  requireTokensWellFormed(pattern, argument);
  FUZZ_REQUIRE(compileHostPattern(uppered(argument)).tokens == pattern.tokens);
  const HostPattern starred = compileHostPattern(std::string(argument) + "*");
  const HostPattern exact = compileHostPattern(argument, true);

  // A name is listed once, however many sections it heads.
  std::set<std::string> expected;
  std::set<std::string> exactNames;
  for (const std::string& line : lines) {
    if (line[0] != '[') continue;
    const std::string name = sectionNameOf(line);
    FUZZ_REQUIRE(name == lowered(name));
    checkName(pattern, starred, argument, name);
    checkWholeName(exact, pattern, argument, name);
    if (matchHostPattern(pattern, name)) expected.insert(name);
    if (matchHostPattern(exact, name)) exactNames.insert(name);
  }
  FUZZ_REQUIRE(listMatchingHosts(lines, argument, true).names.size() == exactNames.size());
  const StringList listed = listMatchingHosts(lines, argument);
  FUZZ_REQUIRE(listed.names.size() == expected.size());
  for (const std::string& name : listed.names) FUZZ_REQUIRE(matchHostPattern(pattern, name));

  freeHostPattern(pattern);
  FUZZ_REQUIRE(pattern.tokens.empty());
  return 0;
}

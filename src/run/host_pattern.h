// Host name patterns with "*" and "?", and the section names that match them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telmony {

// Lower-case tokens: "?", "*" followed by a literal text, a lone "*" (only last), or a literal.
// An exact pattern is no pattern: its lower-case text, "*" and "?" included, is the one name it
// matches, so that every name that --list-hosts prints finds its own section alone.
struct HostPattern {
  std::vector<std::string> tokens;
  bool exact = false;
  std::string text;  // the exact pattern's lower-case text, the one name it matches
};

// Matching section names in the order of their first headers, each once.
struct StringList {
  std::vector<std::string> names;
};

HostPattern compileHostPattern(std::string_view text, bool exact = false);
bool matchHostPattern(const HostPattern& pattern, std::string_view name);
void freeHostPattern(HostPattern& pattern);

// The names of the section headers among the configuration lines that match the host argument,
// or that are the host argument when `exact`.
StringList listMatchingHosts(const std::vector<std::string>& configLines, std::string_view hostArgument,
                             bool exact = false);

}  // namespace telmony

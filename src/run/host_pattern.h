// Host name patterns with "*" and "?", and the section names that match them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telmony {

// Lower-case tokens: "?", "*" followed by a literal text, a lone "*" (only last), or a literal.
// An exact pattern matches whole names instead of their beginnings: its lower-case text, with
// "*" for any text and "?" for one character, must cover all of the name.
struct HostPattern {
  std::vector<std::string> tokens;
  bool exact = false;
  std::string text;  // the exact pattern's lower-case text
};

// Matching section names in the order of their first headers, each once.
struct StringList {
  std::vector<std::string> names;
};

HostPattern compileHostPattern(std::string_view text, bool exact = false);
bool matchHostPattern(const HostPattern& pattern, std::string_view name);
void freeHostPattern(HostPattern& pattern);

// The names of the section headers among the configuration lines that match the host argument,
// as whole names when `exact`.
StringList listMatchingHosts(const std::vector<std::string>& configLines, std::string_view hostArgument,
                             bool exact = false);

}  // namespace telmony

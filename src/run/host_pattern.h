// Host name patterns with "*" and "?", and the section names that match them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telmony {

// Lower-case tokens: "?", "*" followed by a literal text, a lone "*" (only last), or a literal.
struct HostPattern {
  std::vector<std::string> tokens;
};

// Matching section names in file order; a name that heads two sections is listed twice.
struct StringList {
  std::vector<std::string> names;
};

HostPattern compileHostPattern(std::string_view text);
bool matchHostPattern(const HostPattern& pattern, std::string_view name);
void freeHostPattern(HostPattern& pattern);

// The names of the section headers among the configuration lines that match the host argument.
StringList listMatchingHosts(const std::vector<std::string>& configLines, std::string_view hostArgument);

}  // namespace telmony

#include "run/host_pattern.h"

namespace telmony {

// Placeholder until the host patterns land.
HostPattern compileHostPattern(std::string_view) { return {}; }
bool matchHostPattern(const HostPattern&, std::string_view) { return false; }
void freeHostPattern(HostPattern& pattern) { pattern.tokens.clear(); }
StringList listMatchingHosts(const std::vector<std::string>&, std::string_view) { return {}; }

}  // namespace telmony

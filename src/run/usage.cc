#include "run/usage.h"

#include <cstdio>

#include "base/version.h"
#include "io/console.h"

namespace telmony {

void printBanner() {
  printRule(kRuleWidth, '*');
  printOut("%s%.*s%s", "**  Telmony - Monthly online telephone cost calculator v", static_cast<int>(kVersion.size()),
           kVersion.data(), "  **\n");
  printOut("%s\n", "**  Costs of dial-up connections, per host and tariff level   **");
  printRule(kRuleWidth, '*');
}

void printUsageTo(std::FILE* stream) {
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
  if (stream != stdout) std::fflush(stdout);
  for (const char* text : texts) std::fputs(text, stream);
}

void printUsage() { printUsageTo(stderr); }

}  // namespace telmony

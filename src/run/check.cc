#include "run/check.h"

#include "io/console.h"

namespace telmony {

int runCheck(const Options&, const std::optional<std::string>&) {
  printError("\nError: --check is not available yet.\n");
  return 1;
}

}  // namespace telmony

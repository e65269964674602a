#include "run/run.h"

#include "run/console.h"

namespace telmony {

// Placeholder until the run sequence lands.
int runTelmony(int argc, const char* const*, std::FILE*) {
  setUpConsole();
  printBanner();
  if (argc < 2) {
    printUsage();
    return 2;
  }
  return 0;
}

}  // namespace telmony

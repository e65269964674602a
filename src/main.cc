#include <cstdio>
#include <new>

#include "io/console.h"
#include "run/run.h"

int main(int argc, char** argv) {
  int status = 1;
  try {
    status = telmony::runTelmony(argc, argv, stdin);
  } catch (const std::bad_alloc&) {
    telmony::printError("\nError: Out of memory.\n");
    status = 1;
  }
  // Output that could not be written all is a failure, whatever the run ended with.
  return telmony::finishConsole(status);
}

// The texts that open a run and explain the command line.
#pragma once

namespace telmony {

// The usage text, on the error stream.
void printUsage();

// The complete help, for --help and -h, on standard output.
void printHelp();

}  // namespace telmony

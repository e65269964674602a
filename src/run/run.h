// The run sequence: from the command line to the last report.
#pragma once

#include <cstdio>

namespace telmony {

// Runs the program with its command line and standard input; returns the exit status.
int runTelmony(int argc, const char* const* argv, std::FILE* input);

}  // namespace telmony

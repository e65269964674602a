// The run sequence: from the command line to the last report.
#pragma once

#include <cstdio>

#include "report/output.h"
#include "run/setting.h"

namespace telmony {

// The report: every matching host for every month of the run, into `output`; returns the exit
// status. A run that ends before its first month ends its output all the same.
int runReport(const RunSetting& setting, ReportOutput& output);

// Runs the program with its command line and standard input; returns the exit status.
int runTelmony(int argc, const char* const* argv, std::FILE* input);

}  // namespace telmony

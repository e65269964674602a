// The list mode: the section names of the configuration that a host argument selects.
#pragma once

#include "io/diagnostic_sink.h"
#include "run/files.h"
#include "run/options.h"

namespace telmony {

// Writes to `out` the lowered names of the sections that the first argument (every section without one)
// matches, one per line in file order, as a report would take them; reads no log and asks for
// nothing. A month argument is checked as for a report and otherwise not used. Returns the exit
// status: 0 when at least one name was printed, 1 when the configuration cannot be read or no
// section matches, 2 for an invalid month.
int runListHosts(const Options& options, const DataFiles& files, DiagnosticSink& sink, Writer& out);

}  // namespace telmony

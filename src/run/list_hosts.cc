/*
 * Prints the names of the configuration's sections that match the host argument, one per line in
 * the order of their first headers, and turns each failure on the way into an exit status.
 */
#include "run/list_hosts.h"

#include <optional>
#include <string>

#include "base/text.h"
#include "io/config_file.h"
#include "io/console.h"
#include "run/exit_status.h"
#include "run/files.h"
#include "run/host_pattern.h"
#include "run/month.h"

namespace telmony {

int runListHosts(const Options& options, const DataFiles& files, DiagnosticSink& sink, Writer& out) {
  // The month plays no part in the listing, yet a malformed one ends the run before the
  // configuration is opened.
  if (options.arguments.size() >= 2 &&
      !validateMonthText(options.arguments[1], DiagnosticKind::invalidMonthArgument, sink)) {
    return kStatusUsage;
  }
  std::optional<DataFileLookup> configFile = files.openConfig(sink);
  if (!configFile) return kStatusFailure;
  const ConfigFile config = loadConfigFile(*configFile->reader);
  // A failed close does not hold back the names: it is kept for the exit status at the end.
  const bool closed = configFile->reader->close();
  if (!configFileWasRead(*configFile, sink)) return kStatusFailure;

  // The pattern is lowered again when compiled; lowering it here makes the message below show it
  // in lower case too.
  const std::string hostArgument = options.arguments.empty() ? "*" : lowered(options.arguments[0]);
  const StringList hosts = listMatchingHosts(config.lines, hostArgument, options.exact);
  if (hosts.names.empty()) {
    sink.report(diagnosticOf(DiagnosticKind::noMatchingHost, hostArgument, files.configName()));
    return kStatusFailure;
  }
  // A name's control characters are shown as every other output shows them, so that a section name
  // cannot steer a terminal.
  for (const std::string& name : hosts.names) {
    out.write(printableText(name));
    out.write("\n");
  }
  return closed ? kStatusSuccess : kStatusFailure;
}

}  // namespace telmony

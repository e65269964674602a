#include "run/list_hosts.h"

#include <optional>
#include <string>

#include "base/text.h"
#include "io/config_file.h"
#include "io/console.h"
#include "run/files.h"
#include "run/host_pattern.h"
#include "run/month.h"

namespace telmony {

int runListHosts(const Options& options) {
  if (options.arguments.size() >= 2 && !validateMonthText(options.arguments[1], "parameter")) return kStatusUsage;

  std::optional<DataFileLookup> configFile = openConfigFile(options);
  if (!configFile) return kStatusFailure;
  const ConfigFile config = loadConfigFile(*configFile->reader);
  const bool closed = configFile->reader->close();
  if (!configFileWasRead(*configFile)) return kStatusFailure;

  const std::string hostArgument = options.arguments.empty() ? "*" : lowered(options.arguments[0]);
  const StringList hosts = listMatchingHosts(config.lines, hostArgument);
  if (hosts.names.empty()) {
    printNoMatchingHost(kConfigName, hostArgument);
    return kStatusFailure;
  }
  for (const std::string& name : hosts.names) {
    writeOut(name);
    writeOut("\n");
  }
  return closed ? kStatusSuccess : kStatusFailure;
}

}  // namespace telmony

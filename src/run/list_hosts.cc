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

  std::optional<ConfigSource> source = openConfigSource(options);
  if (!source) return kStatusFailure;
  const ConfigFile config = loadConfigFile(*source->file.reader);
  const bool closed = source->file.reader->close();
  if (!configFileWasRead(source->file)) return kStatusFailure;

  const std::string hostArgument = options.arguments.empty() ? "*" : lowered(options.arguments[0]);
  const StringList hosts = listMatchingHosts(config.lines, hostArgument, options.exact);
  if (hosts.names.empty()) {
    printNoMatchingHost(source->shownName, hostArgument);
    return kStatusFailure;
  }
  for (const std::string& name : hosts.names) {
    writeOut(name);
    writeOut("\n");
  }
  return closed ? kStatusSuccess : kStatusFailure;
}

}  // namespace telmony

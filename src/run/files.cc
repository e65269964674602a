#include "run/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "io/console.h"

namespace telmony {

namespace {

void printNotFound(const char* label, const DataFileLookup& lookup) {
  printError("\nError: %s <..\\%s> or <%s> not found.\n", label, lookup.name.c_str(), lookup.name.c_str());
}

bool isDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::optional<ConfigSource> openConfigSource(const Options& options) {
  if (!options.configFile) {
    DataFileLookup lookup = lookUpDataFile(kConfigName, ".cfg");
    if (!lookup.reader) {
      printNotFound("Configuration file", lookup);
      return std::nullopt;
    }
    return ConfigSource{std::move(lookup), kConfigName};
  }
  DataFileLookup named;
  named.name = *options.configFile;
  named.path = *options.configFile;
  named.reader = LineReader::open(named.path);
  if (!named.reader) {
    printError("\nError: Configuration file <%s> cannot be read.\n", named.path.c_str());
    return std::nullopt;
  }
  return ConfigSource{std::move(named), *options.configFile};
}

std::optional<ConfigFile> loadTariffsFile(const std::string& path) {
  std::optional<LineReader> reader = LineReader::open(path);
  if (!reader) {
    printError("\nError: Tariffs file <%s> cannot be read.\n", path.c_str());
    return std::nullopt;
  }
  ConfigFile file = loadConfigFile(*reader);
  reader->close();
  if (reader->failed()) {
    printError("\nError: Tariffs file <%s> cannot be read: %s\n", path.c_str(), reader->errorText().c_str());
    return std::nullopt;
  }
  return file;
}

DataFileLookup findHostLog(const Options& options, const std::string& hostName) {
  if (!options.logDirectory) return lookUpDataFile(hostName, ".log");
  DataFileLookup named;
  named.name = dataFileName(hostName, ".log");
  std::string directory = *options.logDirectory;
  if (directory.back() != '/') directory += '/';
  named.path = directory + named.name;
  named.reader = LineReader::open(named.path);
  return named;
}

void printLogNotFound(const Options& options, const DataFileLookup& lookup) {
  if (!options.logDirectory) {
    printNotFound("Host logfile", lookup);
  } else {
    printError("\nError: Host logfile <%s> cannot be read.\n", lookup.path.c_str());
  }
}

bool checkLogDirectory(const Options& options) {
  if (!options.logDirectory) return true;
  if (isDirectory(*options.logDirectory) && ::access(options.logDirectory->c_str(), R_OK | X_OK) == 0) return true;
  printError("\nError: Log directory <%s> cannot be read.\n", options.logDirectory->c_str());
  return false;
}

Diagnostic readFailure(DiagnosticKind kind, const DataFileLookup& file) {
  return diagnosticOf(kind, file.reader->errorText(), file.path);
}

bool configFileWasRead(const DataFileLookup& file) {
  if (!file.reader->failed()) return true;
  printError("%s", classicText(readFailure(DiagnosticKind::configReadFailed, file)).c_str());
  return false;
}

void printNoMatchingHost(const std::string& configName, const std::string& hostArgument) {
  printError("\nError: No defined host in %s corresponds to \"%s\"\n", configName.c_str(), hostArgument.c_str());
}

bool hidesFileOfCurrentDirectory(const DataFileLookup& lookup) {
  struct stat status {};
  return lookup.reader && lookup.path.starts_with("../") && ::stat(lookup.name.c_str(), &status) == 0 &&
         S_ISREG(status.st_mode);
}

}  // namespace telmony

#include "run/files.h"

#include <sys/stat.h>
#include <unistd.h>

namespace telmony {

namespace {

bool isDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A file named outright, opened where it is named.
DataFileLookup openNamed(std::string name, std::string path) {
  DataFileLookup named;
  named.name = std::move(name);
  named.path = std::move(path);
  named.reader = LineReader::open(named.path);
  return named;
}

}  // namespace

DataFiles::DataFiles(const Options& options)
    : configPath_(options.configFile),
      logDirectory_(options.logDirectory),
      logDirectoryGiven_(options.logDirectory),
      tariffsPath_(options.tariffsFile),
      configName_(options.configFile ? *options.configFile : std::string(kConfigName)) {
  if (logDirectory_ && logDirectory_->back() != '/') *logDirectory_ += '/';
}

DataFileLookup DataFiles::findConfig() const {
  return configPath_ ? openNamed(*configPath_, *configPath_) : lookUpDataFile(kConfigName, ".cfg");
}

Diagnostic DataFiles::configMissing(const DataFileLookup& config) const {
  if (configPath_) return diagnosticOf(DiagnosticKind::configNotReadable, {}, config.path);
  return diagnosticOf(DiagnosticKind::configNotFound, {}, config.name);
}

std::optional<DataFileLookup> DataFiles::openConfig(DiagnosticSink& sink) const {
  DataFileLookup file = findConfig();
  if (file.reader) return file;
  sink.report(configMissing(file));
  return std::nullopt;
}

std::optional<ConfigFile> DataFiles::loadTariffs(DiagnosticSink& sink) const {
  std::optional<LineReader> reader = LineReader::open(*tariffsPath_);
  if (!reader) {
    sink.report(diagnosticOf(DiagnosticKind::tariffsNotReadable, {}, *tariffsPath_));
    return std::nullopt;
  }
  ConfigFile file = loadConfigFile(*reader);
  reader->close();
  if (reader->failed()) {
    sink.report(diagnosticOf(DiagnosticKind::tariffsReadFailed, reader->errorText(), *tariffsPath_));
    return std::nullopt;
  }
  return file;
}

DataFileLookup DataFiles::openLog(const std::string& hostName) const {
  if (!logDirectory_) return lookUpDataFile(hostName, ".log");
  std::string name = dataFileName(hostName, ".log");
  return openNamed(name, *logDirectory_ + name);
}

Diagnostic DataFiles::logNotFound(const std::string& hostName, const DataFileLookup& log) const {
  Diagnostic problem = logDirectory_ ? diagnosticOf(DiagnosticKind::logNotReadable, hostName, log.path)
                                     : diagnosticOf(DiagnosticKind::logNotFound, hostName, log.name);
  problem.host = hostName;
  return problem;
}

std::string DataFiles::logLookedFor(const DataFileLookup& log) const {
  return logDirectory_ ? log.path : "../" + log.name + " or " + log.name;
}

std::vector<std::string> DataFiles::logDirectories() const {
  if (logDirectory_) return {*logDirectory_};
  return {"../", ""};
}

std::vector<std::string> DataFiles::configDirectories() const { return {"../", ""}; }

bool DataFiles::checkLogDirectory(DiagnosticSink& sink) const {
  if (!logDirectoryGiven_) return true;
  const std::string& directory = *logDirectoryGiven_;
  if (isDirectory(directory) && ::access(directory.c_str(), R_OK | X_OK) == 0) return true;
  sink.report(diagnosticOf(DiagnosticKind::logDirectoryNotReadable, {}, directory));
  return false;
}

Diagnostic readFailure(DiagnosticKind kind, const DataFileLookup& file) {
  return diagnosticOf(kind, file.reader->errorText(), file.path);
}

bool configFileWasRead(const DataFileLookup& file, DiagnosticSink& sink) {
  if (!file.reader->failed()) return true;
  sink.report(readFailure(DiagnosticKind::configReadFailed, file));
  return false;
}

bool hidesFileOfCurrentDirectory(const DataFileLookup& lookup) {
  struct stat status {};
  return lookup.reader && lookup.path.starts_with("../") && ::stat(lookup.name.c_str(), &status) == 0 &&
         S_ISREG(status.st_mode);
}

}  // namespace telmony

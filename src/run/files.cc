/*
 * Turns the options of a run into open files, or into diagnostics that say why a file cannot be
 * read. A path given by option is opened at that one place, while anything else goes through the
 * lookup. Both ways yield the same record of name, path, reader and files passed over, so the
 * message functions work on either. An empty reader marks failure to open; a read that breaks off
 * later shows only in the reader's own state, which has to be asked once the lines have been read.
 */
#include "run/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/text.h"
#include "io/file_system.h"

namespace telmony {

namespace {

// Why the directory at `path` cannot be listed and read from; empty when it can.
std::string directoryProblem(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return std::strerror(ENOTDIR);
  // Listing a directory takes read permission, and opening a file below it takes search
  // permission, so both are asked for.
  if (::access(path.c_str(), R_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

// A file at one place, opened there; what keeps it from being read is kept in `passedOver`.
DataFileLookup openAt(std::string name, std::string path, FileSource source) {
  DataFileLookup named;
  named.name = std::move(name);
  named.path = std::move(path);
  OpenFailure failure;
  named.reader = fileSystem().open(named.path, FileCoding::plain, source, &failure);
  // The path is copied, not moved, as messages still take it from the lookup itself.
  if (!named.reader) named.passedOver.push_back({named.path, std::move(failure.reason)});
  return named;
}

// The reason of the first file passed over, if any.
std::string firstReason(const DataFileLookup& file) {
  return file.passedOver.empty() ? std::string() : file.passedOver.front().reason;
}

}  // namespace

DataFiles::DataFiles(const Options& options)
    : configPath_(options.configFile),
      logDirectory_(options.logDirectory),
      logDirectoryGiven_(options.logDirectory),
      tariffsPath_(options.tariffsFile),
      configName_(options.configFile ? *options.configFile : std::string(kConfigName)) {
  // With the slash in place a log's path is plain concatenation: "logs" and "logs/" both give
  // "logs/home.log". The copy in logDirectoryGiven_ stays as typed, for the message of
  // checkLogDirectory().
  if (logDirectory_ && logDirectory_->back() != '/') *logDirectory_ += '/';
}

DataFileLookup DataFiles::findConfig() const {
  return configPath_ ? openAt(*configPath_, *configPath_, FileSource::named) : lookUpDataFile(kConfigName, ".cfg");
}

Diagnostic DataFiles::configMissing(const DataFileLookup& config) const {
  if (!configPath_) return diagnosticOf(DiagnosticKind::configNotFound, {}, config.name);
  Diagnostic problem = diagnosticOf(DiagnosticKind::configNotReadable, {}, config.path);
  problem.reason = firstReason(config);
  return problem;
}

std::optional<DataFileLookup> DataFiles::openConfig(DiagnosticSink& sink) const {
  DataFileLookup file = findConfig();
  if (file.reader) return file;
  sink.report(configMissing(file));
  // For a path given by --config the diagnostic already carries the reason, so the note would only
  // repeat it.
  if (!configPath_) reportPassedOver(file, sink);
  return std::nullopt;
}

std::optional<ConfigFile> DataFiles::loadTariffs(DiagnosticSink& sink) const {
  OpenFailure failure;
  // Call this only where tariffsPath() holds a value, as the path is dereferenced unchecked.
  std::optional<LineReader> reader = fileSystem().open(*tariffsPath_, FileCoding::plain, FileSource::named, &failure);
  if (!reader) {
    Diagnostic problem = diagnosticOf(DiagnosticKind::tariffsNotReadable, {}, *tariffsPath_);
    problem.reason = failure.reason;
    sink.report(problem);
    return std::nullopt;
  }
  ConfigFile file = loadConfigFile(*reader);
  reader->close();
  // Lines delivered before a read error are dropped with the file, so no caller charges by half a
  // tariff list.
  if (reader->failed()) {
    sink.report(diagnosticOf(DiagnosticKind::tariffsReadFailed, reader->errorText(), *tariffsPath_));
    return std::nullopt;
  }
  return file;
}

DataFileLookup DataFiles::openLog(const std::string& hostName) const {
  // Built before the slash test, so that a refused lookup still has a name to show in messages.
  std::string name = dataFileName(hostName, ".log");
  if (hostName.find('/') != std::string::npos) {
    // The name would reach into other folders ("../../secret/x" names ../../secret/x.log).
    DataFileLookup refused;
    refused.name = std::move(name);
    refused.refusal = kSlashInHostName;
    return refused;
  }
  if (!logDirectory_) return lookUpDataFile(hostName, ".log");
  return openAt(name, *logDirectory_ + name, FileSource::found);
}

Diagnostic DataFiles::logNotFound(const std::string& hostName, const DataFileLookup& log) const {
  Diagnostic problem;
  // The refusal has to be tested first: a refused lookup has no path and no file passed over, even
  // where a log directory is set.
  if (!log.refusal.empty()) {
    problem = diagnosticOf(DiagnosticKind::logNotFound, hostName, log.name);
    problem.reason = log.refusal;
  } else if (logDirectory_) {
    problem = diagnosticOf(DiagnosticKind::logNotReadable, hostName, log.path);
    problem.reason = firstReason(log);
  } else {
    problem = diagnosticOf(DiagnosticKind::logNotFound, hostName, log.name);
  }
  problem.host = hostName;
  return problem;
}

std::string DataFiles::logLookedFor(const DataFileLookup& log) const {
  if (!log.refusal.empty()) return log.name;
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
  std::string problem = directoryProblem(directory);
  if (problem.empty()) return true;
  Diagnostic diagnostic = diagnosticOf(DiagnosticKind::logDirectoryNotReadable, {}, directory);
  diagnostic.reason = std::move(problem);
  sink.report(diagnostic);
  return false;
}

Diagnostic readFailure(DiagnosticKind kind, const DataFileLookup& file) {
  // The reader must be present here, so this serves files that opened and then failed, not those
  // that never opened.
  return diagnosticOf(kind, file.reader->errorText(), file.path);
}

bool configFileWasRead(const DataFileLookup& file, DiagnosticSink& sink) {
  if (!file.reader->failed()) return true;
  sink.report(readFailure(DiagnosticKind::configReadFailed, file));
  return false;
}

std::vector<std::string> passedOverNotes(const DataFileLookup& lookup) {
  std::vector<std::string> notes;
  if (!lookup.refusal.empty()) return notes;
  for (const PassedOver& file : lookup.passedOver) {
    // The lookup stops at the file it reads, so every file passed over lies before it.
    const std::string instead =
        lookup.reader ? concat({lookup.path, " is read in its place"}) : std::string("no other file is read");
    notes.push_back(concat({file.path, " is passed over, as it cannot be read (", file.reason, "): ", instead}));
  }
  return notes;
}

void reportPassedOver(const DataFileLookup& lookup, DiagnosticSink& sink, const std::string& host) {
  for (std::string& note : passedOverNotes(lookup)) {
    Diagnostic diagnostic = diagnosticOf(DiagnosticKind::readOtherwise, std::move(note));
    diagnostic.host = host;
    sink.report(diagnostic);
  }
}

bool hidesFileOfCurrentDirectory(const DataFileLookup& lookup) {
  // The bare name resolves against the current directory: for "../home.log" this tests "home.log".
  // Only the path's prefix is looked at, so a log below a --log-dir of "../" matches too;
  // logsLookedUp() tells the two apart.
  return lookup.reader && lookup.path.starts_with("../") && isRegularFile(lookup.name);
}

}  // namespace telmony

// The data files of a run: found by the lookup in ../ and ./, or named outright by --config,
// --log-dir and --tariffs. Built once from the options; the report, the check and --list-hosts
// ask it for every file they read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "io/config_file.h"
#include "io/data_file.h"
#include "io/diagnostic_sink.h"
#include "run/options.h"

namespace telmony {

// The configuration file as the lookup asks for it and as the messages name it.
inline constexpr const char* kConfigName = "Telmony.CFG";

// Why a host whose name holds a "/" has no log.
inline constexpr const char* kSlashInHostName =
    "a host name that holds \"/\" has no log, as the log's name would reach into other folders";

class DataFiles {
 public:
  explicit DataFiles(const Options& options);

  // The configuration file, open: the named one, or the lookup's. Nothing, after its diagnostic,
  // when it cannot be opened.
  std::optional<DataFileLookup> openConfig(DiagnosticSink& sink) const;

  // The configuration file as openConfig() looks for it, without a message: its reader is empty
  // when it cannot be opened, and configMissing() says why.
  DataFileLookup findConfig() const;
  Diagnostic configMissing(const DataFileLookup& config) const;

  // The name that messages give the configuration: kConfigName for the lookup's file, the path of
  // --config otherwise.
  const std::string& configName() const { return configName_; }

  // The path of --tariffs, where it is given.
  const std::optional<std::string>& tariffsPath() const { return tariffsPath_; }

  // The file of --tariffs, read whole and closed. Nothing, after its diagnostic, when it cannot be
  // read.
  std::optional<ConfigFile> loadTariffs(DiagnosticSink& sink) const;

  // A host's log: "<dir>/<host>.log" lowered below --log-dir, or the lookup's; like the lookup, a
  // log below --log-dir that is no regular file is passed over. The reader is empty when the log
  // cannot be read; `name` and `path` say what was looked for. A host name that holds a "/" has no
  // log: nothing is looked for, and `refusal` says why.
  DataFileLookup openLog(const std::string& hostName) const;

  // What skips a host whose log was not opened.
  Diagnostic logNotFound(const std::string& hostName, const DataFileLookup& log) const;

  // Where a log that was not found was looked for: "../x.log or x.log", or the path below --log-dir;
  // the name alone where it was not looked for.
  std::string logLookedFor(const DataFileLookup& log) const;

  // The directories that the lookup of a log or of the configuration looks in, as path prefixes:
  // "../" and "", or the directory named outright.
  std::vector<std::string> logDirectories() const;
  std::vector<std::string> configDirectories() const;

  // True when the logs and the configuration are the lookup's (and may hide files of ./).
  bool logsLookedUp() const { return !logDirectory_; }
  bool configLookedUp() const { return !configPath_; }

  // False, after its diagnostic, when --log-dir names no directory that can be read.
  bool checkLogDirectory(DiagnosticSink& sink) const;

 private:
  std::optional<std::string> configPath_;
  std::optional<std::string> logDirectory_;  // with its trailing "/"
  std::optional<std::string> logDirectoryGiven_;  // as --log-dir names it
  std::optional<std::string> tariffsPath_;
  std::string configName_;
};

// True when the lookup found its file in the parent directory while the current directory holds
// one of the same name, which it never reads.
bool hidesFileOfCurrentDirectory(const DataFileLookup& lookup);

// The notes on the files that the lookup passed over, as they cannot be read or are no regular
// files, each naming the file read in their place, if any: "../home.log is passed over, as it cannot
// be read (Permission denied): home.log is read in its place".
std::vector<std::string> passedOverNotes(const DataFileLookup& lookup);

// Reports passedOverNotes() as notes of `host`.
void reportPassedOver(const DataFileLookup& lookup, DiagnosticSink& sink, const std::string& host = {});

// What skips a file whose read failed before its end: the log of a host, or the configuration.
Diagnostic readFailure(DiagnosticKind kind, const DataFileLookup& file);

// False, after its diagnostic, when a read of the configuration file failed before its end.
bool configFileWasRead(const DataFileLookup& file, DiagnosticSink& sink);

}  // namespace telmony

// The data files of a run: found by the lookup in ../ and ./, or named outright by --config and
// --log-dir.
#pragma once

#include <optional>
#include <string>

#include "io/config_file.h"
#include "base/diagnostic.h"
#include "io/data_file.h"
#include "run/options.h"

namespace telmony {

// The configuration file as the lookup asks for it and as the messages name it.
inline constexpr const char* kConfigName = "Telmony.CFG";

// The exit statuses of every mode: everything done (a check without findings), something not done
// or found, a call that cannot be run.
inline constexpr int kStatusSuccess = 0;
inline constexpr int kStatusFailure = 1;
inline constexpr int kStatusUsage = 2;

// The configuration a run reads: the file, open, and the name that messages give it.
struct ConfigSource {
  DataFileLookup file;
  std::string shownName;  // kConfigName for the lookup's file, the path as --config named it otherwise
};

// The configuration file: the named one, or the lookup's. Prints the classic not-found message, or
// one with the named path, and gives nothing when it cannot be read.
std::optional<ConfigSource> openConfigSource(const Options& options);

// The file of --tariffs, read whole and closed. Prints a message with its path and gives nothing when
// it cannot be read.
std::optional<ConfigFile> loadTariffsFile(const std::string& path);

// A host's log: "<dir>/<host>.log" lowered below --log-dir, or the lookup's. The reader is
// empty when the log cannot be read; `name` and `path` say what was looked for.
DataFileLookup findHostLog(const Options& options, const std::string& hostName);

// False, after a message with its path, when --log-dir names no directory that can be read.
bool checkLogDirectory(const Options& options);

// True when the lookup found its file in the parent directory while the current directory holds
// one of the same name, which it never reads.
bool hidesFileOfCurrentDirectory(const DataFileLookup& lookup);

// The not-found message of the lookup or of the named place, on the error stream.
void printLogNotFound(const Options& options, const DataFileLookup& lookup);

// What skips a file whose read failed before its end: the log of a host, or the configuration.
Diagnostic readFailure(DiagnosticKind kind, const DataFileLookup& file);

// False, after its message, when a read of the configuration file failed before its end.
bool configFileWasRead(const DataFileLookup& file);

// The message for a host argument that no section of the configuration, named as given, matches.
void printNoMatchingHost(const std::string& configName, const std::string& hostArgument);

}  // namespace telmony

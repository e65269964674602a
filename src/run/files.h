// The data files of a run: found by the lookup in ../ and ./, or named outright by --config and
// --log-dir.
#pragma once

#include <optional>
#include <string>

#include "io/data_file.h"
#include "run/options.h"

namespace telmony {

// The configuration file as the lookup asks for it and as the messages name it.
inline constexpr const char* kConfigName = "Telmony.CFG";

// The exit statuses of a run: everything done, something not done, a call that cannot be run.
inline constexpr int kStatusSuccess = 0;
inline constexpr int kStatusFailure = 1;
inline constexpr int kStatusUsage = 2;

// The configuration file: the named one, or the lookup's. Prints the classic not-found message, or
// one with the named path, and gives nothing when it cannot be read.
std::optional<DataFileLookup> openConfigFile(const Options& options);

// A host's log: "<dir>/<host>.log" lowered below --log-dir, or the lookup's. The reader is
// empty when the log cannot be read; `name` and `path` say what was looked for.
DataFileLookup findHostLog(const Options& options, const std::string& hostName);

// False, after a message with its path, when --log-dir names no directory that can be read.
bool checkLogDirectory(const Options& options);

// The not-found message of the lookup or of the named place, on the error stream.
void printLogNotFound(const Options& options, const DataFileLookup& lookup);

// The message of a file whose read failed before its end, with the reason:
// "\nError: <label> <path> cannot be read: <reason>\n".
std::string readFailureMessage(const char* label, const DataFileLookup& file);

// False, after its message, when a read of the configuration file failed before its end.
bool configFileWasRead(const DataFileLookup& file);

// The message for a host argument that no section of the configuration, named as given, matches.
void printNoMatchingHost(const std::string& configName, const std::string& hostArgument);

}  // namespace telmony

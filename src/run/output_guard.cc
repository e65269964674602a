#include "run/output_guard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace telmony {

namespace {

// The configuration the run will read, found without opening it (a pipe named by --config would
// lose what a first reader took): the file of --config, or the first file of the lookup's places
// that may be read and is no directory, as the lookup takes it.
std::optional<std::string> configToRead(const DataFiles& files) {
  if (!files.configLookedUp()) return files.configName();
  const std::string name = dataFileName(kConfigName, ".cfg");
  for (const std::string& directory : files.configDirectories()) {
    const std::string path = directory + name;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) && ::access(path.c_str(), R_OK) == 0) {
      return path;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Diagnostic> outputReplacesKnownInput(const std::string& path, const DataFiles& files) {
  const std::optional<FileIdentity> replaced = fileReplacedAt(path);
  if (!replaced) return std::nullopt;
  std::vector<std::string> inputs;
  if (std::optional<std::string> config = configToRead(files)) inputs.push_back(std::move(*config));
  if (files.tariffsPath()) inputs.push_back(*files.tariffsPath());
  for (const std::string& input : inputs) {
    if (regularFileAt(input) == replaced) return diagnosticOf(DiagnosticKind::outputIsInput, input, path);
  }
  return std::nullopt;
}

std::optional<Diagnostic> outputReplacesFileRead(const OutputFile& output, const std::string& path) {
  const std::optional<FileIdentity> replaced = output.replaced();
  if (!replaced) return std::nullopt;
  const std::optional<std::string> readAs = pathFileWasReadBy(*replaced);
  if (!readAs) return std::nullopt;
  return diagnosticOf(DiagnosticKind::outputIsInput, *readAs, path);
}

}  // namespace telmony

#include "io/file_identity.h"

#include <sys/stat.h>

#include <map>

namespace telmony {

namespace {

// One entry per file: a run reads a handful of files per host, each opened once or twice.
std::map<FileIdentity, std::string>& filesRead() {
  static std::map<FileIdentity, std::string> files;
  return files;
}

}  // namespace

std::optional<FileIdentity> regularFileAt(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

// The latest path wins: a file removed and its inode given to another is named as it was read last.
void noteFileRead(const FileIdentity& file, const std::string& path) { filesRead().insert_or_assign(file, path); }

std::optional<std::string> pathFileWasReadBy(const FileIdentity& file) {
  const auto found = filesRead().find(file);
  if (found == filesRead().end()) return std::nullopt;
  return found->second;
}

}  // namespace telmony

/*
 * Routes questions about files through one process-wide pointer, which starts at the machine's
 * file system and is swapped by ScopedFileSystem. FixedFileSystem answers from its own maps first
 * and passes other paths to the machine.
 */
#include "io/file_system.h"

#include <sys/stat.h>

namespace telmony {

namespace {

class MachineFileSystem final : public FileSystem {
 public:
  std::optional<LineReader> open(const std::string& path, FileCoding coding, FileSource source,
                                 OpenFailure* failure) const override {
    return LineReader::open(path, coding, source, failure);
  }
  std::optional<FileStatus> status(const std::string& path) const override {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    const FileKind kind = S_ISREG(status.st_mode)   ? FileKind::regular
                          : S_ISDIR(status.st_mode) ? FileKind::directory
                                                    : FileKind::other;
    return FileStatus{kind};
  }
};

const MachineFileSystem kMachine;
const FileSystem* current = &kMachine;

}  // namespace

const FileSystem& fileSystem() { return *current; }

bool isRegularFile(const std::string& path) {
  // A failed stat gives no status, so a path that cannot be examined counts as no regular file.
  const std::optional<FileStatus> status = fileSystem().status(path);
  return status && status->kind == FileKind::regular;
}

std::optional<LineReader> FixedFileSystem::open(const std::string& path, FileCoding coding, FileSource source,
                                                OpenFailure* failure) const {
  if (const auto found = refused.find(path); found != refused.end()) {
    if (failure != nullptr) *failure = found->second;
    return std::nullopt;
  }
  // Asks kMachine and not fileSystem(), which would lead back here while this object is the one in
  // place.
  return kMachine.open(path, coding, source, failure);
}

std::optional<FileStatus> FixedFileSystem::status(const std::string& path) const {
  // A path listed only in `refused` keeps the machine's status, so it can be found as a regular
  // file and still fail to open.
  if (const auto found = statuses.find(path); found != statuses.end()) return found->second;
  return kMachine.status(path);
}

// The former pointer is saved before it is replaced, so scopes can nest, provided they end in
// reverse order.
ScopedFileSystem::ScopedFileSystem(const FileSystem& files) : previous_(current) { current = &files; }

ScopedFileSystem::~ScopedFileSystem() { current = previous_; }

}  // namespace telmony
